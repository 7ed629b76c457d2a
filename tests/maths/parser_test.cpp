/*
 * Pins what CMathsParser gives back for a text: the tree, the error messages and the extent of the
 * token it ends on. A table of cases runs through one parameterized test, which renders the tree
 * with CTreeText and turns expected codes into messages through CMathErrorDictionary. The tests
 * after it cover the depth limit, the facade calls and the message about the innermost open call.
 * They share one parser instance whose state outlives a test, so a test that reads this state
 * first calls Parse or Clear.
 */
#include "maths/math_error_dictionary.h"
#include "maths/math_node.h"
#include "maths/maths_parser.h"
#include "tests/maths/tree_text.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

CMathsParser& Parser()
{
    return *CSingleton<CMathsParser>::Instance();
}

// Looks up the expected messages, so the table doesn't depend on their wording. Order and repeats
// are kept: {9, 9, 9} becomes three equal strings, which the list comparison then requires one by
// one.
std::list<std::string> Texts(const std::vector<int>& codes)
{
    std::list<std::string> texts;
    for (int code : codes) {
        std::string text;
        CSingleton<CMathErrorDictionary>::Instance()->GetMessage(static_cast<EMathSyntaxErrorCode>(code), text);
        texts.push_back(text);
    }
    return texts;
}

struct ParseCase
{
    std::string text;
    // The codes in the order TakeErrors delivers them, empty for a parse without errors. A code
    // doesn't imply a missing tree: "1 = 2" reports 9 and still gives the tree 1, while "1 + ?"
    // reports 9 three times and gives none.
    std::vector<int> codes;
    // Zero-based offset of the token the parser ends on. Without an error this is the last token:
    // in "1+2*3" the 3 at offset 4. With one it is the token blamed, which may lie well before the
    // end: "(1 2)" points at the parenthesis at 0.
    int position;
    int length;
    // Expected rendering, with "none" for a null root. It shows grouping that the text hides:
    // 2^3^4 is (^ (^ 2 3) 4), so powers chain from the left, and -2^2 is (neg (^ 2 2)), so the
    // sign applies after the power. A unary plus leaves no node, and "++1" is plain 1.
    std::string tree;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class ParseOutcome : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseOutcome, ErrorsExtentAndTree)
{
    const ParseCase& c = GetParam();
    CMathNode* root = Parser().Parse(c.text);
    EXPECT_EQ(CTreeText::Of(root), c.tree);
    EXPECT_EQ(Parser().GetErrorPosition(), c.position);
    EXPECT_EQ(Parser().GetErrorLength(), c.length);
    // Has to be asked before TakeErrors below, which empties the list and would turn the answer to
    // false for every case.
    EXPECT_EQ(Parser().HasErrors(), !c.codes.empty());
    std::list<std::string> errors;
    Parser().TakeErrors(errors);
    EXPECT_EQ(errors, Texts(c.codes));
}

