#pragma once

class CFeedbackCollector;
class QWidget;

// Shows the feedback of a device-tree check in the build output window,
// owned by the given window; QDialog::Accepted when the user goes on with OK.
// The build output window comes with the configuration workflow; until it
// does, a message box says so and lists the messages: OK goes on when there
// are only warnings, and errors answer as Cancel would.
int ShowBuildOutput(QWidget* owner, const CFeedbackCollector& feedback);
