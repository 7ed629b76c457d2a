/*
 * Takes device type texts apart in three steps that share no state: a text is split into items,
 * the value of one name is picked from them, and that value is read as an integer. A missing name
 * or a malformed number gives an empty optional, not an exception.
 */
#include "config/device_type_text.h"

#include <cctype>
#include <cstdint>
#include <limits>

std::vector<std::string> SplitCommaText(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    // Tells a quoted empty item, which is kept, from nothing between two separators: a,"",b gives
    // three items and a,,b gives two.
    bool hadQuotes = false;
    auto finish = [&] {
        if (!item.empty() || hadQuotes)
            items.push_back(item);
        item.clear();
        hadQuotes = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"')
                item += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                item += text[++i];
            else
                quoted = false;
        } else if (c == '"') {
            // Quotes may open in the middle of an item, so name="a b" stays one item, name=a b.
            quoted = true;
            hadQuotes = true;
        } else if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            finish();
        } else {
            item += c;
        }
    }
    // The last item has no separator after it; an unclosed quote ends here too.
    finish();
    return items;
}

std::optional<std::string> CommaTextValue(const std::vector<std::string>& items, const std::string& name)
{
    for (const std::string& item : items) {
        const std::size_t equals = item.find('=');
        // Equal lengths keep both indexes below in range.
        if (equals == std::string::npos || equals != name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < equals && same; ++i)
            same = std::tolower(static_cast<unsigned char>(item[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        // Only the first "=" divides, so a=b=c gives b=c for the name a.
        if (same)
            return item.substr(equals + 1);
    }
    return std::nullopt;
}

std::optional<long long> ParseIntegerText(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it is not a number.
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const int c = std::tolower(static_cast<unsigned char>(text[i]));
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Hexadecimal texts may spell a negative 32-bit value.
        const long long limit = base == 16 ? std::numeric_limits<std::uint32_t>::max()
                                           : std::numeric_limits<std::int32_t>::max() + (negative ? 1LL : 0LL);
        // Checked after each digit, so value stays small enough that the next multiplication
        // cannot overflow.
        if (value > limit)
            return std::nullopt;
    }
    // Takes the upper half as two's complement: $FFFFFFFF becomes -1.
    if (base == 16 && value > std::numeric_limits<std::int32_t>::max())
        value -= 1LL << 32;
    return negative ? -value : value;
}
