#pragma once

#include <QString>

// How the parts of the program that other subsystems will supply say, until
// they do, that they are missing. "what" names the function, for example
// "Send Configuration".

// The text "<what> is not available yet.".
QString NotAvailableText(const QString& what);
// Tells the user, in a message box captioned with the active window's caption.
void ShowNotAvailable(const QString& what);
// For work that runs at every start: a line on standard error (and in the
// start-up trace), so that the start goes on.
void LogNotAvailable(const QString& what);
