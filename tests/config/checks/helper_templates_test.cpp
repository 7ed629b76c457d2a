/*
 * Checks the helper's work on the comms templates, the display setup and the build, mostly by
 * writing words straight into a CChecksDocument's image and reading them back. The offset
 * functions turn a template index into a byte position, and the tests add field offsets to it.
 * Device kinds are looked up in two global lists, which a test fills before the check and TearDown
 * empties afterwards. Steps within a test build on the image left by the earlier ones, so their
 * order matters.
 */
#include "config/comms_device_type_list.h"
#include "foundation/feedback_collector.h"
#include "tests/config/checks/checks_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace checks_test;
using namespace helper_layout;

namespace {

// Serial templates start at the head of the comms section, the CAN ones kCanTemplatesOffset
// further on. The result points at the template's first word, which holds its kind.
std::int32_t Can(std::int32_t index)
{
    return image_sections::kComms + kCanTemplatesOffset + index * kCanTemplateBytes;
}

std::int32_t Serial(std::int32_t index)
{
    return image_sections::kComms + index * kSerialTemplateBytes;
}

class HelperTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override { QuietChannelFilers(); }
    void TearDown() override
    {
        // These lists are reached through global accessors and outlive the fixture, so entries
        // left behind would be seen by the next test in the process.
        GetAsyncDeviceTypeList().SetEntries({});
        GetCanDeviceTypeList().SetEntries({});
    }

    int CountKind(std::int16_t kind)
    {
        int count = 0;
        for (int i = 0; i < kCanTemplates; ++i)
            count += document.Get(Can(i)) == kind ? 1 : 0;
        return count;
    }

    std::string Name(std::int32_t templ)
    {
        return std::string(reinterpret_cast<const char*>(document.GetImage() + templ + kCanNameOffset));
    }

    CChecksDocument document;
};

TEST_F(HelperTemplatesTest, TelemetryDeviceOnASerialPortOrBehindACanExpander)
{
    GetAsyncDeviceTypeList().SetEntries(
        {{.EnumValue = 33, .IsTelemetry = true, .Name = {}}, {.EnumValue = 34, .Name = {}}});
    GetCanDeviceTypeList().SetEntries(
        {{.EnumValue = 40, .IsAsyncExpander = true, .Name = {}}, {.EnumValue = 41, .IsTelemetry = true, .Name = {}}});
    EXPECT_FALSE(document.Helper().HasTelemetryCommsDevice());

    // An async expander with a plain serial device behind it: no telemetry.
    document.Set(Can(9), 40);
    document.Set(Can(9) + kCanAsyncKindOffset, 34);
    EXPECT_FALSE(document.Helper().HasTelemetryCommsDevice());
    // The same expander with a telemetry device behind it.
    document.Set(Can(9) + kCanAsyncKindOffset, 33);
    EXPECT_TRUE(document.Helper().HasTelemetryCommsDevice());
    // A telemetry kind behind something that is not an expander does not count.
    document.Set(Can(9), 7);
    EXPECT_FALSE(document.Helper().HasTelemetryCommsDevice());
    document.Set(Can(63), 41);
    EXPECT_TRUE(document.Helper().HasTelemetryCommsDevice());
    // The last template is cleared again so that the serial device is the one thing left that can
    // give true.
    document.Set(Can(63), 0);
    document.Set(Serial(3), 33);
    EXPECT_TRUE(document.Helper().HasTelemetryCommsDevice());
}

TEST_F(HelperTemplatesTest, DisplaySlaveTemplatePlacedOnceThenOnlyItsBusFollows)
{
    // Without a display slave there is nothing to keep.
    EXPECT_TRUE(document.Helper().EnsureDisplaySlaveTemplate());
    EXPECT_EQ(CountKind(10), 0);
    EXPECT_FALSE(document.Helper().HasDisplaySlaveTemplate());

    ASSERT_NE(document.AddSlave(4), nullptr);
    IQuarnDevice* display = document.AddSlave(3);
    ASSERT_NE(display, nullptr);
    display->SetCanBus(1);
    EXPECT_TRUE(document.Helper().EnsureDisplaySlaveTemplate());
    EXPECT_EQ(CountKind(10), 1);
    const std::int32_t t = Can(63);
    EXPECT_EQ(document.Get(t), 10);
    EXPECT_EQ(document.Get(t + kCanCompoundOffset), 1);
    // The casts compare as unsigned words: read as signed 16-bit values 0x8005 is -32763 and
    // 0xFFFF is -1, which would not equal the literals.
    EXPECT_EQ(static_cast<std::uint16_t>(document.Get(t + kCanGroupHeaderWord1)), 0x8005);
    EXPECT_EQ(static_cast<std::uint16_t>(document.Get(t + kCanGroupHeaderWord2)), 0xFFFF);
    EXPECT_EQ(document.Get(t + kCanBusOffset), 1);
    EXPECT_EQ(document.Get(t + kCanBaseAddressOffset), 232);
    EXPECT_EQ(document.Get(t + kCanWord8032), 5);
    EXPECT_EQ(Name(t), "[Display Slave(s)]");
    EXPECT_TRUE(document.Helper().HasDisplaySlaveTemplate());

    display->SetCanBus(0);
    document.Set(t + kCanCountsOffset + 4, 3); // a message the user added
    // A second call must find the template placed earlier, so the count stays 1; the bus follows
    // the slave from 1 to 0 and the third message count keeps its 3.
    EXPECT_TRUE(document.Helper().EnsureDisplaySlaveTemplate());
    EXPECT_EQ(CountKind(10), 1);
    EXPECT_EQ(document.Get(t + kCanBusOffset), 0);
    EXPECT_EQ(document.Get(t + kCanCountsOffset + 4), 3);
}

