/*
 * Checks the reader and writer of auxiliary table files against golden files, fixed byte offsets
 * and deliberately damaged input. The helpers turn a record into a byte string and back through
 * string streams, so most tests can patch single fields in memory. A file is a run of chunks with
 * 16-byte headers, which hold a tag at 0, a version at 8 and a length at 12 that includes the
 * header. The offsets are written out here by hand, so a mistake made alike in reader and writer
 * still shows up.
 */
#include "setup/tables/aux_table_file.h"

#include "foundation/file_exceptions.h"
#include "tests/setup/aux_table_samples.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using namespace auxtabletest;

// Compares the whole object, including reserved fields and any padding, so it is stricter than
// comparing members.
template <class Table>
bool SameBytes(const Table& a, const Table& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Written2D(const AUX_TABLE_2D& table)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteAuxTable2D(table, out);
    return out.str();
}

std::string Written3D(const AUX_TABLE_3D& table)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteAuxTable3D(table, out);
    return out.str();
}

AUX_TABLE_2D Read2D(const std::string& bytes)
{
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    return ReadAuxTable2D(in);
}

AUX_TABLE_3D Read3D(const std::string& bytes)
{
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    return ReadAuxTable3D(in);
}

// A file that cannot be opened yields an empty string, so a missing golden file shows up as a
// failed comparison.
std::string Golden(const char* name)
{
    std::ifstream in(kvrtest::SourcePath(QStringLiteral("fuzz/corpus/aux_table_file/") + QLatin1String(name))
                         .toStdString(),
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the low byte first. Without the casts to unsigned char a byte of 0x80 or more could be
// sign-extended and spoil the other half: 18 FC must give 0xFC18, which is -1000. An offset past
// the end throws from at().
std::int16_t Int16At(const std::string& bytes, std::size_t at)
{
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes.at(at))
                                     | (static_cast<unsigned char>(bytes.at(at + 1)) << 8));
}

// The low half goes through uint16_t so that a negative value cannot fill the high half with ones,
// and the shift is done unsigned to stay clear of the sign bit.
std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    return static_cast<std::int32_t>(static_cast<std::uint16_t>(Int16At(bytes, at))
                                     | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(Int16At(bytes, at + 2)))
                                        << 16));
}

// Overwrites two bytes in place, so the length of the file stays the same. On a 32-bit field it
// changes the low half, which is enough for the small numbers used here.
void PutInt16(std::string& bytes, std::size_t at, std::int16_t value)
{
    bytes.at(at) = static_cast<char>(value & 0xFF);
    bytes.at(at + 1) = static_cast<char>((value >> 8) & 0xFF);
}

// Where the chunks of a 2D file of n points start.
constexpr std::size_t kDescriptorBody = 272;
// Body offsets lie 16 bytes past their chunk's header: the descriptor chunk starts at 256 and its
// body at 272. kPointsHeader is the start of a header instead.
constexpr std::size_t kAxisBody = 336;
constexpr std::size_t kPointsHeader = 368;
// Skips the points chunk, a 16-byte header and two bytes per point. For 20 points that is 368 + 16
// + 40 = 424, and a values chunk of 56 bytes then ends the file at 480.
std::size_t ValuesHeader2D(int points)
{
    return kPointsHeader + 16 + 2 * static_cast<std::size_t>(points);
}

