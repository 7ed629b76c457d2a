/*
 * Pins the fields that the layout functions derive from the logged-channel records of an image:
 * counts, loads, seconds per block and burst blocks. Tests fill records in a zeroed image, pass
 * the data bytes of one block and read the results back. Loads are 16-bit words per second, so
 * seconds per block are the block's bytes divided by load * 2. ComputeLoggingMemoryLayout leaves
 * the normal load in plain order, while StampLoggingMemoryLayout swaps its words and clears the
 * derived fields when a layout is refused.
 */
#include "config/document/logging_layout.h"

#include "tests/config/document/image_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace doctest_support;

namespace {

// The normal table ends where this count begins: 340 + 1000 * 18 = 18340. In the same way the
// burst table ends at 18356 + 50 * 18 = 19256, the burst count.
constexpr std::int32_t kNormalCount = kLogging + 18340;
constexpr std::int32_t kNormalLoad = kLogging + 18344;
constexpr std::int32_t kNormalSeconds = kLogging + 18348;
constexpr std::int32_t kNormalCleared = kLogging + 18350;
constexpr std::int32_t kBurstCount = kLogging + 19256;
constexpr std::int32_t kBurstLoad = kLogging + 19258;
constexpr std::int32_t kBurstSeconds = kLogging + 19260;
constexpr std::int32_t kBurstBlocks = kLogging + 19262;
constexpr std::int32_t kBurstDuration = kLogging + 19264;

struct LoggingLayoutTest : ::testing::Test {
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(kImageBytes, 0);
    // Initialised from the vector above, so it must stay declared after it, and the vector must
    // not be resized while this is in use.
    std::uint8_t* p = image.data();
};

} // namespace

TEST_F(LoggingLayoutTest, CountsLeadingUsedRecordsOnly)
{
    // A first record of identifier 0 counts none, whatever follows it.
    SetLogged(p, false, 1, 20, 5, false);
    SetLogged(p, false, 2, 21, 5, false);
    SetLogged(p, true, 0, 30, 3, false);
    // A negative identifier ends the count just as 0 does, so the valid record after it is not
    // reached.
    SetLogged(p, true, 1, -4, 3, false);
    SetLogged(p, true, 2, 31, 3, false);
    ASSERT_TRUE(ComputeLoggingMemoryLayout(p, 100000));
    EXPECT_EQ(Word(p, kNormalCount), 0);
    EXPECT_EQ(Dword(p, kNormalLoad), 0u);
    // No load gives 0 seconds and still succeeds; an empty table is not a refusal.
    EXPECT_EQ(Word(p, kNormalSeconds), 0);
    EXPECT_EQ(Word(p, kBurstCount), 1);
    // One narrow channel at rate code 3 is 10 Hz at one word; counting the third record too would
    // give 20.
    EXPECT_EQ(Word(p, kBurstLoad), 10);
}

TEST_F(LoggingLayoutTest, LoadsAreWordsPerSecondOfEveryCountedRecord)
{
    SetLogged(p, false, 0, 20, 5, false); // 50 Hz x 2 bytes
    SetLogged(p, false, 1, 21, 5, false);
    SetLogged(p, false, 2, 22, 9, true);  // 1000 Hz x 4 bytes
    SetLogged(p, false, 3, 23, 10, false); // 25 Hz x 2 bytes
    const std::uint32_t blockData = 1048320;
    ASSERT_TRUE(ComputeLoggingMemoryLayout(p, blockData));
    EXPECT_EQ(Word(p, kNormalCount), 4);
    // 50 + 50 + 1000 * 2 + 25 = 2125 words per second.
    EXPECT_EQ(Dword(p, kNormalLoad), 2125u);
    // 1048320 / 4250 is 246.7, cut to 246 whole seconds.
    EXPECT_EQ(Word(p, kNormalSeconds), static_cast<std::int16_t>(blockData / (2125 * 2)));
    EXPECT_EQ(Word(p, kBurstLoad), 0);
    EXPECT_EQ(Word(p, kBurstSeconds), 0);
    EXPECT_EQ(Word(p, kBurstBlocks), 0);

    // The device reads the 32-bit load as two words, high word first.
    SetLogged(p, false, 4, 24, 13, true); // 5000 Hz x 4 bytes
    ASSERT_TRUE(StampLoggingMemoryLayout(p, blockData));
    // 2125 + 5000 * 2 = 12125 fits the low word, so after the swap it stands in the upper half of
    // the little-endian dword and the lower half is 0.
    EXPECT_EQ(Dword(p, kNormalLoad), (12125u << 16));
}

TEST_F(LoggingLayoutTest, BurstBlocksRoundUpToAnEvenCount)
{
    struct Case {
        int duration;
        int blocks;
    };
    // Burst load 10 words/s = 20 bytes/s; 65 bytes per block hold 3 seconds.
    const Case cases[] = {{7, 4}, {6, 2}, {9, 4}, {1, 2}, {0, 0}, {12, 4}};
    SetLogged(p, true, 0, 30, 3, false);
    // The record stays and only the duration changes. 7 seconds at 3 per block need 3 blocks, made
    // even as 4; 6 need exactly 2; 1 needs 1, made 2; and 0 stays 0.
    for (const Case& c : cases) {
        SetWord(p, kBurstDuration, c.duration);
        ASSERT_TRUE(ComputeLoggingMemoryLayout(p, 65)) << c.duration;
        EXPECT_EQ(Word(p, kBurstSeconds), 3);
        EXPECT_EQ(Word(p, kBurstBlocks), c.blocks) << c.duration;
    }
}

