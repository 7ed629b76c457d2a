/*
 * Checks how a pin's live value, channel name, range ends and decimals are obtained. The reading
 * tests put raw bytes into the live-input area of a simulated logger, fetch them through a
 * CDashComms and compare the result, so the logger has to be filled before the read. One path
 * takes the connection as an argument, the other opens it from the installed connection records
 * over a fake CAN layer. The remaining tests need no logger and work from the pin alone. Refused
 * calls are expected to leave the output argument as it was.
 */
#include "calibration/editors/pin_input_helpers.h"

#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "comms/commsexception.h"
#include "comms/connection_records.h"
#include "comms/dash_comms.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "tests/calibration/calibration_test_support.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/fake_can_interface.h"
#include "tests/device/device_test_types.h"
#include "device/interface_id.h"
#include "device/slave_devices_mgr.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using caltest::CCalPin;

// A Count pin reads its device value unchanged.
CCalPin CountPin(std::uint16_t index)
{
    CCalPin pin(5);
    pin.Method = method::kCount;
    pin.Index = index;
    return pin;
}

// The offset counts bytes from the start of the live-input area. The copy has no length check, so
// offset plus size must stay inside that area.
void PutWords(simlogger::SimLogger& logger, std::uint32_t offset, const std::vector<std::uint8_t>& bytes)
{
    std::memcpy(logger.Area(MemoryArea::LiveInputs).data() + offset, bytes.data(), bytes.size());
}

// The pause hook captures the logger by reference, so the logger must outlive the returned object.
// Pauses advance the simulated clock instead of sleeping, which lets waits pass without real time.
std::unique_ptr<CDashComms> Connect(simlogger::SimLogger& logger)
{
    auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
    transport->SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    return std::make_unique<CDashComms>(std::move(transport), 0, nullptr, std::set<eHALT_REASON>{});
}

TEST(PinInputValue, AddressedByPinAndChainIndexAndReadHighWordFirst)
{
    simlogger::SimLogger logger;
    auto comms = Connect(logger);
    // Index 5 at four bytes per value gives offset 20. The bytes form the words 0x0001 and 0x0002,
    // which read high word first as 0x00010002; swapped words would give 0x00020001.
    PutWords(logger, 20, {0x00, 0x01, 0x00, 0x02});
    PutWords(logger, 248, {0x00, 0x00, 0x01, 0x00});

    CCalPin onLogger = CountPin(5);
    double value = 0.0;
    ASSERT_TRUE(ReadPinInputValueOver(&onLogger, *comms, value));
    EXPECT_EQ(value, 0x00010002);

    // The root is released through Destroy(), so the unique_ptr needs a deleter of its own.
    struct Destroy {
        void operator()(IQuarnDevice* device) const { device->Destroy(); }
    };
    std::unique_ptr<IQuarnDevice, Destroy> root(devicetest::MakeDevice<devicetest::CKvrMainUnit>("KVR"));
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(root.get());
    devicetest::MakeDevice<devicetest::CJ444Device>("first", slaves);
    IQuarnDevice* second = devicetest::MakeDevice<devicetest::CJ444Device>("second", slaves);
    // Positions count from zero, so the second device sits at 1. The expected offset 248 belongs
    // to that position, 228 bytes past the same pin on the logger.
    ASSERT_EQ(second->GetTreePosition(), 1);
    CCalPin onSecond = CountPin(5);
    onSecond.Device = second;
    // Dropping the requests of the first read means the final check sees just the second one: a
    // single live-input read at 248, with offset 20 not fetched again.
    logger.ClearRequests();
    ASSERT_TRUE(ReadPinInputValueOver(&onSecond, *comms, value));
    EXPECT_EQ(value, 0x100);
    std::vector<std::uint32_t> offsets;
    for (const simlogger::RequestRecord& request : logger.Requests())
        if (request.area == MemoryArea::LiveInputs)
            offsets.push_back(request.offset);
    EXPECT_EQ(offsets, std::vector<std::uint32_t> {248});
}

TEST(PinInputValue, MethodWithoutConversionIsFalse)
{
    simlogger::SimLogger logger;
    auto comms = Connect(logger);
    CCalPin logic = CountPin(0);
    logic.Method = method::kLogic;
    // A non-zero preset shows that the refused read does not write to the output.
    double value = 7.0;
    EXPECT_FALSE(ReadPinInputValueOver(&logic, *comms, value));
    EXPECT_EQ(value, 7.0);
}

// The live read over the current connection: a CAN cable to the logger.
struct PinInputOverConnection : ::testing::Test {
    // Members are destroyed in reverse order, so the CAN layer outlives the connections installed
    // after it.
    kvrtest::FakeCanLayer can;
    kvrtest::InstalledConnections connections;
    kvrtest::QuietReporter reporter;
};

