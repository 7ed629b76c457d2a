#pragma once

#include "foundation/prompt.h"

#include <QString>

#include <functional>

// Messages of the configuration code to the user. The program's error
// reporter (quiet mode, collected texts) lives above this folder and installs
// itself here; until it does, messages go straight through the prompt seam.
using ConfigMessageReporter = std::function<int(const QString& text, const QString& caption, unsigned flags)>;

// Installs the reporter; an empty one brings back the prompt seam.
void SetConfigMessageReporter(ConfigMessageReporter reporter);
// Shows text with the MB_* style flags; the answer pressed.
int ReportConfigMessage(const QString& text, const QString& caption, unsigned flags);
// The caption of the active window; empty without one.
QString ActiveWindowCaption();
