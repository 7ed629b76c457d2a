/*
 * Runs whole transports against a simulated logger, comparing what they transfer with the
 * simulator's own memory and halt state. The routes are a pipe to a CAN device on one of the
 * logger's buses, a fake USB library with the logger behind the interface, the fake CAN cable, and
 * the local pipe link. In most tests a KvrComms object takes over the transport and the test talks
 * through it. The gateway transports have their pauses redirected to the simulator's clock, so
 * long time-outs pass without real waiting.
 */
#include "comms/can_comms.h"
#include "comms/commsexception.h"
#include "comms/gateway_to_can_comms_protocol.h"
#include "comms/gateway_to_can_msg_mode_comms_protocol.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "comms/usb_gateway_driver.h"

#include "tests/comms/fake_can_interface.h"
#include "tests/comms/kvr_device_comms.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kvrtest::KvrComms;
using simlogger::Fault;
using simlogger::FaultSpec;
using simlogger::SimCanDevice;

// Byte i is i * 13 + seed, cut to eight bits: seed 1 gives 1, 14, 27 and so on. As 13 is odd, the
// pattern repeats only after 256 bytes, and another seed shifts its values.
std::vector<std::uint8_t> Pattern(std::size_t size, int seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(seed));
    return bytes;
}

// A logger with one CAN device behind it on bus 1, reached over the pipe.
struct CanPipeTest : ::testing::Test {
    // Identifiers and serial number match the location that Transport() asks for, otherwise
    // opening would not find the device. Later changes must go through Device(), as the local
    // variable is gone after the constructor.
    CanPipeTest()
    {
        SimCanDevice device;
        device.requestId = 0x280;
        device.responseId = 0x200;
        device.serial = 760;
        device.deviceType = 0x0E;
        device.eraseWithLength = false;
        index = logger.AddCanDevice(device);
    }
    // Each call makes a new transport with its own driver on the same logger, so what the logger
    // holds carries over between them. The pause callback captures the fixture, which outlives the
    // transports in the test bodies.
    std::unique_ptr<CGatewayToCANCommsProtocol> Transport(int commsVersion = 1)
    {
        auto transport = std::make_unique<CGatewayToCANCommsProtocol>(
            new simlogger::SimPipeDriver(logger), std::vector<CDeviceLocation>{{0x280, 0x200, 760}}, 1,
            static_cast<std::uint8_t>(commsVersion), 0);
        transport->SetPause([this](int ms) { logger.AdvanceTime(ms); });
        return transport;
    }
    SimCanDevice& Device() { return logger.CanDevice(index); }

    // Drivers and pause callbacks refer to this object, so it has to outlive each transport made
    // from it.
    simlogger::SimLogger logger;
    int index = 0;
};

TEST_F(CanPipeTest, RebasedDeviceIsProgrammedAndMovedBack)
{
    auto transport = Transport();
    // The same type number as the fixture's device has. It must be set before the handle is
    // opened, because opening is what moves the device to other identifiers.
    transport->SetRebaseDeviceType(0x0E);
    // Ownership moves into the comms object on the next step, so this pointer is valid only inside
    // the block below.
    auto* raw = transport.get();
    {
        KvrComms comms(std::move(transport));
        // Opening moves the device from 0x280 to 0x370, and the transfers and the description that
        // follow use the new identifiers.
        raw->OpenHandle(0, 0);
        EXPECT_EQ(Device().requestId, 0x370);
        const auto data = Pattern(3000, 1);
        // Erase without length: the device asks for it and gets it.
        EXPECT_EQ(comms.EraseFlash(MemoryArea::Configuration, 0, 3000), 3000);
        EXPECT_EQ(comms.Write(data.data(), 3000, MemoryArea::Configuration, 0), 3000);
        EXPECT_EQ(comms.Verify(data.data(), 3000, MemoryArea::Configuration, 0), 3000);
        std::vector<std::uint8_t> back(3000);
        EXPECT_EQ(comms.Read(back.data(), 3000, MemoryArea::Configuration, 0), 3000);
        EXPECT_EQ(back, data);
        EXPECT_EQ(comms.GetDescription(), "CAN Interface (0x370,0x360 bus 1) via Simulated logger pipe");
        // One erase call leads to two erase requests in the logger's record: the first without a
        // length, the second with the length that the device asked for.
        int erases = 0;
        for (const auto& r : logger.Requests())
            erases += r.command == 5;
        EXPECT_EQ(erases, 2);
    }
    // The comms object and its transport were destroyed at the end of the block, and that is what
    // gave the device its old identifiers back.
    EXPECT_EQ(Device().requestId, 0x280);
    EXPECT_EQ(Device().responseId, 0x200);
}

