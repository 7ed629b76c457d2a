/*
 * Feeds texts to the maths lexer and compares the resulting tokens, their extents and the errors
 * reported. Lex clears the shared parser, starts the lexer on a text and pulls tokens until the
 * code 0, copying each one out of the lexer's current token. Code 0 means either the end of the
 * text or an unknown character, and the error list of the parser tells the two apart. Lexer and
 * parser keep their state between calls, so the tests inspect the last token and the error extent
 * after Lex has returned.
 */
#include "maths/math_error_dictionary.h"
#include "maths/maths_lexer.h"
#include "maths/maths_parser.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

CMathsParser& Parser()
{
    return *CSingleton<CMathsParser>::Instance();
}

// Position is a byte offset into the text. Length covers the source characters including quotes or
// brackets, while text leaves these out: 'Engine Speed' has 12 characters of text and a length of
// 14.
struct Token
{
    int code;
    std::string text;
    int position;
    int length;

    bool operator==(const Token&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show tokens in
// failure messages.
void PrintTo(const Token& t, std::ostream* os)
{
    *os << "{" << t.code << " \"" << t.text << "\" " << t.position << " " << t.length << "}";
}

// Every token of the text up to the lexer's end of input.
std::vector<Token> Lex(const std::string& text)
{
    // Without this, errors from an earlier text would still be in the singleton and spoil the
    // HasErrors checks that follow.
    Parser().Clear();
    MathsLexerStart(text);
    std::vector<Token> tokens;
    for (int code = MathsLexer(); code != 0; code = MathsLexer()) {
        // The reference shows the lexer's current token, which the next MathsLexer call may
        // change, so the fields are copied right away.
        const CParseToken& t = MathsLexerToken();
        tokens.push_back({code, t.text, t.position, t.length});
        // A lexer that never returned 0 would loop forever; stopping at 1001 tokens turns that
        // into a failed comparison.
        if (tokens.size() > 1000)
            break;
    }
    return tokens;
}

struct LexCase
{
    std::string text;
    std::vector<Token> tokens;
};

void PrintTo(const LexCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class LexerTokens : public ::testing::TestWithParam<LexCase>
{
};

TEST_P(LexerTokens, CodesTextsAndExtents)
{
    // Lex has to run first, because it clears the parser and then collects the errors that the
    // next check looks at.
    EXPECT_EQ(Lex(GetParam().text), GetParam().tokens);
    EXPECT_FALSE(Parser().HasErrors());
}

// The longest match wins: "ANDx" and "rise2" are identifiers, not a keyword with a rest. Word
// operators exist in full upper and full lower case, so "Gte" is an identifier, and so is "NE", as
// the word is NEQ. A decimal needs a digit after its dot: "1." gives an integer and a dot, and
// "1.2.3" gives 1.2 and .3. An unclosed channel quote takes the rest of the text as
// TOK_OPEN_CHANNEL_NAME, whereas an unclosed "[" becomes a plain bracket and lexing goes on after
// it.
INSTANTIATE_TEST_SUITE_P(
    Rules, LexerTokens,
    ::testing::Values(
        LexCase{"", {}},
        LexCase{" \t\r\n ", {}},
        LexCase{"a_1", {{TOK_IDENTIFIER, "a_1", 0, 3}}},
        LexCase{"_x9", {{TOK_IDENTIFIER, "_x9", 0, 3}}},
        LexCase{"2abc", {{TOK_INTEGER, "2", 0, 1}, {TOK_IDENTIFIER, "abc", 1, 3}}},
        LexCase{"1.2.3", {{TOK_DECIMAL, "1.2", 0, 3}, {TOK_DECIMAL, ".3", 3, 2}}},
        LexCase{"1.", {{TOK_INTEGER, "1", 0, 1}, {TOK_DOT, ".", 1, 1}}},
        LexCase{".5", {{TOK_DECIMAL, ".5", 0, 2}}},
        LexCase{"007", {{TOK_INTEGER, "007", 0, 3}}},
        LexCase{">= GTE gte Gte",
                {{TOK_GE, ">=", 0, 2}, {TOK_GE, "GTE", 3, 3}, {TOK_GE, "gte", 7, 3}, {TOK_IDENTIFIER, "Gte", 11, 3}}},
        LexCase{"> GT gt < LT lt <= LTE lte",
                {{TOK_GT, ">", 0, 1},
                 {TOK_GT, "GT", 2, 2},
                 {TOK_GT, "gt", 5, 2},
                 {TOK_LT, "<", 8, 1},
                 {TOK_LT, "LT", 10, 2},
                 {TOK_LT, "lt", 13, 2},
                 {TOK_LE, "<=", 16, 2},
                 {TOK_LE, "LTE", 19, 3},
                 {TOK_LE, "lte", 23, 3}}},
        LexCase{"== EQ eq != NEQ neq NE",
                {{TOK_EQ, "==", 0, 2},
                 {TOK_EQ, "EQ", 3, 2},
                 {TOK_EQ, "eq", 6, 2},
                 {TOK_NE, "!=", 9, 2},
                 {TOK_NE, "NEQ", 12, 3},
                 {TOK_NE, "neq", 16, 3},
                 {TOK_IDENTIFIER, "NE", 20, 2}}},
        LexCase{"&& AND and || OR or ! NOT not And",
                {{TOK_AND, "&&", 0, 2},
                 {TOK_AND, "AND", 3, 3},
                 {TOK_AND, "and", 7, 3},
                 {TOK_OR, "||", 11, 2},
                 {TOK_OR, "OR", 14, 2},
                 {TOK_OR, "or", 17, 2},
                 {TOK_NOT, "!", 20, 1},
                 {TOK_NOT, "NOT", 22, 3},
                 {TOK_NOT, "not", 26, 3},
                 {TOK_IDENTIFIER, "And", 30, 3}}},
        LexCase{"& BAND band | BOR bor XOR xor Xor ~ BNOT bnot",
                {{TOK_BAND, "&", 0, 1},
                 {TOK_BAND, "BAND", 2, 4},
                 {TOK_BAND, "band", 7, 4},
                 {TOK_BOR, "|", 12, 1},
                 {TOK_BOR, "BOR", 14, 3},
                 {TOK_BOR, "bor", 18, 3},
                 {TOK_XOR, "XOR", 22, 3},
                 {TOK_XOR, "xor", 26, 3},
                 {TOK_IDENTIFIER, "Xor", 30, 3},
                 {TOK_BNOT, "~", 34, 1},
                 {TOK_BNOT, "BNOT", 36, 4},
                 {TOK_BNOT, "bnot", 41, 4}}},
        LexCase{"*/+-^(),:.[",
                {{TOK_MUL, "*", 0, 1},
                 {TOK_DIV, "/", 1, 1},
                 {TOK_PLUS, "+", 2, 1},
                 {TOK_MINUS, "-", 3, 1},
                 {TOK_POWER, "^", 4, 1},
                 {TOK_LPAREN, "(", 5, 1},
                 {TOK_RPAREN, ")", 6, 1},
                 {TOK_COMMA, ",", 7, 1},
                 {TOK_COLON, ":", 8, 1},
                 {TOK_DOT, ".", 9, 1},
                 {TOK_LBRACKET, "[", 10, 1}}},
        LexCase{"RISE rise FALL fall Rise rise2 ANDx",
                {{TOK_EDGE, "RISE", 0, 4},
                 {TOK_EDGE, "rise", 5, 4},
                 {TOK_EDGE, "FALL", 10, 4},
                 {TOK_EDGE, "fall", 15, 4},
                 {TOK_IDENTIFIER, "Rise", 20, 4},
                 {TOK_IDENTIFIER, "rise2", 25, 5},
                 {TOK_IDENTIFIER, "ANDx", 31, 4}}},
        LexCase{"'Engine Speed'", {{TOK_CHANNEL_NAME, "Engine Speed", 0, 14}}},
        LexCase{"'a' + 'b", {{TOK_CHANNEL_NAME, "a", 0, 3}, {TOK_PLUS, "+", 4, 1}, {TOK_OPEN_CHANNEL_NAME, "b", 6, 2}}},
        LexCase{"'ab'cd'",
                {{TOK_CHANNEL_NAME, "ab", 0, 4}, {TOK_IDENTIFIER, "cd", 4, 2}, {TOK_OPEN_CHANNEL_NAME, "", 6, 1}}},
        LexCase{"'", {{TOK_OPEN_CHANNEL_NAME, "", 0, 1}}},
        LexCase{"''", {{TOK_CHANNEL_NAME, "", 0, 2}}},
        LexCase{"'a\r\nb'", {{TOK_CHANNEL_NAME, "a\r\nb", 0, 6}}},
        LexCase{"'x'[km/h]", {{TOK_CHANNEL_NAME, "x", 0, 3}, {TOK_UNITS, "km/h", 3, 6}}},
        LexCase{"'x'  [km/h]", {{TOK_CHANNEL_NAME, "x", 0, 3}, {TOK_UNITS, "km/h", 5, 6}}},
        LexCase{"'x'[km", {{TOK_CHANNEL_NAME, "x", 0, 3}, {TOK_LBRACKET, "[", 3, 1}, {TOK_IDENTIFIER, "km", 4, 2}}},
        LexCase{"[]", {{TOK_UNITS, "", 0, 2}}},
        LexCase{"\"Max Revs\"", {{TOK_CONSTANT_NAME, "Max Revs", 0, 10}}},
        LexCase{"\"\"", {{TOK_CONSTANT_NAME, "", 0, 2}}},
        LexCase{"\" padded \"", {{TOK_CONSTANT_NAME, " padded ", 0, 10}}}));

TEST(Lexer, LongTokensKeep63Characters)
{
    // Seven characters over the limit. Each text below must still give a single token, so the
    // surplus is dropped and does not come back as a second token.
    const std::string name(70, 'n');
    EXPECT_EQ(Lex(name), (std::vector<Token>{{TOK_IDENTIFIER, std::string(63, 'n'), 0, 63}}));
    // Both the text and the length are 63 here, although the quoted source covers 72 characters.
    // The length of a cut token therefore can't be used to find where the next one starts.
    EXPECT_EQ(Lex("'" + name + "'"), (std::vector<Token>{{TOK_CHANNEL_NAME, std::string(63, 'n'), 0, 63}}));
    EXPECT_EQ(Lex("[" + name + "]"), (std::vector<Token>{{TOK_UNITS, std::string(63, 'n'), 0, 63}}));
    EXPECT_EQ(Lex("'" + name), (std::vector<Token>{{TOK_OPEN_CHANNEL_NAME, std::string(63, 'n'), 0, 63}}));

    // A constant is cut before its quotes are stripped: 62 characters remain,
    // less blanks at the cut.
    EXPECT_EQ(Lex("\"" + name + "\""), (std::vector<Token>{{TOK_CONSTANT_NAME, std::string(62, 'n'), 0, 63}}));
    // The first 63 characters are the quote, 60 times c and two blanks. The blanks at the cut are
    // dropped, which leaves 60 characters of text and a length of 61 with the quote. A constant
    // that fits keeps its blanks, as the " padded " case shows.
    const std::string blankAtCut = "\"" + std::string(60, 'c') + "  " + std::string(10, 'd') + "\"";
    EXPECT_EQ(Lex(blankAtCut), (std::vector<Token>{{TOK_CONSTANT_NAME, std::string(60, 'c'), 0, 61}}));
}

TEST(Lexer, InputEndsAtFirstZeroByte)
{
    // The explicit size 4 puts the zero byte and "+2" into the string; without it the constructor
    // would stop at the zero byte and the test would prove nothing.
    EXPECT_EQ(Lex(std::string("1\0+2", 4)), (std::vector<Token>{{TOK_INTEGER, "1", 0, 1}}));
}

TEST(Lexer, EndOfInputLeavesLastTokenAndExtent)
{
    // The result is ignored; the call matters because it reads up to the end of input. The two
    // blanks do not move the extent, so an error found at the end points at "abc", offset 0 and
    // length 3.
    Lex("abc  ");
    EXPECT_STREQ(MathsLexerToken().text, "abc");
    EXPECT_EQ(Parser().GetErrorPosition(), 0);
    EXPECT_EQ(Parser().GetErrorLength(), 3);
}

// The tokens in before are those delivered ahead of the bad character, and position is the offset
// of that character.
struct UnknownCase
{
    std::string text;
    std::vector<Token> before;
    int position;
    std::string character;
};

void PrintTo(const UnknownCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class LexerUnknownCharacter : public ::testing::TestWithParam<UnknownCase>
{
};

TEST_P(LexerUnknownCharacter, ReportsNineAndEndsInput)
{
    const UnknownCase& c = GetParam();
    // An unknown character makes the lexer return 0, so Lex stops there and yields the tokens
    // before it.
    EXPECT_EQ(Lex(c.text), c.before);
    // Unlike at a normal end of input, the current token is now the bad character itself, and the
    // parser's error extent matches it.
    const CParseToken& t = MathsLexerToken();
    EXPECT_EQ(std::string(t.text), c.character);
    EXPECT_EQ(t.position, c.position);
    EXPECT_EQ(t.length, 1);
    EXPECT_EQ(Parser().GetErrorPosition(), c.position);
    EXPECT_EQ(Parser().GetErrorLength(), 1);
    std::list<std::string> errors;
    Parser().TakeErrors(errors);
    // Comparing the whole list also proves that the character is reported once.
    EXPECT_EQ(errors, std::list<std::string>{"Unknown characters "});
    // The rest of the text is never read.
    EXPECT_EQ(MathsLexer(), 0);
    EXPECT_EQ(MathsLexerToken().position, c.position);
}

// A single "=" is no operator. An unclosed constant quote is an unknown character at the quote,
// unlike an unclosed channel quote, which gives a token. Vertical tab and form feed are rejected,
// though space, tab, CR and LF are skipped. Bytes above ASCII count singly, so "\xE9" fails with
// length 1.
INSTANTIATE_TEST_SUITE_P(
    Characters, LexerUnknownCharacter,
    ::testing::Values(UnknownCase{"=>", {}, 0, "="},
                      UnknownCase{"1 = 2", {{TOK_INTEGER, "1", 0, 1}}, 2, "="},
                      UnknownCase{"\"abc", {}, 0, "\""},
                      UnknownCase{"'a' \"b", {{TOK_CHANNEL_NAME, "a", 0, 3}}, 4, "\""},
                      UnknownCase{"]", {}, 0, "]"},
                      UnknownCase{"a#b", {{TOK_IDENTIFIER, "a", 0, 1}}, 1, "#"},
                      UnknownCase{"\v1", {}, 0, "\v"},
                      UnknownCase{"\f", {}, 0, "\f"},
                      UnknownCase{"1;", {{TOK_INTEGER, "1", 0, 1}}, 1, ";"},
                      UnknownCase{"\xE9t\xE9", {}, 0, "\xE9"},
                      UnknownCase{"\x7F", {}, 0, "\x7F"}));

} // namespace
