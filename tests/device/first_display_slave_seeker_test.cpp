/*
 * Checks the display search that leaves out one given device, usually the root of the tree. The
 * seeker takes that device in its constructor, is led through the tree by Accept and afterwards
 * holds the first other match or null; false from Accept means that the walk stopped at a match.
 */
#include "device/first_display_slave_seeker.h"
#include "tests/device/pin_test_support.h"

#include <gtest/gtest.h>

using namespace pintest;

namespace {

using DisplaySeeker = CDeviceSeeker<CFirstDisplaySlaveSearchCriteria>;

class FirstDisplaySlaveSeekerTest : public ::testing::Test {
protected:
    CPinTestEnvironment m_environment;
};

TEST_F(FirstDisplaySlaveSeekerTest, FindsTheFirstDashLoggerOtherThanTheRoot)
{
    DevicePtr root = MakeDevice<KvrMain>();
    AddSlave<J444>(*root);
    IQuarnDevice* display = AddSlave<Hqv3>(*root);
    AddSlave<Rqv3Display>(*root);

    DisplaySeeker seeker(root.get());
    EXPECT_FALSE(seeker.Found());
    EXPECT_FALSE(root->Accept(seeker));
    EXPECT_TRUE(seeker.Found());
    EXPECT_EQ(seeker.GetFound(), display);
}

TEST_F(FirstDisplaySlaveSeekerTest, RootAsTheOnlyDashLoggerFindsNothing)
{
    DevicePtr root = MakeDevice<Rqv3Main>();
    AddSlave<J444>(*root);
    AddSlave<J412>(*root);
    DisplaySeeker seeker(root.get());
    EXPECT_TRUE(root->Accept(seeker));
    EXPECT_FALSE(seeker.Found());
    EXPECT_EQ(seeker.GetFound(), nullptr);
}

TEST_F(FirstDisplaySlaveSeekerTest, DeviceEqualToTheExcludedOneIsPassedOver)
{
    // A display with the root's own settings and pins is the root again.
    DevicePtr root = MakeDevice<Rqv3Display>();
    DevicePtr twin = MakeDevice<Rqv3Display>();
    ASSERT_TRUE(twin->IsEqual(root.get()));
    // The twin is a separate object, so a comparison of addresses would take the root; the search
    // has to compare by equality.
    DisplaySeeker seeker(twin.get());
    root->Accept(seeker);
    EXPECT_FALSE(seeker.Found());
}

TEST_F(FirstDisplaySlaveSeekerTest, WithoutCriteriaTheFirstDeviceEnteredIsTaken)
{
    DevicePtr root = MakeDevice<KvrMain>();
    AddSlave<Rqv3Display>(*root);
    // Null switches off the type test too: the KvrMain root, which is no display, is taken at
    // once.
    DisplaySeeker seeker(nullptr);
    EXPECT_FALSE(root->Accept(seeker));
    EXPECT_EQ(seeker.GetFound(), root.get());
}

} // namespace
