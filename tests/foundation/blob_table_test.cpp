/*
 * Checks the table's binary layout byte by byte, then how it behaves when reading, failing,
 * padding and resizing. The expected bytes are put together by Int32Bytes and TableChunk, not by
 * the table, so a mistake mirrored in Write and Read would still show. SectionOf writes a whole
 * section and BodyOf cuts off its headers. ReadSection takes the description chunk off the stream
 * first, because Read starts at the table chunk; tests that feed TableChunk output straight to
 * Read have no such chunk to skip.
 */
#include "foundation/blob_table.h"

#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "tests/foundation/stream_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using kvrtest::Bytes;
using kvrtest::InputOf;

namespace {

std::string Int32Bytes(std::int32_t v)
{
    // Lowest byte first, from the unsigned value so that negative numbers shift cleanly: 258
    // becomes 02 01 00 00.
    const auto u = static_cast<std::uint32_t>(v);
    return Bytes({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
}

// The default tag has nine characters, more than the eight-byte name field holds.
// EmptyTableSection shows it stored as the seven characters W5CHANO and a zero byte.
std::string SectionOf(const CBlobTable& table, std::int32_t version = 5, const std::string& tag = "W5CHANORD")
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    table.Write(out, version, tag);
    return out.str();
}

// The table chunk's body: what follows the 256-byte description chunk and the
// 16-byte table header.
std::string BodyOf(const CBlobTable& table)
{
    return SectionOf(table).substr(256 + 16);
}

// Reads a section the way a format does: description chunk first, then Read.
void ReadSection(CBlobTable& table, const std::string& section)
{
    auto in = InputOf(section);
    TFileChunkHeader header;
    ReadChunkHeader(header, in);
    TFileDescriptionBlock block;
    StreamReadDescriptionBlock(block, in);
    // The stream must stand at the table header by now. The check after it shows that Read
    // consumed the body to its last byte.
    table.Read(in);
    EXPECT_EQ(in.rdbuf()->in_avail(), 0);
}

std::string TableChunk(std::int32_t version, const std::string& body)
{
    // The stored size counts the 16 header bytes as well as the body, so an 8-byte body is
    // announced as 24.
    return std::string(8, '\0') + Int32Bytes(version) + Int32Bytes(static_cast<std::int32_t>(body.size() + 16)) + body;
}

} // namespace

TEST(BlobTable, EmptyTableSection)
{
    const CBlobTable table;
    const std::string section = SectionOf(table, 5, "W5CHANORD");

    // These 240 bytes and a 16-byte header make the 256 of the description chunk. Bytes not set
    // here must be zero in the output too.
    std::string description(240, '\0');
    description.replace(0, 10, "Blob Table");
    description.replace(64, 7, Bytes({2, 0, 0, 0, 0, 0, 0x1A}));
    // The length 8 is passed so that the zero byte inside the literal is kept. The table chunk at
    // the end is 24 bytes long: its header and two zero counts.
    const std::string expected = std::string("W5CHANO\0", 8) + Int32Bytes(5) + Int32Bytes(256) + description +
                                 std::string(8, '\0') + Int32Bytes(100) + Int32Bytes(24) + std::string(8, '\0');
    EXPECT_EQ(section, expected);
    EXPECT_EQ(table.GetBodySize(), 8);

    // Starts with two columns and two rows, so the zeros below prove that reading replaced the old
    // size.
    CBlobTable back(2, 2);
    ReadSection(back, section);
    EXPECT_EQ(back.GetColumnCount(), 0);
    EXPECT_EQ(back.GetRowCount(), 0);
}

TEST(BlobTable, FixedColumnBody)
{
    CBlobTable table(1, 2);
    // SetData is given no length, so the cells need their size first. On a cell of length 0 it
    // does nothing.
    table.SetColumnCellSize(0, 4);
    const std::int32_t one = 1, two = 2;
    table.GetCell(0, 0)->SetData(&one);
    table.GetCell(0, 1)->SetData(&two);
    EXPECT_EQ(BodyOf(table), Int32Bytes(1) + Int32Bytes(2) + Int32Bytes(4) + Int32Bytes(1) + Int32Bytes(2));
    EXPECT_EQ(table.GetBodySize(), 20);
}

TEST(BlobTable, VariableColumnBodyAndEmptyCell)
{
    CBlobTable table(1, 2);
    table.GetCell(0, 0)->Assign("ab", 2);
    // A cell size of 0 marks a variable column, where each cell carries its own length. The empty
    // second cell is just a length of zero.
    EXPECT_EQ(BodyOf(table), Int32Bytes(1) + Int32Bytes(2) + Int32Bytes(0) + Bytes({2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0}));

    CBlobTable back;
    ReadSection(back, SectionOf(table));
    ASSERT_EQ(back.GetColumnCount(), 1);
    ASSERT_EQ(back.GetRowCount(), 2);
    EXPECT_EQ(back.GetColumnCellSize(0), 0);
    EXPECT_EQ(back.GetCell(0, 1)->GetLength(), 0);
    EXPECT_EQ(back.GetCell(0, 1)->GetData(), nullptr);
    // The extra 0 byte lets a text cell be used as a C string.
    EXPECT_STREQ(reinterpret_cast<const char*>(back.GetCell(0, 0)->GetData()), "ab");
}

TEST(BlobTable, ChannelOrderTableRoundTrips)
{
    const std::string aliases[] = {"RPM", "", "Oil pressure"};
    CBlobTable table;
    table.Resize(3, 3);
    table.SetColumnCellSize(0, 4);
    table.SetColumnCellSize(2, 2);
    for (std::int32_t row = 0; row < 3; ++row) {
        const std::int32_t order = 10 - row;
        const std::int16_t unit = static_cast<std::int16_t>(-row);
        table.GetCell(0, row)->SetData(&order);
        table.GetCell(1, row)->Assign(aliases[row].data(), static_cast<std::int32_t>(aliases[row].size()));
        table.GetCell(2, row)->SetData(&unit);
    }
    // The sum is 8 for the two counts, 12 for three column sizes, 12 for the first column, 27 for
    // the texts with their lengths and 6 for the last column: 65 bytes.
    EXPECT_EQ(table.GetBodySize(), 8 + 12 + 3 * 4 + (3 * 4 + 3 + 0 + 12) + 3 * 2);
    const std::string section = SectionOf(table);
    EXPECT_EQ(section.size(), 256 + 16 + static_cast<std::size_t>(table.GetBodySize()));

    CBlobTable back;
    ReadSection(back, section);
    ASSERT_EQ(back.GetColumnCount(), 3);
    ASSERT_EQ(back.GetRowCount(), 3);
    EXPECT_EQ(back.GetColumnCellSize(0), 4);
    EXPECT_EQ(back.GetColumnCellSize(1), 0);
    EXPECT_EQ(back.GetColumnCellSize(2), 2);
    for (std::int32_t row = 0; row < 3; ++row) {
        std::int32_t order = 0;
        std::int16_t unit = 0;
        back.GetCell(0, row)->CopyTo(&order);
        back.GetCell(2, row)->CopyTo(&unit);
        EXPECT_EQ(order, 10 - row);
        EXPECT_EQ(unit, -row);
        const CBlobCell* alias = back.GetCell(1, row);
        EXPECT_EQ(alias->GetLength(), static_cast<std::int32_t>(aliases[row].size()));
        // An empty cell returns a null pointer, from which no std::string may be built.
        if (!aliases[row].empty()) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(alias->GetData())), aliases[row]);
        }
    }
}

