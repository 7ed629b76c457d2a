/*
 * Compiles short expression texts against a small channel dictionary and compares the emitted
 * 16-bit words, the messages and the error position with expected values. The fixture's Run fills
 * the argument block and calls RunMathsExpressionCompiler; Body and Failure build on it for texts
 * that must compile or must fail. Body cuts off the scale-and-store tail, so a test spells out
 * only the words its own text adds. Expected words are put together with Imm and Join. A few tests
 * drive CMathsExpressionCompiler directly, to reach error texts and states that are awkward to get
 * from a text.
 */
#include "maths/compile_math_expressions.h"
#include "maths/maths_compiler.h"

#include "tests/maths/maths_config_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <list>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::int16_t>;
using Texts = std::list<std::string>;

// The words of a constant, from its bit pattern.
Words Imm(std::uint32_t bits)
{
    // The high half goes first: 0x3F800000 (1.0) gives {300, 16256, 0}. The casts are needed
    // because braces refuse a narrowing conversion; a half above 0x7FFF, such as 0xCCCD, becomes a
    // negative word with the same bits.
    return {300, static_cast<std::int16_t>(bits >> 16), static_cast<std::int16_t>(bits & 0xFFFF)};
}

// Concatenates word groups in the order given, so Join({k1, {100}}) is {300, 16256, 0, 100}.
Words Join(std::initializer_list<Words> parts)
{
    Words all;
    for (const Words& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Bit patterns of 1.0, 2.0 and 3.0 in IEEE single precision, so that the expected words do not
// come from the conversion under test.
const Words k1 = Imm(0x3F800000);
const Words k2 = Imm(0x40000000);
const Words k3 = Imm(0x40400000);
const Words kHalf = Imm(0x3F000000);
const Words kZero = {300, 0, 0};

// Scale 1.0 and store into the unitless output channel.
const Words kStoreOut = {300, 16256, 0, 202, 302, kOutUnitless, 0};

// Owns what the compiler writes through the pointers in its argument block, so a test can look at
// it after that block is gone.
struct Result {
    bool ok = false;
    Words code;
    Texts messages;
    std::int32_t errorPosition = 0;
    std::int32_t errorLength = 0;
};

class MathsCompilerTest : public ::testing::Test {
protected:
    // Each test gets a new fixture object, so a change to the dictionary in one test does not
    // reach the next.
    void SetUp() override { AddStandardChannels(config); }

    // The default result units have the same type (22) as the default output channel, so no
    // conversion words come between the expression and the store tail. Pass other units together
    // with another output channel, or the units check fails the run.
    Result Run(const std::string& text, std::int16_t output = kOutUnitless,
               const DisplayUnits& resultant = DisplayUnits(22, 0, 0, -1), std::int16_t x = 0)
    {
        Result r;
        CArgsForCompilation<MathsTestDev> args;
        args.OutputChannel = CHANX{output, x};
        GetChannelBaseUnits(&config, output, args.OutputUnits);
        args.Text = text;
        args.ResultantUnits = resultant;
        // The compiler writes straight into r, which therefore has to outlive the call below.
        // Error position and length are plain members of the argument block and are copied
        // afterwards.
        args.Code = &r.code;
        args.Messages = &r.messages;
        r.ok = RunMathsExpressionCompiler(&config, args);
        r.errorPosition = args.ErrorPosition;
        r.errorLength = args.ErrorLength;
        return r;
    }

    // The words the visits append: the code minus the unitless store tail.
    Words Body(const std::string& text)
    {
        // For "2" the run yields ten words, three for the constant and seven for the tail, and the
        // first three are returned. The checks are EXPECT because ASSERT cannot be used in a
        // function that returns a value; hence the separate size test, without which the iterator
        // arithmetic below could step in front of the vector.
        const Result r = Run(text);
        EXPECT_TRUE(r.ok) << text << ": " << (r.messages.empty() ? "" : r.messages.front());
        if (r.code.size() < kStoreOut.size())
            return {};
        EXPECT_TRUE(std::equal(kStoreOut.begin(), kStoreOut.end(), r.code.end() - kStoreOut.size())) << text;
        return Words(r.code.begin(), r.code.end() - kStoreOut.size());
    }

    // A failing text must also leave the code empty, even where some of its parts compiled.
    Texts Failure(const std::string& text)
    {
        const Result r = Run(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_TRUE(r.code.empty()) << text;
        return r.messages;
    }

    MathsTestConfig config;
};

TEST_F(MathsCompilerTest, LiteralsBecomeSinglePrecisionConstants)
{
    // 16777217 is 2^24 + 1, which single precision cannot hold; it rounds to the even neighbour
    // 16777216, 0x4B800000. Parentheses and unary plus add no words. A quoted number is read as
    // that number, while the quoted name and RISE come out as 0 here.
    const struct {
        const char* text;
        Words words;
    } cases[] = {
        {"0", {300, 0x0000, 0x0000}},
        {"2", {300, 0x4000, 0x0000}},
        {"3", {300, 0x4040, 0x0000}},
        {"12", {300, 0x4140, 0x0000}},
        {".5", {300, 0x3F00, 0x0000}},
        {"1.5", {300, 16320, 0}},
        {"0.1", {300, 0x3DCC, static_cast<std::int16_t>(0xCCCD)}},
        {"16777217", {300, 0x4B80, 0x0000}},
        // Just above the midpoint of 1 and the next float: read through a
        // double it would round to the midpoint and then down to 1.
        {"1.000000059604644775390625001", {300, 0x3F80, 0x0001}},
        {"(((2)))", {300, 0x4000, 0x0000}},
        {"+2", {300, 0x4000, 0x0000}},
        {"\"2.5\"", {300, 0x4020, 0x0000}},
        {"\"Pi\"", {300, 0, 0}},
        {"RISE", {300, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body(c.text), c.words) << c.text;
}

TEST_F(MathsCompilerTest, StringToFloatIgnoresTheGlobalLocale)
{
    // A locale with a decimal comma must not change how constants read.
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the facet, so there is no matching delete. The previous locale
    // is put back before the first check, which keeps a failure here from changing how later tests
    // read numbers.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    float value = 7.0f;
    StringToFloat("1.5", value);
    std::locale::global(previous);
    EXPECT_EQ(value, 1.5f);

    // The 7 tells "left alone" from "set to 0": text without a number must not touch the value.
    // Leading blanks and trailing characters around a number are ignored.
    value = 7.0f;
    StringToFloat("abc", value);
    EXPECT_EQ(value, 7.0f);
    StringToFloat("  2.25xyz", value);
    EXPECT_EQ(value, 2.25f);
}

TEST_F(MathsCompilerTest, OperatorsAndFunctionsInPostfixOrder)
{
    // The extra parentheses around Words{...} keep the preprocessor from taking its commas as
    // macro argument separators.
    EXPECT_EQ(Body("max(2, 0.5) ^ 2"),
              (Words{300, 0x4000, 0x0000, 300, 0x3F00, 0x0000, 206, 300, 0x4000, 0x0000, 208}));
    // Operands come before their operator: 1 2 add (200), negate (100), 3 greater (211), 0 not
    // (126), and (215). Minus therefore binds tighter than the comparison, and the comparison
    // tighter than &&.
    EXPECT_EQ(Body("-(1 + 2) > 3 && !0"), Join({k1, k2, {200, 100}, k3, {211}, kZero, {126, 215}}));
    // A negative literal is not folded into one constant; it stays the positive constant followed
    // by 100.
    EXPECT_EQ(Body("-2"), Join({k2, {100}}));
    // Repeated ^ groups from the left: (2 ^ 3) ^ 2 is 64, where grouping from the right would give
    // 2 ^ 9 = 512.
    EXPECT_EQ(Body("2 ^ 3 ^ 2"), Join({k2, k3, {208}, k2, {208}}));
    // ^ binds tighter than the sign, so the result is -(2 ^ 2) = -4 and not 4.
    EXPECT_EQ(Body("-2 ^ 2"), Join({k2, k2, {208, 100}}));
    EXPECT_EQ(Body("power(2, 3)"), Join({k2, k3, {208}}));

    // Word operators share the opcode of their symbol and are matched without regard to case.
    const struct {
        const char* op;
        std::int16_t opcode;
    } binary[] = {{"+", 200},  {"-", 201},  {"*", 202},  {"/", 203},  {"&&", 215}, {"||", 216},
                  {"<", 209},  {">", 211},  {"<=", 210}, {">=", 212}, {"==", 213}, {"!=", 214},
                  {"^", 208},  {"AND", 215}, {"or", 216}, {"LTE", 210}, {"gt", 211}};
    for (const auto& b : binary)
        EXPECT_EQ(Body(std::string("1 ") + b.op + " 2"), Join({k1, k2, {b.opcode}})) << b.op;

    EXPECT_EQ(Body("ABS(-1)"), Join({k1, {100, 101}}));
    EXPECT_EQ(Body("abs(-1)"), Body("Abs(-1)"));
    // The arguments are emitted one after the other with 303 behind them and no jump, so the words
    // of all three are run whatever the condition is.
    EXPECT_EQ(Body("choose(1, 2, 3)"), Join({k1, k2, k3, {303}}));
}

TEST_F(MathsCompilerTest, RejectedOperatorsAndCallsReportAndFail)
{
    // These texts parse; it is the compiler that turns them down. The last case shows that it goes
    // on after an error and reports a repeated one again instead of merging the two.
    const struct {
        const char* text;
        Texts messages;
    } cases[] = {
        {"~1", {"Unary operator does not apply to this operand ~."}},
        {"1 & 2", {"Binary operator does not apply to these operands &."}},
        {"1 | 2", {"Binary operator does not apply to these operands |."}},
        {"1 XOR 2", {"Binary operator does not apply to these operands XOR."}},
        {"Foo(1)", {"Unknown function in Foo."}},
        {"abs(1, 2)", {"Incorrect number of function arguments in abs."}},
        {"nosuch(1) + nosuch(2)", {"Unknown function in nosuch.", "Unknown function in nosuch."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Failure(c.text), c.messages) << c.text;
}

TEST_F(MathsCompilerTest, ArgumentErrorsNameTheFunctionFirst)
{
    CMathsExpressionCompiler<MathsTestDev> compiler(&config);
    CParseToken token;
    token.SetText("'Speed'");
    CLiteralNode argument(token);
    compiler.AddArgumentError(MATHERR_ARGUMENT_TYPE, "abs", &argument);
    compiler.AddArgumentError(MATHERR_ARGUMENT_TYPE, "abs", nullptr);
    // Braces are needed here: with parentheses the line would declare a function instead of a
    // node.
    CLiteralNode empty{CParseToken()};
    compiler.AddArgumentError(MATHERR_ARGUMENT_TYPE, "sqrt", &empty);
    // 99 is outside the dictionary's codes. Its fallback text has no trailing blank, so the token
    // follows it directly.
    compiler.AddError(static_cast<EMathSyntaxErrorCode>(99), &argument);
    // With a node the function name leads and the token text ends the message; without one the
    // name moves behind "in". An empty token still counts as a node.
    EXPECT_EQ(compiler.GetMessages(),
              (Texts{"abs Incorrect argument type or value in function for parameter 'Speed'.",
                     "Incorrect argument type or value in function for parameter in abs.",
                     "sqrt Incorrect argument type or value in function for parameter .",
                     "Undefined Error'Speed'."}));
}

TEST_F(MathsCompilerTest, EmptyAndUnparsableTexts)
{
    Result blank = Run(" \t\r\n ");
    EXPECT_FALSE(blank.ok);
    EXPECT_EQ(blank.messages, (Texts{"Missing expression "}));
    EXPECT_TRUE(blank.code.empty());
    // -1 means that there is no place to point at, since 0 would be the first character.
    EXPECT_EQ(blank.errorPosition, -1);
    EXPECT_EQ(blank.errorLength, -1);

    // No tree and no open call: the dictionary's blank stands before ".".
    const Result open = Run("(1 + 2");
    EXPECT_FALSE(open.ok);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(open.messages.empty());
    EXPECT_EQ(open.messages.back(), "Incomplete function or missing parenthesis .");
    EXPECT_TRUE(open.code.empty());
    EXPECT_GE(open.errorPosition, 0);
}

TEST_F(MathsCompilerTest, ParserErrorsFailATreeThatCompiled)
{
    // The unknown character comes after a complete expression; positions
    // count in the trimmed text.
    const Result r = Run("  1 + 2 $");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.code.empty());
    ASSERT_FALSE(r.messages.empty());
    // Searching backwards from index 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.messages.front().rfind("Unknown characters ", 0), 0u) << r.messages.front();
    // The trimmed text is "1 + 2 $", with the $ at index 6; in the untrimmed text it would be 8.
    EXPECT_EQ(r.errorPosition, 6);
    EXPECT_EQ(r.errorLength, 1);
}

TEST_F(MathsCompilerTest, EmitImmediateWritesTheHighHalfFirst)
{
    CMathsExpressionCompiler<MathsTestDev> compiler(&config);
    // 1.0 is 0x3F800000, high half 16256; 10.0 is 0x41200000, high half 16672. EmitScale adds the
    // multiply (202) behind its constant and does so even for a factor of 1.
    compiler.EmitImmediate(FloatBits(1.0f));
    compiler.EmitImmediate(FloatBits(10.0f));
    compiler.EmitScale(1.0f);
    EXPECT_EQ(compiler.GetCode(), (Words{300, 16256, 0, 300, 16672, 0, 300, 16256, 0, 202}));
}

TEST_F(MathsCompilerTest, StoreTailScalesToTheOutputChannelsRawValue)
{
    // The same units as the speed outputs' base units, so that only the factor for the decimal
    // exponent is left to check. That factor is 10 to the power of minus the exponent: 10 for -1,
    // and 0.01 (0x3C23D70A) for 2. A result of 2 km/h is thus stored as 20 in the channel with
    // exponent -1.
    const DisplayUnits kmh(4, 2, 0, -1);
    const struct {
        std::int16_t output;
        Words tail;
    } cases[] = {
        {kOutSpeed0, {300, 16256, 0, 202, 302, kOutSpeed0, 0}},
        {kOutSpeedMinus1, {300, 16672, 0, 202, 302, kOutSpeedMinus1, 0}},
        {kOutSpeed2, {300, 15395, static_cast<std::int16_t>(55050), 202, 302, kOutSpeed2, 0}},
    };
    for (const auto& c : cases) {
        const Result r = Run("2", c.output, kmh);
        ASSERT_TRUE(r.ok) << c.output;
        EXPECT_EQ(r.code, Join({k2, c.tail})) << c.output;
    }

    // The X word of the output channel is stored as it stands.
    const Result x = Run("2", kOutUnitless, DisplayUnits(22, 0, 0, -1), 9);
    EXPECT_EQ(x.code, Join({k2, {300, 16256, 0, 202, 302, kOutUnitless, 9}}));
}

TEST_F(MathsCompilerTest, ResultIsConvertedIntoTheOutputUnits)
{
    // mile/h into the km/h output: factor only.
    const Result speed = Run("2", kOutSpeed0, DisplayUnits(4, 5, 0, -1));
    ASSERT_TRUE(speed.ok);
    // Three words for the constant, four for the conversion (300, two halves, 202) and seven for
    // the tail. Fatal, since the lines below index into the vector.
    ASSERT_EQ(speed.code.size(), 3u + 4u + 7u);
    EXPECT_EQ(speed.code[3], 300);
    EXPECT_EQ(speed.code[6], 202);
    // Each word goes through an unsigned 16-bit type first. Widened directly, a low half such as
    // 0xCCCD would be sign-extended to 0xFFFFCCCD and overwrite the high half.
    std::uint32_t bits = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(speed.code[4])) << 16) |
                         static_cast<std::uint16_t>(speed.code[5]);
    float factor;
    std::memcpy(&factor, &bits, sizeof(factor));
    EXPECT_NEAR(factor, 1.0 / 0.6214, 1e-4);

    // Fahrenheit into a Celsius output: the factor comes before the offset.
    const Result temperature = Run("2", kTemperature, DisplayUnits(0, 1, 0, -1));
    ASSERT_TRUE(temperature.ok);
    // Four more words than with a plain factor: the offset is a constant followed by an add (200).
    // The order matters: 50 °F times 0.5556 is 27.78, and adding -17.78 gives 10 °C; adding first
    // would need a different constant.
    ASSERT_EQ(temperature.code.size(), 3u + 4u + 4u + 7u);
    EXPECT_EQ(temperature.code[3], 300);
    EXPECT_EQ(temperature.code[6], 202);
    EXPECT_EQ(temperature.code[7], 300);
    EXPECT_EQ(temperature.code[10], 200);
    EXPECT_EQ(Words(temperature.code.end() - 7, temperature.code.end()),
              (Words{300, 16256, 0, 202, 302, kTemperature, 0}));
}

TEST_F(MathsCompilerTest, UnitsCheckAndOutputChannelFailures)
{
    // The default result units are unitless and the output is a speed, so no conversion exists.
    // The expression itself is valid, yet the code must come back empty.
    const Result mismatch = Run("2", kOutSpeed0);
    EXPECT_FALSE(mismatch.ok);
    EXPECT_TRUE(mismatch.code.empty());
    EXPECT_EQ(mismatch.messages,
              (Texts{"Unknown units in  Invalid units conversion attempted between resultant unit and output "
                     "channel units.."}));

    // A failed parse reports the units as well, after code 21.
    const Result both = Run("(1", kOutSpeed0);
    // Fatal, because stepping back two places needs at least two messages.
    ASSERT_GE(both.messages.size(), 2u);
    EXPECT_EQ(*std::prev(both.messages.end(), 2), "Incomplete function or missing parenthesis .");
    EXPECT_EQ(both.messages.back().rfind("Unknown units in  Invalid", 0), 0u);

    // One negative id and one that the dictionary does not hold. The argument block is filled by
    // hand, so no units are looked up for a channel that does not exist.
    for (const std::int16_t output : {std::int16_t(-3), std::int16_t(99)}) {
        CArgsForCompilation<MathsTestDev> args;
        Words code;
        Texts messages;
        args.OutputChannel = CHANX{output, 0};
        args.Text = "1";
        args.Code = &code;
        args.Messages = &messages;
        EXPECT_FALSE(RunMathsExpressionCompiler(&config, args));
        EXPECT_EQ(messages, (Texts{"Unknown Output Channel "})) << output;
        EXPECT_TRUE(code.empty());
    }
}

TEST_F(MathsCompilerTest, ChannelLoadsAreConvertedToTheRequestedUnits)
{
    // A load is 301, channel id, X word, then the factor for the decimal exponent: exponent -2
    // gives 0.01, and exponent 0 still emits a multiply by 1. A unitless channel ignores whatever
    // stands in the brackets. The Off/On and Enum channels are loaded raw, although kSwitch has
    // exponent 1.
    EXPECT_EQ(Body("'Ratio'"), (Words{301, kRatioUnitless, 0, 300, 0x3C23, static_cast<std::int16_t>(0xD70A), 202}));
    EXPECT_EQ(Body("'Ratio'[no such unit]"), Body("'Ratio'"));
    EXPECT_EQ(Body("'Count'"), (Words{301, kPlainUnitless, 0, 300, 0x3F80, 0x0000, 202}));
    EXPECT_EQ(Body("'Switch'"), (Words{301, kSwitch, 0}));
    EXPECT_EQ(Body("'Switch'[km/h]"), (Words{301, kSwitch, 0}));
    EXPECT_EQ(Body("'Gear'"), (Words{301, kGear, 0}));

    // Exponent -1 gives the factor 0.1 (0x3DCCCCCD), so a raw 1234 is 123.4 km/h. Names are found
    // without regard to case or outer blanks.
    const Words speedInBase = {301, kSpeed, 0, 300, 0x3DCC, static_cast<std::int16_t>(0xCCCD), 202};
    EXPECT_EQ(Body("'Speed'[km/h]"), speedInBase);
    EXPECT_EQ(Body("'speed'[km/h]"), speedInBase);
    EXPECT_EQ(Body("' SPEED '[km/h]"), speedInBase);

    // A second factor follows the first: raw 1000 becomes 100 km/h and then 62.14 mile/h.
    const Words miles = Body("'Speed'[mile/h]");
    ASSERT_EQ(miles.size(), speedInBase.size() + 4);
    EXPECT_TRUE(std::equal(speedInBase.begin(), speedInBase.end(), miles.begin()));
    EXPECT_EQ(miles[7], 300);
    EXPECT_EQ(miles[10], 202);
    std::uint32_t bits = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(miles[8])) << 16) |
                         static_cast<std::uint16_t>(miles[9]);
    float factor;
    std::memcpy(&factor, &bits, sizeof(factor));
    EXPECT_NEAR(factor, 0.6214f, 1e-6);

    // An inner blank is part of the abbreviation.
    const Words absolute = Body("'Oil Pressure'[kPa a]");
    EXPECT_EQ(absolute, (Words{301, kPressure, 0, 300, 0x3F80, 0, 202}));
}

TEST_F(MathsCompilerTest, ChannelErrorsListTheValidUnits)
{
    // Sorted by abbreviation, with no line break after the last entry.
    const std::string speedUnits = "Valid units are:\r\n"
                                   "ft/min = foot/min\r\n"
                                   "ft/s = foot/sec\r\n"
                                   "km/h = kilometre/hour\r\n"
                                   "knots = knots\r\n"
                                   "m/s = metre/sec\r\n"
                                   "mile/h = mile/hour\r\n"
                                   "mm/s = millimetre/sec";
    // rpm is a known unit of another quantity and gets "Can't convert"; the texts in the loop name
    // no known unit and get "Unknown units". Unlike channel names, abbreviations must match
    // exactly, in case and blanks.
    EXPECT_EQ(Failure("'Speed'[rpm]"), (Texts{"Can't convert units in 'Speed'.\r\n" + speedUnits}));
    for (const char* text : {"'Speed'", "'Speed'[]", "'Speed'[ ]", "'Speed'[ km/h]", "'Speed'[KM/H]", "'Speed'[bogus]"})
        EXPECT_EQ(Failure(text), (Texts{"Unknown units in 'Speed'.\r\n" + speedUnits})) << text;
    // The message quotes the name as typed, not as the dictionary spells it.
    EXPECT_EQ(Failure("'speed'[rpm]").front().substr(0, 32), "Can't convert units in 'speed'.\r");

    EXPECT_EQ(Failure("'No Such Channel' + 1"), (Texts{"Unknown channel No Such Channel."}));
    const Texts doubled = Failure("'Oil Pressure'[kPa  a]");
    ASSERT_EQ(doubled.size(), 1u);
    EXPECT_EQ(doubled.front().rfind("Unknown units in 'Oil Pressure'.\r\nValid units are:\r\n", 0), 0u);
}

TEST_F(MathsCompilerTest, WithoutConfigurationChannelsAreUnknown)
{
    CMathsExpressionCompiler<MathsTestDev> compiler(nullptr);
    // Starts with values other than zero so that the reset on failure can be seen; the units below
    // start as a speed for the same reason.
    CHANX channel{5, 5};
    EXPECT_FALSE(compiler.ResolveChannelName(channel, "Speed"));
    EXPECT_EQ(channel, (CHANX{0, 0}));
    DisplayUnits units(4, 2, -1, -1);
    EXPECT_FALSE(compiler.GetChannelUnits(CHANX{kSpeed, 0}, units));
    EXPECT_TRUE(units.IsUnitless());
}

} // namespace
