#include "comms/dbc_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

enum class TokenKind { Name, Number, Text, Mark, End };

struct Token {
    TokenKind Kind = TokenKind::End;
    std::string Value;
    // Where it starts in the text: its first byte, the quote of a text.
    std::size_t Begin = 0;
    // A text with an escape in it, or one cut at the end of its line: its
    // value differs from its bytes.
    bool Differs = false;
    // A text whose quote is left open: it ends with its line.
    bool Unclosed = false;
    int Line = 0;
    // The line it ends on: a text's may be a later one.
    int EndLine = 0;
    // The first token of its line: statements begin there.
    bool LineStart = false;
    // At the very start of its line, not indented.
    bool ColumnZero = false;
};

// Ends the statement being read; caught once a statement.
struct DbcFault : std::runtime_error {
    DbcFault(int line, const std::string& what) : std::runtime_error("Line " + std::to_string(line) + ": " + what) {}
};

struct DbcCancelled {};

// --- Encodings: everything becomes UTF-8 before it is read.

void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the UTF-8 sequence at the text's position, 0 when none is.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        code = c & 0x1F;
        least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        code = c & 0x0F;
        least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        code = c & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t n = 1; n < length; ++n) {
        const auto next = static_cast<unsigned char>(text[at + n]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The UTF-8 sequences of more than one byte, and the bytes that start none.
struct Utf8Count {
    std::size_t Sequences = 0;
    std::size_t Faults = 0;
};

Utf8Count CountUtf8(const std::string& text)
{
    Utf8Count count;
    for (std::size_t at = 0; at < text.size();) {
        // Runs of plain ASCII, the bulk of any DBC file, eight bytes at a time.
        while (at + 8 <= text.size()) {
            std::uint64_t word = 0;
            for (int n = 0; n < 8; ++n)
                word |= std::uint64_t(static_cast<unsigned char>(text[at + n])) << (8 * n);
            if ((word & 0x8080808080808080ull) != 0)
                break;
            at += 8;
        }
        if (at >= text.size())
            break;
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0) {
            ++count.Faults;
            ++at;
        } else {
            count.Sequences += length > 1 ? 1 : 0;
            at += length;
        }
    }
    return count;
}

// UTF-8 with each byte that starts no sequence made U+FFFD, told line by line.
std::string MendUtf8(const std::string& text, std::vector<std::string>& warnings)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::string bytes;
    std::size_t faults = 0;
    int line = 1;
    const auto tell = [&] {
        if (faults > 0)
            warnings.push_back("Line " + std::to_string(line) + ": " + (faults == 1 ? "byte " : "bytes ") + bytes
                               + (faults == 1 ? " is" : " are") + " not UTF-8; read as \xEF\xBF\xBD");
        bytes.clear();
        faults = 0;
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(text[at]);
            bytes += std::string(faults == 0 ? "" : ", ") + "0x" + kHex[byte >> 4] + kHex[byte & 0xF];
            ++faults;
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        if (text[at] == '\n') {
            tell();
            ++line;
        }
        out.append(text, at, length);
        at += length;
    }
    tell();
    return out;
}

// Bytes 0x80 to 0x9F of Windows-1252; the five it leaves undefined keep
// their own code points, as the program's conversion does.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
            AppendUtf8(out, byte < 0xA0 ? kCp1252High[byte - 0x80] : byte);
    }
    return out;
}

