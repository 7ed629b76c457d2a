/*
 * Drives the logger and peripheral communication classes over transports that need no hardware,
 * and checks what reaches the device and what comes back. The tests over a MemoryTransport work on
 * its areas directly and look at results, halts raised and reads per area. The cable tests go down
 * to the records that CCANComms hands to a FakeCanLayer, and the last test goes through the
 * gateway protocol to a simulated logger. The comms object owns its transport, so tests that
 * inspect it later keep a raw pointer.
 */
#include "comms/can_comms.h"
#include "comms/device_comms.h"
#include "comms/memory_areas.h"
#include "comms/gateway_to_can_comms_protocol.h"
#include "comms/peripheral_comms.h"

#include "tests/comms/fake_can_interface.h"
#include "tests/comms/kvr_device_comms.h"
#include "tests/comms/memory_transport.h"
#include "tests/simlogger/sim_peripherals.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using kvrtest::KvrComms;

using kvrtest::MemoryTransport;

struct DeviceCommsTest : ::testing::Test {
    // memory is declared before comms and so is set before comms takes ownership of it. The raw
    // pointer is usable for as long as comms lives.
    DeviceCommsTest() : memory(new MemoryTransport), comms(std::unique_ptr<CTransportComms>(memory)) {}

    // The halt reason a write with the device halted for reason raises; 0 for none.
    int HaltRaisedBy(int reason)
    {
        memory->SetWord(MemoryArea::Control, ControlWord::HaltReason, static_cast<std::uint16_t>(reason));
        const std::uint8_t data[4] = {1, 2, 3, 4};
        try {
            EXPECT_EQ(comms.Write(data, 4, MemoryArea::Configuration, 0), 4);
        } catch (const CANHaltException& e) {
            lastText = e.Text();
            return e.HaltReason();
        }
        return 0;
    }

    MemoryTransport* memory; // owned by comms
    KvrComms comms;
    std::string lastText;
};

TEST_F(DeviceCommsTest, BusyObjectRefusesAtOnceWithoutHaltCheck)
{
    memory->SetWord(MemoryArea::Control, ControlWord::HaltReason, CFG_CRC_ERROR);
    // The reason is set but ignored, so the outer read makes its halt check and still returns its
    // 8 bytes instead of throwing.
    comms.IgnoreHaltReason(CFG_CRC_ERROR);
    // Neither a refusal nor a count: a 0 afterwards proves that the inner read ran and was turned
    // away.
    int inner = -1;
    std::uint8_t buffer[8];
    memory->DuringRead = [&] {
        EXPECT_NO_THROW(inner = comms.Read(buffer, 8, MemoryArea::Records, 0));
        EXPECT_FALSE(comms.Halt());
    };
    EXPECT_EQ(comms.Read(buffer, 8, MemoryArea::Identification, 0), 8);
    EXPECT_EQ(inner, 0);
    // One read of the identification, one halt check after it; none inside.
    EXPECT_EQ(memory->ReadsOf(MemoryArea::Identification), 1);
    EXPECT_EQ(memory->ReadsOf(MemoryArea::Control), 1);
    EXPECT_EQ(memory->ReadsOf(MemoryArea::Records), 0);
}

TEST_F(DeviceCommsTest, HaltCheck)
{
    EXPECT_EQ(HaltRaisedBy(0), 0);
    EXPECT_EQ(HaltRaisedBy(CFG_CRC_ERROR), CFG_CRC_ERROR);
    EXPECT_EQ(lastText, "KVR Halted reason code CFG_CRC_ERROR");
    // The ignored reasons stay in comms from one write to the next, so the order of these steps
    // matters.
    comms.IgnoreConfigHaltReasons();
    EXPECT_EQ(HaltRaisedBy(CFG_CRC_ERROR), 0);
    EXPECT_EQ(HaltRaisedBy(BAD_CFG), 0);
    EXPECT_EQ(HaltRaisedBy(GEXCFG_CAN_BUS), GEXCFG_CAN_BUS);
    comms.SuppressHaltCheck(true);
    EXPECT_EQ(HaltRaisedBy(GEXCFG_CAN_BUS), 0);
    comms.SuppressHaltCheck(false);
    comms.ClearIgnoredHaltReasons();
    EXPECT_EQ(HaltRaisedBy(CFG_CRC_ERROR), CFG_CRC_ERROR);
}

TEST_F(DeviceCommsTest, TransportFailurePassesOnWithoutHaltCheck)
{
    memory->FailReads = true;
    std::uint8_t buffer[4];
    EXPECT_THROW(comms.Read(buffer, 4, MemoryArea::Identification, 0), CCommsException);
    // The halt check is itself a read of Control; none was tried after the failed read.
    EXPECT_EQ(memory->ReadsOf(MemoryArea::Control), 0);
    // The lock was released: the next operation runs.
    memory->FailReads = false;
    EXPECT_EQ(comms.Read(buffer, 4, MemoryArea::Identification, 0), 4);
}

