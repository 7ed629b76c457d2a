/*
 * Exercises writing and reading of a logging setup through in-memory binary streams. Expected
 * files are checked at fixed byte offsets, then read back, and damaged ones are made by patching
 * or cutting the bytes of a good one. The layout under test is a 256-byte description chunk
 * followed by a channel chunk, whose 16-byte header comes before the channel records.
 */
#include "logging/logging_setup_file.h"

#include "channels/dictionary/channel_list.h"
#include "foundation/file_exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Write(const std::vector<LoggedChannel>& channels)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteLoggingSetupFile(channels, out);
    return out.str();
}

std::vector<LoggedChannel> Read(const std::string& bytes, const ChannelList* dictionary = nullptr)
{
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    std::vector<LoggedChannel> channels;
    ReadLoggingSetupFile(channels, in, dictionary);
    return channels;
}

// Overwrites four bytes in place, in the byte order of the machine. Nothing checks the range, so
// at + 4 must not pass the end of the string. The memcpy keeps this valid at offsets that are not
// aligned for an int32.
void PutInt32(std::string& bytes, std::size_t at, std::int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The two chunks of a file with a channel chunk of the version and records.
std::string FileWith(std::int32_t version, const std::string& records)
{
    // Only the description chunk is taken from the writer. The channel header is put together by
    // hand, so that a test can give it versions the writer does not produce.
    std::string bytes = Write({}).substr(0, 256);
    bytes += std::string("LOGCHAN\0", 8);
    bytes += std::string(8, '\0');
    PutInt32(bytes, 264, version);
    // The length counts the chunk's own 16-byte header: two 4-byte records give 24, no records
    // give 16.
    PutInt32(bytes, 268, static_cast<std::int32_t>(16 + records.size()));
    return bytes + records;
}

std::string Record(std::int16_t id, std::int16_t rate)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &id, 2);
    std::memcpy(bytes.data() + 2, &rate, 2);
    return bytes;
}

// The 6-byte record of version 101: id, rate code, filter flag and a spare byte. The 4-byte form
// above is that of version 1.
std::string Record(std::int16_t id, std::int16_t rate, char flag, char spare)
{
    return Record(id, rate) + flag + spare;
}

} // namespace

TEST(LoggingSetupFile, AnEmptyListIsTheTwoChunkHeaders)
{
    const std::string bytes = Write({});
    ASSERT_EQ(bytes.size(), 272u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("LOGSETF\0", 8));
    EXPECT_EQ(Int32At(bytes, 8), 1);
    EXPECT_EQ(Int32At(bytes, 12), 256);
    EXPECT_EQ(bytes.substr(16, 19), std::string("Logging setup file\0", 19));
    // The text field is 64 bytes wide. The text and its terminator take 19 of them, which leaves
    // 45 that must be zero.
    EXPECT_EQ(bytes.substr(35, 64 - 19), std::string(64 - 19, '\0'));
    EXPECT_EQ(Int32At(bytes, 16 + 64), 2);
    EXPECT_EQ(bytes[16 + 68], 0);
    EXPECT_EQ(bytes[16 + 69], 0);
    EXPECT_EQ(static_cast<unsigned char>(bytes[16 + 70]), 0x1A);
    // The zeros run from offset 87 to 256, where the second chunk starts.
    EXPECT_EQ(bytes.substr(16 + 71, 169), std::string(169, '\0'));
    EXPECT_EQ(bytes.substr(256, 8), std::string("LOGCHAN\0", 8));
    EXPECT_EQ(Int32At(bytes, 264), 101);
    EXPECT_EQ(Int32At(bytes, 268), 16);
    EXPECT_TRUE(Read(bytes).empty());
}

TEST(LoggingSetupFile, ChannelsRoundTripByteForByte)
{
    ChannelList dictionary;
    CHANNEL_LIST_ENTRY barred;
    barred.Id = 41;
    barred.NoAntiAliasFilter = 1;
    dictionary.AddChannel(barred);
    CHANNEL_LIST_ENTRY filterable;
    filterable.Id = 40;
    dictionary.AddChannel(filterable);

    const std::vector<LoggedChannel> channels = {
        {40, 13, true, &dictionary}, {41, 3, true, &dictionary}, {7429, 0, false, &dictionary}};
    const std::string first = Write(channels);
    // Three records of 6 bytes follow the 272 bytes of headers.
    ASSERT_EQ(first.size(), 272u + 18u);
    EXPECT_EQ(Int32At(first, 268), 16 + 18);
    EXPECT_EQ(first.substr(272, 6), Record(40, 13, 1, 0));

    const std::vector<LoggedChannel> loaded = Read(first, &dictionary);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].channelId, 40);
    EXPECT_EQ(loaded[0].rateCode, 13);
    EXPECT_TRUE(loaded[0].FilterApplied());
    // The flag is kept even where the loading dictionary bars the filter.
    EXPECT_TRUE(loaded[1].filtered);
    EXPECT_FALSE(loaded[1].filterAllowed);
    EXPECT_FALSE(loaded[2].filtered);
    // Channel 7429 is not in the dictionary, and the filter counts as not allowed for it.
    EXPECT_FALSE(loaded[2].filterAllowed);
    EXPECT_EQ(Write(loaded), first);
}

