/*
 * Checks the section comparisons against a separate model of which bytes should count. A test
 * fills a buffer with noise, sets the counts, modes and texts that steer the comparison, marks the
 * counting bytes in a mask, and collects the offsets where the comparison and the mask disagree.
 * The counts must be in place before the mask is built, because the mask is worked out from them.
 * Other tests cover the negated forms, stored counts beyond the array sizes and texts of unequal
 * length.
 */
#include "compared_bytes_model.h"

#include "config/checks/comms_setup_compare.h"
#include "config/checks/condition_compare.h"
#include "config/checks/display_setup_compare.h"
#include "config/checks/log_setup_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cmpmodel;

namespace {

// Formats the first few offsets where a comparison disagrees with its layout.
std::string Describe(const std::vector<std::size_t>& offsets)
{
    // An empty list gives an empty text, which is what the tests expect, so a failing expectation
    // prints the offending offsets directly.
    std::string text;
    for (std::size_t i = 0; i < offsets.size() && i < 12; ++i)
        text += std::to_string(offsets[i]) + " ";
    // Keeps a badly wrong layout from flooding the output: 15 offsets print as the first 12
    // followed by "... (15 in all)".
    if (offsets.size() > 12)
        text += "... (" + std::to_string(offsets.size()) + " in all)";
    return text;
}

// Writes only the count word, which follows the full capacity of 28-byte records: offset 168 for a
// capacity of 6, 112 for 4 and 84 for 3. The records keep their noise, so those past the count act
// as stale entries.
void FillConditionList(Bytes& bytes, std::size_t at, int capacity, int count)
{
    PutWord(bytes, at + 28 * static_cast<std::size_t>(capacity), static_cast<std::uint16_t>(count));
}

void FillMessageTable(Bytes& bytes, std::size_t at, bool grouped, int fields)
{
    // The word at 7684 decides how the counts after it are read: one count at 7686 for a flat
    // table, or sixteen counts from 7686 on for a grouped one.
    PutWord(bytes, at + 7684, grouped ? 1 : 0);
    if (!grouped) {
        PutWord(bytes, at + 7686, static_cast<std::uint16_t>(fields));
        return;
    }
    // Spreads the group counts between 0 and 16 so that empty, partly used and full groups occur
    // in one table. With fields 5, group 0 gets 5, group 11 gets 16 and group 12 wraps to 0.
    for (std::size_t g = 0; g < 16; ++g)
        PutWord(bytes, at + 7686 + 2 * g, static_cast<std::uint16_t>((fields + static_cast<int>(g)) % 17));
}

void FillLineList(Bytes& bytes, std::size_t at, int lines)
{
    // The count sits behind three lines of 62 bytes each, 3 * 62 = 186. All three lines get a text
    // whatever the count is, so with a count of 2 the third is stale but still looks plausible.
    PutWord(bytes, at + 186, static_cast<std::uint16_t>(lines));
    for (std::size_t i = 0; i < 3; ++i)
        PutText(bytes, at + 62 * i + 30, std::string("Line ") + static_cast<char>('A' + i));
}

void FillDisplayModeRecord(Bytes& bytes, std::size_t at, int lists, int records, int lines)
{
    // Offsets below are relative to the page, which begins 134 bytes into the record. Twenty line
    // lists of 192 bytes end at 3840, where their count is stored; four records of 204 bytes run
    // from 3844 to 4660, where the second count is stored.
    const std::size_t page = at + 134;
    PutWord(bytes, page + 3840, static_cast<std::uint16_t>(lists));
    // Every list is filled, including those past the stored count, so the unused ones hold valid
    // line counts too.
    for (std::size_t i = 0; i < 20; ++i)
        FillLineList(bytes, page + 192 * i, lines);
    PutWord(bytes, page + 4660, static_cast<std::uint16_t>(records));
    for (std::size_t i = 0; i < 4; ++i)
        FillLineList(bytes, page + 3844 + 204 * i, lines);
}

// One row of the layout test: fill prepares the noise, mark derives the counting bytes from the
// filled buffer, and equals is the comparison being checked. These are plain function pointers, so
// the lambdas cannot capture and must spell out their list capacities.
struct RecordCase {
    const char* name;
    std::size_t size;
    void (*fill)(Bytes&);
    void (*mark)(Mask&, const Bytes&);
    bool (*equals)(const void*, const void*);
};

} // namespace