TEST_F(DeviceCommsTest, Identity)
{
    memory->SetWord(MemoryArea::SerialNumber, 0, 0);
    memory->SetWord(MemoryArea::SerialNumber, 2, 2882);
    // The two words make one number, high word first. Here that is 2882, and the serial number
    // comes out 2122 below it.
    EXPECT_EQ(comms.GetSerialNumber(), 760u);
    memory->SetWord(MemoryArea::DeviceId, 0, 0x0E00);
    memory->SetWord(MemoryArea::DeviceId, 2, 0x0102);
    EXPECT_EQ(comms.GetDeviceId(), 0x0E000102u);
    memory->SetWord(MemoryArea::ConfigVersion, 0, 170);
    EXPECT_EQ(comms.GetConfigVersion(), 170);
    auto& text = memory->Areas[MemoryArea::Identification];
    // There is no terminator anywhere in the area, so the text has to stop by itself one byte
    // short of the end.
    text.assign(kIdentificationSize, 'A');
    EXPECT_EQ(comms.GetCopyrightText(), std::string(kIdentificationSize - 1, 'A'));
    EXPECT_FALSE(comms.IsDifferentDevice());
    EXPECT_EQ(comms.GetDescription(), "Memory");
}

TEST_F(DeviceCommsTest, HaltOnATransportWithoutRemoteRequestIsRefused)
{
    EXPECT_THROW(comms.Halt(), ECommsFunctionInvalid);
    // The lock was given back.
    std::uint8_t buffer[2];
    EXPECT_EQ(comms.Read(buffer, 2, MemoryArea::Presence, 0), 2);
}

TEST_F(DeviceCommsTest, HaltCommandWritesTheRequestWordWithoutReportingItsHalt)
{
    // PC_REQUEST stands in the halt reason from the start, so a halt check that reported it would
    // make the command throw.
    memory->SetWord(MemoryArea::Control, ControlWord::HaltReason, PC_REQUEST);
    EXPECT_NO_THROW(comms.SetHaltCommand());
    EXPECT_EQ(memory->Areas[MemoryArea::Control][ControlWord::HaltRequest], ControlCommand::Halt >> 8);
    EXPECT_EQ(memory->Areas[MemoryArea::Control][ControlWord::HaltRequest + 1], ControlCommand::Halt & 0xFF);
    EXPECT_EQ(comms.Waited, 100);
}

TEST(DeviceCommsCable, HaltReasonNeedsTheStatusBit)
{
    // Made before the cable, so that CCANComms meets the fake interface, and destroyed after it.
    kvrtest::FakeCanLayer fake;
    auto* cable = new CCANComms(0x340, 0x210, false, 1);
    KvrComms comms{std::unique_ptr<CTransportComms>(cable)};
    fake.Calls.clear();
    EXPECT_EQ(comms.GetHaltReason(), 0);
    EXPECT_TRUE(fake.Calls.empty());
    cable->SetLastStatus(4);
    // Words lie high byte first: 0, 4 at offsets 4 and 5 is the word 4. The swapped read hands the
    // pair over as 4, 0, and the reason must still come out as CFG_CRC_ERROR.
    fake.Areas[MemoryArea::Control] = {0, 0, 0, 0, 0, 4};
    EXPECT_EQ(comms.GetHaltReason(), CFG_CRC_ERROR);
    EXPECT_EQ(fake.CallsOf(kCanReadSwapped), 1);
}

TEST(DeviceCommsCable, HaltSendsTheStayInLoaderTextAndRestartResets)
{
    kvrtest::FakeCanLayer fake;
    KvrComms comms{std::make_unique<CCANComms>(0x340, 0x210, false, 1)};
    fake.Calls.clear();
    comms.Restart(0);
    ASSERT_EQ(fake.CallsOf(kCanSetRemoteRequest), 1);
    // Calls was cleared after the setup, so entry 0 is the first thing Restart sent. The record
    // has a long at 0, the text length at 8 and the text from 12; the blank after WFTSTAY counts,
    // which makes the length 8.
    const auto& record = fake.Calls[0].input;
    EXPECT_EQ(GetCanLong(record.data()), 0u);
    EXPECT_EQ(GetCanLong(record.data() + 8), 8u);
    EXPECT_EQ(std::string(record.begin() + 12, record.begin() + 20), "WFTSTAY ");
    // Halt's 500 ms and the reset's 600 ms; no wait between them.
    EXPECT_EQ(comms.Waited, 1100);
    EXPECT_EQ(fake.Areas[MemoryArea::Control][0], ControlCommand::Reset >> 8);
    comms.ClearHalt();
    EXPECT_EQ(GetCanLong(fake.Calls.back().input.data()), 0xFFFFFFFFu);
}

TEST(DeviceCommsHelpers, FirmwareVersionAndConfigReasons)
{
    // The last two digits are parts of their own and whatever stands before them is the first
    // part: 1234 gives 12, 3 and 4, while 7 is filled up with zeros.
    EXPECT_EQ(FormatFirmwareVersion(123), "1.2.3");
    EXPECT_EQ(FormatFirmwareVersion(1234), "12.3.4");
    EXPECT_EQ(FormatFirmwareVersion(7), "0.0.7");
    std::set<eHALT_REASON> reasons;
    BuildConfigHaltReasons(reasons);
    EXPECT_EQ(reasons.size(), 9u);
    EXPECT_FALSE(reasons.count(GEXCFG_CAN_BUS));
}

} // namespace

