/*
 * Checks how a list of channels becomes the message table in a configuration image, and how that
 * table is read back. A message is a 16-byte header (rate, bus, identifier, entry count, rate
 * index, two zero words) followed by 8-byte entries, and a rate of zero ends the table. The model
 * reads the table when it is constructed and changes it only in WriteRssConfig, so tests damage
 * the document before building a model and use a second model to read back. The remaining tests
 * cover the reserved identifier range, repeated channels, the rate tables and ownership when the
 * list is edited.
 */
#include "display/panel_studio_channels.h"

#include "config/document/config_tables.h"
#include "config/checks/helper_layout.h"
#include "config/tree/function_sections.h"
#include "foundation/crc.h"
#include "tests/display/panel_studio_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <tuple>

using namespace panel_studio_test;

namespace {

// Five fields for four words: Kind is the low byte and Offset the high byte of the first word, so
// kind 5 at offset 2 is stored as 0x0205.
struct ExpectedEntry {
    std::uint16_t Kind;
    std::uint16_t Offset;
    std::uint16_t Value;
    std::uint16_t Word4;
    std::uint16_t Word6;
};

// Checks one message at the table offset and returns the offset after it.
std::int64_t ExpectMessage(Document& doc, std::int64_t at, std::uint16_t rate, std::uint16_t bus, std::uint32_t id,
                           std::int16_t rateIndex, const std::vector<ExpectedEntry>& entries)
{
    // Adds the offset to each failure below, since one test calls this many times.
    SCOPED_TRACE(testing::Message() << "message at " << at);
    EXPECT_EQ(doc.Word(at), rate);
    EXPECT_EQ(doc.Word(at + 2), bus);
    // The identifier is stored high word first: 0x9D220001 becomes 0x9D22 and then 0x0001.
    EXPECT_EQ(doc.Word(at + 4), id >> 16);
    EXPECT_EQ(doc.Word(at + 6), id & 0xFFFF);
    EXPECT_EQ(doc.Word(at + 8), entries.size());
    EXPECT_EQ(static_cast<std::int16_t>(doc.Word(at + 10)), rateIndex);
    EXPECT_EQ(doc.Word(at + 12), 0);
    EXPECT_EQ(doc.Word(at + 14), 0);
    at += 16;
    for (const ExpectedEntry& entry : entries) {
        EXPECT_EQ(doc.Word(at), entry.Kind | (entry.Offset << 8));
        EXPECT_EQ(doc.Word(at + 2), entry.Value);
        EXPECT_EQ(doc.Word(at + 4), entry.Word4);
        EXPECT_EQ(doc.Word(at + 6), entry.Word6);
        at += 8;
    }
    // Returning the next offset lets calls be chained, and the final value shows the table's
    // length.
    return at;
}

// The entry counts of the channel messages, in table order.
std::vector<int> ChannelMessageSizes(Document& doc)
{
    std::vector<int> sizes;
    // Steps over the header and its entries, so a message with three entries moves on by 16 + 24 =
    // 40 bytes.
    for (std::int64_t at = 0; doc.Word(at) != 0; at += 16 + 8 * doc.Word(at + 8)) {
        // The first entry's kind tells what the message carries: 3 is a 16-bit channel and 5 a
        // 32-bit one. Messages of other kinds are left out of the count.
        const std::uint16_t kind = doc.Word(at + 16) & 0xF;
        if (kind == 3 || kind == 5)
            sizes.push_back(doc.Word(at + 8));
    }
    return sizes;
}

// A table of messages at 20 times a second, each of entries of one kind.
void WriteMessages(Document& doc, int messages, int entriesEach, std::uint16_t kind = 3)
{
    // Only the rate, entry count, rate index, kind and channel are written; bus and identifier
    // stay zero. Two messages of two entries put headers at 0 and 32, and the untouched zero word
    // at 64 ends the table.
    std::int64_t at = 0;
    // Counts on across messages, so no channel is repeated in the table.
    std::int16_t id = 100;
    for (int m = 0; m < messages; ++m) {
        doc.SetWord(at, 20);
        doc.SetWord(at + 8, static_cast<std::uint16_t>(entriesEach));
        doc.SetWord(at + 10, 4);
        at += 16;
        for (int e = 0; e < entriesEach; ++e, at += 8) {
            doc.SetWord(at, kind);
            doc.SetWord(at + 4, static_cast<std::uint16_t>(id++));
        }
    }
}

} // namespace

