/*
 * Supplies the shell's stock question box: in quiet mode nothing is shown, the detail is dropped
 * and the caller's quiet answer comes back.
 */
#include "workflow/config_workflow_shell.h"

#include "foundation/prompt.h"

int IConfigWorkflowShell::ShowErrorMessageEx(const QString& text, const QString& detail, const QString& caption,
                                             unsigned flags, int quietAnswer)
{
    if (IsQuietErrors()) {
        AddQuietMessage(text);
        return quietAnswer;
    }
    return ShowMessageBox(detail.isEmpty() ? text : text + QStringLiteral("\r\n\r\n") + detail, caption, flags);
}
