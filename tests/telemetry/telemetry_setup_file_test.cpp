/*
 * Checks the bytes WriteTelemetrySetupFile produces and how ReadTelemetrySetupFile takes them
 * back. The tests write a list to a string, compare or patch it at fixed offsets, then read the
 * result. A file is a 256-byte description chunk followed by a channel chunk, which has a 16-byte
 * header and two bytes per id. The offsets below rest on that layout, so changing it means
 * reworking them together.
 */
#include "telemetry/telemetry_setup_file.h"

#include "foundation/file_exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

std::string Written(const std::vector<CHANX>& list)
{
    std::ostringstream out;
    WriteTelemetrySetupFile(list, out);
    return out.str();
}

std::vector<CHANX> Read(const std::string& bytes)
{
    std::vector<CHANX> list;
    std::istringstream in(bytes);
    ReadTelemetrySetupFile(list, in);
    return list;
}

// Copying with memcpy means the offset need not be aligned. The caller must leave four bytes after
// it.
std::int32_t Int32At(const std::string& bytes, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The bytes come in by value, so one good file can be the source of several damaged ones.
std::string With(std::string bytes, std::size_t offset, std::int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

} // namespace

TEST(TelemetrySetupFile, NamesItsFileKind)
{
    EXPECT_EQ(TelemetrySetupFileType(), "Telemetry Setup");
    EXPECT_EQ(TelemetrySetupFileExtension(), "CT1");
}

TEST(TelemetrySetupFile, AnEmptyListIsTheHeadersAndTheDescription)
{
    const std::string bytes = Written({});
    ASSERT_EQ(bytes.size(), 272u);
    // The explicit length of 8 keeps the closing NUL in the comparison; the literal alone would
    // stop before it.
    EXPECT_EQ(bytes.substr(0, 8), std::string("COMSETT\0", 8));
    EXPECT_EQ(Int32At(bytes, 8), 1);
    EXPECT_EQ(Int32At(bytes, 12), 256);
    EXPECT_EQ(bytes.substr(16, 21), std::string("Telemetry setup file\0", 21));
    EXPECT_EQ(bytes.substr(37, 43), std::string(43, '\0'));
    EXPECT_EQ(Int32At(bytes, 16 + 64), 2);
    EXPECT_EQ(bytes.substr(16 + 68, 2), std::string(2, '\0'));
    EXPECT_EQ(bytes[16 + 70], '\x1A');
    // 16 + 71 + 169 = 256, so the zeros run to the end of the first chunk.
    EXPECT_EQ(bytes.substr(16 + 71, 169), std::string(169, '\0'));
    EXPECT_EQ(bytes.substr(256, 8), std::string("TELCHAN\0", 8));
    EXPECT_EQ(Int32At(bytes, 264), 1);
    EXPECT_EQ(Int32At(bytes, 268), 16);
    EXPECT_TRUE(Read(bytes).empty());
}

TEST(TelemetrySetupFile, IdsRoundTripInOrderWithoutTheirXWords)
{
    const std::vector<CHANX> list {{110, 7}, {-3, 1}, {7065, -1}};
    const std::string bytes = Written(list);
    ASSERT_EQ(bytes.size(), 278u);
    EXPECT_EQ(Int32At(bytes, 268), 22);
    // 110, -3 and 7065 are 0x006E, 0xFFFD and 0x1B99, stored low byte first.
    EXPECT_EQ(bytes.substr(272), std::string("\x6E\x00\xFD\xFF\x99\x1B", 6));
    EXPECT_EQ(Read(bytes), (std::vector<CHANX> {{110, 0}, {-3, 0}, {7065, 0}}));

    // Read appends to what the list holds.
    std::vector<CHANX> held {{5, 5}};
    std::istringstream in(bytes);
    ReadTelemetrySetupFile(held, in);
    EXPECT_EQ(held, (std::vector<CHANX> {{5, 5}, {110, 0}, {-3, 0}, {7065, 0}}));
}

TEST(TelemetrySetupFile, TheChannelLengthGivesWholeIdsOnly)
{
    const std::string bytes = Written({{11, 0}, {12, 0}});
    // The id count is (length - 16) / 2 rounded down: 19 leaves three bytes and gives one id, 20
    // gives two. Lengths below the header size, negative ones included, give an empty list and no
    // error.
    const struct {
        std::int32_t length;
        std::size_t ids;
    } cases[] = {{15, 0}, {16, 0}, {17, 0}, {18, 1}, {19, 1}, {20, 2}, {-1, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Read(With(bytes, 268, c.length)).size(), c.ids) << c.length;
}

TEST(TelemetrySetupFile, AcceptsTrailingBytesAndAnotherDescription)
{
    std::string bytes = Written({{42, 0}}) + "tail";
    // Both words have nine letters, so the offsets after them do not move.
    bytes.replace(16, 9, "Something");
    EXPECT_EQ(Read(bytes), (std::vector<CHANX> {{42, 0}}));
}

TEST(TelemetrySetupFile, RefusesFilesOfAnotherKindOrVersion)
{
    const std::string good = Written({{42, 0}, {43, 0}});
    std::string otherTag = good;
    otherTag.replace(0, 7, "W5SETUP");
    std::string otherSecondTag = good;
    // Byte 259 is the fourth character of the tag that starts at 256.
    otherSecondTag[259] = 'X';
    const struct {
        const char* what;
        std::string bytes;
        // True where the reader must throw EFileVersion, false where it must throw EFileFormat.
        bool version;
    } cases[] = {
        {"first tag", otherTag, false},
        {"first version 2", With(good, 8, 2), true},
        {"first length 257", With(good, 12, 257), false},
        {"description value 1", With(good, 16 + 64, 1), false},
        {"second tag", otherSecondTag, false},
        {"second version 2", With(good, 264, 2), true},
        {"cut in the ids", good.substr(0, good.size() - 1), false},
        {"length beyond the file", With(good, 268, 0x7FFFFFFF), false},
        {"cut in the description", good.substr(0, 200), false},
        {"empty", std::string(), false},
    };
    for (const auto& c : cases) {
        if (c.version)
            EXPECT_THROW(Read(c.bytes), EFileVersion) << c.what;
        else
            EXPECT_THROW(Read(c.bytes), EFileFormat) << c.what;
    }
}
