/*
 * Checks how a transport is chosen from connection settings, with fake USB, CAN and discovery
 * layers in place of hardware. The tests fill a settings record, put simulated loggers behind a
 * fake layer, call the factory and look at the class, limits and description of what comes back.
 * USB is tried first and the CAN cable follows when USB finds nothing, while failures such as an
 * outdated interface are thrown. The fakes must be set up before the factory call they are to
 * affect.
 */
#include "comms/can_comms.h"
#include "comms/comms_factory.h"
#include "comms/commsexception.h"
#include "comms/gateway_to_can_comms_protocol.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "comms/usb_gateway_driver.h"

#include "tests/comms/fake_can_interface.h"
#include "tests/comms/fake_discovery.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The settings a default CAN connection gives.
CCommsFactorySettings CanSettings()
{
    CCommsFactorySettings settings;
    settings.tryUsb = true;
    settings.tryCan = true;
    settings.usbTimeoutMs = 1000;
    settings.locations = {{0x340, 0x210, 0}};
    return settings;
}

struct FactoryTest : ::testing::Test {
    // The destructor body runs before the members go, so the driver library is unloaded while the
    // fake USB layer still exists.
    ~FactoryTest() override { CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary(); }

    // Returns a copy of the exception cut down to the base class, which is enough for kind, code
    // and text; nullopt means the factory returned normally. Other exception types escape to the
    // test.
    std::optional<CCommsException> Failure(const CCommsFactorySettings& settings)
    {
        try {
            CreateTransportComms(&settings);
        } catch (const CCommsException& e) {
            return e;
        }
        return std::nullopt;
    }

    simlogger::FakeD2xx usb;
    kvrtest::FakeCanLayer can;
};

TEST_F(FactoryTest, NoRouteNamesTheRoutesThatWereWanted)
{
    can.Present = false;
    struct Case {
        bool tryUsb;
        bool tryCan;
        bool locations;
        std::uint32_t identifier;
        const char* message;
    };
    // CAN counts as wanted through its flag, a location or a message identifier, so {true, false,
    // true}, with tryCan off, still names both routes. The last row wants no route and must throw
    // all the same.
    const Case cases[] = {
        {true, true, true, 0, "Unable to find a USB or CAN connection to the device."},
        {true, false, false, 0, "Unable to find a USB connection to the device."},
        {false, true, false, 0, "Unable to find a CAN connection to the device."},
        {false, false, true, 0, "Unable to find a CAN connection to the device."},
        {false, false, false, 0x123, "Unable to find a CAN connection to the device."},
        {true, false, true, 0, "Unable to find a USB or CAN connection to the device."},
        {false, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        CCommsFactorySettings settings;
        settings.tryUsb = c.tryUsb;
        settings.tryCan = c.tryCan;
        if (c.locations)
            settings.locations = {{0x340, 0x210, 0}};
        settings.msgIdentifier = c.identifier;
        const auto failure = Failure(settings);
        ASSERT_TRUE(failure) << c.message;
        EXPECT_EQ(failure->Kind(), 0);
        EXPECT_EQ(failure->Code(), 1);
        EXPECT_EQ(failure->Text(), c.message);
    }
    // Null settings are not a failure: the result is a null transport and nothing is thrown.
    EXPECT_EQ(CreateTransportComms(nullptr), nullptr);
}

TEST_F(FactoryTest, LoggerBehindTheUsbToCanInterface)
{
    simlogger::SimLoggerOptions options;
    options.usbToCan = true;
    simlogger::SimLogger logger(options);
    // CanSettings sets no usbDeviceNumber, yet the interface with serial 56536 is accepted.
    // AcceptedUsbDeviceNumbers shows that serial 12 needs its number given.
    usb.Devices = {{"56536", "KVR Gateway", &logger}};
    const CCommsFactorySettings settings = CanSettings();
    auto transport = CreateTransportComms(&settings);
    ASSERT_NE(transport, nullptr);
    auto* gateway = dynamic_cast<CGatewayToCANCommsProtocol*>(transport.get());
    ASSERT_NE(gateway, nullptr);
    EXPECT_EQ(gateway->GetDescription(), "CAN Interface (0x340,0x210 bus 0) via USB to KVR Gateway");
    EXPECT_TRUE(gateway->GetTraits() & GW_TRAIT_CLOSE_HANDLE_ON_RESET);
    EXPECT_EQ(gateway->GetMaxOutstanding(), 2);
    EXPECT_EQ(gateway->GetMaxReadBlockSize(), 1024);
    // The connection's read time limit reached the USB driver before it opened.
    ASSERT_FALSE(usb.TimeoutsSet.empty());
    EXPECT_EQ(usb.TimeoutsSet.front().ReadTotalTimeoutConstant, 1000u);
    char text[kIdentificationSize] = {};
    transport->Read(reinterpret_cast<std::uint8_t*>(text), kIdentificationSize, MemoryArea::Identification, 0);
    EXPECT_STREQ(text, "KVR V1.23 build 4");
    EXPECT_TRUE(can.Calls.empty()) << "the CAN cable is not tried once USB gave a transport";
}

TEST_F(FactoryTest, OldUsbToCanInterfaceMustBeUpdated)
{
    simlogger::SimLoggerOptions options;
    options.usbToCan = true;
    // Version 2 is refused with a gateway exception that must leave the factory. Were it treated
    // as no connection, the cable would be tried and can.Calls would not be empty.
    options.gatewayVersion = 2;
    simlogger::SimLogger logger(options);
    usb.Devices = {{"56536", "KVR Gateway", &logger}};
    const CCommsFactorySettings settings = CanSettings();
    try {
        CreateTransportComms(&settings);
        FAIL() << "opened";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Kind(), 2);
        EXPECT_EQ(e.Code(), 3);
    }
    EXPECT_TRUE(can.Calls.empty());
}

