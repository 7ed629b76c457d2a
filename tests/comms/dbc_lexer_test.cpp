#include "comms/dbc/dbc_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbc::DbcLexer;
using dbc::Token;
using dbc::TokenKind;

std::vector<Token> TokensOf(const std::string& text)
{
    DbcLexer lexer(text, nullptr);
    std::vector<Token> tokens;
    for (Token token = lexer.Read(); token.Kind != TokenKind::End; token = lexer.Read())
        tokens.push_back(token);
    return tokens;
}

TEST(DbcLexer, TellsEveryKindOfTokenWithItsPlace)
{
    const std::string text = "BO_ 0x1F -1.5e+3 \"a\\\"b\" : // a \"comment\n"
                             "  SG_ X\xC2\xA0Y\n"
                             "Z|";
    const std::vector<Token> tokens = TokensOf(text);
    struct Expected {
        TokenKind Kind;
        std::string Value;
        int Line;
        bool LineStart;
        bool ColumnZero;
        bool Differs;
    };
    const std::vector<Expected> expected = {
        {TokenKind::Name, "BO_", 1, true, true, false},
        {TokenKind::Number, "0x1F", 1, false, false, false},
        {TokenKind::Number, "-1.5e+3", 1, false, false, false},
        // The escaped quote stands for itself: the value is not the file's bytes.
        {TokenKind::Text, "a\"b", 1, false, false, true},
        {TokenKind::Mark, ":", 1, false, false, false},
        // Indented: the first of its line, not at its very start.
        {TokenKind::Name, "SG_", 2, true, false, false},
        // A non-breaking space parts two names; a view would run over it.
        {TokenKind::Name, "X", 2, false, false, true},
        {TokenKind::Name, "Y", 2, false, false, false},
        {TokenKind::Name, "Z", 3, true, true, false},
        {TokenKind::Mark, "|", 3, false, false, false},
    };
    ASSERT_EQ(tokens.size(), expected.size());
    for (std::size_t n = 0; n < tokens.size(); ++n) {
        SCOPED_TRACE("token " + std::to_string(n) + " " + expected[n].Value);
        EXPECT_EQ(tokens[n].Kind, expected[n].Kind);
        EXPECT_EQ(tokens[n].Value, expected[n].Value);
        EXPECT_EQ(tokens[n].Line, expected[n].Line);
        EXPECT_EQ(tokens[n].LineStart, expected[n].LineStart);
        EXPECT_EQ(tokens[n].ColumnZero, expected[n].ColumnZero);
        EXPECT_EQ(tokens[n].Differs, expected[n].Differs);
        // Where it starts: a text at its quote, else at its own bytes.
        if (tokens[n].Kind == TokenKind::Text)
            EXPECT_EQ(text[tokens[n].Begin], '"');
        else
            EXPECT_EQ(text.compare(tokens[n].Begin, tokens[n].Value.size(), tokens[n].Value), 0);
    }
}

TEST(DbcLexer, ATextRunsOverLinesToItsClosingQuote)
{
    const std::vector<Token> tokens = TokensOf("CM_ \"two\nlines\";\nBO_");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[1].Value, "two\nlines");
    EXPECT_EQ(tokens[1].Line, 1);
    EXPECT_EQ(tokens[1].EndLine, 2);
    EXPECT_FALSE(tokens[1].Unclosed);
    EXPECT_EQ(tokens[2].Value, ";");
    EXPECT_EQ(tokens[2].Line, 2);
    EXPECT_EQ(tokens[3].Line, 3);
    EXPECT_TRUE(tokens[3].LineStart);
}

TEST(DbcLexer, InAFileWithAStrayQuoteAnOpenTextEndsWithItsLine)
{
    const std::string text = "CM_ \"open\r\nBO_ 1 M: 8 E\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" E\n";
    ASSERT_FALSE(dbc::TextsPair(text));
    DbcLexer lexer(text, nullptr);
    EXPECT_FALSE(lexer.TextsPairUp());
    lexer.Read();
    const Token open = lexer.Read();
    EXPECT_EQ(open.Kind, TokenKind::Text);
    EXPECT_TRUE(open.Unclosed);
    EXPECT_TRUE(open.Differs);
    EXPECT_EQ(open.Value, "open");
    const Token message = lexer.Read();
    EXPECT_EQ(message.Value, "BO_");
    EXPECT_EQ(message.Line, 2);
    EXPECT_TRUE(message.LineStart);
}

TEST(DbcLexer, ReadsAgainFromAPlaceItReturnsTo)
{
    const std::string text = "BA_ \"A\" BO_\n 12 3;";
    DbcLexer lexer(text, nullptr);
    lexer.Read();
    lexer.Read();
    const DbcLexer::Place place = lexer.Here();
    const Token first = lexer.Read();
    lexer.Read();
    lexer.Read();
    lexer.Return(place);
    const Token again = lexer.Read();
    EXPECT_EQ(again.Value, first.Value);
    EXPECT_EQ(again.Begin, first.Begin);
    EXPECT_EQ(again.Line, first.Line);
    EXPECT_EQ(lexer.Read().Line, 2);
}

TEST(DbcLexer, TextsPairUnlessOneIsOpenOrTakesInAStatement)
{
    const struct {
        const char* Text;
        bool Pair;
    } cases[] = {
        {"CM_ \"a\";\nCM_ \"b\nc\";\n", true},
        // An escaped quote closes nothing; a quote behind // is no quote.
        {"CM_ \"a \\\" b\"; // \"\nCM_ \"c\";\n", true},
        {"CM_ \"a\";\nCM_ \"b;\n", false},
        // A text that would take in a signal or a message.
        {"CM_ \"a\nBO_ 1 M: 8 E\n\";\n", false},
        {"CM_ \"a\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" E\n", false},
        // A message's keyword inside the words of a text takes in nothing.
        {"CM_ \"see BO_ and SG_ lists\";\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(dbc::TextsPair(c.Text), c.Pair);
    }
}

TEST(DbcLexer, TellsTheLinesThatStartAMessageOrASignal)
{
    const struct {
        const char* Line;
        bool Starts;
    } cases[] = {
        {"BO_ 256 Engine: 8 E", true},   {"  SG_ Rpm : 7|16@0+", true}, {"SG_ Gear m1 : 0|4@1+", true},
        {"BO_ Engine: 8", false},        {"SG_ 12 : 0|1", false},       {"SG_ BO_ : 0|1", false},
        {"CM_ SG_ 1 Rpm \"x\";", false}, {"SG_ Rpm", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(dbc::StartsMessageOrSignal(c.Line, 0), c.Starts);
    }
}

} // namespace
