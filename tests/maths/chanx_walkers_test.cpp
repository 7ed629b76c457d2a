/*
 * Walks hand-built word blocks with three kinds of retriever and checks what each gathers:
 * pointers to channel records, channel ids, or load records paired with their stores. Kind 0
 * selects the records of opcode 301 and kind 1 those of opcode 302. The record pointers aim into
 * the walked vector, so that vector must outlive the results and must not be resized before they
 * are compared. The walk steps over operand words, so an operand equal to an opcode is not taken
 * for an instruction.
 */
#include "maths/channel_id_finder.h"
#include "maths/chanx_operand.h"
#include "maths/chanx_pairs_retriever.h"
#include "maths/chanx_ptrs_retriever.h"
#include "maths/maths_code.h"
#include "maths/maths_code_walker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fills the template parameter of the retrievers; nothing here needs it to have members.
struct TestDev {};

// A 3000-word code block with the given words at its start.
std::vector<std::int16_t> Block(std::initializer_list<std::int16_t> words)
{
    // The copy below does not check for room, so the list may hold at most kAdvancedMathsCodeWords
    // words.
    std::vector<std::int16_t> block(kAdvancedMathsCodeWords, 0);
    std::copy(words.begin(), words.end(), block.begin());
    return block;
}

// Two expressions read channel 11: 11 + 12 -> 21, then 11 * 2.5 -> 22, the
// constant's words holding the LOADCHAN and STORECHAN opcodes.
std::vector<std::int16_t> TwoExpressions()
{
    // Opcodes stand at words 0, 3, 6, 7, 10, 13, 16 and 17. A channel record starts one word
    // behind its opcode, which puts the loads at 1, 4 and 11 and the stores at 8 and 18. The tests
    // compare with these indexes, so inserting a word here shifts them.
    return Block({301, 11, 0, 301, 12, 3, 200, 302, 21, 4, 301, 11, 0, 300, 301, 302, 202, 302, 22, 0});
}

