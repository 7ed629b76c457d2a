/*
 * Passes the configuration checks' messages to the global error handler and finds the main window
 * for its caption. The leading :: picks the global functions; the bare names would call these
 * members again.
 */
#include "app/shell/config_check_reporter.h"

#include "app/dialogs/application.h"
#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/error_handler.h"
#include "app/shell/form_main.h"
#include "app/channels/no_source.h"

#include <QApplication>

bool CShellConfigCheckReporter::IsQuietErrors()
{
    return ::IsQuietErrors();
}

int CShellConfigCheckReporter::ShowErrorMessage(const QString& text, const QString& caption, unsigned flags)
{
    return ::ShowErrorMessage(text, caption, flags);
}

int CShellConfigCheckReporter::ShowErrorMessageEx(const QString& text, const QString& detail,
                                                  const QString& caption, unsigned flags, int quietAnswer)
{
    return ::ShowErrorMessageEx(text, detail, caption, flags, quietAnswer);
}

QString CShellConfigCheckReporter::MainWindowCaption()
{
    // Searches the open top-level windows, so it needs no pointer to the main window and copes
    // with there being none.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<TFormMain*>(widget) != nullptr)
            return widget->windowTitle();
    }
    return Application().Title();
}

void CShellConfigCheckReporter::ShowNoSourceForm(CDeviceConfig& document)
{
    // The parent is null when no window of the program is active.
    TFormNoSource form(&document, QApplication::activeWindow());
    ExecDialog(form);
}
