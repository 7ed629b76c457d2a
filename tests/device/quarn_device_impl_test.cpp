/*
 * Checks what a device reports from its own settings, its hardware record and its place in the
 * device tree. The tree tests build small hierarchies with MakeDevice, which enters a new device
 * in the slave list of the parent it is given, and then read positions, ordinals and counts. Roots
 * are held by a DestroyDevice pointer and their slaves by plain pointers, as the slaves end with
 * their root. DisplayModuleMode is global, so the test that sets it also puts it back.
 */
#include "device_test_fakes.h"
#include "device_test_types.h"

#include "device/hardware_types.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace devicetest;

namespace {

TEST(QuarnDeviceSettings, StoredAsGiven)
{
    CJ444Device device;
    // Edge values: the largest 16-bit serial number, a full 32-bit address and a negative channel
    // must come back with no width or sign lost.
    device.SetSerialNumber(65535);
    device.SetCanBus(5);
    device.SetBaseAddress(0xFFFFFFFFu);
    device.SetDiagnosticChannel(-3);
    device.SetName("Front Left");
    EXPECT_EQ(device.GetSerialNumber(), 65535);
    EXPECT_EQ(device.GetCanBus(), 5);
    EXPECT_EQ(device.GetBaseAddress(), 0xFFFFFFFFu);
    EXPECT_EQ(device.GetDiagnosticChannel(), -3);
    EXPECT_EQ(device.GetName(), "Front Left");
}

// The text is the name, a space, then type and serial number in brackets. An empty name drops its
// space too. Serial 0 counts as not set: the number is left out but the space before the bracket
// stays, as in "(RQV3 )".
TEST(QuarnDeviceSettings, DescriptionText)
{
    struct Case {
        const char* name;
        std::uint16_t serial;
        bool displayModule;
        const char* expected;
    };
    const Case cases[] = {
        {"Front", 1234, false, "Front (RQV3 1234)"},
        {"", 0, false, "(RQV3 )"},
        {"Dash", 0, false, "Dash (RQV3 )"},
        {"", 7, false, "(RQV3 7)"},
        {"Top", 65535, false, "Top (RQV3 65535)"}, // the serial number is unsigned
        {"Dash", 1234, true, "Dash (R480 1234)"},
    };
    for (const Case& c : cases) {
        CRqv3Device device;
        device.SetName(c.name);
        device.SetSerialNumber(c.serial);
        // With this switch on, the same device class calls itself R480. It is cleared before the
        // next case, and as a failed EXPECT does not leave the loop, the reset still runs.
        DisplayModuleMode = c.displayModule;
        EXPECT_EQ(device.GetDescription(), c.expected);
        DisplayModuleMode = false;
    }
    CJ444Device expander;
    EXPECT_EQ(expander.GetDescription(), "(J444 )");
}

TEST(QuarnDeviceSettings, FactsFromTheHardwareRecord)
{
    CGexDevice gex;
    EXPECT_EQ(gex.GetHardwareInfo(), GetHardwareInfo(1));
    EXPECT_EQ(gex.GetHardwareName(), "GEX");
    EXPECT_EQ(gex.GetCanIdCount(), 2);
    EXPECT_EQ(gex.GetInternalChannelIds(1),
              (std::vector<std::int16_t> {7682, 7683, 7684, 7685, 7686, 7687, 7688, 7689}));
    // A number the record has no channels for gives an empty list, not an error.
    EXPECT_EQ(gex.GetInternalChannelIds(9), std::vector<std::int16_t>());
    EXPECT_FALSE(gex.IsDashLoggerType());
    EXPECT_FALSE(gex.IsExpanderType());
    EXPECT_EQ(gex.GetDiagnosticChannelIds(),
              (std::vector<std::int16_t> {7674, 7675, 7676, 7677, 7678, 7679, 7680, 7681}));

    CJ444Device j444;
    EXPECT_TRUE(j444.GetInternalChannelIds(1).empty());
    EXPECT_TRUE(j444.IsExpanderType());
    CRqv3Device rqv3;
    EXPECT_TRUE(rqv3.IsDashLoggerType());
    EXPECT_EQ(rqv3.GetInternalChannelIds(6), (std::vector<std::int16_t> {1450}));
}

// With three slaves each, the dash logger numbers them 1, 2, 3 and the KVR logger 0, 1, 2. So the
// first slave under the KVR logger shares position 0 with its root.
TEST(QuarnDeviceTree, PositionsUnderADashLoggerStartAtOneUnderTheKvrLoggerAtZero)
{
    std::unique_ptr<CRqv3MainUnit, DestroyDevice> rqv3(MakeDevice<CRqv3MainUnit>("R"));
    std::unique_ptr<CKvrMainUnit, DestroyDevice> kvr(MakeDevice<CKvrMainUnit>("K"));
    std::vector<IQuarnDevice*> rqv3Slaves;
    std::vector<IQuarnDevice*> kvrSlaves;
    for (int i = 0; i < 3; ++i) {
        rqv3Slaves.push_back(MakeDevice<CJ444Device>("E", rqv3.get()));
        kvrSlaves.push_back(MakeDevice<CJ444Device>("E", kvr.get()));
    }
    EXPECT_EQ(rqv3->GetTreePosition(), 0);
    EXPECT_EQ(kvr->GetTreePosition(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rqv3Slaves[i]->GetTreePosition(), i + 1);
        EXPECT_EQ(kvrSlaves[i]->GetTreePosition(), i);
    }
}

TEST(QuarnDeviceTree, NestedPositionsAddUpAndUnlistedDevicesTakeTheParentsNumber)
{
    std::unique_ptr<CKvrMainUnit, DestroyDevice> kvr(MakeDevice<CKvrMainUnit>("K"));
    MakeDevice<CGexDevice>("G", kvr.get());
    auto* middle = MakeDevice<CRqv3MainUnit>("M", kvr.get()); // 1
    MakeDevice<CJ444Device>("A", middle);                      // 1 + 0 + 1
    auto* b = MakeDevice<CJ444Device>("B", middle);            // 1 + 1 + 1
    EXPECT_EQ(middle->GetTreePosition(), 1);
    EXPECT_EQ(b->GetTreePosition(), 3);

    CJ444Device loose;
    // SetParent sets the upward link alone. With no index in the parent's list there is nothing to
    // add, so the result is the position of middle, 1.
    loose.SetParent(middle); // not (yet) in the slave list
    EXPECT_EQ(loose.GetTreePosition(), 1);
    CJ444Device belowExpander;
    belowExpander.SetParent(b); // an expander has no slave list
    EXPECT_EQ(belowExpander.GetTreePosition(), 3);
}

// The ordinal counts the devices of the given types in tree order, the device itself included. A
// device of another type takes the number of its parent: display stands between two expanders, yet
// gets the root's 0 and not 1.
TEST(QuarnDeviceTree, OrdinalAmongTypes)
{
    const std::vector<std::int16_t> expanders {4, 5};
    std::unique_ptr<CRqv3MainUnit, DestroyDevice> root(MakeDevice<CRqv3MainUnit>("Root"));
    auto* first = MakeDevice<CJ444Device>("E1", root.get());
    auto* display = MakeDevice<CRqv3Device>("D", root.get());
    auto* second = MakeDevice<CJ412Device>("E2", root.get());
    EXPECT_EQ(root->GetOrdinalAmongTypes(expanders), 0);
    EXPECT_EQ(first->GetOrdinalAmongTypes(expanders), 1);
    EXPECT_EQ(second->GetOrdinalAmongTypes(expanders), 2);
    EXPECT_EQ(display->GetOrdinalAmongTypes(expanders), 0); // the parent's
    EXPECT_EQ(second->GetOrdinalAmongTypes({}), 0);
    EXPECT_EQ(display->GetOrdinalAmongTypes({3}), 2);        // root 1, then itself

    CJ444Device lonelyExpander;
    EXPECT_EQ(lonelyExpander.GetOrdinalAmongTypes(expanders), 1);
    CKvrMainUnit kvr;
    EXPECT_EQ(kvr.GetOrdinalAmongTypes(expanders), 0);

    CJ444Device unlisted;
    unlisted.SetParent(root.get());
    // Its type is in the list, but it is not among the root's slaves, so it gets the root's 0. The
    // expander without a parent above gets 1.
    EXPECT_EQ(unlisted.GetOrdinalAmongTypes(expanders), 0);
}

// A device counts itself, so a lone root gives 1. Root, M, E and G make 4, and M with E makes 2.
TEST(QuarnDeviceTree, CountDevicesCountsTheWholeSubtree)
{
    std::unique_ptr<CKvrMainUnit, DestroyDevice> root(MakeDevice<CKvrMainUnit>("Root"));
    EXPECT_EQ(root->CountDevices(), 1);
    auto* middle = MakeDevice<CRqv3MainUnit>("M", root.get());
    MakeDevice<CJ444Device>("E", middle);
    MakeDevice<CGexDevice>("G", root.get());
    EXPECT_EQ(root->CountDevices(), 4);
    EXPECT_EQ(middle->CountDevices(), 2);
}

} // namespace
