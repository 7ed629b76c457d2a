#include "service/files/file_names.h"

#include <cwchar>

namespace qrn {

namespace {

constexpr int kScanLimit = 256;

bool IsForbidden(int c)
{
    switch (c) {
    case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
        return true;
    default:
        return c < 32;
    }
}

int Upper(int c)
{
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

template <typename Char>
bool BaseIs(const Char* name, int length, const char* reserved)
{
    int i = 0;
    for (; reserved[i]; ++i) {
        if (i >= length || Upper(int(name[i])) != reserved[i])
            return false;
    }
    return i == length;
}

template <typename Char>
int DeviceNameCode(const Char* name, int baseLength)
{
    static constexpr struct {
        const char* name;
        int code;
    } kDevices[] = {{"AUX", -3}, {"CON", -4}, {"NUL", -5}, {"PRN", -6}, {"CLOCK$", -2}};
    for (const auto& device : kDevices) {
        if (BaseIs(name, baseLength, device.name))
            return device.code;
    }
    if (baseLength == 4 && name[3] >= Char('1') && name[3] <= Char('9')) {
        const int digit = int(name[3] - Char('0'));
        if (BaseIs(name, 3, "COM"))
            return -7 - (digit - 1);
        if (BaseIs(name, 3, "LPT"))
            return -16 - (digit - 1);
    }
    return 0;
}

template <typename Char>
int Validate(const Char* name)
{
    if (!name || !name[0])
        return -1;
    int length = 0;
    bool onlyDots = true;
    int firstDot = -1;
    for (; length < kScanLimit && name[length]; ++length) {
        // Narrow text is UTF-8: its bytes above 0x7F belong to characters.
        const int c = sizeof(Char) == 1 ? int(static_cast<unsigned char>(name[length])) : int(name[length]);
        if (IsForbidden(c))
            return c;
        if (c != '.')
            onlyDots = false;
        else if (firstDot < 0)
            firstDot = length;
    }
    if (length == kScanLimit)
        return -1;
    if (onlyDots)
        return '.';
    if (name[0] == Char('.'))
        return 0;
    return DeviceNameCode(name, firstDot < 0 ? length : firstDot);
}

} // namespace

int ValidateFileName(const wchar_t* name)
{
    return Validate(name);
}

int ValidateFileName(const char* name)
{
    return Validate(name);
}

bool IsValidFileName(const wchar_t* name)
{
    return ValidateFileName(name) == 0;
}

bool MakeValidFileName(std::wstring& name, wchar_t replacement)
{
    const wchar_t single[] = {replacement, L'\0'};
    if (replacement == L'.' || ValidateFileName(single) != 0)
        return false;
    for (;;) {
        const int code = ValidateFileName(name.c_str());
        if (code == 0)
            return true;
        if (code < 0)
            return false;
        ReplaceChar(name, wchar_t(code), replacement);
    }
}

void ReplaceChar(std::wstring& text, wchar_t character, wchar_t replacement)
{
    for (wchar_t& c : text) {
        if (c == character)
            c = replacement;
    }
}

} // namespace qrn
