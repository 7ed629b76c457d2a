/*
 * Checks output pins on their own and as part of devices: their state, names, comparison, copying,
 * visiting and archiving. A pin combines an enabled flag with an auxiliary mode that it owns, and
 * many results depend on both together, so the tests change one and then the other and look again
 * after each step. Devices, modes and the visit recorder come from the shared pin test support,
 * and the fixture's environment is there before a test body starts.
 */
#include "device/gexnet_visitor.h"
#include "device/input_pin.h"
#include "device/output_pin.h"
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "tests/device/pin_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace pintest;

namespace {

// Lets PinPtr release a pin through the pin's own Destroy method and not by delete.
struct DestroyPin {
    void operator()(IDevicePin* pin) const
    {
        if (pin)
            pin->Destroy();
    }
};
using PinPtr = std::unique_ptr<IDevicePin, DestroyPin>;

class OutputPinTest : public ::testing::Test {
protected:
    CPinTestEnvironment m_environment;
};

TEST_F(OutputPinTest, NewOutputIsVisibleDisabledAndWithoutMode)
{
    COutputPin pin(nullptr, 5);
    EXPECT_TRUE(pin.GetIsVisible());
    EXPECT_FALSE(pin.IsEnabled());
    EXPECT_EQ(pin.GetAuxiliaryMode(), nullptr);
    EXPECT_EQ(pin.GetIndex(), 5);
    EXPECT_EQ(pin.GetVersion(), 3);
    EXPECT_EQ(pin.GetEnabledText(), "No");
    EXPECT_EQ(pin.GetModeDescription(), "");
    EXPECT_FALSE(pin.IsConfigured());
}

TEST_F(OutputPinTest, EnabledOutputWithoutModeIsInvalid)
{
    COutputPin pin;
    EXPECT_TRUE(pin.IsValid());
    pin.SetEnabled(true);
    EXPECT_FALSE(pin.IsValid());
    // The flag alone is not enough: the text says Yes when the pin is enabled and has a mode as
    // well.
    EXPECT_EQ(pin.GetEnabledText(), "No");
    // The pin takes over the new mode, so the test does not delete it.
    pin.SetAuxiliaryMode(new CTestMode(4));
    EXPECT_TRUE(pin.IsValid());
    EXPECT_TRUE(pin.IsConfigured());
    EXPECT_EQ(pin.GetEnabledText(), "Yes");
    EXPECT_EQ(pin.GetModeDescription(), "Mode 4");
    pin.SetEnabled(false);
    EXPECT_EQ(pin.GetEnabledText(), "No");
    // A mode on a disabled pin is valid. Of the combinations tried here, enabled without a mode is
    // the invalid one.
    EXPECT_TRUE(pin.IsValid());
}

TEST_F(OutputPinTest, ResetDisablesAndDropsTheMode)
{
    COutputPin pin;
    pin.SetEnabled(true);
    pin.SetAuxiliaryMode(new CTestMode());
    pin.Reset();
    EXPECT_FALSE(pin.IsEnabled());
    EXPECT_EQ(pin.GetAuxiliaryMode(), nullptr);
}

TEST_F(OutputPinTest, NamesFollowTheOutputNumberAndTheExpanderOrdinal)
{
    DevicePtr kvr = MakeDevice<KvrMain>();
    IQuarnDevice* display = AddSlave<Rqv3Display>(*kvr);
    IQuarnDevice* first = AddSlave<J444>(*kvr);
    IQuarnDevice* second = AddSlave<J412>(*kvr);
    (void)display;
    DevicePtr dash = MakeDevice<Rqv3Main>();

    EXPECT_EQ(COutputPin(dash.get(), 0).GetName(), "Aux1");
    EXPECT_EQ(COutputPin(dash.get(), 7).GetName(), "Aux8");
    // The ordinal counts expanders and not slaves. The display was added first but takes no
    // number, so the J444 is Ex1 and the J412 is Ex2. Output numbers start at 1, so index 2 gives
    // Aux3. A pin on a main device or without a device has no prefix.
    EXPECT_EQ(COutputPin(first, 0).GetName(), "Ex1Aux1");
    EXPECT_EQ(COutputPin(second, 2).GetName(), "Ex2Aux3");
    EXPECT_EQ(OutputPinsOf(*second)[2]->GetName(), "Ex2Aux3");
    EXPECT_EQ(COutputPin(nullptr, 1).GetName(), "Aux2");
}

TEST_F(OutputPinTest, PinNamesAreTheConnectorTextsOfTheHardware)
{
    struct Case {
        DevicePtr device;
        std::vector<std::string> names;
    };
    std::vector<Case> cases;
    cases.push_back({MakeDevice<J444>(), {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B13"}});
    cases.push_back({MakeDevice<J412>(), {"61", "56", "49", "16", "7", "3", "2", "34"}});
    cases.push_back({MakeDevice<Hqv3>(), {"5", "6", "7", "8"}});
    cases.push_back({MakeDevice<Nqv3>(), {"29", "30", "31", "32"}});
    cases.push_back({MakeDevice<Rqv3Main>(), {"9", "10", "11", "12", "13", "14", "15", "16"}});
    cases.push_back({MakeDevice<Rqv2>(), {"9", "10", "11", "12", "13", "14", "15", "16"}});
    for (Case& c : cases) {
        std::vector<std::string> names;
        for (IOutputPin* pin : OutputPinsOf(*c.device))
            names.push_back(pin->GetPinName());
        EXPECT_EQ(names, c.names) << c.device->GetHardwareName();
    }
    DevicePtr hqv3 = MakeDevice<Hqv3>();
    EXPECT_EQ(COutputPin(hqv3.get(), 3).GetPinName(), "8");
    // This device has outputs 0 to 3, so index 4 is the first one past its table and gives an
    // empty text, as a pin without a device does.
    EXPECT_EQ(COutputPin(hqv3.get(), 4).GetPinName(), "");
    DevicePtr nqv3 = MakeDevice<Nqv3>();
    EXPECT_EQ(COutputPin(nqv3.get(), 3).GetPinName(), "32");
    EXPECT_EQ(COutputPin(nullptr, 0).GetPinName(), "");
}

TEST_F(OutputPinTest, OutputsDifferingOnlyInTheEnabledFlagAreEqual)
{
    COutputPin a(nullptr, 1);
    COutputPin b(nullptr, 1);
    a.SetEnabled(true);
    EXPECT_TRUE(a.IsEqual(&b));

    a.SetAuxiliaryMode(new CTestMode(1));
    // One mode, one without, both disabled: the modes do not matter.
    a.SetEnabled(false);
    EXPECT_TRUE(a.IsEqual(&b));
    a.SetEnabled(true);
    // With a enabled the modes count, and here b has none.
    EXPECT_FALSE(a.IsEqual(&b));

    b.SetAuxiliaryMode(new CTestMode(1));
    // b is never enabled in this test, so equal modes are enough and the differing flags do not
    // matter.
    EXPECT_TRUE(a.IsEqual(&b));
    b.SetAuxiliaryMode(new CTestMode(2));
    EXPECT_FALSE(a.IsEqual(&b));
    a.SetEnabled(false);
    // With both pins disabled the modes are ignored again, even though 1 and 2 differ.
    EXPECT_TRUE(a.IsEqual(&b));

    COutputPin otherIndex(nullptr, 2);
    EXPECT_FALSE(COutputPin(nullptr, 1).IsEqual(&otherIndex));
    COutputPin hidden(nullptr, 1);
    hidden.SetIsVisible(false);
    EXPECT_FALSE(COutputPin(nullptr, 1).IsEqual(&hidden));
    CInputPin input(nullptr, 1);
    EXPECT_FALSE(COutputPin(nullptr, 1).IsEqual(&input));
}

TEST_F(OutputPinTest, CloneAndAssignGiveTheModeToTheNewPin)
{
    DevicePtr device = MakeDevice<Rqv3Main>();
    COutputPin pin(device.get(), 6);
    pin.SetEnabled(true);
    pin.SetAuxiliaryMode(new CTestMode(8));

    PinPtr copy(pin.Clone(nullptr));
    auto* output = dynamic_cast<COutputPin*>(copy.get());
    ASSERT_NE(output, nullptr);
    // A clone is a new pin with an id of its own. Its device is the one passed to Clone, here
    // none, while the index comes from the source.
    EXPECT_NE(copy->GetId(), pin.GetId());
    EXPECT_EQ(copy->GetDevice(), nullptr);
    EXPECT_EQ(copy->GetIndex(), 6);
    EXPECT_TRUE(output->IsEnabled());
    ASSERT_NE(output->GetAuxiliaryMode(), nullptr);
    EXPECT_NE(output->GetAuxiliaryMode(), pin.GetAuxiliaryMode());
    // The copied mode must point to its new pin. A pointer left on the source would dangle once
    // the source is gone.
    EXPECT_EQ(static_cast<CTestMode*>(output->GetAuxiliaryMode())->Pin, static_cast<IOutputPin*>(output));
    EXPECT_TRUE(output->IsEqual(&pin));

    COutputPin target(nullptr, 0);
    target.SetAuxiliaryMode(new CTestMode(1));
    target.Assign(&pin);
    // Assign takes the device over from the source, where Clone gets it as an argument.
    EXPECT_EQ(target.GetDevice(), device.get());
    EXPECT_EQ(target.GetIndex(), 6);
    EXPECT_TRUE(target.IsEnabled());
    EXPECT_EQ(static_cast<CTestMode*>(target.GetAuxiliaryMode())->Value, 8);
    EXPECT_EQ(static_cast<CTestMode*>(target.GetAuxiliaryMode())->Pin, static_cast<IOutputPin*>(&target));

    COutputPin empty(nullptr, 3);
    target.Assign(&empty);
    // Assigning from a pin without a mode removes the mode the target had.
    EXPECT_EQ(target.GetAuxiliaryMode(), nullptr);
    EXPECT_FALSE(target.IsEnabled());

    CInputPin input(nullptr, 1);
    target.Assign(&input);
    // The index is still the 3 from the last assignment and not the input's 1: a pin of another
    // kind is ignored.
    EXPECT_EQ(target.GetIndex(), 3);

    target.SetAuxiliaryMode(new CTestMode(5));
    IAuxiliaryMode* own = target.GetAuxiliaryMode();
    // Assigning a pin to itself must keep the very same mode object. Dropping the old mode before
    // copying would lose it.
    target.Assign(&target);
    EXPECT_EQ(target.GetAuxiliaryMode(), own);
}

TEST_F(OutputPinTest, AnswersOnlyTheOutputPinQuery)
{
    COutputPin pin;
    EXPECT_EQ(InterfaceOf<IOutputPin>(static_cast<IDevicePin*>(&pin)), static_cast<IOutputPin*>(&pin));
    EXPECT_EQ(InterfaceOf<IInputPin>(static_cast<IDevicePin*>(&pin)), nullptr);
}

TEST_F(OutputPinTest, AcceptDescendsIntoTheModeOnlyAfterATrueEnter)
{
    using Events = std::vector<std::string>;
    COutputPin pin;
    CPinVisitRecorder plain;
    EXPECT_TRUE(pin.Accept(plain));
    EXPECT_EQ(plain.Events, (Events{"enter pin", "leave pin"}));

    pin.SetAuxiliaryMode(new CTestMode());
    CPinVisitRecorder full;
    EXPECT_TRUE(pin.Accept(full));
    EXPECT_EQ(full.Events, (Events{"enter pin", "enter mode", "leave mode", "leave pin"}));

    CPinVisitRecorder stopAtPin;
    stopAtPin.EnterPinResult = false;
    // Leave follows even when enter returned false. The mode in between is skipped, and Accept
    // returns false.
    EXPECT_FALSE(pin.Accept(stopAtPin));
    EXPECT_EQ(stopAtPin.Events, (Events{"enter pin", "leave pin"}));

    CPinVisitRecorder stopAtMode;
    stopAtMode.EnterPartResult = false;
    // A mode that refuses entry does not make the pin's Accept fail.
    EXPECT_FALSE(pin.Accept(stopAtMode));
    EXPECT_EQ(stopAtMode.Events, (Events{"enter pin", "enter mode", "leave mode", "leave pin"}));
}

TEST_F(OutputPinTest, ArchiveRoundTripKeepsModeAndEnabledFlag)
{
    DevicePtr device = MakeDevice<J444>();
    COutputPin pin(device.get(), 7);
    pin.SetEnabled(true);
    pin.SetIsVisible(false);
    pin.SetAuxiliaryMode(new CTestMode(12));

    std::ostringstream out(std::ios::out | std::ios::binary);
    {
        qrn::CArchiveImpl<std::string> archive(&out, nullptr);
        PersistentRegistry().Clear();
        // The device is registered before the pin is saved, and again before it is loaded, so that
        // the pin's device pointer leads back to this same object. Clearing first gives both runs
        // the same starting point.
        PersistentRegistry().Append(device.get());
        SavePointer<IDevicePin>(&archive, &pin);
    }
    std::istringstream in(out.str(), std::ios::in | std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(nullptr, &in);
    PersistentRegistry().Clear();
    PersistentRegistry().Append(device.get());
    // The loaded pin belongs to the caller, and PinPtr destroys it.
    PinPtr loaded(LoadOwnedPointer<IDevicePin>(&archive));
    PersistentRegistry().Clear();

    auto* output = dynamic_cast<COutputPin*>(loaded.get());
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetId(), pin.GetId());
    EXPECT_EQ(output->GetDevice(), device.get());
    EXPECT_EQ(output->GetIndex(), 7);
    EXPECT_FALSE(output->GetIsVisible());
    EXPECT_TRUE(output->IsEnabled());
    ASSERT_NE(output->GetAuxiliaryMode(), nullptr);
    EXPECT_EQ(static_cast<CTestMode*>(output->GetAuxiliaryMode())->Value, 12);
    // Nothing is left over, so loading consumed exactly the bytes that saving wrote.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

TEST(OutputPinCountTest, FourOutputsOnHqv3AndNqv3EightElsewhere)
{
    // The range goes from -1 to 11, and values such as -1 get 8 as well. The condition groups as
    // (type == 8 || type == 10) ? 4 : 8.
    for (std::int16_t type = -1; type <= 11; ++type)
        EXPECT_EQ(GetOutputPinCount(type), type == 8 || type == 10 ? 4 : 8) << type;
}

} // namespace
