/*
 * Checks how a CTelemetryWarningList is saved and loaded, in the current version 21 layout and in
 * the older version 1 layout, which is converted while loading. Most tests serialize a list to a
 * string, patch bytes at known offsets and read it into a fresh list. A version 21 file is a
 * 256-byte description chunk followed by one 390-byte record per warning. The fixture installs a
 * global channel list filer before each test and removes it afterwards.
 */
#include "telemetry/telemetry_warning_list.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/scripted_prompts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Leaves the remaining COMPARISON members at their defaults, so the tests built on it have no
// second channel, delay or trigger modifier in play.
COMPARISON Greater(std::int16_t channel, std::int16_t value)
{
    COMPARISON c;
    c.Channel = channel;
    c.Operator = COMPARE_GREATER;
    c.Value = value;
    return c;
}

std::string Bytes(const CTelemetryWarningList& list)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    list.WriteStream(out);
    return out.str();
}

// "alarms" is the display name that the version prompt quotes. Asking is off by default, so that a
// test without scripted answers opens no prompt.
void Read(CTelemetryWarningList& list, const std::string& bytes, bool ask = false)
{
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    list.ReadStream(in, "alarms", ask);
}

std::int32_t IntAt(const std::string& bytes, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Patches in place, unlike a copying helper, so callers first make their own copy of a good file.
// The offset must leave four bytes.
void PutInt(std::string& bytes, std::size_t offset, std::int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

void PutShort(std::string& bytes, std::size_t offset, std::int16_t value)
{
    std::memcpy(bytes.data() + offset, &value, 2);
}

// A version 1 file: (channel, low, low enabled, high, high enabled) records.
struct Pre21 {
    std::int16_t Channel, Low, LowOn, High, HighOn;
};
std::string Pre21File(const std::vector<Pre21>& records)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    TFileDescriptionBlock block;
    // The count in the description block includes the description chunk itself, hence records + 1.
    // Two records store 3.
    block.ChunkCount = static_cast<std::int32_t>(records.size()) + 1;
    WriteChunkHeader(240, 1, "CHANLST", out);
    StreamWriteDescriptionBlock(block, out);
    for (const Pre21& r : records) {
        WriteChunkHeader(64, 1, "TELWARN", out);
        // Starts from 64 zero bytes, so whatever follows the five shorts in the record stays zero.
        // With its 16-byte header a record takes 80 bytes in the file.
        std::string record(64, '\0');
        PutShort(record, 0, r.Channel);
        PutShort(record, 2, r.Low);
        PutShort(record, 4, r.LowOn);
        PutShort(record, 6, r.High);
        PutShort(record, 8, r.HighOn);
        out << record;
    }
    return out.str();
}

class WarningFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Channel 5 is the one channel registered here. Tests also use channels such as 9 that the
        // list does not know, and those must still load.
        CHANNEL_LIST_ENTRY entry;
        entry.Id = 5;
        std::strcpy(entry.Name, "Speed");
        std::strcpy(entry.Abbreviation, "SPD");
        entry.DataType = 22;
        Filer.GetChannelList()->AddChannel(entry);
        SetChannelListFiler(&Filer);
    }
    // Runs before the fixture's members are destroyed, so the global pointer never outlives Filer.
    void TearDown() override { SetChannelListFiler(nullptr); }

    CChannelListFiler Filer{nullptr};
};