// Every byte of each record counts exactly when the layout says it does: the
// channel X words, spare bytes, stale entries past the counts, text bytes
// past the terminator and the named free settings never make two records
// differ, every other byte does.
TEST(SectionCompare, EachRecordComparesExactlyItsListedBytes)
{
    const std::vector<RecordCase> cases {
        {"comparison", kComparisonSize, [](Bytes&) {}, [](Mask& m, const Bytes&) { MarkComparison(m, 0); },
         ComparisonEquals},
        {"condition list of 6, full", ConditionListSize(6), [](Bytes& b) { FillConditionList(b, 0, 6, 6); },
         [](Mask& m, const Bytes& b) { MarkConditionList(m, b, 0, 6); },
         [](const void* a, const void* b) { return ConditionListEquals(a, b, 6); }},
        {"condition list of 4, two used", ConditionListSize(4), [](Bytes& b) { FillConditionList(b, 0, 4, 2); },
         [](Mask& m, const Bytes& b) { MarkConditionList(m, b, 0, 4); },
         [](const void* a, const void* b) { return ConditionListEquals(a, b, 4); }},
        {"engine logs, all active", kEngineLogSectionSize,
         [](Bytes& b) {
             // The four lists lie 174 bytes apart and get counts 3, 4, 5 and 6, the last one
             // filling its list.
             for (std::size_t i = 0; i < 4; ++i)
                 FillConditionList(b, 174 * i, 6, static_cast<int>(3 + i));
         },
         [](Mask& m, const Bytes& b) { MarkEngineLogSection(m, b, 0); }, EngineLogSetupEquals},
        {"engine logs, two without input", kEngineLogSectionSize,
         [](Bytes& b) {
             // Clears the words at 698 and 706, then sets counts for lists 1 and 3 only. Lists 0
             // and 2 keep whatever counts the noise left in them.
             PutWord(b, 698, 0);
             PutWord(b, 706, 0);
             FillConditionList(b, 174, 6, 6);
             FillConditionList(b, 174 * 3, 6, 1);
         },
         [](Mask& m, const Bytes& b) { MarkEngineLogSection(m, b, 0); }, EngineLogSetupEquals},
        {"diagnostic log entry", kDiagLogEntrySize, [](Bytes& b) { FillConditionList(b, 0, 3, 2); },
         [](Mask& m, const Bytes& b) { MarkDiagLogEntry(m, b, 0); }, DiagLogEntryEquals},
        {"diagnostic logs, 11 used", kDiagLogSectionSize,
         [](Bytes& b) {
             // Eleven of the sixteen 92-byte entries are in use. The inner counts cycle through 0
             // to 3 over all sixteen, so the five stale entries hold valid counts as well.
             PutWord(b, 1472, 11);
             for (std::size_t i = 0; i < 16; ++i)
                 FillConditionList(b, 92 * i, 3, static_cast<int>(i % 4));
         },
         [](Mask& m, const Bytes& b) { MarkDiagLogSection(m, b, 0); }, DiagLogSetupEquals},
        {"preserved channel entry", kPreserveEntrySize, [](Bytes& b) { FillConditionList(b, 0, 3, 3); },
         [](Mask& m, const Bytes& b) { MarkPreserveEntry(m, b, 0); }, PreserveEntryEquals},
        {"preserved channels, all used", kPreserveSectionSize,
         [](Bytes& b) {
             // The count follows 36 entries of 100 bytes, so 36 means there are no stale entries
             // at all.
             PutWord(b, 3600, 36);
             for (std::size_t i = 0; i < 36; ++i)
                 FillConditionList(b, 100 * i, 3, static_cast<int>(i % 4));
         },
         [](Mask& m, const Bytes& b) { MarkPreserveSection(m, b, 0); }, PreserveSetupEquals},
        {"flat message table", kMessageTableSize, [](Bytes& b) { FillMessageTable(b, 0, false, 200); },
         [](Mask& m, const Bytes& b) { MarkMessageTable(m, b, 0); }, MessageTableEquals},
        {"grouped message table", kMessageTableSize, [](Bytes& b) { FillMessageTable(b, 0, true, 5); },
         [](Mask& m, const Bytes& b) { MarkMessageTable(m, b, 0); }, MessageTableEquals},
        {"serial port record", kSerialPortRecordSize,
         [](Bytes& b) {
             // The table starts at offset 2, after the record's first word. A count of 256 uses
             // every field of a flat table.
             FillMessageTable(b, 2, false, 256);
             PutText(b, 7908, "AT&F");
         },
         [](Mask& m, const Bytes& b) { MarkSerialPortRecord(m, b, 0); }, SerialPortRecordEquals},
        {"serial port record, text fills its field", kSerialPortRecordSize,
         [](Bytes& b) { FillMessageTable(b, 2, true, 16); },
         [](Mask& m, const Bytes& b) { MarkSerialPortRecord(m, b, 0); }, SerialPortRecordEquals},
        {"CAN device of type 5", kCanDeviceRecordSize,
         [](Bytes& b) {
             PutWord(b, 0, 5);
             FillMessageTable(b, 2, true, 16);
             PutText(b, 7894, "Serial bridge");
         },
         [](Mask& m, const Bytes& b) { MarkCanDeviceRecord(m, b, 0); }, CanDeviceRecordEquals},
        {"CAN device of type 7", kCanDeviceRecordSize,
         [](Bytes& b) {
             PutWord(b, 0, 7);
             FillMessageTable(b, 2, false, 3);
             PutText(b, 7894, "[KVR Aux outs Slave]");
         },
         [](Mask& m, const Bytes& b) { MarkCanDeviceRecord(m, b, 0); }, CanDeviceRecordEquals},
        {"first-generation telemetry", kFirstGenTelemetrySize,
         [](Bytes& b) {
             // The count at 512 leaves part of its list unused, while the 128 at 1026 fills the
             // other list completely.
             PutWord(b, 512, 100);
             PutWord(b, 1026, 128);
             PutText(b, 1032, "ATZ");
         },
         [](Mask& m, const Bytes& b) { MarkFirstGenTelemetry(m, b, 0); }, FirstGenTelemetryEquals},
        {"comms list record", kCommsListRecordSize, [](Bytes& b) { PutWord(b, 80, 13); },
         [](Mask& m, const Bytes& b) { MarkCommsListRecord(m, b, 0); }, CommsListRecordEquals},
        {"display mode record", kDisplayModeRecordSize,
         [](Bytes& b) { FillDisplayModeRecord(b, 0, 14, 3, 2); },
         [](Mask& m, const Bytes& b) { MarkDisplayModeRecord(m, b, 0); }, DisplayModeRecordEquals},
        {"display mode record, full lists", kDisplayModeRecordSize,
         [](Bytes& b) { FillDisplayModeRecord(b, 0, 20, 4, 3); },
         [](Mask& m, const Bytes& b) { MarkDisplayModeRecord(m, b, 0); }, DisplayModeRecordEquals},
    };
    // Each case gets its own seed, so no two records start from the same noise.
    unsigned seed = 1;
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes base = Noise(c.size, seed++);
        // Must run before the marking, which reads the counts and texts from the buffer. Marking
        // first would build the mask from random counts.
        c.fill(base);
        Mask mask(c.size, false);
        c.mark(mask, base);
        // Compares with a copy at another address, which lives until the end of this statement. If
        // equal contents did not compare equal, the offsets collected next would mean nothing.
        ASSERT_TRUE(c.equals(base.data(), Bytes(base).data()));
        EXPECT_EQ(Describe(MismatchedOffsets(base, mask, c.equals, 0, c.size)), "");
    }
}

