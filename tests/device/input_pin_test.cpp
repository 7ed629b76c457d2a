/*
 * These tests pin down how an input pin holds its settings, when it drops them, how it is copied
 * and compared, and how it is written to and read from an archive. A shared fixture moves the
 * settings off their defaults and can check that they are back, so each reset test states only
 * what survives. A second fixture builds on it: it saves a pin to bytes or writes a record by
 * hand, then loads it in a new archive. Both directions go through one global registry, which must
 * hold the device before a record naming it is written or read.
 */
#include "device/gexnet_visitor.h"
#include "device/input_pin.h"
#include "device/speed_pin.h"
#include "foundation/missing_wiring.h"
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "foundation/serialization_exception.h"
#include "platform/exception.h"
#include "tests/device/pin_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace pintest;

namespace {

// Pins made by Clone or by the archive are released through Destroy, not delete. The null test
// matters only for a direct call, since unique_ptr does not run its deleter on null.
struct DestroyPin {
    void operator()(IDevicePin* pin) const
    {
        if (pin)
            pin->Destroy();
    }
};
using PinPtr = std::unique_ptr<IDevicePin, DestroyPin>;

class InputPinTest : public ::testing::Test {
protected:
    // Every setting away from its default, with a calibration.
    static void Configure(CInputPin& pin, std::int32_t calibrationValue = 7, bool usable = true)
    {
        // The channel has to come first: moving a pin to a different channel clears its other
        // settings, so setting 120 later would undo the lines before it.
        pin.SetChannelId(120);
        pin.SetMethod(2);
        pin.SetFilterEnabled(false);
        pin.SetRange(3);
        pin.SetTimeout(500);
        pin.SetChannelDefault(-4);
        pin.SetCompensationChannel(270);
        pin.SetPhaseReferencePin(12);
        pin.SetPullupResistance(2200.5);
        pin.SetIgnitionTiming(true);
        // The pin takes over the calibration; no test deletes one it has passed in.
        pin.SetCalibration(new CTestCalibration(calibrationValue, usable));
    }

    static void ExpectDefaults(const CInputPin& pin)
    {
        EXPECT_EQ(pin.GetCalibration(), nullptr);
        EXPECT_EQ(pin.GetMethod(), 0);
        EXPECT_TRUE(pin.GetFilterEnabled());
        EXPECT_EQ(pin.GetRange(), 0);
        EXPECT_EQ(pin.GetChannelId(), 0);
        EXPECT_EQ(pin.GetTimeout(), 0);
        EXPECT_EQ(pin.GetChannelDefault(), 0);
        // The two references to other inputs default to -1, unlike the remaining numbers, so 0
        // stays usable as a real reference.
        EXPECT_EQ(pin.GetCompensationChannel(), -1);
        EXPECT_EQ(pin.GetPhaseReferencePin(), -1);
        EXPECT_EQ(pin.GetPullupResistance(), 1000.0);
        EXPECT_FALSE(pin.GetIgnitionTiming());
    }