std::string Utf16ToUtf8(const std::string& text, bool bigEndian, std::size_t first)
{
    std::string out;
    out.reserve(text.size() / 2);
    const auto unit = [&](std::size_t at) {
        const auto a = static_cast<unsigned char>(text[at]);
        const auto b = static_cast<unsigned char>(text[at + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t at = first; at + 1 < text.size(); at += 2) {
        std::uint32_t code = unit(at);
        if (code >= 0xD800 && code <= 0xDBFF && at + 3 < text.size()) {
            const std::uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        AppendUtf8(out, code);
    }
    return out;
}

// UTF-16 without its mark, told by its NUL bytes: the high bytes of the
// ASCII a DBC file is mostly made of. 0: none, 1: little-endian, 2: big-endian.
int Utf16ByNuls(const std::string& text)
{
    const std::size_t pairs = std::min<std::size_t>(text.size(), 64 * 1024) / 2;
    std::size_t even = 0;
    std::size_t odd = 0;
    for (std::size_t n = 0; n < pairs; ++n) {
        even += text[2 * n] == '\0' ? 1 : 0;
        odd += text[2 * n + 1] == '\0' ? 1 : 0;
    }
    if (2 * odd >= pairs && odd > 0 && 16 * even <= odd)
        return 1;
    if (2 * even >= pairs && even > 0 && 16 * odd <= even)
        return 2;
    return 0;
}

// The file's bytes as UTF-8 text, without a byte order mark. A file with
// any UTF-8 sequence of more than one byte is UTF-8, whatever bytes stray
// from it: a guess by their numbers would read its degree signs as two
// letters each, unwarned. Only a file without one is Windows-1252.
void DecodeDbcText(std::string& text, std::vector<std::string>& warnings)
{
    if (text.size() >= 2 && (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)) {
        text = Utf16ToUtf8(text, text[0] == '\xFE', 2);
        return;
    }
    if (const int utf16 = Utf16ByNuls(text)) {
        text = Utf16ToUtf8(text, utf16 == 2, 0);
        return;
    }
    const bool mark = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (mark)
        text.erase(0, 3);
    Utf8Count count = CountUtf8(text);
    count.Sequences += mark ? 1 : 0;
    if (count.Faults == 0)
        return;
    text = count.Sequences > 0 ? MendUtf8(text, warnings) : Cp1252ToUtf8(text);
}

// --- Tokens.

bool IsNameByte(unsigned char c) { return IsDbcNameByte(c); }

// A non-breaking space (U+00A0) parts tokens as a blank does: an editor
// may have put it for one.
bool IsNbsp(const std::string& text, std::size_t at)
{
    return text[at] == '\xC2' && at + 1 < text.size() && text[at + 1] == '\xA0';
}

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

// Whether every text of the file runs to the quote that closes it: its
// quotes pair as the reader meets them, none is left open at the end, and
// no text holds a message or a signal. Else a quote is stray, and a text
// ends with its line where its closing quote would fall past a line that
// starts a statement.
bool TextsPair(const std::string& text)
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
        if (HeldStatement(text, open + 1, close) != std::string::npos)
            return false;
        at = close + 1;
    }
}

// Progress is told, and a cancel looked for, once every this many bytes.
constexpr std::size_t kProgressStep = 256 * 1024;

// Reads one token at a time: a large file is never held twice.
class CDbcLexer {
public:
    CDbcLexer(const std::string& text, DbcReadProgress* progress)
        : m_text(text), m_progress(progress), m_textsPair(TextsPair(text))
    {
        if (m_progress != nullptr)
            m_progress->Total = text.size();
    }

    // Where it reads, to read again from there.
    struct Place {
        std::size_t At;
        int Line;
        bool LineStart;
        bool ColumnZero;
    };
    Place Here() const { return {m_at, m_line, m_lineStart, m_columnZero}; }
    bool TextsPairUp() const { return m_textsPair; }
    void Return(const Place& place)
    {
        m_at = place.At;
        m_line = place.Line;
        m_lineStart = place.LineStart;
        m_columnZero = place.ColumnZero;
    }

    Token Read()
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
            const std::size_t end = TextEnd(at, token.Unclosed);
            token.Differs = token.Unclosed;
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

private:
    // Where the text from the byte after its quote ends: at its closing
    // quote, over as many lines as it takes. In a file with a stray quote,
    // a text whose quote is left open ends with its line when no quote
    // follows or the next would close past a line a statement starts.
    std::size_t TextEnd(std::size_t at, bool& unclosed) const
    {
        const std::string& text = m_text;
        std::size_t lineEnd = text.size();
        for (std::size_t n = at; n < text.size(); ++n) {
            const char t = text[n];
            if (t == '"') {
                unclosed = false;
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
        return lineEnd;
    }

    const std::string& m_text;
    DbcReadProgress* m_progress;
    // Every quote of the file closes where it pairs.
    bool m_textsPair;
    std::size_t m_at = 0;
    std::size_t m_nextReport = 0;
    int m_line = 1;
    bool m_lineStart = true;
    bool m_columnZero = true;
};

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

// The frame formats by their numbers, as the usual enumeration lists them;
// a frame format defined as INT takes these numbers.
std::string FrameFormatName(const DbcAttributeValue& value)
{
    if (value.Type != DbcInteger)
        return value.Text;
    switch (value.Integer) {
    case 0:
        return "StandardCAN";
    case 1:
        return "ExtendedCAN";
    case 3:
        return "J1939PG";
    case 14:
        return "StandardCAN_FD";
    case 15:
        return "ExtendedCAN_FD";
    default:
        return std::string();
    }
}

bool IsFdFormat(std::string_view format) { return format.find("_FD") != std::string_view::npos; }

struct PendingDefault {
    bool IsText = false;
    std::string Text;
    std::int64_t Integer = 0;
};

class CDbcParser {
public:
    // The texts it reads are views into the store's file where they can be.
    CDbcParser(DbcTextStore& store, DbcReadProgress* progress, DbcReading& reading)
        : m_lexer(store.File, progress), m_reading(reading), m_store(store), m_text(store.File)
    {
        CountStatements(m_text);
    }

    void Run()
    {
        m_token = m_lexer.Read();
        while (Peek().Kind != TokenKind::End) {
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
                    // Broken after an object's keyword that starts a line:
                    // the statement ended with the line before it.
                    what = "Line " + std::to_string(m_statementLine) + ": " + m_resume.What
                           + " expected, the line ends";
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
                // A broken line among a message's signals leaves the message
                // open for what follows it.
                if (m_endsMessage && m_cut && m_inMessage)
                    TakeUpAgain();
                // Else it ends before the next statement is looked for: no
                // SG_ that stands mid-line is then its signal.
                if (m_endsMessage)
                    EndMessage();
                Resync(first);
            }
            if (m_endsMessage)
                EndMessage();
        }
        EndMessage();
        Finish();
    }

    // The fault of the first statement that could not be read.
    const std::string& FirstFault() const { return m_firstFault; }

private:
    // The messages and the signals of each, counted from the lines that
    // begin with their keywords, so that every list is made once at its
    // size: a list grown by doubling holds up to twice what it needs.
    void CountStatements(const std::string& text)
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
        m_reading.Database.Messages.reserve(messages);
        m_index.reserve(messages);
    }

    const Token& Peek() const { return m_token; }
    Token Next()
    {
        Token token = std::move(m_token);
        m_token = token.Kind == TokenKind::End ? token : m_lexer.Read();
        ++m_tokens;
        m_lastLine = token.EndLine;
        if (token.Kind == TokenKind::Text)
            PassText(token);
        return token;
    }
    void PassText(const Token& text)
    {
        // Past a text, the statement is what it began as: no text is read twice.
        m_resume.Set = false;
        if (text.Unclosed)
            m_reading.Warnings.push_back("Line " + std::to_string(text.Line)
                                         + ": the quote that opens here is not closed; the text ends with its line");
        if (!m_lexer.TextsPairUp())
            TellHeld(text);
    }
    // A text in a file with a stray quote may take in a message or a
    // signal, which it names.
    void TellHeld(const Token& text)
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
    void CutShort(const char* what)
    {
        m_reading.Warnings.push_back("Line " + std::to_string(m_statementLine)
                                     + ": the file ends inside this statement; " + what);
    }
    // Marks are one character each.
    bool IsMark(const char* mark) const
    {
        return Peek().Kind == TokenKind::Mark && Peek().Value.size() == 1 && Peek().Value[0] == mark[0];
    }
    bool IsName(const char* name) const { return Peek().Kind == TokenKind::Name && Peek().Value == name; }
    bool AtKeyword() const { return Peek().Kind == TokenKind::Name && IsKeyword(Peek().Value); }
    bool AtStatement() const { return Peek().LineStart && AtKeyword(); }
    // A signal's line, wherever it stands.
    bool AtSignal() const { return IsName("SG_") && StartsMessageOrSignal(m_text, Peek().Begin); }
    // On to the next statement: the keyword the statement was cut at, a
    // keyword at the start of a line or after a ';', and the next signal
    // wherever it stands (among a message's signals, any SG_).
    void Resync(std::size_t first)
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
    [[noreturn]] void Expected(const std::string& what)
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
    void Object(const char* what)
    {
        if (Peek().LineStart && !m_resume.Set)
            m_resume = {true, m_lexer.Here(), Peek(), m_tokens, m_lastLine, what};
        Next();
    }
    void Mark(const char* mark)
    {
        if (!IsMark(mark))
            Expected(std::string("'") + mark + "'");
        Next();
    }
    std::string Name(const char* what)
    {
        if (Peek().Kind != TokenKind::Name || AtKeyword())
            Expected(what);
        return Next().Value;
    }
    std::string Text(const char* what)
    {
        if (Peek().Kind != TokenKind::Text)
            Expected(what);
        return Next().Value;
    }
    // A name, as a view of the file's bytes where it can be.
    DbcText KeptName(const char* what)
    {
        if (Peek().Kind != TokenKind::Name || AtKeyword())
            Expected(what);
        const Token token = Next();
        return token.Differs ? DbcText::Stored(m_store, token.Value) : DbcText::InFile(m_text.data() + token.Begin);
    }
    // A text, as a view of the file's bytes unless it differs from them.
    DbcText Kept(const Token& token)
    {
        if (token.Value.empty())
            return DbcText();
        if (token.Differs)
            return DbcText::Stored(m_store, token.Value);
        return DbcText::InFile(m_text.data() + token.Begin);
    }
    DbcText KeptText(const char* what)
    {
        if (Peek().Kind != TokenKind::Text)
            Expected(what);
        return Kept(Next());
    }
    // A list of texts stored once however many signals have it: most
    // signals of a file share a few lists of receivers.
    DbcTexts KeptTexts(const std::vector<std::string_view>& texts)
    {
        if (texts.empty())
            return DbcTexts();
        const std::string block = DbcTexts::Block(texts);
        const auto found = m_lists.find(block);
        if (found != m_lists.end())
            return DbcTexts::Stored(found->data());
        const char* kept = m_store.Keep(block);
        m_lists.emplace(kept, block.size());
        return DbcTexts::Stored(kept);
    }
    double Real(const char* what)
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
    std::int64_t Whole(const char* what, std::int64_t minimum, std::int64_t maximum)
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
    std::uint64_t RawValue(const char* what)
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
    void End()
    {
        if (Peek().Kind == TokenKind::End) {
            CutShort("read as far as it goes");
            return;
        }
        Mark(";");
    }
    // Past a statement not read: to its ';', or to the next statement start.
    void SkipStatement(const std::string& keyword)
    {
        ++m_reading.Skipped[keyword];
        Next();
        SkipRest();
    }
    // To the end of the statement, strings and all; one that a statement
    // or a signal cuts short before its ';' is told.
    void SkipRest()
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

    void Statement()
    {
        const std::string keyword = Peek().Value;
        const bool known = IsKeyword(keyword);
        if (keyword == "BO_")
            EndMessage();
        else
            m_endsMessage = known && keyword != "SG_";
        if (keyword == "VERSION") {
            Next();
            m_reading.Database.Version = Text("the version text");
        } else if (keyword == "NS_") {
            // The symbol list: indented names up to the next statement,
            // which starts its line unindented.
            Next();
            if (IsMark(":"))
                Next();
            else if (Peek().LineStart)
                Expected("':'");
            while (Peek().Kind != TokenKind::End) {
                const std::string& value = Peek().Value;
                if (Peek().ColumnZero
                    && (Peek().Kind != TokenKind::Name || value == "BS_" || value == "BU_" || value == "BO_"
                        || value == "VAL_TABLE_"))
                    break;
                // A statement's line ends it wherever it stands.
                if (Peek().LineStart && !HoldsWordsAlone(m_text, Peek().Begin))
                    break;
                Next();
            }
        } else if (keyword == "BS_") {
            const int line = Next().Line;
            if (!IsMark(":") && Peek().LineStart)
                Expected("':'");
            while (Peek().Kind != TokenKind::End && Peek().Line == line)
                Next();
        } else if (keyword == "BU_") {
            Nodes();
        } else if (keyword == "BO_") {
            Message();
        } else if (keyword == "SG_") {
            Signal();
        } else if (keyword == "CM_") {
            Comment();
        } else if (keyword == "BA_DEF_") {
            AttributeDefinition();
        } else if (keyword == "BA_DEF_DEF_") {
            AttributeDefault();
        } else if (keyword == "BA_") {
            Attribute();
        } else if (keyword == "VAL_") {
            Values();
        } else if (keyword == "SIG_VALTYPE_") {
            ValueType();
        } else if (keyword == "SG_MUL_VAL_") {
            ExtendedMultiplexing();
        } else if (known) {
            SkipStatement(keyword);
        } else {
            UnknownWord();
        }
    }

    // A word that is no keyword: read past to the next statement, which
    // among a message's signals may be the next SG_. One that heads a
    // message ("B_ 12 Name:") is a message left out, so that its signals
    // are named and not taken for the last message's.
    [[noreturn]] void UnknownWord()
    {
        const Token word = Next();
        const std::string fault = Quoted(word.Value) + " is not a DBC keyword";
        m_left = Left::ReadPast;
        if (Peek().Kind == TokenKind::Number && !Peek().LineStart) {
            Next();
            if (Peek().Kind == TokenKind::Name && !Peek().LineStart && !AtKeyword()) {
                const std::string name = Next().Value;
                if (IsMark(":")) {
                    EndMessage();
                    m_inMessage = true;
                    m_messageSeen = true;
                    m_left = Left::Message;
                    m_leftName = name;
                }
            }
        }
        throw DbcFault(word.Line, fault);
    }

    // The names up to the next statement, on as many lines as they take.
    void Nodes()
    {
        Next();
        Mark(":");
        while (Peek().Kind == TokenKind::Name && !AtKeyword()) {
            std::string name = Next().Value;
            if (m_nodes.emplace(name, m_reading.Database.Nodes.size()).second)
                m_reading.Database.Nodes.push_back({std::move(name), std::string()});
        }
    }

    void Message()
    {
        const Token keyword = Next();
        const int line = keyword.Line;
        m_messageBegin = keyword.Begin;
        m_messageLine = line;
        const std::size_t counted = m_messageStatements < m_signalCounts.size() ? m_signalCounts[m_messageStatements] : 0;
        ++m_messageStatements;
        m_messageSeen = true;
        m_inMessage = true;
        m_current = kNone;
        m_left = Left::Message;
        m_leftName.clear();
        const auto id = static_cast<std::uint32_t>(Whole("the message identifier", 0, 0xFFFFFFFFll));
        DbcMessage message;
        message.Id = id;
        message.Name = KeptName("the message name");
        m_leftName = message.Name.Str();
        Mark(":");
        message.Length = static_cast<std::uint8_t>(Whole("the message length", 0, kDbcMaxLength));
        if (Peek().Kind == TokenKind::Name && Peek().Line == line && !AtKeyword())
            message.Transmitter = KeptName("the transmitter");
        const std::uint32_t raw = id & ~kDbcExtendedFlag;
        // The pseudo message of the signals of no message, by its name or by
        // its identifier with or without the extended flag.
        if (message.Name == kDbcIndependentSignals || raw == 0x40000000u) {
            m_reading.Notes.push_back("Line " + std::to_string(line) + ": " + DbcShownText(message.Name)
                                      + " holds signals of no message; left out");
            m_dropped = {&m_reading.Notes, m_reading.Notes.size() - 1, 0};
            return;
        }
        // Without the flag, an identifier above 11 bits is taken as extended.
        if (raw > 0x1FFFFFFF)
            throw DbcFault(line, "message identifier " + std::to_string(id) + " is not a CAN identifier");
        const auto [other, added] = m_messages.emplace(id, m_reading.Database.Messages.size());
        if (!added) {
            m_reading.Notes.push_back("Line " + std::to_string(line) + ": message " + DbcShownText(message.Name)
                                      + " repeats the identifier of message "
                                      + DbcShownText(m_reading.Database.Messages[other->second].Name)
                                      + "; left out");
            m_dropped = {&m_reading.Notes, m_reading.Notes.size() - 1, 0};
            return;
        }
        message.Signals.reserve(counted);
        m_reading.Database.Messages.push_back(std::move(message));
        m_index.emplace_back();
        m_current = m_reading.Database.Messages.size() - 1;
    }

    void Signal()
    {
        const int line = Next().Line;
        m_left = Left::Signal;
        m_leftName.clear();
        DbcSignal signal;
        const int nameLine = Peek().Line;
        const bool nameStored = Peek().Differs;
        signal.Name = KeptName("the signal name");
        m_leftName = signal.Name.Str();
        if (Peek().Kind == TokenKind::Name && !AtKeyword()) {
            const std::string mux = Peek().Value;
            Next();
            std::size_t at = 0;
            if (!mux.empty() && mux.front() == 'm') {
                std::int64_t value = 0;
                const char* end = mux.data() + mux.size();
                const char* last = end;
                if (mux.back() == 'M') {
                    signal.EditDetails().Multiplexor = true;
                    last = end - 1;
                }
                const auto result = std::from_chars(mux.data() + 1, last, value);
                if (result.ec != std::errc() || result.ptr != last || value < 0)
                    throw DbcFault(line, Quoted(mux) + " is not a multiplexer mark");
                signal.EditDetails().MultiplexValue = value;
                at = mux.size();
            } else if (mux == "M") {
                signal.EditDetails().Multiplexor = true;
                at = 1;
            }
            if (at != mux.size())
                throw DbcFault(line, Quoted(mux) + " is not a multiplexer mark");
        }
        Mark(":");
        signal.StartBit = static_cast<std::uint16_t>(Whole("the start bit", 0, 8 * kDbcMaxLength - 1));
        Mark("|");
        signal.Length = static_cast<std::uint8_t>(Whole("the signal length", 1, 64));
        Mark("@");
        // The order digit, then its sign as a mark of its own.
        if (Peek().Kind != TokenKind::Number)
            Expected("the byte order");
        const std::string order = Next().Value;
        if (order != "0" && order != "1")
            throw DbcFault(line, Quoted(order) + " is not a byte order (0 or 1)");
        if (!IsMark("+") && !IsMark("-"))
            Expected("'+' or '-'");
        signal.Signed = Next().Value[0] == '-';
        signal.ByteOrder = static_cast<std::uint8_t>(order[0] - '0');
        Mark("(");
        signal.Factor = Real("the factor");
        Mark(",");
        signal.Offset = Real("the offset");
        Mark(")");
        Mark("[");
        signal.Minimum = Real("the minimum");
        Mark("|");
        signal.Maximum = Real("the maximum");
        Mark("]");
        signal.Unit = KeptText("the unit");
        // Receivers up to the line's end or the next statement; a list that
        // ends in a comma goes on on the next line.
        m_receivers.clear();
        bool more = false;
        while (Peek().Kind == TokenKind::Name && (more || !Peek().LineStart) && !AtKeyword()) {
            const Token receiver = Next();
            m_receivers.emplace_back(m_text.data() + receiver.Begin, receiver.Value.size());
            more = IsMark(",");
            if (more)
                Next();
        }
        if (more && Peek().Kind == TokenKind::End)
            CutShort("read as far as it goes");
        signal.Receivers = KeptTexts(m_receivers);
        if (m_current == kNone) {
            if (!m_messageSeen)
                throw DbcFault(line, "signal " + DbcShownText(signal.Name) + " comes before any message");
            Dropped(line, signal.Name);
            return;
        }
        std::vector<DbcSignal>& signals = m_reading.Database.Messages[m_current].Signals;
        if (nameLine != line || nameStored)
            m_signalLines.emplace_back(static_cast<std::uint32_t>(signals.size()), line);
        signals.push_back(std::move(signal));
        m_index[m_current].clear();
    }

    // A signal of no message read: named in the note or warning of the
    // message left out, or in one of its own after a message's end.
    void Dropped(int line, const DbcText& name)
    {
        if (m_dropped.List == nullptr) {
            m_reading.Warnings.push_back("Line " + std::to_string(line)
                                         + ": SG_ outside any message; signals left out: ");
            m_dropped = {&m_reading.Warnings, m_reading.Warnings.size() - 1, 1};
            m_reading.Warnings.back() += DbcShownText(name);
            return;
        }
        std::string& told = (*m_dropped.List)[m_dropped.At];
        told += m_dropped.Count++ == 0 ? ", with its signals " : ", ";
        told += DbcShownText(name);
    }

    void EndMessage()
    {
        RemoveRepeats(m_current);
        m_current = kNone;
        m_inMessage = false;
        m_dropped = {};
        m_endsMessage = false;
    }
    // The message goes on after a statement cut short among its signals;
    // its repeats are left out once it ends.
    void TakeUpAgain()
    {
        if (m_current != m_reopened) {
            ForgetNames();
            m_reopened = m_current;
        }
        m_endsMessage = false;
    }

    void ForgetNames()
    {
        std::unordered_map<std::string_view, std::uint32_t>().swap(m_names);
        m_namesHeld = 0;
        m_reopened = kNone;
    }

    // The repeats among the last message's signals are left out: found
    // once the message ends, by sorting, so a message of many signals
    // costs no more than its length.
    void RemoveRepeats(std::size_t current)
    {
        if (current == m_reopened)
            ForgetNames();
        if (current == kNone || m_reading.Database.Messages[current].Signals.empty()) {
            m_signalLines.clear();
            return;
        }
        DbcMessage& message = m_reading.Database.Messages[current];
        std::vector<std::uint32_t> order(message.Signals.size());
        for (std::uint32_t n = 0; n < order.size(); ++n)
            order[n] = n;
        // Ties in their order in the file, as a stable sort would leave
        // them, without its buffer.
        std::sort(order.begin(), order.end(), [&message](std::uint32_t a, std::uint32_t b) {
            const int compared = DbcText::Compare(message.Signals[a].Name, message.Signals[b].Name);
            return compared < 0 || (compared == 0 && a < b);
        });
        std::vector<bool> repeat(order.size(), false);
        bool any = false;
        for (std::size_t n = 1; n < order.size(); ++n) {
            if (message.Signals[order[n]].Name == message.Signals[order[n - 1]].Name) {
                repeat[order[n]] = true;
                any = true;
            }
        }
        if (any) {
            // A signal's line is its name's, counted on from the message's,
            // unless its keyword stood on a line before.
            std::size_t at = m_messageBegin;
            int line = m_messageLine;
            auto other = m_signalLines.begin();
            std::size_t kept = 0;
            for (std::size_t n = 0; n < message.Signals.size(); ++n) {
                if (!repeat[n]) {
                    if (kept != n)
                        message.Signals[kept] = std::move(message.Signals[n]);
                    ++kept;
                    continue;
                }
                while (other != m_signalLines.end() && other->first < n)
                    ++other;
                int signalLine = line;
                if (other != m_signalLines.end() && other->first == n) {
                    signalLine = other->second;
                } else {
                    const auto name = static_cast<std::size_t>(message.Signals[n].Name.View().data() - m_text.data());
                    line += static_cast<int>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(at),
                                                        m_text.begin() + static_cast<std::ptrdiff_t>(name), '\n'));
                    at = name;
                    signalLine = line;
                }
                m_reading.Notes.push_back("Line " + std::to_string(signalLine) + ": signal "
                                          + DbcShownText(message.Signals[n].Name) + " appears twice in message "
                                          + DbcShownText(message.Name) + "; left out");
            }
            message.Signals.erase(message.Signals.begin() + static_cast<std::ptrdiff_t>(kept), message.Signals.end());
        }
        m_signalLines.clear();
    }

    DbcMessage* FindMessage(std::uint32_t id)
    {
        const auto found = m_messages.find(id);
        return found == m_messages.end() ? nullptr : &m_reading.Database.Messages[found->second];
    }
    DbcSignal* FindSignal(DbcMessage* message, const std::string& name)
    {
        if (message == nullptr)
            return nullptr;
        const std::size_t m = static_cast<std::size_t>(message - m_reading.Database.Messages.data());
        // A message taken up again may grow between look-ups: its names are
        // kept by hash till it ends, so that none costs a sort.
        if (m == m_reopened) {
            for (; m_namesHeld < message->Signals.size(); ++m_namesHeld)
                m_names.emplace(message->Signals[m_namesHeld].Name.View(), static_cast<std::uint32_t>(m_namesHeld));
            const auto found = m_names.find(std::string_view(name));
            return found == m_names.end() ? nullptr : &message->Signals[found->second];
        }
        // The message's signals by name, made on the first look-up.
        std::vector<std::uint32_t>& index = m_index[m];
        if (index.size() != message->Signals.size()) {
            index.resize(message->Signals.size());
            for (std::uint32_t n = 0; n < index.size(); ++n)
                index[n] = n;
            // A name twice finds its first, the one kept when the message ends.
            std::sort(index.begin(), index.end(), [message](std::uint32_t a, std::uint32_t b) {
                const int compared = DbcText::Compare(message->Signals[a].Name, message->Signals[b].Name);
                return compared < 0 || (compared == 0 && a < b);
            });
        }
        const auto found = std::lower_bound(index.begin(), index.end(), std::string_view(name),
                                            [message](std::uint32_t a, std::string_view n) {
                                                return message->Signals[a].Name.View() < n;
                                            });
        if (found == index.end() || message->Signals[*found].Name != name)
            return nullptr;
        return &message->Signals[*found];
    }
    std::uint32_t MessageId() { return static_cast<std::uint32_t>(Whole("the message identifier", 0, 0xFFFFFFFFll)); }

    void Comment()
    {
        Next();
        if (IsName("BO_")) {
            Object("the comment");
            DbcMessage* message = FindMessage(MessageId());
            DbcText text = KeptText("the comment");
            if (message != nullptr)
                message->Comment = std::move(text);
        } else if (IsName("SG_")) {
            Object("the comment");
            DbcMessage* message = FindMessage(MessageId());
            const std::string name = Name("the signal name");
            DbcSignal* signal = FindSignal(message, name);
            DbcText text = KeptText("the comment");
            if (signal != nullptr)
                signal->EditDetails().Comment = std::move(text);
        } else if (IsName("BU_")) {
            Object("the comment");
            const std::string name = Name("the node name");
            std::string text = Text("the comment");
            const auto found = m_nodes.find(name);
            if (found != m_nodes.end())
                m_reading.Database.Nodes[found->second].Comment = std::move(text);
        } else if (IsName("EV_")) {
            Object("the comment");
            Name("the name");
            Text("the comment");
            ++m_reading.Skipped["CM_ EV_"];
        } else {
            Text("the comment");
            ++m_reading.Skipped["CM_"];
        }
        End();
    }

    static bool IsTaken(DbcObjectKind object, const std::string& name)
    {
        if (object == DbcMessageObject)
            return name == kDbcCycleTimeAttribute || name == kDbcFrameFormatAttribute || name == kDbcMessageLongName;
        if (object == DbcSignalObject)
            return name == kDbcSignalLongName;
        if (object == DbcNodeObject)
            return name == kDbcNodeLongName;
        return false;
    }

    void AttributeDefinition()
    {
        Next();
        DbcAttributeDefinition definition;
        definition.Object = DbcNetwork;
        if (IsName("BU_") || IsName("BO_") || IsName("SG_") || IsName("EV_")) {
            const std::string object = Peek().Value;
            Object("the attribute name");
            if (object == "EV_") {
                ++m_reading.Skipped["BA_DEF_ EV_"];
                SkipRest();
                return;
            }
            definition.Object = object == "BU_" ? DbcNodeObject : object == "BO_" ? DbcMessageObject : DbcSignalObject;
        }
        definition.Name = Text("the attribute name");
        const std::string type = Name("the attribute type");
        if (!IsTaken(definition.Object, definition.Name)) {
            ++m_reading.Skipped["BA_DEF_"];
            SkipRest();
            return;
        }
        if (type == "ENUM") {
            definition.Type = DbcEnumeration;
            while (Peek().Kind == TokenKind::Text) {
                definition.Values.push_back(Next().Value);
                if (IsMark(","))
                    Next();
            }
        } else if (type == "INT" || type == "HEX") {
            definition.Type = DbcInteger;
            definition.Minimum = static_cast<std::int32_t>(Whole("the minimum", INT32_MIN, INT32_MAX));
            definition.Maximum = static_cast<std::int32_t>(Whole("the maximum", INT32_MIN, INT32_MAX));
        } else if (type == "STRING") {
            definition.Type = DbcString;
        } else {
            SkipRest();
            ++m_reading.Skipped["BA_DEF_ " + definition.Name + " " + type];
            return;
        }
        End();
        m_definitions[Key(definition.Object, definition.Name)] = m_reading.Database.AttributeDefinitions.size();
        m_reading.Database.AttributeDefinitions.push_back(std::move(definition));
    }
    static std::string Key(DbcObjectKind object, const std::string& name)
    {
        return std::to_string(static_cast<int>(object)) + " " + name;
    }
    DbcAttributeDefinition* Definition(DbcObjectKind object, const std::string& name)
    {
        const auto found = m_definitions.find(Key(object, name));
        return found == m_definitions.end() ? nullptr : &m_reading.Database.AttributeDefinitions[found->second];
    }

    // Kept until the end: a default may come before its definition.
    void AttributeDefault()
    {
        Next();
        const std::string name = Text("the attribute name");
        PendingDefault value;
        if (Peek().Kind == TokenKind::Text) {
            value.IsText = true;
            value.Text = Next().Value;
        } else if (Peek().Kind == TokenKind::Number) {
            value.Integer = Whole("the default value", INT32_MIN, INT32_MAX);
        } else {
            Expected("the default value");
        }
        End();
        if (name == kDbcCycleTimeAttribute || name == kDbcFrameFormatAttribute)
            m_defaults[name] = std::move(value);
        else
            ++m_reading.Skipped["BA_DEF_DEF_"];
    }

    void Attribute()
    {
        Next();
        const int line = Peek().Line;
        const std::string name = Text("the attribute name");
        DbcObjectKind object = DbcNetwork;
        if (IsName("BO_"))
            object = DbcMessageObject;
        else if (IsName("SG_"))
            object = DbcSignalObject;
        else if (IsName("BU_"))
            object = DbcNodeObject;
        const DbcAttributeDefinition* definition = Definition(object, name);
        if (object == DbcNetwork || definition == nullptr) {
            ++m_reading.Skipped["BA_"];
            SkipRest();
            return;
        }
        Object("the attribute value");
        DbcMessage* message = nullptr;
        std::string target;
        if (object == DbcMessageObject || object == DbcSignalObject)
            message = FindMessage(MessageId());
        if (object == DbcSignalObject || object == DbcNodeObject)
            target = Name("the name");
        DbcAttribute attribute;
        attribute.Name = name;
        attribute.Value.Type = definition->Type;
        if (Peek().Kind == TokenKind::Text) {
            attribute.Value.Text = Next().Value;
            if (definition->Type == DbcInteger)
                throw DbcFault(line, "attribute " + DbcShownText(name) + " needs a whole number");
        } else {
            if (definition->Type == DbcString)
                Expected("a text");
            const std::int64_t value = Whole("the attribute value", INT32_MIN, INT32_MAX);
            attribute.Value.Integer = static_cast<std::int32_t>(value);
            // A frame format by number reads as the one by name.
            if (name == kDbcFrameFormatAttribute)
                attribute.Value.Text = FrameFormatName(attribute.Value);
            if (definition->Type == DbcEnumeration) {
                if (value < 0 || value >= static_cast<std::int64_t>(definition->Values.size()))
                    throw DbcFault(line, "attribute " + DbcShownText(name) + " has no value " + std::to_string(value));
                attribute.Value.Text = definition->Values[static_cast<std::size_t>(value)];
            }
        }
        End();
        if (object == DbcMessageObject && message != nullptr) {
            if (name == kDbcMessageLongName) {
                if (IsDbcName(attribute.Value.Text))
                    message->Name = DbcText::Stored(m_store, attribute.Value.Text);
                return;
            }
            for (DbcAttribute& own : message->Attributes) {
                if (own.Name == name) {
                    own = std::move(attribute);
                    return;
                }
            }
            message->Attributes.push_back(std::move(attribute));
        } else if (object == DbcSignalObject && message != nullptr && !attribute.Value.Text.empty()) {
            m_signalLongNames.push_back({static_cast<std::size_t>(message - m_reading.Database.Messages.data()),
                                         target, attribute.Value.Text});
        } else if (object == DbcNodeObject && IsDbcName(attribute.Value.Text)) {
            m_nodeLongNames[target] = attribute.Value.Text;
        }
    }

    void Values()
    {
        Next();
        if (Peek().Kind != TokenKind::Number) {
            if (AtKeyword())
                Expected("the message identifier");
            ++m_reading.Skipped["VAL_ (environment variables)"];
            SkipRest();
            return;
        }
        DbcMessage* message = FindMessage(MessageId());
        const std::string name = Name("the signal name");
        std::vector<std::pair<std::uint64_t, DbcText>> table;
        while (Peek().Kind == TokenKind::Number) {
            const std::uint64_t value = RawValue("the table value");
            table.emplace_back(value, KeptText("the value's text"));
        }
        End();
        if (DbcSignal* signal = FindSignal(message, name))
            signal->EditDetails().ValueTable = std::move(table);
    }

    void ValueType()
    {
        Next();
        DbcMessage* message = FindMessage(MessageId());
        const std::string name = Name("the signal name");
        if (IsMark(":"))
            Next();
        const auto type = static_cast<int>(Whole("the value type", 0, 3));
        End();
        if (DbcSignal* signal = FindSignal(message, name))
            signal->EditDetails().ValueType = type;
    }

    // SG_MUL_VAL_ <message> <signal> <selector> <low>-<high>, ... ;
    void ExtendedMultiplexing()
    {
        Next();
        DbcMessage* message = FindMessage(MessageId());
        const std::string name = Name("the signal name");
        DbcText selector = KeptName("the multiplexer signal name");
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
        while (Peek().Kind == TokenKind::Number) {
            const Token low = Next();
            std::string highText;
            if (IsMark("-")) {
                Next();
                if (Peek().Kind != TokenKind::Number)
                    Expected("the range's end");
                highText = Next().Value;
            } else if (Peek().Kind == TokenKind::Number && Peek().Value[0] == '-') {
                // "0-3" reads as the numbers 0 and -3.
                highText = Next().Value.substr(1);
            } else {
                Expected("'-'");
            }
            bool negative = false;
            std::uint64_t from = 0;
            std::uint64_t to = 0;
            if (!ParseWhole(low.Value, negative, from) || negative || !ParseWhole(highText, negative, to) || negative
                || to < from)
                throw DbcFault(low.Line, Quoted(low.Value + "-" + highText) + " is not a range of selector values");
            ranges.emplace_back(from, to);
            if (IsMark(","))
                Next();
        }
        End();
        if (DbcSignal* signal = FindSignal(message, name)) {
            DbcSignalDetails& details = signal->EditDetails();
            details.MultiplexerName = std::move(selector);
            details.MultiplexRanges = std::move(ranges);
        }
    }

    // What the file gives for every object without its own value.
    void Finish()
    {
        DbcDatabase& database = m_reading.Database;
        std::string defaultFormat;
        for (const auto& [key, value] : m_defaults) {
            // A structured binding cannot be captured by every compiler the project builds with.
            const std::string& name = key;
            DbcAttributeDefinition* definition = Definition(DbcMessageObject, name);
            if (definition == nullptr)
                continue;
            DbcAttributeValue fill;
            fill.Type = definition->Type;
            if (definition->Type == DbcInteger) {
                if (value.IsText)
                    continue;
                fill.Integer = static_cast<std::int32_t>(value.Integer);
            } else if (definition->Type == DbcEnumeration) {
                // The default is the value's text, or its number in the list.
                std::size_t index = definition->Values.size();
                if (value.IsText) {
                    index = static_cast<std::size_t>(
                        std::find(definition->Values.begin(), definition->Values.end(), value.Text)
                        - definition->Values.begin());
                } else if (value.Integer >= 0) {
                    index = static_cast<std::size_t>(value.Integer);
                }
                if (index >= definition->Values.size())
                    continue;
                fill.Integer = static_cast<std::int32_t>(index);
                fill.Text = definition->Values[index];
            } else {
                fill.Text = value.Text;
            }
            definition->DefaultInteger = fill.Integer;
            definition->DefaultText = fill.Text;
            // The frame format's default tells only what the identifier
            // leaves open: whether the frame is CAN FD (below).
            if (name == kDbcFrameFormatAttribute) {
                defaultFormat = FrameFormatName(fill);
                continue;
            }
            for (DbcMessage& message : database.Messages) {
                const bool own = std::any_of(message.Attributes.begin(), message.Attributes.end(),
                                             [&name](const DbcAttribute& a) { return a.Name == name; });
                if (!own)
                    message.Attributes.push_back({name, fill});
            }
        }
        for (DbcMessage& message : database.Messages) {
            const std::string* own = DbcFrameFormat(message);
            message.Fd = message.Length > 8 || IsFdFormat(own != nullptr ? *own : defaultFormat);
        }
        // Every signal is found by its short name before any is renamed, and
        // a long name is taken only where it is a name no other signal of
        // the message has.
        struct Rename {
            std::size_t Message;
            DbcSignal* Signal;
            const std::string* LongName;
        };
        std::vector<Rename> renames;
        for (const SignalLongName& long_ : m_signalLongNames)
            if (DbcSignal* signal = FindSignal(&database.Messages[long_.Message], long_.Name))
                renames.push_back({long_.Message, signal, &long_.LongName});
        std::unordered_map<std::size_t, std::unordered_set<std::string>> namesOf;
        for (const Rename& rename : renames) {
            if (!IsDbcName(*rename.LongName))
                continue;
            auto [names, fresh] = namesOf.try_emplace(rename.Message);
            if (fresh)
                for (const DbcSignal& other : database.Messages[rename.Message].Signals)
                    names->second.insert(other.Name.Str());
            if (names->second.insert(*rename.LongName).second)
                rename.Signal->Name = DbcText::Stored(m_store, *rename.LongName);
        }
        if (!m_nodeLongNames.empty()) {
            const auto renamed = [this](std::string_view name) -> const std::string* {
                const auto found = m_nodeLongNames.find(std::string(name));
                return found == m_nodeLongNames.end() ? nullptr : &found->second;
            };
            for (DbcNode& node : database.Nodes)
                if (const std::string* name = renamed(node.Name))
                    node.Name = *name;
            for (DbcMessage& message : database.Messages) {
                if (const std::string* name = renamed(message.Transmitter))
                    message.Transmitter = DbcText::Stored(m_store, *name);
                for (DbcSignal& signal : message.Signals) {
                    bool any = false;
                    m_receivers.clear();
                    for (const std::string_view receiver : signal.Receivers) {
                        const std::string* name = renamed(receiver);
                        any = any || name != nullptr;
                        m_receivers.push_back(name != nullptr ? std::string_view(*name) : receiver);
                    }
                    if (any)
                        signal.Receivers = KeptTexts(m_receivers);
                }
            }
        }
    }

    struct SignalLongName {
        std::size_t Message;
        std::string Name;
        std::string LongName;
    };

    CDbcLexer m_lexer;
    Token m_token;
    std::size_t m_tokens = 0;
    DbcReading& m_reading;
    std::string m_firstFault;
    // What a fault in the statement being read leaves out: told only when
    // there is a fault, as most statements have none.
    enum class Left { Statement, ReadPast, Message, Signal };
    Left m_left = Left::Statement;
    std::string m_leftName;
    std::string LeftOut() const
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
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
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
    // The message last taken up again, and its first signals by name.
    std::size_t m_reopened = kNone;
    std::unordered_map<std::string_view, std::uint32_t> m_names;
    std::size_t m_namesHeld = 0;
    // The statement was cut short at a keyword or a line, where the reader
    // goes on.
    bool m_cut = false;
    // The first object's keyword of the statement that starts a line.
    struct Resume {
        bool Set = false;
        CDbcLexer::Place Place {};
        Token Keyword;
        std::size_t Tokens = 0;
        int LastLine = 0;
        const char* What = "";
    };
    Resume m_resume;
    // The line the last token read ends on.
    int m_lastLine = 1;
    int m_statementLine = 0;
    // Where it starts, for the lines of the notes on repeats; and its
    // signals whose names stand on a line after their keywords' or are not
    // views of the file, by position, with their keywords' lines.
    std::size_t m_messageBegin = 0;
    int m_messageLine = 0;
    std::vector<std::pair<std::uint32_t, int>> m_signalLines;
    bool m_messageSeen = false;
    std::unordered_map<std::uint32_t, std::size_t> m_messages;
    // Per message: its signals' positions in name order, once looked up.
    std::vector<std::vector<std::uint32_t>> m_index;
    // The signal lines after each BO_ line, and the BO_ statements read.
    std::vector<std::uint32_t> m_signalCounts;
    std::size_t m_messageStatements = 0;
    std::unordered_map<std::string, std::size_t> m_nodes;
    std::unordered_map<std::string, std::size_t> m_definitions;
    std::map<std::string, PendingDefault> m_defaults;
    std::vector<SignalLongName> m_signalLongNames;
    std::unordered_map<std::string, std::string> m_nodeLongNames;
    DbcTextStore& m_store;
    const std::string& m_text;
    // The lists of texts stored, by their blocks' bytes.
    std::unordered_set<std::string_view> m_lists;
    std::vector<std::string_view> m_receivers;
};

} // namespace

