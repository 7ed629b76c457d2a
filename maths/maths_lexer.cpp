/*
 * Splits the expression text into tokens for the grammar, one per call. Each call skips white
 * space, measures every rule against the text at the current position, takes the longest match,
 * and records the token's text and extent before returning its code. The input, position, stop
 * flag and token record are process-wide, so MathsLexerStart must run before the first token is
 * read, and starting another text abandons the current one. The parser object receives each
 * token's extent as well, which lets a later error point at the token read last.
 */
#include "maths/maths_lexer.h"

#include "maths/math_error_dictionary.h"
#include "maths/maths_parser.h"

#include <cstring>

namespace {

std::string g_input;
std::size_t g_position = 0;
bool g_stopped = false;
// Overwritten by each new token, so a caller that needs an earlier one must copy it before reading
// on.
CParseToken g_token;

bool IsLetter(unsigned char c)
{
    // ASCII only and independent of the locale: an accented byte is no letter and is accepted only
    // inside quotes or brackets.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsWhiteSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Length of the literal when the text starts with it, else 0.
std::size_t Literal(const char* at, const char* literal)
{
    const std::size_t n = std::strlen(literal);
    return std::strncmp(at, literal, n) == 0 ? n : 0;
}

// Returns the longest alternative that matches, so the order of the arguments does not matter.
// Spellings are exact: "GT" and "gt" match, while "Gt" is left to the identifier rule.
std::size_t Either(const char* at, const char* a, const char* b, const char* c = nullptr)
{
    std::size_t best = Literal(at, a);
    if (std::size_t n = Literal(at, b); n > best)
        best = n;
    if (c != nullptr)
        if (std::size_t n = Literal(at, c); n > best)
            best = n;
    return best;
}

std::size_t Digits(const char* at)
{
    std::size_t n = 0;
    while (IsDigit(static_cast<unsigned char>(at[n])))
        ++n;
    return n;
}

std::size_t Decimal(const char* at)
{
    // The whole part may be empty but the fraction may not: ".5" gives 2 and "3.5" gives 3, while
    // "3." gives 0 and is then read as an integer followed by a dot.
    const std::size_t whole = Digits(at);
    if (at[whole] != '.')
        return 0;
    const std::size_t fraction = Digits(at + whole + 1);
    return fraction == 0 ? 0 : whole + 1 + fraction;
}

std::size_t Identifier(const char* at)
{
    const auto first = static_cast<unsigned char>(at[0]);
    if (!IsLetter(first) && first != '_')
        return 0;
    std::size_t n = 1;
    for (;;) {
        const auto c = static_cast<unsigned char>(at[n]);
        if (!IsLetter(c) && !IsDigit(c) && c != '_')
            break;
        ++n;
    }
    return n;
}

// Opening character, anything but the closing one, the closing one.
std::size_t Enclosed(const char* at, char open, char close)
{
    if (at[0] != open)
        return 0;
    // The search starts behind the opening character because both ends may be the same quote.
    // Without a closing character the result is 0, which leaves "[" to the plain bracket rule.
    const char* end = std::strchr(at + 1, close);
    return end == nullptr ? 0 : static_cast<std::size_t>(end - at) + 1;
}

std::size_t OpenChannelName(const char* at)
{
    // Matches only when no second quote follows anywhere, and then takes the whole rest of the
    // input as the name, spaces and operators included.
    if (at[0] != '\'' || std::strchr(at + 1, '\'') != nullptr)
        return 0;
    return std::strlen(at);
}

// The order is significant: it breaks ties between matches of equal length and indexes
// kTokenOfRule. Keywords must stay ahead of RULE_IDENTIFIER, or "and" would be read as a name, and
// RULE_UNKNOWN must stay last.
enum ERule {
    RULE_MUL = 1, RULE_DIV, RULE_PLUS, RULE_MINUS, RULE_GT, RULE_GE, RULE_LT, RULE_LE, RULE_EQ,
    RULE_NE, RULE_AND, RULE_OR, RULE_NOT, RULE_BAND, RULE_BOR, RULE_XOR, RULE_BNOT, RULE_POWER,
    RULE_LPAREN, RULE_RPAREN, RULE_COMMA, RULE_COLON, RULE_DOT, RULE_LBRACKET, RULE_RISE,
    RULE_FALL, RULE_INTEGER, RULE_DECIMAL, RULE_IDENTIFIER, RULE_CONSTANT_NAME,
    RULE_CHANNEL_NAME, RULE_OPEN_CHANNEL_NAME, RULE_UNITS, RULE_UNKNOWN,
};

std::size_t MatchLength(int rule, const char* at)
{
    switch (rule) {
    case RULE_MUL: return Literal(at, "*");
    case RULE_DIV: return Literal(at, "/");
    case RULE_PLUS: return Literal(at, "+");
    case RULE_MINUS: return Literal(at, "-");
    case RULE_GT: return Either(at, ">", "GT", "gt");
    case RULE_GE: return Either(at, ">=", "GTE", "gte");
    case RULE_LT: return Either(at, "<", "LT", "lt");
    case RULE_LE: return Either(at, "<=", "LTE", "lte");
    case RULE_EQ: return Either(at, "==", "EQ", "eq");
    case RULE_NE: return Either(at, "!=", "NEQ", "neq");
    case RULE_AND: return Either(at, "&&", "AND", "and");
    case RULE_OR: return Either(at, "||", "OR", "or");
    case RULE_NOT: return Either(at, "!", "NOT", "not");
    case RULE_BAND: return Either(at, "&", "BAND", "band");
    case RULE_BOR: return Either(at, "|", "BOR", "bor");
    case RULE_XOR: return Either(at, "XOR", "xor");
    case RULE_BNOT: return Either(at, "~", "BNOT", "bnot");
    case RULE_POWER: return Literal(at, "^");
    case RULE_LPAREN: return Literal(at, "(");
    case RULE_RPAREN: return Literal(at, ")");
    case RULE_COMMA: return Literal(at, ",");
    case RULE_COLON: return Literal(at, ":");
    case RULE_DOT: return Literal(at, ".");
    case RULE_LBRACKET: return Literal(at, "[");
    case RULE_RISE: return Either(at, "RISE", "rise");
    case RULE_FALL: return Either(at, "FALL", "fall");
    case RULE_INTEGER: return Digits(at);
    case RULE_DECIMAL: return Decimal(at);
    case RULE_IDENTIFIER: return Identifier(at);
    case RULE_CONSTANT_NAME: return Enclosed(at, '"', '"');
    case RULE_CHANNEL_NAME: return Enclosed(at, '\'', '\'');
    case RULE_OPEN_CHANNEL_NAME: return OpenChannelName(at);
    case RULE_UNITS: return Enclosed(at, '[', ']');
    // Claims one character of whatever is there, so it wins only when no other rule matches.
    case RULE_UNKNOWN: return at[0] != 0 && at[0] != '\n' ? 1 : 0;
    }
    return 0;
}

// Indexed by ERule, so both lists must change together. RISE and FALL share one code and can be
// told apart only by the token text. The assertion below checks the number of entries, not their
// order.
const int kTokenOfRule[] = {
    0,          TOK_MUL,     TOK_DIV,      TOK_PLUS,  TOK_MINUS,   TOK_GT,    TOK_GE,
    TOK_LT,     TOK_LE,      TOK_EQ,       TOK_NE,    TOK_AND,     TOK_OR,    TOK_NOT,
    TOK_BAND,   TOK_BOR,     TOK_XOR,      TOK_BNOT,  TOK_POWER,   TOK_LPAREN, TOK_RPAREN,
    TOK_COMMA,  TOK_COLON,   TOK_DOT,      TOK_LBRACKET, TOK_EDGE, TOK_EDGE,  TOK_INTEGER,
    TOK_DECIMAL, TOK_IDENTIFIER, TOK_CONSTANT_NAME, TOK_CHANNEL_NAME, TOK_OPEN_CHANNEL_NAME,
    TOK_UNITS,  0,
};
static_assert(sizeof(kTokenOfRule) / sizeof(kTokenOfRule[0]) == RULE_UNKNOWN + 1);

} // namespace

void MathsLexerStart(const std::string& text)
{
    // Going through c_str drops everything from an embedded zero byte on, which the
    // zero-terminated scans in the matchers rely on.
    g_input.assign(text.c_str());
    g_position = 0;
    g_stopped = false;
}

const CParseToken& MathsLexerToken()
{
    return g_token;
}

int MathsLexer()
{
    if (g_stopped)
        return TOK_END;
    while (g_position < g_input.size() && IsWhiteSpace(static_cast<unsigned char>(g_input[g_position])))
        ++g_position;
    // The token record and the error extent are left alone here, so an error at the end of the
    // text still points at the last real token.
    if (g_position >= g_input.size()) {
        g_stopped = true;
        return TOK_END;
    }

    // Longest match; on a tie the rule listed first wins.
    const char* at = g_input.c_str() + g_position;
    int rule = 0;
    std::size_t length = 0;
    for (int candidate = RULE_MUL; candidate <= RULE_UNKNOWN; ++candidate) {
        const std::size_t n = MatchLength(candidate, at);
        // Strictly greater keeps the earlier rule on a tie. For "gte", RULE_GT matches 2
        // characters, RULE_GE 3 and RULE_IDENTIFIER 3, so RULE_GE stays; for "gtx" the identifier
        // wins with 3 against 2.
        if (n > length) {
            length = n;
            rule = candidate;
        }
    }

    CMathsParser& parser = *CSingleton<CMathsParser>::Instance();
    const std::string lexeme(at, length);
    const int position = static_cast<int>(g_position);
    // The length is at least 1 here, since white space and the end are already dealt with and
    // RULE_UNKNOWN takes any other character. Each call therefore moves forward.
    g_position += length;

    switch (rule) {
    case RULE_IDENTIFIER:
        parser.SetTrimmedToken(g_token, lexeme.c_str(), position);
        break;
    case RULE_CONSTANT_NAME:
        parser.SetTrimmedToken(g_token, lexeme.c_str(), position);
        StripEnclosingChar(g_token.text, '"');
        break;
    case RULE_CHANNEL_NAME:
    case RULE_UNITS:
        // The extent is taken from the full lexeme before the delimiters are removed: 'Speed' at
        // position 4 keeps length 7 while its text becomes Speed. An empty pair such as [] gives
        // an empty text.
        parser.SetToken(g_token, lexeme.c_str(), position);
        g_token.SetText(lexeme.substr(1, length - 2));
        break;
    case RULE_OPEN_CHANNEL_NAME:
        parser.SetToken(g_token, lexeme.c_str(), position);
        g_token.SetText(lexeme.substr(1));
        break;
    case RULE_UNKNOWN:
        // The token is set first so that the error extent marks the offending character. The
        // parser is flagged before AddError, which makes errors added later in this parse carry
        // the same message.
        parser.SetToken(g_token, lexeme.c_str(), position);
        parser.SetUnknownCharacter();
        parser.AddError(MATHERR_UNKNOWN_CHARACTERS);
        // The rest of the text is not read.
        g_stopped = true;
        return TOK_END;
    default:
        parser.SetToken(g_token, lexeme.c_str(), position);
        break;
    }
    return kTokenOfRule[rule];
}