    // gtest builds a new fixture for each test, so the environment is in place before the body
    // starts and is torn down after the body's own pins and devices are gone.
    CPinTestEnvironment m_environment;
};

TEST_F(InputPinTest, NewPinHasTheDefaultSettings)
{
    CInputPin pin;
    ExpectDefaults(pin);
    EXPECT_TRUE(pin.GetIsVisible());
    EXPECT_EQ(pin.GetIndex(), 0);
    EXPECT_EQ(pin.GetDevice(), nullptr);
    EXPECT_FALSE(pin.IsSpeed());
    EXPECT_EQ(pin.GetVersion(), 3);

    // A speed pin starts from the same settings; only its kind and the index passed in differ.
    CSpeedPin speed(nullptr, 9);
    ExpectDefaults(speed);
    EXPECT_EQ(speed.GetIndex(), 9);
    EXPECT_TRUE(speed.IsSpeed());
}

TEST_F(InputPinTest, ADifferentChannelClearsEverySettingTheSameChannelKeepsThem)
{
    CInputPin pin;
    Configure(pin);
    // Setting the id the pin already has must change nothing, so method 2 and the calibration are
    // still there.
    pin.SetChannelId(120);
    EXPECT_EQ(pin.GetMethod(), 2);
    ASSERT_NE(pin.GetCalibration(), nullptr);

    // Going from 120 to 121 stores the new id and puts the other settings back to their defaults,
    // the calibration included.
    pin.SetChannelId(121);
    EXPECT_EQ(pin.GetChannelId(), 121);
    EXPECT_EQ(pin.GetMethod(), 0);
    EXPECT_EQ(pin.GetCalibration(), nullptr);
    EXPECT_TRUE(pin.GetFilterEnabled());
    EXPECT_EQ(pin.GetPullupResistance(), 1000.0);
    EXPECT_EQ(pin.GetCompensationChannel(), -1);
    EXPECT_EQ(pin.GetPhaseReferencePin(), -1);
    EXPECT_FALSE(pin.GetIgnitionTiming());
}

TEST_F(InputPinTest, HidingThroughSetVisibleResetsTheFlagAloneDoesNot)
{
    CInputPin pin;
    Configure(pin);
    // This setter writes the flag alone, so channel 120 and its calibration survive while the pin
    // is hidden.
    pin.SetIsVisible(false);
    EXPECT_FALSE(pin.GetIsVisible());
    EXPECT_EQ(pin.GetChannelId(), 120);
    EXPECT_NE(pin.GetCalibration(), nullptr);

    pin.SetIsVisible(true);
    // Showing a pin through SetVisible resets nothing; only the call with false does.
    pin.SetVisible(true);
    EXPECT_EQ(pin.GetChannelId(), 120);

    // Hiding this way also gives up the channel, which ExpectDefaults wants back at 0.
    pin.SetVisible(false);
    EXPECT_FALSE(pin.GetIsVisible());
    ExpectDefaults(pin);
}

TEST_F(InputPinTest, ResetCalibrationKeepsChannelFilterDefaultAndIgnition)
{
    CInputPin pin;
    Configure(pin);
    // What describes the measurement goes with the calibration: method, timeout, range, pull-up,
    // compensation and phase reference. Channel 120, the disabled filter, the default of -4 and
    // the ignition flag stay.
    pin.ResetCalibration();
    EXPECT_EQ(pin.GetCalibration(), nullptr);
    EXPECT_EQ(pin.GetMethod(), 0);
    EXPECT_EQ(pin.GetTimeout(), 0);
    EXPECT_EQ(pin.GetRange(), 0);
    EXPECT_EQ(pin.GetPullupResistance(), 1000.0);
    EXPECT_EQ(pin.GetCompensationChannel(), -1);
    EXPECT_EQ(pin.GetPhaseReferencePin(), -1);
    EXPECT_EQ(pin.GetChannelId(), 120);
    EXPECT_FALSE(pin.GetFilterEnabled());
    EXPECT_EQ(pin.GetChannelDefault(), -4);
    EXPECT_TRUE(pin.GetIgnitionTiming());
}

TEST_F(InputPinTest, ConfiguredNeedsChannelAndCalibrationValidNeedsAUsableOne)
{
    CInputPin pin;
    EXPECT_FALSE(pin.IsConfigured());
    // A pin with nothing assigned is valid, because there is no calibration to find fault with.
    // Validity therefore does not imply that the pin is configured.
    EXPECT_TRUE(pin.IsValid());

    pin.SetChannelId(5);
    EXPECT_FALSE(pin.IsConfigured());
    EXPECT_TRUE(pin.IsValid());

    pin.SetMethod(1);
    pin.SetCalibration(new CTestCalibration(1, true));
    EXPECT_TRUE(pin.IsConfigured());
    EXPECT_TRUE(pin.IsValid());

    // An unusable calibration still counts as configured, since that needs only its presence
    // together with a channel. Validity is what turns false.
    pin.SetCalibration(new CTestCalibration(1, false));
    EXPECT_TRUE(pin.IsConfigured());
    EXPECT_FALSE(pin.IsValid());

    // A calibration without a channel is not checked.
    CInputPin unassigned;
    unassigned.SetCalibration(new CTestCalibration(1, false));
    EXPECT_FALSE(unassigned.IsConfigured());
    EXPECT_TRUE(unassigned.IsValid());
}

TEST_F(InputPinTest, CalibrationCheckIsTheProgramsFaultUntilInstalled)
{
    // Whether a calibration is usable is answered by an installed function. Passing null removes
    // it, and the question then throws instead of returning a guess.
    SetPinCalibratedCheck(nullptr);
    CInputPin pin;
    pin.SetChannelId(5);
    pin.SetCalibration(new CTestCalibration());
    EXPECT_THROW(pin.IsCalibrated(), EMissingWiring);
    // The channel and the calibration are both needed to get here: without a channel, IsValid
    // returns true before it asks the check.
    EXPECT_THROW(pin.IsValid(), EMissingWiring);
}

TEST_F(InputPinTest, SettingTheSameCalibrationAgainKeepsIt)
{
    CInputPin pin;
    auto* calibration = new CTestCalibration(3);
    pin.SetCalibration(calibration);
    // The pin must notice that the pointer is its own. If it destroyed the old calibration before
    // storing the new one, the reads below would touch freed memory.
    pin.SetCalibration(calibration);
    EXPECT_EQ(pin.GetCalibration(), calibration);
    EXPECT_EQ(calibration->Value, 3);
}

TEST_F(InputPinTest, CloneCopiesEverySettingAndGivesTheCalibrationToTheNewPin)
{
    // The device is declared before the pins that point to it, so it is destroyed after them.
    DevicePtr device = MakeDevice<Rqv3Main>();
    CInputPin pin(device.get(), 4);
    Configure(pin, 11);
    // The flag alone is changed here; SetVisible(false) would reset the settings and leave nothing
    // to copy.
    pin.SetIsVisible(false);

    // The argument is the device of the new pin, not of the source. With null the copy has no
    // device but still keeps index 4.
    PinPtr copy(pin.Clone(nullptr));
    auto* input = dynamic_cast<CInputPin*>(copy.get());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(dynamic_cast<CSpeedPin*>(copy.get()), nullptr);
    EXPECT_NE(copy->GetId(), pin.GetId());
    EXPECT_EQ(copy->GetDevice(), nullptr);
    EXPECT_EQ(copy->GetIndex(), 4);
    EXPECT_FALSE(copy->GetIsVisible());
    // Equality is asked both ways because it is not symmetric between pin classes.
    EXPECT_TRUE(copy->IsEqual(&pin));
    EXPECT_TRUE(pin.IsEqual(copy.get()));
    ASSERT_NE(input->GetCalibration(), nullptr);
    // The calibration is cloned as well, so each pin can destroy its own.
    EXPECT_NE(input->GetCalibration(), pin.GetCalibration());
    // The cloned calibration must point back to the pin that now holds it, not to the source. The
    // cast makes both sides the same interface pointer.
    EXPECT_EQ(dynamic_cast<CTestCalibration*>(input->GetCalibration())->Pin, static_cast<IInputPin*>(input));

    PinPtr other(pin.Clone(device.get()));
    EXPECT_EQ(other->GetDevice(), device.get());

    CSpeedPin speed(device.get(), 53);
    // Cloning follows the real class of the object, so a speed pin yields a speed pin.
    PinPtr speedCopy(speed.Clone(nullptr));
    EXPECT_NE(dynamic_cast<CSpeedPin*>(speedCopy.get()), nullptr);
}

TEST_F(InputPinTest, EqualityComparesEverySettingButNotTheDevice)
{
    DevicePtr device = MakeDevice<Rqv3Main>();
    CInputPin base(device.get(), 2);
    Configure(base);

    using Change = void (*)(CInputPin&);
    // Each entry changes one setting of an otherwise equal pin, so a failure names the setting
    // that the comparison misses. The pull-up differs by only 0.25, which rules out rounding to
    // whole numbers, and the last entry compares a missing calibration with a present one.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"visible", [](CInputPin& p) { p.SetIsVisible(false); }},
        {"method", [](CInputPin& p) { p.SetMethod(3); }},
        {"filter", [](CInputPin& p) { p.SetFilterEnabled(true); }},
        {"range", [](CInputPin& p) { p.SetRange(1); }},
        {"timeout", [](CInputPin& p) { p.SetTimeout(1); }},
        {"default", [](CInputPin& p) { p.SetChannelDefault(0); }},
        {"compensation", [](CInputPin& p) { p.SetCompensationChannel(1); }},
        {"phase", [](CInputPin& p) { p.SetPhaseReferencePin(1); }},
        {"pull-up", [](CInputPin& p) { p.SetPullupResistance(2200.25); }},
        {"ignition", [](CInputPin& p) { p.SetIgnitionTiming(false); }},
        {"calibration", [](CInputPin& p) { p.SetCalibration(new CTestCalibration(8)); }},
        {"no calibration", [](CInputPin& p) { p.SetCalibration(nullptr); }},
    };
    for (const auto& [name, change] : changes) {
        CInputPin other(nullptr, 2);
        other.Assign(&base);
        // Assign has also taken over the device. Removing it makes the next check show that pins
        // on different devices can be equal.
        other.SetDevice(nullptr);
        EXPECT_TRUE(other.IsEqual(&base)) << name;
        change(other);
        EXPECT_FALSE(other.IsEqual(&base)) << name;
        EXPECT_FALSE(base.IsEqual(&other)) << name;
    }
    // Assign copies the index too, so the 3 given here is replaced by 2.
    CInputPin otherIndex(device.get(), 3);
    otherIndex.Assign(&base);
    EXPECT_EQ(otherIndex.GetIndex(), 2);
    CInputPin plain(device.get(), 3);
    EXPECT_FALSE(plain.IsEqual(&base));
}