bool IsDbcKeyword(std::string_view word) { return IsKeyword(word); }

DbcReading ReadDbcText(std::string text, DbcReadProgress* progress)
{
    DbcReading reading;
    try {
        // The texts read point into the store: it takes the bytes before
        // anything views them, and goes with the database.
        auto store = std::make_shared<DbcTextStore>();
        store->File = std::move(text);
        DecodeDbcText(store->File, reading.Warnings);
        reading.Database.Store = store;
        CDbcParser parser(*store, progress, reading);
        parser.Run();
        // Faults and nothing read: the file is refused for its first fault.
        if (reading.Database.Messages.empty() && !parser.FirstFault().empty()) {
            const std::string error = parser.FirstFault();
            reading = DbcReading();
            reading.Error = error;
        }
    } catch (const DbcCancelled&) {
        reading = DbcReading();
        reading.Cancelled = true;
    }
    if (progress != nullptr)
        progress->Done = progress->Total.load();
    return reading;
}

std::int32_t DbcCycleTime(const DbcMessage& message)
{
    for (const DbcAttribute& attribute : message.Attributes)
        if (attribute.Name == kDbcCycleTimeAttribute && attribute.Value.Type == DbcInteger)
            return attribute.Value.Integer;
    return 0;
}

const std::string* DbcFrameFormat(const DbcMessage& message)
{
    for (const DbcAttribute& attribute : message.Attributes)
        if (attribute.Name == kDbcFrameFormatAttribute)
            return &attribute.Value.Text;
    return nullptr;
}

bool IsDbcExtended(const DbcMessage& message)
{
    if ((message.Id & kDbcExtendedFlag) != 0 || DbcRawId(message) > 0x7FF)
        return true;
    const std::string* format = DbcFrameFormat(message);
    return format != nullptr && format->find("Extended") != std::string::npos;
}

bool IsDbcFd(const DbcMessage& message) { return message.Fd || message.Length > 8; }

std::string DbcShownText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}
