/*
 * Writes lists of math expressions as text lines and reads them back, in the current form and in
 * the version 100 form that lacks the exponent line. The helpers turn a list into text and text
 * into a new list, so most tests are one trip through them. Expression and data type are preceded
 * by their length, and reading goes by that length. Evaluation results are not stored, and a
 * refused text must leave the caller's list unchanged.
 */
#include "config/records/math_expression_ext.h"
#include "device/kvr/dev_wft.h"
#include "foundation/file_exceptions.h"
#include "platform/conversion_errors.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Expression = CMathExpressionExt<Dev_WFT>;
using ExpressionList = MathExpressionExtList<Dev_WFT>;

// Fills the result fields with values that differ from those of a new expression, so that
// ExpectNoResults fails if any of them travels through the text.
Expression Make(const std::string& text, std::int16_t channel, const DisplayUnits& units)
{
    Expression expression;
    expression.SetExpression(text);
    expression.SetOutputChannel(channel);
    expression.SetUnits(units);
    // Results a reader must never bring back.
    expression.CodeLength = 2;
    expression.Code = {301, 5};
    expression.OutputChannelName = "Out";
    return expression;
}

std::string Written(const ExpressionList& list)
{
    std::ostringstream out;
    WriteMathExpressionList<Dev_WFT>(out, list);
    return out.str();
}

ExpressionList ReadCurrent(const std::string& text)
{
    std::istringstream in(text);
    ExpressionList list;
    ReadMathExpressionList<Dev_WFT>(in, list);
    return list;
}

// The old reader fills a list of the plain expression type, not of the extended one that the
// current reader uses.
std::list<CMathExpression<Dev_WFT>> ReadVersion100(const std::string& text)
{
    std::istringstream in(text);
    std::list<CMathExpression<Dev_WFT>> list;
    ReadOldMathExpressionList<Dev_WFT>(in, list);
    return list;
}

// Checks the state of an expression that has not been evaluated, in which the code length is -1
// and not 0. It serves the records of both readers.
void ExpectNoResults(const CMathExpression<Dev_WFT>& expression)
{
    EXPECT_EQ(expression.CodeLength, -1);
    EXPECT_TRUE(expression.Code.empty());
    EXPECT_TRUE(expression.OutputChannelName.empty());
}

// "a+b" into channel -3 in ms with raw values in hundredths.
const std::string kOneRecord = "1\n"
                               "3\na+b\n"
                               "-3\n"
                               "1\n2\n"
                               "\n"
                               "1\n"
                               "-2\n"
                               "\n";

TEST(MathExpressionTextTest, WritesTheCurrentFormLineByLine)
{
    // After the record count come the text length and text, the channel, the length and digits of
    // the data type, a blank line, the unit id, the exponent and another blank line. Units (2, 1,
    // -2, -1) thus appear as data type 2, unit 1 and exponent -2; the last number has no line.
    EXPECT_EQ(Written({Make("a+b", -3, DisplayUnits(2, 1, -2, -1))}), kOneRecord);
    EXPECT_EQ(Written({}), "0\n");
    // An empty expression still takes two lines, its length 0 and an empty line, so the channel 7
    // stays in its place.
    EXPECT_EQ(Written({Make("", 7, DisplayUnits(22, 0, 0, -1))}), "1\n0\n\n7\n2\n22\n\n0\n0\n\n");
}

TEST(MathExpressionTextTest, WriteThenReadKeepsEveryStoredField)
{
    // The second text holds line breaks, which survive because the reader counts characters
    // instead of looking for the end of a line. 32767 is the largest channel id that fits 16 bits.
    const ExpressionList written = {
        Make("a+b", -3, DisplayUnits(2, 1, -2, -1)),
        Make("if (x > 1)\n  y\nelse\n  z", 501, DisplayUnits(3, 0, -1, -1)),
        Make("", 0, DisplayUnits(22, 0, 0, -1)),
        Make(std::string(300, 'q'), 32767, DisplayUnits(13, 2, 4, -1)),
    };
    const ExpressionList read = ReadCurrent(Written(written));
    // Has to stop the test on a mismatch, since the loop below advances a second iterator that
    // would run past the end.
    ASSERT_EQ(read.size(), written.size());
    auto expected = written.begin();
    for (const Expression& expression : read) {
        SCOPED_TRACE(expected->Text);
        EXPECT_EQ(expression.Text, expected->Text);
        EXPECT_EQ(expression.OutputChannel.ID, expected->OutputChannel.ID);
        EXPECT_EQ(expression.GetResultantUnits().GetDataType(), expected->GetResultantUnits().GetDataType());
        EXPECT_EQ(expression.GetResultantUnits().GetUnits(), expected->GetResultantUnits().GetUnits());
        // The text has no line for the precision, so it reads back as -1.
        EXPECT_EQ(expression.GetResultantUnits().GetPrecision(), -1);
        ExpectNoResults(expression);
        ++expected;
    }
}

