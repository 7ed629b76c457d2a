/*
 * Builds the database a DBC file is read into and keeps maps from identifiers and names to
 * positions in its vectors, which stay right when a vector grows. A message is opened by
 * AddMessage, filled by AddSignal and closed by EndMessage, which drops repeated signal names and
 * notes them. Look-ups go by the names the file's statements use, so long names are only collected
 * while reading. Finish comes last: it fills in attribute defaults, settles which messages are CAN
 * FD and then renames signals and nodes.
 */
#include "comms/dbc/dbc_model.h"

#include "comms/dbc/dbc_lexer.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace dbc {

// An integer value is turned into the name of its format, so 14 gives "StandardCAN_FD"; a value of
// another type holds its name as text already. A number not listed gives an empty string, which
// IsFdFormat does not take for CAN FD.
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

// The two vectors run side by side: m_index[n] belongs to Messages[n].
void DbcModel::Reserve(std::size_t messages)
{
    m_reading.Database.Messages.reserve(messages);
    m_index.reserve(messages);
}

// Returns the message's position, or kNone when its identifier is taken: the first message with it
// stays and the repeat is noted. The place and line are set before that check; EndMessage counts
// the lines of repeated signals on from them.
std::size_t DbcModel::AddMessage(DbcMessage message, std::size_t signals, std::size_t begin, int line)
{
    m_messageBegin = begin;
    m_messageLine = line;
    const auto [other, added] = m_messages.emplace(message.Id, m_reading.Database.Messages.size());
    if (!added) {
        m_reading.Notes.push_back("Line " + std::to_string(line) + ": message " + DbcShownText(message.Name)
                                  + " repeats the identifier of message "
                                  + DbcShownText(m_reading.Database.Messages[other->second].Name) + "; left out");
        return kNone;
    }
    message.Signals.reserve(signals);
    m_reading.Database.Messages.push_back(std::move(message));
    m_index.emplace_back();
    return m_reading.Database.Messages.size() - 1;
}

void DbcModel::AddSignal(std::size_t message, DbcSignal signal, int line, bool lineOfItsOwn)
{
    std::vector<DbcSignal>& signals = m_reading.Database.Messages[message].Signals;
    if (lineOfItsOwn)
        m_signalLines.emplace_back(static_cast<std::uint32_t>(signals.size()), line);
    signals.push_back(std::move(signal));
    m_index[message].clear();
}

// Switches FindSignal to the hash look-up for this message. Names are held for one message at a
// time: taking up another drops them, taking up the same one again keeps them.
void DbcModel::TakeUpAgain(std::size_t message)
{
    if (message != m_reopened) {
        ForgetNames();
        m_reopened = message;
    }
}

void DbcModel::ForgetNames()
{
    std::unordered_map<std::string_view, std::uint32_t>().swap(m_names);
    m_namesHeld = 0;
    m_reopened = kNone;
}

