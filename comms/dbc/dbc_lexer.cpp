#include "comms/dbc/dbc_lexer.h"

#include <algorithm>
#include <unordered_set>

namespace dbc {

namespace {

bool IsNameByte(unsigned char c) { return IsDbcNameByte(c); }

bool IsNumberStart(const std::string& text, std::size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= '0' && c <= '9')
        return true;
    if ((c == '-' || c == '+' || c == '.') && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        return (next >= '0' && next <= '9') || (c != '.' && next == '.');
    }
    return false;
}

const std::unordered_set<std::string_view>& Keywords()
{
    static const std::unordered_set<std::string_view> keywords = {
        "VERSION", "NS_", "BS_", "BU_", "BO_", "SG_", "CM_", "BA_DEF_", "BA_DEF_DEF_", "BA_", "VAL_",
        "SIG_VALTYPE_", "VAL_TABLE_", "BO_TX_BU_", "EV_", "ENVVAR_DATA_", "SGTYPE_", "SIG_GROUP_",
        "BA_DEF_REL_", "BA_REL_", "BA_DEF_DEF_REL_", "BU_SG_REL_", "BU_EV_REL_", "BU_BO_REL_", "SG_MUL_VAL_",
        "CAT_DEF_", "CAT_", "FILTER", "EV_DATA_", "SIG_TYPE_REF_", "SGTYPE_VAL_", "BA_DEF_SGTYPE_",
        "BA_SGTYPE_", "SIGTYPE_VALTYPE_", "NS_DESC_"};
    return keywords;
}

} // namespace

// Keywords are capitals and underscores: most names are told apart by
// their first bytes, without a look-up.
bool IsKeyword(std::string_view word)
{
    for (const char c : word)
        if (!((c >= 'A' && c <= 'Z') || c == '_'))
            return false;
    return Keywords().count(word) != 0;
}

std::size_t SkipBlanks(const std::string& text, std::size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || IsNbsp(text, at)))
        at += text[at] == '\xC2' ? 2 : 1;
    return at;
}

std::string_view WordAt(const std::string& text, std::size_t at)
{
    const std::size_t begin = at;
    while (at < text.size() && IsDbcNameByte(static_cast<unsigned char>(text[at])) && !IsNbsp(text, at))
        ++at;
    return {text.data() + begin, at - begin};
}

// A text the reader would read back as one name, no keyword: a long name
// that is not one is not taken.
bool IsDbcName(std::string_view text)
{
    if (text.empty() || (text[0] >= '0' && text[0] <= '9') || text.find("\xC2\xA0") != std::string_view::npos)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return IsNameByte(static_cast<unsigned char>(c)); })
           && !IsKeyword(text);
}

// A line a statement starts: a keyword first on it.
bool StartsStatement(const std::string& text, std::size_t at)
{
    return IsKeyword(WordAt(text, SkipBlanks(text, at)));
}

// A line that starts a message ("BO_ 256 Engine:") or a signal
// ("SG_ Rpm :", "SG_ Gear m1 :").
bool StartsMessageOrSignal(const std::string& text, std::size_t at)
{
    at = SkipBlanks(text, at);
    const std::string_view keyword = WordAt(text, at);
    if (keyword != "BO_" && keyword != "SG_")
        return false;
    at = SkipBlanks(text, at + keyword.size());
    if (keyword == "BO_") {
        const std::size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        if (at == digits)
            return false;
        at = SkipBlanks(text, at);
    }
    for (int names = keyword == "SG_" ? 2 : 1; names > 0; --names) {
        const std::string_view name = WordAt(text, at);
        if (name.empty() || (name[0] >= '0' && name[0] <= '9') || IsKeyword(name))
            return false;
        at = SkipBlanks(text, at + name.size());
        if (at < text.size() && text[at] == ':')
            return true;
    }
    return false;
}

