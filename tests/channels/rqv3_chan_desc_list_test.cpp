/*
 * Checks the list of channel references that CRqv3ChanDescList builds by walking the sections of
 * an image. The fixture holds a zeroed image and a list; a test pokes words or text at section
 * offsets, calls Build, then looks references up by text, position or ident. References take their
 * state from the image when asked, so some tests poke again after Build and expect a new answer
 * without a rebuild. Mode names and the counts of telemetry groups and panel items shape the walk
 * itself and are poked before Build.
 */
#include "channels/references/image_sections.h"
#include "channels/references/rqv3_chan_desc_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace is = image_sections;

// The section walk alone, over an image of its own.
class CSectionsList : public CRqv3ChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override { return std::make_unique<CSectionsList>(); }
    void Build(const std::uint8_t* image, std::size_t size) { BuildSections(image, size); }
};

// Each test starts from a zero-filled image of full size, so a word it does not poke reads as 0.
// References go on reading m_image after Build, so the vector must not be resized or replaced
// while m_list is in use.
class Rqv3ChanDescListTest : public ::testing::Test {
protected:
    Rqv3ChanDescListTest() : m_image(is::kImageSize, 0) {}

    void Build() { m_list.Build(m_image.data(), m_image.size()); }
    void Poke(std::int32_t offset, std::int16_t value)
    {
        SetImageWord(m_image, offset, value);
    }
    // Copies the text without its terminator; the zero fill after it ends the name. The caller
    // keeps offset plus length inside the image.
    void PokeText(std::int32_t offset, const char* text) { std::memcpy(&m_image[offset], text, std::strlen(text)); }

    const std::vector<CCfgChanDesc>& Descs() const { return m_list.GetDescs(); }

    // Index of the first reference with that text; -1 when none has it.
    std::ptrdiff_t IndexOf(const std::string& text) const
    {
        const auto& descs = Descs();
        auto it = std::find_if(descs.begin(), descs.end(),
                               [&](const CCfgChanDesc& d) { return d.GetDescription() == text; });
        return it == descs.end() ? -1 : it - descs.begin();
    }
    // The pointers lead into the list's own vector, in walk order, and are good only until the
    // next Build.
    std::vector<const CCfgChanDesc*> WithText(const std::string& text) const
    {
        std::vector<const CCfgChanDesc*> found;
        for (const CCfgChanDesc& d : Descs()) {
            if (d.GetDescription() == text)
                found.push_back(&d);
        }
        return found;
    }
    std::vector<const CCfgChanDesc*> WithPrefix(const std::string& prefix) const
    {
        std::vector<const CCfgChanDesc*> found;
        for (const CCfgChanDesc& d : Descs()) {
            if (d.GetDescription().compare(0, prefix.size(), prefix) == 0)
                found.push_back(&d);
        }
        return found;
    }

    std::vector<std::uint8_t> m_image;
    CSectionsList m_list;
};

// Offset of CAN block k, counted from 1. The four rs232 blocks of 8052 bytes come first and take
// 32208 bytes, so block 1 starts there and block 64 at 32208 + 8044 * 63 = 538980 into the
// section.
std::int32_t CanBlock(int k)
{
    return is::kComms + 32208 + 8044 * (k - 1);
}

TEST_F(Rqv3ChanDescListTest, ZeroedImageGivesEveryFixedReferenceNoneValid)
{
    Build();
    ASSERT_EQ(Descs().size(), CRqv3ChanDescList::kFixedReferenceCount);
    EXPECT_EQ(Descs().size(), 76705u);

    std::size_t comms = 0;
    std::size_t live = 0;
    for (const CCfgChanDesc& d : Descs()) {
        EXPECT_FALSE(d.IsActiveOutput()) << d.GetDescription();
        EXPECT_FALSE(d.IsActiveInput()) << d.GetDescription();
        // A reference is a pair of words: the ident and, two bytes on, the index.
        EXPECT_EQ(d.GetIndexOffset(), d.GetIdentOffset() + 2);
        EXPECT_EQ(d.GetOwner(), &m_list);
        // Picks out the comms section by address. Its 68 blocks give 1024 channel references and
        // one diagnostic channel each, 69700 in all; 256 telemetry channels, 4 transmission
        // controls and 18 CAN bus outputs bring that to 69978.
        if (d.GetIdentOffset() >= is::kComms && d.GetIdentOffset() < is::kDisplay)
            ++comms;
        if (d.IsEnabled())
            ++live;
    }
    EXPECT_EQ(comms, CRqv3ChanDescList::kCommsReferenceCount);
    EXPECT_EQ(comms, 69978u);
    // Mode word 0 everywhere: the message-type layout of each of the 68
    // comms blocks is not live.
    EXPECT_EQ(live, 76705u - 68u * 512u);
}

