#include "device_test_fakes.h"
#include "device_test_types.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace devicetest;

namespace {

std::vector<int> Indices(IPinsManager& manager, bool outputs)
{
    std::vector<int> indices;
    for (IDevicePin* pin : manager.GetPins()) {
        if (pin && (InterfaceOf<IOutputPin>(pin) != nullptr) == outputs)
            indices.push_back(pin->GetIndex());
    }
    return indices;
}

CFakeInputPin* InputAt(IPinsManager& manager, int index)
{
    return dynamic_cast<CFakeInputPin*>(manager.GetInputPinByIndex(static_cast<std::uint16_t>(index)));
}

TEST(PinNormalisation, InputsSortedByIndexThenOutputsInTheirOrder)
{
    CRqv3Device device;
    AddOutput(device, 2);
    AddOutput(device, 0);
    AddInput(device, 30);
    device.AddPin(nullptr);
    AddInput(device, 12);
    AddOutput(device, 1);
    AddInput(device, 3);
    const int before = g_liveFakes;
    device.AddPin(new CFakeOddPin());
    device.NormalizePins();
    EXPECT_EQ(g_liveFakes, before); // the odd pin went, and was freed
    ASSERT_EQ(device.GetPins().size(), 6u);
    std::vector<int> order;
    for (IDevicePin* pin : device.GetPins())
        order.push_back(pin->GetIndex());
    EXPECT_EQ(order, (std::vector<int> {3, 12, 30, 2, 0, 1}));
    EXPECT_NE(InterfaceOf<IOutputPin>(device.GetPins()[3]), nullptr);
}

TEST(PinNormalisation, DeviceWithoutOutputsKeepsSortedInputsOnly)
{
    CGexDevice device;
    AddInput(device, 35);
    AddInput(device, 0);
    AddInput(device, 17);
    device.NormalizePins();
    EXPECT_EQ(Indices(device, false), (std::vector<int> {0, 17, 35}));
    EXPECT_TRUE(Indices(device, true).empty());
}

// A full RQV3 input set, every pin visible with a setting and a calibration.
void AddFullRqv3Set(IPinsManager& device, int skip = -1)
{
    for (int i = 56; i >= 0; --i) {
        if (i != skip)
            AddInput(device, static_cast<std::uint16_t>(i), 100 + i, 1000 + i);
    }
}

TEST(PinNormalisation, TableDecidesVisibilityAndHidingResets)
{
    CRqv3Device device;
    AddFullRqv3Set(device);
    InputAt(device, 5)->Visible = false; // stored hidden, shown by the table
    device.NormalizePins();
    ASSERT_EQ(device.GetPins().size(), 57u);
    for (int i = 0; i < 57; ++i) {
        SCOPED_TRACE(i);
        CFakeInputPin* pin = InputAt(device, i);
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(device.GetPins()[i], static_cast<IDevicePin*>(pin));
        if (i == 26 || i == 32) {
            EXPECT_FALSE(pin->Visible);
            EXPECT_EQ(pin->Setting, 0);
            EXPECT_EQ(pin->Calibration, nullptr);
        } else {
            EXPECT_TRUE(pin->Visible);
            EXPECT_EQ(pin->Setting, 100 + i);
            ASSERT_NE(pin->Calibration, nullptr);
            EXPECT_EQ(dynamic_cast<CFakeCalibration*>(pin->Calibration)->Gain, 1000 + i);
        }
    }
}

TEST(PinNormalisation, AMissingPinLeavesItsNeighboursAlone)
{
    // Hidden flags follow each pin's own record, not its place in the list.
    CRqv3Device device;
    AddFullRqv3Set(device, 20);
    device.NormalizePins();
    ASSERT_EQ(device.GetPins().size(), 56u);
    EXPECT_EQ(InputAt(device, 20), nullptr);
    for (int i = 0; i < 57; ++i) {
        if (i == 20)
            continue;
        SCOPED_TRACE(i);
        CFakeInputPin* pin = InputAt(device, i);
        ASSERT_NE(pin, nullptr);
        const bool hidden = i == 26 || i == 32;
        EXPECT_EQ(pin->Visible, !hidden);
        EXPECT_EQ(pin->Calibration == nullptr, hidden);
        EXPECT_EQ(pin->Setting, hidden ? 0 : 100 + i);
    }
}

TEST(PinNormalisation, PinsBeyondTheTableKeepTheirFlag)
{
    CJ444Device device; // 20 records
    CFakeInputPin* shown = AddInput(device, 40, 1, 2);
    CFakeInputPin* hidden = AddInput(device, 60, 3, 4);
    hidden->Visible = false;
    device.NormalizePins();
    EXPECT_TRUE(shown->Visible);
    EXPECT_EQ(shown->Setting, 1);
    EXPECT_FALSE(hidden->Visible);
    EXPECT_EQ(hidden->Setting, 3);
    EXPECT_NE(hidden->Calibration, nullptr);

    CKvrMainUnit kvr; // no records at all
    CFakeInputPin* kvrPin = AddInput(kvr, 0, 5);
    kvrPin->Visible = false;
    kvr.NormalizePins();
    EXPECT_FALSE(kvrPin->Visible);
    EXPECT_EQ(kvrPin->Setting, 5);
}

TEST(PinNormalisation, LoadedListIsNormalised)
{
    CRqv3Device source;
    AddOutput(source, 1);
    AddInput(source, 9, 9, 90);
    source.AddPin(nullptr); // stored as "NULL_PTR"
    AddInput(source, 26, 26, 260);
    AddInput(source, 2, 2, 20);
    CRqv3Device target;
    AddInput(target, 50); // replaced by the loaded list
    SaveAndLoadBody(source, target);
    EXPECT_EQ(Indices(target, false), (std::vector<int> {2, 9, 26}));
    EXPECT_EQ(Indices(target, true), (std::vector<int> {1}));
    EXPECT_EQ(InputAt(target, 9)->Setting, 9);
    EXPECT_EQ(dynamic_cast<CFakeCalibration*>(InputAt(target, 9)->Calibration)->Gain, 90);
    EXPECT_FALSE(InputAt(target, 26)->Visible);
    EXPECT_EQ(InputAt(target, 26)->Calibration, nullptr);
    for (IDevicePin* pin : target.GetPins())
        EXPECT_EQ(pin->GetDevice(), &target);
}

} // namespace