TEST_F(WarningFile, WritesTheFixedLayout)
{
    CTelemetryWarningList list;
    const std::string empty = Bytes(list);
    ASSERT_EQ(empty.size(), 256u);
    EXPECT_EQ(empty.substr(0, 8), std::string("CHANLST\0", 8));
    EXPECT_EQ(IntAt(empty, 8), 21);
    EXPECT_EQ(IntAt(empty, 12), 256);
    EXPECT_EQ(empty.substr(16, 23), std::string("Telemetry Warning List\0", 23));
    EXPECT_EQ(IntAt(empty, 16 + 64), 1);
    EXPECT_EQ(static_cast<unsigned char>(empty[16 + 70]), 0x1A);
    CTelemetryWarningList none;
    Read(none, empty);
    EXPECT_EQ(none.GetCount(), 0);

    CTelemetryWarning a;
    a.AddCondition(Greater(5, 100));
    a.Message = "Too fast";
    a.Enabled = false;
    list.Add(a);
    list.Add(CTelemetryWarning());
    const std::string two = Bytes(list);
    // 256 + 2 * 390 = 1036.
    ASSERT_EQ(two.size(), 1036u);
    // Two warnings plus the description chunk; the empty list above stores 1.
    EXPECT_EQ(IntAt(two, 16 + 64), 3);
    EXPECT_EQ(two.substr(256, 8), std::string("TELWARN\0", 8));
    EXPECT_EQ(IntAt(two, 256 + 8), 21);
    EXPECT_EQ(IntAt(two, 256 + 12), 390);
    EXPECT_EQ(two.substr(272, 4), std::string("\0\0\1\0", 4)); // disabled, one comparison
    // The message field starts 172 bytes into the record body, which itself starts at 256 + 16 =
    // 272.
    EXPECT_EQ(two.substr(272 + 172, 9), std::string("Too fast\0", 9));

    CTelemetryWarningList back;
    Read(back, two);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_FALSE(back.GetWarning(0).Enabled);
    EXPECT_EQ(back.GetWarning(0).Count, 1);
    EXPECT_EQ(back.GetWarning(0).Conditions[0].Value, 100);
    EXPECT_EQ(back.GetWarning(0).Message, "Too fast");
    EXPECT_TRUE(back.GetWarning(1).Enabled);
    EXPECT_FALSE(back.Upgraded);
}

TEST_F(WarningFile, MessagesKeepAtMostTwoHundredCharacters)
{
    // 200 fills the field exactly and 260 overflows it. The 'y' at index 199 is the last character
    // kept, which proves that the front of the message survives and that nothing is lost one
    // character early.
    for (std::size_t length : {200u, 260u}) {
        CTelemetryWarningList list;
        CTelemetryWarning warning;
        warning.Message = std::string(length, 'x');
        warning.Message[199] = 'y';
        list.Add(warning);
        const std::string bytes = Bytes(list);
        ASSERT_EQ(bytes.size(), 646u);
        CTelemetryWarningList back;
        Read(back, bytes);
        ASSERT_EQ(back.GetCount(), 1);
        EXPECT_EQ(back.GetWarning(0).Message, std::string(199, 'x') + "y") << length;
    }
    // A field without its NUL and without the terminating byte.
    CTelemetryWarningList list;
    list.Add(CTelemetryWarning());
    std::string bytes = Bytes(list);
    // 172 + 202 = 374, the whole body after the 16-byte header, so this overwrites the message
    // field up to the record's end. The reader must stop at 200 characters without relying on a
    // NUL.
    std::memset(bytes.data() + 272 + 172, 'z', 202);
    CTelemetryWarningList back;
    Read(back, bytes);
    EXPECT_EQ(back.GetWarning(0).Message, std::string(200, 'z'));
}

TEST_F(WarningFile, NewerVersionIsAskedAbout)
{
    CTelemetryWarningList list;
    list.Add(CTelemetryWarning());
    std::string bytes = Bytes(list);
    // Offset 8 holds the version of the first chunk; 22 is one above the current 21.
    PutInt(bytes, 8, 22);

    CTelemetryWarningList quiet;
    // With asking off, a newer file loads without a prompt.
    Read(quiet, bytes, false);
    EXPECT_EQ(quiet.GetCount(), 1);

    kvrtest::ScriptedPrompts prompts;
    // Answers are used in order: the first prompting read is refused, the second accepted.
    // Swapping the reads below would break both expectations.
    prompts.Then(IDNO).Then(IDYES);
    CTelemetryWarningList refused;
    EXPECT_THROW(Read(refused, bytes, true), EFileVersion);
    // The refusal comes before any warning is added, so the list stays empty.
    EXPECT_EQ(refused.GetCount(), 0);
    const PromptRequest& asked = prompts.Asked().at(0);
    EXPECT_EQ(asked.Text,
              "The warning file \"alarms\" has been saved by a newer version\nof this program.  This warning file "
              "may not load correctly.\n\nAttempt to load the file anyway ?");
    EXPECT_EQ(asked.Caption, "Loading alarms");
    EXPECT_EQ(asked.Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);

    CTelemetryWarningList accepted;
    Read(accepted, bytes, true);
    EXPECT_EQ(accepted.GetCount(), 1);
}