TEST_F(LoggingLayoutTest, RefusedLayoutsClearTheLoadFieldsWhenStamped)
{
    struct Case {
        const char* name;
        std::uint32_t blockData;
        void (*fill)(std::uint8_t*);
    };
    // Rate codes run from 0 to 15, so the 16 used below is the first one without a rate.
    const Case cases[] = {
        {"normal load above 0x40000", 1000000,
         [](std::uint8_t* image) {
             // 30 channels at 5000 Hz and two words make 300000, above the limit of 262144.
             for (int i = 0; i < 30; ++i)
                 SetLogged(image, false, i, static_cast<std::int16_t>(i + 1), 13, true);
         }},
        {"burst load above 65535", 1000000,
         [](std::uint8_t* image) {
             // Seven such channels make 70000; six would make 60000 and still fit 16 bits.
             for (int i = 0; i < 7; ++i)
                 SetLogged(image, true, i, static_cast<std::int16_t>(i + 1), 13, true);
         }},
        {"unknown rate code", 1000000, [](std::uint8_t* image) { SetLogged(image, false, 0, 5, 16, false); }},
        {"a block holds less than a second of burst", 10,
         [](std::uint8_t* image) {
             // 10 words per second are 20 bytes, so a 10-byte block holds 0 whole seconds.
             SetLogged(image, true, 0, 30, 3, false);
             SetWord(image, kBurstDuration, 7);
         }},
        // 65536 seconds per block leave 0 in the 16-bit word; never divided by.
        {"seconds per block whose low word is 0", 65536u * 20u,
         [](std::uint8_t* image) {
             SetLogged(image, true, 0, 30, 3, false);
             SetWord(image, kBurstDuration, 7);
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> image(kImageBytes, 0);
        std::uint8_t* q = image.data();
        c.fill(q);
        // Non-zero values go in first, so a 0 read afterwards proves that the field was cleared.
        for (const std::int32_t offset : {kNormalSeconds, kNormalCleared, kBurstLoad, kBurstSeconds, kBurstBlocks})
            SetWord(q, offset, 0x1111);
        // Both halves of the load are filled, so clearing just one word would show.
        SetWord(q, kNormalLoad, 0x2222);
        SetWord(q, kNormalLoad + 2, 0x3333);
        EXPECT_FALSE(StampLoggingMemoryLayout(q, c.blockData)) << c.name;
        EXPECT_EQ(Dword(q, kNormalLoad), 0u) << c.name;
        for (const std::int32_t offset : {kNormalSeconds, kNormalCleared, kBurstLoad, kBurstSeconds, kBurstBlocks})
            EXPECT_EQ(Word(q, offset), 0) << c.name << " at " << offset;
    }
}

// The logger's block holds 524,032 bytes of data: one 2-byte channel at 1 or
// 2 per second would fill it with more frames than the 16-bit count holds.
// Every rate is kept, the count never wraps to fewer frames than fit.
TEST_F(LoggingLayoutTest, OneChannelAtEveryRateIsKeptWithAFrameCountThatFits)
{
    constexpr std::uint32_t kBlockData = 524288 - 256;
    // Indexed by rate code and not in rising order: code 9 is 1000 Hz, code 10 is 25 Hz.
    constexpr std::int32_t kHz[16] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 25, 250, 2500, 5000, 2000, 4000};
    for (const bool wide : {false, true}) {
        for (std::int16_t code = 0; code < 16; ++code) {
            std::vector<std::uint8_t> image(kImageBytes, 0);
            std::uint8_t* q = image.data();
            SetLogged(q, false, 0, 5, code, wide);
            const std::uint32_t load = static_cast<std::uint32_t>(kHz[code] * (wide ? 2 : 1));
            const std::uint32_t fit = kBlockData / (load * 2);
            ASSERT_TRUE(StampLoggingMemoryLayout(q, kBlockData)) << code << (wide ? " wide" : "");
            EXPECT_EQ(Dword(q, kNormalLoad), load << 16) << code;
            // Word is signed and would give -32 for 65504, hence the cast. A load of 1 would fit
            // 262016 frames and is held at 65535.
            EXPECT_EQ(static_cast<std::uint16_t>(Word(q, kNormalSeconds)), fit > 0xFFFF ? 0xFFFFu : fit)
                << code << (wide ? " wide" : "");
        }
    }
    // A load of 0 gives 0 instead of a division by zero. Load 3 would fit 87338 frames and is
    // capped; load 4 is the first below the cap, 524032 / 8 = 65504.
    EXPECT_EQ(NormalFramesPerBlock(kBlockData, 0), 0);
    EXPECT_EQ(NormalFramesPerBlock(kBlockData, 3), 0xFFFF);
    EXPECT_EQ(NormalFramesPerBlock(kBlockData, 4), 65504);
}