TEST(AuxTableFile, GoldenFilesWriteByteForByteAndReadBackAsTheRecord)
{
    const AUX_TABLE_2D table2D = Sample2D();
    const std::string bytes2D = Written2D(table2D);
    EXPECT_EQ(bytes2D.size(), 480u);
    EXPECT_EQ(bytes2D, Golden("table-2d-20-points"));
    // The comparison is with AsRead2D and not with the record itself, because the file does not
    // carry every field in full.
    EXPECT_TRUE(SameBytes(Read2D(bytes2D), AsRead2D(table2D)));

    const AUX_TABLE_3D table3D = Sample3D();
    const std::string bytes3D = Written3D(table3D);
    EXPECT_EQ(bytes3D.size(), 1344u);
    EXPECT_EQ(bytes3D, Golden("table-3d-20x20"));
    EXPECT_TRUE(SameBytes(Read3D(bytes3D), AsRead3D(table3D)));

    // The chunks as laid out, independently of the reader.
    EXPECT_EQ(bytes2D.substr(0, 8), std::string("AUXTABL\0", 8));
    EXPECT_EQ(Int32At(bytes2D, 12), 256);
    EXPECT_EQ(bytes2D.substr(16, 16), std::string("Auxiliary table\0", 16));
    EXPECT_EQ(Int32At(bytes2D, 16 + 64), 5);
    EXPECT_EQ(Int32At(bytes3D, 16 + 64), 7);
    EXPECT_EQ(static_cast<unsigned char>(bytes2D.at(16 + 70)), 0x1A);
    EXPECT_EQ(bytes2D.substr(256, 7), "ATBLDSC");
    EXPECT_EQ(Int16At(bytes2D, kDescriptorBody), 1);
    EXPECT_EQ(Int16At(bytes3D, kDescriptorBody), 2);
    EXPECT_EQ(Int16At(bytes2D, kDescriptorBody + 2), 7000);
    EXPECT_EQ(Int16At(bytes2D, kDescriptorBody + 6), 77);
    EXPECT_EQ(Int16At(bytes2D, kAxisBody + 2), 20);
    EXPECT_EQ(Int16At(bytes2D, kAxisBody + 4), 15);
    EXPECT_EQ(Int16At(bytes2D, kPointsHeader + 16), -1000);
    EXPECT_EQ(Int32At(bytes2D, ValuesHeader2D(20) + 8), 1) << "2D values are version 1";
    // The 3D values chunk comes last and takes 16 + 2 * 400 = 816 bytes, so it starts at 1344 -
    // 816; its version is 8 bytes in.
    EXPECT_EQ(Int32At(bytes3D, 1344 - 816 + 8), 2) << "3D values are version 2";
}

// With no points both chunks are still written, as bare headers of length 16: 368 + 16 + 16 = 400
// bytes.
TEST(AuxTableFile, AnEmptyTableWritesEmptyPointAndValueChunks)
{
    const AUX_TABLE_2D table = Sample2D(0);
    const std::string bytes = Written2D(table);
    ASSERT_EQ(bytes.size(), 400u);
    EXPECT_EQ(bytes.substr(kPointsHeader, 7), "ATBLAXV");
    EXPECT_EQ(Int32At(bytes, kPointsHeader + 12), 16);
    EXPECT_EQ(bytes.substr(kPointsHeader + 16, 7), "ATBLVAL");
    EXPECT_EQ(Int32At(bytes, kPointsHeader + 16 + 12), 16);
    const AUX_TABLE_2D read = Read2D(bytes);
    EXPECT_EQ(read.Axis.Count, 0);
    for (std::int16_t point : read.Axis.Points)
        EXPECT_EQ(point, 0);
}

TEST(AuxTableFile, ValuesAreStoredYMajorAndExtra2KeepsItsLowHalf)
{
    AUX_TABLE_3D table = Sample3D(3, 2);
    table.Extra2 = 0x12345;
    const std::string bytes = Written3D(table);
    // Six values of two bytes end the file. The length field is the last four bytes of the header
    // before them, hence values - 4.
    const std::size_t values = bytes.size() - 12;
    EXPECT_EQ(Int32At(bytes, values - 4), 16 + 12);
    // In the file x runs fastest, whereas the record keeps the y values of one x together, so the
    // writer has to reorder the cells.
    const std::int16_t expected[] = {0, 100, 200, 1, 101, 201}; // (0,0) (1,0) (2,0) (0,1) (1,1) (2,1)
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Int16At(bytes, values + 2 * static_cast<std::size_t>(i)), expected[i]) << i;
    // 0x12345 does not fit the 16-bit field, so 0x2345 is what is written and read back.
    EXPECT_EQ(Int16At(bytes, kDescriptorBody + 4), 0x2345);
    const AUX_TABLE_3D read = Read3D(bytes);
    EXPECT_EQ(std::uint32_t {read.Extra2}, 0x2345u);
    EXPECT_EQ(read.Extra1, -9);
    EXPECT_TRUE(SameBytes(read, AsRead3D(table)));
}

