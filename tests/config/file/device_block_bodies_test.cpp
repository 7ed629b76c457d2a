/*
 * Checks the bodies of three file blocks against the objects they fill: binary user calibration,
 * zero-sensor text and the display mode. Helpers build calibration bytes field by field or patch
 * one value in them. Reading calibration adds a group to those held, whereas reading zero-sensor
 * text replaces them; input that either refuses throws EFileFormat and changes nothing. The
 * display mode is a process-wide flag and follows its own, more lenient rule for short input.
 */
#include "config/document/zero_sensors.h"
#include "config/file/device_block_bodies.h"
#include "device/hardware_types.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Two 4-byte integers are followed by 16-byte entries of id, filler, integer and double, so twenty
// entries make 8 + 20 * 16 = 328 bytes.
std::string UserCalBody(std::int32_t count)
{
    std::ostringstream bytes;
    WriteStreamInt(bytes, count);
    WriteStreamInt(bytes, -1);
    for (int i = 0; i < kUserCalEntries; ++i) {
        WriteStreamShort(bytes, static_cast<std::int16_t>(100 + i));
        // The filler is no part of the expected entries, so a reader that took it for a field
        // would be noticed.
        WriteStreamShort(bytes, 0x7777);
        WriteStreamInt(bytes, -i * 1000);
        WriteStreamDouble(bytes, i + 0.25);
    }
    return bytes.str();
}

// Both values, 1.5 and -0.125, survive six significant digits unchanged, so these groups can be
// compared with == after a round trip through text.
CZeroSensorPersistenceMgr TwoGroups()
{
    CZeroSensorPersistenceMgr groups;
    auto first = std::make_unique<CZeroSensorInfoGroup>("Front axle");
    first->GetInfos().emplace_back(12, 5u, 1.5);
    first->GetInfos().emplace_back(13, 70000, -0.125);
    groups.GetGroups().push_back(std::move(first));
    groups.GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>("Empty"));
    return groups;
}

TEST(DeviceBlockBodies, UserCalAddsADefaultGroupOfAllTwentyEntries)
{
    // The count at the head of the body does not decide how much is read: 0 and 5000 also give all
    // twenty entries.
    for (std::int32_t count : {0, 3, 20, 5000}) {
        SCOPED_TRACE(count);
        CZeroSensorPersistenceMgr groups = TwoGroups();
        ReadUserCalBody(UserCalBody(count), groups);
        ASSERT_EQ(groups.GetGroups().size(), 3u);
        const CZeroSensorInfoGroup& added = *groups.GetGroups().back();
        EXPECT_EQ(added.GetName(), "Default");
        ASSERT_EQ(added.GetInfos().size(), 20u);
        EXPECT_EQ(added.GetInfos()[0], CZeroSensorInfo(100, 0, 0.25));
        EXPECT_EQ(added.GetInfos()[19], CZeroSensorInfo(119, -19000, 19.25));
    }
    CZeroSensorPersistenceMgr groups;
    // 300 bytes end inside entry 18, which starts at 8 + 18 * 16 = 296. The eighteen whole entries
    // before it are not kept either.
    EXPECT_THROW(ReadUserCalBody(UserCalBody(1).substr(0, 300), groups), EFileFormat);
    EXPECT_TRUE(groups.GetGroups().empty());
}

// A calibration body whose entry holds the floating-point value.
std::string WithRealValue(int entry, double value)
{
    std::string body = UserCalBody(1);
    std::ostringstream bytes;
    WriteStreamDouble(bytes, value);
    // Skips the 8-byte head, the earlier entries and the 8 bytes before the double: entry 4 has
    // its value at 8 + 64 + 8 = 80.
    body.replace(8 + 16 * entry + 8, 8, bytes.str());
    return body;
}