// A line of words alone, as the symbol list's are: a statement's holds a
// number, a text or a mark.
bool HoldsWordsAlone(const std::string& text, std::size_t at)
{
    for (; at < text.size() && text[at] != '\n'; ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '/' && at + 1 < text.size() && text[at + 1] == '/')
            return true;
        if (!IsDbcNameByte(c) && c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}

// Where the first message or signal held in the text's bytes from at to
// end starts: at their start, or after a blank or a line break. npos when
// none is.
std::size_t HeldStatement(const std::string& text, std::size_t at, std::size_t end)
{
    const std::string_view part(text.data() + at, end - at);
    for (std::size_t mark = part.find('_'); mark != std::string_view::npos; mark = part.find('_', mark + 1)) {
        if (mark < 2 || (part.compare(mark - 2, 3, "SG_") != 0 && part.compare(mark - 2, 3, "BO_") != 0))
            continue;
        const std::size_t word = at + mark - 2;
        const char before = word == at ? ' ' : text[word - 1];
        if ((before == ' ' || before == '\t' || before == '\n' || before == '\r' || before == '\xA0')
            && StartsMessageOrSignal(text, word))
            return word;
    }
    return std::string::npos;
}

namespace {

// Blanks, then a ';', then blanks to the line's end: where a statement ends.
bool EndsStatement(const std::string& text, std::size_t at)
{
    at = SkipBlanks(text, at);
    if (at >= text.size() || text[at] != ';')
        return false;
    at = SkipBlanks(text, at + 1);
    return at >= text.size() || text[at] == '\n' || text[at] == '\r';
}

// A line the text from open to close takes in that starts with a keyword
// and reads as a statement of its own: the text is one a stray quote opened.
bool TakesInAStatement(const std::string& text, std::size_t open, std::size_t close, LineCheck readsAlone)
{
    if (readsAlone == nullptr)
        return false;
    for (std::size_t line = text.find('\n', open); line < close; line = text.find('\n', line + 1)) {
        if (!StartsStatement(text, line + 1))
            continue;
        const std::size_t end = std::min(text.find('\n', line + 1), text.size());
        if (readsAlone(std::string_view(text).substr(line + 1, end - line - 1)))
            return true;
    }
    return false;
}

} // namespace

bool TextsPair(const std::string& text, LineCheck readsAlone)
{
    std::size_t at = 0;
    std::size_t slash = text.find('/');
    for (;;) {
        const std::size_t open = text.find('"', at);
        // A "//" comment before the quote hides the rest of its line.
        if (slash < at)
            slash = text.find('/', at);
        while (slash < open && text[slash + 1] != '/')
            slash = text.find('/', slash + 1);
        if (slash < open) {
            at = text.find('\n', slash);
            if (at == std::string::npos)
                return true;
            continue;
        }
        if (open == std::string::npos)
            return true;
        // The closing quote: one after an odd run of backslashes is escaped.
        std::size_t close = open;
        for (;;) {
            close = text.find('"', close + 1);
            if (close == std::string::npos)
                return false;
            std::size_t before = close;
            while (before > open + 1 && text[before - 1] == '\\')
                --before;
            if ((close - before) % 2 == 0)
                break;
        }
        const bool oneLine = text.find('\n', open) > close;
        // A text on a line of its own statement that ends with it quotes
        // what it holds, a signal's definition say; one that does not may
        // have run on over a signal a missing quote left open.
        if (!(oneLine && EndsStatement(text, close + 1)) && HeldStatement(text, open + 1, close) != std::string::npos)
            return false;
        if (!oneLine && TakesInAStatement(text, open, close, readsAlone))
            return false;
        at = close + 1;
    }
}

DbcLexer::DbcLexer(const std::string& text, DbcReadProgress* progress) : DbcLexer(text, progress, TextsPair(text)) {}

DbcLexer::DbcLexer(const std::string& text, DbcReadProgress* progress, bool textsPair)
    : m_text(text), m_progress(progress), m_textsPair(textsPair)
{
    if (m_progress != nullptr)
        m_progress->Total = text.size();
}

Token DbcLexer::Read()
{
    const std::string& text = m_text;
    std::size_t& at = m_at;
    if (m_progress != nullptr && at >= m_nextReport) {
        m_progress->Done = at;
        m_nextReport = at + kProgressStep;
        if (m_progress->Cancel)
            throw DbcCancelled();
    }
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '\n') {
            ++m_line;
            m_lineStart = true;
            m_columnZero = true;
            ++at;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || (c == 0xC2 && IsNbsp(text, at))) {
            m_columnZero = false;
            at += c == 0xC2 ? 2 : 1;
            continue;
        }
        if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
            while (at < text.size() && text[at] != '\n')
                ++at;
            continue;
        }
        break;
    }
    Token token;
    token.Line = m_line;
    token.LineStart = m_lineStart;
    token.ColumnZero = m_lineStart && m_columnZero;
    m_lineStart = false;
    m_columnZero = false;
    if (at >= text.size()) {
        token.LineStart = true;
        token.EndLine = m_line;
        return token;
    }
    const auto c = static_cast<unsigned char>(text[at]);
    token.Begin = at;
    if (c == '"') {
        token.Kind = TokenKind::Text;
        ++at;
        const std::size_t end = TextEnd(at, token.Unclosed, token.HoldsQuote);
        token.Differs = token.Unclosed || token.HoldsQuote;
        while (at < end) {
            const char t = text[at++];
            // An escaped quote or backslash stands for itself.
            if (t == '\\' && at < end && (text[at] == '"' || text[at] == '\\')) {
                token.Differs = true;
                token.Value += text[at++];
                continue;
            }
            if (t == '\n')
                ++m_line;
            token.Value += t;
        }
        if (token.Unclosed) {
            if (!token.Value.empty() && token.Value.back() == '\r')
                token.Value.pop_back();
        } else {
            ++at;
        }
    } else if (IsNumberStart(text, at)) {
        token.Kind = TokenKind::Number;
        const std::size_t begin = at;
        ++at;
        while (at < text.size()) {
            const auto n = static_cast<unsigned char>(text[at]);
            const bool exponentSign = (n == '-' || n == '+') && (text[at - 1] == 'e' || text[at - 1] == 'E');
            if (!((n >= '0' && n <= '9') || n == '.' || n == 'e' || n == 'E' || n == 'x' || n == 'X'
                  || (n >= 'a' && n <= 'f') || (n >= 'A' && n <= 'F') || exponentSign))
                break;
            ++at;
        }
        token.Value = text.substr(begin, at - begin);
    } else if (IsNameByte(c)) {
        token.Kind = TokenKind::Name;
        const std::size_t begin = at;
        while (at < text.size()) {
            const auto n = static_cast<unsigned char>(text[at]);
            if (!IsNameByte(n) || (n == 0xC2 && IsNbsp(text, at)))
                break;
            ++at;
        }
        token.Value = text.substr(begin, at - begin);
        // A view of the file would run on over the space's bytes.
        token.Differs = at < text.size() && IsNbsp(text, at);
    } else {
        token.Kind = TokenKind::Mark;
        token.Value = std::string(1, static_cast<char>(c));
        ++at;
    }
    token.EndLine = m_line;
    return token;
}

