/*
 * Checks the input and speed records that the builder writes for the pins of one expander. Tests
 * set up the pins, build, then read the fields back from the image; records follow the order in
 * which pins were added, so a case number can serve as a record index. Table entries within the
 * point count are sorted by input and stored high word first, while entries past the count stay as
 * they were. The phase reference test builds a new tree for each case, and the last test calls
 * SortTableByInput on plain arrays.
 */
#include "builder_test_tree.h"

#include "config/image/input_pin_record.h"
#include "config/image/main_cfg_builder.h"
#include "device/kvr/dev_wft.h"
#include "foundation/feedback_collector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace buildertest;
using devicetest::CJ444Device;
using devicetest::CKvrMainUnit;
using devicetest::MakeDevice;
namespace ib = image_build;

namespace {

// One expander below a KVR logger: its block is block 0 and it is not
// validated, so every feed comes from the pins.
class InputPinRecordTest : public ::testing::Test {
protected:
    // Relies on root being declared before device: members are initialized in that order, so the
    // tree exists when the slave is added to it.
    InputPinRecordTest() : root(MakeDevice<CKvrMainUnit>("KVR")), device(AddSlave<CJ444Device>(*root, "Front")) {}

    bool Build() { return BuildDeviceTreeImage<Dev_WFT>(image.Data(), root.get(), 0, feedback); }
    std::int32_t Record(std::int32_t index) const { return CPatternImage::Input(0, index); }
    std::int16_t Field(std::int32_t index, std::int32_t offset) const { return image.Int16(Record(index) + offset); }

    CPatternImage image;
    CFeedbackCollectorImpl feedback;
    DevicePtr root;
    IQuarnDevice& device;
};

TEST_F(InputPinRecordTest, SampleDividerComesFromTheChannelsLoggingRate)
{
    // The divider is the sampling rate over the logging rate, but at least 1: 1000 / 100 gives 10,
    // while 500 / 1000 and 30 / 50 would give 0 and become 1. A channel that is not logged, an
    // unknown code or a rate below 50 Hz counts as 50 Hz, so 1000 / 50 gives 20.
    struct Case {
        std::int16_t rateCode; // -1: not logged
        int sampleRate;
        std::int16_t divider;
    };
    const std::vector<Case> cases {
        {9, 500, 1},    // 1000 Hz logged, sampled slower
        {-1, 1000, 20}, // not logged: 50 Hz
        {6, 1000, 10},  // 100 Hz
        {0, 1000, 20},  // 1 Hz raised to 50
        {20, 1000, 20}, // unknown code: 50 Hz
        {9, 1000, 1},   // logged as fast as sampled
        {-1, 30, 1},
    };
    // Case i uses channel 600 + i. Channel 602 is thus case 2, listed here with code 6; its second
    // listing below, with code 9, would turn the divider from 10 into 1 if it counted.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto channel = static_cast<std::int16_t>(600 + i);
        if (cases[i].rateCode >= 0)
            image.LogChannel(channel, cases[i].rateCode);
        AddInput(device, channel).SampleRate = cases[i].sampleRate;
    }
    // Only the first listing of a channel counts.
    image.LogChannel(602, 9);
    EXPECT_TRUE(Build());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Field(static_cast<std::int32_t>(i), ib::kPinDivider), cases[i].divider) << "case " << i;
}