// Keys the live references by offset in a sorted map, so a shared record shows as a failed insert
// and an overlap as neighbours less than 4 bytes apart.
TEST_F(Rqv3ChanDescListTest, LiveReferencesNeverShareOrOverlapTheirRecords)
{
    Build();
    std::map<std::int32_t, const CCfgChanDesc*> byOffset;
    for (const CCfgChanDesc& d : Descs()) {
        ASSERT_GE(d.GetIdentOffset(), 0);
        ASSERT_LE(static_cast<std::size_t>(d.GetIdentOffset()) + 4, m_image.size()) << d.GetDescription();
        // The two layouts of a comms block lie over the same bytes, so references of the layout
        // that is not live are left out; with them the check would fail.
        if (!d.IsEnabled())
            continue;
        auto [it, added] = byOffset.emplace(d.GetIdentOffset(), &d);
        EXPECT_TRUE(added) << d.GetDescription() << " and " << it->second->GetDescription();
    }
    // Starts one record before offset 0, so that a first reference at 0 passes with a distance of
    // 4.
    std::int32_t previous = -4;
    std::string previousText;
    for (const auto& [offset, desc] : byOffset) {
        EXPECT_GE(offset - previous, 4) << previousText << " and " << desc->GetDescription();
        previous = offset;
        previousText = desc->GetDescription();
    }
}

// How a reference is expected to behave. CommsOut is an output with a suppress word 20 bytes on,
// Logged has a third word 8 bytes on, and Aux stands for three inputs that share one text and one
// qualifier word.
enum class Kind { Out, In, CommsOut, Logged, Aux, Telemetry };

struct ReferenceCase {
    std::int32_t offset;
    const char* text;
    Kind kind;
};

