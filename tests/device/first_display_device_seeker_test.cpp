/*
 * Runs a CDeviceSeeker with the first-display criteria over small device trees and checks which
 * device ends the search. The tests build a root, add slaves in a chosen order and pass the seeker
 * to Accept, which returns false once a device is found and true when the walk ends without one.
 * The predicate for display-capable types and the index of a device among its siblings are tested
 * alongside.
 */
#include "device/first_display_device_seeker.h"
#include "device/hardware_types.h"
#include "tests/device/pin_test_support.h"

#include <gtest/gtest.h>

using namespace pintest;

namespace {

using DisplaySeeker = CDeviceSeeker<CFirstDisplayDeviceSearchCriteria>;

class FirstDisplayDeviceSeekerTest : public ::testing::Test {
protected:
    CPinTestEnvironment m_environment;
};

TEST_F(FirstDisplayDeviceSeekerTest, TakesTheFirstDisplayCapableDeviceDepthFirst)
{
    DevicePtr root = MakeDevice<KvrMain>();
    AddSlave<J444>(*root);
    IQuarnDevice* display = AddSlave<Hqv3>(*root);
    AddSlave<Rqv3Display>(*root);
    DisplaySeeker seeker;
    EXPECT_FALSE(root->Accept(seeker));
    EXPECT_EQ(seeker.GetFoundDevice(), display);
}

TEST_F(FirstDisplayDeviceSeekerTest, ADisplayCapableRootIsTakenItself)
{
    DevicePtr root = MakeDevice<Rqv3Main>();
    AddSlave<Rqv3Display>(*root);
    DisplaySeeker seeker;
    root->Accept(seeker);
    EXPECT_EQ(seeker.GetFoundDevice(), root.get());
}

TEST_F(FirstDisplayDeviceSeekerTest, NoDisplayFindsNothing)
{
    DevicePtr root = MakeDevice<KvrMain>();
    AddSlave<J444>(*root);
    AddSlave<J412>(*root);
    DisplaySeeker seeker;
    EXPECT_TRUE(root->Accept(seeker));
    EXPECT_FALSE(seeker.Found());
}

TEST(DisplayCapableTypes, AreTheDashLoggerTypes)
{
    // Runs one past both ends of the table: -1 and kHardwareTypeCount are no hardware types and
    // must answer false.
    for (std::int16_t type = -1; type <= kHardwareTypeCount; ++type) {
        const bool expected = type == 0 || type == 2 || type == 3 || type == 8 || type == 10;
        EXPECT_EQ(IsDisplayCapableType(type), expected) << type;
    }
}

TEST_F(FirstDisplayDeviceSeekerTest, IndexAmongTypesCountsOnlyTheListedSiblings)
{
    const std::vector<std::int16_t> expanders {4, 5};
    DevicePtr root = MakeDevice<KvrMain>();
    IQuarnDevice* display = AddSlave<Rqv3Display>(*root);
    IQuarnDevice* first = AddSlave<J412>(*root);
    AddSlave<Hqv3>(*root);
    IQuarnDevice* second = AddSlave<J444>(*root);
    // Counting follows the order of AddSlave and starts at 1: J412 is the first listed type, the
    // Hqv3 in between is skipped, J444 becomes 2. With {4} alone J412 drops out and J444 is 1; a
    // device whose own type is unlisted gets 0.
    EXPECT_EQ(first->GetIndexAmongTypes(expanders), 1);
    EXPECT_EQ(second->GetIndexAmongTypes(expanders), 2);
    EXPECT_EQ(second->GetIndexAmongTypes({4}), 1);
    EXPECT_EQ(display->GetIndexAmongTypes(expanders), 0);
    // A device without parent.
    EXPECT_EQ(root->GetIndexAmongTypes({6}), 1);
    EXPECT_EQ(root->GetIndexAmongTypes(expanders), 0);
    DevicePtr alone = MakeDevice<J444>();
    EXPECT_EQ(alone->GetIndexAmongTypes(expanders), 1);
}

} // namespace