TEST(DeviceBlockBodies, UserCalValuesSaveAsTextThatReadsBack)
{
    CZeroSensorPersistenceMgr groups;
    // Neither NaN nor an infinity is accepted, and the throw comes before a group is added.
    EXPECT_THROW(ReadUserCalBody(WithRealValue(4, std::nan("")), groups), EFileFormat);
    EXPECT_THROW(ReadUserCalBody(WithRealValue(4, -HUGE_VAL), groups), EFileFormat);
    EXPECT_TRUE(groups.GetGroups().empty());

    // Values too small for the text form are taken as 0; the text then reads back.
    ReadUserCalBody(WithRealValue(5, 3.18e-313), groups);
    // The smallest normal double. Six digits turn it into 2.22507e-308, which is below the normal
    // range and may fail to read back.
    ReadUserCalBody(WithRealValue(6, 2.2250738585072014e-308), groups);
    EXPECT_EQ(groups.GetGroups()[0]->GetInfos()[5].GetZeroValue(), 0.0);
    // The second call added a group of its own, hence index 1.
    EXPECT_EQ(groups.GetGroups()[1]->GetInfos()[6].GetZeroValue(), 0.0);
    CZeroSensorPersistenceMgr again;
    EXPECT_NO_THROW(ReadZeroSensorBody(WriteZeroSensorBody(groups), again));
    EXPECT_EQ(again.GetGroups().size(), 2u);
}

TEST(DeviceBlockBodies, ZeroSensorTextReadsBackUpToItsFirstNul)
{
    const CZeroSensorPersistenceMgr written = TwoGroups();
    const std::string body = WriteZeroSensorBody(written);
    EXPECT_EQ(body.find('\0'), std::string::npos);

    CZeroSensorPersistenceMgr read;
    read.GetGroups().push_back(CZeroSensorPersistenceMgr::CreateDefault());
    // The length of 8 keeps the leading NUL in the string; everything from there on is ignored by
    // the reader.
    ReadZeroSensorBody(body + std::string("\0garbage", 8), read);
    EXPECT_TRUE(read == written);

    CZeroSensorPersistenceMgr none;
    CZeroSensorPersistenceMgr fromEmpty = TwoGroups();
    // A body that lists no groups is valid and empties the target, unlike a damaged one, which
    // leaves it alone.
    ReadZeroSensorBody(WriteZeroSensorBody(none), fromEmpty);
    EXPECT_TRUE(fromEmpty.GetGroups().empty());
}

TEST(DeviceBlockBodies, ZeroSensorTextThatDoesNotReadChangesNothing)
{
    const std::string body = WriteZeroSensorBody(TwoGroups());
    // A body cut in half, a group count that is too large and a text with no number at all.
    for (const std::string& bad : {body.substr(0, body.size() / 2), std::string("999999999\n"), std::string("x")}) {
        CZeroSensorPersistenceMgr groups = TwoGroups();
        EXPECT_THROW(ReadZeroSensorBody(bad, groups), EFileFormat);
        EXPECT_TRUE(groups == TwoGroups());
    }
}

TEST(DeviceBlockBodies, DisplayModeTakesTheFirstFourBytesOnly)
{
    // The flag outlives a test, so it is set to a known value first.
    DisplayModuleMode = false;
    EXPECT_EQ(WriteDisplayModeBody(), std::string("\0\0\0\0", 4));
    // Three bytes are too few: the mode stays off although the first byte is 1, and nothing is
    // thrown.
    ReadDisplayModeBody(std::string("\1\0\0", 3));
    EXPECT_FALSE(DisplayModuleMode);
    // The bytes after the fourth are ignored, so a longer body still switches the mode on.
    ReadDisplayModeBody(std::string("\1\0\0\0\0\0\0\0", 8));
    EXPECT_TRUE(DisplayModuleMode);
    EXPECT_EQ(WriteDisplayModeBody(), std::string("\1\0\0\0", 4));
    ReadDisplayModeBody(std::string("\0\0\0\0", 4));
    EXPECT_FALSE(DisplayModuleMode);
}

} // namespace