TEST(PanelStudioChannels, AllZeroTableIsValidAndEmptyAndWritingNothingKeepsItZero)
{
    Document doc;
    CPanelStudioChannels model(doc);
    EXPECT_TRUE(model.IsRssConfigValid());
    EXPECT_EQ(model.GetChannelCount(), 0u);
    EXPECT_EQ(model.GetCanBus(), 0);
    EXPECT_EQ(model.GetCrc(), 0u);

    // Leaves a stray word in the table to show that writing an empty list clears all 4800 bytes,
    // and that the chosen bus leaves no trace either.
    doc.SetWord(100, 0xFFFF);
    model.SetCanBus(3);
    model.WriteRssConfig();
    EXPECT_EQ(doc.Table(), std::vector<std::uint8_t>(4800, 0));
}

// Pins the whole table word by word. The channel at rate index 3 is added first yet comes out
// after those at index 4, because faster messages are written first.
TEST(PanelStudioChannels, WritesTheGoldenTable)
{
    Document doc;
    CPanelStudioChannels model(doc);
    model.SetCanBus(1);
    model.AddChannel(kThrottle, 3);
    model.AddChannel(kBatteryVolts, 4);
    model.AddChannel(kEngineSpeed, 4);
    model.AddChannel(kOilTemp, 4);
    model.WriteRssConfig();

    std::int64_t at = 0;
    // Rate index 4 stands for 20 times a second and index 3 for 10. The identifier is 0x1D220001
    // from the reserved range with bit 31 set as well.
    at = ExpectMessage(doc, at, 20, 1, 0x9D220001, 4,
                       {{3, 0, 0, kBatteryVolts, 0}, {3, 2, 0, kEngineSpeed, 0}, {3, 4, 0, kOilTemp, 0}});
    at = ExpectMessage(doc, at, 10, 1, 0x9D220002, 3, {{3, 0, 0, kThrottle, 0}});
    // Three messages share one identifier and differ only in the offset of their single entry.
    for (std::uint16_t offset : {0, 1, 2})
        at = ExpectMessage(doc, at, 20, 1, 0x9D220003, 4, {{6, offset, 0, 0, 0}});
    for (std::uint16_t offset : {0, 1, 2})
        at = ExpectMessage(doc, at, 20, 1, 0x9D220004, 4, {{6, offset, 1, 0, 0}});
    at = ExpectMessage(doc, at, 20, 1, 0x9D220005, 4, {{7, 0, 0, 0, 0}, {7, 0, 1, 0, 0}});
    // 40 bytes for the three-channel message, 24 for the one-channel message, six times 24 for the
    // single entries and 32 for the last pair make 240.
    ASSERT_EQ(at, 240);
    // Half the bytes written before the CRC message, as loggers check it.
    const std::uint32_t crc = CalcCrc32(doc.GetImage() + kPanel, 120);
    // The checksum travels in the entry's last two words, high half first. Its message comes last,
    // as it can be computed only when the bytes before it are in place.
    at = ExpectMessage(doc, at, 1, 1, 0x9D220000, 0,
                       {{8, 0, 0, static_cast<std::uint16_t>(crc >> 16), static_cast<std::uint16_t>(crc & 0xFFFF)}});
    EXPECT_EQ(at, 264);
    EXPECT_EQ(model.GetCrc(), crc);
    const std::vector<std::uint8_t> table = doc.Table();
    EXPECT_EQ(std::count(table.begin() + 264, table.end(), 0), 4800 - 264);
}

