/*
 * Checks how the data filler writes code words into a byte area: it zeroes the area when
 * constructed, appends each word low byte first and refuses words once the block is full. The
 * areas start with a non-zero pattern where clearing or overrunning has to show.
 */
#include "maths/maths_data_filler.h"

#include "maths/maths_code.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MathsDataFillerTest, ClearsTheAreaAndWritesLowByteFirst)
{
    std::vector<std::uint8_t> area(kAdvancedMathsAreaBytes, 0xAB);
    CAdvancedMathsDataFiller filler(area.data());
    for (const std::uint8_t byte : area)
        ASSERT_EQ(byte, 0);

    EXPECT_TRUE(filler.AppendWord(302));
    EXPECT_TRUE(AppendCodeWord(filler, -2));
    EXPECT_EQ(filler.GetCount(), 2);
    // 302 is 0x012E, stored as 2E 01; -2 is 0xFFFE, stored as FE FF.
    EXPECT_EQ(area[0], 0x2E);
    EXPECT_EQ(area[1], 0x01);
    EXPECT_EQ(area[2], 0xFE);
    EXPECT_EQ(area[3], 0xFF);
    EXPECT_EQ(area[4], 0);
}

TEST(MathsDataFillerTest, AFullBlockRefusesEveryFurtherWord)
{
    // Bytes behind the area show any write past it.
    std::vector<std::uint8_t> buffer(kAdvancedMathsAreaBytes + 16, 0xCD);
    CAdvancedMathsDataFiller filler(buffer.data());
    for (int i = 0; i < kAdvancedMathsCodeWords; ++i)
        ASSERT_TRUE(filler.AppendWord(0x1111)) << i;
    EXPECT_FALSE(filler.AppendWord(0x2222));
    // A second try shows that the refusal lasts and that refused words are not counted.
    EXPECT_FALSE(filler.AppendWord(0x2222));
    EXPECT_EQ(filler.GetCount(), 3000);
    EXPECT_EQ(buffer[5998], 0x11);
    EXPECT_EQ(buffer[5999], 0x11);
    // The word behind the block is the code's end and stays 0.
    for (int i = kAdvancedMathsCodeBytes; i < kAdvancedMathsAreaBytes; ++i)
        ASSERT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(buffer[kAdvancedMathsAreaBytes], 0xCD);
}

TEST(MathsDataFillerTest, WithoutAnAreaNothingIsWritten)
{
    CAdvancedMathsDataFiller filler(nullptr);
    EXPECT_FALSE(filler.AppendWord(1));
    EXPECT_EQ(filler.GetCount(), 0);
}

// Leaves room for one word: the 5 fits into bytes 5998 and 5999, the 6 is refused. The outcome is
// reported only through the caller's flag, which has to start as true.
TEST(MathsDataFillerTest, EmitCodeWordKeepsTheFirstRefusal)
{
    std::vector<std::uint8_t> area(kAdvancedMathsAreaBytes, 0);
    CAdvancedMathsDataFiller filler(area.data());
    for (int i = 0; i < kAdvancedMathsCodeWords - 1; ++i)
        filler.AppendWord(1);
    bool success = true;
    CAdvancedMathsFillState state;
    state.filler = &filler;
    state.success = &success;
    EmitCodeWord(state, 5);
    EXPECT_TRUE(success);
    EmitCodeWord(state, 6);
    EXPECT_FALSE(success);
    EXPECT_EQ(area[5998], 5);
    EXPECT_EQ(filler.GetCount(), 3000);
}

} // namespace
