#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace qrn {

// Address families as the service's clients number them.
inline constexpr std::int16_t kFamilyIPv4 = 2;
inline constexpr std::int16_t kFamilyIPv6 = 23;

// Where a device was seen: the interface index and the IP protocol in the
// mDNS library's numbering (0 IPv4, 1 IPv6); ordered by interface, then
// protocol.
struct LocationKey {
    std::int32_t interface = 0;
    std::int32_t protocol = 0;

    friend auto operator<=>(const LocationKey&, const LocationKey&) = default;
};

// 23 for a protocol other than 0, else 2.
std::int16_t FamilyOfProtocol(std::int32_t protocol);

// "<interface>:<protocol>".
std::string FormatLocationText(const LocationKey& key);
// Exactly two parts split at ":", each a decimal number, or else a
// hexadecimal one ("0x" allowed), with nothing left over: "12:1" and "c:1"
// are 12:1; "12", "12:", "12:1:0" and "12:x" are nothing.
std::optional<LocationKey> ParseLocationText(const std::string& text);

} // namespace qrn
