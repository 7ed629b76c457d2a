#include "comms/dbc/dbc_parser.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace dbc {

std::string Quoted(const std::string& value) { return "'" + DbcShownText(value) + "'"; }

// A whole number's text: decimal or 0x hexadecimal, with an optional sign.
bool ParseWhole(const std::string& text, bool& negative, std::uint64_t& magnitude)
{
    std::size_t at = 0;
    negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    int base = 10;
    if (text.size() > at + 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    if (at >= text.size())
        return false;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), magnitude, base);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

DbcParser::DbcParser(DbcTextStore& store, DbcReadProgress* progress, DbcReading& reading)
    : m_lexer(store.File, progress, TextsPair(store.File, &DbcParser::ReadsAlone)), m_reading(reading), m_model(store, reading), m_store(store), m_text(store.File)
{
    CountStatements(m_text);
}

bool DbcParser::ReadsAlone(std::string_view line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.empty() || line.back() != ';')
        return false;
    DbcTextStore store;
    store.File = std::string(line);
    DbcReading reading;
    DbcParser parser(store, nullptr, reading);
    // An inch mark of its own, read as part of its text, leaves it a
    // statement: two such lines may follow each other.
    return !parser.Step() && reading.Warnings.size() == parser.m_quotesHeld && reading.Notes.empty();
}

void DbcParser::Run()
{
    while (Step()) {
    }
    Close();
}

void DbcParser::Close()
{
    EndMessage();
    m_model.Finish();
}

bool DbcParser::Step()
{
    if (!m_started) {
        m_token = m_lexer.Read();
        m_started = true;
    }
    if (Peek().Kind == TokenKind::End)
        return false;
    const std::size_t first = m_tokens;
    m_left = Left::Statement;
    m_statementLine = Peek().Line;
    m_cut = false;
    m_resume.Set = false;
    m_endsMessage = false;
    try {
        const Token& token = Peek();
        if (token.Kind != TokenKind::Name)
            throw DbcFault(token.Line, Quoted(token.Value) + " where a section keyword was expected");
        Statement();
    } catch (const DbcFault& fault) {
        std::string what = fault.what();
        if (m_resume.Set) {
            // Broken after an object's keyword that starts a line: the
            // statement ended with the line before it.
            what = "Line " + std::to_string(m_statementLine) + ": " + m_resume.What + " expected, the line ends";
            m_lexer.Return(m_resume.Place);
            m_token = std::move(m_resume.Keyword);
            m_tokens = m_resume.Tokens;
            m_lastLine = m_resume.LastLine;
            m_cut = true;
        }
        if (m_firstFault.empty())
            m_firstFault = what;
        m_reading.Warnings.push_back(what + "; " + LeftOut());
        // The signals of a message left out are named in its warning.
        if (m_left == Left::Message)
            m_dropped = {&m_reading.Warnings, m_reading.Warnings.size() - 1, 0};
        // A broken line among a message's signals leaves the message open
        // for what follows it; its repeats are left out once it ends.
        if (m_endsMessage && m_cut && m_inMessage) {
            m_model.TakeUpAgain(m_current);
            m_endsMessage = false;
        }
        // Else it ends before the next statement is looked for: no SG_
        // that stands mid-line is then its signal.
        if (m_endsMessage)
            EndMessage();
        Resync(first);
    }
    if (m_endsMessage)
        EndMessage();
    return Peek().Kind != TokenKind::End;
}

// The messages and the signals of each, counted from the lines that
// begin with their keywords, so that every list is made once at its
// size: a list grown by doubling holds up to twice what it needs.
void DbcParser::CountStatements(const std::string& text)
{
    // A line shorter than the shortest signal is not counted: the lists
    // never hold more than the file could fill.
    constexpr std::size_t kShortestSignal = 30;
    std::size_t messages = 0;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        if (text.compare(at, 4, "BO_ ") == 0) {
            ++messages;
            m_signalCounts.push_back(0);
        } else if (text.compare(at, 4, "SG_ ") == 0 && !m_signalCounts.empty() && end - at >= kShortestSignal) {
            ++m_signalCounts.back();
        }
        at = end + 1;
    }
    m_model.Reserve(messages);
}

