#pragma once

class QCoreApplication;

// A click into a field that does not hold the focus yet selects the field's
// whole text, as the Tab key does, so that what the user types replaces a
// pre-filled value ("0.00" then 100 gives 100, not 0.00100). A click into
// the field that has the focus, or a drag that selects, places the cursor as
// usual. Installed once on the application; it serves every single-line
// field of every window.
void InstallFieldClickSelection(QCoreApplication& application);
