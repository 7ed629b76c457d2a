#include "platform/host_lookup.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <sys/socket.h>

namespace {

// Whether the system's own resolver knows the name for IPv4 (a build chroot
// may have no hosts file).
bool SystemKnows(const char* name)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const bool known = ::getaddrinfo(name, nullptr, &hints, &found) == 0;
    if (found != nullptr)
        ::freeaddrinfo(found);
    return known;
}

// Names the local hosts file answers, so no network is asked.
TEST(HostLookup, FindsTheFirstIpV4AddressOrChangesNothing)
{
    if (!SystemKnows("localhost"))
        GTEST_SKIP() << "this machine's resolver does not know localhost (no hosts file)";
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