TEST_F(CanPipeTest, RemoteRequestReachesTheGateway)
{
    KvrComms comms(Transport());
    EXPECT_TRUE(comms.Halt());
    // The trailing blank is part of the text. ClearHalt leaves the request empty again.
    EXPECT_EQ(std::string(logger.CanRemoteRequest().begin(), logger.CanRemoteRequest().end()), "WFTSTAY ");
    comms.ClearHalt();
    EXPECT_TRUE(logger.CanRemoteRequest().empty());
}

TEST_F(CanPipeTest, HaltedDeviceBehindTheGatewayRaises)
{
    KvrComms comms(Transport());
    // The reason is a 16-bit word with its high byte first, so the low byte sits at offset + 1.
    // The halt surfaces on the next ordinary read, here of two bytes.
    Device().areas[MemoryArea::Control][ControlWord::HaltReason + 1] = CFG_CRC_ERROR;
    std::uint8_t buffer[2];
    EXPECT_THROW(comms.Read(buffer, 2, MemoryArea::Presence, 0), CANHaltException);
}

TEST_F(CanPipeTest, FaultsEndInDataOrAnExceptionAndTheLinkRecovers)
{
    // The second value, where there is one, is the fault's parameter, such as the delay, the
    // status returned or the shortened size.
    const FaultSpec faults[] = {
        {Fault::Drop},         {Fault::Delay, 5000}, {Fault::Duplicate},       {Fault::Reorder},
        {Fault::BadHeaderCrc}, {Fault::BadDataCrc},  {Fault::GarbageValidCrc}, {Fault::Short},
        {Fault::Status, 0x85}, {Fault::Status, 35},  {Fault::Status, 71},      {Fault::ShortData, 10},
    };
    for (const FaultSpec& fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault.fault));
        KvrComms comms(Transport());
        std::vector<std::uint8_t> buffer(3000);
        const auto& area = Device().areas[simlogger::kAreaLogging];
        // Opening has to happen before the fault is scheduled, so that the fault strikes the long
        // read.
        comms.Read(buffer.data(), 16, simlogger::kAreaLogging, 0); // opens the handle
        logger.ScheduleFault(1, fault);
        // Two outcomes are accepted: the full, correct data or a CCommsException. Wrong data
        // reported as a success fails the test, because the expectations inside the block do not
        // throw.
        try {
            EXPECT_EQ(comms.Read(buffer.data(), 3000, simlogger::kAreaLogging, 0), 3000);
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), area.begin()));
        } catch (const CCommsException&) {
        }
        // Cleared so that bytes left from the first read cannot pass for a good second one. The
        // second read has no catch around it: after any of these faults the same link must work
        // again.
        std::fill(buffer.begin(), buffer.end(), 0);
        EXPECT_EQ(comms.Read(buffer.data(), 3000, simlogger::kAreaLogging, 0), 3000);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), area.begin()));
    }
}

TEST_F(CanPipeTest, RetryableRemoteStatusIsSentAgain)
{
    KvrComms comms(Transport());
    const auto data = Pattern(100, 3);
    // Transfers nothing, but it comes before the fault is scheduled, so the status falls on the
    // write and not on opening. The write then succeeds without the caller seeing the failure.
    comms.Read(nullptr, 0, simlogger::kAreaLogging, 0);
    logger.ScheduleFault(0, {Fault::Status, 0x85});
    EXPECT_EQ(comms.Write(data.data(), 100, simlogger::kAreaLogging, 0), 100);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), Device().areas[simlogger::kAreaLogging].begin()));
}

TEST_F(CanPipeTest, MissingDeviceAndMissingBus)
{
    // The transport still looks for 0x280, where nothing answers now.
    Device().requestId = 0x2C0;
    auto transport = Transport();
    try {
        transport->OpenHandle(0, 0);
        FAIL() << "opened";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Code(), 5);
        EXPECT_EQ(e.Text(), "Device not present on CAN bus, or not responding");
    }
    // The logger's device sits on bus 1, while this transport asks for bus 3. The gateway itself
    // refuses, so the failure is a gateway exception with its status 37 and not the missing
    // device's code 5.
    CGatewayToCANCommsProtocol farBus(new simlogger::SimPipeDriver(logger), {{0x280, 0x200, 0}}, 3, 1, 0);
    farBus.SetPause([this](int ms) { logger.AdvanceTime(ms); });
    try {
        farBus.OpenHandle(0, 0);
        FAIL() << "opened";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Code(), 37);
    }
}