// The whole display section is long: its mode records are checked above, so
// here every byte around them and a stretch of the second record.
TEST(SectionCompare, DisplaySectionComparesItsListedBytes)
{
    Bytes base = Noise(kDisplaySectionSize, 99);
    // Each mode record gets different counts, lists 5 to 7 and records 1 to 3, so reading one
    // record with another's counts would show.
    for (std::size_t i = 0; i < 3; ++i)
        FillDisplayModeRecord(base, 56 + 5700 * i, static_cast<int>(5 + i), static_cast<int>(i + 1), 2);
    // Four lists of 4 * 28 + 2 = 114 bytes each, with counts from 1 up to the full 4.
    for (std::size_t i = 0; i < 4; ++i)
        FillConditionList(base, 17364 + 114 * i, 4, static_cast<int>(i + 1));
    Mask mask(kDisplaySectionSize, false);
    MarkDisplaySection(mask, base, 0);
    ASSERT_TRUE(DisplaySetupEquals(base.data(), Bytes(base).data()));
    EXPECT_EQ(Describe(MismatchedOffsets(base, mask, DisplaySetupEquals, 0, 56)), "");
    // The second record starts at 56 + 5700 = 5756. Probing its first 700 bytes shows that the
    // records are stepped through at the right distance.
    EXPECT_EQ(Describe(MismatchedOffsets(base, mask, DisplaySetupEquals, 5756, 5756 + 700)), "");
    // The third record ends at 56 + 3 * 5700 = 17156, so this range covers everything behind the
    // mode records.
    EXPECT_EQ(Describe(MismatchedOffsets(base, mask, DisplaySetupEquals, 17156, kDisplaySectionSize)), "");
}

