/*
 * Writes calibration tables to a string, checks the bytes at fixed offsets and parses the same
 * string again, so writer and reader are tested against each other and against the layout.
 * Refusals are provoked by patching a single field of a well-formed file or by cutting its end
 * off. Version-1 files are built by a support helper and only read. The last test covers
 * conversions that fail before anything is written.
 */
#include "calibration_test_support.h"

#include "calibration/cal_table_file.h"
#include "calibration/table_style_calibration.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"
#include "platform/conversion_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

using namespace caltest;

namespace {

// Copies the bytes out instead of casting the pointer, since an offset into the string need not be
// aligned for T. Nothing checks the range: offset + sizeof(T) must stay within the string.
template <class T>
T At(const std::string& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

template <class T>
void PutAt(std::string& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Chunk offsets of a written version-2 file.
constexpr std::size_t kDescChunk = 256;
// Each offset builds on the one before: 256 + 64 = 320, then 352, and the table chunk at 384. A
// change in one chunk's size moves all that follow.
constexpr std::size_t kInputColumn = kDescChunk + 64;
constexpr std::size_t kOutputColumn = kInputColumn + 32;
constexpr std::size_t kTableChunk = kOutputColumn + 32;

std::string Written(const CKvrCalTable& table)
{
    std::ostringstream out(std::ios::binary);
    table.Write(out);
    return out.str();
}

// An exception from the reader passes through, and versionOne then keeps the value the caller gave
// it.
CKvrCalTable ReadBack(const std::string& bytes, bool* versionOne = nullptr)
{
    std::istringstream in(bytes, std::ios::binary);
    CKvrCalTable table;
    const bool one = ReadCalTableFile(in, table);
    if (versionOne)
        *versionOne = one;
    return table;
}

// A pin with three table rows on a channel in tenths.
std::string ThreePointFile()
{
    CCalPin pin(0);
    pin.Method = 2;
    pin.WithChannel(1, 0, -1);
    auto* table = new CBasicCalTableStyleCalibration(&pin);
    table->SetRowCount(3);
    // The rows are 0, 1000 and 2000 counts with channel values 0, 25 and 50, which in tenths are
    // 0, 2.5 and 5.
    for (int i = 0; i < 3; ++i) {
        table->SetDeviceValue(i, 1000 * i);
        table->SetChannelValue(i, 25 * i);
    }
    pin.SetCalibration(table);
    CKvrCalTable file;
    file.ConvertFromDevice(&pin);
    return Written(file);
}

TEST(CalTableFile, VersionTwoLayout)
{
    const std::string bytes = ThreePointFile();
    // 384 bytes up to the table chunk, its 16-byte header and three points of two doubles: 384 +
    // 16 + 48 = 448.
    ASSERT_EQ(bytes.size(), 448u);
    // The explicit length keeps the terminating zero in the comparison; without it the string
    // would end at seven characters.
    EXPECT_EQ(bytes.substr(0, 8), std::string("CALFILE\0", 8));
    EXPECT_EQ(At<std::int32_t>(bytes, 8), 2);
    EXPECT_EQ(At<std::int32_t>(bytes, 12), 256);
    EXPECT_EQ(bytes.substr(16, 18), std::string("Calibration table\0", 18));
    EXPECT_EQ(At<std::int32_t>(bytes, 16 + 64), 5);
    EXPECT_EQ(static_cast<unsigned char>(bytes[16 + 70]), 0x1A);
    EXPECT_EQ(bytes.substr(kDescChunk, 7), "CALDESC");
    EXPECT_EQ(At<std::int32_t>(bytes, kDescChunk + 8), 3);
    EXPECT_EQ(At<std::int32_t>(bytes, kDescChunk + 12), 64);
    EXPECT_EQ(At<std::int16_t>(bytes, kDescChunk + 16), 3);
    EXPECT_EQ(At<std::int16_t>(bytes, kDescChunk + 18), 2);
    EXPECT_EQ(At<std::int16_t>(bytes, kDescChunk + 20), 2);
    EXPECT_EQ(bytes.substr(kInputColumn, 7), "CAL_COL");
    EXPECT_EQ(At<std::int32_t>(bytes, kInputColumn + 12), 32);
    EXPECT_EQ(bytes.substr(kTableChunk, 7), "CALTABL");
    // The chunk size includes the header: 16 + 3 * 16 = 64. Without points it is 16.
    EXPECT_EQ(At<std::int32_t>(bytes, kTableChunk + 12), 64);
    // The last point: 2000 counts on input type 0 are 2.0 V; the channel value 50 in tenths is 5.
    EXPECT_DOUBLE_EQ(At<double>(bytes, kTableChunk + 16 + 32), 2.0);
    EXPECT_DOUBLE_EQ(At<double>(bytes, kTableChunk + 16 + 40), 5.0);

    // Starts as true so that the check below fails if the reader does not set it.
    bool versionOne = true;
    const CKvrCalTable table = ReadBack(bytes, &versionOne);
    EXPECT_FALSE(versionOne);
    EXPECT_EQ(table.MeasurementMethod, 2);
    ASSERT_EQ(table.Points.size(), 3u);
    EXPECT_DOUBLE_EQ(table.Points[1].second, 2.5);
    EXPECT_TRUE(table.HasGain == false);
    // Writing the table just read must give identical bytes, which also covers the fields not
    // compared singly above.
    EXPECT_EQ(Written(table), bytes);
}

TEST(CalTableFile, EmptyTableAndOlderDescription)
{
    CKvrCalTable empty;
    std::string bytes = Written(empty);
    EXPECT_EQ(At<std::int32_t>(bytes, kTableChunk + 12), 16);
    EXPECT_TRUE(ReadBack(bytes).Points.empty());
    empty.HasGain = true;
    empty.Gain = 4.0;
    bytes = Written(empty);
    EXPECT_TRUE(ReadBack(bytes).HasGain);
    // Only the version number drops to 2; the gain bytes stay in the file. The reader must ignore
    // them and leave the gain at 0.
    PutAt<std::int32_t>(bytes, kDescChunk + 8, 2);
    const CKvrCalTable older = ReadBack(bytes);
    EXPECT_FALSE(older.HasGain);
    EXPECT_EQ(older.Gain, 0.0);
}

TEST(CalTableFile, RefusedVersionsAndFormats)
{
    CKvrCalTable table;
    struct Case {
        std::int16_t method;
        bool refused;
    };
    for (const Case& c : {Case {1, false}, Case {4, true}, Case {5, true}}) {
        table.MeasurementMethod = c.method;
        std::string bytes = Written(table);
        // With the table chunk marked as version 2, method 1 still reads while 4 and 5 are
        // refused.
        PutAt<std::int32_t>(bytes, kTableChunk + 8, 2);
        if (c.refused)
            EXPECT_THROW(ReadBack(bytes), EFileVersion) << c.method;
        else
            EXPECT_NO_THROW(ReadBack(bytes)) << c.method;
    }
    table.MeasurementMethod = 1;
    const std::string good = Written(table);
    for (std::size_t column : {kInputColumn, kOutputColumn}) {
        std::string bytes = good;
        PutAt<std::int16_t>(bytes, column + 16 + 4, 1);
        EXPECT_THROW(ReadBack(bytes), EFileFormat) << column;
    }
    std::string negative = good;
    // The three-point file holds 3 in this field; a negative value must be refused.
    PutAt<std::int16_t>(negative, kDescChunk + 16, -1);
    EXPECT_THROW(ReadBack(negative), EFileFormat);
    std::string otherTag = good;
    otherTag[0] = 'X';
    EXPECT_THROW(ReadBack(otherTag), EFileFormat);
    // 440 of 448 bytes leave the third point with its first double but not its second.
    EXPECT_THROW(ReadBack(ThreePointFile().substr(0, 440)), EFileFormat) << "a short point";
}

// A version-1 file with one point and the given method code and exponents.
std::string VersionOneFile(std::int16_t code, std::int16_t xExponent, std::int16_t yExponent)
{
    // The qualification is needed: the function of the same name in this unnamed namespace hides
    // the one from caltest.
    return caltest::VersionOneFile(code, {16, xExponent}, {16, yExponent}, {{2500, 1234}});
}

TEST(CalTableFile, VersionOneScalesByTheColumnExponents)
{
    bool versionOne = false;
    const CKvrCalTable table = ReadBack(VersionOneFile(10, -3, -1), &versionOne);
    EXPECT_TRUE(versionOne);
    EXPECT_EQ(table.MeasurementMethod, 1);
    ASSERT_EQ(table.Points.size(), 1u);
    // 2500 * 10^-3 is 2.5, and 1234 * 10^-1 is 123.4.
    EXPECT_DOUBLE_EQ(table.Points[0].first, 2.5);
    EXPECT_DOUBLE_EQ(table.Points[0].second, 123.4);
}

TEST(CalTableFile, VersionOneMethodsTheLoggerDoesNotMeasure)
{
    // The message is checked too, so the exception is caught by hand; FAIL() reports a read that
    // does not throw.
    try {
        ReadBack(VersionOneFile(60, 0, 0));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Measurement method 'Narrow band oxygen sensor' is not supported by the KVR");
    }
    try {
        ReadBack(VersionOneFile(65, 0, 0));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("'(invalid)'"), std::string::npos);
    }
}

TEST(CalTableFile, PinWithoutChannelOrConvertibleRowsIsRefused)
{
    CCalPin pin(3);
    CKvrCalTable table;
    EXPECT_THROW(table.ConvertFromDevice(&pin), EConvertError);
    pin.WithChannel(1);
    pin.Method = 7;
    auto* calibration = new CBasicCalTableStyleCalibration(&pin);
    calibration->SetRowCount(1);
    pin.SetCalibration(calibration);
    EXPECT_THROW(table.ConvertFromDevice(&pin), EConvertError);
    // A refused conversion must not leave points behind.
    EXPECT_TRUE(table.Points.empty());
}

} // namespace
