#pragma once

#include <cstdint>
#include <string>

// Text and source extent of one token, as it travels from the lexer through
// the grammar into the syntax tree and the error extent.
struct CParseToken
{
    static constexpr int kTextSize = 64;

    char text[kTextSize];
    std::int32_t position;
    std::int32_t length;

    CParseToken();

    // Keeps at most 63 characters, zero-filling the rest; position and
    // length are left alone.
    void SetText(const std::string& value);
    void Assign(const CParseToken& other);
    bool IsEmpty() const;
};

// Overwrites trailing blanks, tabs, LF, VT, FF and CR with zero bytes.
void TrimTrailingWhiteSpace(char* text);
// Removes every leading and trailing c and moves the rest to the start.
void StripEnclosingChar(char* text, char c);
