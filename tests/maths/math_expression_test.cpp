/*
 * Checks that a math expression record drops its stored code when its inputs are set, and that
 * copies share nothing. WithCode builds a record that looks compiled, a test calls a setter or
 * copies it, and ExpectWithoutCode confirms the dropped state. That state is a CodeLength of -1,
 * an empty Code and an empty OutputChannelName.
 */
#include "maths/math_expression.h"

#include <gtest/gtest.h>

namespace {

// An empty type is enough as the template argument.
struct TestDev {};
using Expression = CMathExpression<TestDev>;

// Writes the fields directly, because the setters would empty the code again. WithCode(4) gives
// the words 1 to 4 and a CodeLength of 4.
Expression WithCode(std::size_t words)
{
    Expression e;
    e.OutputChannel = CHANX{3, 5};
    e.Text = "1 + 2";
    e.OutputChannelName = "Out";
    for (std::size_t i = 0; i < words; ++i)
        e.Code.push_back(static_cast<std::int16_t>(i + 1));
    e.CodeLength = static_cast<std::int32_t>(words);
    e.CodeGeneration = 42;
    return e;
}

void ExpectWithoutCode(const Expression& e)
{
    EXPECT_EQ(e.CodeLength, -1);
    EXPECT_TRUE(e.Code.empty());
    EXPECT_TRUE(e.OutputChannelName.empty());
}

TEST(MathExpressionTest, NewRecord)
{
    const Expression e;
    EXPECT_EQ(e.OutputChannel, (CHANX{0, 0}));
    EXPECT_TRUE(e.Text.empty());
    EXPECT_EQ(e.ResultantUnits.GetDataType(), 22);
    EXPECT_EQ(e.ResultantUnits.GetUnits(), 0);
    EXPECT_EQ(e.ResultantUnits.GetDecimalExponent(), 0);
    EXPECT_EQ(e.ResultantUnits.GetPrecision(), -1);
    ExpectWithoutCode(e);
}

TEST(MathExpressionTest, EverySetterEmptiesTheStoredCode)
{
    Expression text = WithCode(4);
    text.SetText(text.Text); // the same text still invalidates
    EXPECT_EQ(text.Text, "1 + 2");
    ExpectWithoutCode(text);

    Expression channel = WithCode(4);
    channel.SetOutputChannelId(12);
    // Just the ID is replaced; the second member keeps its 5.
    EXPECT_EQ(channel.OutputChannel, (CHANX{12, 5}));
    ExpectWithoutCode(channel);

    Expression units = WithCode(4);
    // Setting the units the record already has still drops the code, as with the unchanged text
    // above.
    units.SetResultantUnits(units.ResultantUnits);
    ExpectWithoutCode(units);

    Expression speed = WithCode(4);
    speed.SetUnits(DisplayUnits(4, 5, -1, -1));
    EXPECT_EQ(speed.GetResultantUnits().GetDataType(), 4);
    EXPECT_EQ(speed.GetResultantUnits().GetUnits(), 5);
    EXPECT_EQ(speed.GetResultantUnits().GetDecimalExponent(), -1);
    ExpectWithoutCode(speed);

    Expression fileNames = WithCode(4);
    fileNames.SetExpression("2");
    EXPECT_EQ(fileNames.Text, "2");
    ExpectWithoutCode(fileNames);
    // Built anew, because SetExpression has already emptied the record and the next check would
    // pass whatever SetOutputChannel did.
    fileNames = WithCode(4);
    fileNames.SetOutputChannel(-4);
    EXPECT_EQ(fileNames.OutputChannel.ID, -4);
    ExpectWithoutCode(fileNames);

    Expression invalidated = WithCode(4);
    invalidated.Invalidate();
    // The text and the channel stay, so the expression can be compiled again; the channel name
    // goes with the code.
    EXPECT_EQ(invalidated.Text, "1 + 2");
    EXPECT_EQ(invalidated.OutputChannel, (CHANX{3, 5}));
    ExpectWithoutCode(invalidated);
}

TEST(MathExpressionTest, CopiesAreIndependent)
{
    const Expression original = WithCode(15);
    Expression copy(original);
    EXPECT_EQ(copy.Code, original.Code);
    EXPECT_EQ(copy.CodeLength, 15);
    EXPECT_EQ(copy.CodeGeneration, 42u);
    EXPECT_EQ(copy.OutputChannelName, "Out");
    // Empties the code of the copy, so the original keeping its 15 words shows that the storage is
    // not shared.
    copy.SetText("3");
    EXPECT_EQ(original.Code.size(), 15u);
    EXPECT_EQ(original.Text, "1 + 2");

    CMathExpressionExt<TestDev> element(original);
    EXPECT_EQ(element.Code, original.Code);
    Expression back(element);
    EXPECT_EQ(back.OutputChannel, original.OutputChannel);

    Expression self = WithCode(3);
    Expression& alias = self;
    // This is a self-assignment through a reference. An operator that released its own words
    // before copying would lose all three.
    self = alias;
    EXPECT_EQ(self.Code.size(), 3u);
    EXPECT_EQ(self.Text, "1 + 2");
}

} // namespace