Token DbcParser::Next()
{
    Token token = std::move(m_token);
    m_token = token.Kind == TokenKind::End ? token : m_lexer.Read();
    ++m_tokens;
    m_lastLine = token.EndLine;
    if (token.Kind == TokenKind::Text)
        PassText(token);
    return token;
}
void DbcParser::PassText(const Token& text)
{
    // Past a text, the statement is what it began as: no text is read twice.
    m_resume.Set = false;
    if (text.Unclosed)
        m_reading.Warnings.push_back("Line " + std::to_string(text.Line)
                                     + ": the quote that opens here is not closed; the text ends with its line");
    if (text.HoldsQuote) {
        ++m_quotesHeld;
        m_reading.Warnings.push_back("Line " + std::to_string(text.Line)
                                     + ": a quote inside the text that opens here does not close it; read as part "
                                       "of the text");
    }
    // A text its statement's ';' follows quotes what it holds: nothing in it
    // is left out.
    if (!m_lexer.TextsPairUp() && !IsMark(";"))
        TellHeld(text);
}

// A text in a file with a stray quote may take in a message or a signal,
// which it names.
void DbcParser::TellHeld(const Token& text)
{
    std::string held;
    for (std::size_t at = HeldStatement(text.Value, 0, text.Value.size()); at != std::string::npos;
         at = HeldStatement(text.Value, at + 3, text.Value.size())) {
        const bool signal = text.Value.compare(at, 3, "SG_") == 0;
        std::size_t name = SkipBlanks(text.Value, at + 3);
        if (!signal) {
            while (text.Value[name] >= '0' && text.Value[name] <= '9')
                ++name;
            name = SkipBlanks(text.Value, name);
        }
        held += std::string(held.empty() ? "" : ", ") + (signal ? "signal " : "message ")
                + DbcShownText(WordAt(text.Value, name));
    }
    if (!held.empty())
        m_reading.Warnings.push_back("Line " + std::to_string(text.Line) + ": the text that opens here takes in "
                                     + held + "; left out");
}
// A statement that ends in ';' met the end of the file first: it may be cut short.
void DbcParser::CutShort(const char* what)
{
    m_reading.Warnings.push_back("Line " + std::to_string(m_statementLine)
                                 + ": the file ends inside this statement; " + what);
}
// A signal's line, wherever it stands.
bool DbcParser::AtSignal() const { return IsName("SG_") && StartsMessageOrSignal(m_text, Peek().Begin); }
// On to the next statement: the keyword the statement was cut at, a
// keyword at the start of a line or after a ';', and the next signal
// wherever it stands (among a message's signals, any SG_).
void DbcParser::Resync(std::size_t first)
{
    if (m_cut && m_tokens != first)
        return;
    if (m_tokens == first && Peek().Kind != TokenKind::End)
        Next();
    bool ended = false;
    while (Peek().Kind != TokenKind::End) {
        if (AtKeyword() && (Peek().LineStart || ended || (m_inMessage && IsName("SG_")) || AtSignal()))
            return;
        ended = IsMark(";");
        Next();
    }
}
// A statement keyword where an operand was expected, or the next line,
// ends the statement there, told by the statement's line, and the reader
// goes on at it.
void DbcParser::Expected(const std::string& what)
{
    const Token& token = Peek();
    if (token.Kind != TokenKind::End && token.LineStart) {
        m_cut = true;
        throw DbcFault(m_statementLine, what + " expected, the line ends");
    }
    m_cut = AtKeyword();
    if (token.Kind == TokenKind::End)
        throw DbcFault(m_lastLine, what + " expected, the end of the file found");
    throw DbcFault(m_cut ? m_statementLine : token.Line, what + " expected, " + Quoted(token.Value) + " found");
}
// An object's keyword ("CM_ SG_", "BA_ \"...\" BO_"): one that starts a
// line may start a statement of its own, where a statement broken after
// it before any text goes on.
void DbcParser::Object(const char* what)
{
    if (Peek().LineStart && !m_resume.Set)
        m_resume = {true, m_lexer.Here(), Peek(), m_tokens, m_lastLine, what};
    Next();
}
void DbcParser::Mark(const char* mark)
{
    if (!IsMark(mark))
        Expected(std::string("'") + mark + "'");
    Next();
}
std::string DbcParser::Name(const char* what)
{
    if (Peek().Kind != TokenKind::Name || AtKeyword())
        Expected(what);
    return Next().Value;
}
std::string DbcParser::Text(const char* what)
{
    if (Peek().Kind != TokenKind::Text)
        Expected(what);
    return Next().Value;
}
// A name, as a view of the file's bytes where it can be.
DbcText DbcParser::KeptName(const char* what)
{
    if (Peek().Kind != TokenKind::Name || AtKeyword())
        Expected(what);
    const Token token = Next();
    return token.Differs ? DbcText::Stored(m_store, token.Value) : DbcText::InFile(m_text.data() + token.Begin);
}
// A text, as a view of the file's bytes unless it differs from them.
DbcText DbcParser::Kept(const Token& token)
{
    if (token.Value.empty())
        return DbcText();
    if (token.Differs)
        return DbcText::Stored(m_store, token.Value);
    return DbcText::InFile(m_text.data() + token.Begin);
}
DbcText DbcParser::KeptText(const char* what)
{
    if (Peek().Kind != TokenKind::Text)
        Expected(what);
    return Kept(Next());
}
double DbcParser::Real(const char* what)
{
    if (Peek().Kind != TokenKind::Number)
        Expected(what);
    const Token token = Next();
    const std::string& text = token.Value;
    const char* begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        throw DbcFault(token.Line, Quoted(token.Value) + " is not a number (" + what + ")");
    // Printed with 11 digits, a larger one could round past the largest double.
    if (std::fabs(value) > 1e300)
        throw DbcFault(token.Line, Quoted(token.Value) + " is too large (" + what + ")");
    return value;
}
std::int64_t DbcParser::Whole(const char* what, std::int64_t minimum, std::int64_t maximum)
{
    if (Peek().Kind != TokenKind::Number)
        Expected(what);
    const Token token = Next();
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!ParseWhole(token.Value, negative, magnitude))
        throw DbcFault(token.Line, Quoted(token.Value) + " is not a whole number (" + what + ")");
    bool inside = negative ? magnitude <= (std::uint64_t(1) << 63) : magnitude <= std::uint64_t(INT64_MAX);
    std::int64_t value = 0;
    if (inside) {
        value = !negative                            ? static_cast<std::int64_t>(magnitude)
                : magnitude == (std::uint64_t(1) << 63) ? INT64_MIN
                                                        : -static_cast<std::int64_t>(magnitude);
        inside = value >= minimum && value <= maximum;
    }
    if (!inside)
        throw DbcFault(token.Line, std::string(what) + " " + DbcShownText(token.Value) + " is outside "
                                       + std::to_string(minimum) + " to " + std::to_string(maximum));
    return value;
}
// A raw value of 64 bits: -2^63 to 2^64 - 1, as its bits. Whole
// numbers written as reals ("3.0") are taken too.
std::uint64_t DbcParser::RawValue(const char* what)
{
    if (Peek().Kind != TokenKind::Number)
        Expected(what);
    const int line = Peek().Line;
    const std::string text = Peek().Value;
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (ParseWhole(text, negative, magnitude)) {
        Next();
        if (negative && magnitude > (std::uint64_t(1) << 63))
            throw DbcFault(line, std::string(what) + " " + DbcShownText(text) + " is outside the 64-bit raw values");
        return negative ? ~magnitude + 1 : magnitude;
    }
    const double real = Real(what);
    if (real != std::floor(real) || real < -9223372036854775808.0 || real >= 18446744073709551616.0)
        throw DbcFault(line, std::string(what) + " " + DbcShownText(text) + " is outside the 64-bit raw values");
    if (real < 0)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(real));
    return static_cast<std::uint64_t>(real);
}
// Past the end of a statement that ends with ';'.
void DbcParser::End()
{
    if (Peek().Kind == TokenKind::End) {
        CutShort("read as far as it goes");
        return;
    }
    Mark(";");
}
// Past a statement not read: to its ';', or to the next statement start.
void DbcParser::SkipStatement(const std::string& keyword)
{
    ++m_reading.Skipped[keyword];
    Next();
    SkipRest();
}
// To the end of the statement, strings and all; one that a statement
// or a signal cuts short before its ';' is told.
void DbcParser::SkipRest()
{
    while (Peek().Kind != TokenKind::End && !IsMark(";") && !AtStatement() && !AtSignal())
        Next();
    if (IsMark(";"))
        Next();
    else if (Peek().Kind == TokenKind::End)
        CutShort("statement skipped");
    else
        Expected("';'");
}

std::string DbcParser::LeftOut() const
{
    switch (m_left) {
    case Left::ReadPast:
        return "read past to the next statement";
    case Left::Message:
        return m_leftName.empty() ? "the message left out" : "message " + DbcShownText(m_leftName) + " left out";
    case Left::Signal:
        // A keyword alone on its line leaves no signal out.
        if (m_leftName.empty())
            return m_cut ? "statement skipped" : "the signal left out";
        return "signal " + DbcShownText(m_leftName) + " left out";
    case Left::Statement:
        break;
    }
    return "statement skipped";
}

} // namespace dbc