TEST_F(Rqv3ChanDescListTest, ReferencesHaveTheirTextsKindsAndOffsets)
{
    const std::int32_t display = is::kDisplay;
    // Many rows aim at a late item, where a wrong base or stride would show. For alarm 48
    // condition 6 second source that is 47 alarms of 242 bytes, 4 bytes to the conditions, 5
    // conditions of 28 bytes and 4 more for the second source. KVR connections and pins count from
    // 0, so their multipliers equal the numbers in the text. Trailing and double spaces belong to
    // the texts, as the lookup wants an exact match.
    const ReferenceCase cases[] = {
        {is::kAlarms + 11622, "alarm warning channel", Kind::Out},
        {is::kAlarms + 242 * 2, "alarm 3 output channel", Kind::Out},
        {is::kAlarms + 242 * 47 + 4 + 28 * 5 + 4, "alarm 48 condition 6 second source", Kind::In},
        {is::kShiftLights + 16 + 28, "up shift light 8", Kind::Out},
        {is::kRunningMinMax + 132 * 29 + 4, "running min/max item 30", Kind::Out},
        {is::kRunningMinMax + 136 * 39 + 4090, "telltale 40 reset", Kind::In},
        {is::kComms + 2, "rs232 comms 1 channel 1", Kind::CommsOut},
        {is::kComms + 2 + 22, "rs232 comms 1 source channel 1", Kind::In},
        {is::kComms + 8052 * 3 + 7904, "rs232 comms 4 diagnostic channel", Kind::Out},
        {CanBlock(64) + 2 + 480 * 15 + 30 * 15, "can comms 64 message type 16 channel 16", Kind::CommsOut},
        {CanBlock(64) + 2 + 480 * 15 + 30 * 15 + 22, "can comms 64 message type 16 source channel 16", Kind::In},
        {CanBlock(64) + 7890, "can comms 64 diagnostic channel", Kind::Out},
        {is::kComms + 547026 + 4 * 127, "real time telemetry channel 128", Kind::Telemetry},
        {is::kComms + 547540, "end of lap telemetry channel 1", Kind::Telemetry},
        {is::kComms + 8052 * 3 + 7900, "rs232 comms 4 transmission control", Kind::In},
        {is::kComms + 556556, "CAN Bus 0 RX Error Count", Kind::Out},
        {is::kComms + 556580 + 20, "CAN Bus 5 TX Error Count", Kind::Out},
        {is::kComms + 556604 + 20, "CAN Bus 5 Utilization", Kind::Out},
        {display + 17840, "display mode output", Kind::Out},
        {display + 17848, "backlight brightness", Kind::In},
        {display + 4860, "RACE mode Top display Default message ", Kind::In},
        {display + 5700 * 2 + 204 * 2 + 66 * 2 + 4896, "WARMUP mode Right display Override 2 show when", Kind::In},
        {display + 5700 + 190, "PRACTICE mode message display default line channel 1", Kind::In},
        {display + 5700 * 2 + 192 * 19 + 124 + 190, "WARMUP mode message display line 20 channel 3", Kind::In},
        {display + 612 + 124 + 4034, "RACE mode message display override line 4 channel 3", Kind::In},
        {display + 612 + 4230, "RACE mode message display override 4 show when channel", Kind::In},
        {display + 17364, "display RACE mode condition  1 first source", Kind::In},
        {display + 17364 + 228 + 84 + 4, "display WARMUP mode condition  4 second source", Kind::In},
        {display + 17706 + 84, "display analysis mode condition  4 first source", Kind::In},
        {is::kEngineLogs + 714 + 12, "engine log engine hours output 4", Kind::Out},
        {is::kEngineLogs + 174 * 3 + 140, "engine log 4 condition 6 first source", Kind::In},
        {is::kDiagnosticLogs + 1474, "diagnostic log RPM channel", Kind::In},
        {is::kSpeeds + 270 + 56 + 4, "distance: missed beacon correction condition 3 second source", Kind::In},
        {is::kFuelPrediction + 12, "fuel prediction: laps remaining (by laps/tank)", Kind::Out},
        {is::kFuelPrediction + 216, "fuel prediction: Total Fuel Used", Kind::Out},
        {is::kTimers + 268 * 19 + 118 + 84, "timer 20 stop condition 4 first source", Kind::In},
        {is::kLaps + 138 + 198 + 140 + 4, "lap counter 2 preset condition 6 second source", Kind::In},
        {is::kLaps + 538, "GPS beacon point generator input", Kind::In},
        {is::kGearDetection + 4, "gear rpm source", Kind::In},
        {is::kAuxTables + 918 * 15, "aux. 3d table 20x20 16", Kind::Out},
        {is::kAuxTables + 14692 + 106 * 15, "auxiliary 2d table 16", Kind::In},
        {is::kAuxOutputs + 640 + 280, "expander 2 auxiliary output 8", Kind::Aux},
        {is::kUserConditions + 234 * 49 + 226, "user condition 50 output channel", Kind::Out},
        {is::kLapGainLoss + 34, "lap gain loss lap time reset source", Kind::In},
        {is::kChannelMaths + 178 * 49 + 84 + 4, "channel maths 50 condition 4 second source", Kind::In},
        {is::kConstants + 12 * 39, "constant channel 40", Kind::Out},
        {is::kPidControllers + 114 * 3 + 74, "pid controller 4 d component run channel", Kind::In},
        {is::kBitCombine + 72 * 15 + 60, "bit combine 16 input channel 16", Kind::In},
        {is::kPreserved + 100 * 35 + 86, "preserve channel 36", Kind::In},
        {is::kShiftLightModules + 1068 * 3 + 12 + 32 * 31, "shift light module 4 pattern 32 on", Kind::In},
        {is::kShiftLightModules + 1068 * 3 + 8, "shift light module 4 active pattern", Kind::Out},
        {is::kLogging + 19886, "usb busy", Kind::Out},
        {is::kLogging + 340 + 18 * 999, "normal logging channel 1000", Kind::Logged},
        {is::kLogging + 18356 + 18 * 49, "fastest logging channel 50", Kind::Logged},
        {is::kExpanderBlocks + 12764, "KVR Connection 0 diagnostic channel", Kind::Out},
        {is::kExpanderBlocks + 12768 * 7 + 220 * 56 + 200, "KVR Connection 7 Pin 56", Kind::Out},
        {is::kExpanderBlocks + 12768 * 7 + 220 * 56 + 232, "KVR Connection 7 Pin 56 Reference", Kind::In},
    };
    Build();
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<const CCfgChanDesc*> found = WithText(c.text);
        // One auxiliary output gives three references under the same text; the other texts in the
        // table must be unique in the list.
        const std::size_t expected = c.kind == Kind::Aux ? 3 : 1;
        ASSERT_EQ(found.size(), expected);
        const CCfgChanDesc& d = *found[0];
        EXPECT_EQ(d.GetIdentOffset(), c.offset);
        EXPECT_EQ(d.IsOutput(), c.kind == Kind::Out || c.kind == Kind::CommsOut);
        EXPECT_EQ(d.IsLogged(), c.kind == Kind::Logged);
        EXPECT_EQ(d.IsTelemetry(), c.kind == Kind::Telemetry);
        EXPECT_EQ(d.GetSuppressOffset(), c.kind == Kind::CommsOut ? c.offset + 20 : 0);
        EXPECT_EQ(d.GetThirdOffset(), c.kind == Kind::Logged ? c.offset + 8 : 0);
        if (c.kind == Kind::Aux) {
            const std::int32_t at[] = {0, 10, 24};
            // The three come in walk order, at 0, 10 and 24 bytes, and share the qualifier word at
            // 22.
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(found[i]->GetIdentOffset(), c.offset + at[i]);
                EXPECT_EQ(found[i]->GetQualifierOffset(), c.offset + 22);
                EXPECT_TRUE(found[i]->IsInput());
            }
        } else {
            EXPECT_EQ(d.GetQualifierOffset(), 0);
        }
        // Only the two layouts of a comms block's channel list are guarded.
        const std::string text = c.text;
        // rfind from position 0 looks only at the start of the text. A block's diagnostic channel
        // and transmission control have the same prefix but carry no enable word, so they are
        // taken out again.
        const bool guarded = (text.rfind("rs232 comms ", 0) == 0 || text.rfind("can comms ", 0) == 0) &&
                             text.find("diagnostic") == std::string::npos &&
                             text.find("transmission") == std::string::npos;
        EXPECT_EQ(d.GetEnableOffset() != 0, guarded);
    }
    // Texts that appear twice in the walk.
    EXPECT_EQ(WithText("speed min/max item 1").size(), 2u);
    ASSERT_EQ(WithText("auxiliary 3d table 16").size(), 2u);
    EXPECT_EQ(WithText("auxiliary 3d table 16")[1]->GetIdentOffset(), is::kAuxTables + 918 * 15 + 56);
}

