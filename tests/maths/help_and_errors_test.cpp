/*
 * Runs the function-help visitor and the error dictionary against exact expected texts. A help
 * test goes through Collect, which hands the visitor a caret, a help string and a signature set,
 * lets it parse the text, and returns what it left in both together with its result. The visitor
 * parses with the CMathsParser singleton, so parse errors can still be read there after the
 * visitor is gone. The dictionary is a singleton too; its GetMessage writes the text for a code
 * into the caller's string and returns whether the code is defined.
 */
#include "maths/function_help_visitor.h"
#include "maths/math_error_dictionary.h"
#include "maths/maths_parser.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The blank at the end belongs to the expected text, since the comparison is exact.
const std::string kAbsHelp = "Absolute value of x Returns x if x >= 0, returns -x if x < 0 ";
const std::string kMaxHelp = "Larger of x or y. max(x, y) returns y if x < y, returns x if x >= y ";

struct HelpResult
{
    bool found;
    std::string help;
    std::set<std::string> signatures;
};

HelpResult Collect(const std::string& text, int caret, std::string help = "")
{
    // Seeded with an entry no function has, so an empty set afterwards proves that the visitor
    // cleared it even when it found nothing.
    std::set<std::string> signatures = {"stale"};
    CFunctionHelpVisitor visitor(caret, help, signatures);
    const bool found = visitor.CollectHelp(text);
    return {found, help, signatures};
}

// "max(abs('a'), 1)": abs spans offsets 4 to 11, its ")" at 11.
TEST(FunctionHelp, InnermostEnclosingCallGivesTheHelp)
{
    const std::string text = "max(abs('a'), 1)";
    for (int caret = 5; caret <= 11; ++caret) {
        const HelpResult r = Collect(text, caret);
        EXPECT_TRUE(r.found) << caret;
        EXPECT_EQ(r.help, kAbsHelp) << caret;
        EXPECT_EQ(r.signatures, std::set<std::string>{"abs(x)"}) << caret;
    }
    // A call owns a caret that is greater than its start offset and at most the offset of its ")".
    // Caret 4 is where abs starts, so it still belongs to max, while 11 belongs to abs and 15 to
    // max. Carets 0 and 16 lie outside both calls.
    for (int caret : {1, 3, 4, 12, 13, 15}) {
        const HelpResult r = Collect(text, caret);
        EXPECT_TRUE(r.found) << caret;
        EXPECT_EQ(r.help, kMaxHelp) << caret;
        EXPECT_EQ(r.signatures, std::set<std::string>{"max(x, y)"}) << caret;
    }
    for (int caret : {-1, 0, 16, 17}) {
        const HelpResult r = Collect(text, caret);
        EXPECT_FALSE(r.found) << caret;
        EXPECT_EQ(r.help, "") << caret;
        EXPECT_TRUE(r.signatures.empty()) << caret;
    }
}

TEST(FunctionHelp, UnknownInnerCallFallsThroughToEnclosingOne)
{
    // foo spans offsets 5 to 10, so caret 7 is inside it, but it has no help; sqrt, spanning 0 to
    // 11, answers instead.
    const HelpResult r = Collect("sqrt(foo(1))", 7);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.help, "Square root of x");
    EXPECT_EQ(r.signatures, std::set<std::string>{"sqrt(x)"});
}

TEST(FunctionHelp, PositionsCountInTheTrimmedText)
{
    // After trimming, abs starts at 0 and caret 2 is inside it. In the raw text offset 2 is the
    // "\r", ahead of the call.
    const HelpResult r = Collect("  \r\n abs(1)  ", 2);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.help, kAbsHelp);
}

TEST(FunctionHelp, NothingToCollect)
{
    for (const char* text : {"", "   ", "'a' + 1", "abs(", "1 +"}) {
        const HelpResult r = Collect(text, 2);
        EXPECT_FALSE(r.found) << text;
        EXPECT_EQ(r.help, "") << text;
        EXPECT_TRUE(r.signatures.empty()) << text;
    }
    // Caret 2 in this text would find abs if the help were empty. Help that is already filled is
    // kept and the result is false, yet the signatures are still cleared.
    const HelpResult kept = Collect("abs(1)", 2, "mine");
    EXPECT_FALSE(kept.found);
    EXPECT_EQ(kept.help, "mine");
    EXPECT_TRUE(kept.signatures.empty());
}

TEST(FunctionHelp, LeavesTheTreeWithTheParser)
{
    std::string help;
    std::set<std::string> signatures;
    // The visitor is a temporary, so the error is read from the shared parser. Position 2 is the
    // "+" of the trimmed "1 +"; in the raw text it would be 3.
    CFunctionHelpVisitor(2, help, signatures).CollectHelp(" 1 + ");
    EXPECT_TRUE(CSingleton<CMathsParser>::Instance()->HasErrors());
    EXPECT_EQ(CSingleton<CMathsParser>::Instance()->GetErrorPosition(), 2);
}

TEST(ErrorDictionary, EveryCodeHasItsText)
{
    // The index is the error code, so the order of the entries matters as much as their wording.
    const char* const expected[] = {
        "Unary operator does not apply to this operand ",
        "Binary operator does not apply to these operands ",
        "Unknown function ",
        "Incorrect number of function arguments ",
        "Incorrect argument type or value in function for parameter ",
        "Unknown channel ",
        "Unknown constant ",
        "Unknown channel or constant ",
        "Unterminated channel or constant quote ",
        "Unknown characters ",
        "Can't cast to required type ",
        "Unknown dimension function ",
        "Mismatched parentheses ",
        "Incomplete units ",
        "Missing expression ",
        "Expecting binary operator ",
        "Unknown units ",
        "Can't convert units ",
        "Unterminated string quote ",
        "Can't cast expression to channel type ",
        "Can't cast expression to an array ",
        "Incomplete function or missing parenthesis ",
        "Missing function arguments or missing parenthesis ",
        "Unknown Output Channel ",
        "Incomplete expression ",
    };
    const CMathErrorDictionary& dictionary = *CSingleton<CMathErrorDictionary>::Instance();
    for (int code = 0; code <= 24; ++code) {
        // Refilled for each code, so a GetMessage that appended or left the string alone would
        // fail.
        std::string text = "previous";
        EXPECT_TRUE(dictionary.GetMessage(static_cast<EMathSyntaxErrorCode>(code), text)) << code;
        EXPECT_EQ(text, expected[code]) << code;
    }
    std::string nine;
    dictionary.GetMessage(MATHERR_UNKNOWN_CHARACTERS, nine);
    EXPECT_EQ(nine.size(), 19u);
}

TEST(ErrorDictionary, UndefinedCodes)
{
    const CMathErrorDictionary& dictionary = *CSingleton<CMathErrorDictionary>::Instance();
    // An undefined code still overwrites the caller's string, with a text that has no blank at its
    // end.
    for (int code : {-1, 25, 1000, INT32_MIN}) {
        std::string text = "something held before";
        EXPECT_FALSE(dictionary.GetMessage(static_cast<EMathSyntaxErrorCode>(code), text)) << code;
        EXPECT_EQ(text, "Undefined Error");
    }
    EXPECT_EQ(CSingleton<CMathErrorDictionary>::Instance(), &dictionary);
}

} // namespace