TEST_F(InputPinTest, InputPinEqualsASpeedPinButNotTheOtherWayRound)
{
    CInputPin input(nullptr, 53);
    CSpeedPin speed(nullptr, 53);
    // A plain pin accepts any input pin with equal settings, whereas a speed pin wants another
    // speed pin. Code comparing mixed kinds has to mind which side it asks.
    EXPECT_TRUE(input.IsEqual(&speed));
    EXPECT_FALSE(speed.IsEqual(&input));
    CSpeedPin speed2(nullptr, 53);
    EXPECT_TRUE(speed.IsEqual(&speed2));
}

TEST_F(InputPinTest, AssignTakesAnyInputPinAndIgnoresOtherKinds)
{
    DevicePtr device = MakeDevice<Rqv3Main>();
    CSpeedPin source(device.get(), 54);
    Configure(source, 21);

    CInputPin target(nullptr, 1);
    // The target already has a calibration, so Assign has to replace it: 99 gives way to a copy of
    // the source's 21.
    target.SetCalibration(new CTestCalibration(99));
    target.Assign(&source);
    EXPECT_EQ(target.GetDevice(), device.get());
    EXPECT_EQ(target.GetIndex(), 54);
    // Only this direction can hold, because the source is a speed pin and the target is not.
    EXPECT_TRUE(target.IsEqual(&source));
    ASSERT_NE(target.GetCalibration(), nullptr);
    EXPECT_EQ(dynamic_cast<CTestCalibration*>(target.GetCalibration())->Value, 21);
    EXPECT_EQ(dynamic_cast<CTestCalibration*>(target.GetCalibration())->Pin, static_cast<IInputPin*>(&target));

    IOutputPin* output = OutputPinsOf(*device).front();
    // An output pin is no source for an input pin; the call leaves index 54 and channel 120 as
    // they were.
    target.Assign(output);
    EXPECT_EQ(target.GetIndex(), 54);
    EXPECT_EQ(target.GetChannelId(), 120);

    ICalibration* own = target.GetCalibration();
    // Assigning a pin to itself must leave the very same calibration object in place, not destroy
    // it and then copy from it.
    target.Assign(&target);
    EXPECT_EQ(target.GetCalibration(), own);
}

