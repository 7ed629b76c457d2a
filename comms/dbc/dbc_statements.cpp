#include "comms/dbc/dbc_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>

// The statements the reader reads, one reader a keyword.

namespace dbc {

namespace {

bool IsTaken(DbcObjectKind object, const std::string& name)
{
    if (object == DbcMessageObject)
        return name == kDbcCycleTimeAttribute || name == kDbcFrameFormatAttribute || name == kDbcMessageLongName;
    if (object == DbcSignalObject)
        return name == kDbcSignalLongName;
    if (object == DbcNodeObject)
        return name == kDbcNodeLongName;
    return false;
}

} // namespace

// One reader a keyword read; any other keyword's statement is read past
// and counted.
DbcParser::Reader DbcParser::ReaderOf(std::string_view keyword)
{
    static const std::unordered_map<std::string_view, Reader> readers = {
        {"VERSION", &DbcParser::Version},
        {"NS_", &DbcParser::Symbols},
        {"BS_", &DbcParser::BitTiming},
        {"BU_", &DbcParser::Nodes},
        {"BO_", &DbcParser::Message},
        {"SG_", &DbcParser::Signal},
        {"CM_", &DbcParser::Comment},
        {"BA_DEF_", &DbcParser::AttributeDefinition},
        {"BA_DEF_DEF_", &DbcParser::AttributeDefault},
        {"BA_", &DbcParser::Attribute},
        {"VAL_", &DbcParser::Values},
        {"SIG_VALTYPE_", &DbcParser::ValueType},
        {"SG_MUL_VAL_", &DbcParser::ExtendedMultiplexing},
    };
    const auto found = readers.find(keyword);
    return found == readers.end() ? nullptr : found->second;
}

void DbcParser::Statement()
{
    const std::string keyword = Peek().Value;
    const Reader reader = ReaderOf(keyword);
    const bool known = reader != nullptr || IsKeyword(keyword);
    if (keyword == "BO_")
        EndMessage();
    else
        m_endsMessage = known && keyword != "SG_";
    if (reader != nullptr)
        (this->*reader)();
    else if (known)
        SkipStatement(keyword);
    else
        UnknownWord();
}

void DbcParser::Version()
{
    Next();
    m_reading.Database.Version = Text("the version text");
}

// The symbol list: indented names up to the next statement, which starts
// its line unindented.
void DbcParser::Symbols()
{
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
}

// The bit timing: read past to its line's end.
void DbcParser::BitTiming()
{
    const int line = Next().Line;
    if (!IsMark(":") && Peek().LineStart)
        Expected("':'");
    while (Peek().Kind != TokenKind::End && Peek().Line == line)
        Next();
}

// A word that is no keyword: read past to the next statement, which
// among a message's signals may be the next SG_. One that heads a
// message ("B_ 12 Name:") is a message left out, so that its signals
// are named and not taken for the last message's.
void DbcParser::UnknownWord()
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
void DbcParser::Nodes()
{
    Next();
    Mark(":");
    while (Peek().Kind == TokenKind::Name && !AtKeyword()) {
        m_model.AddNode(Next().Value);
    }
}

void DbcParser::Message()
{
    const Token keyword = Next();
    const int line = keyword.Line;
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
    m_current = m_model.AddMessage(std::move(message), counted, keyword.Begin, line);
    // A repeated identifier is noted; its signals are named in the note.
    if (m_current == kNone)
        m_dropped = {&m_reading.Notes, m_reading.Notes.size() - 1, 0};
}

void DbcParser::Signal()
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
    signal.Receivers = m_model.KeptTexts(m_receivers);
    if (m_current == kNone) {
        if (!m_messageSeen)
            throw DbcFault(line, "signal " + DbcShownText(signal.Name) + " comes before any message");
        Dropped(line, signal.Name);
        return;
    }
    m_model.AddSignal(m_current, std::move(signal), line, nameLine != line || nameStored);
}