// A message carries at most 8 bytes. Four 16-bit channels fill one, so a fifth opens another; two
// 32-bit channels fill one, so a third does. One 32-bit and two 16-bit channels make 4 + 2 + 2 = 8
// and share a message in either order. The unlisted channel takes up room like the others.
TEST(PanelStudioChannels, PacksChannelsIntoEightByteMessages)
{
    struct Case {
        const char* Name;
        std::vector<std::int16_t> Channels;
        std::vector<int> Sizes;
    };
    const std::vector<Case> cases = {
        {"five 16-bit", {kBatteryVolts, kThrottle, kEngineSpeed, kOilTemp, kUnlisted}, {4, 1}},
        {"three 32-bit", {kRunTime, kLapTime, kLapSpeed}, {2, 1}},
        {"one 32-bit first", {kRunTime, kBatteryVolts, kThrottle}, {3}},
        {"one 32-bit between", {kBatteryVolts, kRunTime, kThrottle}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Document doc;
        doc.Make32Bit();
        CPanelStudioChannels model(doc);
        // One rate for all of them, so only the size can split the messages.
        for (std::int16_t id : c.Channels)
            model.AddChannel(id, 2);
        model.WriteRssConfig();
        EXPECT_EQ(ChannelMessageSizes(doc), c.Sizes);
    }

    Document doc;
    doc.Make32Bit();
    CPanelStudioChannels model(doc);
    model.AddChannel(kBatteryVolts, 2);
    model.AddChannel(kRunTime, 2);
    model.AddChannel(kThrottle, 2);
    model.WriteRssConfig();
    // Offsets are in bytes and follow the widths: 0, then 0 + 2 = 2, then 2 + 4 = 6. A 32-bit
    // channel is not moved to a multiple of four.
    ExpectMessage(doc, 0, 5, 0, 0x9D220001, 2,
                  {{3, 0, 0, kBatteryVolts, 0}, {5, 2, 0, kRunTime, 0}, {3, 6, 0, kThrottle, 0}});
}

// The first model is gone before the second one is built, so everything read comes from the table.
TEST(PanelStudioChannels, ReadsBackWhatItWrote)
{
    Document doc;
    doc.Make32Bit();
    {
        CPanelStudioChannels model(doc);
        model.SetCanBus(5);
        model.AddChannel(kBatteryVolts, 0);
        model.AddChannel(kRunTime, 4);
        model.AddChannel(kThrottle, 2);
        model.AddChannel(kEngineSpeed, 4);
        model.WriteRssConfig();
    }
    CPanelStudioChannels model(doc);
    EXPECT_TRUE(model.IsRssConfigValid());
    EXPECT_EQ(model.GetCanBus(), 5);
    std::vector<std::pair<std::int16_t, std::int16_t>> read;
    for (unsigned i = 0; i < model.GetChannelCount(); ++i)
        read.emplace_back(model.GetChannel(i)->GetChannelId(), model.GetChannel(i)->GetRate());
    // Fastest rate first; at equal rates the order of adding is kept, so kRunTime stays ahead of
    // kEngineSpeed. Rate index 0 is a valid rate and not an empty mark.
    const std::vector<std::pair<std::int16_t, std::int16_t>> sorted = {
        {kRunTime, 4}, {kEngineSpeed, 4}, {kThrottle, 2}, {kBatteryVolts, 0}};
    EXPECT_EQ(read, sorted);
    const std::uint32_t written = model.GetCrc();
    EXPECT_NE(written, 0u);
    // Writing an unchanged list again must give the same bytes, or the checksum would change with
    // each save.
    model.WriteRssConfig();
    EXPECT_EQ(model.GetCrc(), written);
}

TEST(PanelStudioChannels, TwoHundredChannelsReadBackValidInsideTheReservedRange)
{
    Document doc;
    {
        CPanelStudioChannels model(doc);
        // Spreads the channels evenly, 40 at each of the five rate indexes.
        for (int i = 0; i < 200; ++i)
            model.AddChannel(static_cast<std::int16_t>(3000 + i), static_cast<std::int16_t>(i % 5));
        model.WriteRssConfig();
    }
    std::uint32_t highest = 0;
    // The high word is widened before the shift; as a plain int, 0x9D22 shifted by 16 would
    // overflow.
    for (std::int64_t at = 0; doc.Word(at) != 0; at += 16 + 8 * doc.Word(at + 8))
        highest = std::max(highest, (std::uint32_t {doc.Word(at + 4)} << 16) | doc.Word(at + 6));
    // The range runs up to 0x1D2200C7, which is 199 above its first identifier, so 108 leaves room
    // to spare.
    EXPECT_LE(highest, 0x9D220000u + 108);

    CPanelStudioChannels model(doc);
    EXPECT_TRUE(model.IsRssConfigValid());
    EXPECT_EQ(model.GetChannelCount(), 200u);
}

TEST(PanelStudioChannels, DamageMakesTheTableInvalidAndKeepsWhatWasRead)
{
    struct Case {
        const char* Name;
        std::function<void(Document&)> Damage;
        // How many channels were read before the damage was met; these stay in the model although
        // the table is invalid.
        unsigned ChannelsKept;
    };
    // With two entries a message takes 32 bytes, so 32 + 10 is the second message's rate index; 0
    // to 4 are accepted. 200 messages of 24 bytes fill all 4800, leaving no room for the end. 51
    // times 4 is 204 channels, of which 200 are kept. With one entry the second header is at 24,
    // and 600 entries need 4800 bytes on their own. 150 messages of 32 bytes put the next header
    // at 4800, and kind 6 adds no channels.
    const std::vector<Case> cases = {
        {"rate index 5", [](Document& d) { WriteMessages(d, 2, 2); d.SetWord(32 + 10, 5); }, 2},
        {"rate index -1", [](Document& d) { WriteMessages(d, 2, 2); d.SetWord(32 + 10, 0xFFFF); }, 2},
        {"no end in 200 headers", [](Document& d) { WriteMessages(d, 200, 1); }, 200},
        {"more than 200 channels", [](Document& d) { WriteMessages(d, 51, 4); }, 200},
        {"entries past the table", [](Document& d) { WriteMessages(d, 2, 1); d.SetWord(24 + 8, 600); }, 1},
        {"next header past the table", [](Document& d) { WriteMessages(d, 150, 2, 6); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Document doc;
        // Must come before the model, which reads the table as it is constructed.
        c.Damage(doc);
        CPanelStudioChannels model(doc);
        EXPECT_FALSE(model.IsRssConfigValid());
        EXPECT_EQ(model.GetChannelCount(), c.ChannelsKept);
    }
}

// A clash needs all of these together: the model has channels, the template uses extended
// identifiers, it is on the model's bus and its base lies in the range. Each case that does not
// clash changes just one of them.
TEST(PanelStudioChannels, ReservedRangeClashesOnlyInsideItOnTheModelsBus)
{
    using namespace helper_layout;
    // 0xC7 is 199, so the range holds 200 identifiers, both ends included.
    EXPECT_EQ(GetReservedCanIdFirst(), 0x1D220000u);
    EXPECT_EQ(GetReservedCanIdLast(), 0x1D2200C7u);

    struct Case {
        const char* Name;
        std::uint32_t Base;
        std::int16_t Extended;
        std::int16_t TemplateBus;
        bool WithChannels;
        bool Clash;
    };
    const std::vector<Case> cases = {
        {"last reserved", 0x1D2200C7, 1, 1, true, true},
        {"first reserved", 0x1D220000, 1, 1, true, true},
        {"past the range", 0x1D2200C8, 1, 1, true, false},
        {"another bus", 0x1D2200C7, 1, 2, true, false},
        {"standard identifier", 0x1D2200C7, 0, 1, true, false},
        {"no channels", 0x1D2200C7, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Document doc;
        doc.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            // Fills the eighth template, so the check has to look beyond the first one.
            std::uint8_t* templ = written.data() + function_sections::kCanTemplatesOffset + 7 * kCanTemplateBytes;
            WriteImageInt16(templ, kCanExtendedOffset, c.Extended);
            // The base address is stored in two halves: 0x1D2200C7 goes in as 0x1D22 here and
            // 0x00C7 at kCanBaseAddressOffset.
            WriteImageInt16(templ, 7886, static_cast<std::int16_t>(c.Base >> 16));
            WriteImageInt16(templ, kCanBaseAddressOffset, static_cast<std::int16_t>(c.Base & 0xFFFF));
            WriteImageInt16(templ, kCanBusOffset, c.TemplateBus);
            SetFixedFieldText(reinterpret_cast<char*>(templ + kCanNameOffset), kCanNameBytes, "Dash Link");
            CPanelStudioChannels model(doc);
            model.SetCanBus(1);
            if (c.WithChannels)
                model.AddChannel(kThrottle, 4);
            kvrtest::ScriptedPrompts prompts;
            // An answer is queued only where a message is expected.
            if (c.Clash)
                prompts.Then(IDOK);
            EXPECT_EQ(model.CheckReservedRange(), c.Clash);
            // Leaves only the lambda, so the loop goes on to the next case. What follows reads the
            // last prompt, which exists only after a clash.
            if (!c.Clash)
                return;
            const PromptRequest& shown = prompts.Last();
            EXPECT_EQ(shown.Caption, QStringLiteral("Panel Studio Configuration"));
            EXPECT_EQ(shown.Flags & MB_ICONMASK, MB_ICONWARNING);
            char base[12];
            // Eight digits and the terminator need 9 of the 12 characters.
            std::snprintf(base, sizeof base, "%08X", c.Base);
            EXPECT_EQ(shown.Text,
                      QStringLiteral("The extended CAN address range 0x1D220000 to 0x1D2200C7 on CAN bus 1 is reserved for "
                                     "use in the Panel Studio configuration.\r\nThe base address 0x")
                          + QString::fromLatin1(base)
                          + QStringLiteral(" is already used by the Dash Link communication setup template.\r\n\r\n"
                                           "The Panel Studio configuration can not be saved."));
        });
    }

    Document doc;
    CPanelStudioChannels model(doc);
    model.SetCanBus(2);
    // Identifiers are accepted with bit 31 set, as the table stores them: 0x9D220005 counts as
    // 0x1D220005. The bus must match the model's, and 0x1D21FFFF lies just below the range.
    EXPECT_TRUE(model.IsReservedCanId(2, 0x9D220005));
    EXPECT_FALSE(model.IsReservedCanId(1, 0x9D220005));
    EXPECT_FALSE(model.IsReservedCanId(2, 0x1D21FFFF));
}

TEST(PanelStudioChannels, RepeatedChannelIsReportedByName)
{
    Document doc;
    CPanelStudioChannels model(doc);
    model.AddChannel(kThrottle, 4);
    model.AddChannel(kOilTemp, 4);
    EXPECT_FALSE(model.CheckDuplicateChannels());
    // The same channel at another rate still counts as repeated.
    model.AddChannel(kOilTemp, 1);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_TRUE(model.CheckDuplicateChannels());
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The Oil Temp (Pre) channel cannot be added to the configuration more than once."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Panel Studio Configuration"));

    // Takes the repeated entry out again, so that the unlisted pair is the only duplicate left for
    // the second check.
    model.RemoveChannelAt(2, true);
    model.AddChannel(kUnlisted, 1);
    model.AddChannel(kUnlisted, 2);
    prompts.Then(IDOK);
    EXPECT_TRUE(model.CheckDuplicateChannels());
    // A channel that the dictionary lacks has no name of its own, so the message uses the
    // placeholder text.
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The Channel Not Found channel cannot be added to the configuration more than once."));
}