TEST_F(InputPinTest, AnswersOnlyTheInputPinQuery)
{
    CInputPin pin;
    // The query starts from the IDevicePin base and must lead back to the same object. An
    // interface the pin does not offer gives null, which callers can test for.
    EXPECT_EQ(InterfaceOf<IInputPin>(static_cast<IDevicePin*>(&pin)), static_cast<IInputPin*>(&pin));
    EXPECT_EQ(InterfaceOf<IOutputPin>(static_cast<IDevicePin*>(&pin)), nullptr);
    EXPECT_EQ(InterfaceOf<ICalibration>(static_cast<IDevicePin*>(&pin)), nullptr);
}

TEST_F(InputPinTest, HardwareFactsComeFromThePinsRecord)
{
    DevicePtr device = MakeDevice<Rqv3Main>();
    struct Case {
        std::uint16_t index;
        const char* name;
        const char* connector;
        const char* source;
        int sourceChannel;
        int inputType;
        bool internal;
        int sampleRate;
    };
    // Each row gives the expected facts for one pin of the device, with the index as the key. The
    // rows mix voltage, switch and speed sources, and index 8 is the internal one.
    const Case cases[] = {
        {0, "AV 1", "45", "Analog Voltage 5V", 16, 18, false, 1000},
        {8, "5VSEN", "Internal", "Analog Voltage 5V", 10, 18, true, 1000},
        {28, "AV SPD1", "63 Voltage", "Analog Voltage Speed Inputs", 43, 22, false, 1000},
        {45, "SW1", "57", "Switch", 0, 24, false, 100},
        {56, "SPD4", "66", "Speed", 3, 26, false, 100},
    };
    for (const Case& c : cases) {
        IInputPin* pin = PinsOf(*device).GetInputPinByIndex(c.index);
        ASSERT_NE(pin, nullptr) << c.index;
        EXPECT_EQ(pin->GetPinName(), c.name) << c.index;
        EXPECT_EQ(pin->GetConnectorPin(), c.connector) << c.index;
        EXPECT_EQ(pin->GetSourceName(), c.source) << c.index;
        EXPECT_EQ(pin->GetSourceChannel(), c.sourceChannel) << c.index;
        EXPECT_EQ(pin->GetInputType(), c.inputType) << c.index;
        EXPECT_EQ(pin->IsInternal(), c.internal) << c.index;
        // The pins are visible by default, so these two predicates come down to the internal flag:
        // index 8 answers true then false, index 0 false then true.
        EXPECT_EQ(pin->IsVisibleAndInternal(), c.internal) << c.index;
        EXPECT_EQ(pin->IsVisibleAndExternal(), !c.internal) << c.index;
        EXPECT_EQ(pin->GetSampleRate(), c.sampleRate) << c.index;
    }
    IInputPin* internal = PinsOf(*device).GetInputPinByIndex(8);
    // Once hidden, a pin is in neither group, so the two predicates are not opposites of each
    // other.
    internal->SetIsVisible(false);
    EXPECT_FALSE(internal->IsVisibleAndInternal());
    EXPECT_FALSE(internal->IsVisibleAndExternal());
}

