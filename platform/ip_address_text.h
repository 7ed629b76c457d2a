#pragma once

#include <cstdint>
#include <string>

// IP addresses between their text and their bytes, in network order.

// Four bytes as dotted text ("192.168.1.20").
std::string IpV4AddressText(const std::uint8_t* bytes);
// Sixteen bytes in the shortest text form ("fe80::1"), with no scope.
std::string IpV6AddressText(const std::uint8_t* bytes);
// Dotted text into four bytes; false, leaving them as they were, when the
// text is no IPv4 address.
bool ParseIpV4Address(const std::string& text, std::uint8_t* bytes);
// IPv6 text without a scope into sixteen bytes; false, leaving them as they
// were, when the text is no IPv6 address.
bool ParseIpV6Address(const std::string& text, std::uint8_t* bytes);
