#include "config/comms_device_type_list.h"
#include "tests/config/checks/checks_test_support.h"

#include <gtest/gtest.h>

using namespace checks_test;
using namespace helper_layout;

namespace {

class CHandMadeList : public CCfgChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override { return std::make_unique<CHandMadeList>(); }
};

// Channel references placed by hand in a free stretch of the image.
class CReferencesDocument : public CChecksDocument {
public:
    static constexpr std::int32_t kArea = 100000;

    CCfgChanDesc& Add(bool output, std::int16_t id, const std::string& description, bool telemetry = false)
    {
        const std::int32_t at = kArea + 8 * m_count++;
        Set(at, id);
        CCfgChanDesc desc(GetChanDescList(), at, at + 2);
        desc.SetOutput(output);
        desc.SetDescription(description);
        desc.SetTelemetry(telemetry);
        GetChanDescList()->GetDescs().push_back(desc);
        return GetChanDescList()->GetDescs().back();
    }

    void BuildChanDescList() override
    {
        auto list = std::make_unique<CHandMadeList>();
        list->SetImage(GetWritableImage(), static_cast<std::size_t>(GetImageSize()));
        list->GetDescs().reserve(100);
        SetChanDescList(std::move(list));
    }

private:
    int m_count = 0;
};

class ChannelUsageTest : public ::testing::Test {
protected:
    void TearDown() override { GetAsyncDeviceTypeList().SetEntries({}); }

    CReferencesDocument document;
};

TEST_F(ChannelUsageTest, ReferenceOfAChannelReadThreeTimesIsTheFirstReader)
{
    document.Add(true, 50, "Generator");
    document.Add(false, 51, "Other reader");
    document.Add(false, 50, "Telemetry reader", true);
    document.Add(false, 50, "First reader");
    document.Add(false, 50, "Second reader");
    document.Add(false, 50, "Third reader");
    std::map<std::int16_t, std::string> refs {{1, "stale"}};
    document.Helper().GetChannelReference(50, refs);
    EXPECT_EQ(refs, (std::map<std::int16_t, std::string> {{50, "First reader"}}));

    // With a telemetry device the telemetry reference counts and comes first.
    GetAsyncDeviceTypeList().SetEntries({{.EnumValue = 33, .IsTelemetry = true, .Name = {}}});
    document.Set(image_sections::kComms, 33);
    document.Helper().GetChannelReference(50, refs);
    EXPECT_EQ(refs, (std::map<std::int16_t, std::string> {{50, "Telemetry reader"}}));

    document.Helper().GetChannelReference(0, refs);
    EXPECT_TRUE(refs.empty());
}

TEST_F(ChannelUsageTest, FirstUnusedChannelIsListedAndNotGenerated)
{
    document.AddChannel(60, "Used");
    document.AddChannel(62, "Free");
    document.AddChannel(64, "Free too");
    document.Add(true, 60, "Generator");
    const std::vector<std::uint16_t> ids {60, 61, 62, 63, 64};
    EXPECT_EQ(document.Helper().FindFirstUnusedChannel(ids, 0), 2u);
    EXPECT_EQ(document.Helper().FindFirstUnusedChannel(ids, 3), 4u);
    EXPECT_EQ(document.Helper().FindFirstUnusedChannel(ids, 5), 5u);
    // A channel an open dialog just took counts as used.
    document.BeginIdentChanges();
    document.AddIdent(62);
    EXPECT_EQ(document.Helper().FindFirstUnusedChannel(ids, 0), 4u);
}

TEST_F(ChannelUsageTest, BeaconInputFollowsTheLapSetup)
{
    ASSERT_NE(document.AddSlave(2), nullptr);
    IInputPin* pulse = nullptr;
    IInputPin* other = nullptr; // a switch input
    for (IInputPin* pin : document.InputPins()) {
        const int type = pin->GetInputType();
        if (!pulse && (type == 5 || type == 6 || type == 13 || type == 14 || type == 15 || type == 25 || type == 26
                       || type == 29))
            pulse = pin;
        if (!other && pin->IsSwitch())
            other = pin;
    }
    ASSERT_NE(pulse, nullptr);
    ASSERT_NE(other, nullptr);
    const std::int32_t generator = image_sections::kLaps + kLapBeaconGeneratorOffset;

    // The beacon channel unused: nothing changes.
    pulse->SetChannelId(110);
    pulse->SetMethod(1);
    document.Helper().UpdateBeaconInput();
    EXPECT_EQ(pulse->GetMethod(), 1);
    EXPECT_EQ(document.Get(generator), 0);

    // Used, from a pulse input: the pin times the beacon, no GPS generator.
    document.Add(true, 110, "Beacon");
    document.Set(generator, 110);
    document.Helper().UpdateBeaconInput();
    EXPECT_EQ(pulse->GetMethod(), 9);
    EXPECT_EQ(document.Get(generator), 0);

    // From a switch input: the GPS beacon point generator makes it.
    pulse->SetChannelId(0);
    other->SetChannelId(110);
    document.Helper().UpdateBeaconInput();
    EXPECT_EQ(document.Get(generator), 110);
    // Unless the lap setup says the generator is not wanted.
    document.Set(generator, 0);
    document.Set(image_sections::kLaps + kLapGeneratorModeOffset, 1);
    document.Helper().UpdateBeaconInput();
    EXPECT_EQ(document.Get(generator), 0);

    // A beacon source other than the input pin: the pin's method is 3.
    document.Set(image_sections::kLaps + kLapBeaconSourceOffset, 1);
    document.Helper().UpdateBeaconInput();
    EXPECT_EQ(other->GetMethod(), 3);
}

} // namespace
