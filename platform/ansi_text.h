#pragma once

#include <QString>

#include <string>

// The program's files and wire texts are 8-bit, in the Windows-1252 code page,
// so that the bytes match files made on the original platform. User-interface
// texts are QString (UTF-16). These are the only conversions between the two.

// Every byte maps to a character; the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the same code points.
QString AnsiToUnicode(const std::string& text);

// Characters outside the code page become '?', as the platform's conversion does.
std::string UnicodeToAnsi(const QString& text);
