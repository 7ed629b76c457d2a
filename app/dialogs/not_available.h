#pragma once

#include <QString>

// How a function that is not there for what is open says so. "what" names
// the function, for example "Monitor Channels".

// The text "<what> is not available yet.".
QString NotAvailableText(const QString& what);
// Tells the user, in a message box captioned with the active window's caption.
void ShowNotAvailable(const QString& what);
