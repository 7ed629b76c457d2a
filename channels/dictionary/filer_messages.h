#pragma once

#include <QString>

#include <string>

// How the channel list filers tell their user about files. The error
// reporter lives in the shell, above this library, so the shell installs its
// quiet mode here; while it is on, nothing is shown or asked: the text is
// collected and the caller's preset answer given.

using QuietModeQuery = bool (*)();
using QuietMessageSink = void (*)(const QString& text);

// Both null (the state at start) means never quiet.
void SetFilerQuietMode(QuietModeQuery isQuiet, QuietMessageSink collect);
bool IsFilerQuiet();
void CollectFilerMessage(const QString& text);

// A message box through the prompt seam, with the caption of the active
// window; in quiet mode the text is collected and quietAnswer returned.
int ShowFilerMessage(const std::string& text, unsigned flags, int quietAnswer);
