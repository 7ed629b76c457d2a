#include "comms/ip_discovery.h"
#include "foundation/missing_wiring.h"
#include "tests/comms/fake_discovery.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

int g_made = 0;
int g_destroyed = 0;
bool g_failNext = false;

class CountedManager final : public kvrtest::FakeDiscovery {
public:
    CountedManager() { SetIpDeviceDiscoveryManager(nullptr); } // made, not installed
    ~CountedManager() override { ++g_destroyed; }
};

std::unique_ptr<CIpDeviceDiscoveryManager> Make()
{
    if (g_failNext) {
        g_failNext = false;
        throw std::runtime_error("no start");
    }
    ++g_made;
    return std::make_unique<CountedManager>();
}

TEST(DiscoveryProvider, MadeOnFirstUseRetriedAfterAFailureAndReleased)
{
    g_made = g_destroyed = 0;
    const IpDeviceDiscoveryProvider previous = SetIpDeviceDiscoveryProvider(&Make);
    g_failNext = true;
    EXPECT_THROW(GetIpDeviceDiscoveryManager(), std::runtime_error);
    EXPECT_EQ(g_made, 0);
    CIpDeviceDiscoveryManager& first = GetIpDeviceDiscoveryManager();
    EXPECT_EQ(&GetIpDeviceDiscoveryManager(), &first);
    EXPECT_EQ(g_made, 1);
    {
        // An installed manager wins over the one made.
        kvrtest::FakeDiscovery installed;
        EXPECT_EQ(&GetIpDeviceDiscoveryManager(), &installed);
    }
    EXPECT_EQ(&GetIpDeviceDiscoveryManager(), &first);
    ReleaseIpDeviceDiscoveryManager();
    EXPECT_EQ(g_destroyed, 1);
    GetIpDeviceDiscoveryManager();
    EXPECT_EQ(g_made, 2);
    ReleaseIpDeviceDiscoveryManager();
    EXPECT_EQ(g_destroyed, 2);
    // Without a provider the program's wiring is at fault, and says which.
    SetIpDeviceDiscoveryProvider(nullptr);
    try {
        GetIpDeviceDiscoveryManager();
        ADD_FAILURE() << "no exception";
    } catch (const EMissingWiring& e) {
        EXPECT_NE(std::string(e.what()).find("SetIpDeviceDiscoveryProvider"), std::string::npos) << e.what();
    }
    SetIpDeviceDiscoveryProvider(previous);
}

} // namespace
