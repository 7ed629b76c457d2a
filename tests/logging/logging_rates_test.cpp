/*
 * Pins the arithmetic that turns logging entries into rates, words per frame, frames per sector
 * and logging time, along with the fixed rate tables and texts. SetEntry builds entries as raw
 * bytes, and results are chained: WordsPerFrame gives the words that FramesPerSector fits into a
 * sector, and those frames give the time. Later tests build LoggedChannel from plain values and
 * from entry bytes, with a ChannelList deciding whether its filter is allowed.
 */
#include "logging/logging_rates.h"

#include "channels/dictionary/channel_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// In bytes. The frame counts below work out with 256 bytes taken off for a header, which leaves
// 524032 for frames.
constexpr std::uint32_t kSector = 524288;

// Writes three 16-bit fields in the host's byte order and leaves the entry's other bytes alone.
// Nothing checks the index, so the vector must already hold index + 1 entries.
void SetEntry(std::vector<std::uint8_t>& entries, int index, std::int16_t id, std::int16_t code, bool wide)
{
    std::uint8_t* e = entries.data() + index * logging_block::kEntryBytes;
    std::memcpy(e + logging_block::kEntryChannel, &id, 2);
    std::memcpy(e + logging_block::kEntryRateCode, &code, 2);
    const std::int16_t w = wide ? 1 : 0;
    std::memcpy(e + logging_block::kEntryWide, &w, 2);
}

} // namespace

TEST(LoggingRates, TablesAndNames)
{
    // Codes 0 to 11 have a single bit, numbered as the code; codes 12 to 15 combine two, as 0x8100
    // is bits 15 and 8.
    for (int code = 0; code < 12; ++code)
        EXPECT_EQ(LogRateMasks[static_cast<std::size_t>(code)], 1u << code) << code;
    EXPECT_EQ(LogRateMasks[12], 0x8100);
    EXPECT_EQ(LogRateMasks[13], 0x8200);
    EXPECT_EQ(LogRateMasks[14], 0x4200);
    EXPECT_EQ(LogRateMasks[15], 0x2200);
    EXPECT_EQ(LogRates[10], 25);
    EXPECT_EQ(LogRates[14], 2000);

    // Scale 1 divides a rate by 10 and scale 2 by 100: code 6 is 100 a second, so at scale 2 it
    // reads once/second.
    EXPECT_EQ(GetLogRateName(3, 1), "once/second");
    EXPECT_EQ(GetLogRateName(0, 1), "once/10 seconds");
    EXPECT_EQ(GetLogRateName(6, 2), "once/second");
    EXPECT_EQ(GetLogRateName(16, 0), "");

    EXPECT_EQ(ClampRateCode(16), 15);
    EXPECT_EQ(ClampRateCode(-3), 0);
    EXPECT_EQ(ClampRateCode(7), 7);

    std::vector<std::uint8_t> image(811352, 0);
    const std::uint8_t* logging = nullptr;
    ASSERT_TRUE(GetLoggingSettings(image.data(), &logging));
    EXPECT_EQ(logging - image.data(), 607020);
    std::uint8_t* written = nullptr;
    ASSERT_TRUE(GetLoggingSettings(std::span<std::uint8_t>(image), &written));
    EXPECT_EQ(written - image.data(), 607020);
}