// The communications section, with a byte flipped in every record it is made
// of, in the gaps between them and in the bytes past the compared part.
TEST(SectionCompare, CommsSectionComparesItsRecordsAndNothingBetween)
{
    // The buffer runs 64 bytes past the compared part, so a comparison that reaches too far meets
    // noise there instead of leaving the buffer.
    const std::size_t size = kCommsComparedSize + 64;
    Bytes base = Noise(size, 7);
    for (std::size_t i = 0; i < 4; ++i) {
        // The odd ports get grouped tables and the even ones flat tables, each with a different
        // field count.
        FillMessageTable(base, 8052 * i + 2, i % 2 == 1, static_cast<int>(10 * i + 1));
        PutText(base, 8052 * i + 7908, "Port " + std::to_string(i));
    }
    for (std::size_t i = 0; i < 64; ++i) {
        // The devices begin where the four port records end, 4 * 8052 = 32208, and 64 of them at
        // 8044 bytes end at 547024.
        const std::size_t at = 32208 + 8044 * i;
        // Runs the type word through 0 to 7 so that a dependence on the type shows up within this
        // one section.
        PutWord(base, at, static_cast<std::uint16_t>(i % 8));
        FillMessageTable(base, at + 2, i % 3 == 0, static_cast<int>(i));
        PutText(base, at + 7894, "Device " + std::to_string(i));
    }
    PutWord(base, 547026 + 512, 20);
    PutWord(base, 547026 + 1026, 7);
    PutText(base, 547026 + 1032, "ATZ");
    for (std::size_t i = 0; i < 4; ++i)
        PutWord(base, 556068 + 122 * i + 80, static_cast<std::uint16_t>(5 * i));

    // Everything starts as not counting and only the records are marked, so any gap byte that
    // affects the comparison is reported.
    Mask mask(size, false);
    for (std::size_t i = 0; i < 4; ++i)
        MarkSerialPortRecord(mask, base, 8052 * i);
    for (std::size_t i = 0; i < 64; ++i)
        MarkCanDeviceRecord(mask, base, 32208 + 8044 * i);
    MarkFirstGenTelemetry(mask, base, 547026);
    for (std::size_t i = 0; i < 4; ++i)
        MarkCommsListRecord(mask, base, 556068 + 122 * i);

    ASSERT_TRUE(CommsSetupEquals(base.data(), Bytes(base).data()));
    // Bytes outside the records: the two between the devices and the telemetry at 547026, some
    // between the telemetry and the lists at 556068, the first byte behind the last list at 556068
    // + 4 * 122 = 556556, and the last byte of the tail.
    std::vector<std::size_t> probes {547024, 547025, 548348, 550000, 556067, 556556, size - 1};
    for (std::size_t i = 0; i < 4; ++i) {
        // Offsets are relative to each record. Only chosen bytes are probed because the section is
        // over half a million bytes long and each probe compares it again.
        for (std::size_t offset : {0, 2, 4, 7682, 7886, 7892, 7902, 7908, 7950, 8040, 8050})
            probes.push_back(8052 * i + offset);
    }
    for (std::size_t i = 0; i < 64; ++i) {
        for (std::size_t offset : {0, 2, 26, 7686, 7890, 7892, 7894, 8000, 8022, 8024, 8036, 8040})
            probes.push_back(32208 + 8044 * i + offset);
    }
    for (std::size_t offset : {0, 2, 100, 514, 600, 1028, 1112, 1118, 1120, 1122, 1300})
        probes.push_back(547026 + offset);
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t offset : {0, 8, 40, 48, 80, 90, 121})
            probes.push_back(556068 + 122 * i + offset);
    }
    // Passes the list of probes instead of a range; bytes that are not listed are not tested here.
    EXPECT_EQ(Describe(MismatchedOffsets(base, mask, CommsSetupEquals, probes)), "");
}

