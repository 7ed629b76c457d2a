/*
 * Checks the functions that fill fixed places in a configuration image, and the tables of rates
 * and names. Each image test makes a buffer, calls one function on it and reads the bytes back at
 * literal offsets, so a shifted field fails here. Bytes next to a field are checked too where the
 * function must not spill over. The checksum is at offset 0 and covers what follows it, so it has
 * to be updated after any other change to the image.
 */
#include "config/document/config_image.h"
#include "config/document/config_tables.h"

#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/config/document/image_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace doctest_support;

TEST(ConfigImage, CrcCoversBytesFourToTheEndAfterClearingTheVolatileArea)
{
    std::vector<std::uint8_t> image = PatternImage();
    UpdateConfigImageCrc(image.data());
    for (std::int32_t i = 626288; i < 626288 + 544; ++i)
        ASSERT_EQ(image[static_cast<std::size_t>(i)], 0) << i;
    // The bytes just before and just after the cleared area must keep their pattern.
    EXPECT_EQ(image[626287], PatternImage()[626287]);
    EXPECT_EQ(image[626288 + 544], PatternImage()[626288 + 544]);
    // Computed after the update, so it covers the cleared area as zeros, as the stored value must.
    const std::uint32_t expected = ReferenceCrc32(image.data() + 4, image.size() - 4);
    EXPECT_EQ(Dword(image.data(), 0), expected);
    EXPECT_EQ(ComputeConfigImageCrc(image.data()), expected);

    // The stored CRC itself is not covered.
    image[0] ^= 0xFF;
    EXPECT_EQ(ComputeConfigImageCrc(image.data()), expected);
    // Flipping one bit of the last byte shows that the sum reaches the end of the image.
    image[kImageBytes - 1] ^= 0x01;
    EXPECT_NE(ComputeConfigImageCrc(image.data()), expected);
}

TEST(ConfigImage, NameIsTheTitleCutTo255BytesAndTerminated)
{
    // Filled with 0xAA so that untouched bytes can be told from written zeros.
    std::vector<std::uint8_t> image(kImageBytes, 0xAA);
    const std::string title(300, 'n');
    StoreConfigName(image.data(), "/configs/cars/" + title + ".K17");
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(image[static_cast<std::size_t>(20 + i)], 'n') << i;
    // The field takes bytes 20 to 275: 255 characters and a terminating zero. Bytes 19 and 276
    // belong to its neighbours and keep 0xAA.
    EXPECT_EQ(image[20 + 255], 0);
    EXPECT_EQ(image[19], 0xAA);
    EXPECT_EQ(image[20 + 256], 0xAA);

    StoreConfigName(image.data(), "short.K17");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 20)), "short");
    // The rest of the field is zeroed, or the n's of the longer name would remain after the short
    // one.
    for (int i = 5; i < 256; ++i)
        ASSERT_EQ(image[static_cast<std::size_t>(20 + i)], 0) << i;
}

TEST(ConfigImage, StampWordsOfAnInitialAndOfADeviceConfiguration)
{
    std::vector<std::uint8_t> image(kImageBytes, 0);
    std::uint8_t* p = image.data();
    StampConfigImageWords(p, false, 0x12345678, 0xCAFEF00Du, 100, 5000, 7);
    EXPECT_EQ(Word(p, 2276), 0);
    EXPECT_EQ(Word(p, 2278), 1);
    // The 32-bit value is split into two words, high half first.
    EXPECT_EQ(Word(p, 2280), 0x1234);
    EXPECT_EQ(Word(p, 2282), 0x5678);
    EXPECT_EQ(Dword(p, 8), 0xCAFEF00Du);
    EXPECT_EQ(Word(p, 12), 100);
    EXPECT_EQ(Dword(p, 16), 5000u);
    EXPECT_EQ(Word(p, 2286), 7);

    // Runs on the same image with the same value, so the zeros expected at 2280 and 2282 must be
    // written over the earlier halves.
    StampConfigImageWords(p, true, 0x12345678, 0, 0, 0, 0);
    EXPECT_EQ(Word(p, 2276), 1);
    EXPECT_EQ(Word(p, 2278), 0);
    EXPECT_EQ(Word(p, 2280), 0);
    EXPECT_EQ(Word(p, 2282), 0);
}