TEST_F(Rqv3ChanDescListTest, SectionsAndRecordsFollowTheWalkOrder)
{
    Build();
    const char* const sectionStarts[] = {
        "alarm warning channel", "up shift high rpm", "running min/max item 1", "rs232 comms 1 channel 1",
        "real time telemetry channel 1", "CAN Bus 5 Utilization", "display mode output",
        "engine log engine hours output 1", "diagnostic log engine hours output", "drive speed output",
        "fuel prediction: fuel remaining", "timer 1", "lap time output", "gear detection output",
        "aux. 3d table 20x20 1", "auxiliary output 1", "user condition 1 output channel",
        "lap gain loss running difference", "channel maths 1 result channel", "constant channel 1",
        "pid controller 1 output channel", "bit combine 1 output channel", "preserve 1 condition 1 first source",
        "shift light module 1 brightness channel", "log time remaining", "KVR Connection 0 diagnostic channel",
    };
    std::ptrdiff_t previous = -1;
    for (const char* text : sectionStarts) {
        // A missing text gives -1, which cannot exceed previous and so fails the check too.
        const std::ptrdiff_t index = IndexOf(text);
        EXPECT_GT(index, previous) << text;
        previous = index;
    }
    EXPECT_EQ(Descs().front().GetDescription(), "alarm warning channel");
    EXPECT_EQ(Descs().back().GetDescription(), "KVR Connection 7 Pin 56 Reference");

    // Rows listed together go record by record.
    const std::pair<const char*, const char*> adjacent[] = {
        {"alarm warning channel", "alarm 1 output channel"},
        {"alarm 1 value channel", "alarm 1 condition 1 first source"},
        {"alarm 1 condition 6 second source", "alarm 2 value channel"},
        {"rs232 comms 1 channel 1", "rs232 comms 1 source channel 1"},
        {"rs232 comms 1 source channel 256", "rs232 comms 1 message type 1 channel 1"},
        {"rs232 comms 1 message type 16 source channel 16", "rs232 comms 1 diagnostic channel"},
        {"end of lap telemetry channel 128", "rs232 comms 1 transmission control"},
        {"RACE mode bar graph limit channel", "RACE mode Top display Default message "},
        {"RACE mode Top display Default message ", "RACE mode Top display Default show when"},
        {"RACE mode Top display Default show when", "RACE mode Top display Override 1 message "},
        {"RACE mode Right display Override 2 show when", "RACE mode message display default line channel 1"},
        {"RACE mode message display default line channel 3", "RACE mode message display line 2 channel 1"},
        {"RACE mode message display override line 1 channel 3", "RACE mode message display override 1 show when channel"},
        {"RACE mode message display override 4 show when channel", "PRACTICE mode centre numeric display"},
        {"display RACE mode condition  4 second source", "display PRACTICE mode condition  1 first source"},
        {"timer 1 start condition 4 second source", "timer 1 stop condition 1 first source"},
        {"channel maths 1 result channel", "channel maths 1 output channel"},
        {"channel maths 1 source channel 2", "channel maths 1 condition 1 first source"},
        {"pid controller 1 d component output channel", "pid controller 2 output channel"},
        {"shift light module 1 pattern 32 on", "shift light module 2 brightness channel"},
        {"fastest logging channel 50", "KVR Connection 0 diagnostic channel"},
        {"KVR Connection 0 Pin 0", "KVR Connection 0 Pin 0 Reference"},
        {"KVR Connection 0 Pin 56 Reference", "KVR Connection 1 diagnostic channel"},
    };
    for (const auto& [first, second] : adjacent) {
        const std::ptrdiff_t index = IndexOf(first);
        // The two asserts keep index + 1 inside the list. IndexOf gives the first match, so a text
        // that occurs twice is checked at its first place only.
        ASSERT_GE(index, 0) << first;
        ASSERT_LT(static_cast<std::size_t>(index + 1), Descs().size());
        EXPECT_EQ(Descs()[index + 1].GetDescription(), second) << "after " << first;
    }
}

