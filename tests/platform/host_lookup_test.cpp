#include "platform/host_lookup.h"

#include <gtest/gtest.h>

namespace {

// Names the local hosts file answers, so no network is asked.
TEST(HostLookup, FindsTheFirstIpV4AddressOrChangesNothing)
{
    std::string address = "unchanged";
    std::string host = "unchanged";
    ASSERT_TRUE(LookUpIpV4Host("localhost", address, host));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(host, "localhost");

    // An IPv6 address is found, but no IPv4 one.
    address = host = "unchanged";
    EXPECT_FALSE(LookUpIpV4Host("::1", address, host));
    EXPECT_FALSE(LookUpIpV4Host("", address, host));
    EXPECT_EQ(address, "unchanged");
    EXPECT_EQ(host, "unchanged");
}

} // namespace