TEST(SectionCompare, NegationsAnswerTheOpposite)
{
    struct Case {
        const char* name;
        std::size_t size;
        // Both buffers start as zeros, so every stored count is 0. The byte chosen here has to
        // matter even then, such as the count itself at 3600 for the preserved channels.
        std::size_t changed; // a compared byte
        bool (*equals)(const void*, const void*);
        bool (*differs)(const void*, const void*);
    };
    const std::vector<Case> cases {
        {"channel id", 4, 1, ChannelIdEquals, ChannelIdDiffers},
        {"comparison", kComparisonSize, 14, ComparisonEquals, ComparisonDiffers},
        {"engine logs", kEngineLogSectionSize, 698, EngineLogSetupEquals, EngineLogSetupDiffers},
        {"diagnostic logs", kDiagLogSectionSize, 1478, DiagLogSetupEquals, DiagLogSetupDiffers},
        {"preserved channels", kPreserveSectionSize, 3600, PreserveSetupEquals, PreserveSetupDiffers},
        {"comms", kCommsComparedSize, 0, CommsSetupEquals, CommsSetupDiffers},
        {"display", kDisplaySectionSize, 17840, DisplaySetupEquals, DisplaySetupDiffers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes a(c.size, 0);
        Bytes b = a;
        EXPECT_TRUE(c.equals(a.data(), b.data()));
        EXPECT_FALSE(c.differs(a.data(), b.data()));
        b[c.changed] = 1;
        EXPECT_FALSE(c.equals(a.data(), b.data()));
        EXPECT_TRUE(c.differs(a.data(), b.data()));
    }
    // Condition lists are checked apart from the table because their functions take the capacity
    // as a third argument. The count word of a list of 3 lies at 3 * 28 = 84.
    Bytes a(ConditionListSize(3), 0);
    Bytes b = a;
    PutWord(b, 84, 1);
    EXPECT_TRUE(ConditionListDiffers(a.data(), b.data(), 3));
    EXPECT_FALSE(ConditionListDiffers(a.data(), a.data(), 3));
}

TEST(SectionCompare, ConditionListsCompareOnlyTheirUsedRecords)
{
    Bytes a = Noise(ConditionListSize(6), 3);
    Bytes b = Noise(ConditionListSize(6), 4);
    // Makes the first two records equal, 2 * 28 = 56 bytes, and leaves the other four different.
    std::copy(a.begin(), a.begin() + 56, b.begin());
    PutWord(a, 168, 2);
    PutWord(b, 168, 2);
    EXPECT_TRUE(ConditionListEquals(a.data(), b.data(), 6));
    // The count itself is compared, so 2 against 3 differs whatever the records hold.
    PutWord(b, 168, 3);
    EXPECT_FALSE(ConditionListEquals(a.data(), b.data(), 6));
    // The same records under a count of 3 differ in the third.
    PutWord(a, 168, 3);
    EXPECT_FALSE(ConditionListEquals(a.data(), b.data(), 6));
}

// Stored counts far past what their arrays hold compare the whole array and
// never read past it; buffers of exactly the section size let the sanitizer
// see any overrun.
TEST(SectionCompare, HostileCountsAreBoundedByTheirArrays)
{
    struct Case {
        const char* name;
        std::size_t size;
        // Offsets of the count words that will be overwritten with a value far too large.
        std::vector<std::size_t> counts;
        std::size_t lastRecordByte; // a compared byte of the last record the array holds
        bool (*equals)(const void*, const void*);
    };
    std::vector<std::size_t> groupCounts;
    for (std::size_t g = 0; g < 16; ++g)
        groupCounts.push_back(7686 + 2 * g);
    std::vector<std::size_t> displayCounts;
    for (std::size_t i = 0; i < 3; ++i) {
        // The same page arithmetic as in the fill helper: 56 bytes before the mode records, 5700
        // for each record and 134 to its page.
        const std::size_t page = 56 + 5700 * i + 134;
        displayCounts.push_back(page + 3840);
        displayCounts.push_back(page + 4660);
        // The inner line counts are overwritten along with the two outer ones, since each is a
        // separate bound on a loop over its own array.
        for (std::size_t l = 0; l < 20; ++l)
            displayCounts.push_back(page + 192 * l + 186);
        for (std::size_t r = 0; r < 4; ++r)
            displayCounts.push_back(page + 3844 + 204 * r + 186);
    }
    for (std::size_t i = 0; i < 4; ++i)
        displayCounts.push_back(17364 + 114 * i + 112);
    std::vector<std::size_t> commsCounts {547026 + 512, 547026 + 1026};
    for (std::size_t i = 0; i < 4; ++i) {
        // The table sits 2 bytes into the record and its mode word stays 0, so 7686 is read as the
        // single flat count.
        commsCounts.push_back(8052 * i + 2 + 7686);
        commsCounts.push_back(556068 + 122 * i + 80);
    }
    for (std::size_t i = 0; i < 64; ++i)
        commsCounts.push_back(32208 + 8044 * i + 2 + 7686);

    // The last offset in each row proves that the whole array is still compared. For the
    // diagnostic logs it is entry 15 of 16: 92 * 15 + 8 = 1388. Stopping early, or treating a huge
    // count as 0, would miss the change made there.
    const std::vector<Case> cases {
        {"diagnostic logs", kDiagLogSectionSize, {1472, 84 + 92 * 15}, 92 * 15 + 8, DiagLogSetupEquals},
        {"preserved channels", kPreserveSectionSize, {3600, 84 + 100 * 35}, 100 * 35 + 86, PreserveSetupEquals},
        {"flat message table", kMessageTableSize, {7686}, 30 * 255 + 22, MessageTableEquals},
        {"display", kDisplaySectionSize, displayCounts, 17364 + 342 + 28 * 3 + 8, DisplaySetupEquals},
        {"comms", kCommsComparedSize, commsCounts, 547026 + 514 + 4 * 127, CommsSetupEquals},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized exactly to the section. Spare bytes at the end would hide a read past it.
        std::vector<std::uint8_t> a(c.size, 0);
        // 0x7FFF is the largest positive value of a signed word, so it cannot be taken for a
        // negative count.
        for (std::size_t count : c.counts)
            PutWord(a, count, 0x7FFF);
        std::vector<std::uint8_t> b = a;
        EXPECT_TRUE(c.equals(a.data(), b.data()));
        b[c.lastRecordByte] = 0x11;
        EXPECT_FALSE(c.equals(a.data(), b.data()));
    }
    std::vector<std::uint8_t> grouped(kMessageTableSize, 0);
    PutWord(grouped, 7684, 1);
    for (std::size_t count : groupCounts)
        PutWord(grouped, count, 0xFFFF); // negative: no fields used
    std::vector<std::uint8_t> other = grouped;
    // Changes the first byte of field 255, the last of the 256 fields. While the counts are
    // negative it is unused, so the tables still compare equal.
    other[30 * 255] = 1;
    EXPECT_TRUE(MessageTableEquals(grouped.data(), other.data()));
    for (std::size_t count : groupCounts) {
        // A count of 40 is positive but more than a group holds. It is cut to the full group,
        // which brings field 255 back into the comparison.
        PutWord(grouped, count, 40);
        PutWord(other, count, 40);
    }
    EXPECT_FALSE(MessageTableEquals(grouped.data(), other.data()));
}

TEST(SectionCompare, TextsOfDifferentLengthsDiffer)
{
    Bytes a(kSerialPortRecordSize, 0);
    Bytes b = a;
    PutText(a, 7908, "ATZ");
    PutText(b, 7908, "ATZ1");
    // One text is the start of the other. Both argument orders are tried because a comparison that
    // stopped at the end of its first text would call them equal in one order only.
    EXPECT_FALSE(SerialPortRecordEquals(a.data(), b.data()));
    EXPECT_FALSE(SerialPortRecordEquals(b.data(), a.data()));
    PutText(b, 7908, "ATZ");
    EXPECT_TRUE(SerialPortRecordEquals(a.data(), b.data()));
}