// A comms block holds its channels in one of two layouts over the same bytes, a flat list of 256
// or 16 message types of 16 channels, and its mode word says which is live: 0 for the list, 1 for
// the message types.
TEST_F(Rqv3ChanDescListTest, CommsModeWordChoosesTheLiveLayoutOfItsOwnBlock)
{
    const std::int32_t list = CanBlock(5) + 2;
    // The first channel's record is shared by both layouts.
    Poke(list, 7);
    Build();
    ASSERT_NE(m_list.Find(7), nullptr);
    EXPECT_EQ(m_list.Find(7)->GetDescription(), "can comms 5 channel 1");

    // The list's 256 records of 30 bytes end at 7680, and the mode word stands 4 bytes after that.
    Poke(list + 7684, 1);
    std::size_t listMode = 0;
    std::size_t typeMode = 0;
    // The space that ends the prefix keeps blocks 50 to 59 out.
    for (const CCfgChanDesc* d : WithPrefix("can comms 5 ")) {
        if (d->GetDescription() == "can comms 5 diagnostic channel") {
            EXPECT_TRUE(d->IsEnabled());
            continue;
        }
        EXPECT_EQ(d->GetEnableOffset(), list + 7684);
        const bool messageType = d->GetDescription().find(" message type ") != std::string::npos;
        EXPECT_EQ(d->GetExpectedEnableValue(), messageType ? 1 : 0);
        EXPECT_EQ(d->IsEnabled(), messageType) << d->GetDescription();
        ++(messageType ? typeMode : listMode);
    }
    EXPECT_EQ(listMode, 512u);
    EXPECT_EQ(typeMode, 512u);
    // No rebuild: the references read the edited mode word.
    ASSERT_NE(m_list.Find(7), nullptr);
    EXPECT_EQ(m_list.Find(7)->GetDescription(), "can comms 5 message type 1 channel 1");
    // The other blocks keep their list layout.
    for (const CCfgChanDesc* d : WithPrefix("can comms 6 message type "))
        EXPECT_FALSE(d->IsEnabled());
    for (const CCfgChanDesc* d : WithPrefix("rs232 comms 1 message type "))
        EXPECT_FALSE(d->IsEnabled());
}

// A 30-byte record holds the output at 0, the word that suppresses it at 20 and the source channel
// at 22. A 1 in the suppress word turns Find(9) from the output to null without a rebuild.
TEST_F(Rqv3ChanDescListTest, CommsOutputCountsOnlyWhileItsWordTwentyBytesOnIsZero)
{
    const std::int32_t record = is::kComms + 8052 + 2 + 30 * 2; // rs232 comms 2 channel 3
    Poke(record, 9);
    Build();
    ASSERT_NE(m_list.Find(9), nullptr);
    EXPECT_EQ(m_list.Find(9)->GetDescription(), "rs232 comms 2 channel 3");
    Poke(record + 20, 1);
    EXPECT_EQ(m_list.Find(9), nullptr);
    // Its source channel is an input of its own and still reads its record.
    Poke(record + 22, 9);
    const std::vector<const CCfgChanDesc*> source = WithText("rs232 comms 2 source channel 3");
    ASSERT_EQ(source.size(), 1u);
    EXPECT_TRUE(source[0]->IsActiveInput());
}

