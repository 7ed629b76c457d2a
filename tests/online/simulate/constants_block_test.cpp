// The constants block of a configuration image read as its used entries and
// written back packed.
#include "channels/references/image_sections.h"
#include "config/document/config_image.h"
#include "online/simulate/constants_block.h"
#include "tests/online/simulate/simulate_config.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

using namespace simtest;

// Four 16-bit fields and four reserved bytes make 12, so a block of 40 entries takes 480 bytes.
constexpr std::int32_t kEntryBytes = 12;

// Fills all four reserved bytes with one value. Entries with different fills show whether those
// bytes travel with their own entry.
CONSTANT_CHANNEL Entry(std::int16_t id, std::int16_t slot, std::int16_t value, std::int16_t initial, std::uint8_t reserved)
{
    CONSTANT_CHANNEL entry {};
    entry.ChannelId = id;
    entry.Slot = slot;
    entry.Value = value;
    entry.InitialValue = initial;
    std::memset(entry.Reserved, reserved, sizeof entry.Reserved);
    return entry;
}

// Writes the entry's fields byte by byte, as the image format lays them out.
void PutEntry(std::uint8_t* image, int index, const CONSTANT_CHANNEL& entry)
{
    // The index is a place in the block and is not checked, so it must stay within 0 to 39. Entry
    // 3 starts 36 bytes into the block.
    const std::int32_t at = image_sections::kConstants + index * kEntryBytes;
    WriteImageInt16(image, at, entry.ChannelId);
    WriteImageInt16(image, at + 2, entry.Slot);
    WriteImageInt16(image, at + 4, entry.Value);
    WriteImageInt16(image, at + 6, entry.InitialValue);
    std::memcpy(image + at + 8, entry.Reserved, 4);
}

// Reads by byte offset and not through the struct, so it checks the image format itself. A
// mismatch does not stop the test, and the message names the entry.
void ExpectEntryAt(const std::uint8_t* image, int index, const CONSTANT_CHANNEL& entry)
{
    const std::int32_t at = image_sections::kConstants + index * kEntryBytes;
    EXPECT_EQ(ReadImageInt16(image, at), entry.ChannelId) << "entry " << index;
    EXPECT_EQ(ReadImageInt16(image, at + 2), entry.Slot) << "entry " << index;
    EXPECT_EQ(ReadImageInt16(image, at + 4), entry.Value) << "entry " << index;
    EXPECT_EQ(ReadImageInt16(image, at + 6), entry.InitialValue) << "entry " << index;
    EXPECT_EQ(std::memcmp(image + at + 8, entry.Reserved, 4), 0) << "entry " << index;
}

void ExpectZeroFrom(const std::uint8_t* image, int first)
{
    // Takes an entry index but runs over bytes: first = 3 checks bytes 36 to 479. The assert
    // leaves this helper at the first wrong byte, so one stray entry does not flood the log.
    for (int i = first * kEntryBytes; i < 40 * kEntryBytes; ++i)
        ASSERT_EQ(image[image_sections::kConstants + i], 0) << "byte " << i;
}

TEST(ConstantsBlock, UsedEntriesReadInBlockOrderAndWrittenPackedWithZerosBehind)
{
    SimConfig config;
    config.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        const CONSTANT_CHANNEL first = Entry(301, 12, -7, 250, 0xA5);
        const CONSTANT_CHANNEL second = Entry(302, 13, 4, -1, 0x3C);
        // The highest and lowest 16-bit values, at the block's last place, catch an early loop end
        // or a lost sign.
        const CONSTANT_CHANNEL last = Entry(303, 999, 32767, -32768, 0xFF);
        PutEntry(image, 3, first);
        PutEntry(image, 7, second);
        PutEntry(image, 39, last);

        // Empty places are skipped and the order is kept, so places 3, 7 and 39 become entries 0,
        // 1 and 2.
        const ConstantEntries entries = ReadConstantEntries(image);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].ChannelId, 301);
        EXPECT_EQ(entries[0].InitialValue, 250);
        EXPECT_EQ(entries[1].ChannelId, 302);
        EXPECT_EQ(entries[1].Value, 4);
        EXPECT_EQ(entries[2].Slot, 999);
        EXPECT_EQ(entries[2].Reserved[3], 0xFF);

        ASSERT_TRUE(WriteConstantEntries(image, entries));
        ExpectEntryAt(image, 0, first);
        ExpectEntryAt(image, 1, second);
        ExpectEntryAt(image, 2, last);
        // The three packed entries end at byte 35, so the old ones at places 3, 7 and 39 have to
        // be cleared.
        ExpectZeroFrom(image, 3);

        // Another order rewrites the block in that order, whole entries.
        ASSERT_TRUE(WriteConstantEntries(image, {last, first}));
        ExpectEntryAt(image, 0, last);
        ExpectEntryAt(image, 1, first);
        ExpectZeroFrom(image, 2);

        // An empty list is a valid write that clears the block, not a failure.
        ASSERT_TRUE(WriteConstantEntries(image, {}));
        ExpectZeroFrom(image, 0);
        EXPECT_TRUE(ReadConstantEntries(image).empty());
    });
}

TEST(ConstantsBlock, MoreEntriesThanTheBlockHoldsOrNoImageWriteNothing)
{
    SimConfig config;
    config.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        // With something in the block beforehand, a refused write that cleared or changed it would
        // show in the snapshot.
        PutEntry(image, 5, Entry(301, 1, 2, 3, 4));
        const auto before = SnapshotConstantsBlock(image);
        ASSERT_TRUE(before.has_value());

        // 40 entries just fit. With 41 the write is refused as a whole; it does not store the
        // first 40.
        ConstantEntries full(40, Entry(302, 0, 0, 0, 0));
        ConstantEntries tooMany(41, Entry(302, 0, 0, 0, 0));
        EXPECT_FALSE(WriteConstantEntries(image, tooMany));
        EXPECT_EQ(SnapshotConstantsBlock(image), before);

        // This list would fit, so the refusal comes from the null image alone.
        EXPECT_FALSE(WriteConstantEntries(nullptr, full));
        EXPECT_TRUE(ReadConstantEntries(nullptr).empty());
        EXPECT_FALSE(SnapshotConstantsBlock(nullptr).has_value());

        ASSERT_TRUE(WriteConstantEntries(image, full));
        EXPECT_EQ(ReadConstantEntries(image).size(), 40u);
        ExpectEntryAt(image, 39, full.back());
    });
}

TEST(ConstantsBlock, ASnapshotPutBackUndoesAWrite)
{
    SimConfig config;
    config.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        // Gaps before both entries make the packing below move them, which gives the restore
        // something to undo.
        PutEntry(image, 2, Entry(301, 6, 10, 20, 0x11));
        PutEntry(image, 9, Entry(302, 7, 30, 40, 0x22));
        const auto snapshot = SnapshotConstantsBlock(image);
        ASSERT_TRUE(snapshot.has_value());

        ASSERT_TRUE(WriteConstantEntries(image, ReadConstantEntries(image)));
        // Confirms that the write really changed the block; otherwise the restore would prove
        // nothing.
        ExpectEntryAt(image, 0, Entry(301, 6, 10, 20, 0x11));
        RestoreConstantsBlock(image, *snapshot);

        ExpectEntryAt(image, 2, Entry(301, 6, 10, 20, 0x11));
        ExpectEntryAt(image, 9, Entry(302, 7, 30, 40, 0x22));
        ExpectZeroFrom(image, 10);
        // Place 0 is empty again, where the packed write had put channel 301.
        EXPECT_EQ(ReadImageInt16(image, image_sections::kConstants), 0);
    });
}

} // namespace