TEST(BlobTable, OtherTableVersionLeavesTableAndStreamAfterHeader)
{
    CBlobTable table(1, 1);
    table.GetCell(0, 0)->Assign("keep", 4);
    // The body announces zero columns and rows, so reading it by mistake would empty the table.
    // Position 16 shows that only the header was taken, and no exception is expected.
    auto in = InputOf(TableChunk(101, Int32Bytes(0) + Int32Bytes(0)) + "after");
    table.Read(in);
    EXPECT_EQ(in.tellg(), 16);
    ASSERT_EQ(table.GetColumnCount(), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(table.GetCell(0, 0)->GetData()), "keep");
}

TEST(BlobTable, FailedReadLeavesTableAsItWas)
{
    CBlobTable table(1, 1);
    table.GetCell(0, 0)->Assign("keep", 4);
    // One column of variable cells whose second cell runs past the body.
    const std::string body = Int32Bytes(1) + Int32Bytes(2) + Int32Bytes(0) + Int32Bytes(1) + "x" + Int32Bytes(9) + "y";
    // The first cell is well formed and the second claims 9 bytes where one is left. The failure
    // thus comes after part of the data was read, and none of it may reach the table.
    auto in = InputOf(TableChunk(100, body));
    EXPECT_THROW(table.Read(in), EFileFormat);
    ASSERT_EQ(table.GetColumnCount(), 1);
    EXPECT_EQ(table.GetCell(0, 0)->GetLength(), 4);
}