TEST_F(InputPinRecordTest, AnalogRecordWithSortedTableInTheDevicesWordOrder)
{
    CTestInputPin& pin = AddInput(device, 700);
    pin.Filter = true;
    pin.Method = 2;
    pin.Range = 3;
    pin.Timeout = 0;
    pin.Default = -5;
    pin.Compensation = 42;
    CTestCalibration& calibration = pin.Calibrate<CTestTable, CTestLevels>();
    // With three rows the fourth input is not a point. It is there to show that neither the
    // sorting nor the change of word order goes past the count.
    calibration.Inputs = {30, 10, 20, 0x12345678};
    calibration.Outputs = {3, 1, 2, 4};
    calibration.Rows = 3;
    calibration.Level1 = 100000;
    calibration.Level2 = -3;

    EXPECT_TRUE(Build());
    const std::int32_t at = Record(0);
    EXPECT_EQ(Field(0, ib::kPinSampleBytes), 2);
    EXPECT_EQ(Field(0, ib::kPinParameter), 1);
    EXPECT_EQ(Field(0, ib::kPinMethod), 2);
    EXPECT_EQ(Field(0, ib::kPinRange), 3);
    EXPECT_EQ(Field(0, ib::kPinTablePoints), 3);
    EXPECT_EQ(Field(0, ib::kPinChannelId), 700);
    EXPECT_EQ(Field(0, ib::kPinCompensation), 42);
    const std::vector<std::int32_t> inputs {10, 20, 30};
    const std::vector<std::int32_t> outputs {1, 2, 3};
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(image.DeviceInt32(at + ib::kPinTableInputs + 4 * i), inputs[i]);
        EXPECT_EQ(image.DeviceInt32(at + ib::kPinTableOutputs + 4 * i), outputs[i]);
    }
    // High word first: 10 is stored as the words 0 and 10.
    EXPECT_EQ(Field(0, ib::kPinTableInputs), 0);
    EXPECT_EQ(Field(0, ib::kPinTableInputs + 2), 10);
    // Past the points the copied table is left in plain order.
    EXPECT_EQ(image.Int32(at + ib::kPinTableInputs + 12), 0x12345678);
    EXPECT_EQ(image.DeviceInt32(at + ib::kPinFirstLevel), 100000);
    EXPECT_EQ(image.DeviceInt32(at + ib::kPinSecondLevel), -3);
    // The pin's timeout is 0, for which the record holds 2000.
    EXPECT_EQ(image.DeviceInt32(at + ib::kPinTimeout), 2000);
    EXPECT_EQ(image.DeviceInt32(at + ib::kPinChannelDefault), -5);
    // As an int32, -5 is 0xFFFFFFFB: the high word 0xFFFF reads as -1 and the low word 0xFFFB as
    // -5.
    EXPECT_EQ(Field(0, ib::kPinChannelDefault), -1);
    EXPECT_EQ(Field(0, ib::kPinChannelDefault + 2), -5);
}

TEST_F(InputPinRecordTest, TableCountIsBoundedByTheTable)
{
    CTestCalibration& calibration = AddInput(device, 701).Calibrate<CTestTable>();
    // The 25 rows are cut to 21. The inputs fall from 100, so the smallest of 21 points is 100 -
    // 20 = 80, which sorting brings to the front, while input 100 with output 0 ends up at index
    // 20.
    calibration.Rows = 25;
    for (int i = 0; i < kCalibrationTablePoints; ++i) {
        calibration.Inputs[i] = 100 - i;
        calibration.Outputs[i] = i;
    }
    EXPECT_TRUE(Build());
    EXPECT_EQ(Field(0, ib::kPinTablePoints), 21);
    EXPECT_EQ(Field(0, ib::kPinChannelId), 701);
    EXPECT_EQ(image.DeviceInt32(Record(0) + ib::kPinTableInputs), 80);
    EXPECT_EQ(image.DeviceInt32(Record(0) + ib::kPinTableOutputs + 4 * 20), 0);
    EXPECT_TRUE(image.IsZero(Record(1), ib::kInputRecordBytes));
}

