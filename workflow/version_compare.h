#pragma once

#include <string>

// Orders firmware version texts: letter case is ignored, runs of digits
// compare by their value ("5.10" is newer than "5.9"), anything else
// character by character, and a text that ends first is the older.
// Negative when a is older than b, 0 when they name the same version.
int CompareVersionTexts(const std::string& a, const std::string& b);