TEST(BlobTable, CellSizeLargerThanCellBytesIsPaddedWithZeros)
{
    CBlobTable table(1, 1);
    table.GetCell(0, 0)->Assign("ab", 2);
    table.SetColumnCellSize(0, 4);
    EXPECT_EQ(table.GetCell(0, 0)->GetLength(), 4);
    EXPECT_EQ(BodyOf(table), Int32Bytes(1) + Int32Bytes(1) + Int32Bytes(4) + Bytes({'a', 'b', 0, 0}));

    // Filled with 9 so that the two padding zeros are seen to be copied and not just left over.
    unsigned char copy[4] = {9, 9, 9, 9};
    table.GetCell(0, 0)->CopyTo(copy);
    EXPECT_EQ(std::memcmp(copy, "ab\0\0", 4), 0);

    // A fixed column stores its size even for a cell given another length.
    table.GetCell(0, 0)->Assign("abcdef", 6);
    // 8 bytes of counts, 4 of column size and 4 of data; the last two of the six characters are
    // not stored.
    EXPECT_EQ(table.GetBodySize(), 16);
    EXPECT_EQ(BodyOf(table), Int32Bytes(1) + Int32Bytes(1) + Int32Bytes(4) + "abcd");
}

TEST(BlobTable, CellsAndLookups)
{
    CBlobCell cell;
    EXPECT_EQ(cell.GetData(), nullptr);
    EXPECT_EQ(cell.GetLength(), 0);
    cell.SetData("ignored");
    EXPECT_EQ(cell.GetData(), nullptr);
    unsigned char untouched = 7;
    cell.CopyTo(&untouched);
    EXPECT_EQ(untouched, 7);

    cell.Assign("xyz", 3);
    // A shorter length leaves the bytes in place, so the whole text can still be read through the
    // pointer.
    cell.SetLength(1);
    EXPECT_STREQ(reinterpret_cast<const char*>(cell.GetData()), "xyz");

    // If either dimension is zero, the other becomes zero as well.
    EXPECT_EQ(CBlobTable(3, 0).GetColumnCount(), 0);
    EXPECT_EQ(CBlobTable(0, 3).GetRowCount(), 0);
    CBlobTable table(2, 3);
    EXPECT_NE(table.GetCell(1, 2), nullptr);
    EXPECT_EQ(table.GetCell(2, 0), nullptr);
    EXPECT_EQ(table.GetCell(0, 3), nullptr);
    EXPECT_EQ(table.GetCell(-1, 0), nullptr);
    EXPECT_EQ(table.GetColumn(2), nullptr);
    EXPECT_EQ(table.GetColumn(0)->GetCell(-1), nullptr);
    table.Resize(1, 1);
    EXPECT_EQ(table.GetColumnCount(), 1);
    EXPECT_EQ(table.GetRowCount(), 1);
    EXPECT_EQ(table.GetCell(0, 0)->GetData(), nullptr);
}

TEST(BlobTable, ShortWriteRaisesFileWrite)
{
    CBlobTable table(1, 1);
    table.GetCell(0, 0)->Assign("ab", 2);
    // The whole section would take 290 bytes. Apart from 0, each limit is one byte short of a
    // boundary: 256 ends the description chunk, 272 the table header and 284 the counts and the
    // column size.
    for (std::size_t limit : {0u, 255u, 271u, 283u}) {
        SCOPED_TRACE(limit);
        kvrtest::LimitedOutputBuffer buffer(limit);
        std::ostream out(&buffer);
        EXPECT_THROW(table.Write(out, 1, "T"), EFileWrite);
    }
}
