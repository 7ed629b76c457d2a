/*
 * Checks the bounds arithmetic of CTreeImageView on small buffers: sub-areas, counted records,
 * 16-bit fields and the write of an X word. The view points into the caller's bytes, so the tests
 * compare addresses and see writes in the vector. A refusal shows as a view that tests false, a
 * null record, a zero value or a false result.
 */
#include "config/tree/tree_image_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Serves as offset, length, record size and count, where a plain sum could overflow.
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

} // namespace

TEST(TreeImageView, AreasInsideAreGivenAndOthersRefused)
{
    std::vector<std::uint8_t> bytes(100, 0);
    const CTreeImageView view(bytes.data(), 100);
    EXPECT_TRUE(view.Area(0, 100));
    // An empty area at the very end is valid, while offset 101 below is refused even for zero
    // bytes.
    EXPECT_TRUE(view.Area(100, 0));
    EXPECT_EQ(view.Area(10, 20).Data(), bytes.data() + 10);
    EXPECT_EQ(view.Area(10, 20).Size(), 20);
    struct Case {
        std::int64_t offset;
        std::int64_t bytes;
    };
    // 97 + 4 ends at 101, one byte too far.
    for (const Case c : {Case{-1, 4}, Case{97, 4}, Case{101, 0}, Case{0, 101}, Case{4, -1}, Case{kMax64, 1},
                         Case{1, kMax64}}) {
        EXPECT_FALSE(view.Area(c.offset, c.bytes)) << c.offset << "+" << c.bytes;
        EXPECT_FALSE(view.Fits(c.offset, c.bytes));
    }
    EXPECT_FALSE(CTreeImageView().Area(0, 0));
    EXPECT_FALSE(CTreeImageView(bytes.data(), -1));
    EXPECT_FALSE(CTreeImageView(nullptr, 10));
}

TEST(TreeImageView, RecordsNeedAnIndexBelowTheirCountAndRoom)
{
    std::vector<std::uint8_t> bytes(100, 0);
    const CTreeImageView view(bytes.data(), 100);
    // 10 + 2 * 30 = 70, and the record ends exactly at 100.
    EXPECT_EQ(view.Record(10, 30, 2, 3).Data(), bytes.data() + 70);
    EXPECT_FALSE(view.Record(10, 30, 3, 4)); // past the end
    EXPECT_FALSE(view.Record(10, 30, 3, 3)); // not below the count
    EXPECT_FALSE(view.Record(10, 30, -1, 3));
    EXPECT_FALSE(view.Record(0, kMax64, 1, 2));
    // The index is below the count and the product still fits in 64 bits, but adding the record
    // size to it would overflow.
    EXPECT_FALSE(view.Record(0, 2, kMax64 / 2, kMax64));
}

TEST(TreeImageView, ChannelFieldsOutsideReadAsNoChannel)
{
    std::vector<std::uint8_t> bytes(10, 0);
    bytes[6] = 0x34;
    bytes[7] = 0x12;
    bytes[8] = 0xFF;
    bytes[9] = 0xFF;
    const CTreeImageView view(bytes.data(), 10);
    EXPECT_EQ(view.ChannelId(6), 0x1234);
    EXPECT_TRUE(view.IsChannelSet(6));
    // A channel record takes four bytes and only two are left at 8, so the id reads as 0. Int16(8)
    // needs just those two and gives -1.
    EXPECT_EQ(view.ChannelId(8), 0);
    EXPECT_EQ(view.Chanx(7), nullptr);
    EXPECT_EQ(view.Int16(8), -1);
    EXPECT_EQ(view.Int16(9), 0);
    // Records at odd offsets are read byte-wise.
    const CHANX* odd = view.Chanx(5);
    ASSERT_NE(odd, nullptr);
    // Bytes 5 to 8 are 00 34 12 FF, low byte first in each word.
    EXPECT_EQ(ReadChanxId(odd), 0x3400);
    EXPECT_EQ(ReadChanxX(odd), 0xFF12);
    bytes[4] = 0xFF;
    bytes[5] = 0xFF;
    EXPECT_FALSE(view.IsChannelSet(4)); // negative ids are no channel
}

TEST(TreeImageView, WritesOnlyTheXWordOfARecordWhollyInside)
{
    std::vector<std::uint8_t> bytes(12, 0);
    // The view covers bytes 4 to 7; the bytes around it show whether a write strays.
    const CTreeImageView view(bytes.data() + 4, 4);
    EXPECT_TRUE(view.WriteChanxX(view.Chanx(0), 0xBEEF));
    EXPECT_EQ(bytes[6], 0xEF);
    EXPECT_EQ(bytes[7], 0xBE);
    EXPECT_EQ(bytes[4], 0);
    // Straddling the start or the end, or wholly outside: refused.
    for (std::size_t at : {2u, 6u, 8u}) {
        // At 2 the record covers bytes 2 to 5, at 6 bytes 6 to 9, at 8 bytes 8 to 11.
        auto* record = reinterpret_cast<CHANX*>(bytes.data() + at);
        EXPECT_FALSE(view.WriteChanxX(record, 0xAAAA)) << at;
    }
    EXPECT_TRUE(view.Overlaps(bytes.data() + 2, 4));
    EXPECT_TRUE(view.Overlaps(bytes.data() + 6, 4));
    // Touching the end is not overlapping.
    EXPECT_FALSE(view.Overlaps(bytes.data() + 8, 4));
    EXPECT_FALSE(view.Overlaps(bytes.data(), 4));
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_FALSE(view.WriteChanxX(nullptr, 1));
}
