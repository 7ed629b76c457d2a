#include "workflow/version_compare.h"

#include <cctype>
#include <cstddef>

namespace {

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The digit run from at, without leading zeros; at moves past it.
std::string DigitRun(const std::string& text, std::size_t& at)
{
    while (at < text.size() && text[at] == '0' && at + 1 < text.size() && IsDigit(text[at + 1]))
        ++at;
    const std::size_t from = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return text.substr(from, at - from);
}

} // namespace

int CompareVersionTexts(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::string x = DigitRun(a, i);
            const std::string y = DigitRun(b, j);
            // Without leading zeros the longer run is the larger number.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (x != y)
                return x < y ? -1 : 1;
            continue;
        }
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[j]));
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
