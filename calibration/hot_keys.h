#pragma once

#include <set>
#include <string>

// Keyboard accelerators for captions built at run time: an '&' before a
// letter that no other control of the window uses yet. The window keeps the
// set of used letters, each in both cases.

bool IsHotKeyVowel(char c);
// Lower-case g, j, p, q, y and everything that is no ASCII letter or digit.
bool IsPoorHotKeyChar(char c);
// The letter after the last single '&', or 0.
char GetCaptionHotKey(const std::string& caption);
void RegisterCaptionHotKey(std::set<char>& used, const std::string& caption);
// The caption with an '&' before the first unused consonant, else the first
// unused vowel; never the last character. Unchanged when none is free.
std::string PickUniqueHotKey(std::set<char>& used, const std::string& caption);