// Millimetres differ from their data type's base unit by their own power of
// ten; the stored line is the raw values' decimal exponent, so a save and
// reopen shows the same values in the same units.
TEST(MathExpressionTextTest, SaveAndReopenKeepsUnitsAndDecimalExponent)
{
    const DisplayUnits millimetresInTenths(3, 0, -1, -1);
    // If the two exponents were equal, the test could not tell which of them was stored.
    ASSERT_NE(millimetresInTenths.GetUnitsExponent(), millimetresInTenths.GetDecimalExponent());
    const ExpressionList read = ReadCurrent(Written({Make("Distance * 2", 40, millimetresInTenths)}));
    ASSERT_EQ(read.size(), 1u);
    const DisplayUnits& units = read.front().GetResultantUnits();
    EXPECT_EQ(units, millimetresInTenths);
    EXPECT_EQ(units.GetDecimalExponent(), -1);
    EXPECT_EQ(units.GetAbbreviation(), "mm");
    EXPECT_EQ(units.GetDisplayDecimals(), millimetresInTenths.GetDisplayDecimals());
}

TEST(MathExpressionTextTest, Version100HasNoExponentLine)
{
    // The first record ends with unit id 1 and a blank line. The second has an empty text, channel
    // 12, the two-digit data type 13 and unit id 2. The missing exponent reads as 0.
    const std::string text = "2\n"
                             "3\na+b\n-3\n1\n2\n\n1\n\n"
                             "0\n\n12\n2\n13\n\n2\n\n";
    const auto read = ReadVersion100(text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.front().Text, "a+b");
    EXPECT_EQ(read.front().OutputChannel.ID, -3);
    EXPECT_EQ(read.front().GetResultantUnits(), DisplayUnits(2, 1, 0, -1));
    EXPECT_EQ(read.back().Text, "");
    EXPECT_EQ(read.back().OutputChannel.ID, 12);
    EXPECT_EQ(read.back().GetResultantUnits(), DisplayUnits(13, 2, 0, -1));
    for (const auto& expression : read)
        ExpectNoResults(expression);

    // The same records in the current form carry their exponent.
    const ExpressionList current = ReadCurrent(kOneRecord);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current.front().GetResultantUnits().GetDecimalExponent(), -2);
}

TEST(MathExpressionTextTest, ReadingAppendsToTheList)
{
    // An entry already in the list has to stay in front of the records that are read.
    ExpressionList list = {Make("kept", 1, DisplayUnits(22, 0, 0, -1))};
    std::istringstream in(kOneRecord);
    ReadMathExpressionList<Dev_WFT>(in, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().Text, "kept");
    EXPECT_EQ(list.back().Text, "a+b");
}

TEST(MathExpressionTextTest, CountsOfNoRecords)
{
    // A count that is zero, negative, absent or not a number means no records and is not an error.
    // In the last text the empty first line is itself taken as the count, so the record after it
    // is not read.
    for (const std::string text : {"0\n", "-4\n", "", "x\n", "\n1\n3\na+b\n"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ReadCurrent(text).empty());
        EXPECT_TRUE(ReadVersion100(text).empty());
    }
}

TEST(MathExpressionTextTest, NulEndsTheExpressionText)
{
    // The s suffix keeps the NUL inside the literal; a plain literal would end there. All three
    // counted characters are consumed, which is why channel 5 is still found, but the stored text
    // stops at the NUL.
    const ExpressionList read = ReadCurrent("1\n3\na\0b\n5\n2\n22\n\n0\n0\n\n"s);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front().Text, "a");
    EXPECT_EQ(read.front().OutputChannel.ID, 5);
}

// A record missing its unit id and exponent at the very end keeps 0 for them.
TEST(MathExpressionTextTest, NumbersMissingAtTheEndReadAsZero)
{
    const ExpressionList read = ReadCurrent("1\n1\nx\n9\n2\n22\n\n");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front().GetResultantUnits(), DisplayUnits(22, 0, 0, -1));
    EXPECT_EQ(read.front().OutputChannel.ID, 9);
}

// Says which exception a broken text must cause: a fault in the layout, a number that cannot be
// converted, or units that do not exist.
enum class Refusal { Format, Conversion, Units };