TEST(LoggingRates, WordsFramesAndTime)
{
    std::vector<std::uint8_t> entries(1000 * logging_block::kEntryBytes, 0);
    // Entries of channel 0 add no words. The zero then passes on as zero frames and zero time
    // instead of ending in a division by zero.
    EXPECT_EQ(WordsPerFrame(entries.data(), 1000), 0);
    EXPECT_EQ(FramesPerSector(kSector, 0), 0);
    EXPECT_EQ(LoggingTimeText(1024, kSector, 0, 0), "00d00h00m00s");

    for (int i = 0; i < 100; ++i)
        SetEntry(entries, i, static_cast<std::int16_t>(i + 1), 6, false);
    // 100 channels x 100 samples x 2 bytes are 20000 bytes a frame, or 10000 words; 524032 / 20000
    // is 26.2, so 26 whole frames fit.
    const std::int32_t words = WordsPerFrame(entries.data(), 100);
    EXPECT_EQ(words, 10000);
    const std::uint16_t frames = FramesPerSector(kSector, words);
    EXPECT_EQ(frames, 26);
    // The 1024 counts megabytes: 2048 sectors of 524288 bytes, at 26 frames of one second, last
    // 53248 seconds. Scale 1 makes a frame last ten times as long.
    EXPECT_EQ(LoggingTimeSeconds(1024, kSector, 0, frames), 53248u);
    EXPECT_EQ(LoggingTimeText(1024, kSector, 0, frames), "00d14h47m28s");
    EXPECT_EQ(LoggingTimeSeconds(1024, kSector, 1, frames), 532480u);

    // An unused entry in the middle adds nothing; 4-byte samples count double.
    std::vector<std::uint8_t> mixed(3 * logging_block::kEntryBytes, 0);
    SetEntry(mixed, 0, 5, 9, true);  // 1000 x 4
    SetEntry(mixed, 1, 0, 9, true);  // empty
    SetEntry(mixed, 2, 6, 20, false); // counts as code 15: 4000 x 2
    EXPECT_EQ(WordsPerFrame(mixed.data(), 3), (4000 + 8000) / 2);

    // One 2-byte channel at code 0: more frames fit than the stored count
    // holds, and it holds as many as it can.
    std::vector<std::uint8_t> one(logging_block::kEntryBytes, 0);
    SetEntry(one, 0, 5, 0, false);
    EXPECT_EQ(WordsPerFrame(one.data(), 1), 1);
    // 524032 bytes hold 262016 frames of one word and 87338 of three, both beyond 16 bits; at four
    // words the count is 65504 and is given as it is.
    EXPECT_EQ(FramesPerSector(kSector, 1), 65535);
    EXPECT_EQ(FramesPerSector(kSector, 3), 65535);
    EXPECT_EQ(FramesPerSector(kSector, 4), 65504);
}

TEST(LoggingRates, FormatByteCountUnits)
{
    struct Case {
        double in;
        const char* text;
    };
    // A unit is left only when the value goes above 1024: 1024 stays in bytes, while 1025 becomes
    // 1.0 KB.
    const Case cases[] = {{1024, "1024.0 bytes"}, {1025, "1.0 KB"}, {1048576, "1024.0 KB"}, {1048577, "1.0 MB"}};
    for (const Case& c : cases) {
        double value = c.in;
        std::string unit;
        FormatByteCount(value, unit);
        char text[64];
        std::snprintf(text, sizeof text, "%.1f %s", value, unit.c_str());
        EXPECT_STREQ(text, c.text) << c.in;
    }
}

TEST(LoggingRates, LoggedChannelFilterNeedsTheDictionary)
{
    ChannelList dictionary;
    CHANNEL_LIST_ENTRY filterable;
    filterable.Id = 40;
    std::snprintf(filterable.Name, sizeof filterable.Name, "Filterable");
    dictionary.AddChannel(filterable);
    CHANNEL_LIST_ENTRY barred;
    barred.Id = 41;
    std::snprintf(barred.Name, sizeof barred.Name, "Barred");
    barred.NoAntiAliasFilter = 1;
    dictionary.AddChannel(barred);

    // Applying the filter takes both the request for it and a dictionary entry that does not bar
    // it. Id 42 is not listed and counts as not allowed, as does having no dictionary.
    EXPECT_TRUE(LoggedChannel(40, 3, true, &dictionary).FilterApplied());
    EXPECT_FALSE(LoggedChannel(41, 3, true, &dictionary).FilterApplied());
    EXPECT_FALSE(LoggedChannel(42, 3, true, &dictionary).filterAllowed);
    EXPECT_FALSE(LoggedChannel(40, 3, true, nullptr).filterAllowed);
    EXPECT_FALSE(LoggedChannel(40, 3, false, &dictionary).FilterApplied());

    std::vector<std::uint8_t> entry(logging_block::kEntryBytes, 0);
    SetEntry(entry, 0, 40, 12, false);
    entry[logging_block::kEntryFiltered] = 1;
    const LoggedChannel fromEntry(entry.data(), &dictionary);
    EXPECT_EQ(fromEntry.channelId, 40);
    EXPECT_EQ(fromEntry.rateCode, 12);
    EXPECT_TRUE(fromEntry.FilterApplied());
}

