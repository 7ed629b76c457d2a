/*
 * Sends each message to the one reporter held in a function-local static, or to ShowMessageBox
 * while that holder is empty.
 */
#include "config/document/config_messages.h"

#include <QApplication>
#include <QWidget>

#include <utility>

namespace {

ConfigMessageReporter& Reporter()
{
    // Built on the first call, so a reporter can be installed even during static initialisation.
    static ConfigMessageReporter reporter;
    return reporter;
}

} // namespace

void SetConfigMessageReporter(ConfigMessageReporter reporter)
{
    Reporter() = std::move(reporter);
}

int ReportConfigMessage(const QString& text, const QString& caption, unsigned flags)
{
    if (Reporter())
        return Reporter()(text, caption, flags);
    return ShowMessageBox(text, caption, flags);
}

QString ActiveWindowCaption()
{
    const QWidget* window = QApplication::activeWindow();
    return window != nullptr ? window->windowTitle() : QString();
}