TEST(ConfigImage, InitialConfigSettingIsReadFromTheApplicationKey)
{
    TRegistry reg;
    OpenAppUserKey(reg);
    // Starts from an absent value, which must read as false whatever an earlier run left.
    reg.DeleteValue("SetInitialConfig");
    EXPECT_FALSE(ReadSetInitialConfigSetting());
    reg.WriteBool("SetInitialConfig", false);
    EXPECT_FALSE(ReadSetInitialConfigSetting());
    reg.WriteBool("SetInitialConfig", true);
    EXPECT_TRUE(ReadSetInitialConfigSetting());
    reg.DeleteValue("SetInitialConfig");
}

TEST(ConfigImage, NewImageDefaults)
{
    std::vector<std::uint8_t> image(kImageBytes, 0);
    std::uint8_t* p = image.data();
    InitNewConfigImage(p, 170, 2, 30);
    EXPECT_EQ(Word(p, 4), 170);
    EXPECT_EQ(Word(p, 2284), 2);
    for (int block = 0; block < 4; ++block)
        EXPECT_EQ(Word(p, 20652 + 8052 * block + 8042), 2200) << block;
    for (int block = 0; block < 64; ++block) {
        EXPECT_EQ(Word(p, 52860 + 8044 * block + 8030), 2200) << block;
        EXPECT_EQ(Word(p, 52860 + 8044 * block + 8032), 5) << block;
    }
    EXPECT_EQ(Word(p, kLogging + 19848), 120);
    EXPECT_EQ(Word(p, kLogging + 19850), 1);
    EXPECT_EQ(Word(p, kLogging + 18352), 1);
    // Sixths of 1000, rounded: 1000 / 6 gives 167 and 2000 / 6 gives 333.
    const int points[] = {0, 167, 333, 500, 667, 833, 1000};
    for (const int record : {56, 5756, 11456}) {
        const std::int32_t at = 577424 + record;
        EXPECT_EQ(Word(p, at + 5416), 1);
        for (int i = 0; i < 7; ++i) {
            // Seven two-byte words fill offsets 60 to 73, so the points start at 74. For i = 1 the
            // pair is 1 and 167.
            EXPECT_EQ(Word(p, at + 60 + 2 * i), i);
            EXPECT_EQ(Word(p, at + 74 + 2 * i), points[i]);
        }
    }
    EXPECT_EQ(Word(p, 577424 + 17162), 1);
    EXPECT_EQ(Word(p, 577424 + 17878), 0x0501);
    // The last argument, 30, sets how many of the 50 records are switched on; records 30 to 49
    // stay 0.
    for (int record = 0; record < 50; ++record)
        EXPECT_EQ(Word(p, 683030 + 178 * record + 136), record < 30 ? 1 : 0) << record;
    EXPECT_EQ(Word(p, 676608 + 16), 1);
    // Setting the defaults does not fill in the checksum; that takes a separate
    // UpdateConfigImageCrc call.
    EXPECT_EQ(Dword(p, 0), 0u);
}

TEST(ConfigTables, RatesNamesAndGroups)
{
    EXPECT_EQ(LOG_RATE_HZ[10], 25);
    EXPECT_EQ(LOG_RATE_HZ[15], 4000);
    EXPECT_EQ(GetLogRateHz(14), 2000);
    // Just past either end of the table the function gives 0, whereas indexing LOG_RATE_HZ
    // directly has no such check.
    EXPECT_EQ(GetLogRateHz(16), 0);
    EXPECT_EQ(GetLogRateHz(-1), 0);
    EXPECT_STREQ(LOG_RATE_NAMES[10][1], "2.5 times/second");
    EXPECT_STREQ(LOG_RATE_NAMES[0][2], "once/100 seconds");
    EXPECT_EQ(GetRateText(LOG_RATE_NAMES[3], 1), "once/second");
    // A row has texts for columns 0 to 2; other columns give an empty string.
    EXPECT_EQ(GetRateText(LOG_RATE_NAMES[3], 3), "");
    EXPECT_EQ(GetRateText(LOG_RATE_NAMES[3], -1), "");
    EXPECT_STREQ(TELEMETRY_GROUP_NAMES[0], "(No Group)");
    EXPECT_STREQ(TELEMETRY_GROUP_NAMES[12], "Group 12");
    EXPECT_EQ(GetNullPtrTag(), "NULL_PTR");
}
