#pragma once

class CFeedbackCollector;
class QWidget;

// Shows the feedback of a device-tree check in the build output window,
// owned by the given window, and returns its modal result: mrOk (1, equal to
// QDialog::Accepted) when the user continues after warnings, mrAbort (3)
// after errors, QDialog::Rejected when the window was closed.
int ShowBuildOutput(QWidget* owner, const CFeedbackCollector& feedback);
