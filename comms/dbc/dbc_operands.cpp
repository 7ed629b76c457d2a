#include "comms/dbc/dbc_operands.h"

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

DbcOperands::DbcOperands(DbcTextStore& store, DbcReadProgress* progress, DbcReading& reading, bool textsPair)
    : m_lexer(store.File, progress, textsPair), m_reading(reading), m_store(store), m_text(store.File)
{
}

std::size_t DbcOperands::BeginStatement()
{
    m_statementLine = Peek().Line;
    m_cut = false;
    m_resume.Set = false;
    return m_tokens;
}

bool DbcOperands::TakeBackToObject(std::string& what)
{
    if (!m_resume.Set)
        return false;
    what = "Line " + std::to_string(m_statementLine) + ": " + m_resume.What + " expected, the line ends";
    m_lexer.Return(m_resume.Place);
    m_token = std::move(m_resume.Keyword);
    m_tokens = m_resume.Tokens;
    m_lastLine = m_resume.LastLine;
    m_cut = true;
    return true;
}

Token DbcOperands::Next()
{
    Token token = std::move(m_token);
    m_token = token.Kind == TokenKind::End ? token : m_lexer.Read();
    ++m_tokens;
    m_lastLine = token.EndLine;
    if (token.Kind == TokenKind::Text)
        PassText(token);
    return token;
}
void DbcOperands::PassText(const Token& text)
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
void DbcOperands::TellHeld(const Token& text)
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
void DbcOperands::CutShort(const char* what)
{
    m_reading.Warnings.push_back("Line " + std::to_string(m_statementLine)
                                 + ": the file ends inside this statement; " + what);
}
// A signal's line, wherever it stands.
bool DbcOperands::AtSignal() const { return IsName("SG_") && StartsMessageOrSignal(m_text, Peek().Begin); }
// On to the next statement: the keyword the statement was cut at, a
// keyword at the start of a line or after a ';', and the next signal
// wherever it stands (among a message's signals, any SG_).
void DbcOperands::Resync(std::size_t first, bool inMessage)
{
    if (m_cut && m_tokens != first)
        return;
    if (m_tokens == first && Peek().Kind != TokenKind::End)
        Next();
    bool ended = false;
    while (Peek().Kind != TokenKind::End) {
        if (AtKeyword() && (Peek().LineStart || ended || (inMessage && IsName("SG_")) || AtSignal()))
            return;
        ended = IsMark(";");
        Next();
    }
}
// A statement keyword where an operand was expected, or the next line,
// ends the statement there, told by the statement's line, and the reader
// goes on at it.
void DbcOperands::Expected(const std::string& what)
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
void DbcOperands::Object(const char* what)
{
    if (Peek().LineStart && !m_resume.Set)
        m_resume = {true, m_lexer.Here(), Peek(), m_tokens, m_lastLine, what};
    Next();
}
void DbcOperands::Mark(const char* mark)
{
    if (!IsMark(mark))
        Expected(std::string("'") + mark + "'");
    Next();
}
std::string DbcOperands::Name(const char* what)
{
    if (Peek().Kind != TokenKind::Name || AtKeyword())
        Expected(what);
    return Next().Value;
}
std::string DbcOperands::Text(const char* what)
{
    if (Peek().Kind != TokenKind::Text)
        Expected(what);
    return Next().Value;
}
// A name, as a view of the file's bytes where it can be.
DbcText DbcOperands::KeptName(const char* what)
{
    if (Peek().Kind != TokenKind::Name || AtKeyword())
        Expected(what);
    const Token token = Next();
    return token.Differs ? DbcText::Stored(m_store, token.Value) : DbcText::InFile(m_text.data() + token.Begin);
}
// A text, as a view of the file's bytes unless it differs from them.
DbcText DbcOperands::Kept(const Token& token)
{
    if (token.Value.empty())
        return DbcText();
    if (token.Differs)
        return DbcText::Stored(m_store, token.Value);
    return DbcText::InFile(m_text.data() + token.Begin);
}
DbcText DbcOperands::KeptText(const char* what)
{
    if (Peek().Kind != TokenKind::Text)
        Expected(what);
    return Kept(Next());
}
double DbcOperands::Real(const char* what)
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
std::int64_t DbcOperands::Whole(const char* what, std::int64_t minimum, std::int64_t maximum)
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
std::uint64_t DbcOperands::RawValue(const char* what)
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
void DbcOperands::End()
{
    if (Peek().Kind == TokenKind::End) {
        CutShort("read as far as it goes");
        return;
    }
    Mark(";");
}
// Past a statement not read: to its ';', or to the next statement start.
void DbcOperands::SkipStatement(const std::string& keyword)
{
    ++m_reading.Skipped[keyword];
    Next();
    SkipRest();
}
// To the end of the statement, strings and all; one that a statement
// or a signal cuts short before its ';' is told.
void DbcOperands::SkipRest()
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

} // namespace dbc