TEST_F(InputPinTest, MultiplexedSourcesDivideByTheirMultiplexersPinCount)
{
    DevicePtr device = MakeDevice<Zgex>();
    // ZGEX: 20000 Hz ticks; "AVC" source divides by 2 and switches 10 pins.
    EXPECT_EQ(PinsOf(*device).GetInputPinByIndex(8)->GetSampleRate(), 1000);
    // A multiplexed pin gets the tick rate divided by the divider and again by the pin count:
    // 20000 / 2 / 10 = 1000 for index 8, and 20000 / 20 / 10 = 100 for index 28. Index 0 runs at
    // the full 20000.
    EXPECT_EQ(PinsOf(*device).GetInputPinByIndex(0)->GetSampleRate(), 20000);
    // "GEX Internal": divider 20, 10 pins.
    EXPECT_EQ(PinsOf(*device).GetInputPinByIndex(28)->GetSampleRate(), 100);
}

TEST_F(InputPinTest, PinWithoutHardwareRecordHasEmptyFacts)
{
    // Without a device there is no table to look in, so the index is not used and the facts come
    // back empty, with no exception.
    CInputPin pin(nullptr, 3);
    EXPECT_EQ(pin.GetPinName(), "");
    EXPECT_EQ(pin.GetConnectorPin(), "");
    EXPECT_EQ(pin.GetSourceName(), "");
    // A missing source channel is -1 because 0 is a real one, as for pin SW1 above.
    EXPECT_EQ(pin.GetSourceChannel(), -1);
    EXPECT_EQ(pin.GetInputType(), 0);
    EXPECT_EQ(pin.GetSampleRate(), 0);
    EXPECT_FALSE(pin.IsInternal());

    // This device kind has no record even for index 0.
    DevicePtr kvr = MakeDevice<KvrMain>();
    CInputPin onKvr(kvr.get(), 0);
    EXPECT_EQ(onKvr.GetPinName(), "");
    EXPECT_EQ(onKvr.GetSourceChannel(), -1);

    DevicePtr rqv3 = MakeDevice<Rqv3Main>();
    // Index 57 is past the device's records; the lookup must answer as for a missing record.
    CInputPin beyond(rqv3.get(), 57);
    EXPECT_EQ(beyond.GetPinName(), "");
    EXPECT_EQ(beyond.GetSourceChannel(), -1);
    EXPECT_EQ(beyond.GetSampleRate(), 0);
}