TEST_F(PinInputOverConnection, ReadsTheLoggerAndRefusesAnotherDeviceType)
{
    simlogger::SimLogger logger;
    can.Logger = &logger;
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
    // Index 3 gives offset 12, and the low word 0x002A is 42.
    PutWords(logger, 12, {0x00, 0x00, 0x00, 0x2A});
    CCalPin pin = CountPin(3);
    double value = 0.0;
    ASSERT_TRUE(ReadPinInputValue(&pin, value));
    EXPECT_EQ(value, 42.0);

    simlogger::SimLoggerOptions options;
    // A different device id makes the convenience call return false and keep -1.0. With an
    // explicit CDashComms the same mismatch surfaces as an exception; the block spans construction
    // and read, so either may throw it.
    options.deviceId = 0x0F000102;
    simlogger::SimLogger other(options);
    can.Logger = &other;
    value = -1.0;
    EXPECT_FALSE(ReadPinInputValue(&pin, value));
    EXPECT_EQ(value, -1.0);
    EXPECT_THROW(
        {
            CDashComms comms(0, nullptr, {});
            ReadPinInputValueOver(&pin, comms, value);
        },
        CCommsBadDeviceException);
}

TEST(PinChannelText, NameOrMissingText)
{
    CCalPin pin(0);
    EXPECT_EQ(GetPinChannelText(&pin), "** Channel does not exist **");
    pin.WithChannel(16);
    // The channel has to be attached before its name is written, and the text must fit the Name
    // array.
    std::strcpy(pin.Channel->Name, "Oil Press");
    EXPECT_EQ(GetPinChannelText(&pin), "Oil Press");
}

TEST(PinRange, EndsFollowTheMethod)
{
    CCalPin voltage(0);
    voltage.Method = method::kAbsoluteVoltage;
    CGexnetAVPinParameters analog;
    ASSERT_TRUE(GetInputPinRange(&voltage, analog));
    double low = -1.0;
    double high = -1.0;
    ASSERT_TRUE(GetPinRangeLow(&voltage, low));
    ASSERT_TRUE(GetPinRangeHigh(&voltage, high));
    EXPECT_EQ(low, analog.VoltsMin);
    EXPECT_EQ(high, analog.VoltsMax);

    // Changing the method on the same pin is enough to change the ends, so they are worked out per
    // call and not stored from the voltage case.
    voltage.Method = method::kVariableResistance;
    ASSERT_TRUE(GetPinRangeLow(&voltage, low));
    ASSERT_TRUE(GetPinRangeHigh(&voltage, high));
    EXPECT_EQ(low, 0.0);
    EXPECT_GT(high, 0.0);
    EXPECT_LE(high, 1000000.0);

    CCalPin digital(5);
    DigitalInputParameters timing;
    ASSERT_TRUE(GetPinDigitalInputParameters(&digital, timing));
    struct Case {
        std::int16_t method;
        double low, high;
    };
    // Frequency methods run from the lowest to the highest frequency, while time methods run from
    // the shortest to the longest period. Count and phase value have fixed ends that do not depend
    // on the timing parameters.
    for (const Case& c : {Case {method::kFrequency, timing.MinFrequency, timing.MaxFrequency},
                          Case {method::kPhaseReference, timing.MinFrequency, timing.MaxFrequency},
                          Case {method::kPeriod, timing.ShortestPeriod, timing.LongestPeriod},
                          Case {method::kPulseWidth, timing.ShortestPeriod, timing.LongestPeriod},
                          Case {method::kCount, 0.0, 65535.0}, Case {method::kPhaseValue, -50.0, 49.6}}) {
        digital.Method = c.method;
        ASSERT_TRUE(GetPinRangeLow(&digital, low)) << c.method;
        ASSERT_TRUE(GetPinRangeHigh(&digital, high)) << c.method;
        EXPECT_DOUBLE_EQ(low, c.low) << c.method;
        EXPECT_DOUBLE_EQ(high, c.high) << c.method;
    }
    digital.Method = method::kLogic;
    low = 5.0;
    EXPECT_FALSE(GetPinRangeLow(&digital, low));
    EXPECT_EQ(low, 5.0);
    CCalPin neither(4);
    neither.Method = method::kLogic;
    EXPECT_FALSE(GetPinRangeHigh(&neither, high));
}

TEST(PinDecimals, CountAndResistanceShowWholeNumbers)
{
    CCalPin count = CountPin(0);
    std::int32_t decimals = -1;
    EXPECT_TRUE(GetMeasurementDecimals(&count, decimals));
    EXPECT_EQ(decimals, 0);
    CCalPin resistance(0);
    resistance.Method = method::kVariableResistance;
    // Reset to -1 so that the zero left by the count pin cannot pass for an answer.
    decimals = -1;
    EXPECT_TRUE(GetMeasurementDecimals(&resistance, decimals));
    EXPECT_EQ(decimals, 0);
}

} // namespace
