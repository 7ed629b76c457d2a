/*
 * Turns a location key into text and back: what FormatLocationText writes, ParseLocationText reads
 * as the same key, negative numbers included.
 */
#include "service/engine/location_key.h"

#include "service/common/split_string.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace qrn {

namespace {

std::optional<std::int32_t> ParsePart(const std::string& part)
{
    // A part without any digit is no number (the C library would read 0).
    if (part.empty())
        return std::nullopt;
    // Decimal goes first, so "12" is 12 and not 18. "c" fails there and gives 12 in base 16;
    // "0x1f" stops at the x in base 10, then gives 31.
    for (const int base : {10, 16}) {
        // strtol sets errno on overflow but never clears it, so an old error would spoil a good
        // number.
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, base);
        if (end != part.c_str() && *end == '\0' && errno == 0 && value >= INT32_MIN && value <= INT32_MAX)
            return std::int32_t(value);
    }
    return std::nullopt;
}

} // namespace

std::int16_t FamilyOfProtocol(std::int32_t protocol)
{
    return protocol != 0 ? kFamilyIPv6 : kFamilyIPv4;
}

std::string FormatLocationText(const LocationKey& key)
{
    return std::to_string(key.interface) + ":" + std::to_string(key.protocol);
}

std::optional<LocationKey> ParseLocationText(const std::string& text)
{
    std::vector<std::string> parts;
    if (SplitString(text, ":", parts) != 2)
        return std::nullopt;
    const std::optional<std::int32_t> interface = ParsePart(parts[0]);
    const std::optional<std::int32_t> protocol = ParsePart(parts[1]);
    if (!interface || !protocol)
        return std::nullopt;
    return LocationKey{*interface, *protocol};
}

} // namespace qrn
