/*
 * Runs DiscoverDevices against a simulated logger, over a faked USB gateway and over the network,
 * and checks the chain of discovery messages that comes back. Peripherals are added with
 * Announcer, and the listening windows pass on a counted clock, so the time spent can be checked
 * exactly. Prompts are scripted, which shows whether a failure was put to the user. The last test
 * checks the registration of service types by itself.
 */
#include "comms/connection_records.h"
#include "comms/device_discovery.h"
#include "comms/ip_discovery.h"
#include "comms/usb_gateway_driver.h"
#include "device/discovery_service_registry.h"
#include "device/kvr/dev_wft.h"

#include "tests/comms/comms_test_support.h"
#include "tests/comms/discovery_test_support.h"
#include "tests/comms/fake_discovery.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_net_server.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using kvrtest::Announcer;
using kvrtest::ChainSerials;

simlogger::SimLoggerOptions LoggerOptions(bool usbToCan)
{
    simlogger::SimLoggerOptions options;
    options.usbToCan = usbToCan;
    options.messageMaskFreesBits = true;
    options.canBuses = 2; // bus 2 is answered with reply status 37
    return options;
}

struct UsbDiscoveryTest : ::testing::Test {
    // clock keeps a pointer to logger, which is declared before it and so outlives it.
    UsbDiscoveryTest() : logger(LoggerOptions(true)), clock(&logger)
    {
        usb.Devices = {{"56536", "KVR Gateway", &logger}};
    }
    // The body runs before the members are destroyed, so the driver library is unloaded while the
    // fake usb still exists.
    ~UsbDiscoveryTest() override { CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary(); }

    kvrtest::QuietReporter reporter;
    simlogger::FakeD2xx usb;
    simlogger::SimLogger logger;
    kvrtest::CountedDiscoveryClock clock;
    CCANDeviceConnectionInfo connection{true};
};

TEST_F(UsbDiscoveryTest, BusesUpToTheFirstMissingOneInDescendingSerialOrder)
{
    kvrtest::ScriptedPrompts prompts;
    logger.AddCanDevice(Announcer(0, 12, 12, 0x2C0, 0x2D0));
    logger.AddCanDevice(Announcer(1, 12, 400));
    logger.AddCanDevice(Announcer(1, 18, 37, 0x300, 0x310));
    // Same serial number as the first one heard, another type: left out.
    logger.AddCanDevice(Announcer(1, 18, 12, 0x320, 0x330));
    CDeviceDiscoveryMessage* found = nullptr;
    ASSERT_TRUE(DiscoverDevices(14, false, &connection, &found, true));
    const DiscoveryChain chain(found);
    EXPECT_EQ(ChainSerials(chain.get()), (std::vector<int>{400, 37, 12}));
    // Serial number 12 was announced on bus 0 as type 12 and on bus 1 as type 18. The checks of
    // type and bus show which of the two was kept.
    const CDeviceDiscoveryMessage* last = chain->GetNext()->GetNext();
    EXPECT_EQ(last->GetDeviceType(), 12);
    EXPECT_EQ(last->GetCanBus(), 0);
    // Buses 0 and 1 listened to for their whole windows; bus 2 ended it silently.
    EXPECT_EQ(clock.Now, 4000);
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_TRUE(reporter.Collected.isEmpty());
}

TEST_F(UsbDiscoveryTest, WithoutTheInterfaceOneFailureIsReported)
{
    usb.Devices.clear();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    CDeviceDiscoveryMessage* found = nullptr;
    EXPECT_FALSE(DiscoverDevices(14, false, &connection, &found, true));
    EXPECT_EQ(found, nullptr);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Discover Devices"));
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("No Quarn USB devices found")));
    // No pause was asked for: the failure came before any listening.
    EXPECT_EQ(clock.Pauses, 0);
}

TEST(NetworkDiscovery, CompanionRecordsComeFirstAndBusesFollow)
{
    kvrtest::QuietReporter reporter;
    kvrtest::ScriptedPrompts prompts;
    kvrtest::FakeDiscovery discovery;
    simlogger::SimNetServer server(LoggerOptions(false));
    kvrtest::CountedDiscoveryClock clock;
    // With complete false the record lacks resbase and must not turn up in the chain, as serial
    // number 55 shows.
    auto companion = [&](const char* serial, const char* hw, bool complete) {
        CEthernetDevice device = kvrtest::Ipv4Device("127.0.0.1", 9, serial);
        device.serviceType = "_quarn-gw-can._udp";
        device.properties["hw"] = hw;
        device.properties["canif"] = "1";
        device.properties["comver"] = "2";
        device.properties["reqbase"] = "0x380"; // as the service announces them
        if (complete)
            device.properties["resbase"] = "0x210";
        return device;
    };
    discovery.devices = {kvrtest::Ipv4Device("127.0.0.1", server.TcpPort()), companion("70000", "0x0000000C", true),
                         companion("55", "0x00000012", false),
                         kvrtest::Ipv4Device("10.0.0.9", 9, "66")};
    discovery.devices.push_back(companion("66", "0x00000016", true));
    // The address contains zero bytes, so it is copied by length. This record is complete, yet 66
    // stays out of the chain, unlike the complete one at 127.0.0.1.
    std::memcpy(discovery.devices.back().address, "\x0A\x00\x00\x09", 4); // another address
    // Heard on bus 0 as well, with other values: the network record wins.
    server.WithLogger([](simlogger::SimLogger& logger) {
        // 70000 does not fit in 16 bits and is cut to 70000 - 65536 = 4464, the number expected in
        // the chain. The ids 0x500 and 0x510 would give away a record taken from the bus.
        logger.AddCanDevice(Announcer(0, 12, 70000 % 65536, 0x500, 0x510));
        logger.AddCanDevice(Announcer(1, 18, 1234));
        return 0;
    });
    CIPDeviceConnectionInfo connection;
    connection.SetSerialNumber(4321);
    CDeviceDiscoveryMessage* found = nullptr;
    ASSERT_TRUE(DiscoverDevices(14, true, &connection, &found, true));
    const DiscoveryChain chain(found);
    EXPECT_EQ(ChainSerials(chain.get()), (std::vector<int>{70000 % 65536, 1234}));
    // These values come from companion: bus 1, version 2, and 0x380 and 0x210 read as hex, 896 and
    // 528. The announcement on bus 0 would have given 1280 and 1296.
    EXPECT_EQ(chain->GetDeviceType(), 12);
    EXPECT_EQ(chain->GetCanBus(), 1);
    EXPECT_EQ(chain->GetCommsVersion(), 2);
    EXPECT_EQ(chain->GetRequestId(), 896);
    EXPECT_EQ(chain->GetResponseId(), 528);
    EXPECT_TRUE(prompts.Asked().empty());
}

} // namespace

// The device kinds register their service types with the same manager the
// drivers ask for devices.
TEST(NetworkDiscovery, DeviceKindsRegisterWithTheInstalledManager)
{
    kvrtest::FakeDiscovery discovery;
    // The call hands back the provider in force, which is set again after the registration so that
    // later tests find it unchanged.
    const DiscoveryServiceRegistryProvider previous = SetDiscoveryServiceRegistryProvider(nullptr);
    InstallDiscoveryServiceRegistry();
    Dev_WFT::RegisterDiscoveryServiceTypes();
    SetDiscoveryServiceRegistryProvider(previous);
    EXPECT_NE(std::find(discovery.serviceTypes.begin(), discovery.serviceTypes.end(), "_quarn-0E._udp"),
              discovery.serviceTypes.end());
}
