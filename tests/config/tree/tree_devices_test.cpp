/*
 * Writes device slots and output records into an in-memory document, builds the config tree from
 * it and compares the systems and channels under "Connections|Devices". The offset helpers locate
 * a slot or an output record, UseSlot marks a slot as occupied, and each test then sets the
 * channel fields it wants to see. Setup comes before the tree is built from the document. Names
 * and pin roles are taken from the same hardware table lookups instead of being spelled out, so
 * the expectations follow that table.
 */
#include "device/hardware_types.h"
#include "tests/config/tree/tree_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace treetest;

namespace {

constexpr std::int64_t kDevices = 704404;
constexpr std::int64_t kDeviceBytes = 12768;
constexpr std::int64_t kAuxOutputs = 654692;

std::int64_t SlotAt(int slot) { return kDevices + kDeviceBytes * slot; }
// Output records are 40 bytes and stand in groups of eight, so groups start 320 bytes apart: 0 for
// the device itself, 320 for a primary expander, 640 for a secondary one. OutputAt(640, 7) is 640
// + 280 = 920 bytes into the section.
std::int64_t OutputAt(std::int64_t group, int i) { return kAuxOutputs + group + 40 * i; }

// The word at +10 marks the slot as used; with type and position alone the slot is passed over, as
// slot 0 of the first test shows.
void UseSlot(TreeDocument& doc, int slot, std::int16_t type, std::int16_t position)
{
    doc.SetInt16(SlotAt(slot) + 4, type);
    doc.SetInt16(SlotAt(slot) + 6, position);
    doc.SetInt16(SlotAt(slot) + 10, 1);
}

std::string TypeName(std::int16_t type) { return GetHardwareTypeName(type); }

// Builds the role text the tree is expected to give a pin. A null name or connector counts as
// empty text, which leaves two spaces in "Pin  Pinout ". The type must have a hardware entry,
// because the result of the lookup is dereferenced at once.
std::string PinRole(std::int16_t type, int pin)
{
    const HardwarePinInfo& info = GetHardwareInfo(type)->Pins[static_cast<std::size_t>(pin)];
    return std::string("Pin ") + (info.Name ? info.Name : "") + " Pinout " + (info.Connector ? info.Connector : "");
}

// Counts the outputs listed for hardware type 6 in a tree of the given device kind. All eight
// records are filled, so a result below eight comes from the device kind and not from the data.
// Gives 0 when no "Outputs" system exists.
template <class Dev>
std::size_t OwnOutputsListed()
{
    TreeDocument doc;
    UseSlot(doc, 0, 6, 0);
    for (int i = 0; i < 8; ++i) {
        doc.SetChanx(OutputAt(0, i), static_cast<std::int16_t>(10 + i));
        // Mode 1 yields a single "On/Off" input per record, which makes the number of inputs equal
        // the number of records read.
        doc.SetInt16(OutputAt(0, i) + 20, 1);
    }
    CDeviceConfigTree<Dev> tree(doc, 0);
    for (const auto& root : tree.GetRootSystems())
        for (const auto& devices : root->GetChildren())
            for (const auto& device : devices->GetChildren())
                for (const auto& pins : device->GetChildren())
                    if (pins->GetName() == "Outputs")
                        return pins->GetInputs().size();
    return 0;
}

} // namespace

// Each slot also gets a diagnostic channel in its last four bytes (12764 of 12768). That channel
// alone is enough to list a valid slot, so an empty tree here can only come from the use mark or
// the type.
TEST(DeviceSystems, NoSlotInUseAddsNoDevices)
{
    TreeDocument doc;
    doc.SetInt16(SlotAt(0) + 4, 6);           // not in use
    doc.SetChanx(SlotAt(0) + 12764, 5);
    UseSlot(doc, 1, 11, 0);                   // no such hardware type
    doc.SetChanx(SlotAt(1) + 12764, 6);
    UseSlot(doc, 2, -1, 0);                   // 65535
    doc.SetChanx(SlotAt(2) + 12764, 7);
    Tree tree(doc, 0);
    EXPECT_TRUE(tree.GetRootSystems().empty());
}

// The position is worded differently by type: type 6 gets no suffix, type 4 at 0 is "Primary",
// type 5 at 3 is "Secondary", and type 1 shows the number itself.
TEST(DeviceSystems, SlotsAreNamedByHardwareTypeAndPosition)
{
    TreeDocument doc;
    UseSlot(doc, 0, 6, 0);
    UseSlot(doc, 1, 4, 0);
    UseSlot(doc, 2, 5, 3);
    UseSlot(doc, 3, 1, 2);
    for (int slot = 0; slot < 4; ++slot)
        doc.SetChanx(SlotAt(slot) + 12764, static_cast<std::int16_t>(20 + slot));
    Tree tree(doc, 0);
    const System* devices = FindSystem(tree, "Connections|Devices");
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->GetType(), 12);
    EXPECT_EQ(ChildNames(*devices),
              (std::vector<std::string>{TypeName(6), TypeName(4) + " Primary", TypeName(5) + " Secondary",
                                        TypeName(1) + " 2"}));
    // Only a diagnostic channel: the device keeps that output and no pins.
    for (const auto& device : devices->GetChildren()) {
        EXPECT_TRUE(device->GetChildren().empty());
        EXPECT_EQ(device->GetType(), 13);
        ASSERT_EQ(device->GetOutputs().size(), 1u);
        EXPECT_EQ(device->GetOutputs().begin()->first, "Diagnostic Channel");
    }
}

