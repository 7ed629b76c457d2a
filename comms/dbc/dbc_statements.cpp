/*
 * Turns the statements of a DBC text into entries of the model, choosing a member function for
 * each by its leading keyword. Statement looks at that keyword without taking it, so a reader
 * takes it first and then draws its operands from m_in in file order. BO_ sets m_current, the
 * message that the SG_ lines after it are added to, while CM_ and VAL_ look up their targets by
 * identifier and name among what was read earlier. A bad operand throws, and m_left and m_leftName
 * then tell what is lost with it.
 */
#include "comms/dbc/dbc_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>

// The statements the reader reads, one reader a keyword.

namespace dbc {

namespace {

// The attributes whose definitions are kept, by the kind of object they belong to.
// AttributeDefinition enters no others in the model, so Attribute finds no definition for the rest
// and skips their values. A network attribute matches none of the cases and is skipped too. A new
// attribute has to be added here before its values can be read.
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
    // Built once, at the first call. The keys are views of string literals, which last as long as
    // the program.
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
    // Null covers both a keyword that has no reader and a word that is no keyword; Statement tells
    // them apart with IsKeyword.
    return found == readers.end() ? nullptr : found->second;
}

// Dispatches on the keyword and settles what the statement does to the open message. The keyword
// is still the next token when the reader is called.
void DbcParser::Statement()
{
    const std::string keyword = m_in.Peek().Value;
    const Reader reader = ReaderOf(keyword);
    const bool known = reader != nullptr || IsKeyword(keyword);
    // A BO_ closes the previous message before its own operands are read, so a fault in them
    // cannot leave later signals going to that message. Another known keyword but SG_ just sets
    // the flag, and an unknown word clears it, so signals after a stray word still belong to the
    // open message.
    if (keyword == "BO_")
        EndMessage();
    else
        m_endsMessage = known && keyword != "SG_";
    if (reader != nullptr)
        (this->*reader)();
    else if (known)
        m_in.SkipStatement(keyword);
    else
        UnknownWord();
}

void DbcParser::Version()
{
    m_in.Next();
    m_reading.Database.Version = m_in.Text("the version text");
}

// The symbol list: indented names up to the next statement, which starts
// its line unindented.
void DbcParser::Symbols()
{
    m_in.Next();
    // A missing colon is a fault just when the next token starts a line; with a symbol on the same
    // line the list is read without it.
    if (m_in.IsMark(":"))
        m_in.Next();
    else if (m_in.Peek().LineStart)
        m_in.Expected("':'");
    // The list itself holds keywords such as CM_ and BA_, so a keyword alone does not end it. An
    // unindented name ends it if it is one of the four below; any other ends it when its line
    // holds more than words, as a real CM_ statement with its text and ';' does.
    while (m_in.Peek().Kind != TokenKind::End) {
        const std::string& value = m_in.Peek().Value;
        if (m_in.Peek().ColumnZero
            && (m_in.Peek().Kind != TokenKind::Name || value == "BS_" || value == "BU_" || value == "BO_"
                || value == "VAL_TABLE_"))
            break;
        // A statement's line ends it wherever it stands.
        if (m_in.Peek().LineStart && !HoldsWordsAlone(m_text, m_in.Peek().Begin))
            break;
        m_in.Next();
    }
}

// The bit timing: read past to its line's end.
void DbcParser::BitTiming()
{
    // The keyword's own line bounds the loop below, as the statement has no end mark that is
    // looked for here.
    const int line = m_in.Next().Line;
    if (!m_in.IsMark(":") && m_in.Peek().LineStart)
        m_in.Expected("':'");
    while (m_in.Peek().Kind != TokenKind::End && m_in.Peek().Line == line)
        m_in.Next();
}

// A word that is no keyword: read past to the next statement, which
// among a message's signals may be the next SG_. One that heads a
// message ("B_ 12 Name:") is a message left out, so that its signals
// are named and not taken for the last message's.
void DbcParser::UnknownWord()
{
    // The fault is prepared first but thrown last, since the tokens in between decide whether a
    // whole message is left out or just this word.
    const Token word = m_in.Next();
    const std::string fault = Quoted(word.Value) + " is not a DBC keyword";
    m_left = Left::ReadPast;
    // Each token must stand on the word's line and must not be a keyword, so that a statement
    // beginning on the next line is not swallowed.
    if (m_in.Peek().Kind == TokenKind::Number && !m_in.Peek().LineStart) {
        m_in.Next();
        if (m_in.Peek().Kind == TokenKind::Name && !m_in.Peek().LineStart && !m_in.AtKeyword()) {
            const std::string name = m_in.Next().Value;
            if (m_in.IsMark(":")) {
                // EndMessage comes first because it clears m_inMessage. It also leaves m_current
                // at none, which sends the signals that follow to Dropped, and m_messageSeen keeps
                // them from being faulted as coming before any message.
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
    m_in.Next();
    m_in.Mark(":");
    // A keyword is also a name token, so without the AtKeyword test the next statement's keyword
    // would be added as a node.
    while (m_in.Peek().Kind == TokenKind::Name && !m_in.AtKeyword()) {
        m_model.AddNode(m_in.Next().Value);
    }
}

void DbcParser::Message()
{
    const Token keyword = m_in.Next();
    const int line = keyword.Line;
    // The signal lines counted beforehand for this BO_, matched by its position among the BO_
    // statements; 0 when there is no count for it.
    const std::size_t counted = m_messageStatements < m_signalCounts.size() ? m_signalCounts[m_messageStatements] : 0;
    // Advanced before any operand is read, so a BO_ that throws does not shift the counts of the
    // messages after it.
    ++m_messageStatements;
    m_messageSeen = true;
    m_inMessage = true;
    m_current = kNone;
    // Set ahead of the operands so that a fault in one of them is told as a message left out; the
    // name joins it once it has been read.
    m_left = Left::Message;
    m_leftName.clear();
    const auto id = static_cast<std::uint32_t>(m_in.Whole("the message identifier", 0, 0xFFFFFFFFll));
    DbcMessage message;
    message.Id = id;
    message.Name = m_in.KeptName("the message name");
    m_leftName = message.Name.Str();
    m_in.Mark(":");
    message.Length = static_cast<std::uint8_t>(m_in.Whole("the message length", 0, kDbcMaxLength));
    // The transmitter may be missing. Keeping to the BO_ line stops a word on the next line from
    // being taken for it.
    if (m_in.Peek().Kind == TokenKind::Name && m_in.Peek().Line == line && !m_in.AtKeyword())
        message.Transmitter = m_in.KeptName("the transmitter");
    // The identifier without its extended flag in bit 31: 2566844672 (0x98FEF100) gives
    // 0x18FEF100, which fits the 29 bits checked below. The stored Id keeps the flag.
    const std::uint32_t raw = id & ~kDbcExtendedFlag;
    // The pseudo message of the signals of no message, by its name or by
    // its identifier with or without the extended flag.
    if (message.Name == kDbcIndependentSignals || raw == 0x40000000u) {
        // The pseudo message has to be caught before the range check, which 0x40000000 would fail.
        // m_current stays none, so its signals go to Dropped and are added to this note.
        m_reading.Notes.push_back("Line " + std::to_string(line) + ": " + DbcShownText(message.Name)
                                  + " holds signals of no message; left out");
        // The note is held by list and index, not by address, because the list may move its
        // strings as it grows.
        m_dropped = {&m_reading.Notes, m_reading.Notes.size() - 1, 0};
        return;
    }
    // Without the flag, an identifier above 11 bits is taken as extended.
    if (raw > 0x1FFFFFFF)
        throw DbcFault(line, "message identifier " + std::to_string(id) + " is not a CAN identifier");
    // AddMessage gives none for a repeated identifier. Its note must then be the last in Notes, as
    // the index taken below relies on that.
    m_current = m_model.AddMessage(std::move(message), counted, keyword.Begin, line);
    // A repeated identifier is noted; its signals are named in the note.
    if (m_current == kNone)
        m_dropped = {&m_reading.Notes, m_reading.Notes.size() - 1, 0};
}

// Reads one SG_ line in full before looking at whether there is a message to add it to, so the
// text is left at the next statement either way.
void DbcParser::Signal()
{
    const int line = m_in.Next().Line;
    m_left = Left::Signal;
    m_leftName.clear();
    DbcSignal signal;
    // Line and Differs are taken before KeptName consumes the token; AddSignal is told at the end
    // if the name is on another line or differs.
    const int nameLine = m_in.Peek().Line;
    const bool nameStored = m_in.Peek().Differs;
    signal.Name = m_in.KeptName("the signal name");
    m_leftName = signal.Name.Str();
    // An optional mark between name and colon: "M" makes the signal a selector, "m3" ties it to
    // selector value 3, and "m3M" does both.
    if (m_in.Peek().Kind == TokenKind::Name && !m_in.AtKeyword()) {
        const std::string mux = m_in.Peek().Value;
        m_in.Next();
        // How much of the mark was understood. It stays 0 for a word of neither form, so the
        // length test below rejects it.
        std::size_t at = 0;
        if (!mux.empty() && mux.front() == 'm') {
            std::int64_t value = 0;
            const char* end = mux.data() + mux.size();
            const char* last = end;
            if (mux.back() == 'M') {
                signal.EditDetails().Multiplexor = true;
                last = end - 1;
            }
            // The number must fill all between 'm' and the end or the closing 'M'. "m" and "mM"
            // leave nothing to parse and are faults, as is "m3x". Negative values are refused
            // since -1 stands for a signal that is always present.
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
    m_in.Mark(":");
    // The highest start bit is the last bit of the longest frame: 64 bytes give 8 * 64 - 1 = 511.
    signal.StartBit = static_cast<std::uint16_t>(m_in.Whole("the start bit", 0, 8 * kDbcMaxLength - 1));
    m_in.Mark("|");
    signal.Length = static_cast<std::uint8_t>(m_in.Whole("the signal length", 1, 64));
    m_in.Mark("@");
    // The order digit, then its sign as a mark of its own.
    if (m_in.Peek().Kind != TokenKind::Number)
        m_in.Expected("the byte order");
    const std::string order = m_in.Next().Value;
    // Compared as text, so "01" is refused as well, and order[0] below is the whole value.
    if (order != "0" && order != "1")
        throw DbcFault(line, Quoted(order) + " is not a byte order (0 or 1)");
    if (!m_in.IsMark("+") && !m_in.IsMark("-"))
        m_in.Expected("'+' or '-'");
    signal.Signed = m_in.Next().Value[0] == '-';
    signal.ByteOrder = static_cast<std::uint8_t>(order[0] - '0');
    m_in.Mark("(");
    signal.Factor = m_in.Real("the factor");
    m_in.Mark(",");
    signal.Offset = m_in.Real("the offset");
    m_in.Mark(")");
    m_in.Mark("[");
    signal.Minimum = m_in.Real("the minimum");
    m_in.Mark("|");
    signal.Maximum = m_in.Real("the maximum");
    m_in.Mark("]");
    signal.Unit = m_in.KeptText("the unit");
    // Receivers up to the line's end or the next statement; a list that
    // ends in a comma goes on on the next line.
    m_receivers.clear();
    bool more = false;
    // A name at the start of a line is taken just after a comma: "A,B" on one line gives both, and
    // "A," goes on to B on the next. A keyword ends the list even after a comma. Commas are not
    // required between names on one line.
    while (m_in.Peek().Kind == TokenKind::Name && (more || !m_in.Peek().LineStart) && !m_in.AtKeyword()) {
        const Token receiver = m_in.Next();
        // The view is of the file's text, not of the token, which is gone at the next turn of the
        // loop.
        m_receivers.emplace_back(m_text.data() + receiver.Begin, receiver.Value.size());
        more = m_in.IsMark(",");
        if (more)
            m_in.Next();
    }
    if (more && m_in.Peek().Kind == TokenKind::End)
        m_in.CutShort("read as far as it goes");
    signal.Receivers = m_model.KeptTexts(m_receivers);
    if (m_current == kNone) {
        // With no message seen yet the signal is a fault of its own; later ones are gathered in
        // one entry by Dropped.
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
    // The first stray signal opens a warning, and m_dropped remembers it with a count of 1. Later
    // ones are appended, giving "signals left out: A, B", until EndMessage clears m_dropped.
    if (m_dropped.List == nullptr) {
        m_reading.Warnings.push_back("Line " + std::to_string(line)
                                     + ": SG_ outside any message; signals left out: ");
        m_dropped = {&m_reading.Warnings, m_reading.Warnings.size() - 1, 1};
        m_reading.Warnings.back() += DbcShownText(name);
        return;
    }
    std::string& told = (*m_dropped.List)[m_dropped.At];
    // A count of 0 means the entry tells of a message and names no signal yet: the first call adds
    // ", with its signals A" and the next ", B".
    told += m_dropped.Count++ == 0 ? ", with its signals " : ", ";
    told += DbcShownText(name);
}

void DbcParser::Comment()
{
    m_in.Next();
    if (m_in.IsName("BO_")) {
        m_in.Object("the comment");
        DbcMessage* message = m_model.FindMessage(m_in.MessageId());
        DbcText text = m_in.KeptText("the comment");
        // The text is read even when the message is not found, so the statement is consumed in
        // full. It is stored before End, so it stays with its object should End throw.
        if (message != nullptr)
            message->Comment = std::move(text);
    } else if (m_in.IsName("SG_")) {
        m_in.Object("the comment");
        DbcMessage* message = m_model.FindMessage(m_in.MessageId());
        const std::string name = m_in.Name("the signal name");
        DbcSignal* signal = m_model.FindSignal(message, name);
        DbcText text = m_in.KeptText("the comment");
        if (signal != nullptr)
            signal->EditDetails().Comment = std::move(text);
    } else if (m_in.IsName("BU_")) {
        m_in.Object("the comment");
        const std::string name = m_in.Name("the node name");
        std::string text = m_in.Text("the comment");
        if (DbcNode* node = m_model.FindNode(name))
            node->Comment = std::move(text);
    } else if (m_in.IsName("EV_")) {
        m_in.Object("the comment");
        m_in.Name("the name");
        m_in.Text("the comment");
        ++m_reading.Skipped["CM_ EV_"];
    } else {
        m_in.Text("the comment");
        // A comment on no object is one on the database as a whole; it is counted and not kept.
        ++m_reading.Skipped["CM_"];
    }
    m_in.End();
}

void DbcParser::AttributeDefinition()
{
    m_in.Next();
    DbcAttributeDefinition definition;
    definition.Object = DbcNetwork;
    if (m_in.IsName("BU_") || m_in.IsName("BO_") || m_in.IsName("SG_") || m_in.IsName("EV_")) {
        // Copied before Object moves past the token, as the kind is still needed below.
        const std::string object = m_in.Peek().Value;
        m_in.Object("the attribute name");
        if (object == "EV_") {
            ++m_reading.Skipped["BA_DEF_ EV_"];
            m_in.SkipRest();
            return;
        }
        definition.Object = object == "BU_" ? DbcNodeObject : object == "BO_" ? DbcMessageObject : DbcSignalObject;
    }
    definition.Name = m_in.Text("the attribute name");
    const std::string type = m_in.Name("the attribute type");
    if (!IsTaken(definition.Object, definition.Name)) {
        ++m_reading.Skipped["BA_DEF_"];
        m_in.SkipRest();
        return;
    }
    if (type == "ENUM") {
        definition.Type = DbcEnumeration;
        while (m_in.Peek().Kind == TokenKind::Text) {
            // The order matters: Attribute uses a number given for an enumeration as an index into
            // this list.
            definition.Values.push_back(m_in.Next().Value);
            if (m_in.IsMark(","))
                m_in.Next();
        }
    } else if (type == "INT" || type == "HEX") {
        definition.Type = DbcInteger;
        definition.Minimum = static_cast<std::int32_t>(m_in.Whole("the minimum", INT32_MIN, INT32_MAX));
        definition.Maximum = static_cast<std::int32_t>(m_in.Whole("the maximum", INT32_MIN, INT32_MAX));
    } else if (type == "STRING") {
        definition.Type = DbcString;
    } else {
        // Types other than these, such as FLOAT, are counted under the attribute's name and type,
        // and no definition is entered; values of the attribute are then skipped unless another
        // definition gives it.
        m_in.SkipRest();
        ++m_reading.Skipped["BA_DEF_ " + definition.Name + " " + type];
        return;
    }
    // The end is read before the definition is added, so a statement that breaks there leaves
    // nothing in the model.
    m_in.End();
    m_model.AddDefinition(std::move(definition));
}
// Kept until the end: a default may come before its definition.
void DbcParser::AttributeDefault()
{
    m_in.Next();
    const std::string name = m_in.Text("the attribute name");
    PendingDefault value;
    if (m_in.Peek().Kind == TokenKind::Text) {
        value.IsText = true;
        value.Text = m_in.Next().Value;
    } else if (m_in.Peek().Kind == TokenKind::Number) {
        value.Integer = m_in.Whole("the default value", INT32_MIN, INT32_MAX);
    } else {
        m_in.Expected("the default value");
    }
    m_in.End();
    // The statement names no object, so the attribute's name alone decides. Defaults for the long
    // names are counted as skipped, though their definitions are kept.
    if (name == kDbcCycleTimeAttribute || name == kDbcFrameFormatAttribute)
        m_model.SetDefault(name, std::move(value));
    else
        ++m_reading.Skipped["BA_DEF_DEF_"];
}

void DbcParser::Attribute()
{
    m_in.Next();
    const int line = m_in.Peek().Line;
    const std::string name = m_in.Text("the attribute name");
    DbcObjectKind object = DbcNetwork;
    if (m_in.IsName("BO_"))
        object = DbcMessageObject;
    else if (m_in.IsName("SG_"))
        object = DbcSignalObject;
    else if (m_in.IsName("BU_"))
        object = DbcNodeObject;
    // The definition has to stand earlier in the file than the value, which is skipped otherwise.
    // An EV_ value leaves object at DbcNetwork and is skipped as well.
    const DbcAttributeDefinition* definition = m_model.Definition(object, name);
    if (object == DbcNetwork || definition == nullptr) {
        ++m_reading.Skipped["BA_"];
        m_in.SkipRest();
        return;
    }
    m_in.Object("the attribute value");
    DbcMessage* message = nullptr;
    std::string target;
    // A message is given by identifier, a node by name and a signal by both, so a signal passes
    // through both conditions.
    if (object == DbcMessageObject || object == DbcSignalObject)
        message = m_model.FindMessage(m_in.MessageId());
    if (object == DbcSignalObject || object == DbcNodeObject)
        target = m_in.Name("the name");
    DbcAttribute attribute;
    attribute.Name = name;
    attribute.Value.Type = definition->Type;
    if (m_in.Peek().Kind == TokenKind::Text) {
        attribute.Value.Text = m_in.Next().Value;
        // A text is refused for an integer attribute. For an enumeration it is taken as it stands,
        // without looking it up in the definition's values.
        if (definition->Type == DbcInteger)
            throw DbcFault(line, "attribute " + DbcShownText(name) + " needs a whole number");
    } else {
        if (definition->Type == DbcString)
            m_in.Expected("a text");
        const std::int64_t value = m_in.Whole("the attribute value", INT32_MIN, INT32_MAX);
        attribute.Value.Integer = static_cast<std::int32_t>(value);
        // A frame format by number reads as the one by name.
        if (name == kDbcFrameFormatAttribute)
            attribute.Value.Text = FrameFormatName(attribute.Value);
        if (definition->Type == DbcEnumeration) {
            // The number counts the values from 0: with two values, 1 gives the second and 2 is a
            // fault. The text found replaces a frame format name set just above.
            if (value < 0 || value >= static_cast<std::int64_t>(definition->Values.size()))
                throw DbcFault(line, "attribute " + DbcShownText(name) + " has no value " + std::to_string(value));
            attribute.Value.Text = definition->Values[static_cast<std::size_t>(value)];
        }
    }
    // Nothing is applied to the model before the end has been read.
    m_in.End();
    if (object == DbcMessageObject && message != nullptr) {
        if (name == kDbcMessageLongName) {
            // A long name takes the place of the message's name if it is a DBC name, and is
            // otherwise dropped. It goes into the store because the attribute's string ends with
            // this call. It is not added to the message's attributes.
            if (IsDbcName(attribute.Value.Text))
                message->Name = DbcText::Stored(m_store, attribute.Value.Text);
            return;
        }
        // A repeated attribute overwrites the earlier value in place, so a message holds one entry
        // per name and the last one counts.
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
    m_in.Next();
    // A name in place of the identifier means a table for an environment variable, which is
    // skipped; a keyword there means the statement broke off, and is a fault.
    if (m_in.Peek().Kind != TokenKind::Number) {
        if (m_in.AtKeyword())
            m_in.Expected("the message identifier");
        ++m_reading.Skipped["VAL_ (environment variables)"];
        m_in.SkipRest();
        return;
    }
    DbcMessage* message = m_model.FindMessage(m_in.MessageId());
    const std::string name = m_in.Name("the signal name");
    std::vector<std::pair<std::uint64_t, DbcText>> table;
    while (m_in.Peek().Kind == TokenKind::Number) {
        // Kept as 64 raw bits: -1 becomes 2^64 - 1. Pairs stay in file order, and a repeated value
        // is not merged.
        const std::uint64_t value = m_in.RawValue("the table value");
        table.emplace_back(value, m_in.KeptText("the value's text"));
    }
    m_in.End();
    // Replaces the whole table, so the last VAL_ for a signal counts. An unknown signal's table is
    // dropped without a fault.
    if (DbcSignal* signal = m_model.FindSignal(message, name))
        signal->EditDetails().ValueTable = std::move(table);
}

void DbcParser::ValueType()
{
    m_in.Next();
    DbcMessage* message = m_model.FindMessage(m_in.MessageId());
    const std::string name = m_in.Name("the signal name");
    // The colon before the type may be left out.
    if (m_in.IsMark(":"))
        m_in.Next();
    const auto type = static_cast<int>(m_in.Whole("the value type", 0, 3));
    m_in.End();
    if (DbcSignal* signal = m_model.FindSignal(message, name))
        signal->EditDetails().ValueType = type;
}

// SG_MUL_VAL_ <message> <signal> <selector> <low>-<high>, ... ;
void DbcParser::ExtendedMultiplexing()
{
    m_in.Next();
    DbcMessage* message = m_model.FindMessage(m_in.MessageId());
    const std::string name = m_in.Name("the signal name");
    DbcText selector = m_in.KeptName("the multiplexer signal name");
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    while (m_in.Peek().Kind == TokenKind::Number) {
        const Token low = m_in.Next();
        std::string highText;
        if (m_in.IsMark("-")) {
            m_in.Next();
            if (m_in.Peek().Kind != TokenKind::Number)
                m_in.Expected("the range's end");
            highText = m_in.Next().Value;
        } else if (m_in.Peek().Kind == TokenKind::Number && m_in.Peek().Value[0] == '-') {
            // "0-3" reads as the numbers 0 and -3.
            highText = m_in.Next().Value.substr(1);
        } else {
            m_in.Expected("'-'");
        }
        bool negative = false;
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        // Each parse sets negative anew, so it is tested right after each. "0-3" gives 0 and 3,
        // "5-5" is a range of one value, and "7-3" is a fault.
        if (!ParseWhole(low.Value, negative, from) || negative || !ParseWhole(highText, negative, to) || negative
            || to < from)
            throw DbcFault(low.Line, Quoted(low.Value + "-" + highText) + " is not a range of selector values");
        ranges.emplace_back(from, to);
        if (m_in.IsMark(","))
            m_in.Next();
    }
    m_in.End();
    // Selector and ranges are stored together after the end is read, replacing those of an earlier
    // statement for the signal.
    if (DbcSignal* signal = m_model.FindSignal(message, name)) {
        DbcSignalDetails& details = signal->EditDetails();
        details.MultiplexerName = std::move(selector);
        details.MultiplexRanges = std::move(ranges);
    }
}

// What the file gives for every object without its own value.

void DbcParser::EndMessage()
{
    // Also called when no message is open, with m_current at none.
    m_model.EndMessage(m_current);
    m_current = kNone;
    m_inMessage = false;
    // Detaches the entry being added to, so a stray signal after this opens a warning of its own.
    // m_messageSeen stays set, since it is about the whole file.
    m_dropped = {};
    m_endsMessage = false;
}

} // namespace dbc
