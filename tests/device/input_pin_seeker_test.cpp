#include "device/input_pin_seeker.h"
#include "tests/device/pin_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pintest;

namespace {

// The seeker with a record of the devices it was asked to enter.
class CRecordingSeeker : public CInputPinByChanIdSeeker {
public:
    using CInputPinByChanIdSeeker::CInputPinByChanIdSeeker;
    bool EnterDevice(IQuarnDevice& device) override
    {
        const bool result = CInputPinByChanIdSeeker::EnterDevice(device);
        Entered.push_back(&device);
        Answers.push_back(result);
        return result;
    }
    std::vector<IQuarnDevice*> Entered;
    std::vector<bool> Answers;
};

class InputPinSeekerTest : public ::testing::Test {
protected:
    // A KVR logger with an RQV3 display and a J444 expander below it.
    void SetUp() override
    {
        m_root = MakeDevice<KvrMain>();
        m_display = AddSlave<Rqv3Display>(*m_root);
        m_expander = AddSlave<J444>(*m_root);
    }

    static IInputPin* Pin(IQuarnDevice* device, std::uint16_t index)
    {
        return PinsOf(*device).GetInputPinByIndex(index);
    }

    CPinTestEnvironment m_environment;
    DevicePtr m_root;
    IQuarnDevice* m_display = nullptr;
    IQuarnDevice* m_expander = nullptr;
};

TEST_F(InputPinSeekerTest, ChannelZeroFindsTheFirstPinWithoutChannel)
{
    Pin(m_display, 0)->SetChannelId(10);
    CInputPinByChanIdSeeker seeker(0);
    EXPECT_FALSE(seeker.Found());
    EXPECT_FALSE(m_root->Accept(seeker));
    EXPECT_TRUE(seeker.Found());
    EXPECT_EQ(seeker.GetPin(), Pin(m_display, 1));
}

TEST_F(InputPinSeekerTest, FirstPinOfTheWalkWinsOwnPinsBeforeSlaves)
{
    // The KVR logger has no pins of its own; use an RQV3 root for that.
    DevicePtr root = MakeDevice<Rqv3Main>();
    IQuarnDevice* slave = AddSlave<J444>(*root);
    Pin(slave, 0)->SetChannelId(300);
    Pin(root.get(), 40)->SetChannelId(300);
    Pin(root.get(), 50)->SetChannelId(300);

    CInputPinByChanIdSeeker seeker(300);
    root->Accept(seeker);
    EXPECT_EQ(seeker.GetPin(), Pin(root.get(), 40));

    Pin(m_display, 56)->SetChannelId(301);
    Pin(m_expander, 2)->SetChannelId(301);
    CInputPinByChanIdSeeker inTree(301);
    m_root->Accept(inTree);
    EXPECT_EQ(inTree.GetPin(), Pin(m_display, 56));
}

TEST_F(InputPinSeekerTest, HiddenAndUnconfiguredPinsAreFoundByChannelAlone)
{
    IInputPin* pin = Pin(m_expander, 12);
    pin->SetChannelId(77);
    pin->SetIsVisible(false);
    CInputPinByChanIdSeeker seeker(77);
    m_root->Accept(seeker);
    EXPECT_EQ(seeker.GetPin(), pin);
}

TEST_F(InputPinSeekerTest, ChannelNoPinProducesLeavesNothingFound)
{
    CInputPinByChanIdSeeker seeker(999);
    EXPECT_TRUE(m_root->Accept(seeker));
    EXPECT_FALSE(seeker.Found());
    EXPECT_EQ(seeker.GetPin(), nullptr);
}

TEST_F(InputPinSeekerTest, NoDeviceIsEnteredAfterAFind)
{
    Pin(m_display, 3)->SetChannelId(42);
    CRecordingSeeker seeker(42);
    EXPECT_FALSE(m_root->Accept(seeker));
    EXPECT_EQ(seeker.Entered, (std::vector<IQuarnDevice*>{m_root.get(), m_display}));
    EXPECT_EQ(seeker.Answers, (std::vector<bool>{true, true}));
    EXPECT_FALSE(seeker.EnterDevice(*m_expander));
    EXPECT_FALSE(seeker.EnterDevice(*m_root));
}

} // namespace