TEST_F(InputPinRecordTest, DigitalParameterByInputTypeAndMethod)
{
    // What the case's calibration offers (a wheel is a table too).
    using Calibrate = CTestCalibration& (CTestInputPin::*)();
    const Calibrate levels = &CTestInputPin::Calibrate<CTestLevels>;
    const Calibrate table = &CTestInputPin::Calibrate<CTestTable>;
    const Calibrate wheel = &CTestInputPin::Calibrate<CTestWheel>;
    const Calibrate levelsAndWheel = &CTestInputPin::Calibrate<CTestLevels, CTestWheel>;
    // Offers ICalibration alone, to show what is stored when there are no levels, table or wheel
    // to ask.
    const Calibrate none = &CTestInputPin::Calibrate<>;
    struct Case {
        int type;
        std::int16_t method;
        Calibrate offers;
        std::int32_t value; // second level, last table input or pulses
        int rows;
        std::int16_t parameter, reference;
    };
    // Levels give a flag: second level 5 gives 1, and 0 gives 0. A table gives its last input cut
    // to 16 bits, so 0x12345 becomes 0x2345 and 0x10005 becomes 5; without rows it gives 0. A
    // wheel gives its pulses for type 13 with method 4, but 0 for type 25 with method 9. For type
    // 30 the wheel's 36 is stored, not the flag that the second level would give.
    const std::vector<Case> cases {
        {5, 9, levels, 5, 0, 1, 0},
        {5, 9, levels, 0, 0, 0, 0},
        {25, 9, wheel, 60, 0, 0, 0},
        {6, 10, table, 0x12345, 2, 0x2345, 0},
        {6, 10, table, 0x12345, 0, 0, 0},
        {13, 4, wheel, 60, 0, 60, 0},
        {13, 4, none, 60, 0, 0, 0},
        {12, 13, none, 0, 0, 0, 77},
        {30, 9, levelsAndWheel, 36, 0, 36, 0},
        {12, 10, table, 0x10005, 1, 5, 0},
    };
    // The pins share channel 800 and still get a record each, so the case number finds the record.
    for (const Case& c : cases) {
        CTestInputPin& pin = AddInput(device, 800);
        pin.InputType = c.type;
        pin.Method = c.method;
        // Set on every pin, so the reference of 0 in the other cases shows that only type 12 with
        // method 13 stores the compensation channel there.
        pin.Compensation = 77;
        // Has to come before the settings below, which live in the calibration it creates. The
        // inner parentheses are needed because a call binds tighter than .* does.
        CTestCalibration& calibration = (pin.*c.offers)();
        // Level, pulses and table get the same value; the interfaces the calibration offers decide
        // which of them the builder can see.
        calibration.Level2 = c.value;
        calibration.Pulses = static_cast<std::int16_t>(c.value);
        calibration.Rows = c.rows;
        // Without rows there is no last input, and the index would be -1.
        if (c.rows > 0)
            calibration.Inputs[c.rows - 1] = c.value;
    }
    EXPECT_TRUE(Build());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        EXPECT_EQ(Field(index, ib::kPinSampleBytes), 4) << "case " << i;
        EXPECT_EQ(Field(index, ib::kPinParameter), cases[i].parameter) << "case " << i;
        EXPECT_EQ(Field(index, ib::kPinReference), cases[i].reference) << "case " << i;
    }
}

TEST_F(InputPinRecordTest, PhaseValueInputNeedsAPhaseReferencePinOfItsDevice)
{
    struct Case {
        std::int16_t reference;
        std::string message; // empty: valid
    };
    // The fixture's device is asked only for its hardware name and pin count. It has the same type
    // and name as the Front built for each case, so the texts match and the count is the first
    // index past the input pins.
    const std::string prefix = "Crank of Front(" + device.GetHardwareName() + ")";
    const std::string invalid = prefix + " has an invalid phase reference pin.\n ";
    const std::int16_t pins = PinsOf(device).GetInputPinCount();
    const std::vector<Case> cases {
        {2, ""},
        {pins, invalid},
        {-1, invalid},
        {3, prefix + " has Cam of Front(" + device.GetHardwareName() +
                ") set as it's reference pin, which must specified with a Phase Reference as it's method.\n"},
        {4, invalid}, // not a digital or speed input
        {5, invalid}, // no pin with that index
    };
    // Each case needs its own image, collector and tree: the collector's whole list is compared,
    // so feeds of an earlier case would fail the next one.
    for (const Case& c : cases) {
        CPatternImage fresh;
        CFeedbackCollectorImpl collector;
        DevicePtr tree(MakeDevice<CKvrMainUnit>("KVR"));
        auto& front = AddSlave<CJ444Device>(*tree, "Front");
        CTestInputPin& phase = AddInput(front, 900, 0);
        phase.Name = "Crank";
        phase.InputType = 5;
        phase.Digital = true;
        phase.Method = 13;
        phase.PhaseReference = c.reference;
        // Pin 2 is the valid reference, type 5 with method 12. Cam, pin 3, has the same type but
        // keeps the default method 1, so it gets the error that names it; Oil keeps the default
        // type as well.
        CTestInputPin& sync = AddInput(front, 901, 2);
        sync.InputType = 5;
        sync.Method = 12;
        CTestInputPin& cam = AddInput(front, 902, 3);
        cam.Name = "Cam";
        cam.InputType = 5;
        cam.Digital = true;
        AddInput(front, 903, 4).Name = "Oil";

        EXPECT_EQ(BuildDeviceTreeImage<Dev_WFT>(fresh.Data(), tree.get(), 0, collector), c.message.empty())
            << c.reference;
        std::vector<std::string> errors;
        for (const auto& feed : collector.GetFeeds())
            errors.push_back(feed->GetText());
        // Compares every feed by its exact text, trailing newline and space included, so an
        // additional feed of any type fails the case too.
        EXPECT_EQ(errors, c.message.empty() ? std::vector<std::string> {} : std::vector<std::string> {c.message});
        const std::int32_t at = CPatternImage::Input(0, 0);
        // A refused reference is stored as 0, but the pin still has its record with the channel
        // id.
        EXPECT_EQ(fresh.Int16(at + ib::kPinReference), c.message.empty() ? c.reference : 0) << c.reference;
        EXPECT_EQ(fresh.Int16(at + ib::kPinChannelId), 900);
    }
}

