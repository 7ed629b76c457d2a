/*
 * Keeps one process-wide pointer to the reporter that the configuration checks talk to, with a
 * prompting reporter to fall back on while the pointer is null. The pointer is read again on every
 * GetConfigCheckReporter call, so a swap takes effect from the next call on. A caller that
 * installs its own reporter must keep it alive while installed and can put back the one
 * SetConfigCheckReporter returned.
 */
#include "config/checks/check_reporter.h"

#include "config/document/config_messages.h"
#include "foundation/missing_wiring.h"
#include "foundation/prompt.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace {

class CPromptCheckReporter : public IConfigCheckReporter {
public:
    bool IsQuietErrors() override { return false; }

    int ShowErrorMessage(const QString& text, const QString& caption, unsigned flags) override
    {
        return ReportConfigMessage(text, caption, flags);
    }

    // The unnamed last parameter is the quiet answer, which has no use here because IsQuietErrors
    // is always false.
    int ShowErrorMessageEx(const QString& text, const QString& detail, const QString& caption, unsigned flags,
                           int) override
    {
        const QString message = detail.isEmpty() ? text : text + QLatin1String("\r\n\r\n") + detail;
        return ShowMessageBox(message, caption, flags);
    }

    QString MainWindowCaption() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(widget) != nullptr)
                return widget->windowTitle();
        }
        return QApplication::applicationDisplayName();
    }

    void ShowNoSourceForm(CDeviceConfig&) override
    {
        throw EMissingWiring("SetConfigCheckReporter");
    }
};

IConfigCheckReporter*& Installed()
{
    static IConfigCheckReporter* reporter = nullptr;
    return reporter;
}

} // namespace

IConfigCheckReporter& GetConfigCheckReporter()
{
    static CPromptCheckReporter standIn;
    return Installed() != nullptr ? *Installed() : standIn;
}

IConfigCheckReporter* SetConfigCheckReporter(IConfigCheckReporter* reporter)
{
    IConfigCheckReporter* previous = Installed();
    Installed() = reporter;
    return previous;
}