TEST_F(Rqv3ChanDescListTest, StoredModeNamesReplaceTheDefaultsInEveryTextOfTheirMode)
{
    // The names go into the texts as the walk makes them, so they are poked before Build. The
    // second mode gets none and keeps PRACTICE.
    const std::int32_t nameField = is::kDisplay + is::kDisplayModeNameOffset;
    PokeText(nameField, "QUALI");
    // A name filling its 20 bytes has no terminator.
    PokeText(nameField + 5700 * 2, "ABCDEFGHIJKLMNOPQRST");
    // The byte just after the field. A read that ran on past 20 bytes would put a Z into the
    // texts, and the count for this name would be 0.
    m_image[nameField + 5700 * 2 + 20] = 'Z';
    Build();
    EXPECT_TRUE(WithPrefix("RACE").empty());
    EXPECT_EQ(WithPrefix("QUALI mode ").size(), 97u);
    EXPECT_EQ(WithPrefix("PRACTICE mode ").size(), 97u);
    EXPECT_EQ(WithPrefix("ABCDEFGHIJKLMNOPQRST mode ").size(), 97u);
    // Condition texts start with the word display, so the prefix counts above miss them.
    EXPECT_EQ(WithText("display QUALI mode condition  1 first source").size(), 1u);
    EXPECT_EQ(WithText("display PRACTICE mode condition  4 second source").size(), 1u);
    EXPECT_EQ(WithText("display ABCDEFGHIJKLMNOPQRST mode condition  2 first source").size(), 1u);
}

TEST(DisplayModeNameTest, StoredNameWhenAskedAndSetElseTheDefault)
{
    std::vector<std::uint8_t> display(is::kDisplayModeBytes * 3, 0);
    // Only mode 1 gets a stored name. The zero fill after its 10 characters ends it, and the empty
    // names of modes 0 and 2 lead to their defaults.
    std::memcpy(&display[is::kDisplayModeBytes + is::kDisplayModeNameOffset], "Qualifying", 10);
    struct Case {
        const std::uint8_t* section;
        int mode;
        bool useStored;
        const char* expected;
    };
    // A null section gives the default even when the stored name is asked for. Modes 3 and -1 give
    // an empty text; with mode 3 the name would lie past the end of display, so the mode has to be
    // checked before the section is read.
    const Case cases[] = {
        {display.data(), 0, true, "RACE"},          {display.data(), 1, true, "Qualifying"},
        {display.data(), 1, false, "PRACTICE"},     {display.data(), 2, true, "WARMUP"},
        {nullptr, 1, true, "PRACTICE"},             {display.data(), 3, true, ""},
        {display.data(), -1, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDisplayModeName(c.section, c.mode, c.useStored), c.expected) << c.mode;
}

TEST(ExpanderConfigBlocksTest, PointsAtTheFirstBlockAndNeverFails)
{
    std::vector<std::uint8_t> image(is::kImageSize);
    const std::uint8_t* blocks = nullptr;
    EXPECT_TRUE(GetExpanderConfigBlocks(image.data(), blocks));
    EXPECT_EQ(blocks, image.data() + 704404);
    // The result is true even for a null image, so a caller has to look at blocks, which is
    // overwritten with null here, and not at the return value.
    EXPECT_TRUE(GetExpanderConfigBlocks(nullptr, blocks));
    EXPECT_EQ(blocks, nullptr);
}

TEST_F(Rqv3ChanDescListTest, TelemetryGroupsAddOneChannelPerEntryCountedOverAllGroups)
{
    // A group is a 20-byte header with its entry count at 2, then entries of 8 bytes. Group 1
    // takes 20 + 2 * 8 = 36 bytes, the empty group 2 ends at 56, and the entry of group 3 is at 56
    // + 20 = 76. The group count is the word at 548452.
    const std::int32_t table = is::kComms + 548548;
    Poke(is::kComms + 548452, 3);
    Poke(table + 2, 2);       // group 1: two entries
    Poke(table + 36 + 2, 0);  // group 2: none; group 3's header follows at once
    Poke(table + 56 + 2, 1);  // group 3: one entry
    Poke(table + 84 + 2, 50); // a fourth header, beyond the count: not read
    Build();
    EXPECT_EQ(Descs().size(), CRqv3ChanDescList::kFixedReferenceCount + 3);
    // Found by position, because the added texts repeat those of the fixed channels 1 to 128 and a
    // lookup by text would meet the fixed ones first.
    const std::ptrdiff_t first = IndexOf("end of lap telemetry channel 128") + 1;
    const std::int32_t offsets[] = {table + 20, table + 28, table + 76};
    for (int n = 0; n < 3; ++n) {
        const CCfgChanDesc& d = Descs()[first + n];
        EXPECT_EQ(d.GetDescription(), "real time telemetry channel " + std::to_string(n + 1));
        EXPECT_EQ(d.GetIdentOffset(), offsets[n]);
        EXPECT_TRUE(d.IsTelemetry());
        EXPECT_TRUE(d.IsInput());
    }
    EXPECT_EQ(Descs()[first + 3].GetDescription(), "rs232 comms 1 transmission control");
}

TEST_F(Rqv3ChanDescListTest, TelemetryCountsFromTheImageStopAtThePacketTable)
{
    const std::int32_t table = is::kComms + 548548;
    // Both counts are stored as 0xFFFF, far more than the table can hold, so the walk has to stop
    // by the table's size.
    Poke(is::kComms + 548452, -1);
    Poke(table + 2, -1);
    Build();
    // One header, then as many 8-byte entries as the 7,520-byte table holds.
    constexpr int kFitting = (7520 - 20) / 8;
    // 7500 / 8 rounds down to 937. The last entry starts at 20 + 8 * 936 = 7508 and ends at 7516,
    // and the 4 bytes left take neither an entry nor a header. As 937 is above the fixed 128, its
    // text occurs once.
    EXPECT_EQ(Descs().size(), CRqv3ChanDescList::kFixedReferenceCount + kFitting);
    const std::vector<const CCfgChanDesc*> last = WithText("real time telemetry channel " + std::to_string(kFitting));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]->GetIdentOffset(), table + 20 + 8 * (kFitting - 1));
    EXPECT_LE(last[0]->GetIdentOffset() + 8, table + 7520);
}

