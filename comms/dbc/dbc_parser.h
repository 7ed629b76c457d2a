#pragma once

#include "comms/dbc/dbc_lexer.h"
#include "comms/dbc/dbc_model.h"
#include "comms/dbc_reader.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Reads the statements of a DBC text into a model, one at a time: each
// keyword's statement by its reader (dbc_statements.cpp, from a table), the
// operands by the helpers here. A statement that cannot be read throws a
// fault, which the statement loop catches: it warns, names what is left
// out and goes on at the next statement.

namespace dbc {

// Ends the statement being read; caught once a statement.
struct DbcFault : std::runtime_error {
    DbcFault(int line, const std::string& what) : std::runtime_error("Line " + std::to_string(line) + ": " + what) {}
};

// A text as a fault shows it: quoted, control bytes as \xNN.
std::string Quoted(const std::string& value);
// A whole number's text: decimal or 0x hexadecimal, with an optional sign.
bool ParseWhole(const std::string& text, bool& negative, std::uint64_t& magnitude);

class DbcParser {
public:
    // The texts it reads are views into the store's file where they can be.
    DbcParser(DbcTextStore& store, DbcReadProgress* progress, DbcReading& reading);

    // Reads every statement, then finishes the model.
    void Run();
    // Reads the next statement, recovering from a fault in it; false at the
    // end of the text.
    bool Step();
    // Ends the last message and finishes the model.
    void Close();

    // The fault of the first statement that could not be read.
    const std::string& FirstFault() const { return m_firstFault; }

    // Whether the line, read alone, is one whole statement that ends with
    // its ';' and reads without a fault.
    static bool ReadsAlone(std::string_view line);

    // A statement's reader: called at its keyword.
    using Reader = void (DbcParser::*)();
    // The reader of the keyword's statement; null for one read past.
    static Reader ReaderOf(std::string_view keyword);

private:
    void CountStatements(const std::string& text);

    // --- Tokens.
    const Token& Peek() const { return m_token; }
    Token Next();
    void PassText(const Token& text);
    void TellHeld(const Token& text);
    void CutShort(const char* what);
    bool IsMark(const char* mark) const
    {
        return Peek().Kind == TokenKind::Mark && Peek().Value.size() == 1 && Peek().Value[0] == mark[0];
    }
    bool IsName(const char* name) const { return Peek().Kind == TokenKind::Name && Peek().Value == name; }
    bool AtKeyword() const { return Peek().Kind == TokenKind::Name && IsKeyword(Peek().Value); }
    bool AtStatement() const { return Peek().LineStart && AtKeyword(); }
    bool AtSignal() const;
    void Resync(std::size_t first);
    [[noreturn]] void Expected(const std::string& what);
    void Object(const char* what);

    // --- Operands.
    void Mark(const char* mark);
    std::string Name(const char* what);
    std::string Text(const char* what);
    DbcText KeptName(const char* what);
    DbcText Kept(const Token& token);
    DbcText KeptText(const char* what);
    double Real(const char* what);
    std::int64_t Whole(const char* what, std::int64_t minimum, std::int64_t maximum);
    std::uint64_t RawValue(const char* what);
    std::uint32_t MessageId() { return static_cast<std::uint32_t>(Whole("the message identifier", 0, 0xFFFFFFFFll)); }
    void End();
    void SkipStatement(const std::string& keyword);
    void SkipRest();

    // --- Statements (dbc_statements.cpp).
    void Statement();
    void Version();
    void Symbols();
    void BitTiming();
    [[noreturn]] void UnknownWord();
    void Nodes();
    void Message();
    void Signal();
    void Dropped(int line, const DbcText& name);
    void EndMessage();
    void Comment();
    void AttributeDefinition();
    void AttributeDefault();
    void Attribute();
    void Values();
    void ValueType();
    void ExtendedMultiplexing();

    // What a fault in the statement being read leaves out: told only when
    // there is a fault, as most statements have none.
    enum class Left { Statement, ReadPast, Message, Signal };
    std::string LeftOut() const;

    DbcLexer m_lexer;
    Token m_token;
    std::size_t m_tokens = 0;
    DbcReading& m_reading;
    DbcModel m_model;
    std::string m_firstFault;
    Left m_left = Left::Statement;
    std::string m_leftName;
    static constexpr std::size_t kNone = DbcModel::kNone;
    // The message whose signals follow; none after a message left out.
    std::size_t m_current = kNone;
    // Among a message's signals, read or left out.
    bool m_inMessage = false;
    // Where the signals of no message read are named, and how many are.
    struct DroppedList {
        std::vector<std::string>* List = nullptr;
        std::size_t At = 0;
        std::size_t Count = 0;
    };
    DroppedList m_dropped;
    // A statement other than a message's ends the message's signals once it
    // is read, or once it breaks without being cut short.
    bool m_endsMessage = false;
    // The statement was cut short at a keyword or a line, where the reader
    // goes on.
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
    bool m_messageSeen = false;
    bool m_started = false;
    // The texts read that hold a quote of their own.
    std::size_t m_quotesHeld = 0;
    // The signal lines after each BO_ line, and the BO_ statements read.
    std::vector<std::uint32_t> m_signalCounts;
    std::size_t m_messageStatements = 0;
    DbcTextStore& m_store;
    const std::string& m_text;
    std::vector<std::string_view> m_receivers;
};

} // namespace dbc