TEST(DeviceSystems, InputPinsGenerateTheirChannelsAndReadTheirReferences)
{
    TreeDocument doc;
    UseSlot(doc, 0, 1, 4);
    // Pin records are 220 bytes: the generated channel is at 200 and the reference 32 bytes later.
    // Pin 56 starts at 200 + 12320 = 12520.
    doc.SetChanx(SlotAt(0) + 200, 30);             // pin 0
    doc.SetChanx(SlotAt(0) + 232 + 220 * 3, 31);   // reference of pin 3
    doc.SetChanx(SlotAt(0) + 200 + 220 * 56, 32);  // the last pin
    // Outputs of another device's group are not this device's.
    doc.SetChanx(OutputAt(0, 0), 33);
    doc.SetInt16(OutputAt(0, 0) + 20, 1);
    Tree tree(doc, 0);
    // The system name ends in a space, and the path must carry it to match.
    const System* inputs = FindSystem(tree, "Connections|Devices|" + TypeName(1) + " 4|Inputs ");
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->GetFlags(), 8);
    EXPECT_EQ(inputs->GetType(), 14);
    std::vector<std::string> expected{"out:" + PinRole(1, 0) + "=30", "out:" + PinRole(1, 56) + "=32",
                                      "in:" + PinRole(1, 3) + " Reference=31"};
    // Outputs are listed by role text, which depends on the hardware table, so the two generated
    // pins are sorted here while the reference stays last.
    std::sort(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(DescribeChannels(*inputs), expected);
    EXPECT_EQ(ChildNames(*FindSystem(tree, "Connections|Devices|" + TypeName(1) + " 4")),
              std::vector<std::string>{"Inputs "});
    // A pin the hardware table does not describe has empty texts.
    EXPECT_EQ(PinRole(1, 56), "Pin  Pinout ");
}

TEST(DeviceSystems, OutputsByMode)
{
    struct Case {
        std::int16_t Mode;
        std::vector<std::string> Inputs;
    };
    const Case cases[] = {
        {0, {"in:Off=40"}},
        {1, {"in:On/Off=40"}},
        {2, {"in:Light=40", "in:Light brightness=42"}},
        {3, {"in:Duty Cycle Control=40"}},
        {4, {"in:Frequency Control=40", "in:Frequency Control frequency=41"}},
        {5,
         {"in:Duty Cycle & Frequency Control=40", "in:Duty Cycle & Frequency Control duty=40",
          "in:Duty Cycle & Frequency Control frequency=41"}},
        {6, {"in:Video Sync=40"}},
        {7, {"in:Timed Events=40", "in:Timed Events Off Time=40", "in:Timed Events On Time=41"}},
        {8, {}},
        {-1, {}},
    };
    // All three channel fields are set for every mode, so the expected list shows which ones a
    // mode reads: +10 serves modes 4, 5 and 7, and +24 only the brightness of mode 2. Modes 8 and
    // -1 read none, and then the "Outputs" system itself is absent.
    for (const Case& c : cases) {
        TreeDocument doc;
        UseSlot(doc, 0, 4, 1); // secondary expander: records at 640
        doc.SetChanx(OutputAt(640, 7), 40);
        doc.SetChanx(OutputAt(640, 7) + 10, 41);
        doc.SetChanx(OutputAt(640, 7) + 24, 42);
        doc.SetInt16(OutputAt(640, 7) + 20, c.Mode);
        // The primary group is not read for a secondary expander.
        doc.SetChanx(OutputAt(320, 0), 43);
        doc.SetInt16(OutputAt(320, 0) + 20, 1);
        Tree tree(doc, 0);
        const System* outputs = FindSystem(tree, "Connections|Devices|" + TypeName(4) + " Secondary|Outputs");
        if (c.Inputs.empty()) {
            EXPECT_EQ(outputs, nullptr) << c.Mode;
            continue;
        }
        ASSERT_NE(outputs, nullptr) << c.Mode;
        EXPECT_EQ(outputs->GetType(), 15);
        EXPECT_EQ(outputs->GetFlags(), 0);
        EXPECT_EQ(DescribeChannels(*outputs), c.Inputs) << c.Mode;
    }
}

TEST(DeviceSystems, OwnHardwareListsTheDeviceKindsOutputs)
{
    EXPECT_EQ(OwnOutputsListed<Dev_WFT>(), 8u);
    EXPECT_EQ(OwnOutputsListed<Dev_RQV3>(), 8u);
    EXPECT_EQ(OwnOutputsListed<Dev_NQV3>(), 4u);
    EXPECT_EQ(OwnOutputsListed<Dev_HQV3>(), 4u);
}
