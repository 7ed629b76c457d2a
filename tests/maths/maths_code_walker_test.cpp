#include "maths/maths_code_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

struct TestDev {};

// Records the positions it is called at; answers by the format, or as told.
class RecordingWalker : public CAdvancedMathsInterpreterBase<TestDev> {
public:
    int Execute(std::int16_t* code) override
    {
        positions.push_back(code - base);
        if (answer)
            return answer(code - base, *code);
        return InstructionOperandWords(*code);
    }

    const std::int16_t* base = nullptr;
    std::vector<std::ptrdiff_t> positions;
    std::function<int(std::ptrdiff_t, std::int16_t)> answer;
};

TEST(MathsCodeWalkerTest, NothingToWalkIsFalseWithoutAnyCall)
{
    RecordingWalker walker;
    std::int16_t code[] = {100};
    walker.base = code;
    EXPECT_FALSE(walker.Walk(code, 0));
    EXPECT_FALSE(walker.Walk(nullptr, 5));
    EXPECT_TRUE(walker.positions.empty());
}

TEST(MathsCodeWalkerTest, VisitsOpcodesAndSkipsOperands)
{
    std::int16_t code[] = {301, 5, 0, 100, 302, 7, 0};
    RecordingWalker walker;
    walker.base = code;
    EXPECT_TRUE(walker.Walk(code, 7));
    EXPECT_EQ(walker.positions, (std::vector<std::ptrdiff_t>{0, 3, 4}));
}

TEST(MathsCodeWalkerTest, NegativeAnswerFailsTheWalkButVisitsTheRest)
{
    std::int16_t code[] = {301, 5, 0, 100, 302, 7, 0};
    RecordingWalker walker;
    walker.base = code;
    walker.answer = [](std::ptrdiff_t at, std::int16_t word) {
        return at == 3 ? -1 : InstructionOperandWords(word);
    };
    EXPECT_FALSE(walker.Walk(code, 7));
    EXPECT_EQ(walker.positions, (std::vector<std::ptrdiff_t>{0, 3, 4}));

    // A negative answer at an instruction with operands moves on by one word.
    walker.positions.clear();
    walker.answer = [](std::ptrdiff_t at, std::int16_t word) {
        return at == 0 ? -1 : InstructionOperandWords(word);
    };
    EXPECT_FALSE(walker.Walk(code, 7));
    EXPECT_EQ(walker.positions, (std::vector<std::ptrdiff_t>{0, 1, 2, 3, 4}));
}

TEST(MathsCodeWalkerTest, ConstantWordsAreOpcodesToAWalkerThatSkipsNone)
{
    std::int16_t code[] = {300, 0x4000, 0x0000, 100};
    RecordingWalker walker;
    walker.base = code;
    walker.answer = [](std::ptrdiff_t, std::int16_t) { return 0; };
    EXPECT_TRUE(walker.Walk(code, 4));
    EXPECT_EQ(walker.positions, (std::vector<std::ptrdiff_t>{0, 1, 2, 3}));
}

TEST(MathsCodeWalkerTest, OperandsBehindTheCountAreReadInsideTheBuffer)
{
    std::int16_t code[] = {100, 302, 7, 0};
    RecordingWalker walker;
    walker.base = code;
    EXPECT_TRUE(walker.Walk(code, 3, 4));
    EXPECT_EQ(walker.positions, (std::vector<std::ptrdiff_t>{0, 1}));
}

TEST(MathsCodeWalkerTest, InstructionCutOffByTheBufferEndIsNotHandedOn)
{
    // The buffer ends after the channel id: the X word is not there.
    std::int16_t code[] = {100, 302, 7};
    RecordingWalker walker;
    walker.base = code;
    EXPECT_FALSE(walker.Walk(code, 3));
    EXPECT_EQ(walker.positions, (std::vector<std::ptrdiff_t>{0, 2}));

    // A count beyond the buffer walks the buffer only.
    walker.positions.clear();
    std::int16_t shortCode[] = {100, 126};
    walker.base = shortCode;
    EXPECT_TRUE(walker.Walk(shortCode, 10, 2));
    EXPECT_EQ(walker.positions.size(), 2u);
}

TEST(MathsCodeWalkerTest, BlockWalkCoversTheUsedLength)
{
    std::vector<std::int16_t> block(kAdvancedMathsCodeWords, 0);
    RecordingWalker walker;
    walker.base = block.data();
    EXPECT_FALSE(WalkAdvancedMathsCode(walker, block.data()));
    EXPECT_FALSE(WalkAdvancedMathsCode(walker, nullptr));
    EXPECT_TRUE(walker.positions.empty());

    // Used length ends before the final X word 0; the STORECHAN is visited.
    const std::int16_t code[] = {300, 0x4000, 0, 302, 7, 0, 301, 8, 0, 302, 9, 0};
    std::copy(std::begin(code), std::end(code), block.begin());
    EXPECT_TRUE(WalkAdvancedMathsCode(walker, block.data()));
    EXPECT_EQ(walker.positions, (std::vector<std::ptrdiff_t>{0, 3, 6, 9}));

    // A block full to its last word is walked to its end.
    std::fill(block.begin(), block.end(), 100);
    walker.positions.clear();
    EXPECT_TRUE(WalkAdvancedMathsCode(walker, block.data()));
    EXPECT_EQ(walker.positions.size(), 3000u);
    EXPECT_EQ(walker.positions.back(), 2999);
}

TEST(MathsCodeWalkerTest, BlockEndingInACutOffStoreIsNeverReadPastItsEnd)
{
    // A full block whose last expression lost its X word: the STORECHAN
    // starts at word 2998 and its X word would be word 3000.
    std::vector<std::int16_t> block(kAdvancedMathsCodeWords, 100);
    block[2998] = 302;
    block[2999] = 7;
    RecordingWalker walker;
    walker.base = block.data();
    EXPECT_FALSE(WalkAdvancedMathsCode(walker, block.data()));
    EXPECT_EQ(walker.positions.back(), 2999);
    EXPECT_EQ(std::count(walker.positions.begin(), walker.positions.end(), 2998), 0);
}

TEST(MathsCodeWalkerTest, OpcodeMapHoldsTheTable)
{
    RecordingWalker walker;
    const auto& map = walker.GetOpcodeMap();
    EXPECT_EQ(map.size(), 73u);
    for (const auto& [opcode, instruction] : map)
        EXPECT_EQ(instruction.GetWord(), static_cast<std::int16_t>(opcode));
    EXPECT_EQ(map.at(ADVMATHS_OP::CHEBY_BP_4).GetMnemonic(), "CHEBY_BP");
    EXPECT_EQ(walker.GetConfiguration(), nullptr);
}

} // namespace
