#include "comms/dbc_reader.h"

#include <charconv>
#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

enum class TokenKind { Name, Number, Text, Mark, End };

struct Token {
    TokenKind Kind = TokenKind::End;
    std::string Value;
    int Line = 0;
    // Nothing but the line's start before it: statements begin there.
    bool LineStart = false;
};

// Stops the reading; caught once, at the top.
struct DbcFault : std::runtime_error {
    DbcFault(int line, const std::string& what) : std::runtime_error("Line " + std::to_string(line) + ": " + what) {}
};

bool IsNameByte(unsigned char c)
{
    // Bytes above 127 are taken as letters: names are 8-bit texts.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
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

// Reads one token at a time: a large file is never held twice.
class CDbcLexer {
public:
    explicit CDbcLexer(const std::string& text) : m_text(text) {}

    Token Read()
    {
        const std::string& text = m_text;
        std::size_t& at = m_at;
        while (at < text.size()) {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c == '\n') {
                ++m_line;
                m_lineStart = true;
                ++at;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                m_lineStart = false;
                ++at;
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
        m_lineStart = false;
        if (at >= text.size()) {
            token.LineStart = true;
            return token;
        }
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '"') {
            token.Kind = TokenKind::Text;
            ++at;
            while (true) {
                if (at >= text.size())
                    throw DbcFault(token.Line, "the text that starts here does not end");
                // No escapes: the writer turns a quote inside into a single one.
                const char t = text[at++];
                if (t == '"')
                    break;
                if (t == '\n')
                    ++m_line;
                token.Value += t;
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
            while (at < text.size() && IsNameByte(static_cast<unsigned char>(text[at])))
                ++at;
            token.Value = text.substr(begin, at - begin);
        } else {
            token.Kind = TokenKind::Mark;
            token.Value = std::string(1, static_cast<char>(c));
            ++at;
        }
        return token;
    }

private:
    const std::string& m_text;
    std::size_t m_at = 0;
    int m_line = 1;
    bool m_lineStart = true;
};

const std::set<std::string>& Keywords()
{
    static const std::set<std::string> keywords = {
        "VERSION", "NS_", "BS_", "BU_", "BO_", "SG_", "CM_", "BA_DEF_", "BA_DEF_DEF_", "BA_", "VAL_",
        "SIG_VALTYPE_", "VAL_TABLE_", "BO_TX_BU_", "EV_", "ENVVAR_DATA_", "SGTYPE_", "SIG_GROUP_",
        "BA_DEF_REL_", "BA_REL_", "BA_DEF_DEF_REL_", "BU_SG_REL_", "BU_EV_REL_", "BU_BO_REL_", "SG_MUL_VAL_",
        "CAT_DEF_", "CAT_", "FILTER", "EV_DATA_", "SIG_TYPE_REF_", "SGTYPE_VAL_", "BA_DEF_SGTYPE_",
        "BA_SGTYPE_", "SIGTYPE_VALTYPE_", "NS_DESC_"};
    return keywords;
}

class CDbcParser {
public:
    CDbcParser(const std::string& text, DbcReading& reading) : m_lexer(text), m_reading(reading)
    {
        m_token = m_lexer.Read();
    }

    void Run()
    {
        while (Peek().Kind != TokenKind::End) {
            const Token& token = Peek();
            if (token.Kind != TokenKind::Name)
                throw DbcFault(token.Line, "'" + token.Value + "' where a section keyword was expected");
            Statement();
        }
    }

private:
    const Token& Peek() const { return m_token; }
    Token Next()
    {
        Token token = std::move(m_token);
        m_token = token.Kind == TokenKind::End ? token : m_lexer.Read();
        return token;
    }
    bool IsMark(const char* mark) const { return Peek().Kind == TokenKind::Mark && Peek().Value == mark; }
    bool IsName(const char* name) const { return Peek().Kind == TokenKind::Name && Peek().Value == name; }
    [[noreturn]] void Expected(const std::string& what) const
    {
        const Token& token = Peek();
        const std::string found = token.Kind == TokenKind::End ? "the end of the file" : "'" + token.Value + "'";
        throw DbcFault(token.Line, what + " expected, " + found + " found");
    }
    void Mark(const char* mark)
    {
        if (!IsMark(mark))
            Expected(std::string("'") + mark + "'");
        Next();
    }
    std::string Name(const char* what)
    {
        if (Peek().Kind != TokenKind::Name)
            Expected(what);
        return Next().Value;
    }
    std::string Text(const char* what)
    {
        if (Peek().Kind != TokenKind::Text)
            Expected(what);
        return Next().Value;
    }
    double Real(const char* what)
    {
        if (Peek().Kind != TokenKind::Number)
            Expected(what);
        const Token& token = Next();
        std::string text = token.Value;
        if (!text.empty() && text[0] == '+')
            text.erase(0, 1);
        double value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
            throw DbcFault(token.Line, "'" + token.Value + "' is not a number (" + what + ")");
        // Printed with 11 digits, a larger one could round past the largest double.
        if (std::fabs(value) > 1e300)
            throw DbcFault(token.Line, "'" + token.Value + "' is too large (" + what + ")");
        return value;
    }
    std::int64_t Whole(const char* what, std::int64_t minimum, std::int64_t maximum)
    {
        if (Peek().Kind != TokenKind::Number)
            Expected(what);
        const Token& token = Next();
        std::string text = token.Value;
        if (!text.empty() && text[0] == '+')
            text.erase(0, 1);
        std::int64_t value = 0;
        int base = 10;
        std::size_t skip = 0;
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            skip = 2;
        }
        const auto result = std::from_chars(text.data() + skip, text.data() + text.size(), value, base);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size())
            throw DbcFault(token.Line, "'" + token.Value + "' is not a whole number (" + what + ")");
        if (value < minimum || value > maximum)
            throw DbcFault(token.Line, std::string(what) + " " + token.Value + " is outside " + std::to_string(minimum)
                                           + " to " + std::to_string(maximum));
        return value;
    }
    // Past the end of a statement that ends with ';' (optional at the very end).
    void End()
    {
        if (Peek().Kind == TokenKind::End)
            return;
        Mark(";");
    }
    // Past a statement not read: to its ';', or to the next statement start.
    void SkipStatement(const std::string& keyword)
    {
        ++m_reading.Skipped[keyword];
        Next();
        while (Peek().Kind != TokenKind::End) {
            if (IsMark(";")) {
                Next();
                return;
            }
            if (Peek().LineStart && Peek().Kind == TokenKind::Name && Keywords().count(Peek().Value) != 0)
                return;
            Next();
        }
    }
    void SkipLine()
    {
        const int line = Next().Line;
        while (Peek().Kind != TokenKind::End && Peek().Line == line)
            Next();
    }

    void Statement()
    {
        const std::string keyword = Peek().Value;
        if (keyword == "VERSION") {
            Next();
            m_reading.Database.Version = Text("the version text");
        } else if (keyword == "NS_") {
            // The symbol list: indented names up to the next statement.
            // Their names are indented, or end at the first section.
            Next();
            if (IsMark(":"))
                Next();
            while (Peek().Kind != TokenKind::End) {
                const std::string& value = Peek().Value;
                if (Peek().LineStart
                    && (Peek().Kind != TokenKind::Name || value == "BS_" || value == "BU_" || value == "BO_"
                        || value == "VAL_TABLE_"))
                    break;
                Next();
            }
        } else if (keyword == "BS_") {
            SkipLine();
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
        } else if (keyword == "BA_") {
            Attribute();
        } else if (keyword == "VAL_") {
            Values();
        } else if (keyword == "SIG_VALTYPE_") {
            ValueType();
        } else {
            SkipStatement(keyword);
        }
    }

    void Nodes()
    {
        const int line = Next().Line;
        Mark(":");
        while (Peek().Kind == TokenKind::Name && Peek().Line == line)
            m_reading.Database.Nodes.push_back({Next().Value});
    }

    void Message()
    {
        const int line = Next().Line;
        m_messageSeen = true;
        m_current = kNone;
        const auto id = static_cast<std::uint32_t>(Whole("the message identifier", 0, 0xFFFFFFFFll));
        DbcMessage message;
        message.Id = id;
        message.Name = Name("the message name");
        Mark(":");
        message.Length = static_cast<std::uint8_t>(Whole("the message length", 0, kDbcMaxLength));
        if (Peek().Kind == TokenKind::Name && Peek().Line == line)
            message.Transmitter = Next().Value;
        const std::uint32_t raw = id & ~kDbcExtendedFlag;
        // Without the flag, an identifier above 11 bits is taken as extended.
        if (raw > 0x1FFFFFFF) {
            // The pseudo message some tools write for signals of no message.
            if (id == 0xC0000000u) {
                m_current = kNone;
                ++m_reading.Skipped["BO_ (independent signals)"];
                return;
            }
            throw DbcFault(line, "message identifier " + std::to_string(id) + " is not a CAN identifier");
        }
        for (const DbcMessage& other : m_reading.Database.Messages) {
            if (other.Id == id) {
                m_reading.Notes.push_back("Line " + std::to_string(line) + ": message " + message.Name
                                          + " repeats the identifier of message " + other.Name + "; left out");
                m_current = kNone;
                return;
            }
        }
        m_reading.Database.Messages.push_back(std::move(message));
        m_current = m_reading.Database.Messages.size() - 1;
    }

    void Signal()
    {
        const int line = Next().Line;
        DbcSignal signal;
        signal.Name = Name("the signal name");
        if (Peek().Kind == TokenKind::Name) {
            const std::string mux = Peek().Value;
            Next();
            std::size_t at = 0;
            if (!mux.empty() && mux.front() == 'm') {
                std::int64_t value = 0;
                const char* end = mux.data() + mux.size();
                const char* last = end;
                if (mux.back() == 'M') {
                    signal.Multiplexor = true;
                    last = end - 1;
                }
                const auto result = std::from_chars(mux.data() + 1, last, value);
                if (result.ec != std::errc() || result.ptr != last)
                    throw DbcFault(line, "'" + mux + "' is not a multiplexer mark");
                signal.MultiplexValue = value;
                at = mux.size();
            } else if (mux == "M") {
                signal.Multiplexor = true;
                at = 1;
            }
            if (at != mux.size())
                throw DbcFault(line, "'" + mux + "' is not a multiplexer mark");
        }
        Mark(":");
        const std::int64_t start = Whole("the start bit", 0, 8 * kDbcMaxLength - 1);
        Mark("|");
        const std::int64_t length = Whole("the signal length", 1, 64);
        Mark("@");
        // The order digit, then its sign as a mark of its own.
        if (Peek().Kind != TokenKind::Number)
            Expected("the byte order");
        const std::string order = Next().Value;
        char sign = 0;
        if (order.size() == 1 && (order == "0" || order == "1")) {
            if (!IsMark("+") && !IsMark("-"))
                Expected("'+' or '-'");
            sign = Next().Value[0];
        } else {
            throw DbcFault(line, "'" + order + "' is not a byte order (0 or 1)");
        }
        signal.ByteOrder = static_cast<std::uint8_t>(order[0] - '0');
        signal.Signed = sign == '-';
        // Start bits above 255 do not fit the model's field.
        if (start > 255)
            throw DbcFault(line, "start bit " + std::to_string(start) + " lies past the first 32 bytes");
        signal.StartBit = static_cast<std::uint8_t>(start);
        signal.Length = static_cast<std::uint8_t>(length);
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
        signal.Unit = Text("the unit");
        while (Peek().Kind == TokenKind::Name && Peek().Line == line && !Peek().LineStart) {
            signal.Receivers.push_back(Next().Value);
            if (IsMark(",") && Peek().Line == line)
                Next();
        }
        DbcMessage* current = Current();
        if (current == nullptr) {
            if (m_messageSeen)
                return;
            throw DbcFault(line, "signal " + signal.Name + " comes before any message");
        }
        for (const DbcSignal& other : current->Signals) {
            if (other.Name == signal.Name) {
                m_reading.Notes.push_back("Line " + std::to_string(line) + ": signal " + signal.Name
                                          + " appears twice in message " + current->Name + "; left out");
                return;
            }
        }
        current->Signals.push_back(std::move(signal));
    }

    DbcMessage* FindMessage(std::uint32_t id)
    {
        for (DbcMessage& message : m_reading.Database.Messages)
            if (message.Id == id)
                return &message;
        return nullptr;
    }
    DbcSignal* FindSignal(DbcMessage* message, const std::string& name)
    {
        if (message == nullptr)
            return nullptr;
        for (DbcSignal& signal : message->Signals)
            if (signal.Name == name)
                return &signal;
        return nullptr;
    }
    std::uint32_t MessageId() { return static_cast<std::uint32_t>(Whole("the message identifier", 0, 0xFFFFFFFFll)); }

    void Comment()
    {
        Next();
        if (IsName("BO_")) {
            Next();
            DbcMessage* message = FindMessage(MessageId());
            const std::string text = Text("the comment");
            if (message != nullptr)
                message->Comment = text;
        } else if (IsName("SG_")) {
            Next();
            DbcMessage* message = FindMessage(MessageId());
            const std::string name = Name("the signal name");
            DbcSignal* signal = FindSignal(message, name);
            const std::string text = Text("the comment");
            if (signal != nullptr)
                signal->Comment = text;
        } else if (IsName("BU_") || IsName("EV_")) {
            ++m_reading.Skipped["CM_ " + Next().Value];
            Name("the name");
            Text("the comment");
        } else {
            ++m_reading.Skipped["CM_"];
            Text("the comment");
        }
        End();
    }

    void AttributeDefinition()
    {
        Next();
        DbcAttributeDefinition definition;
        definition.Object = DbcNetwork;
        if (IsName("BU_") || IsName("BO_") || IsName("SG_") || IsName("EV_")) {
            const std::string object = Next().Value;
            definition.Object = object == "BU_"   ? DbcNodeObject
                                : object == "BO_" ? DbcMessageObject
                                : object == "SG_" ? DbcSignalObject
                                                  : DbcNetwork;
            if (object == "EV_") {
                ++m_reading.Skipped["BA_DEF_ EV_"];
                SkipRest();
                return;
            }
        }
        definition.Name = Text("the attribute name");
        const std::string type = Name("the attribute type");
        if (definition.Object == DbcMessageObject
            && (definition.Name == kDbcCycleTimeAttribute || definition.Name == kDbcFrameFormatAttribute)) {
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
            } else {
                SkipRest();
                ++m_reading.Skipped["BA_DEF_ " + definition.Name + " " + type];
                return;
            }
            End();
            m_reading.Database.AttributeDefinitions.push_back(std::move(definition));
            return;
        }
        ++m_reading.Skipped["BA_DEF_"];
        SkipRest();
    }
    // To the end of the statement, strings and all.
    void SkipRest()
    {
        while (Peek().Kind != TokenKind::End && !IsMark(";"))
            Next();
        End();
    }
    const DbcAttributeDefinition* Definition(const std::string& name) const
    {
        for (const DbcAttributeDefinition& definition : m_reading.Database.AttributeDefinitions)
            if (definition.Object == DbcMessageObject && definition.Name == name)
                return &definition;
        return nullptr;
    }

    void Attribute()
    {
        Next();
        const int line = Peek().Line;
        const std::string name = Text("the attribute name");
        const DbcAttributeDefinition* definition = Definition(name);
        if (!IsName("BO_") || definition == nullptr) {
            ++m_reading.Skipped["BA_"];
            SkipRest();
            return;
        }
        Next();
        DbcMessage* message = FindMessage(MessageId());
        DbcAttribute attribute;
        attribute.Name = name;
        attribute.Value.Type = definition->Type;
        if (Peek().Kind == TokenKind::Text) {
            attribute.Value.Text = Next().Value;
            if (definition->Type == DbcInteger)
                throw DbcFault(line, "attribute " + name + " needs a whole number");
        } else {
            const std::int64_t value = Whole("the attribute value", INT32_MIN, INT32_MAX);
            attribute.Value.Integer = static_cast<std::int32_t>(value);
            if (definition->Type == DbcEnumeration) {
                if (value < 0 || value >= static_cast<std::int64_t>(definition->Values.size()))
                    throw DbcFault(line, "attribute " + name + " has no value " + std::to_string(value));
                attribute.Value.Text = definition->Values[static_cast<std::size_t>(value)];
            }
        }
        End();
        if (message != nullptr)
            message->Attributes.push_back(std::move(attribute));
    }

    void Values()
    {
        Next();
        if (Peek().Kind != TokenKind::Number) {
            ++m_reading.Skipped["VAL_ (environment variables)"];
            SkipRest();
            return;
        }
        DbcMessage* message = FindMessage(MessageId());
        const std::string name = Name("the signal name");
        DbcSignal* signal = FindSignal(message, name);
        std::vector<std::pair<std::int64_t, std::string>> table;
        while (Peek().Kind == TokenKind::Number) {
            const int line = Peek().Line;
            const double real = Real("the table value");
            // Tables name whole raw values; a larger one has no 64-bit raw value.
            if (std::fabs(real) >= 9.2e18)
                throw DbcFault(line, "a table value is outside the 64-bit raw values");
            const auto value = static_cast<std::int64_t>(real);
            table.emplace_back(value, Text("the value's text"));
        }
        End();
        if (signal != nullptr)
            signal->ValueTable = std::move(table);
    }

    void ValueType()
    {
        Next();
        DbcMessage* message = FindMessage(MessageId());
        const std::string name = Name("the signal name");
        DbcSignal* signal = FindSignal(message, name);
        if (IsMark(":"))
            Next();
        const auto type = static_cast<int>(Whole("the value type", 0, 3));
        End();
        if (signal != nullptr)
            signal->ValueType = type;
    }

    CDbcLexer m_lexer;
    Token m_token;
    DbcReading& m_reading;
    // The message whose signals follow; none after a message left out.
    DbcMessage* Current() { return m_current == kNone ? nullptr : &m_reading.Database.Messages[m_current]; }
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t m_current = kNone;
    bool m_messageSeen = false;
};

} // namespace

DbcReading ReadDbcText(const std::string& text)
{
    DbcReading reading;
    try {
        CDbcParser parser(text, reading);
        parser.Run();
    } catch (const DbcFault& fault) {
        reading.Error = fault.what();
        reading.Database = DbcDatabase();
        reading.Notes.clear();
        reading.Skipped.clear();
    }
    return reading;
}

std::int32_t DbcCycleTime(const DbcMessage& message)
{
    for (const DbcAttribute& attribute : message.Attributes)
        if (attribute.Name == kDbcCycleTimeAttribute && attribute.Value.Type == DbcInteger)
            return attribute.Value.Integer;
    return 0;
}

bool IsDbcExtended(const DbcMessage& message)
{
    if ((message.Id & kDbcExtendedFlag) != 0 || DbcRawId(message) > 0x7FF)
        return true;
    for (const DbcAttribute& attribute : message.Attributes)
        if (attribute.Name == kDbcFrameFormatAttribute && attribute.Value.Text.find("Extended") != std::string::npos)
            return true;
    return false;
}
