/*
 * Walks device trees with CValidator through Accept and checks the two lists it fills: typed
 * messages in the feedback collector and plain pin lines from GetFeedback. The fixture builds a
 * logger with one expander; each test changes pins first, then walks, then compares exact texts
 * and their order. Messages of type 3 are counted as warnings and those of type 1 as errors.
 * Results stay in a validator after a walk, so the table of reference faults makes a new validator
 * and device for each row.
 */
#include "device/validator.h"
#include "foundation/feedback_collector.h"
#include "tests/device/pin_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace pintest;

namespace {

// Numbers given to SetMethod. The validator looks at a pin's phase reference when its method is
// kPhaseValue, and expects the pin referred to to have kPhaseReference.
constexpr std::int16_t kPhaseReference = 12;
constexpr std::int16_t kPhaseValue = 13;
constexpr std::int16_t kFrequency = 3;

const std::string kNoCalibration = " has no calibration or an invalid calibration. This input will be inactive until a "
                                   "valid calibration is assigned.";
// Texts are compared as whole strings, so the leading space after the device name and the trailing
// space here both count.
const std::string kInvalidReference = " has an invalid phase reference pin. ";
const std::string kWrongReference
    = " set as it's reference pin, which must specified with a Phase Reference as it's method.";

using Messages = std::vector<std::pair<int, std::string>>;

// An RQV3 logger named Logger (inputs AV 1 at 0, DIG1 to DIG4 at 49 to 52,
// SPD1 to SPD4 at 53 to 56) with a J444 expander below it.
class ValidatorTest : public ::testing::Test {
protected:
    ValidatorTest()
    {
        m_root = MakeDevice<Rqv3Main>();
        m_root->SetName("Logger");
        m_expander = AddSlave<J444>(*m_root);
        m_expander->SetName("Front");
    }

    // The result is dereferenced without a check, so the index must belong to a pin the device
    // holds.
    IInputPin& Pin(IQuarnDevice& device, std::uint16_t index) { return *PinsOf(device).GetInputPinByIndex(index); }
    IInputPin& Pin(std::uint16_t index) { return Pin(*m_root, index); }

    // Leaves the channel unset, so a pin prepared this way alone cannot bring up the calibration
    // warning.
    static void PhaseValue(IInputPin& pin, std::int16_t reference)
    {
        pin.SetMethod(kPhaseValue);
        pin.SetPhaseReferencePin(reference);
    }

    static void Calibrated(IInputPin& pin, std::int16_t channel)
    {
        pin.SetChannelId(channel);
        // A method chosen earlier is kept; only a pin still at 0 is given one.
        if (pin.GetMethod() == 0)
            pin.SetMethod(kFrequency);
        pin.SetCalibration(new CTestCalibration(1, true));
    }

    void Run()
    {
        // A failing ASSERT leaves only this helper, not the calling test, whose later checks still
        // run.
        ASSERT_TRUE(m_root->Accept(m_validator));
    }

    // Copies each feed to a pair of type and text, because comparing the feed pointers would say
    // nothing about their content.
    Messages Collected() const
    {
        Messages messages;
        for (const auto& feed : m_validator.GetFeedbackCollector()->GetFeeds())
            messages.emplace_back(feed->GetType(), feed->GetText());
        return messages;
    }

    // Members are built in this order and destroyed in reverse, so the environment exists before
    // the devices and outlives them.
    CPinTestEnvironment m_environment;
    DevicePtr m_root;
    // A plain pointer to the slave added below m_root; the fixture does not destroy it itself.
    IQuarnDevice* m_expander = nullptr;
    CValidator m_validator;
};

} // namespace