TEST(ChannelOperandCountTest, TwoForImmediateAndChannelInstructionsOnly)
{
    struct Case {
        std::int16_t word;
        std::int32_t count;
    };
    // 299 and 303 sit just outside the range that has operands, and -1 covers a negative word.
    const Case cases[] = {{300, 2}, {301, 2}, {302, 2}, {0, 0}, {100, 0}, {299, 0}, {303, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetChannelOperandCount(&c.word), c.count) << c.word;
    EXPECT_EQ(GetChannelOperandCount(nullptr), 0);
}

TEST(ChanxPtrsRetrieverTest, CollectsTheRecordsOfItsKindInCodeOrder)
{
    std::vector<std::int16_t> code = TwoExpressions();
    std::vector<CHANX*> stores;
    CChanxPtrsRetriever<TestDev> storeRetriever(1, stores);
    EXPECT_TRUE(WalkAdvancedMathsCode(storeRetriever, code.data()));
    ASSERT_EQ(stores.size(), 2u);
    // Comparing addresses shows that the record is the block's own id word and not a copy of it.
    EXPECT_EQ(ChanxRecordWords(stores[0]), &code[8]);
    EXPECT_EQ(ChanxRecordWords(stores[1]), &code[18]);
    EXPECT_EQ(ChanxRecordId(stores[1]), 22);

    std::vector<CHANX*> loads;
    CChanxPtrsRetriever<TestDev> loadRetriever(0, loads);
    EXPECT_TRUE(WalkAdvancedMathsCode(loadRetriever, code.data()));
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(ChanxRecordWords(loads[0]), &code[1]);
    EXPECT_EQ(ChanxRecordWords(loads[1]), &code[4]);
    EXPECT_EQ(ChanxRecordWords(loads[2]), &code[11]);
}

TEST(ChanxPtrsRetrieverTest, NothingToCollectOrNothingToWalk)
{
    std::vector<std::int16_t> constants = Block({300, 0, 16256, 300, 0, 16384, 200});
    std::vector<CHANX*> records;
    CChanxPtrsRetriever<TestDev> retriever(1, records);
    // A walk succeeds when the code is readable, even if it holds no record of the wanted kind. An
    // empty result therefore does not mean failure.
    EXPECT_TRUE(WalkAdvancedMathsCode(retriever, constants.data()));
    EXPECT_TRUE(records.empty());

    // A block of zeros has no code to walk, so it fails like a null pointer does, and the vector
    // stays as it was.
    std::vector<std::int16_t> zeros = Block({});
    EXPECT_FALSE(WalkAdvancedMathsCode(retriever, zeros.data()));
    EXPECT_FALSE(WalkAdvancedMathsCode(retriever, nullptr));
    EXPECT_TRUE(records.empty());
}

TEST(ChannelIdFinderTest, IdsOfItsKindInCodeOrderWithRepeats)
{
    std::vector<std::int16_t> code = TwoExpressions();
    // The walk needs no configuration; the finder just hands back the pointer it was given.
    CChannelIdFinder<TestDev> loads(nullptr, 0);
    EXPECT_TRUE(WalkAdvancedMathsCode(loads, code.data()));
    EXPECT_EQ(loads.GetIds(), (std::vector<std::int16_t>{11, 12, 11}));
    EXPECT_EQ(loads.GetConfiguration(), nullptr);

    CChannelIdFinder<TestDev> stores(nullptr, 1);
    EXPECT_TRUE(WalkAdvancedMathsCode(stores, code.data()));
    EXPECT_EQ(stores.GetIds(), (std::vector<std::int16_t>{21, 22}));

    std::vector<std::int16_t> zeros = Block({});
    CChannelIdFinder<TestDev> none(nullptr, 1);
    EXPECT_FALSE(WalkAdvancedMathsCode(none, zeros.data()));
    EXPECT_TRUE(none.GetIds().empty());
}

// A load is filed under its own channel id together with the first store behind it. The loads at
// words 1 and 4 go with the store at 8, and the load at 11 goes with the store at 18, giving three
// pairs.
TEST(ChanxPairsRetrieverTest, EveryReadIsPairedWithTheStoreOfItsExpression)
{
    std::vector<std::int16_t> code = TwoExpressions();
    ChanxPairs pairs;
    CChanxPairsRetriever<TestDev> retriever(pairs);
    EXPECT_TRUE(WalkAdvancedMathsCode(retriever, code.data()));
    ASSERT_EQ(pairs.size(), 3u);

    // Channel 11 feeds both expressions: one entry each, in code order; the
    // first is what a reader taking one writer per channel gets.
    ASSERT_EQ(pairs.count(11), 2u);
    auto range = pairs.equal_range(11);
    auto it = range.first;
    EXPECT_EQ(ChanxRecordWords(it->second.first), &code[1]);
    EXPECT_EQ(ChanxRecordWords(it->second.second), &code[8]);
    ++it;
    EXPECT_EQ(ChanxRecordWords(it->second.first), &code[11]);
    EXPECT_EQ(ChanxRecordWords(it->second.second), &code[18]);
    EXPECT_EQ(pairs.find(11), range.first);

    ASSERT_EQ(pairs.count(12), 1u);
    EXPECT_EQ(ChanxRecordId(pairs.find(12)->second.second), 21);
}

// The store to 30 has no load before it and adds nothing. The load of 5 comes after that store, so
// it has to pair with 31 and not with 30.
TEST(ChanxPairsRetrieverTest, StoreWithoutLoadsPairsNothingAndLeavesNothingPending)
{
    // A constant expression -> 30, then 5 -> 31.
    std::vector<std::int16_t> code = Block({300, 1, 0, 302, 30, 0, 301, 5, 0, 302, 31, 0});
    ChanxPairs pairs;
    CChanxPairsRetriever<TestDev> retriever(pairs);
    EXPECT_TRUE(WalkAdvancedMathsCode(retriever, code.data()));
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs.begin()->first, 5);
    EXPECT_EQ(ChanxRecordId(pairs.begin()->second.second), 31);

    // Code without channel instructions adds no pairs and walks.
    std::vector<std::int16_t> constants = Block({300, 0, 16256, 126});
    ChanxPairs none;
    CChanxPairsRetriever<TestDev> idle(none);
    EXPECT_TRUE(WalkAdvancedMathsCode(idle, constants.data()));
    EXPECT_TRUE(none.empty());
}

} // namespace