// A signal of no message read: named in the note or warning of the
// message left out, or in one of its own after a message's end.
void DbcParser::Dropped(int line, const DbcText& name)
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

void DbcParser::Comment()
{
    Next();
    if (IsName("BO_")) {
        Object("the comment");
        DbcMessage* message = m_model.FindMessage(MessageId());
        DbcText text = KeptText("the comment");
        if (message != nullptr)
            message->Comment = std::move(text);
    } else if (IsName("SG_")) {
        Object("the comment");
        DbcMessage* message = m_model.FindMessage(MessageId());
        const std::string name = Name("the signal name");
        DbcSignal* signal = m_model.FindSignal(message, name);
        DbcText text = KeptText("the comment");
        if (signal != nullptr)
            signal->EditDetails().Comment = std::move(text);
    } else if (IsName("BU_")) {
        Object("the comment");
        const std::string name = Name("the node name");
        std::string text = Text("the comment");
        if (DbcNode* node = m_model.FindNode(name))
            node->Comment = std::move(text);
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

void DbcParser::AttributeDefinition()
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
    m_model.AddDefinition(std::move(definition));
}
// Kept until the end: a default may come before its definition.
void DbcParser::AttributeDefault()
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
        m_model.SetDefault(name, std::move(value));
    else
        ++m_reading.Skipped["BA_DEF_DEF_"];
}

void DbcParser::Attribute()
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
    const DbcAttributeDefinition* definition = m_model.Definition(object, name);
    if (object == DbcNetwork || definition == nullptr) {
        ++m_reading.Skipped["BA_"];
        SkipRest();
        return;
    }
    Object("the attribute value");
    DbcMessage* message = nullptr;
    std::string target;
    if (object == DbcMessageObject || object == DbcSignalObject)
        message = m_model.FindMessage(MessageId());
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
        m_model.AddSignalLongName(*message, target, attribute.Value.Text);
    } else if (object == DbcNodeObject && IsDbcName(attribute.Value.Text)) {
        m_model.SetNodeLongName(target, attribute.Value.Text);
    }
}

void DbcParser::Values()
{
    Next();
    if (Peek().Kind != TokenKind::Number) {
        if (AtKeyword())
            Expected("the message identifier");
        ++m_reading.Skipped["VAL_ (environment variables)"];
        SkipRest();
        return;
    }
    DbcMessage* message = m_model.FindMessage(MessageId());
    const std::string name = Name("the signal name");
    std::vector<std::pair<std::uint64_t, DbcText>> table;
    while (Peek().Kind == TokenKind::Number) {
        const std::uint64_t value = RawValue("the table value");
        table.emplace_back(value, KeptText("the value's text"));
    }
    End();
    if (DbcSignal* signal = m_model.FindSignal(message, name))
        signal->EditDetails().ValueTable = std::move(table);
}

void DbcParser::ValueType()
{
    Next();
    DbcMessage* message = m_model.FindMessage(MessageId());
    const std::string name = Name("the signal name");
    if (IsMark(":"))
        Next();
    const auto type = static_cast<int>(Whole("the value type", 0, 3));
    End();
    if (DbcSignal* signal = m_model.FindSignal(message, name))
        signal->EditDetails().ValueType = type;
}

// SG_MUL_VAL_ <message> <signal> <selector> <low>-<high>, ... ;
void DbcParser::ExtendedMultiplexing()
{
    Next();
    DbcMessage* message = m_model.FindMessage(MessageId());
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
    if (DbcSignal* signal = m_model.FindSignal(message, name)) {
        DbcSignalDetails& details = signal->EditDetails();
        details.MultiplexerName = std::move(selector);
        details.MultiplexRanges = std::move(ranges);
    }
}

// What the file gives for every object without its own value.

void DbcParser::EndMessage()
{
    m_model.EndMessage(m_current);
    m_current = kNone;
    m_inMessage = false;
    m_dropped = {};
    m_endsMessage = false;
}

} // namespace dbc
