/*
 * Checks the nodes of the syntax tree: walking order, argument lists, names, extents, copies and
 * ownership, and the token records they are built from. Most trees come from the shared parser
 * through Parse or ParseCall and are read only until the next parse, without being deleted here.
 * The trees and copies built by hand belong to the test, which frees them. CVisitLog records a
 * walk, so that its order can be compared as a list of strings.
 */
#include "maths/math_node.h"
#include "maths/maths_parser.h"
#include "tests/maths/tree_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CMathNode* Parse(const std::string& text)
{
    return CSingleton<CMathsParser>::Instance()->Parse(text);
}

// Records the order in which a walk reaches the nodes.
class CVisitLog : public CMathNodeVisitor
{
public:
    void VisitLiteral(CLiteralNode& node) override { Log("literal", node); }
    void VisitChannel(CChannelNode& node) override { Log("channel", node); }
    void VisitGroup(CGroupNode& node) override { Log("group", node); }
    void VisitUnary(CUnaryOperation& node) override { Log("unary", node); }
    void VisitBinary(CBinaryOperation& node) override { Log("binary", node); }
    // The token of a dotted call is empty, so a call is logged by its name and the other nodes by
    // their token's text.
    void VisitFunctionCall(CFunctionCall& node) override { entries.push_back("call " + node.GetName()); }

    std::vector<std::string> entries;

private:
    void Log(const char* kind, CMathNode& node) { entries.push_back(std::string(kind) + " " + node.GetToken().text); }
};

std::vector<std::string> VisitOrder(const std::string& text)
{
    CMathNode* root = Parse(text);
    CVisitLog log;
    if (root != nullptr)
        root->Accept(log);
    return log.entries;
}

// Null stands for a failed parse and also for a root of another class; the tests assert the result
// before using it.
CFunctionCall* ParseCall(const std::string& text)
{
    return dynamic_cast<CFunctionCall*>(Parse(text));
}

TEST(SyntaxTree, VisitsInPostOrder)
{
    // Children come before their parent and from left to right, the order CTreeText's stack relies
    // on. The links that chain arguments together leave no entry: the two arguments of max are
    // followed directly by the call.
    EXPECT_EQ(VisitOrder("max('a' + 1, 2)"),
              (std::vector<std::string>{"channel a", "literal 1", "binary +", "literal 2", "call max"}));
    EXPECT_EQ(VisitOrder("-('a')"), (std::vector<std::string>{"channel a", "group (", "unary -"}));
    EXPECT_EQ(VisitOrder("f(g('x', 'y'), 'z')"),
              (std::vector<std::string>{"channel x", "channel y", "call g", "channel z", "call f"}));
}

TEST(SyntaxTree, CallWithoutArguments)
{
    CFunctionCall* call = ParseCall("abs()");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetArgCount(), 0);
    // Two stale entries show that GetArgs replaces the content of the vector and doesn't append.
    std::vector<CMathNode*> args = {call, call};
    call->GetArgs(args);
    EXPECT_TRUE(args.empty());
    CVisitLog log;
    call->Accept(log);
    EXPECT_EQ(log.entries, std::vector<std::string>{"call abs"});
}

TEST(SyntaxTree, ArgumentChainFlattensInSourceOrder)
{
    CFunctionCall* call = ParseCall("abs('a')");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetArgCount(), 1);
    std::vector<CMathNode*> args;
    call->GetArgs(args);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_NE(dynamic_cast<CChannelNode*>(args[0]), nullptr);

    call = ParseCall("choose(1, 'b', 3.5)");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetArgCount(), 3);
    call->GetArgs(args);
    ASSERT_EQ(args.size(), 3u);
    EXPECT_STREQ(args[0]->GetToken().text, "1");
    EXPECT_STREQ(args[1]->GetToken().text, "b");
    EXPECT_STREQ(args[2]->GetToken().text, "3.5");

    // An inner call is one leaf of the outer chain.
    call = ParseCall("f(g('x', 'y'), 'z')");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetArgCount(), 2);
    call->GetArgs(args);
    ASSERT_EQ(args.size(), 2u);
    auto* inner = dynamic_cast<CFunctionCall*>(args[0]);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetArgCount(), 2);
}

