/*
 * Runs the feedback form modally and passes ExecDialog's result through unchanged.
 */
#include "connections/build_output.h"

#include "app/dialogs/dialog_seam.h"
#include "workflow/form_build_output.h"

int ShowBuildOutput(QWidget* owner, const CFeedbackCollector& feedback)
{
    TFrmBuildOutput form(owner, feedback);
    return ExecDialog(form);
}