TEST_F(CanPipeTest, MessageModeHearsAnnouncements)
{
    CGatewayToCANMsgModeCommsProtocol listener(new simlogger::SimPipeDriver(logger), true, 0x1CF80000, 0x1FFF0000,
                                               1, 0);
    listener.SetPause([this](int ms) { logger.AdvanceTime(ms); });
    // A message passes when its identifier agrees with 0x1CF80000 in the bits of the mask
    // 0x1FFF0000. 0x1CF81234 does; 0x0CF81234 gives 0x0CF80000 and does not. The top bit is added
    // to these identifiers on the wire and stays in the words read back.
    logger.QueueCanMessage(1, 0x80000000u | 0x1CF81234u, {1, 2, 3, 4, 5, 6, 7});
    logger.QueueCanMessage(2, 0x80000000u | 0x1CF81234u, {9});  // another bus
    logger.QueueCanMessage(1, 0x80000000u | 0x0CF81234u, {9});  // filtered out
    logger.QueueCanMessage(1, 0x80000000u | 0x1CF8ABCDu, {8, 8, 8, 8, 8, 8, 8});
    can_msg_p messages[10];
    int count = 0;
    listener.ReadCanMessages(10, messages, &count);
    ASSERT_EQ(count, 2);
    // The unary plus turns the field into a plain value, so the macro does not bind a reference to
    // the field itself.
    EXPECT_EQ(+messages[0].id, 0x9CF81234u);
    EXPECT_EQ(messages[0].length, 7);
    EXPECT_EQ(messages[0].data[6], 7);
    EXPECT_EQ(+messages[1].id, 0x9CF8ABCDu);
    // The first read took the messages out, so a second one finds none and reports 0 without
    // failing.
    listener.ReadCanMessages(10, messages, &count);
    EXPECT_EQ(count, 0);
    // Command 9 is the batch read. Status 71 is 0x47 and shows up in the third byte of the code:
    // 0x10000000 + (0x47 << 16) = 0x10470000.
    logger.ScheduleCanStatus(9, 71);
    try {
        listener.ReadCanMessages(10, messages, &count);
        FAIL() << "read";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.Code()), 0x10470000u);
    }
    // This status is raised as a CANException, unlike the gateway's own status above. The read
    // after it shows that the listener stays usable.
    logger.ScheduleCanStatus(9, 0x81);
    EXPECT_THROW(listener.ReadCanMessages(10, messages, &count), CANException);
    listener.ReadCanMessages(10, messages, &count);
    EXPECT_EQ(count, 0);
}

// The loaded library is shared between driver objects, so a new one can unload it. The destructor
// body runs before the members are destroyed, so the fake library is still there at that moment.
struct UsbToCanTest : ::testing::Test {
    ~UsbToCanTest() override { CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary(); }
    simlogger::FakeD2xx fake;
};

TEST_F(UsbToCanTest, LoggerIsReachedAsTheCanDeviceBehindTheInterface)
{
    simlogger::SimLoggerOptions options;
    options.usbToCan = true;
    options.serial = 760;
    simlogger::SimLogger logger(options);
    // The logger takes the place of the USB device. Its number has to be among those the driver
    // accepts, set below before the driver is handed to the transport.
    fake.Devices = {{"56536", "KVR Gateway", &logger}};
    auto* driver = new CGatewayDriver_FT_Win32_Persist;
    driver->SetAcceptedNumbers({56536});
    auto transport = std::make_unique<CGatewayToCANCommsProtocol>(
        driver, std::vector<CDeviceLocation>{{0x340, 0x210, 0}}, 0, 2, 0);
    transport->SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    KvrComms comms(std::move(transport));
    EXPECT_EQ(comms.GetSerialNumber(), 760u);
    EXPECT_EQ(comms.GetCopyrightText(), options.identification);
    EXPECT_EQ(comms.GetDescription(), "CAN Interface (0x340,0x210 bus 0) via USB to KVR Gateway");
    const auto data = Pattern(2000, 5);
    EXPECT_EQ(comms.Write(data.data(), 2000, simlogger::kAreaLogging, 64), 2000);
    // The write started at offset 64, so the comparison starts there too.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), logger.Area(simlogger::kAreaLogging).begin() + 64));
    logger.ScriptHalt(CFG_CRC_ERROR);
    std::uint8_t buffer[2];
    EXPECT_THROW(comms.Read(buffer, 2, MemoryArea::Presence, 0), CANHaltException);
}

