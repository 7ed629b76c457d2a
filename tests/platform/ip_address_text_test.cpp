#include "platform/ip_address_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(IpAddressText, TextAndBytesRoundTrip)
{
    const struct {
        const char* Text;
        bool V6;
        const char* Written; // the system's own form
    } cases[] = {
        {"192.168.1.20", false, "192.168.1.20"},
        {"0.0.0.0", false, "0.0.0.0"},
        {"255.255.255.255", false, "255.255.255.255"},
        {"fe80::1", true, "fe80::1"},
        {"FE80:0:0:0:0:0:0:1", true, "fe80::1"},
        {"::ffff:10.0.0.1", true, "::ffff:10.0.0.1"},
        {"2001:db8:0:0:1:0:0:1", true, "2001:db8::1:0:0:1"},
    };
    for (const auto& c : cases) {
        std::uint8_t bytes[16] = {};
        ASSERT_TRUE(c.V6 ? ParseIpV6Address(c.Text, bytes) : ParseIpV4Address(c.Text, bytes)) << c.Text;
        EXPECT_EQ(c.V6 ? IpV6AddressText(bytes) : IpV4AddressText(bytes), c.Written) << c.Text;
    }
    const std::uint8_t loopback[4] = {127, 0, 0, 1};
    EXPECT_EQ(IpV4AddressText(loopback), "127.0.0.1");
}

// What is no address of the family leaves the bytes as they were.
TEST(IpAddressText, AnythingElseIsRefusedUntouched)
{
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "01.2.3.4", "1.2.3.4 ", "fe80::1", "host"}) {
        std::uint8_t bytes[4] = {9, 9, 9, 9};
        EXPECT_FALSE(ParseIpV4Address(text, bytes)) << text;
        EXPECT_EQ(bytes[0] | bytes[3], 9) << text;
    }
    for (const char* text : {"", "fe80::1%3", "1::2::3", "12345::", "192.168.1.20", "[::1]"}) {
        std::uint8_t bytes[16];
        std::memset(bytes, 9, sizeof bytes);
        EXPECT_FALSE(ParseIpV6Address(text, bytes)) << text;
        EXPECT_EQ(bytes[0] | bytes[15], 9) << text;
    }
}

} // namespace
