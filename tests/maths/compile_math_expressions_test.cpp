/*
 * Compiles expression texts to code words against a test configuration, then packs the codes of
 * several expressions into one area. A compile first looks up the output channel, then reuses the
 * code stored in the expression if the channel list generation has not moved since, and otherwise
 * parses the text. Newly compiled code is stored only if the message list is empty. The fill
 * compiles each expression in list order and appends its words, so an expression that keeps its
 * code gives the same bytes again.
 */
#include "maths/compile_math_expressions.h"
#include "maths/maths_code_fill.h"

#include "tests/maths/maths_config_fixture.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::int16_t>;
using Texts = std::list<std::string>;
using Expression = CMathExpressionExt<MathsTestDev>;

// With the default output channel the closing scale factor is 1, so the expected words of most
// tests end in 300, 16256, 0, 202 and a store.
Expression Make(const std::string& text, std::int16_t output = kOutUnitless)
{
    Expression e;
    e.SetText(text);
    e.SetOutputChannelId(output);
    return e;
}

class CompileMathExpressionsTest : public ::testing::Test {
protected:
    // Runs before each test on a new config, so a test may clear or replace its channel list
    // without disturbing the others.
    void SetUp() override { AddStandardChannels(config); }

    MathsTestConfig config;
};

TEST_F(CompileMathExpressionsTest, SuccessStoresTheCodeInTheExpression)
{
    Expression e = Make("1 + 2");
    Words code;
    Texts messages;
    ASSERT_TRUE(CompileMathExpressions(e, &config, code, messages));
    // Constants are 300 and two words, high half first: 0x3F80 0 is 1.0 and 0x4000 0 is 2.0. 200
    // adds them, 16256 is 0x3F80 again for the factor 1.0, 202 multiplies by it, and 302 stores
    // into the output channel.
    const Words expected = {300, 0x3F80, 0, 300, 0x4000, 0, 200, 300, 16256, 0, 202, 302, kOutUnitless, 0};
    EXPECT_EQ(code, expected);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(e.Code, expected);
    EXPECT_EQ(e.CodeLength, static_cast<std::int32_t>(expected.size()));
}

TEST_F(CompileMathExpressionsTest, StoredCodeIsUsedWithoutParsing)
{
    Expression e = Make("2");
    Words code;
    Texts messages;
    ASSERT_TRUE(CompileMathExpressions(e, &config, code, messages));
    const Words first = code;

    // A text that would no longer compile, written past the setters.
    e.Text = "nosuch(";
    // Filled with other words to show that the stored code replaces the caller's words and is not
    // appended to them.
    code = {1, 2, 3};
    EXPECT_TRUE(CompileMathExpressions(e, &config, code, messages));
    EXPECT_EQ(code, first);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CompileMathExpressionsTest, MissingConfigurationOrOutputChannelFailsSilently)
{
    // None of these ids is an output channel of the configuration. This failure leaves the
    // caller's code and messages as they were, so the return value is the only sign of it. A
    // CodeLength of -1 means that no code is stored.
    for (const std::int16_t output : {std::int16_t(0), std::int16_t(-1), std::int16_t(99)}) {
        Expression e = Make("1", output);
        Words code = {7};
        Texts messages = {"earlier"};
        EXPECT_FALSE(CompileMathExpressions(e, &config, code, messages)) << output;
        EXPECT_EQ(messages, (Texts{"earlier"}));
        EXPECT_EQ(code, (Words{7}));
        EXPECT_EQ(e.CodeLength, -1);
    }
    Expression e = Make("1");
    Words code;
    Texts messages;
    EXPECT_FALSE(CompileMathExpressions(e, nullptr, code, messages));
    EXPECT_TRUE(messages.empty());

    // With stored code too: the output channel is checked first.
    ASSERT_TRUE(CompileMathExpressions(e, &config, code, messages));
    e.OutputChannel.ID = 99;
    EXPECT_FALSE(CompileMathExpressions(e, &config, code, messages));
}

TEST_F(CompileMathExpressionsTest, FailureLeavesTheExpressionWithoutCode)
{
    Expression e = Make("Foo(1)");
    Words code;
    Texts messages;
    EXPECT_FALSE(CompileMathExpressions(e, &config, code, messages));
    EXPECT_EQ(messages, (Texts{"Unknown function in Foo."}));
    EXPECT_TRUE(code.empty());
    EXPECT_TRUE(e.Code.empty());
    EXPECT_EQ(e.CodeLength, -1);
}

// Texts already in the list do not make the compile fail, but they keep the result from being
// stored. A caller that wants the code reused next time has to pass an empty list.
TEST_F(CompileMathExpressionsTest, ListWithEarlierTextsCompilesButStoresNothing)
{
    Expression e = Make("2");
    Words code;
    Texts messages = {"from before"};
    EXPECT_TRUE(CompileMathExpressions(e, &config, code, messages));
    EXPECT_FALSE(code.empty());
    EXPECT_TRUE(e.Code.empty());
    EXPECT_EQ(e.CodeLength, -1);
}

