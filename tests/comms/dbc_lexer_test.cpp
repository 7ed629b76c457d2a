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
        // A text its statement's ';' ends quotes the signal it holds.
        {"CM_ SG_ 1 S \"was SG_ S : 0|4@1+ (1,0) [0|1] \\\"\\\" X\";\n", true},
        {"BO_ 1 A: 8 X SG_ S : 0|8@1+ (1,0) [0|1] \"rpm X SG_ T : 8|8@1+ (1,0) [0|1] \"kPa\" X\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(dbc::TextsPair(c.Text), c.Pair);
    }
}

TEST(DbcLexer, ATextTakingInALineThatReadsAsAStatementIsStray)
{
    static std::vector<std::string> asked;
    asked.clear();
    // The lines a text takes in that start with a keyword are the ones asked
    // about, each whole; here those of a signal's comment alone read as
    // statements.
    const dbc::LineCheck comments = [](std::string_view line) {
        asked.emplace_back(line);
        return line.rfind("CM_ SG_", 0) == 0;
    };
    const std::string inch = "CM_ BO_ 1 \"7\" screen\";\nBA_ \"A\" BO_ 1 2;\nCM_ BO_ 2 \"17\" wheel\";\n";
    EXPECT_TRUE(dbc::TextsPair(inch, nullptr));
    EXPECT_TRUE(dbc::TextsPair(inch, comments));
    EXPECT_EQ(asked, (std::vector<std::string> {"BA_ \"A\" BO_ 1 2;", "CM_ BO_ 2 \"17\" wheel\";"}));
    asked.clear();
    const std::string between = "CM_ BO_ 1 \"7\" screen\";\nCM_ SG_ 1 S \"x\";\nCM_ BO_ 2 \"17\" wheel\";\n";
    EXPECT_FALSE(dbc::TextsPair(between, comments));
    EXPECT_EQ(asked, std::vector<std::string> {"CM_ SG_ 1 S \"x\";"});
    // Lines that do not start with a keyword are never asked about.
    asked.clear();
    EXPECT_TRUE(dbc::TextsPair("CM_ \"one\n  two\nthree\";\n", comments));
    EXPECT_TRUE(asked.empty());
}

TEST(DbcLexer, AnInchMarkInAStrayQuotesFileIsPartOfItsText)
{
    const struct {
        const char* Line;
        // The text in a file with a stray quote, and in one whose quotes pair.
        const char* Stray;
        const char* Paired;
    } cases[] = {
        {"CM_ BO_ 1 \"Diagonal of the 7\" screen\";\n", "Diagonal of the 7\" screen", "Diagonal of the 7"},
        {"CM_ BO_ 1 \"17\"\t wheel\" ;\r\n", "17\"\t wheel", "17"},
        // Two more quotes, or no ';' after the one: the text ends at its quote.
        {"CM_ BO_ 1 \"a\" b\" c\";\n", "a", "a"},
        {"CM_ BO_ 1 \"a\" b\" c\n", "a", "a"},
        {"BA_ \"A\" BO_ 1 \"v\";\n", "A", "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const std::string text = c.Line;
        for (const bool pair : {false, true}) {
            DbcLexer lexer(text, nullptr, pair);
            Token token = lexer.Read();
            while (token.Kind != TokenKind::Text && token.Kind != TokenKind::End)
                token = lexer.Read();
            ASSERT_EQ(token.Kind, TokenKind::Text);
            const std::string expected = pair ? c.Paired : c.Stray;
            EXPECT_EQ(token.Value, expected);
            const bool holds = expected.find('"') != std::string::npos;
            EXPECT_EQ(token.HoldsQuote, holds);
            // A view of the file would end at the inner quote.
            EXPECT_EQ(token.Differs, holds);
        }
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
