#pragma once

#include "platform/guid.h"

#include <QString>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

// Text helpers shared by the whole program. 8-bit texts are std::string; case
// changes touch the ASCII letters only, whatever the locale. Every function
// returns a new value unless it says it changes an argument.

// Space, carriage return, line feed and tab: the blanks of the trimming and
// blank-removal functions below (vertical tab, form feed and NUL are not).
inline constexpr const char* WhitespaceChars = " \r\n\t";

std::string TrimLeftString(const std::string& text);
std::string TrimRightString(const std::string& text);
std::string TrimString(const std::string& text);
std::string RemoveWhitespaceString(const std::string& text);
std::string LowerCaseString(const std::string& text);
std::string UpperCaseString(const std::string& text);
std::string ReverseString(const std::string& text);
// The last count characters; the whole text when count is not less than its
// length, "" when count is not positive.
std::string RightString(const std::string& text, int count);
// Inserted replacements are not searched again.
std::string ReplaceAllString(const std::string& text, const std::string& search, const std::string& replacement);
// Each CR LF pair becomes the replacement; a lone CR or LF stays.
std::string ReplaceLineBreaks(const std::string& text, const std::string& replacement);

// "%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X": upper-case digits
// except the third group. Saved files compare these texts exactly.
std::string GuidToString(const Guid& guid);
std::string NewGuidString();

// printf-style formatting into a text of any length.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Replaces every occurrence, walking the text only up to its first NUL byte.
std::string ReplaceText(const std::string& text, const std::string& search, const std::string& replacement);
// Upper-cases the first byte and every byte after a blank (space, tab, LF,
// VT, FF, CR), lower-cases the rest.
std::string CapitaliseWords(const std::string& text);
bool AllBytesEqual(const void* data, std::uint8_t value, unsigned count);
std::string BytesToHexText(const void* data, unsigned count);
// Removes \ / : * ? " < > | and NUL in place.
void RemoveInvalidFileNameChars(QString& text);

// One item of a list shown to the user and the object it stands for.
struct StringListItem {
    QString Text;
    void* Object = nullptr; // not owned
};
using StringList = std::vector<StringListItem>;

// The items of source in which every word of the search begins a word of the
// item (at its start, after a blank or after "_"), ignoring case; result is
// replaced by them. Returns the number of search words; with none (an empty
// search) result is left as it is.
int FilterListByWords(const StringList& source, const std::string& search, StringList& result);

// Splits a text at a delimiter text. Runs of delimiters count as one and
// delimiters at either end are dropped, so no token is ever empty.
class CStringTokenizer {
public:
    CStringTokenizer(const std::string& text, const std::string& delimiter);

    bool HasMoreTokens() const;
    int CountTokens() const;
    // "" when no token is left.
    std::string NextToken();

private:
    std::string m_remaining;
    std::string m_delimiter;
};
