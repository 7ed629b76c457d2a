#pragma once

#include <string>

namespace qrn {

// Checks a file name as Windows would take it, since the service's files
// travel there: 0 valid; a positive code is the first offending character
// (46 for a name made only of dots); -1 empty or 256 characters or more;
// -2 to -24 a reserved device name ("CLOCK$", "AUX", "CON", "NUL", "PRN",
// "COM1" to "COM9", "LPT1" to "LPT9"), with any extension and in any case.
// The narrow form takes UTF-8: bytes of 0x80 and above are ordinary.
int ValidateFileName(const wchar_t* name);
int ValidateFileName(const char* name);
bool IsValidFileName(const wchar_t* name);

// Replaces each offending character by the replacement until the name is
// valid; false for a name that no replacement mends (empty, too long,
// reserved), or a replacement that is not itself valid or is a dot.
bool MakeValidFileName(std::wstring& name, wchar_t replacement);

void ReplaceChar(std::wstring& text, wchar_t character, wchar_t replacement);

} // namespace qrn
