#pragma once

#include "comms/dbc/dbc_model.h"
#include "comms/dbc/dbc_operands.h"
#include "comms/dbc_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads the statements of a DBC text into a model, one at a time: each
// keyword's statement by its reader (dbc_statements.cpp, from a table), its
// operands through DbcOperands. A statement that cannot be read throws a
// fault, which the statement loop catches: it warns, names what is left
// out and goes on at the next statement.

namespace dbc {

class DbcParser {
public:
    // The texts it reads are views into the store's file where they can be.
    DbcParser(DbcTextStore& store, DbcReadProgress* progress, DbcReading& reading);

    // Reads every statement, then finishes the model.
    void Run();
    // Reads the next statement, recovering from a fault in it; false at the
    // end of the text.
    bool Step();
    // Ends the last message and finishes the model.
    void Close();

    // The fault of the first statement that could not be read.
    const std::string& FirstFault() const { return m_firstFault; }

    // Whether the line, read alone, is one whole statement that ends with
    // its ';' and reads without a fault.
    static bool ReadsAlone(std::string_view line);

    // A statement's reader: called at its keyword.
    using Reader = void (DbcParser::*)();
    // The reader of the keyword's statement; null for one read past.
    static Reader ReaderOf(std::string_view keyword);

private:
    void CountStatements(const std::string& text);

    // --- Statements (dbc_statements.cpp).
    void Statement();
    void Version();
    void Symbols();
    void BitTiming();
    [[noreturn]] void UnknownWord();
    void Nodes();
    void Message();
    void Signal();
    void Dropped(int line, const DbcText& name);
    void EndMessage();
    void Comment();
    void AttributeDefinition();
    void AttributeDefault();
    void Attribute();
    void Values();
    void ValueType();
    void ExtendedMultiplexing();

    // What a fault in the statement being read leaves out: told only when
    // there is a fault, as most statements have none.
    enum class Left { Statement, ReadPast, Message, Signal };
    std::string LeftOut() const;

    DbcReading& m_reading;
    // The tokens and operands of the statement being read.
    DbcOperands m_in;
    DbcModel m_model;
    std::string m_firstFault;
    Left m_left = Left::Statement;
    std::string m_leftName;
    static constexpr std::size_t kNone = DbcModel::kNone;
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
    bool m_messageSeen = false;
    bool m_started = false;
    // The signal lines after each BO_ line, and the BO_ statements read.
    std::vector<std::uint32_t> m_signalCounts;
    std::size_t m_messageStatements = 0;
    DbcTextStore& m_store;
    const std::string& m_text;
    std::vector<std::string_view> m_receivers;
};

} // namespace dbc