TEST(SyntaxTree, ManyArgumentsKeepTheirOrder)
{
    std::string text = "f(";
    for (int i = 0; i < 50; ++i)
        text += (i == 0 ? "" : ",") + std::to_string(i);
    CFunctionCall* call = ParseCall(text + ")");
    ASSERT_NE(call, nullptr);
    std::vector<CMathNode*> args;
    call->GetArgs(args);
    ASSERT_EQ(args.size(), 50u);
    EXPECT_EQ(call->GetArgCount(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(std::string(args[i]->GetToken().text), std::to_string(i));
}

TEST(SyntaxTree, DottedNameDropsBlanksAroundTheDot)
{
    CFunctionCall* call = ParseCall("abs . x(1)");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetName(), "abs.x");
    EXPECT_EQ(call->GetToken().position, 0);
    // Five characters for abs.x as the name is stored, not the seven that "abs . x" takes in the
    // text, so position plus length doesn't reach the x at offset 6.
    EXPECT_EQ(call->GetToken().length, 5);
    EXPECT_TRUE(call->GetToken().IsEmpty());
    EXPECT_EQ(call->GetOpenParenToken().position, 7);
    EXPECT_EQ(call->GetCloseParenToken().position, 9);
}

struct ExtentCase
{
    std::string text;
    int start;
    int end;
};

void PrintTo(const ExtentCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class NodeExtent : public ::testing::TestWithParam<ExtentCase>
{
};

TEST_P(NodeExtent, RootExtent)
{
    CMathNode* root = Parse(GetParam().text);
    ASSERT_NE(root, nullptr);
    int start = 0;
    int end = 0;
    GetNodeExtent(*root, start, end);
    EXPECT_EQ(start, GetParam().start);
    EXPECT_EQ(end, GetParam().end);
}

// The end is exclusive. In "((1) + 2)" the outer group starts at 0 and ends at 8, right after the
// 2, while a call counts its closing parenthesis: "abs( 1 )  " ends at 8, after the one at 7, and
// trailing blanks stay out.
INSTANTIATE_TEST_SUITE_P(Tokens, NodeExtent,
                         ::testing::Values(ExtentCase{"('a')", 0, 4},         // group stops before ")"
                                           ExtentCase{"abs(1)", 0, 6},        // call ends after ")"
                                           ExtentCase{"abs( 1 )  ", 0, 8},
                                           ExtentCase{"'x'[km/h]", 0, 3},     // units do not count
                                           ExtentCase{"-'a'", 0, 4},
                                           ExtentCase{"1 + max(2, 3)", 0, 13},
                                           ExtentCase{"((1) + 2)", 0, 8}));

TEST(SyntaxTree, EdgeKeywordVisitsAsLiteralButKeepsItsClass)
{
    CMathNode* root = Parse("fall");
    ASSERT_NE(root, nullptr);
    // An edge keyword reaches a visitor through VisitLiteral, so a visitor that must tell edges
    // from numbers has to test the class, as CTreeText does.
    EXPECT_NE(dynamic_cast<CEnumNode*>(root), nullptr);
    EXPECT_EQ(VisitOrder("fall"), std::vector<std::string>{"literal fall"});
    EXPECT_EQ(dynamic_cast<CEnumNode*>(Parse("12")), nullptr);
}

TEST(SyntaxTree, CloneIsIndependentCopy)
{
    CParseToken token;
    token.SetText("RISE");
    token.position = 3;
    token.length = 4;
    auto* edge = new CEnumNode(token);
    CLiteralNode* copy = edge->Clone();
    EXPECT_NE(dynamic_cast<CEnumNode*>(copy), nullptr);
    // The source goes first, so the reads below only work if the copy holds its own token. Its end
    // is 3 + 4 = 7.
    delete edge;
    EXPECT_STREQ(copy->GetValueToken().text, "RISE");
    EXPECT_EQ(copy->GetStart(), 3);
    EXPECT_EQ(copy->GetEnd(), 7);
    delete copy;

    token.SetText("2.5");
    CLiteralNode literal(token);
    std::unique_ptr<CLiteralNode> literalCopy(literal.Clone());
    EXPECT_EQ(dynamic_cast<CEnumNode*>(literalCopy.get()), nullptr);
    EXPECT_STREQ(literalCopy->GetToken().text, "2.5");
}

TEST(SyntaxTree, DeletingRootFreesEveryNodeOnce)
{
    // Built by hand, as the grammar would; the sanitizer reports a leak or a
    // double delete.
    CParseToken token;
    token.SetText("1");
    CParseIdent name(token);
    // A node takes over the nodes passed to its constructor, so deleting the root is enough, and a
    // node must be given to one parent only.
    auto* args = new CCompoundNode(new CLiteralNode(token),
                                   new CGroupNode(new CUnaryOperation(MATHOP_NEGATE, new CChannelNode(token))));
    auto* call = new CFunctionCall(name, args);
    CMathNode* root = new CBinaryOperation(MATHOP_ADD, call, new CEnumNode(token));
    EXPECT_EQ(CTreeText::Of(root), "(+ 1(1 (group (neg '1'))) edge:1)");
    delete root;
}

TEST(ParseIdent, AppendJoinsWithSeparator)
{
    CParseToken first;
    first.SetText("abs");
    first.position = 2;
    first.length = 3;
    CParseToken part;
    part.SetText("xy");
    part.position = 9;
    part.length = 2;
    CParseIdent ident(first);
    ident.Append('.', part);
    EXPECT_EQ(ident.GetName(), "abs.xy");
    EXPECT_EQ(ident.position, 2);
    // Three characters, the separator and two more make 6; the second part's own position, 9, has
    // no influence.
    EXPECT_EQ(ident.length, 6);

    CParseToken empty;
    empty.position = 4;
    empty.length = 0;
    // With nothing before it the part is added without a separator, so the length is 2 and not 3.
    CParseIdent fromEmpty(empty);
    fromEmpty.Append('.', part);
    EXPECT_EQ(fromEmpty.GetName(), "xy");
    EXPECT_EQ(fromEmpty.length, 2);
}

TEST(ParseToken, ClearedRecordAndTextLimits)
{
    CParseToken token;
    EXPECT_TRUE(token.IsEmpty());
    EXPECT_EQ(token.position, -1);
    EXPECT_EQ(token.length, 0);

    token.SetText(std::string(64, 'z'));
    EXPECT_EQ(std::string(token.text), std::string(63, 'z'));
    EXPECT_EQ(token.text[63], 0);
    EXPECT_FALSE(token.IsEmpty());
    EXPECT_EQ(token.position, -1);

    // A shorter text must also wipe the rest of the longer one before it: the 61 leftover z have
    // to be zero, up to the end of the array.
    token.SetText("ab");
    for (int i = 2; i < CParseToken::kTextSize; ++i)
        ASSERT_EQ(token.text[i], 0) << i;
    token.SetText("");
    EXPECT_TRUE(token.IsEmpty());

    CParseToken source;
    source.SetText("value");
    source.position = 7;
    // Nine doesn't fit the five letters of the text, so a length worked out anew by Assign would
    // show.
    source.length = 9;
    token.Assign(source);
    EXPECT_STREQ(token.text, "value");
    EXPECT_EQ(token.position, 7);
    EXPECT_EQ(token.length, 9);
}

TEST(ParseToken, TextHelpers)
{
    char text[16] = "name \t\r\n\v\f";
    TrimTrailingWhiteSpace(text);
    EXPECT_STREQ(text, "name");
    char empty[4] = "";
    TrimTrailingWhiteSpace(empty);
    EXPECT_STREQ(empty, "");

    // Quotes go from either end even without a partner, and a doubled one in front goes whole; one
    // inside the text stays.
    const struct
    {
        const char* in;
        const char* out;
    } strips[] = {{"\"abc\"", "abc"}, {"\"\"abc\"", "abc"}, {"\"\"", ""}, {"\"\"\"", ""},
                  {"abc", "abc"},     {"\"abc", "abc"},     {"a\"b", "a\"b"}};
    for (const auto& s : strips) {
        char buffer[16] = {};
        std::snprintf(buffer, sizeof(buffer), "%s", s.in);
        StripEnclosingChar(buffer, '"');
        EXPECT_STREQ(buffer, s.out) << s.in;
    }
}

} // namespace