TEST_F(CompileMathExpressionsTest, ADictionaryChangeRecompilesStoredCode)
{
    Expression e = Make("'Speed'[km/h] * 2", kOutSpeed0);
    e.SetResultantUnits(DisplayUnits(4, 2, 0, -1));
    Words code;
    Texts messages;
    ASSERT_TRUE(CompileMathExpressions(e, &config, code, messages));
    // The load of Speed takes words 0 to 2, so word 3 is the opcode of the scaling constant and
    // word 4 its high half. 0x3DCC is the high half of 0.1.
    ASSERT_EQ(code[3], 300);
    EXPECT_EQ(code[4], 0x3DCC); // decimal exponent -1

    // The channel now keeps hundredths: the stored code is stale.
    CHANNEL_LIST_ENTRY entry;
    ASSERT_TRUE(config.List().TryGetChannel(kSpeed, entry));
    entry.DecimalExponent = -2;
    config.List().SetChannel(kSpeed, entry);
    ASSERT_TRUE(CompileMathExpressions(e, &config, code, messages));
    EXPECT_EQ(code[4], 0x3C23); // 0.01
    EXPECT_EQ(e.Code, code);

    // Once the channel is gone the expression fails instead of writing code
    // that loads a channel the dictionary no longer has.
    config.List().Clear();
    AddStandardChannelsExcept(config, kSpeed);
    messages.clear();
    EXPECT_FALSE(CompileMathExpressions(e, &config, code, messages));
    EXPECT_EQ(messages, (Texts{"Unknown channel Speed."}));
    EXPECT_TRUE(e.Code.empty());

    // A replaced list counts as a change too.
    Expression other = Make("2");
    ASSERT_TRUE(CompileMathExpressions(other, &config, code, messages));
    const std::uint64_t before = other.CodeGeneration;
    ChannelList copy(config.List());
    config.GetChannelListFiler()->SetChannelList(&copy);
    EXPECT_NE(GetChannelListGeneration(), before);
    messages.clear();
    ASSERT_TRUE(CompileMathExpressions(other, &config, code, messages));
    EXPECT_NE(other.CodeGeneration, before);
}

TEST_F(CompileMathExpressionsTest, UnchangedDictionaryKeepsTheStoredCode)
{
    Expression e = Make("2");
    Words code;
    Texts messages;
    ASSERT_TRUE(CompileMathExpressions(e, &config, code, messages));
    const std::uint64_t generation = e.CodeGeneration;
    // Reading the dictionary changes nothing.
    CHANNEL_LIST_ENTRY entry;
    // Neither call hands out a writable entry: one fills a local copy and the other an id. They
    // can therefore run on the writable list without making stored code stale.
    config.List().TryGetChannel(kSpeed, entry);
    std::int16_t id = 0;
    config.List().FindChannelByName("Speed", id);
    ASSERT_TRUE(CompileMathExpressions(e, &config, code, messages));
    EXPECT_EQ(e.CodeGeneration, generation);
}

// ---- the fill ----------------------------------------------------------------

class MathsCodeFillTest : public CompileMathExpressionsTest {
protected:
    bool Fill(std::list<Expression>& expressions, Texts& errors)
    {
        return FillAdvancedMathsArea<MathsTestDev>(area.data(), &config, expressions, errors);
    }

    // Gives the area back as words, so the expected values can be written as code instead of
    // bytes.
    Words Block() const { return ReadAdvancedMathsCode(area.data()); }

    // Starts out non-zero, so a zero found after a fill was written by the fill.
    std::vector<std::uint8_t> area = std::vector<std::uint8_t>(kAdvancedMathsAreaBytes, 0xEE);
};

TEST_F(MathsCodeFillTest, NothingToFillLeavesAZeroArea)
{
    std::list<Expression> none;
    Texts errors;
    EXPECT_TRUE(Fill(none, errors));
    EXPECT_EQ(GetUsedCodeLength(Block().data()), 0u);
    for (const std::uint8_t byte : area)
        ASSERT_EQ(byte, 0);

    // One text names an unknown function and the other breaks off after an operator. The fill
    // reports failure but still clears the area, so no old bytes remain.
    std::list<Expression> failing = {Make("Foo(1)"), Make("1 &")};
    std::fill(area.begin(), area.end(), 0xEE);
    EXPECT_FALSE(Fill(failing, errors));
    for (const std::uint8_t byte : area)
        ASSERT_EQ(byte, 0);
}