TEST_F(InputPinTest, KindPredicatesFollowTheInputTypeOverEveryTablePin)
{
    // The expected lists are written out here so that the predicates are checked against something
    // other than themselves. Types 0 to 34 fall into exactly one of switch, lambda, digital and
    // analog, while temperature is a subset of analog: type 20 is both.
    auto inList = [](int type, std::initializer_list<int> types) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    std::vector<DevicePtr> devices;
    devices.push_back(MakeDevice<Rqv2>());
    devices.push_back(MakeDevice<Rqv3Main>());
    devices.push_back(MakeDevice<J444>());
    devices.push_back(MakeDevice<Zgex>());
    devices.push_back(MakeDevice<Hqv3>());
    // Remembers the types met, so the checks in the loop cannot pass for a kind that never came
    // up.
    std::set<int> seen;
    for (DevicePtr& device : devices) {
        for (IInputPin* pin : InputPinsOf(*device)) {
            const int type = pin->GetInputType();
            seen.insert(type);
            EXPECT_EQ(pin->IsSwitch(), type == 4 || type == 24) << type;
            EXPECT_EQ(pin->IsLambda(), type == 3) << type;
            EXPECT_EQ(pin->IsAnalogTemp(), inList(type, {2, 20, 21, 28})) << type;
            EXPECT_EQ(pin->IsDigital(), inList(type, {5, 6, 12, 13, 14, 15, 25, 26, 29, 30})) << type;
            EXPECT_EQ(pin->IsAnalog(), inList(type, {0, 1, 2, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21,
                                                     22, 23, 27, 28, 31, 32, 33, 34}))
                << type;
        }
    }
    // The walk met switches, lambda, temperatures and digital inputs.
    for (int type : {3, 4, 14, 20, 24, 25, 26, 28})
        EXPECT_TRUE(seen.count(type)) << type;
}

TEST_F(InputPinTest, AcceptDescendsIntoTheCalibrationOnlyAfterATrueEnter)
{
    using Events = std::vector<std::string>;
    CInputPin pin;
    CPinVisitRecorder plain;
    // Without a calibration there is nothing to descend into, and the visitor sees just the pin.
    EXPECT_TRUE(pin.Accept(plain));
    EXPECT_EQ(plain.Events, (Events{"enter pin", "leave pin"}));

    pin.SetCalibration(new CTestCalibration());
    CPinVisitRecorder full;
    EXPECT_TRUE(pin.Accept(full));
    EXPECT_EQ(full.Events, (Events{"enter pin", "enter calibration", "leave calibration", "leave pin"}));

    CPinVisitRecorder stopAtPin;
    // A false enter skips the calibration, but the leave call still comes, so a visitor can rely
    // on the two being paired. The false also reaches the caller.
    stopAtPin.EnterPinResult = false;
    EXPECT_FALSE(pin.Accept(stopAtPin));
    EXPECT_EQ(stopAtPin.Events, (Events{"enter pin", "leave pin"}));

    CPinVisitRecorder stopAtCalibration;
    // Refusing the calibration must not cut the visit short either: the pin is still left last.
    stopAtCalibration.EnterPartResult = false;
    EXPECT_FALSE(pin.Accept(stopAtCalibration));
    EXPECT_EQ(stopAtCalibration.Events.back(), "leave pin");
}

// Pin records written and read as inside a device body: the device is known
// to the archive already, so its record carries no body.
class InputPinArchiveTest : public InputPinTest {
protected:
    std::string SavePin(IDevicePin* pin, IQuarnDevice* device)
    {
        std::ostringstream out(std::ios::out | std::ios::binary);
        qrn::CArchiveImpl<std::string> archive(&out, nullptr);
        // Start from an empty registry, then add the device, so that its pointer is written as a
        // reference. With no device given, the registry stays empty.
        PersistentRegistry().Clear();
        if (device)
            PersistentRegistry().Append(device);
        SavePointer<IDevicePin>(&archive, pin);
        // The registry must not keep entries for objects that the test is about to destroy.
        PersistentRegistry().Clear();
        return out.str();
    }

    PinPtr LoadPin(const std::string& bytes, IQuarnDevice* device)
    {
        std::istringstream in(bytes, std::ios::in | std::ios::binary);
        qrn::CArchiveImpl<std::string> archive(nullptr, &in);
        PersistentRegistry().Clear();
        // The record names its device by id only; it can be resolved because the device is
        // registered here before the load.
        if (device)
            PersistentRegistry().Append(device);
        // If this throws, the Clear below is not reached, and the caller has to empty the registry
        // itself.
        PinPtr pin(LoadOwnedPointer<IDevicePin>(&archive));
        PersistentRegistry().Clear();
        // The reader must use up exactly what was written; a field too few in any version shows up
        // here.
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "bytes left over";
        return pin;
    }

