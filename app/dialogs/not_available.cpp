#include "app/dialogs/not_available.h"

#include "app/dialogs/startup_trace.h"
#include "foundation/prompt.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

QString NotAvailableText(const QString& what)
{
    return what + QStringLiteral(" is not available yet.");
}

void ShowNotAvailable(const QString& what)
{
    QWidget* active = QApplication::activeWindow();
    const QString caption = active ? active->windowTitle() : QGuiApplication::applicationDisplayName();
    ShowMessageBox(NotAvailableText(what), caption, MB_OK | MB_ICONINFORMATION);
}

void LogNotAvailable(const QString& what)
{
    const QString text = NotAvailableText(what);
    if (StartupTraceEnabled()) {
        StartupTrace(QStringLiteral("not available: ") + text);
        return;
    }
    std::fprintf(stderr, "kvrmanager: %s\n", text.toUtf8().constData());
}