TEST_F(HelperTemplatesTest, AuxOutSlaveTemplateOnlyWithAnOutputMode)
{
    IQuarnDevice* display = document.AddSlave(8);
    ASSERT_NE(display, nullptr);
    display->SetCanBus(1);
    EXPECT_TRUE(document.Helper().EnsureAuxOutSlaveTemplate());
    EXPECT_EQ(CountKind(20), 0);

    document.Set(image_sections::kAuxOutputs + 3 * kOutputRecordBytes + kOutputModeOffset, 2);
    // The highest free template: 63 is taken, 62 holds messages without a kind.
    document.Set(Can(63), 5);
    // Kind 0 alone does not make a template free: 62 has one message counted, so the search goes
    // on from 63 over 62 down to 61.
    document.Set(Can(62) + kCanCountsOffset, 1);
    EXPECT_TRUE(document.Helper().EnsureAuxOutSlaveTemplate());
    const std::int32_t t = Can(61);
    EXPECT_EQ(document.Get(t), 20);
    EXPECT_EQ(document.Get(t + kCanCompoundOffset), 0);
    EXPECT_EQ(document.Get(t + kCanBaseAddressOffset), 272);
    EXPECT_EQ(document.Get(t + kCanBusOffset), 1);
    EXPECT_EQ(Name(t), "[Aux out Slave(s)]");
}

TEST_F(HelperTemplatesTest, CompoundMessageCountsKeepATemplateTaken)
{
    ASSERT_NE(document.AddSlave(3), nullptr);
    // 63 holds a compound message past the first; 62's stale count lies past
    // its single list, so 62 is free.
    document.Set(Can(63) + kCanCompoundOffset, 1);
    // The fourth count is at byte 2 * 3 = 6. With the compound word set it counts and 63 is taken;
    // without it the same value in 62 is ignored.
    document.Set(Can(63) + kCanCountsOffset + 2 * 3, 1);
    document.Set(Can(62) + kCanCountsOffset + 2 * 3, 1);
    EXPECT_TRUE(document.Helper().EnsureDisplaySlaveTemplate());
    EXPECT_EQ(document.Get(Can(63)), 0);
    EXPECT_EQ(document.Get(Can(62)), 10);
}

TEST_F(HelperTemplatesTest, NoFreeTemplateFails)
{
    ASSERT_NE(document.AddSlave(3), nullptr);
    // Kind 7 in each template leaves no room, so the call returns false. Having no display slave
    // at all returns true instead, since nothing needs placing.
    for (int i = 0; i < kCanTemplates; ++i)
        document.Set(Can(i), 7);
    EXPECT_FALSE(document.Helper().EnsureDisplaySlaveTemplate());
}

TEST_F(HelperTemplatesTest, ExpanderCommsTemplates)
{
    document.Set(Can(4), 13);
    document.Set(Can(4) + kCanBusOffset, 1);
    document.Set(Can(4) + kCanBaseAddressOffset, 243);
    document.Set(Can(7), 14);
    document.Set(Can(7) + kCanBaseAddressOffset, 100);
    std::int16_t bus = -1;
    bool flag = false;
    // Expander 1 is found by kind 13 and expander 2 by kind 14, so rewriting kind 14 as 16 loses
    // the second. bus starts at -1 to show that it is written, and both out pointers may be null.
    EXPECT_TRUE(document.Helper().GetExpanderCommsTemplate(1, &bus, &flag));
    EXPECT_EQ(bus, 1);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(document.Helper().GetExpanderCommsTemplate(2, &bus, &flag));
    EXPECT_EQ(bus, 0);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(document.Helper().GetExpanderCommsTemplate(2, nullptr, nullptr));
    EXPECT_FALSE(document.Helper().GetExpanderCommsTemplate(3, &bus, &flag));
    document.Set(Can(7), 16);
    EXPECT_FALSE(document.Helper().GetExpanderCommsTemplate(2, &bus, &flag));
}