    // A CInputPin record of the given version with a null calibration.
    std::string HandMadeRecord(IQuarnDevice* device, int version, std::uint16_t index)
    {
        std::ostringstream out(std::ios::out | std::ios::binary);
        qrn::CArchiveImpl<std::string> archive(&out, nullptr);
        PersistentRegistry().Clear();
        PersistentRegistry().Append(device);
        // The head of a record is id, class name and version, in that order; the fields of the
        // body follow.
        WriteStreamString(out, "pin-1");
        WriteStreamString(out, "CInputPin");
        WriteStreamInt(out, version);
        SavePointer<IQuarnDevice>(&archive, device);
        WriteStreamByte(out, 1);
        WriteStreamUShort(out, index);
        // A null calibration is this id alone, with no class name or body after it.
        WriteStreamString(out, kNullPointerId);
        WriteStreamUShort(out, 2);  // method
        WriteStreamUShort(out, 0);  // filter
        WriteStreamUShort(out, 1);  // range
        WriteStreamShort(out, 77);  // channel
        WriteStreamInt(out, 9);     // timeout
        WriteStreamShort(out, 5);   // channel default
        WriteStreamShort(out, 270); // compensation
        // The body stops at the pull-up, as in version 2. Version 3 goes on with the ignition byte
        // and the phase reference.
        WriteStreamDouble(out, 4700.0);
        PersistentRegistry().Clear();
        return out.str();
    }
};

TEST_F(InputPinArchiveTest, RoundTripKeepsEverySettingTheClassAndTheCalibration)
{
    DevicePtr device = MakeDevice<Rqv3Main>();
    CSpeedPin pin(device.get(), 55);
    Configure(pin, 31);
    pin.SetIsVisible(false);

    const std::string bytes = SavePin(&pin, device.get());
    PinPtr loaded = LoadPin(bytes, device.get());
    ASSERT_NE(dynamic_cast<CSpeedPin*>(loaded.get()), nullptr);
    // Loading restores the stored id, whereas Clone gives the copy a new one.
    EXPECT_EQ(loaded->GetId(), pin.GetId());
    EXPECT_EQ(loaded->GetDevice(), device.get());
    EXPECT_TRUE(loaded->IsEqual(&pin));
    auto* input = InterfaceOf<IInputPin>(loaded.get());
    auto* calibration = dynamic_cast<CTestCalibration*>(input->GetCalibration());
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->Value, 31);
    EXPECT_EQ(calibration->GetId(), pin.GetCalibration()->GetId());
}

TEST_F(InputPinArchiveTest, RecordLayoutIsFieldByFieldLittleEndian)
{
    CInputPin pin(nullptr, 0x0102);
    pin.SetChannelId(0x0304);
    const std::string bytes = SavePin(&pin, nullptr);
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    std::string id, className, deviceId;
    std::int32_t version = 0;
    ReadStreamString(in, id);
    ReadStreamString(in, className);
    ReadStreamInt(in, version);
    EXPECT_EQ(id, pin.GetId());
    EXPECT_EQ(className, "CInputPin");
    EXPECT_EQ(version, 3);
    ReadStreamString(in, deviceId);
    EXPECT_EQ(deviceId, kNullPointerId);
    char visible = 0;
    std::uint16_t index = 0;
    std::string calibration;
    ReadStreamByte(in, visible);
    ReadStreamUShort(in, index);
    ReadStreamString(in, calibration);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(index, 0x0102);
    EXPECT_EQ(calibration, kNullPointerId);
    // The starting values differ from the expected ones, so a read that leaves its variable
    // untouched fails the test.
    std::uint16_t method = 9, filter = 9, range = 9;
    std::int16_t channel = 0, channelDefault = 9, compensation = 0, phase = 0;
    std::int32_t timeout = 9;
    double pullup = 0;
    char ignition = 9;
    ReadStreamUShort(in, method);
    ReadStreamUShort(in, filter);
    ReadStreamUShort(in, range);
    ReadStreamShort(in, channel);
    ReadStreamInt(in, timeout);
    ReadStreamShort(in, channelDefault);
    ReadStreamShort(in, compensation);
    ReadStreamDouble(in, pullup);
    ReadStreamByte(in, ignition);
    ReadStreamShort(in, phase);
    EXPECT_EQ(method, 0);
    EXPECT_EQ(filter, 1);
    EXPECT_EQ(range, 0);
    EXPECT_EQ(channel, 0x0304);
    EXPECT_EQ(timeout, 0);
    EXPECT_EQ(channelDefault, 0);
    EXPECT_EQ(compensation, -1);
    EXPECT_EQ(pullup, 1000.0);
    EXPECT_EQ(ignition, 0);
    EXPECT_EQ(phase, -1);
    // The phase reference is the last field; a field added to the record has to be added here too.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

TEST_F(InputPinArchiveTest, VersionTwoBodyKeepsIgnitionAndPhaseReferenceAtDefaults)
{
    DevicePtr device = MakeDevice<Rqv3Main>();
    // The end-of-data check in LoadPin also shows that the reader does not look for the two later
    // fields in a version 2 body.
    PinPtr loaded = LoadPin(HandMadeRecord(device.get(), 2, 26), device.get());
    auto* pin = dynamic_cast<CInputPin*>(loaded.get());
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetIndex(), 26);
    EXPECT_EQ(pin->GetMethod(), 2);
    EXPECT_FALSE(pin->GetFilterEnabled());
    EXPECT_EQ(pin->GetRange(), 1);
    EXPECT_EQ(pin->GetChannelId(), 77);
    EXPECT_EQ(pin->GetTimeout(), 9);
    EXPECT_EQ(pin->GetChannelDefault(), 5);
    EXPECT_EQ(pin->GetCompensationChannel(), 270);
    EXPECT_EQ(pin->GetPullupResistance(), 4700.0);
    EXPECT_FALSE(pin->GetIgnitionTiming());
    EXPECT_EQ(pin->GetPhaseReferencePin(), -1);
}

