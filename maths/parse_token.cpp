/*
 * Keeps token text in a fixed 64-byte buffer with zeros after the text, and edits C strings in
 * place. SetText clears the whole buffer before it writes, and Assign copies through it, so no
 * bytes of a longer earlier text stay behind.
 */
#include "maths/parse_token.h"

#include <cstring>

CParseToken::CParseToken() : position(-1), length(0)
{
    std::memset(text, 0, sizeof(text));
}

void CParseToken::SetText(const std::string& value)
{
    std::memset(text, 0, sizeof(text));
    // Stops at an embedded zero byte like any C text would.
    std::size_t count = std::strlen(value.c_str());
    if (count > kTextSize - 1)
        count = kTextSize - 1;
    std::memcpy(text, value.data(), count);
}

void CParseToken::Assign(const CParseToken& other)
{
    position = other.position;
    length = other.length;
    // strnlen bounds the read when the source has no terminator.
    SetText(std::string(other.text, ::strnlen(other.text, kTextSize)));
}

bool CParseToken::IsEmpty() const
{
    for (char c : text)
        if (c != 0)
            return false;
    return true;
}

namespace {
bool IsTrailingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

void TrimTrailingWhiteSpace(char* text)
{
    std::size_t n = std::strlen(text);
    while (n > 0 && IsTrailingSpace(text[n - 1]))
        text[--n] = 0;
}

// A text made up of c alone ends up empty: first reaches n, last stays there, and all n bytes are
// zeroed.
void StripEnclosingChar(char* text, char c)
{
    std::size_t n = std::strlen(text);
    std::size_t first = 0;
    while (first < n && text[first] == c)
        ++first;
    std::size_t last = n;
    while (last > first && text[last - 1] == c)
        --last;
    if (first == 0 && last == n)
        return;
    std::memmove(text, text + first, last - first);
    std::memset(text + (last - first), 0, n - (last - first));
}
