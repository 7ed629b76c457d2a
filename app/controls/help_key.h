#pragma once

class QCoreApplication;

// F1 in a window with a Help button presses that button, so that the key
// opens the window's own page as the button does. Windows without one leave
// the key to the main window, whose F1 opens the help topics. Installed once
// on the application; it serves every window.
void InstallHelpKey(QCoreApplication& application);
