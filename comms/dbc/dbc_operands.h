#pragma once

#include "comms/dbc/dbc_lexer.h"
#include "comms/dbc/dbc_model.h"
#include "comms/dbc_reader.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// The tokens of the statement being read, and its operands taken from them:
// each operand a statement reader asks for is read or throws a fault that
// ends the statement, told by its line. What it keeps of a statement lets
// the reader go on after a fault at the right token.

namespace dbc {

// Ends the statement being read; caught once a statement.
struct DbcFault : std::runtime_error {
    DbcFault(int line, const std::string& what) : std::runtime_error("Line " + std::to_string(line) + ": " + what) {}
};

// A text as a fault shows it: quoted, control bytes as \xNN.
std::string Quoted(const std::string& value);
// A whole number's text: decimal or 0x hexadecimal, with an optional sign.
bool ParseWhole(const std::string& text, bool& negative, std::uint64_t& magnitude);

class DbcOperands {
public:
    // Warnings go to the reading; the texts it keeps point into the store.
    DbcOperands(DbcTextStore& store, DbcReadProgress* progress, DbcReading& reading, bool textsPair);

    // Before the first statement: its first token read.
    void Start() { m_token = m_lexer.Read(); }
    // A statement begins at the next token: the tokens read so far.
    std::size_t BeginStatement();
    // The fault's statement was broken after an object's keyword that
    // starts a line: it ended with the line before it, what is made to say
    // so, and the reading goes back to that keyword.
    bool TakeBackToObject(std::string& what);
    // The statement was cut short at a keyword or a line, where the reader
    // goes on.
    bool Cut() const { return m_cut; }
    // On to the next statement after a fault: the keyword the statement was
    // cut at, a keyword at the start of a line or after a ';', and the next
    // signal wherever it stands (among a message's signals, any SG_).
    void Resync(std::size_t first, bool inMessage);

    // --- Tokens.
    const Token& Peek() const { return m_token; }
    Token Next();
    bool IsMark(const char* mark) const
    {
        return Peek().Kind == TokenKind::Mark && Peek().Value.size() == 1 && Peek().Value[0] == mark[0];
    }
    bool IsName(const char* name) const { return Peek().Kind == TokenKind::Name && Peek().Value == name; }
    bool AtKeyword() const { return Peek().Kind == TokenKind::Name && IsKeyword(Peek().Value); }
    bool AtStatement() const { return Peek().LineStart && AtKeyword(); }
    // A signal's line, wherever it stands.
    bool AtSignal() const;
    // A statement that ends in ';' met the end of the file first.
    void CutShort(const char* what);
    [[noreturn]] void Expected(const std::string& what);
    // Past an object's keyword ("CM_ SG_", "BA_ \"...\" BO_").
    void Object(const char* what);
    // The texts read that hold a quote of their own.
    std::size_t QuotesHeld() const { return m_quotesHeld; }

    // --- Operands.
    void Mark(const char* mark);
    std::string Name(const char* what);
    std::string Text(const char* what);
    // A name, as a view of the file's bytes where it can be.
    DbcText KeptName(const char* what);
    // A text, as a view of the file's bytes unless it differs from them.
    DbcText Kept(const Token& token);
    DbcText KeptText(const char* what);
    double Real(const char* what);
    std::int64_t Whole(const char* what, std::int64_t minimum, std::int64_t maximum);
    // A raw value of 64 bits: -2^63 to 2^64 - 1, as its bits.
    std::uint64_t RawValue(const char* what);
    std::uint32_t MessageId() { return static_cast<std::uint32_t>(Whole("the message identifier", 0, 0xFFFFFFFFll)); }
    // Past the end of a statement that ends with ';'.
    void End();
    // Past a statement not read, counted by its keyword.
    void SkipStatement(const std::string& keyword);
    void SkipRest();

private:
    void PassText(const Token& text);
    void TellHeld(const Token& text);

    DbcLexer m_lexer;
    Token m_token;
    std::size_t m_tokens = 0;
    DbcReading& m_reading;
    DbcTextStore& m_store;
    const std::string& m_text;
    bool m_cut = false;
    // The first object's keyword of the statement that starts a line.
    struct Resume {
        bool Set = false;
        DbcLexer::Place Place {};
        Token Keyword;
        std::size_t Tokens = 0;
        int LastLine = 0;
        const char* What = "";
    };
    Resume m_resume;
    // The line the last token read ends on.
    int m_lastLine = 1;
    int m_statementLine = 0;
    std::size_t m_quotesHeld = 0;
};

} // namespace dbc