TEST_F(MathsCodeFillTest, ExpressionsLieBackToBackWithoutStop)
{
    std::list<Expression> expressions = {Make("1"), Make("2", kOutSpeed2), Make("3")};
    expressions.back().SetOutputChannelId(kOutUnitless);
    std::next(expressions.begin())->SetResultantUnits(DisplayUnits(4, 2, 0, -1));
    Texts errors;
    ASSERT_TRUE(Fill(expressions, errors));
    EXPECT_TRUE(errors.empty());

    const Words block = Block();
    // The second expression stores into a channel with another scale: 15395 and 55050 are 0x3C23
    // and 0xD70A, the two halves of 0.01. The other two use the factor 1.
    const Words expected = {300, 0x3F80, 0, 300, 16256, 0, 202, 302, kOutUnitless, 0,
                            300, 0x4000, 0, 300, 15395, static_cast<std::int16_t>(55050), 202, 302, kOutSpeed2, 0,
                            300, 0x4040, 0, 300, 16256, 0, 202, 302, kOutUnitless, 0};
    EXPECT_EQ(Words(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // The used length runs up to the last word that is not zero. The final store ends in a zero
    // operand, so 30 written words count as 29.
    EXPECT_EQ(GetUsedCodeLength(block.data()), expected.size() - 1);
    for (std::size_t i = expected.size(); i < block.size(); ++i)
        ASSERT_EQ(block[i], 0) << i;

    // A second fill takes every stored code and writes the same bytes.
    const std::vector<std::uint8_t> first = area;
    // A different pattern from the first fill, so equal areas mean that the bytes were written
    // again.
    std::fill(area.begin(), area.end(), 0x55);
    ASSERT_TRUE(Fill(expressions, errors));
    EXPECT_EQ(area, first);
}

TEST_F(MathsCodeFillTest, FailedExpressionsContributeTextsOnly)
{
    std::list<Expression> expressions = {Make("1"), Make("Foo(1) + nosuch(2)"), Make("3"), Make("~1")};
    Texts errors = {"kept"};
    EXPECT_FALSE(Fill(expressions, errors));
    // Texts of a later failure stand before those of an earlier one.
    EXPECT_EQ(errors, (Texts{"Unary operator does not apply to this operand ~.", "Unknown function in Foo.",
                             "Unknown function in nosuch.", "kept"}));
    const Words block = Block();
    // Expressions 1 and 3 lie next to each other; the failed one between them leaves no gap.
    const Words expected = {300, 0x3F80, 0, 300, 16256, 0, 202, 302, kOutUnitless, 0,
                            300, 0x4040, 0, 300, 16256, 0, 202, 302, kOutUnitless, 0};
    EXPECT_EQ(Words(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(block[expected.size()], 0);

    // A missing output channel fails without a text.
    std::list<Expression> silent = {Make("1", 99)};
    Texts none;
    EXPECT_FALSE(Fill(silent, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(MathsCodeFillTest, AFullBlockKeepsWhatFittedAndFails)
{
    // 10 words each; 299 of them fill 2,990 words.
    std::list<Expression> expressions;
    for (int i = 0; i < 299; ++i)
        expressions.push_back(Make("1"));
    // 16 words: only the first 10 fit.
    expressions.push_back(Make("1 + 2 + 0.1"));
    // Comes after the block is full and adds nothing: the last ten words checked below all belong
    // to the expression before it.
    expressions.push_back(Make("3"));
    Texts errors;
    EXPECT_FALSE(Fill(expressions, errors));
    // Running out of room is reported by the return value alone, so an empty error list does not
    // mean that everything fitted.
    EXPECT_TRUE(errors.empty());

    const Words block = Block();
    // The cut falls right behind the constant 0.1, whose halves are 0x3DCC and 0xCCCD, so its
    // addition, the scaling and the store are missing. The last word is not zero, which makes the
    // used length the full 3000.
    const Words partial = {300, 0x3F80, 0, 300, 0x4000, 0, 200, 300, 0x3DCC, static_cast<std::int16_t>(0xCCCD)};
    EXPECT_EQ(Words(block.begin() + 2990, block.end()), partial);
    EXPECT_EQ(GetUsedCodeLength(block.data()), 3000u);
    // The area is longer than the code block, and the bytes behind the block stay zero even when
    // the code overflows.
    for (int i = kAdvancedMathsCodeBytes; i < kAdvancedMathsAreaBytes; ++i)
        ASSERT_EQ(area[static_cast<std::size_t>(i)], 0) << i;
}

TEST_F(MathsCodeFillTest, FillStepWithoutWriterFails)
{
    Expression e = Make("1");
    // Starts as true so that the false below must come from the fill step, which reports through
    // this pointer and returns normally when the state has no writer.
    bool success = true;
    CAdvancedMathsFillState state;
    state.success = &success;
    state.configuration = &config;
    FillExpressionCode(state, e);
    EXPECT_FALSE(success);
}

} // namespace