// Pin 0 has a bad calibration and pin 49 a good one, both without a channel. Pin 50 is the
// complete pin, with channel, method and valid calibration, and must stay silent too.
TEST_F(ValidatorTest, PinsWithoutChannelsAreNotReportedWhateverTheirCalibrations)
{
    Pin(0).SetMethod(kFrequency);
    Pin(0).SetCalibration(new CTestCalibration(1, false));
    Pin(49).SetCalibration(new CTestCalibration(1, true));
    Calibrated(Pin(50), 120);
    Run();
    EXPECT_TRUE(Collected().empty());
    EXPECT_TRUE(m_validator.GetFeedback().empty());
    EXPECT_EQ(m_validator.GetFeedbackCollector()->ErrorCount(), 0);
}

TEST_F(ValidatorTest, ChannelWithoutUsableCalibrationIsAWarningAndNotCheckedFurther)
{
    Pin(49).SetChannelId(300);
    // A reference of -1 would be an error of its own. Only the warning is expected for DIG1, which
    // shows that a pin failing the calibration check is not tested for its reference.
    PhaseValue(Pin(49), -1);
    Pin(50).SetChannelId(301);
    Pin(50).SetMethod(kFrequency);
    // DIG2 does have a calibration, but the false flag makes it invalid, and that gives the same
    // text as having none.
    Pin(50).SetCalibration(new CTestCalibration(1, false));
    Run();
    const Messages expected {{3, "DIG1 of Logger(RQV3)" + kNoCalibration}, {3, "DIG2 of Logger(RQV3)" + kNoCalibration}};
    EXPECT_EQ(Collected(), expected);
    EXPECT_EQ(m_validator.GetFeedback(),
              (std::vector<std::string> {"DIG1 of Logger(RQV3).\n", "DIG2 of Logger(RQV3).\n"}));
    EXPECT_EQ(m_validator.GetFeedbackCollector()->WarningCount(), 2);
}