TEST_F(InputPinArchiveTest, VersionOneRqv3BodiesAreRenumbered)
{
    DevicePtr rqv3 = MakeDevice<Rqv3Main>();
    DevicePtr j444 = MakeDevice<J444>();
    struct Case {
        IQuarnDevice* device;
        int version;
        std::uint16_t stored;
        std::uint16_t loaded;
    };
    // Three indexes rotate: stored 25 becomes 27, while 26 and 27 each move down by one. The last
    // three rows show the limits: 24 is untouched, version 2 is already in the new order, and
    // another device kind keeps its numbers.
    const Case cases[] = {
        {rqv3.get(), 1, 25, 27}, {rqv3.get(), 1, 26, 25}, {rqv3.get(), 1, 27, 26},
        {rqv3.get(), 1, 24, 24}, {rqv3.get(), 2, 26, 26}, {j444.get(), 1, 26, 26},
    };
    for (const Case& c : cases) {
        PinPtr pin = LoadPin(HandMadeRecord(c.device, c.version, c.stored), c.device);
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->GetIndex(), c.loaded) << c.version << " " << c.stored;
    }
}

TEST_F(InputPinArchiveTest, UnknownPinClassIsALoadFailureNotACrash)
{
    EXPECT_EQ(qrn::CPersistenceTraits<IDevicePin>::CreateByName("CBogusPin", "x"), nullptr);
    DevicePtr device = MakeDevice<Rqv3Main>();
    std::string bytes = HandMadeRecord(device.get(), 3, 1);
    const std::string known = "CInputPin";
    // The replacement also has nine characters, so the rest of the record keeps its place and only
    // the class name is wrong.
    bytes.replace(bytes.find(known), known.size(), "CBogusPi!");
    EXPECT_THROW(LoadPin(bytes, device.get()), qrn::CSerializationException);
}

TEST_F(InputPinArchiveTest, TruncatedBodyRaisesAndLeaksNothing)
{
    DevicePtr device = MakeDevice<Rqv3Main>();
    CInputPin pin(device.get(), 3);
    Configure(pin);
    const std::string bytes = SavePin(&pin, device.get());
    // The first cut splits the phase reference. The second drops the last 11 bytes, which are the
    // pull-up (8), the ignition flag (1) and the phase reference (2), so the body ends on a field
    // boundary. The third stops halfway.
    for (std::size_t cut : {bytes.size() - 1, bytes.size() - 11, bytes.size() / 2}) {
        EXPECT_ANY_THROW(LoadPin(bytes.substr(0, cut), device.get())) << cut;
        // LoadPin threw before its own cleanup, so the device is still registered and would carry
        // over into the next round.
        PersistentRegistry().Clear();
    }
}

} // namespace
