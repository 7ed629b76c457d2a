/*
 * Feeds random, cut and deeply nested texts to the expression parser and checks what must hold for
 * any input, not the result for a given one. Each test builds texts and hands them to CheckParse,
 * which looks at the error position, the messages and the tree, and then runs the function help on
 * the same text. The parser is one shared instance, so its results have to be read before the next
 * parse. Seeds are fixed, which makes a failing text come up again on the next run.
 */
#include "maths/function_help_visitor.h"
#include "maths/math_error_dictionary.h"
#include "maths/math_node.h"
#include "maths/maths_parser.h"
#include "tests/maths/tree_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

CMathsParser& Parser()
{
    return *CSingleton<CMathsParser>::Instance();
}

// Collects the message texts of codes 0 to 24, so that a reported error can be compared with the
// complete wording. Extend the range when the dictionary grows, or new messages count as unknown
// here.
std::set<std::string> DictionaryTexts()
{
    std::set<std::string> texts;
    for (int code = 0; code <= 24; ++code) {
        std::string text;
        CSingleton<CMathErrorDictionary>::Instance()->GetMessage(static_cast<EMathSyntaxErrorCode>(code), text);
        texts.insert(text);
    }
    return texts;
}

// Checks the tree's own consistency: every call's argument list agrees with
// its count, and every token lies inside the text.
class CTreeCheck : public CMathNodeVisitor
{
public:
    // Gathers problems as text instead of asserting, which leaves the verdict to the caller. The
    // visit methods look only at their own node; reaching the children is left to Accept.
    explicit CTreeCheck(int textLength) : m_length(textLength) {}

    void VisitLiteral(CLiteralNode& node) override { Token(node); }
    void VisitChannel(CChannelNode& node) override { Token(node); }
    void VisitGroup(CGroupNode& node) override { Token(node); }
    void VisitUnary(CUnaryOperation& node) override { Token(node); }
    void VisitBinary(CBinaryOperation& node) override { Token(node); }
    void VisitFunctionCall(CFunctionCall& node) override
    {
        std::vector<CMathNode*> args;
        node.GetArgs(args);
        if (static_cast<int>(args.size()) != node.GetArgCount())
            problems.push_back("argument count of " + node.GetName());
        if (node.GetCloseParenToken().position < node.GetOpenParenToken().position)
            problems.push_back("parentheses of " + node.GetName());
        Token(node);
    }

    std::vector<std::string> problems;

private:
    void Token(const CMathNode& node)
    {
        // The end is exclusive: a token that closes the text ends exactly at its length.
        if (node.GetStart() < 0 || node.GetEnd() > m_length)
            problems.push_back(std::string("token out of text: ") + node.GetToken().text);
    }
    int m_length;
};

// A failed ASSERT leaves only this function, so callers have to test HasFatalFailure to stop their
// loops.
void CheckParse(const std::string& text, std::mt19937& random)
{
    static const std::set<std::string> known = DictionaryTexts();
    SCOPED_TRACE(::testing::PrintToString(text));
    // Counts up to the first zero byte, which random texts can contain: of the four bytes a, b, 0,
    // c only two count.
    const int length = static_cast<int>(std::strlen(text.c_str()));

    CMathNode* root = Parser().Parse(text);
    const int position = Parser().GetErrorPosition();
    ASSERT_GE(position, 0);
    ASSERT_GE(Parser().GetErrorLength(), 0);
    ASSERT_LE(position + Parser().GetErrorLength(), length);

    const std::string lastError = Parser().GetLastError();
    if (!lastError.empty()) {
        ASSERT_NE(lastError.find(" must match one of the following overloads "), std::string::npos);
    }

    std::list<std::string> errors;
    Parser().TakeErrors(errors);
    // Whole texts are compared, so a message with anything added to it fails.
    for (const std::string& error : errors)
        ASSERT_EQ(known.count(error), 1u) << error;

    if (root != nullptr) {
        // A tree comes with no error, or with the one unknown character after it.
        ASSERT_TRUE(errors.empty() || errors == std::list<std::string>{"Unknown characters "});
        const std::string tree = CTreeText::Of(root);
        ASSERT_EQ(tree.find("<missing>"), std::string::npos) << tree;
        ASSERT_EQ(tree.find("<broken stack>"), std::string::npos) << tree;
        CTreeCheck check(length);
        root->Accept(check);
        ASSERT_TRUE(check.problems.empty()) << check.problems.front();
        int start = 0;
        int end = 0;
        GetNodeExtent(*root, start, end);
        ASSERT_GE(start, 0);
        ASSERT_LE(end, length);
    } else if (errors.empty()) {
        // Only a text without tokens parses to nothing without complaint.
        ASSERT_EQ(std::string(text.c_str()).find_first_not_of(" \t\r\n"), std::string::npos);
    }

    std::string help;
    std::set<std::string> signatures;
    // The cursor ranges from 0 to length + 1, so it can also lie behind the text. Adding 2 keeps
    // the divisor above zero for an empty text.
    CFunctionHelpVisitor visitor(static_cast<int>(random() % (length + 2)), help, signatures);
    const bool found = visitor.CollectHelp(text);
    ASSERT_EQ(found, !signatures.empty());
    ASSERT_LE(signatures.size(), 1u);
}