TEST_F(Rqv3ChanDescListTest, PanelStudioItemsOfKindThreeOrFiveAreChannels)
{
    // An entry starts with a non-zero word, has its item count at 8 and its 8-byte items from 16
    // on; a channel's ident lies 4 bytes into its item. The three items of the first entry end at
    // 16 + 24 = 40, where the second entry starts. Numbers run on across entries and count
    // channels only, so kinds 3, 5 and 3 become 1, 2 and 3.
    const std::int32_t b = is::kPanelStudio;
    Poke(b, 1);
    Poke(b + 8, 3);
    Poke(b + 16, 0x13);     // kind 3 in the low four bits
    Poke(b + 24, 4);        // kind 4: no channel, no number
    Poke(b + 32, 5);
    Poke(b + 40, 1);        // an entry without items
    Poke(b + 56, 7);
    Poke(b + 56 + 8, 1);
    Poke(b + 72, 3);
    Poke(b + 80, 0);        // end mark; what follows is not read
    Poke(b + 88, 2);
    Poke(b + 96, 3);
    Poke(b + 104, 3);
    Build();
    const std::vector<const CCfgChanDesc*> found = WithPrefix("Panel Studio channel ");
    ASSERT_EQ(found.size(), 3u);
    const std::int32_t offsets[] = {b + 16 + 4, b + 32 + 4, b + 72 + 4};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(found[n]->GetDescription(), "Panel Studio channel " + std::to_string(n + 1));
        EXPECT_EQ(found[n]->GetIdentOffset(), offsets[n]);
        EXPECT_TRUE(found[n]->IsInput());
        EXPECT_FALSE(found[n]->IsTelemetry());
    }
    EXPECT_EQ(IndexOf("Panel Studio channel 1"), IndexOf("shift light module 4 pattern 32 on") + 1);
    EXPECT_EQ(IndexOf("Panel Studio channel 3") + 1, IndexOf("log time remaining"));
}