TEST_F(ValidatorTest, PhaseReferenceFaults)
{
    struct Case {
        const char* name;
        std::uint16_t pin;
        std::int16_t reference;
        std::int16_t referenceMethod; // set on the reference pin when it exists
        Messages expected;
    };
    // Inputs run from 0 to 56, so -1 and 57 lie just outside. Index 0 is inside the range but
    // analog, and so is invalid as a reference, while a digital or speed pin with the wrong method
    // gets the longer text naming both pins. The last row shows that an analog input's own
    // reference is not checked.
    const std::vector<Case> cases {
        {"reference below 0", 49, -1, 0, {{1, "DIG1 of Logger(RQV3)" + kInvalidReference}}},
        {"reference at the input count", 49, 57, 0, {{1, "DIG1 of Logger(RQV3)" + kInvalidReference}}},
        {"digital reference with another method", 49, 50, kFrequency,
         {{1, "DIG1 of Logger(RQV3) has DIG2 of Logger(RQV3)" + kWrongReference}}},
        {"speed reference with no method", 49, 53, 0,
         {{1, "DIG1 of Logger(RQV3) has SPD1 of Logger(RQV3)" + kWrongReference}}},
        {"analog reference", 49, 0, kFrequency, {{1, "DIG1 of Logger(RQV3)" + kInvalidReference}}},
        {"phase reference", 49, 50, kPhaseReference, {}},
        {"speed input with a bad reference", 54, -5, 0, {{1, "SPD2 of Logger(RQV3)" + kInvalidReference}}},
        {"speed input with a phase reference", 54, 51, kPhaseReference, {}},
        {"analog input with the phase value method", 1, -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePtr root = MakeDevice<Rqv3Main>();
        root->SetName("Logger");
        PhaseValue(Pin(*root, c.pin), c.reference);
        // Only an index that has a pin may be looked up here: -1 would turn into 65535 in the
        // cast, and 57 is one past the last input.
        if (c.reference >= 0 && c.reference < 57)
            Pin(*root, static_cast<std::uint16_t>(c.reference)).SetMethod(c.referenceMethod);
        CValidator validator;
        ASSERT_TRUE(root->Accept(validator));
        Messages messages;
        for (const auto& feed : validator.GetFeedbackCollector()->GetFeeds())
            messages.emplace_back(feed->GetType(), feed->GetText());
        EXPECT_EQ(messages, c.expected);
        // Each message must have its line in GetFeedback. The sizes are asserted first, so front()
        // below is never called on an empty list.
        ASSERT_EQ(validator.GetFeedback().size(), c.expected.size());
        if (!c.expected.empty()) {
            const std::string name = Pin(*root, c.pin).GetPinName();
            EXPECT_EQ(validator.GetFeedback().front(), name + " of Logger(RQV3).\n");
        }
    }
}

// Reported pins are listed in the order the walk meets them: the logger's
// pins, then the expander's.
TEST_F(ValidatorTest, ReportedPinsAreListedInVisitingOrderAcrossDevices)
{
    // The pins are set up in the order expander, 52, 27, the reverse of the expected report, so
    // the result can only come from the walk.
    IInputPin& expanderPin = *InputPinsOf(*m_expander).front();
    expanderPin.SetChannelId(400);
    PhaseValue(Pin(52), 57);
    Pin(27).SetChannelId(401);
    Run();
    const std::string expanderName = expanderPin.GetPinName() + " of Front(J444)";
    const Messages expected {{3, "INT BAT of Logger(RQV3)" + kNoCalibration},
                             {1, "DIG4 of Logger(RQV3)" + kInvalidReference},
                             {3, expanderName + kNoCalibration}};
    EXPECT_EQ(Collected(), expected);
    EXPECT_EQ(m_validator.GetFeedback(), (std::vector<std::string> {"INT BAT of Logger(RQV3).\n",
                                                                    "DIG4 of Logger(RQV3).\n", expanderName + ".\n"}));
}

// The validator never stops the walk: the calibrations of checked pins are
// still visited, and a second tree adds to the same results.
TEST_F(ValidatorTest, WalkContinuesAndResultsAccumulate)
{
    // Counts calibrations by overriding one hook and keeps the rest of the validator's behaviour.
    // Returning true lets the walk go on.
    struct CalibrationCounter : CValidator {
        bool EnterCalibration(ICalibration&) override
        {
            ++Calibrations;
            return true;
        }
        int Calibrations = 0;
    } counter;
    Pin(49).SetChannelId(300);
    Pin(49).SetCalibration(new CTestCalibration(1, false));
    PhaseValue(Pin(50), -1);
    Pin(50).SetCalibration(new CTestCalibration(1, true));
    ASSERT_TRUE(m_root->Accept(counter));
    EXPECT_EQ(counter.Calibrations, 2);
    ASSERT_TRUE(m_root->Accept(counter));
    // Each walk reports two pins, a warning for pin 49 and an error for pin 50. The same tree
    // walked twice gives 2 x 2 = 4 lines, so nothing is cleared or merged as a duplicate.
    EXPECT_EQ(counter.GetFeedback().size(), 4u);
    EXPECT_EQ(counter.GetFeedbackCollector()->ErrorCount(), 2);
    EXPECT_EQ(counter.GetFeedbackCollector()->WarningCount(), 2);
}

// A reference index inside the hardware's inputs whose pin the device does
// not hold: reported as an invalid reference, not a crash.
TEST_F(ValidatorTest, ReferenceToAPinTheDeviceLacksIsInvalid)
{
    // This must be a reference to the device's own list; erasing from a copy would leave the pin
    // in place.
    std::vector<IDevicePin*>& pins = PinsOf(*m_root).GetPins();
    IDevicePin* missing = &Pin(50);
    pins.erase(std::find(pins.begin(), pins.end(), missing));
    // Destroyed only after it has left the list, so the device never holds a pointer to a dead
    // pin.
    missing->Destroy();
    // Index 50 is still below the input count of 57, so it passes a range check and fails only
    // when the pin is looked up.
    PhaseValue(Pin(49), 50);
    Run();
    EXPECT_EQ(Collected(), (Messages {{1, "DIG1 of Logger(RQV3)" + kInvalidReference}}));
}
