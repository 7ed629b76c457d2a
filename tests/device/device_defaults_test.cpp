/*
 * Checks which pins a device gets when it is built from a configuration, and what cloning,
 * resetting and loading then do to them. Expected counts and indexes are plain numbers tied to the
 * hardware-type table, so a change of that table has to be matched here. The devices are built
 * directly, and the last test passes one through SaveAndLoadBody to see how its pins come back.
 */
#include "device_test_fakes.h"
#include "device_test_types.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace devicetest;

namespace {

// Devices built for a configuration, with the default pins the pins factory
// makes from the hardware-type table.

CDeviceConfig* SomeConfig()
{
    // Gives an address to compare, not a usable object, so nothing may read through it. Being
    // static it stays the same on repeated calls, which the GetConfig comparison relies on.
    static int dummy = 0;
    return reinterpret_cast<CDeviceConfig*>(&dummy);
}

TEST(DeviceDefaults, GexHasInputsOnly)
{
    CGexDevice gex(SomeConfig(), nullptr);
    std::vector<IInputPin*> inputs;
    std::vector<IOutputPin*> outputs;
    EXPECT_TRUE(gex.GetInputPins(inputs));
    EXPECT_EQ(inputs.size(), 36u);
    EXPECT_FALSE(gex.GetOutputPins(outputs));
    EXPECT_EQ(gex.GetPins().size(), 36u);
    EXPECT_TRUE(gex.GetConfig() == SomeConfig());
}

TEST(DeviceDefaults, Rqv3PinsByNameCoverTheRecord)
{
    CRqv3Device device(SomeConfig(), nullptr);
    std::map<std::string, IInputPin*> byName;
    EXPECT_TRUE(device.GetInputPinsByName(byName));
    EXPECT_EQ(byName.size(), 57u);
    ASSERT_NE(byName["SPD4"], nullptr);
    EXPECT_TRUE(byName["SPD4"]->IsSpeed());
    // Indexes start at 0, so 56 is the last of the 57 pins.
    EXPECT_EQ(byName["SPD4"]->GetIndex(), 56);
    EXPECT_FALSE(byName["10VINT"]->GetIsVisible());
    EXPECT_EQ(device.GetInputPinByIndex(32), byName["BL VOLT"]);
}

TEST(DeviceDefaults, CloneKeepsPinKindsAndOrder)
{
    CRqv3MainUnit source(SomeConfig(), nullptr);
    std::unique_ptr<IQuarnDevice, DestroyDevice> clone(source.Clone(nullptr));
    auto* pins = InterfaceOf<IPinsManager>(clone.get());
    ASSERT_EQ(pins->GetPins().size(), source.GetPins().size());
    for (std::size_t i = 0; i < source.GetPins().size(); ++i) {
        IDevicePin* mine = source.GetPins()[i];
        IDevicePin* theirs = pins->GetPins()[i];
        EXPECT_EQ(theirs->GetClassName(), mine->GetClassName()) << i;
        EXPECT_EQ(theirs->GetIndex(), mine->GetIndex()) << i;
        EXPECT_EQ(theirs->GetDevice(), clone.get()) << i;
        // Class, index and order have to match, but a cloned pin gets an id of its own.
        EXPECT_NE(theirs->GetId(), mine->GetId()) << i;
    }
    EXPECT_TRUE(clone->IsEqual(&source));
}

TEST(DeviceDefaults, InitialiseDefaultsStartsOver)
{
    CKvrMainUnit kvr(SomeConfig(), nullptr);
    EXPECT_TRUE(kvr.GetPins().empty()); // the KVR record has no pins
    // Changes one entry so that the reset has something to undo.
    kvr.SetBusBaseId(2, 0x100);
    kvr.InitialiseDefaults();
    EXPECT_EQ(kvr.GetBusBaseIds(), std::vector<std::int16_t>(6, 0x600));

    CJ444Device expander(SomeConfig(), nullptr);
    IInputPin* first = expander.GetInputPinByIndex(0);
    first->SetChannelId(500);
    expander.InitialiseDefaults();
    EXPECT_EQ(expander.GetPins().size(), 28u); // 20 inputs, 8 outputs
    EXPECT_EQ(expander.GetInputPinByChannel(500), nullptr);
}

TEST(DeviceDefaults, LoadedRealPinsAreNormalised)
{
    CRqv3Device source(SomeConfig(), nullptr);
    // Shown in the saved file, hidden by the table: comes back hidden and reset.
    IInputPin* internal = source.GetInputPinByIndex(26);
    internal->SetIsVisible(true);
    internal->SetChannelId(777);
    // Pin 3 is the counterpart: it stays visible, so its channel has to survive the load.
    source.GetInputPinByIndex(3)->SetChannelId(778);
    CRqv3Device target;
    SaveAndLoadBody(source, target);
    ASSERT_EQ(target.GetPins().size(), source.GetPins().size());
    EXPECT_FALSE(target.GetInputPinByIndex(26)->GetIsVisible());
    EXPECT_EQ(target.GetInputPinByIndex(26)->GetChannelId(), 0);
    EXPECT_EQ(target.GetInputPinByIndex(3)->GetChannelId(), 778);
    EXPECT_TRUE(target.GetInputPinByIndex(3)->GetIsVisible());
}

} // namespace