TEST_F(Rqv3ChanDescListTest, PanelStudioWalkReadsAtMostTwoHundredEntries)
{
    const std::int32_t b = is::kPanelStudio;
    // An entry without items takes 16 bytes, so 200 of them fill 3200 bytes and the next would
    // start at b + 3200.
    for (int entry = 0; entry < 200; ++entry)
        Poke(b + 16 * entry, 1);
    // The 201st entry would carry a channel.
    Poke(b + 3200, 1);
    Poke(b + 3200 + 8, 1);
    Poke(b + 3216, 3);
    Build();
    EXPECT_TRUE(WithPrefix("Panel Studio channel ").empty());

    // The same item in the 200th entry counts.
    Poke(b + 3184 + 8, 1);
    // This word opened the 201st entry before. Now it is the first item of the 200th, at 3184 +
    // 16, and so needs a channel's kind.
    Poke(b + 3200, 3);
    Build();
    EXPECT_EQ(WithPrefix("Panel Studio channel ").size(), 1u);
}

TEST_F(Rqv3ChanDescListTest, PanelStudioItemsStopAtTheEndOfTheBlock)
{
    const std::int32_t b = is::kPanelStudio;
    Poke(b, 1);
    // Claims 1000 items, while the 4800-byte block has room for (4800 - 16) / 8 = 598; the loop
    // gives each of those kind 5.
    Poke(b + 8, 1000);
    for (std::int32_t at = b + 16; at + 8 <= b + 4800; at += 8)
        Poke(at, 5);
    Build();
    // The block ends the image: the walk would read past it otherwise.
    EXPECT_EQ(WithPrefix("Panel Studio channel ").size(), static_cast<std::size_t>((4800 - 16) / 8));
}

TEST_F(Rqv3ChanDescListTest, BuildingOnlyReadsTheImage)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (std::uint8_t& byte : m_image)
        byte = static_cast<std::uint8_t>(random());
    const std::vector<std::uint8_t> before = m_image;
    Build();
    // A lower bound, since random counts may add telemetry and panel channels to the fixed ones.
    EXPECT_GE(Descs().size(), CRqv3ChanDescList::kFixedReferenceCount);
    EXPECT_EQ(m_image, before);
    // Rebuilding gives the same list.
    std::vector<std::string> texts;
    // Copies the texts, because the second Build replaces the references they come from.
    for (const CCfgChanDesc& d : Descs())
        texts.push_back(d.GetDescription());
    Build();
    ASSERT_EQ(Descs().size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(Descs()[i].GetDescription(), texts[i]);
}

TEST(Rqv3ChanDescListShortImageTest, ShortOrMissingImageGivesTheFixedReferencesAndReadsNothingBeyond)
{
    // An image far shorter than the layout still gives every fixed reference, but none may count
    // as active, although the bytes it does have are 0xFF and not 0.
    std::vector<std::uint8_t> shortImage(1000, 0xFF);
    CSectionsList list;
    list.Build(shortImage.data(), shortImage.size());
    EXPECT_EQ(list.GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount);
    for (const CCfgChanDesc& d : list.GetDescs())
        ASSERT_FALSE(d.IsActiveInput() || d.IsActiveOutput()) << d.GetDescription();

    CSectionsList none;
    none.Build(nullptr, 0);
    // Without an image the expander blocks add nothing. Each of their 8 connections otherwise
    // gives a diagnostic channel and two references for each of 57 pins: 1 + 2 * 57 = 115.
    EXPECT_EQ(none.GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount - 8u * 115u);
}

TEST(ChanDescAddersTest, PairAndAuxAddersAndEmptyTexts)
{
    std::vector<std::uint8_t> image(64, 0);
    CSectionsList list;
    list.SetImage(image.data(), image.size());
    // An empty text stays empty for both halves of the pair, with no source wording added. The
    // second half lies 4 bytes after the first, at 12.
    list.AddInputPair(8, "");
    list.AddInputPair(16, "x");
    list.AddLoggedChannel(20, "l");
    ASSERT_EQ(list.GetDescs().size(), 5u);
    EXPECT_EQ(list.GetDescs()[0].GetDescription(), "");
    EXPECT_EQ(list.GetDescs()[1].GetDescription(), "");
    EXPECT_EQ(list.GetDescs()[1].GetIdentOffset(), 12);
    EXPECT_EQ(list.GetDescs()[2].GetDescription(), "x first source");
    EXPECT_EQ(list.GetDescs()[3].GetDescription(), "x second source");
    // The second source of x has its ident at 20 and so its index at 22. The logged channel uses
    // the same record, and its third word is at 20 + 8 = 28.
    EXPECT_EQ(list.GetDescs()[3].GetIndexOffset(), 22);
    EXPECT_TRUE(list.GetDescs()[4].IsLogged());
    EXPECT_EQ(list.GetDescs()[4].GetThirdOffset(), 28);
}

} // namespace