TEST(LoggingSetupFile, RecordsOfBothVersions)
{
    // Version 1: 4-byte records, every channel filtered.
    const std::vector<LoggedChannel> old = Read(FileWith(1, Record(40, 3) + Record(41, 6)));
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[1].channelId, 41);
    EXPECT_EQ(old[1].rateCode, 6);
    EXPECT_TRUE(old[0].filtered && old[1].filtered);

    // Version 101 with 4 bytes behind the third record: those are not read.
    const std::string three = Record(1, 0, 1, 9) + Record(2, 1, 0, 9) + Record(3, 2, 1, 9) + "tail";
    // The 22 record bytes hold three whole records of 6, with 4 left over. The spare byte of 9
    // does not get a record refused.
    const std::vector<LoggedChannel> current = Read(FileWith(101, three));
    ASSERT_EQ(current.size(), 3u);
    EXPECT_TRUE(current[0].filtered);
    EXPECT_FALSE(current[1].filtered);
    EXPECT_EQ(current[2].rateCode, 2);

    // A rate code the table has no row for becomes 0; 14 and 15 stay for the caller.
    const std::vector<LoggedChannel> codes =
        Read(FileWith(101, Record(1, 99, 0, 0) + Record(2, -2, 0, 0) + Record(3, 15, 0, 0)));
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].rateCode, 0);
    EXPECT_EQ(codes[1].rateCode, 0);
    EXPECT_EQ(codes[2].rateCode, 15);
}

TEST(LoggingSetupFile, DamagedFilesAreRefusedWithoutAppending)
{
    const std::string good = FileWith(101, Record(40, 3, 1, 0));
    std::string eighthByte = good;
    eighthByte[7] = 'X';
    // The last byte of the tag is not compared, so this file still loads its one channel.
    EXPECT_EQ(Read(eighthByte).size(), 1u);

    struct Case {
        const char* name;
        std::string bytes;
        bool version;
    };
    std::string firstLength = good;
    PutInt32(firstLength, 12, 255);
    std::string wrongTag = good;
    wrongTag[0] = 'X';
    std::string chunkCount = good;
    PutInt32(chunkCount, 16 + 64, 3);
    std::string secondTag = good;
    // Offset 259 is the fourth byte of the second tag, which starts at 256.
    secondTag[259] = 'X';
    std::string shortLength = good;
    PutInt32(shortLength, 268, 15);
    std::string hugeCount = good;
    // This length claims (0x7FFFFFF0 - 16) / 6 = 357913936 records where the file holds one. It
    // has to end in a format error like the other damage.
    PutInt32(hugeCount, 268, 0x7FFFFFF0);
    // The good file is 278 bytes long. The cuts leave 277 bytes, one short of the record; 260,
    // four bytes into the second header; and 100, inside the description.
    const Case cases[] = {
        {"first length 255", firstLength, false},
        {"first tag", wrongTag, false},
        {"description chunk count", chunkCount, false},
        {"second tag", secondTag, false},
        {"channel chunk shorter than its header", shortLength, false},
        {"count beyond the file", hugeCount, false},
        {"record cut short", good.substr(0, good.size() - 1), false},
        {"second header cut short", good.substr(0, 260), false},
        {"description cut short", good.substr(0, 100), false},
        {"version 2", FileWith(2, Record(40, 3, 1, 0)), true},
        {"version 0", FileWith(0, ""), true},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes, std::ios::in | std::ios::binary);
        // The list starts with one channel, so that a reader that appends before it fails, or
        // clears the list, shows up in the size check below.
        std::vector<LoggedChannel> channels = {{5, 0, false, nullptr}};
        if (c.version)
            EXPECT_THROW(ReadLoggingSetupFile(channels, in, nullptr), EFileVersion) << c.name;
        else
            EXPECT_THROW(ReadLoggingSetupFile(channels, in, nullptr), EFileFormat) << c.name;
        EXPECT_EQ(channels.size(), 1u) << c.name;
    }
}

TEST(LoggingSetupFile, NamesAndShortWrites)
{
    EXPECT_EQ(LoggingSetupFileTypeName(), "Logging Setup");
    EXPECT_EQ(LoggingSetupFileExtension('1'), "LN1");

    std::ostringstream full;
    // With badbit set beforehand every output to the stream fails, which stands for a write that
    // does not go through.
    full.setstate(std::ios::badbit);
    EXPECT_THROW(WriteLoggingSetupFile({{40, 3, true, nullptr}}, full), EFileWrite);
}