// Found once the message ends, by sorting, so a message of many signals
// costs no more than its length.
void DbcModel::EndMessage(std::size_t current)
{
    if (current == m_reopened)
        ForgetNames();
    if (current == kNone || m_reading.Database.Messages[current].Signals.empty()) {
        // These lines are told by signal position alone, so any left over would be taken for
        // signals of the next message.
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
    // Sorting has put equal names side by side, the earliest first, so one equal to its neighbour
    // before it is a repeat: Rpm at positions 0, 3 and 5 marks 3 and 5 and keeps 0.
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
        // Signals that stay move down over the gaps in one pass, in file order: of four signals
        // with the second a repeat, 2 goes to 1 and 3 to 2, and the erase cuts off position 3.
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
                const auto name = static_cast<std::size_t>(message.Signals[n].Name.View().data() - m_store.File.data());
                line += static_cast<int>(std::count(m_store.File.begin() + static_cast<std::ptrdiff_t>(at),
                                                    m_store.File.begin() + static_cast<std::ptrdiff_t>(name), '\n'));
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

// Null when no message has the identifier. The pointer holds till the next AddMessage, which may
// move the messages.
DbcMessage* DbcModel::FindMessage(std::uint32_t id)
{
    const auto found = m_messages.find(id);
    return found == m_messages.end() ? nullptr : &m_reading.Database.Messages[found->second];
}

// Null for a null message or an unknown name, so FindMessage's result can be passed straight in.
// The message must be an element of the database's own vector, as its position is worked out from
// its address.
DbcSignal* DbcModel::FindSignal(DbcMessage* message, std::string_view name)
{
    if (message == nullptr)
        return nullptr;
    const std::size_t m = static_cast<std::size_t>(message - m_reading.Database.Messages.data());
    // A message taken up again may grow between look-ups: its names are
    // kept by hash till it ends, so that none costs a sort.
    if (m == m_reopened) {
        // Only signals added since the last look-up are entered, and emplace leaves a name already
        // there alone, so a repeated name finds its first here too.
        for (; m_namesHeld < message->Signals.size(); ++m_namesHeld)
            m_names.emplace(message->Signals[m_namesHeld].Name.View(), static_cast<std::uint32_t>(m_namesHeld));
        const auto found = m_names.find(std::string_view(name));
        return found == m_names.end() ? nullptr : &message->Signals[found->second];
    }
    // The message's signals by name, made on the first look-up.
    std::vector<std::uint32_t>& index = m_index[m];
    // The size tells whether the index is current: AddSignal empties it, and signals dropped by
    // EndMessage leave it too long.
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
                                            // This has to order names as DbcText::Compare does in
                                            // the sort, or the binary search would miss.
                                            return message->Signals[a].Name.View() < n;
                                        });
    if (found == index.end() || message->Signals[*found].Name != name)
        return nullptr;
    return &message->Signals[*found];
}

void DbcModel::AddNode(std::string name)
{
    if (m_nodes.emplace(name, m_reading.Database.Nodes.size()).second)
        m_reading.Database.Nodes.push_back({std::move(name), std::string()});
}

DbcNode* DbcModel::FindNode(const std::string& name)
{
    const auto found = m_nodes.find(name);
    return found == m_nodes.end() ? nullptr : &m_reading.Database.Nodes[found->second];
}

namespace {

// The kind's number comes first, so that definitions for two kinds of object can share a name.
std::string Key(DbcObjectKind object, const std::string& name)
{
    return std::to_string(static_cast<int>(object)) + " " + name;
}

bool IsFdFormat(std::string_view format) { return format.find("_FD") != std::string_view::npos; }

} // namespace

// A definition repeated for the same object and name stays in the list beside the earlier one, but
// look-ups find the later.
void DbcModel::AddDefinition(DbcAttributeDefinition definition)
{
    m_definitions[Key(definition.Object, definition.Name)] = m_reading.Database.AttributeDefinitions.size();
    m_reading.Database.AttributeDefinitions.push_back(std::move(definition));
}

DbcAttributeDefinition* DbcModel::Definition(DbcObjectKind object, const std::string& name)
{
    const auto found = m_definitions.find(Key(object, name));
    return found == m_definitions.end() ? nullptr : &m_reading.Database.AttributeDefinitions[found->second];
}

// Kept by the message's position, not its address, since messages added later may move the vector.
void DbcModel::AddSignalLongName(const DbcMessage& message, std::string name, std::string longName)
{
    m_signalLongNames.push_back({static_cast<std::size_t>(&message - m_reading.Database.Messages.data()),
                                 std::move(name), std::move(longName)});
}

// Equal lists share one stored block: the list is laid out as bytes and looked up by them, and
// only a new one is added to the store.
DbcTexts DbcModel::KeptTexts(const std::vector<std::string_view>& texts)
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

void DbcModel::Finish()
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
            // The index starts one past the last value, so a text not in the list or a negative
            // number stays out of range and the default is passed over. With three values, number
            // 2 takes the last and 3 is passed over.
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
        // The message's own format comes before the default, but a length over 8 is enough by
        // itself, whatever the format says.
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
    // A rename leaves the message's index sorted by the old names with its size unchanged, so a
    // look-up made between renames could miss. The pointers hold because no signal is added from
    // here on.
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
        // Short names stay in the set after a rename, so a long name equal to another signal's
        // short one is refused even if that signal was renamed itself. Of two signals given the
        // same long name, the first gets it.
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
                // The list is stored anew rather than changed in place, since other signals may
                // share its block; one with no renamed receiver keeps the list it has.
                if (any)
                    signal.Receivers = KeptTexts(m_receivers);
            }
        }
    }
}

} // namespace dbc