struct BadText {
    const char* Name;
    std::string Text;
    Refusal Expected;
};

// Each refused text leaves the caller's list as it was.
TEST(MathExpressionTextTest, BrokenTextsAreRefused)
{
    // The second length, 4294967296000, is 1000 times 2 to the power of 32. Cut to 32 bits it
    // would become 0 and pass for an empty expression, so the range has to be checked before
    // narrowing. Likewise 70000 does not fit a 16-bit channel id.
    const std::vector<BadText> cases = {
        {"expression longer than the text", "1\n99999999999\nab\n", Refusal::Format},
        {"expression count beyond int range", "1\n4294967296000\nab\n", Refusal::Format},
        {"negative expression count", "1\n-5\n\n3\n2\n22\n\n0\n0\n\n", Refusal::Format},
        {"data type longer than the text", "1\n1\nx\n3\n2000000000\n22\n", Refusal::Format},
        {"channel id beyond 16 bits", "1\n1\nx\n70000\n2\n22\n\n0\n0\n\n", Refusal::Format},
        {"fewer records than counted", kOneRecord + "", Refusal::Format},
        {"lines ended by CR LF", "1\r\n3\r\na+b\r\n-3\r\n1\r\n2\r\n\r\n1\r\n-2\r\n\r\n", Refusal::Format},
        {"data type not a number", "1\n1\nx\n3\n2\nab\n\n0\n0\n\n", Refusal::Conversion},
        {"data type outside the tables", "1\n1\nx\n3\n2\n99\n\n0\n0\n\n", Refusal::Units},
        {"unit id the data type lacks", "1\n1\nx\n3\n1\n3\n\n77\n0\n\n", Refusal::Units},
    };
    for (BadText bad : cases) {
        // The table entry holds a valid record at first. Its count is changed from 1 to 2 here, so
        // the reader looks for a second record and meets the end of the text. The loop variable is
        // a copy, which makes the change possible.
        if (std::string(bad.Name) == "fewer records than counted")
            bad.Text = "2" + kOneRecord.substr(1);
        SCOPED_TRACE(bad.Name);
        ExpressionList list = {Make("kept", 1, DisplayUnits(22, 0, 0, -1))};
        std::istringstream in(bad.Text);
        switch (bad.Expected) {
        case Refusal::Format:
            EXPECT_THROW(ReadMathExpressionList<Dev_WFT>(in, list), EFileFormat);
            break;
        case Refusal::Conversion:
            EXPECT_THROW(ReadMathExpressionList<Dev_WFT>(in, list), EConvertError);
            break;
        case Refusal::Units:
            // EXPECT_THROW also accepts types derived from the one named, so this case is the
            // least specific of the three.
            EXPECT_THROW(ReadMathExpressionList<Dev_WFT>(in, list), Exception);
            break;
        }
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front().Text, "kept");
    }
}

// Every cut of a two-record text either reads (a cut after the last data type
// keeps zeros) or is refused with the file's own errors; nothing else escapes.
TEST(MathExpressionTextTest, EveryTruncationIsReadOrRefused)
{
    const std::string whole = Written({Make("a+b", -3, DisplayUnits(2, 1, -2, -1)),
                                       Make("c\nd", 4, DisplayUnits(3, 0, -1, -1))});
    // Finds the length and value of the second record's data type, the last part that must be
    // present for the text to be read.
    const std::size_t lastDataType = whole.rfind("1\n3\n");
    // Starts at 2 to keep the count line whole. An empty text would read as zero records without
    // an error and break the expectation below.
    for (std::size_t cut = 2; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::istringstream in(whole.substr(0, cut));
        ExpressionList list;
        try {
            ReadMathExpressionList<Dev_WFT>(in, list);
            EXPECT_GT(cut, lastDataType);
            EXPECT_EQ(list.size(), 2u);
        } catch (const EFileFormat&) {
            // Holds even for cuts behind the complete first record: records already parsed must
            // not reach the list when a later one fails.
            EXPECT_TRUE(list.empty());
        } catch (const EConvertError&) {
            EXPECT_TRUE(list.empty());
        }
    }
}

TEST(MathExpressionTextTest, ReadingLeavesTheStreamFlagsAsTheyWere)
{
    // The spaces before 42 are skipped only while the stream's skipws flag is set. Getting 42 also
    // shows that the reader stopped right after the record's last line.
    std::istringstream in(kOneRecord + "  42");
    ExpressionList list;
    ReadMathExpressionList<Dev_WFT>(in, list);
    int next = 0;
    in >> next;
    EXPECT_EQ(next, 42);
}

} // namespace