// Offsets count the text as the parser sees it, blanks included and an escaped quote as one
// character: in "1 or 2 <" the extent 2, 2 is the word or, and not the trailing < at 7.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ParseOutcome,
    ::testing::Values(
        ParseCase{"", {}, 0, 0, "none"},
        ParseCase{"   ", {}, 0, 0, "none"},
        ParseCase{"1+2*3", {}, 4, 1, "(+ 1 (* 2 3))"},
        ParseCase{"-'a'^2", {}, 5, 1, "(neg (^ 'a' 2))"},
        ParseCase{"2^(-1)", {}, 5, 1, "(^ 2 (group (neg 1)))"},
        ParseCase{"2^-1", {24, 14}, 1, 1, "none"},
        ParseCase{"+1", {}, 1, 1, "1"},
        ParseCase{"1 +", {24, 14}, 2, 1, "none"},
        ParseCase{"1 <", {24}, 2, 1, "none"},
        ParseCase{"1 + 2 <", {24}, 6, 1, "none"},
        ParseCase{"1 or 2 <", {24, 14}, 2, 2, "none"},
        ParseCase{"(1", {24, 12}, 0, 1, "none"},
        ParseCase{"(1 <", {24}, 3, 1, "none"},
        ParseCase{"(1 2)", {24, 12}, 0, 1, "none"},
        ParseCase{"1)", {24}, 1, 1, "none"},
        ParseCase{"3 4", {24}, 2, 1, "none"},
        ParseCase{"1 ! 2", {15}, 2, 1, "none"},
        ParseCase{"1 ~ 2", {15}, 2, 1, "none"},
        ParseCase{"x", {24, 21}, 0, 1, "none"},
        ParseCase{"abs 1", {24, 21}, 0, 3, "none"},
        ParseCase{"abs(", {24, 22}, 0, 3, "none"},
        ParseCase{"abs(1,", {24, 22}, 5, 1, "none"},
        ParseCase{"f(1, 2 <", {24, 22}, 3, 1, "none"},
        ParseCase{"f(1 <", {24, 22}, 0, 1, "none"},
        ParseCase{"abs.", {24, 2}, 0, 3, "none"},
        ParseCase{"a.b", {24, 21}, 0, 3, "none"},
        ParseCase{"'x", {8}, 0, 2, "none"},
        ParseCase{"'x'[km", {24, 13}, 3, 1, "none"},
        ParseCase{"'x'[km/h]", {}, 3, 6, "'x'[km/h]"},
        ParseCase{"1 : 2", {24}, 2, 1, "none"},
        ParseCase{"1 = 2", {9}, 2, 1, "1"},
        ParseCase{"1 + ?", {9, 9, 9}, 2, 1, "none"},
        ParseCase{"abs()", {}, 4, 1, "abs()"},
        ParseCase{"min('a','b','c')", {}, 15, 1, "min('a' 'b' 'c')"},
        ParseCase{"abs.x(1)", {}, 7, 1, "abs.x(1)"},
        ParseCase{"RISE", {}, 0, 4, "edge:RISE"},
        ParseCase{"RISE(1)", {24}, 4, 1, "none"},
        // Chains, prefixes and the precedence ladder.
        ParseCase{"'a' == 1 == 2", {}, 12, 1, "(== (== 'a' 1) 2)"},
        ParseCase{"'a' < 'b' < 'c'", {}, 12, 3, "(< (< 'a' 'b') 'c')"},
        ParseCase{"1--1", {}, 3, 1, "(- 1 (neg 1))"},
        ParseCase{"++1", {}, 2, 1, "1"},
        ParseCase{"!!1", {}, 2, 1, "(not (not 1))"},
        ParseCase{"~-1", {}, 2, 1, "(bnot (neg 1))"},
        ParseCase{"2^3^4", {}, 4, 1, "(^ (^ 2 3) 4)"},
        ParseCase{"-2^2", {}, 3, 1, "(neg (^ 2 2))"},
        ParseCase{"1 or 2 and 3", {}, 11, 1, "(or 1 (and 2 3))"},
        ParseCase{"1 || 2 | 3 xor 4 & 5 != 6 >= 7 - 8 / 9 ^ 10", {}, 41, 2,
                  "(or 1 (bor 2 (xor 3 (band 4 (!= 5 (>= 6 (- 7 (/ 8 (^ 9 10)))))))))"},
        ParseCase{"1 * 2 + 3 < 4 == 5 & 6 XOR 7 BOR 8 AND 9 OR 10", {}, 44, 2,
                  "(or (and (bor (xor (band (== (< (+ (* 1 2) 3) 4) 5) 6) 7) 8) 9) 10)"},
        ParseCase{"1 gt 2 lte 3", {}, 11, 1, "(<= (> 1 2) 3)"},
        ParseCase{"'a'[km] ^ 2", {}, 10, 1, "(^ 'a'[km] 2)"},
        ParseCase{"'a' [] + 1", {}, 9, 1, "(+ 'a' 1)"},
        ParseCase{"\"Pi\" * 2.5", {}, 7, 3, "(* Pi 2.5)"},
        ParseCase{"choose('a' > 1, rise, FALL)", {}, 26, 1, "choose((> 'a' 1) edge:rise edge:FALL)"},
        ParseCase{"f(g('x', 'y'), 'z')", {}, 18, 1, "f(g('x' 'y') 'z')"},
        ParseCase{"abs . x ( 1 )", {}, 12, 1, "abs.x(1)"},
        // Errors inside nested constructs go to the innermost error rule.
        ParseCase{"max(1, (2)", {24, 22}, 0, 3, "none"},
        ParseCase{"(1 + (2 *)", {24, 14}, 8, 1, "none"},
        ParseCase{"'a' [km", {24, 13}, 4, 1, "none"},
        ParseCase{"abs(1 ! 2)", {15}, 6, 1, "none"},
        ParseCase{"1 + 'b", {8}, 4, 2, "none"},
        ParseCase{"abs.(1)", {24, 2}, 0, 3, "none"},
        ParseCase{"a.b.c 1", {24, 21}, 0, 5, "none"},
        ParseCase{"1 (2)", {24}, 2, 1, "none"},
        ParseCase{"1 'a'", {24}, 2, 3, "none"},
        ParseCase{")", {24}, 0, 1, "none"},
        ParseCase{"\"abc", {9}, 0, 1, "none"},
        ParseCase{"1 \"abc", {9}, 2, 1, "1"}));