TEST(AuxTableFile, BadFilesAreRefusedWithTheirFault)
{
    const std::string good2D = Written2D(Sample2D(4));
    const std::string good3D = Written3D(Sample3D(3, 2));
    enum Fault { Format, Version };
    // Each case damages a copy of a good file in one place, so the expected fault has one cause.
    // In the points length case four points need 16 + 8 = 24, and 18 is written.
    const struct {
        const char* name;
        std::function<std::string()> bytes;
        bool threeD;
        Fault fault;
    } cases[] = {
        {"empty", [] { return std::string(); }, false, Format},
        {"short", [&] { return good2D.substr(0, good2D.size() - 1); }, false, Format},
        {"short 3D", [&] { return good3D.substr(0, 300); }, true, Format},
        {"wrong first tag", [&] { std::string b = good2D; b[0] = 'B'; return b; }, false, Format},
        {"first chunk version 2", [&] { std::string b = good2D; PutInt16(b, 8, 2); return b; }, false, Version},
        {"descriptor kind 2 in a 2D file", [&] { std::string b = good2D; PutInt16(b, kDescriptorBody, 2); return b; },
         false, Format},
        {"3D file to the 2D reader", [&] { return good3D; }, false, Format},
        {"2D file to the 3D reader", [&] { return good2D; }, true, Format},
        {"points length wrong", [&] { std::string b = good2D; PutInt16(b, kPointsHeader + 12, 18); return b; }, false,
         Format},
        {"2D values version 2", [&] { std::string b = good2D; PutInt16(b, ValuesHeader2D(4) + 8, 2); return b; },
         false, Version},
        {"3D values version 1", [&] { std::string b = good3D; PutInt16(b, good3D.size() - 12 - 16 + 8, 1); return b; },
         true, Version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.bytes();
        // EXPECT_THROW needs its exception type at compile time, so the fault is turned into a
        // type by branching.
        if (c.threeD && c.fault == Format)
            EXPECT_THROW(Read3D(bytes), EFileFormat);
        else if (c.threeD)
            EXPECT_THROW(Read3D(bytes), EFileVersion);
        else if (c.fault == Format)
            EXPECT_THROW(Read2D(bytes), EFileFormat);
        else
            EXPECT_THROW(Read2D(bytes), EFileVersion);
    }
}

TEST(AuxTableFile, AnAxisCountOutsideTheTableIsRefusedBeforeItsPointsAreRead)
{
    // The record has room for 20 points, so 21 and -1 are the nearest counts on either side of the
    // valid range.
    for (std::int16_t count : {std::int16_t {21}, std::int16_t {-1}}) {
        SCOPED_TRACE(count);
        std::string bytes = Written2D(Sample2D(20));
        PutInt16(bytes, kAxisBody + 2, count);
        // The stream is made here and not through Read2D because its position is needed after the
        // exception.
        std::istringstream in(bytes, std::ios::in | std::ios::binary);
        EXPECT_THROW(ReadAuxTable2D(in), EFileFormat);
        // The axis body starts at 336 and is 32 bytes long, so the reader must have stopped at
        // 368. tellg would give -1 if a read had failed.
        EXPECT_EQ(static_cast<std::size_t>(in.tellg()), kPointsHeader) << "nothing past the axis body was read";
    }
}

TEST(AuxTableFile, OtherDescriptionTextsAndTrailingBytesAreAccepted)
{
    const AUX_TABLE_2D table = Sample2D(5);
    std::string bytes = Written2D(table);
    // The new text has 15 characters like the old one, so the zero byte after it stays in place.
    std::memcpy(bytes.data() + 16, "Some other text", 15);
    bytes += std::string("trailing garbage\xFF", 17);
    EXPECT_TRUE(SameBytes(Read2D(bytes), AsRead2D(table)));
}

TEST(AuxTableFile, ADamagedCountIsWrittenAsTheRoomTheRecordHas)
{
    AUX_TABLE_2D table = Sample2D(20);
    table.Axis.Count = 300;
    // The reader refuses a count over 20, so getting 20 back shows that the writer limited 300 to
    // the array size. In the same way -5 is written as 0.
    const AUX_TABLE_2D read = Read2D(Written2D(table));
    EXPECT_EQ(read.Axis.Count, 20);
    table.Axis.Count = -5;
    EXPECT_EQ(Read2D(Written2D(table)).Axis.Count, 0);
}

} // namespace