TEST(PanelStudioChannels, RateTablesAreTheFixedOnes)
{
    // The second and third texts are for a tenth and a hundredth of the rate: 25 gives 2.5 a
    // second and then once in 4 seconds. The order is not ascending, and the position is what
    // counts, because messages store the index: index 4 must stay 20.
    const std::array<std::tuple<int, const char*, const char*, const char*>, 16> expected = {{
        {1, "once/second", "once/10 seconds", "once/100 seconds"},
        {2, "twice/second", "once/5 seconds", "once/50 seconds"},
        {5, "5 times/second", "once/2 seconds", "once/20 seconds"},
        {10, "10 times/second", "once/second", "once/10 seconds"},
        {20, "20 times/second", "twice/second", "once/5 seconds"},
        {50, "50 times/second", "5 times/second", "once/2 seconds"},
        {100, "100 times/second", "10 times/second", "once/second"},
        {200, "200 times/second", "20 times/second", "twice/second"},
        {500, "500 times/second", "50 times/second", "5 times/second"},
        {1000, "1000 times/second", "100 times/second", "10 times/second"},
        {25, "25 times/second", "2.5 times/second", "once/4 seconds"},
        {250, "250 times/second", "25 times/second", "2.5 times/second"},
        {2500, "2500 times/second", "250 times/second", "25 times/second"},
        {5000, "5000 times/second", "500 times/second", "50 times/second"},
        {2000, "2000 times/second", "200 times/second", "20 times/second"},
        {4000, "4000 times/second", "400 times/second", "40 times/second"},
    }};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LOG_RATE_HZ[i], std::get<0>(expected[i]));
        // Compares the characters; the pointers would differ even for equal texts.
        EXPECT_STREQ(LOG_RATE_NAMES[i][0], std::get<1>(expected[i]));
        EXPECT_STREQ(LOG_RATE_NAMES[i][1], std::get<2>(expected[i]));
        EXPECT_STREQ(LOG_RATE_NAMES[i][2], std::get<3>(expected[i]));
    }
}

TEST(PanelStudioChannels, EditingTheList)
{
    Document doc;
    CPanelStudioChannels model(doc);
    CPanelStudioChannels::CChannel* first = model.AddChannel(kThrottle, 1);
    CPanelStudioChannels::CChannel* second = model.AddChannel(kOilTemp, 2);
    // Starts at a value that the search cannot give here, so the next check shows that the index
    // was really set.
    unsigned index = 9;
    EXPECT_TRUE(model.FindChannel(second, index));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(model.ContainsChannel(kOilTemp));
    model.RemoveChannel(first, false);
    EXPECT_EQ(model.GetChannelCount(), 1u);
    // The later channel moves down to index 0 but remains the same object, so pointers to the
    // channels that are left stay valid.
    EXPECT_EQ(model.GetChannel(0), second);
    EXPECT_FALSE(model.FindChannel(first, index));
    delete first; // handed over by the remove without deleting
    // Deletes the remaining channel too, so second must not be used after this.
    model.DeleteAllChannels();
    EXPECT_FALSE(model.ContainsChannel(kOilTemp));
}