TEST_F(FactoryTest, SilentDeviceBehindTheInterfaceFallsToTheCable)
{
    simlogger::SimLoggerOptions options;
    options.usbToCan = true;
    simlogger::SimLogger logger(options);
    logger.CanDevice(0).requestId = 0x2C0; // nobody answers at 0x340
    usb.Devices = {{"56536", "KVR Gateway", &logger}};

    // The cable leads to the same logger, so a transport is still possible although the USB route
    // got no answer.
    can.Logger = &logger;
    const CCommsFactorySettings settings = CanSettings();
    auto transport = CreateTransportComms(&settings);
    ASSERT_NE(dynamic_cast<CCANComms*>(transport.get()), nullptr);
    EXPECT_EQ(transport->GetDescription(), "CAN Cable to KVR1 (0x340, 0x210)");
    transport.reset();

    // The silent interface is still listed, but it counts as no connection, so the message is the
    // ordinary one for both routes.
    can.Present = false;
    const auto failure = Failure(CanSettings());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Text(), "Unable to find a USB or CAN connection to the device.");
}

TEST_F(FactoryTest, AcceptedUsbDeviceNumbers)
{
    simlogger::SimLogger logger;
    CCommsFactorySettings settings;
    settings.tryUsb = true;

    // A device of the wanted kind is not used without its number.
    usb.Devices = {{"12", "KVR Gateway", &logger}};
    EXPECT_EQ(CreateUsbTransport(settings), nullptr);

    // The number is matched to the serial text, 12 to "12", and the result talks to a local device
    // instead of passing through to CAN.
    settings.usbDeviceNumber = 12;
    auto local = CreateUsbTransport(settings);
    auto* gateway = dynamic_cast<CGatewayToLocalCommsProtocol*>(local.get());
    ASSERT_NE(gateway, nullptr);
    EXPECT_EQ(gateway->GetMaxReadBlockSize(), 32768);
    EXPECT_EQ(gateway->GetMaxWriteBlockSize(), 1024);
    EXPECT_TRUE(gateway->GetTraits() & GW_TRAIT_DROP_HANDLE_ON_RESET);
    local.reset();

    // The interface's own number: it is the local device then.
    usb.Devices = {{"56536", "KVR Gateway", &logger}};
    settings.usbDeviceNumber = kUsbToCanDeviceNumber;
    EXPECT_NE(dynamic_cast<CGatewayToLocalCommsProtocol*>(CreateUsbTransport(settings).get()), nullptr);
    ASSERT_FALSE(usb.OpenedSerials.empty());
    EXPECT_EQ(usb.OpenedSerials.back(), "56536");
}

TEST_F(FactoryTest, CableRouteNeedsOneAddressedDevice)
{
    CCommsFactorySettings settings;
    // Without a location the cable route gives null. With one, canMode 1 gives null too, and both
    // are decided before the CAN layer is called.
    EXPECT_EQ(CreateCanTransport(settings), nullptr);
    settings.locations = {{0x340, 0x210, 0}};
    settings.canMode = 1;
    EXPECT_EQ(CreateCanTransport(settings), nullptr);
    EXPECT_TRUE(can.Calls.empty());
    settings.canMode = 0;
    EXPECT_NE(CreateCanTransport(settings), nullptr);

    // No power is not "no cable": it reaches the caller.
    can.Failures = {0xE0000002};
    EXPECT_THROW(CreateCanTransport(settings), CANException);
    // 0xE0000001 means the cable is not connected, an ordinary lack of a route, so null comes back
    // instead of an exception.
    can.Failures = {0xE0000001};
    EXPECT_EQ(CreateCanTransport(settings), nullptr);
}

TEST_F(FactoryTest, IpRouteReportsTheDriversOwnFailure)
{
    // No device is set up in the fake, so discovery fails and its own text arrives in place of an
    // "Unable to find" message.
    kvrtest::FakeDiscovery discovery;
    CCommsFactorySettings settings;
    settings.ipSettings.ServiceTypes = {"_quarn-0E._udp"};
    settings.ipSettings.Key = "4321";
    try {
        CreateIpTransport(&settings);
        FAIL() << "no failure";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Text(), "Unable to discover device.");
    }
    EXPECT_EQ(CreateIpTransport(nullptr), nullptr);
}

} // namespace
