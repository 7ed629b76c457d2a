#include "platform/ip_address_text.h"

#include <arpa/inet.h>

namespace {

std::string AddressText(int family, const std::uint8_t* bytes)
{
    char text[INET6_ADDRSTRLEN] = {};
    return inet_ntop(family, bytes, text, sizeof text) ? std::string(text) : std::string();
}

} // namespace

std::string IpV4AddressText(const std::uint8_t* bytes)
{
    return AddressText(AF_INET, bytes);
}

std::string IpV6AddressText(const std::uint8_t* bytes)
{
    return AddressText(AF_INET6, bytes);
}

bool ParseIpV4Address(const std::string& text, std::uint8_t* bytes)
{
    return inet_pton(AF_INET, text.c_str(), bytes) == 1;
}

bool ParseIpV6Address(const std::string& text, std::uint8_t* bytes)
{
    return inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}
