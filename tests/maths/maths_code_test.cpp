/*
 * Pins down the numeric format of maths code: the opcode table, the operand words behind an
 * instruction, the used length of a code block and the byte order in the stored area. The table
 * tests walk GetOpcodeTable entry by entry. The length and area tests build blocks by hand and
 * check the words at their edges.
 */
#include "maths/maths_code.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(MathsCodeTest, OpcodeTableHoldsEveryOpcodeOnceWithItsMnemonic)
{
    const auto& table = GetOpcodeTable();
    // Asserted rather than expected, since the fixed indexes below would otherwise read outside a
    // shorter table.
    ASSERT_EQ(table.size(), 73u);
    std::set<std::int16_t> seen;
    for (const COpPair_t& pair : table) {
        EXPECT_EQ(pair.instruction.GetWord(), static_cast<std::int16_t>(pair.opcode));
        // insert reports false for a word already in the set, which exposes a duplicate opcode.
        EXPECT_TRUE(seen.insert(pair.instruction.GetWord()).second) << pair.instruction.GetWord();
        // The opcodes 300 to 302, which carry operand words, must stay out of this table; it steps
        // from 217 at index 45 to 303 at index 46.
        EXPECT_NE(pair.instruction.GetWord(), 300);
        EXPECT_NE(pair.instruction.GetWord(), 301);
        EXPECT_NE(pair.instruction.GetWord(), 302);
    }
    // Order of the table: first, neighbours of the gap and last entries.
    EXPECT_EQ(table.front().instruction.GetMnemonic(), "STOP");
    EXPECT_EQ(table[45].instruction.GetWord(), 217);
    EXPECT_EQ(table[46].instruction.GetWord(), 303);
    EXPECT_EQ(table.back().instruction.GetWord(), 376);
}

TEST(MathsCodeTest, MnemonicsOfSelectedOpcodes)
{
    // Mnemonics are not unique: 344 and 346 are both CHEBY_BP, so a mnemonic can't be turned back
    // into one opcode.
    const struct {
        std::int16_t opcode;
        const char* mnemonic;
    } cases[] = {
        {0, "STOP"},        {100, "UMINUS"},    {102, "ROUND_DOWN"}, {121, "EXP10"},   {126, "NOT"},
        {200, "ADD"},       {204, "REMAINDER"}, {208, "POWER"},      {210, "LE"},      {211, "GT"},
        {217, "FLIP_FLOP"}, {303, "CHOOSE"},    {309, "STAT_STD_DEV"}, {311, "EDGE_DELAY"},
        {322, "FILTER_HP"}, {333, "FILTER_LP"}, {344, "CHEBY_BP"},   {346, "CHEBY_BP"}, {352, "OP_CHEBY_BS"},
        {366, "OP_CHEBY_HP"}, {372, "OP_CHEBY_LP"},
    };
    for (const auto& c : cases) {
        // Without the flag, an opcode absent from the table would pass unnoticed.
        bool found = false;
        for (const COpPair_t& pair : GetOpcodeTable()) {
            if (pair.instruction.GetWord() == c.opcode) {
                EXPECT_EQ(pair.instruction.GetMnemonic(), c.mnemonic) << c.opcode;
                found = true;
            }
        }
        EXPECT_TRUE(found) << c.opcode;
    }
}

TEST(MathsCodeTest, OnlyConstantsAndChannelsHaveOperandWords)
{
    // An instruction of this kind takes three words in total, so code that steps through a block
    // must skip two after it.
    EXPECT_EQ(InstructionOperandWords(300), 2);
    EXPECT_EQ(InstructionOperandWords(301), 2);
    EXPECT_EQ(InstructionOperandWords(302), 2);
    EXPECT_EQ(InstructionOperandWords(299), 0);
    EXPECT_EQ(InstructionOperandWords(303), 0);
    EXPECT_EQ(InstructionOperandWords(0), 0);
    EXPECT_EQ(InstructionOperandWords(-300), 0);
}

TEST(MathsCodeTest, UsedLengthEndsAtTheLastNonZeroWord)
{
    std::vector<std::int16_t> block(kAdvancedMathsCodeWords, 0);
    EXPECT_EQ(GetUsedCodeLength(block.data()), 0u);
    EXPECT_EQ(GetUsedCodeLength(nullptr), 0u);

    // A final STORECHAN with X word 0: the length stops before that word.
    const std::int16_t code[] = {300, 0, 0, 202, 302, 7, 0};
    // The last non-zero word is the 7 at index 5, so the length is 6. Zeros before it count, but
    // the zero operand after it does not, and neither would a final STOP, whose opcode is 0.
    std::copy(std::begin(code), std::end(code), block.begin());
    EXPECT_EQ(GetUsedCodeLength(block.data()), 6u);

    // One non-zero word at the very end makes the whole block count, including the zeros in
    // between.
    block[kAdvancedMathsCodeWords - 1] = 1;
    EXPECT_EQ(GetUsedCodeLength(block.data()), 3000u);
}

TEST(MathsCodeTest, AreaWordsAreReadLowByteFirst)
{
    std::vector<std::uint8_t> area(kAdvancedMathsAreaBytes, 0);
    // 0x01 * 256 + 0x2E = 256 + 46 = 302.
    area[0] = 0x2E; // 302
    area[1] = 0x01;
    area[2] = 0xFF; // -1
    area[3] = 0xFF;
    // Word 2999 starts at byte 2 * 2999 = 5998, so 0x34 is its low byte and the result is 0x1234.
    area[5998] = 0x34;
    area[5999] = 0x12;
    area[6000] = 0x77; // behind the block
    const std::vector<std::int16_t> words = ReadAdvancedMathsCode(area.data());
    ASSERT_EQ(words.size(), 3000u);
    EXPECT_EQ(words[0], 302);
    EXPECT_EQ(words[1], -1);
    EXPECT_EQ(words[2999], 0x1234);
}

} // namespace