TEST_F(HelperTemplatesTest, ChannelSourcesOfTemplatesConstantsAndPins)
{
    const std::int32_t entry = Can(20) + kTemplateEntriesOffset + 17 * kTemplateEntryBytes;
    document.Set(entry, 600);
    document.Set(entry + kEntryDisabledOffset, 1);
    EXPECT_FALSE(document.Helper().HasChannelSource(600));
    document.Set(entry + kEntryDisabledOffset, 0);
    EXPECT_TRUE(document.Helper().HasChannelSource(600));

    document.Set(Serial(2) + kTemplateEntriesOffset + 255 * kTemplateEntryBytes, 601);
    EXPECT_TRUE(document.Helper().HasChannelSource(601));
    document.Set(image_sections::kConstants + 39 * kConstantEntryBytes, 602);
    EXPECT_TRUE(document.Helper().HasChannelSource(602));

    ASSERT_NE(document.AddSlave(4), nullptr);
    EXPECT_FALSE(document.Helper().HasChannelSource(603));
    document.InputPins().back()->SetChannelId(603);
    EXPECT_TRUE(document.Helper().HasChannelSource(603));
}

TEST_F(HelperTemplatesTest, DisplaySetupSeenInAnyModeRecordWithinItsCounts)
{
    const std::int32_t record = image_sections::kDisplay + kDisplayRecordsOffset + 2 * image_sections::kDisplayModeBytes;
    EXPECT_FALSE(document.Helper().HasDisplaySetup());
    // An item past its entry's count, and an entry past the list's count.
    document.Set(record + 134 + 192 + 62, 5);
    document.Set(record + 134 + 192 + 186, 1);
    document.Set(record + 3974, 1);
    EXPECT_FALSE(document.Helper().HasDisplaySetup());
    // The item lies in entry 1, at 134 + 192, and there at byte 62, which is item 1. List count 1
    // stops at entry 0; with 2 the entry is reached, but its own count of 1 stops at item 0.
    // Raising that to 2 finds it.
    document.Set(record + 3974, 2);
    EXPECT_FALSE(document.Helper().HasDisplaySetup());
    document.Set(record + 134 + 192 + 186, 2);
    EXPECT_TRUE(document.Helper().HasDisplaySetup());
    // Hostile counts stay inside the record.
    document.Set(record + 134 + 192 + 62, 0);
    // The list has room for (3974 - 134) / 192 = 20 entries, so a count of 32000 taken as it
    // stands would run some six million bytes past its start.
    document.Set(record + 3974, 32000);
    document.Set(record + 134 + 186, 32000);
    EXPECT_FALSE(document.Helper().HasDisplaySetup());
    // The fixed line groups need no count of their own.
    document.Set(record + 4804 + 2 * 204 + 198, 1);
    document.Set(record + 4804 + 2 * 204, 9);
    EXPECT_TRUE(document.Helper().HasDisplaySetup());
}

TEST_F(HelperTemplatesTest, BuildSyncsTheInputFiltersFromTheLoggingLists)
{
    ASSERT_NE(document.AddSlave(4), nullptr);
    std::vector<IInputPin*> analog;
    for (IInputPin* pin : document.InputPins()) {
        if (pin->IsAnalog())
            analog.push_back(pin);
    }
    ASSERT_GE(analog.size(), 3u);
    // Filters start off so that a change shows. A logged channel's flag is taken over, and on in
    // either list wins: 701 is off in the first and on in the second, so it ends on. 700 and 702
    // stay off. Analog pins with no logged channel are switched on.
    for (IInputPin* pin : analog)
        pin->SetFilterEnabled(false);
    analog[0]->SetChannelId(700);
    analog[1]->SetChannelId(701);
    analog[2]->SetChannelId(702);
    // 700: off in the normal list; 701: off there, on in the second list;
    // 702 only logged in the second list, off.
    document.LogChannel(0, 700, 3);
    document.LogChannel(1, 701, 3);
    document.LogChannel(0, 701, 3, true);
    document.Set(image_sections::kLogging + kSecondEntriesOffset + kEntryFilterOffset, 1);
    document.LogChannel(1, 702, 3, true);

    CFeedbackCollectorImpl collector;
    EXPECT_TRUE(document.Helper().Build(collector, 1234));
    EXPECT_EQ(collector.ErrorCount(), 0);
    EXPECT_FALSE(analog[0]->GetFilterEnabled());
    EXPECT_TRUE(analog[1]->GetFilterEnabled());
    EXPECT_FALSE(analog[2]->GetFilterEnabled());
    for (std::size_t i = 3; i < analog.size(); ++i)
        EXPECT_TRUE(analog[i]->GetFilterEnabled()) << i;
    EXPECT_EQ(document.GetRootDevice()->GetSerialNumber(), 1234);

    // A helper not tied to a document has nothing to build and reports false.
    CDeviceConfigHelperT<Dev_WFT> unbound;
    EXPECT_FALSE(unbound.Build(collector, 1));
}

} // namespace