TEST(Parser, DeepParenthesesFillTheStackAtTenThousandEntries)
{
    const auto nested = [](int pairs) { return std::string(pairs, '(') + "1" + std::string(pairs, ')'); };

    CMathNode* root = Parser().Parse(nested(9996));
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(Parser().HasErrors());
    int start = 0;
    int end = 0;
    root->GetExtent(start, end);
    EXPECT_EQ(start, 0);
    // A group's extent leaves out its closing parenthesis, so the outermost group ends where the
    // innermost 1 does: 9996 opening parentheses plus one digit make 9997.
    EXPECT_EQ(end, 9997);

    EXPECT_EQ(Parser().Parse(nested(9997)), nullptr);
    std::list<std::string> errors;
    Parser().TakeErrors(errors);
    EXPECT_EQ(errors, Texts({24}));
}

TEST(Parser, BinaryNodeKeepsOperatorAsWritten)
{
    CMathNode* root = Parser().Parse("1 AND 2");
    auto* binary = dynamic_cast<CBinaryOperation*>(root);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->GetOperator(), MATHOP_AND);
    EXPECT_STREQ(binary->GetToken().text, "AND");

    // The other spelling gives the same operator value, while the token keeps && as typed at
    // offset 2. Code that compares operators should use GetOperator and not the text.
    binary = dynamic_cast<CBinaryOperation*>(Parser().Parse("1 && 2"));
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->GetOperator(), MATHOP_AND);
    EXPECT_STREQ(binary->GetToken().text, "&&");
    EXPECT_EQ(binary->GetToken().position, 2);
}

TEST(ParserFacade, SameInstanceEveryTime)
{
    EXPECT_EQ(CSingleton<CMathsParser>::Instance(), CSingleton<CMathsParser>::Instance());
}

TEST(ParserFacade, EmptyTextLeavesCleanContext)
{
    Parser().Parse("1 +");
    EXPECT_EQ(Parser().Parse(" \t\r\n"), nullptr);
    EXPECT_FALSE(Parser().HasErrors());
    EXPECT_EQ(Parser().GetErrorPosition(), 0);
    EXPECT_EQ(Parser().GetErrorLength(), 0);
    EXPECT_EQ(Parser().GetLastError(), "");
}

TEST(ParserFacade, UnknownCharacterAfterCompleteExpressionKeepsTree)
{
    CMathNode* root = Parser().Parse("'a' + 1 # rest");
    EXPECT_EQ(CTreeText::Of(root), "(+ 'a' 1)");
    EXPECT_EQ(Parser().GetErrorPosition(), 8);
    EXPECT_EQ(Parser().GetErrorLength(), 1);
    std::list<std::string> errors;
    EXPECT_TRUE(Parser().TakeErrors(errors));
    EXPECT_EQ(errors, Texts({9}));
}

TEST(ParserFacade, UnknownCharacterInIncompleteExpressionMakesEveryTextCodeNine)
{
    // The same text cut after the comma, without the $, reports 24 and 22. Here the unknown
    // character turns the messages into three of code 9, yet the position stays at the comma,
    // offset 5, and not at the $ at 7.
    EXPECT_EQ(Parser().Parse("abs(1, $"), nullptr);
    std::list<std::string> errors;
    Parser().TakeErrors(errors);
    EXPECT_EQ(errors, Texts({9, 9, 9}));
    EXPECT_EQ(Parser().GetErrorPosition(), 5);
}

TEST(ParserFacade, SecondParseStartsFromEmptyContext)
{
    Parser().Parse("abs(");
    ASSERT_TRUE(Parser().HasErrors());
    CMathNode* root = Parser().Parse("2");
    EXPECT_EQ(CTreeText::Of(root), "2");
    EXPECT_FALSE(Parser().HasErrors());
    EXPECT_EQ(Parser().GetLastError(), "");
}