TEST(LoggingRates, RateTableAccessorsScalesAndSortOrder)
{
    const std::uint16_t highCodes[] = {0x8100, 0x8200, 0x4200, 0x2200};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LogRateMaskOf(12 + i), highCodes[i]) << 12 + i;
    EXPECT_EQ(GetLogRateName(10, 0), "25 times/second");
    EXPECT_EQ(GetLogRateName(10, 2), "once/4 seconds");
    EXPECT_EQ(GetLogRateName(3, 1), GetLogRateName(0, 0));
    for (const int scale : {3, -1})
        EXPECT_EQ(GetRateText(LogRateNames[10], scale), "") << scale;
    // A code the table has no row for reads as nothing at all.
    for (const int code : {-1, 16, 99}) {
        EXPECT_EQ(LogRateHzOf(code), 0) << code;
        EXPECT_EQ(LogRateMaskOf(code), 0) << code;
        EXPECT_EQ(GetLogRateName(code, 0), "") << code;
    }

    ASSERT_EQ(LogRateScales.size(), 3u);
    const char* scales[] = {"once/second", "once/10 seconds", "once/100 seconds"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(LogRateScales[static_cast<std::size_t>(i)].text, scales[i]);
        EXPECT_EQ(LogRateScales[static_cast<std::size_t>(i)].scale, i);
        EXPECT_EQ(GetLogRateName(0, i), scales[i]);
    }

    // Codes do not rise with their rates: code 10 is 25 a second and sorts between 4 and 5, and
    // 14, at 2000, comes before 12.
    std::vector<int> codes = {12, 5, 14, 10, 4};
    std::stable_sort(codes.begin(), codes.end(), [](int a, int b) { return LogRateHzOf(a) < LogRateHzOf(b); });
    EXPECT_EQ(codes, (std::vector<int> {4, 10, 5, 14, 12}));
}

TEST(LoggingRates, LoggedChannelConstructorsKeepWhatTheyAreGiven)
{
    const LoggedChannel none;
    EXPECT_EQ(none.channelId, 0);
    EXPECT_EQ(none.rateCode, 0);
    EXPECT_FALSE(none.filtered);
    EXPECT_FALSE(none.filterAllowed);

    // Out-of-range codes and ids are stored unchanged.
    const LoggedChannel odd(-4, 40, true, nullptr);
    EXPECT_EQ(odd.channelId, -4);
    EXPECT_EQ(odd.rateCode, 40);

    ChannelList dictionary;
    CHANNEL_LIST_ENTRY listed;
    listed.Id = 40;
    dictionary.AddChannel(listed);
    // Any non-zero word means filtered, not just 1. filterAllowed comes from the dictionary, so it
    // stays true for the 0 word too.
    for (const std::int16_t word : {1, 2, -1, 0}) {
        std::vector<std::uint8_t> entry(logging_block::kEntryBytes, 0);
        SetEntry(entry, 0, 40, 3, false);
        std::memcpy(entry.data() + logging_block::kEntryFiltered, &word, 2);
        const LoggedChannel channel(entry.data(), &dictionary);
        EXPECT_EQ(channel.filtered, word != 0) << word;
        EXPECT_TRUE(channel.filterAllowed);
    }
}

TEST(LoggingRates, MemorySettingNames)
{
    EXPECT_STREQ(LoggingLayoutKey, "Logging Form Layout");
    EXPECT_EQ(AvailableLogMemValue(), "WFTAvailableLogMem");
}