TEST_F(WarningFile, VersionOneIsUpgradedInChannelOrder)
{
    CTelemetryWarningList list;
    // Channel 9 has a low limit of -5 and becomes "less than -5". Channel 5 appears twice; the
    // first record, with just the high limit 80, is used and the second dropped. Channel 7 has no
    // limit enabled and yields no warning. The result is sorted by channel, so 5 precedes 9
    // although 9 is stored first.
    Read(list, Pre21File({{9, -5, 1, 0, 0}, {5, 0, 0, 80, 1}, {5, 10, 1, 90, 1}, {7, 0, 0, 0, 0}}));
    EXPECT_TRUE(list.Upgraded);
    ASSERT_EQ(list.GetCount(), 2);
    const CTelemetryWarning& first = list.GetWarning(0);
    ASSERT_EQ(first.Count, 1);
    EXPECT_EQ(first.Conditions[0].Channel, 5);
    EXPECT_EQ(first.Conditions[0].Operator, COMPARE_GREATER);
    EXPECT_EQ(first.Conditions[0].Value, 80);
    EXPECT_EQ(first.Conditions[0].NewRow, 1);
    EXPECT_TRUE(first.Enabled);
    EXPECT_FALSE(first.Message.empty());
    // Version 1 records carry no message, so the upgrade uses the text of the conditions.
    EXPECT_EQ(first.Message, first.GetConditionsText());
    const CTelemetryWarning& second = list.GetWarning(1);
    ASSERT_EQ(second.Count, 1);
    EXPECT_EQ(second.Conditions[0].Channel, 9);
    EXPECT_EQ(second.Conditions[0].Operator, COMPARE_LESS);
    EXPECT_EQ(second.Conditions[0].Value, -5);

    CTelemetryWarningList both;
    Read(both, Pre21File({{5, 10, 1, 90, 1}}));
    ASSERT_EQ(both.GetCount(), 1);
    EXPECT_EQ(both.GetWarning(0).Count, 2);
    // The second comparison opens a new row. Rows are alternatives, so crossing either limit is
    // enough; in one row, a value would have to be below 10 and above 90 at once.
    EXPECT_EQ(both.GetWarning(0).Conditions[1].NewRow, 1);

    CTelemetryWarningList noLimits;
    Read(noLimits, Pre21File({{5, 0, 0, 0, 0}}));
    EXPECT_EQ(noLimits.GetCount(), 0);
    // The flag records that the file was old, even when the conversion produced no warnings.
    EXPECT_TRUE(noLimits.Upgraded);
}

TEST_F(WarningFile, BadCountGivesAnEmptyWarningAndReadingGoesOn)
{
    CTelemetryWarningList list;
    for (std::int16_t value : {1, 2, 3}) {
        CTelemetryWarning warning;
        warning.AddCondition(Greater(5, value));
        warning.Message = "M" + std::to_string(value);
        warning.Enabled = false;
        list.Add(warning);
    }
    std::string bytes = Bytes(list);
    // 256 + 390 reaches the second record, 16 skips its header and 2 skips the enabled field, so
    // this sets its comparison count to 7, one more than a warning can hold.
    PutShort(bytes, 256 + 390 + 16 + 2, 7);
    CTelemetryWarningList back;
    Read(back, bytes);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.GetWarning(1).Count, 0);
    EXPECT_TRUE(back.GetWarning(1).Message.empty());
    // The record was stored disabled, so true here shows the whole warning falls back to defaults
    // and is not partly filled. The bad record still takes up its place, which keeps the third one
    // aligned.
    EXPECT_TRUE(back.GetWarning(1).Enabled);
    EXPECT_EQ(back.GetWarning(1).Conditions[0].Value, 0);
    EXPECT_EQ(back.GetWarning(2).Message, "M3");
    EXPECT_EQ(back.GetWarning(2).Conditions[0].Value, 3);
}