// Where the text from the byte after its quote ends: at its closing
// quote, over as many lines as it takes. In a file with a stray quote,
// a text whose quote is left open ends with its line when no quote
// follows or the next would close past a line a statement starts.
std::size_t DbcLexer::TextEnd(std::size_t at, bool& unclosed, bool& holdsQuote) const
{
    const std::string& text = m_text;
    std::size_t lineEnd = text.size();
    for (std::size_t n = at; n < text.size(); ++n) {
        const char t = text[n];
        if (t == '"') {
            unclosed = false;
            holdsQuote = false;
            if (!m_textsPair && lineEnd == text.size()) {
                const std::size_t last = LastQuoteOfStatement(n + 1);
                if (last != std::string::npos) {
                    holdsQuote = true;
                    return last;
                }
            }
            return n;
        }
        if (t == '\\' && n + 1 < text.size() && (text[n + 1] == '"' || text[n + 1] == '\\')) {
            ++n;
        } else if (t == '\n' && !m_textsPair) {
            lineEnd = std::min(lineEnd, n);
            if (StartsStatement(text, n + 1))
                break;
        }
    }
    unclosed = true;
    holdsQuote = false;
    return lineEnd;
}

// The one quote the rest of the line holds from at on, when the statement's
// ';' follows it; npos when there is none, or more than one.
std::size_t DbcLexer::LastQuoteOfStatement(std::size_t at) const
{
    const std::string& text = m_text;
    std::size_t quote = std::string::npos;
    for (std::size_t n = at; n < text.size() && text[n] != '\n'; ++n) {
        if (text[n] == '\\' && n + 1 < text.size() && (text[n + 1] == '"' || text[n + 1] == '\\')) {
            ++n;
        } else if (text[n] == '"') {
            if (quote != std::string::npos)
                return std::string::npos;
            quote = n;
        }
    }
    return quote != std::string::npos && EndsStatement(text, quote + 1) ? quote : std::string::npos;
}

} // namespace dbc
