/*
 * Checks three device helpers: the display text, the list of accepted peripheral types, and the
 * seekers that find expanders when the root device accepts them. A seeker holds on to its result,
 * so each search here uses a new one.
 */
#include "device/expander_seekers.h"
#include "device/hardware_types.h"
#include "tests/connections/connections_test_support.h"

#include <gtest/gtest.h>

namespace {

using conntest::KvrConfig;

TEST(DeviceDisplayText, NameThenHardwareInParentheses)
{
    KvrConfig config({});
    IQuarnDevice* gex = config.Add(1);
    gex->SetName("Front Left");
    gex->SetSerialNumber(12);
    EXPECT_EQ(gex->GetDisplayText(), "Front Left (GEX)");
    // Without a name the text is the hardware alone, with no leading space.
    EXPECT_EQ(config.Document.GetRootDevice()->GetDisplayText(), "(KVR)");
}

TEST(AcceptedPeripheralTypes, InOfferOrder)
{
    EXPECT_EQ(GetAcceptedPeripheralTypes(), (std::vector<std::int16_t> {0, 3, 2, 8, 10, 1, 7, 4, 5}));
}

TEST(ExpanderSeekers, FirstAndSecondExpander)
{
    KvrConfig config({});
    IQuarnDevice* root = config.Document.GetRootDevice();
    // A GEX is no expander, so the first search has to come back empty.
    config.Add(1);
    {
        CDeviceSeeker<CFirstExpanderDeviceSearchCriteria> first;
        root->Accept(first);
        EXPECT_FALSE(first.Found());
        EXPECT_EQ(first.GetFoundDevice(), nullptr);
    }
    IQuarnDevice* a = config.Add(4);
    a->SetBaseAddress(0x0F0);
    IQuarnDevice* b = config.Add(5);
    b->SetBaseAddress(0x0F4);

    CDeviceSeeker<CFirstExpanderDeviceSearchCriteria> first;
    root->Accept(first);
    ASSERT_TRUE(first.Found());
    EXPECT_EQ(first.GetFoundDevice(), a);

    IQuarnDevice* found = first.GetFoundDevice();
    // The criteria take the address of a device pointer and skip that device: with a excluded, the
    // search ends at b.
    CDeviceSeeker<CSecondExpanderDeviceSearchCriteria> second(&found);
    root->Accept(second);
    ASSERT_TRUE(second.Found());
    EXPECT_EQ(second.GetFoundDevice(), b);

    // Excluding the second finds the first again.
    CDeviceSeeker<CSecondExpanderDeviceSearchCriteria> other(&b);
    root->Accept(other);
    EXPECT_EQ(other.GetFoundDevice(), a);
}

} // namespace