namespace {

// The peripherals differ from the logger only in naming, serial base and
// the text that holds them in their loader.
TEST(PeripheralComms, SerialNumberBaseAndSameDevice)
{
    auto* gexMemory = new MemoryTransport;
    CGEXComms gex{std::unique_ptr<CTransportComms>(gexMemory)};
    auto* dmMemory = new MemoryTransport;
    CDisplayModuleComms dm{std::unique_ptr<CTransportComms>(dmMemory)};
    for (auto* memory : {gexMemory, dmMemory}) {
        memory->SetWord(MemoryArea::SerialNumber, 0, 0);
        memory->SetWord(MemoryArea::SerialNumber, 2, 2882);
    }
    // The same stored 2882 gives 417 here and 760 for the display module, so the GEX base is 343
    // higher: 2465 against 2122.
    EXPECT_EQ(gex.GetSerialNumber(), 417u);
    EXPECT_EQ(dm.GetSerialNumber(), 760u);
    // A changed serial number never makes a peripheral a different device.
    gexMemory->SetWord(MemoryArea::SerialNumber, 2, 2900);
    dmMemory->SetWord(MemoryArea::SerialNumber, 2, 2900);
    EXPECT_FALSE(gex.IsDifferentDevice());
    EXPECT_FALSE(dm.IsDifferentDevice());
}

TEST(PeripheralComms, NamesAndStayInLoaderTexts)
{
    // make takes the transport, so each kind can be built twice: over the fake cable for the
    // loader text and over memory for the halt text.
    struct Case {
        std::function<std::unique_ptr<CDeviceComms>(std::unique_ptr<CTransportComms>)> make;
        std::string name, loader, stay;
    };
    const Case cases[] = {
        {[](auto t) { return std::make_unique<CDisplayModuleComms>(std::move(t)); }, "DM", "LOADER", "WFTSTAY "},
        {[](auto t) { return std::make_unique<CGEXComms>(std::move(t)); }, "GEX", "GEX LOADER", "GEXSTAY"},
        {[](auto t) { return std::make_unique<CZGEXComms>(std::move(t)); }, "ZGEX", "ZGEX LOADER", "ZGEXSTAY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvrtest::FakeCanLayer fake;
        auto comms = c.make(std::make_unique<CCANComms>(0x340, 0x210, false, 1));
        comms->SetPause([](int) {});
        EXPECT_EQ(comms->GetDeviceName(), c.name);
        EXPECT_EQ(comms->GetLoaderName(), c.loader);
        fake.Calls.clear();
        EXPECT_TRUE(comms->Halt());
        ASSERT_EQ(fake.CallsOf(kCanSetRemoteRequest), 1);
        const auto& record = fake.Calls[0].input;
        EXPECT_EQ(GetCanLong(record.data() + 8), c.stay.size());
        EXPECT_EQ(std::string(record.begin() + 12, record.begin() + 12 + static_cast<long>(c.stay.size())), c.stay);

        // Halts name the device by its own name.
        auto* memory = new MemoryTransport;
        auto overMemory = c.make(std::unique_ptr<CTransportComms>(memory));
        memory->SetWord(MemoryArea::Control, ControlWord::HaltReason, CFG_CRC_ERROR);
        std::uint8_t data[2] = {};
        try {
            overMemory->Write(data, 2, MemoryArea::Configuration, 0);
            // The check of the text sits in the catch block, so without this line a write that
            // raises nothing would pass unnoticed.
            ADD_FAILURE() << "no halt raised";
        } catch (const CANHaltException& e) {
            EXPECT_EQ(e.Text(), c.name + " Halted reason code CFG_CRC_ERROR");
        }
    }
}

} // namespace

namespace {

// A display module on the simulated logger's bus 1: its version word and
// the hold in its loader, through the CAN gateway.
TEST(PeripheralComms, DisplayModuleBehindTheGateway)
{
    // Declared first, since the driver and both pause functions refer to it for as long as dm
    // lives.
    simlogger::SimLogger logger;
    logger.AddCanDevice(simlogger::SimDisplayModule(1, 380, 0x0120));
    auto transport = std::make_unique<CGatewayToCANCommsProtocol>(
        new simlogger::SimPipeDriver(logger), std::vector<CDeviceLocation>{{0x280, 0x200, 380}}, 1, 1, 0);
    // Waiting moves the simulated time on, here and in dm, so the logger's clock keeps step with
    // the pauses of its callers.
    transport->SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    transport->OpenHandle(0, 0);
    CDisplayModuleComms dm{std::move(transport)};
    dm.SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    EXPECT_EQ(dm.GetConfigVersion(), 0x0120);
    EXPECT_EQ(dm.GetSerialNumber(), 380u);
    EXPECT_TRUE(dm.Halt());
    const simlogger::Bytes stay(logger.CanRemoteRequest().begin(), logger.CanRemoteRequest().end());
    EXPECT_EQ(std::string(stay.begin(), stay.end()), "WFTSTAY ");
}

} // namespace