// Parentheses and the blank are listed twice to be drawn more often. Pieces are joined without a
// separator, so neighbours can merge: "1" and ".5" become "1.5". Unclosed quotes and brackets and
// stray control bytes are there on purpose.
const char* const kFragments[] = {
    "'a'", "'Engine Speed'", "'x", "1", "2.5", ".5", "7.", "\"Pi\"", "\"", "RISE", "fall", "abs", "min",
    "choose", "round_down", "foo", "(", ")", "(", ")", ",", ".", "+", "-", "*", "/", "^", "<", ">=",
    "==", "!=", "&&", "||", "!", "~", "&", "|", "xor", "AND", "NOT", "[km/h]", "[", "]", "[]", ":",
    "=", "?", "#", " ", " ", "\t", "\r\n", "'", "\v", "\xff", "\x01",
};

std::string RandomFragments(std::mt19937& random)
{
    std::string text;
    const int count = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i)
        text += kFragments[random() % std::size(kFragments)];
    return text;
}

// Gives 0 to 59 bytes of any value, zero included.
std::string RandomBytes(std::mt19937& random)
{
    std::string text(random() % 60, ' ');
    for (char& c : text)
        c = static_cast<char>(random() % 256);
    return text;
}

TEST(ParserFuzz, RandomTokenSoup)
{
    // The standard fixes the sequence of this generator, and plain remainders are used instead of
    // distributions, whose results differ between libraries. CheckParse draws from the same
    // generator, so one more draw there changes all the texts that follow.
    std::mt19937 random(20240611);
    for (int i = 0; i < 4000; ++i) {
        CheckParse(RandomFragments(random), random);
        if (HasFatalFailure())
            return;
    }
}

TEST(ParserFuzz, RandomBytes)
{
    std::mt19937 random(977);
    for (int i = 0; i < 1500; ++i) {
        CheckParse(RandomBytes(random), random);
        if (HasFatalFailure())
            return;
    }
}

TEST(ParserFuzz, TruncatedAndDamagedExpressions)
{
    const char* const expressions[] = {
        "choose('Engine Speed'[rpm] > 5000 AND !'Pit Lane', max(abs(-'a'), 2.5^2), \"Max Revs\" / 3)",
        "round_down(('x'[km/h] + .5) * 2) == 3 || 'y' != FALL xor ~4 band 1",
        "a.b.c(1, 2, (3 - -4)) <= lte(5) gte 'q' bor 6",
        "hypot(sqrt(sqr('lat')), power('lon', 2)) - remainder(7, 'z'[m]) / exp10(1.25)",
    };
    std::mt19937 random(5);
    for (const char* expression : expressions) {
        const std::string text = expression;
        // Tries the first n characters, the rest from n on, and the text without character n. For
        // "a.b" and n = 1 these are "a", ".b" and "ab". n also takes the full length, which covers
        // the whole and the empty text.
        for (std::size_t n = 0; n <= text.size(); ++n) {
            CheckParse(text.substr(0, n), random);
            CheckParse(text.substr(n), random);
            // With n at the full length, substr(n + 1) would start behind the end and throw.
            if (n < text.size())
                CheckParse(text.substr(0, n) + text.substr(n + 1), random);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(ParserFuzz, DeepRandomNesting)
{
    // Long prefix runs drive the stacks to their limit with partial trees on them.
    std::mt19937 random(31337);
    const char* const openers[] = {"(", "-", "!", "abs(", "f(1,", "+"};
    for (int i = 0; i < 12; ++i) {
        std::string text;
        // Between 2000 and 10999 openers, each of which still waits for an operand; the "1"
        // supplies the innermost one.
        const int depth = 2000 + static_cast<int>(random() % 9000);
        for (int d = 0; d < depth; ++d)
            text += openers[random() % std::size(openers)];
        text += "1";
        // Half of the texts get up to 49 closing parentheses, so some levels are completed while
        // others stay open. Either a tree or an error is accepted, as long as the checks hold.
        if (random() % 2 == 0)
            text += std::string(random() % 50, ')');
        CheckParse(text, random);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