TEST_F(InputPinRecordTest, SpeedInputsTakeTheirPlaceAmongTheSpeedPins)
{
    // Not a speed pin: it takes an input record but no speed record, so channel 1001 below gets
    // speed record 0.
    AddInput(device, 1000);
    // The return type has to be spelled out as a reference. Without it the lambda would return by
    // value, which the abstract CTestCalibration does not allow.
    auto speedPin = [&](std::int16_t channel) -> CTestCalibration& {
        CTestInputPin& pin = AddInput(device, channel);
        pin.Speed = true;
        pin.InputType = 5;
        CTestCalibration& calibration = pin.Calibrate<CTestSpeed>();
        return calibration;
    };
    speedPin(1001).Threshold = 450;
    CTestCalibration& table = speedPin(1002);
    table.FixedThreshold = false;
    table.SpeedInputs = {300, 100, 200, 9};
    table.SpeedValues = {3, 1, 2, 9};
    table.SpeedPoints = 3;
    // A speed pin with channel id 0 is not written but keeps its place: speed record 2 stays zero
    // and channel 1004 goes to record 3.
    speedPin(0);
    speedPin(1004).Threshold = 99;

    EXPECT_TRUE(Build());
    const std::int32_t fixed = CPatternImage::Speed(0, 0);
    // A fixed threshold is stored as flag 1000, with the threshold as first value and no points.
    // Otherwise the flag is 0 and the trigger levels follow as a sorted table.
    EXPECT_EQ(image.Int16(fixed + ib::kSpeedFixedFlag), 1000);
    EXPECT_EQ(image.Int16(fixed + ib::kSpeedValues), 450);
    EXPECT_EQ(image.Int16(fixed + ib::kSpeedPoints), 0);
    const std::int32_t sorted = CPatternImage::Speed(0, 1);
    EXPECT_EQ(image.Int16(sorted + ib::kSpeedFixedFlag), 0);
    EXPECT_EQ(image.Int16(sorted + ib::kSpeedPoints), 3);
    const std::vector<std::int32_t> inputs {100, 200, 300};
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(image.DeviceInt32(sorted + ib::kSpeedInputs + 4 * i), inputs[i]);
        EXPECT_EQ(image.Int16(sorted + ib::kSpeedValues + 2 * i), i + 1);
    }
    // The fourth entry lies past the three points, so it keeps its place and its plain word order.
    EXPECT_EQ(image.Int32(sorted + ib::kSpeedInputs + 12), 9);
    EXPECT_TRUE(image.IsZero(CPatternImage::Speed(0, 2), ib::kSpeedRecordBytes));
    EXPECT_EQ(image.Int16(CPatternImage::Speed(0, 3) + ib::kSpeedValues), 99);
}

TEST(SortTableByInput, SelectionSortKeepsTheFirstOfEqualInputsInFront)
{
    // Pass one swaps 3 with the first 1, giving 1 3 1 and b a c; pass two swaps 3 with the other
    // 1, giving 1 1 3 and b c a. Picking the later of two equal inputs would give c b a. The count
    // of 3 leaves the fourth pair, 2 and d, in place although 2 is less than 3.
    std::int32_t inputs[] {3, 1, 1, 2};
    char values[] {'a', 'b', 'c', 'd'};
    SortTableByInput(inputs, values, 3);
    EXPECT_EQ(std::vector<std::int32_t>(inputs, inputs + 4), (std::vector<std::int32_t> {1, 1, 3, 2}));
    EXPECT_EQ(std::string(values, 4), "bcad");
}

} // namespace