TEST_F(WarningFile, RefusesBrokenFiles)
{
    CTelemetryWarningList list;
    CTelemetryWarning warning;
    warning.Message = "kept";
    list.Add(warning);
    list.Add(warning);
    const std::string good = Bytes(list);

    std::string tag = good;
    tag[7] = 'X'; // only the first seven characters count
    CTelemetryWarningList accepted;
    Read(accepted, tag);
    EXPECT_EQ(accepted.GetCount(), 2);

    std::string wrongTag = good;
    wrongTag[0] = 'X';
    std::string version2 = good;
    // Version 2 lies between the two supported versions, 1 and 21, and is refused rather than
    // upgraded.
    PutInt(version2, 8, 2);
    // Keeps just the description chunk while claiming 0x7FFFFFFF chunks. The reader must fail at
    // the first missing record and not trust the count.
    std::string huge = good.substr(0, 256);
    PutInt(huge, 16 + 64, 0x7FFFFFFF);
    const std::string cut = good.substr(0, good.size() - 10);
    std::string pre21WrongRecord = Pre21File({{5, 0, 0, 1, 1}, {6, 0, 0, 1, 1}});
    // 256 + 80 + 2 is the third character of the second record's tag. The first record is valid,
    // yet the case expects no warnings, since version 1 records reach the list after the whole
    // file has been read.
    pre21WrongRecord[256 + 80 + 2] = 'X';
    std::string pre21RecordVersion = Pre21File({{5, 0, 0, 1, 1}});
    // A version 1 file must hold version 1 records; 21 is valid only under a version 21 header.
    PutInt(pre21RecordVersion, 256 + 8, 21);

    struct Case {
        const char* Name;
        std::string Bytes;
        bool Version;
        // How many warnings remain in the list after the throw. In version 21 files warnings are
        // added as they are read, so a cut in the second record leaves the first one behind.
        int KeptWarnings;
    };
    const std::vector<Case> cases = {
        {"empty", "", false, 0},
        {"short header", good.substr(0, 10), false, 0},
        {"wrong tag", wrongTag, false, 0},
        {"version 2", version2, true, 0},
        {"huge count", huge, false, 0},
        {"cut record", cut, false, 1},
        {"version 1 record tag", pre21WrongRecord, false, 0},
        {"version 1 record version", pre21RecordVersion, true, 0},
        {"version 1 cut", Pre21File({{5, 0, 0, 1, 1}}).substr(0, 300), false, 0},
    };
    for (const Case& c : cases) {
        CTelemetryWarningList target;
        if (c.Version)
            EXPECT_THROW(Read(target, c.Bytes), EFileVersion) << c.Name;
        else
            EXPECT_THROW(Read(target, c.Bytes), EFileFormat) << c.Name;
        EXPECT_EQ(target.GetCount(), c.KeptWarnings) << c.Name;
    }
}

TEST_F(WarningFile, ReadsAndWritesFiles)
{
    QTemporaryDir dir;
    const std::string name = dir.filePath("track.wrn").toStdString();
    CTelemetryWarningList list;
    // The catch block checks the message text; ADD_FAILURE covers the case where nothing is
    // thrown.
    try {
        list.ReadFile(name, false);
        ADD_FAILURE() << "a missing file was read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().toStdString(), "File does not exist: " + name);
    }
    CTelemetryWarning warning;
    warning.Message = "on disk";
    list.Add(warning);
    list.WriteFile(name);
    CTelemetryWarningList back;
    back.ReadFile(name, true);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetWarning(0).Message, "on disk");
    // The directory "missing" does not exist, and writing does not create it.
    EXPECT_THROW(list.WriteFile(dir.filePath("missing/track.wrn").toStdString()), EFileWrite);

    // A pipe chosen in the dialog is refused at once, and the list stays.
    kvrtest::FifoGuard pipe(QStringLiteral("pipe.wrn"));
    ASSERT_TRUE(pipe.Made());
    // Opening a pipe for reading normally waits until a writer appears, which would hang the
    // program. The refusal must therefore come before a blocking open, and Blocked() confirms that
    // it did.
    EXPECT_THROW(back.ReadFile(pipe.Path(), true), EFileCantRead);
    EXPECT_FALSE(pipe.Blocked());
    EXPECT_EQ(back.GetCount(), 1);
}

} // namespace
