#pragma once

#include "comms/dbc_reader.h"

#include <cstddef>
#include <string>
#include <string_view>

// The DBC text as tokens, one at a time, so that a large file is never held
// twice; and the looks at a line the reader takes before it reads it.

namespace dbc {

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
    // A text that holds a stray quote of its own, read as a character.
    bool HoldsQuote = false;
    int Line = 0;
    // The line it ends on: a text's may be a later one.
    int EndLine = 0;
    // The first token of its line: statements begin there.
    bool LineStart = false;
    // At the very start of its line, not indented.
    bool ColumnZero = false;
};

// Thrown by a read the watcher cancelled.
struct DbcCancelled {};

// A non-breaking space (U+00A0) parts tokens as a blank does: an editor
// may have put it for one.
inline bool IsNbsp(const std::string& text, std::size_t at)
{
    return text[at] == '\xC2' && at + 1 < text.size() && text[at + 1] == '\xA0';
}

// One of the file's statement keywords.
bool IsKeyword(std::string_view word);
// Past blanks and non-breaking spaces, not line ends.
std::size_t SkipBlanks(const std::string& text, std::size_t at);
// The name bytes from at on.
std::string_view WordAt(const std::string& text, std::size_t at);
// A text the reader would read back as one name, no keyword.
bool IsDbcName(std::string_view text);
// A line a statement starts: a keyword first on it.
bool StartsStatement(const std::string& text, std::size_t at);
// A line that starts a message ("BO_ 256 Engine:") or a signal
// ("SG_ Rpm :", "SG_ Gear m1 :").
bool StartsMessageOrSignal(const std::string& text, std::size_t at);
// A line of words alone, as the symbol list's are.
bool HoldsWordsAlone(const std::string& text, std::size_t at);
// Where the first message or signal held in the text's bytes from at to
// end starts; npos when none is.
std::size_t HeldStatement(const std::string& text, std::size_t at, std::size_t end);
// Whether a line, read alone, is one whole statement.
using LineCheck = bool (*)(std::string_view line);
// Whether every text of the file runs to the quote that closes it: its
// quotes pair as the reader meets them, none is left open at the end, no
// text that runs on past its statement holds a message or a signal, and no
// text takes in a line that readsAlone finds a statement of its own. Else a
// quote is stray (a unit's left open, an inch mark typed in a comment), and
// the lexer reads the file's texts as told below.
bool TextsPair(const std::string& text, LineCheck readsAlone = nullptr);

// Progress is told, and a cancel looked for, once every this many bytes.
inline constexpr std::size_t kProgressStep = 256 * 1024;

// In a file with a stray quote, a text whose quote is left open ends with
// its line where no quote follows or its closing quote would fall past a
// line that starts a statement; and one whose closing quote is followed on
// its line by one more quote and the statement's ';' runs to that quote,
// the one between taken as a character (a hand-typed inch mark).
class DbcLexer {
public:
    // Texts pair when textsPair says so; by TextsPair(text) alone without it.
    DbcLexer(const std::string& text, DbcReadProgress* progress);
    DbcLexer(const std::string& text, DbcReadProgress* progress, bool textsPair);

    // Where it reads, to read again from there.
    struct Place {
        std::size_t At;
        int Line;
        bool LineStart;
        bool ColumnZero;
    };
    Place Here() const { return {m_at, m_line, m_lineStart, m_columnZero}; }
    // No quote of the file is stray: texts run to their closing quotes.
    bool TextsPairUp() const { return m_textsPair; }
    void Return(const Place& place)
    {
        m_at = place.At;
        m_line = place.Line;
        m_lineStart = place.LineStart;
        m_columnZero = place.ColumnZero;
    }

    // The next token; an End one at the end of the text, and from then on.
    Token Read();

private:
    std::size_t TextEnd(std::size_t at, bool& unclosed, bool& holdsQuote) const;
    std::size_t LastQuoteOfStatement(std::size_t at) const;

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

} // namespace dbc
