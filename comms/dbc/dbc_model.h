#pragma once

#include "comms/dbc_reader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The database as the statements fill it, found by identifier and by name,
// and its finishing: the repeats among a message's signals left out once
// the message ends, the defaults filled in, the frame formats and the long
// names taken at the end of the file.

namespace dbc {

// A BA_DEF_DEF_'s value, kept until the end: a default may come before its
// definition.
struct PendingDefault {
    bool IsText = false;
    std::string Text;
    std::int64_t Integer = 0;
};

// The frame formats by their numbers, as the usual enumeration lists them;
// a frame format defined as INT takes these numbers.
std::string FrameFormatName(const DbcAttributeValue& value);

class DbcModel {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The texts it keeps go into the store; its notes go to the reading.
    DbcModel(DbcTextStore& store, DbcReading& reading) : m_reading(reading), m_store(store) {}

    // Room for the messages counted before the reading.
    void Reserve(std::size_t messages);
    // A message read, with room for its signals: its position, or kNone when
    // its identifier repeats another's, which is noted. Its signals follow
    // until EndMessage; begin and line are where it starts.
    std::size_t AddMessage(DbcMessage message, std::size_t signals, std::size_t begin, int line);
    // A signal of the message; line is its keyword's, told only where its
    // name stands on a later line or is not a view of the file.
    void AddSignal(std::size_t message, DbcSignal signal, int line, bool lineOfItsOwn);
    // The message's signals end: the repeats among them are left out, each
    // with a note on its line.
    void EndMessage(std::size_t message);
    // The message goes on after a statement cut short among its signals.
    void TakeUpAgain(std::size_t message);

    DbcMessage* FindMessage(std::uint32_t id);
    // The first of the message's signals of the name; none without a message.
    DbcSignal* FindSignal(DbcMessage* message, std::string_view name);

    // A node of the BU_ list; a repeat is left out.
    void AddNode(std::string name);
    DbcNode* FindNode(const std::string& name);

    void AddDefinition(DbcAttributeDefinition definition);
    DbcAttributeDefinition* Definition(DbcObjectKind object, const std::string& name);
    void SetDefault(const std::string& name, PendingDefault value) { m_defaults[name] = std::move(value); }
    // Long names, taken at the end where they are names.
    void AddSignalLongName(const DbcMessage& message, std::string name, std::string longName);
    void SetNodeLongName(const std::string& name, std::string longName) { m_nodeLongNames[name] = std::move(longName); }

    // A list of texts stored once however many signals have it: most
    // signals of a file share a few lists of receivers.
    DbcTexts KeptTexts(const std::vector<std::string_view>& texts);

    // What the file gives for every object without its own value, the
    // frame formats and the long names.
    void Finish();

private:
    void ForgetNames();

    struct SignalLongName {
        std::size_t Message;
        std::string Name;
        std::string LongName;
    };

    DbcReading& m_reading;
    DbcTextStore& m_store;
    std::unordered_map<std::uint32_t, std::size_t> m_messages;
    // Per message: its signals' positions in name order, once looked up.
    std::vector<std::vector<std::uint32_t>> m_index;
    // The message last taken up again, and its first signals by name.
    std::size_t m_reopened = kNone;
    std::unordered_map<std::string_view, std::uint32_t> m_names;
    std::size_t m_namesHeld = 0;
    // Where the open message starts, for the lines of the notes on repeats;
    // and its signals whose names stand on a line after their keywords' or
    // are not views of the file, by position, with their keywords' lines.
    std::size_t m_messageBegin = 0;
    int m_messageLine = 0;
    std::vector<std::pair<std::uint32_t, int>> m_signalLines;
    std::unordered_map<std::string, std::size_t> m_nodes;
    std::unordered_map<std::string, std::size_t> m_definitions;
    std::map<std::string, PendingDefault> m_defaults;
    std::vector<SignalLongName> m_signalLongNames;
    std::unordered_map<std::string, std::string> m_nodeLongNames;
    // The lists of texts stored, by their blocks' bytes.
    std::unordered_set<std::string_view> m_lists;
    std::vector<std::string_view> m_receivers;
};

} // namespace dbc