// The interface is set up as in the test above, but is addressed as if it were the logger itself.
// The first read must fail with a gateway exception rather than return data.
TEST_F(UsbToCanTest, LocalConnectionIsRefused)
{
    simlogger::SimLoggerOptions options;
    options.usbToCan = true;
    simlogger::SimLogger logger(options);
    fake.Devices = {{"56536", "KVR Gateway", &logger}};
    auto* driver = new CGatewayDriver_FT_Win32_Persist;
    driver->SetAcceptedNumbers({56536});
    CGatewayToLocalCommsProtocol local(driver, 3);
    local.SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    std::uint8_t buffer[2];
    EXPECT_THROW(local.Read(buffer, 2, MemoryArea::Presence, 0), CGatewayCommsException);
}

TEST(CanCableEndToEnd, LoggerBehindTheFakeCable)
{
    simlogger::SimLogger logger;
    kvrtest::FakeCanLayer fake;
    // With a logger attached, the fake passes memory requests on to it. It is set before the
    // transport is made, since opening already sends a call.
    fake.Logger = &logger;
    KvrComms comms(std::make_unique<CCANComms>(0x340, 0x210, false, 1));
    const auto data = Pattern(1500, 9);
    EXPECT_EQ(comms.Write(data.data(), 1500, simlogger::kAreaLogging, 0), 1500);
    std::vector<std::uint8_t> back(1500);
    EXPECT_EQ(comms.Read(back.data(), 1500, simlogger::kAreaLogging, 0), 1500);
    EXPECT_EQ(back, data);
    EXPECT_EQ(comms.GetSerialNumber(), logger.Options().serial);
    // Faults: a write retries past two failures, a read does not.
    fake.Failures = {0xE0000009, 0xE000000C};
    EXPECT_EQ(comms.Write(data.data(), 100, simlogger::kAreaLogging, 0), 100);
    // The same code that the write above recovered from ends a read at once.
    fake.Failures = {0xE0000009};
    EXPECT_THROW(comms.Read(back.data(), 100, simlogger::kAreaLogging, 0), CANException);
    // A halted logger shows it through the status word.
    logger.ScriptHalt(CFG_CRC_ERROR);
    // The halt alone does not disturb this read. It is raised only once the reply carries the
    // status word 4, set on the next step.
    EXPECT_EQ(comms.Read(back.data(), 2, MemoryArea::Presence, 0), 2);
    fake.StatusWord = 4;
    EXPECT_THROW(comms.Read(back.data(), 2, MemoryArea::Presence, 0), CANHaltException);
}

TEST(LocalDeviceControl, RestartAndHaltCommandOverTheLocalLink)
{
    simlogger::SimLoggerOptions options;
    // With no silent time after a restart, the logger answers again at once.
    options.restartSilenceMs = 0;
    simlogger::SimLogger logger(options);
    auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
    transport->SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    // The logger drops its handles when it restarts, as the factory knows.
    transport->SetFlags(GW_TRAIT_DROP_HANDLE_ON_RESET);
    KvrComms comms(std::move(transport));
    // The halt that the request causes is not reported by its own write.
    EXPECT_NO_THROW(comms.SetHaltCommand());
    // The request did halt the logger, although the call that caused it returned normally. The
    // next read is the one that reports it.
    EXPECT_EQ(logger.HaltReason(), PC_REQUEST);
    std::uint8_t buffer[2];
    EXPECT_THROW(comms.Read(buffer, 2, MemoryArea::Presence, 0), CANHaltException);
    comms.ClearHaltCommand();
    EXPECT_EQ(logger.HaltReason(), 0);
    // The local transport restarts through the command word, not a halt.
    comms.Restart(0);
    EXPECT_EQ(logger.Restarts(), 2);
    EXPECT_EQ(comms.Waited, 800);
    // The logger dropped its handle at the restart, yet this read works without the caller opening
    // anything again.
    EXPECT_EQ(comms.Read(buffer, 2, MemoryArea::Presence, 0), 2);
}

} // namespace