TEST(ParserFacade, TakeErrorsPutsParserTextsFirstThenEmptiesOnlyTheList)
{
    Parser().Parse("1 +");
    const int position = Parser().GetErrorPosition();
    // The entry already in the list shows where new messages go: in front of it, giving 24, 14,
    // "earlier". The second call below finds nothing, returns false and leaves the list alone,
    // while the error position lives on.
    std::list<std::string> errors = {"earlier"};
    EXPECT_TRUE(Parser().TakeErrors(errors));
    std::list<std::string> expected = Texts({24, 14});
    expected.push_back("earlier");
    EXPECT_EQ(errors, expected);

    EXPECT_FALSE(Parser().TakeErrors(errors));
    EXPECT_EQ(errors, expected);
    EXPECT_FALSE(Parser().HasErrors());
    EXPECT_EQ(Parser().GetErrorPosition(), position);
}

TEST(ParserFacade, ClearDropsTreeAndErrors)
{
    ASSERT_NE(Parser().Parse("1 + 2 #"), nullptr);
    Parser().Clear();
    EXPECT_FALSE(Parser().HasErrors());
    EXPECT_EQ(Parser().GetErrorPosition(), 0);
    EXPECT_EQ(Parser().GetErrorLength(), 0);
}

TEST(ParserFacade, LongTokenIsCutTo63Characters)
{
    CParseToken token;
    // Eighty characters exceed the 63 a token holds. The recorded length follows the cut text, and
    // SetToken also moves the parser's error extent to the token, here 5 and 63.
    const std::string longText(80, 'q');
    Parser().Clear();
    Parser().SetToken(token, longText.c_str(), 5);
    EXPECT_EQ(std::string(token.text), std::string(63, 'q'));
    EXPECT_EQ(token.position, 5);
    EXPECT_EQ(token.length, 63);
    EXPECT_EQ(Parser().GetErrorPosition(), 5);
    EXPECT_EQ(Parser().GetErrorLength(), 63);

    Parser().SetTrimmedToken(token, "name  \t", 2);
    EXPECT_STREQ(token.text, "name");
    EXPECT_EQ(Parser().GetErrorLength(), 4);
}

TEST(ParserFacade, ReportsOfUndefinedCodesReadUndefinedError)
{
    Parser().Clear();
    Parser().AddError(static_cast<EMathSyntaxErrorCode>(77));
    std::list<std::string> errors;
    Parser().TakeErrors(errors);
    EXPECT_EQ(errors, std::list<std::string>{"Undefined Error"});
}

// Messages of the innermost call left open.
TEST(CallContext, OpenCallNamesItsOverloads)
{
    const std::string absMessage = "abs() must match one of the following overloads abs(x)\n";
    Parser().Parse("abs('a' +");
    EXPECT_EQ(Parser().GetLastError(), absMessage);
    Parser().Parse("ABS(1, ");
    EXPECT_EQ(Parser().GetLastError(), absMessage);

    Parser().Parse("min(abs('a'), ");
    EXPECT_EQ(Parser().GetLastError(), "min() must match one of the following overloads min(x, y)\n");

    Parser().Parse("choose(1,");
    EXPECT_EQ(Parser().GetLastError(), "choose() must match one of the following overloads "
                                       "choose(condition, true_part, false_part)\n");
}

TEST(CallContext, UnknownOrMissingFunction)
{
    // An unknown name still counts as an open call, but its message has neither a name nor
    // overloads, only the fixed middle part with a blank at both ends.
    Parser().Parse("nosuch(1");
    EXPECT_EQ(Parser().GetLastError(), " must match one of the following overloads ");
    EXPECT_EQ(std::string(" must match one of the following overloads ").size(), 43u);

    Parser().Parse("1 + (2");
    EXPECT_EQ(Parser().GetLastError(), "");
    Parser().Parse("1 + 2");
    EXPECT_EQ(Parser().GetLastError(), "");
}

TEST(CallContext, CompleteCallsPopAndDottedNamesLeaveOnePerDot)
{
    Parser().Parse("max(abs(1), 2)");
    EXPECT_EQ(Parser().GetLastError(), "");

    // abs.x pushes for abs and for abs.x; the call pops one.
    ASSERT_NE(Parser().Parse("abs.x(1)"), nullptr);
    EXPECT_EQ(Parser().GetLastError(), "abs() must match one of the following overloads abs(x)\n");

    // abs.sqrt(1) leaves one entry behind as above, but sqrt( is opened later and is therefore the
    // one reported.
    Parser().Parse("abs.sqrt(1) + sqrt(");
    EXPECT_EQ(Parser().GetLastError(), "sqrt() must match one of the following overloads sqrt(x)\n");
}

} // namespace
