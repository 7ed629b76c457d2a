#pragma once

#include "comms/dbc_text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A CAN database as the DBC writer prints it and the DBC reader fills it;
// lists keep the order elements were added in. The reader gives UTF-8
// texts whatever the file's encoding; the writer writes texts as the bytes
// they are (the display-module export fills 8-bit ones, the comms setup's
// export UTF-8 ones). Multiplexing, value types and value tables are only
// read. A database may be of a file of many megabytes: its messages and
// signals hold their texts as DbcText (see comms/dbc_text.h), and a signal
// holds the fields few signals use in a block of their own. The texts of a
// read database point into its store: a message or signal copied out of it
// is good while the database, or a copy of it, is.

enum DbcObjectKind : int { DbcNetwork = 0, DbcNodeObject = 1, DbcMessageObject = 2, DbcSignalObject = 3 };
enum DbcValueType : int { DbcInteger = 0, DbcString = 2, DbcEnumeration = 3 };

struct DbcAttributeValue {
    DbcValueType Type = DbcInteger;
    std::int32_t Integer = 0;
    std::string Text;
};

struct DbcAttribute {
    std::string Name;
    DbcAttributeValue Value;
};

// What few signals have: made on the first edit.
struct DbcSignalDetails {
    std::vector<DbcAttribute> Attributes;
    // "M": the signal selects the multiplexed signals; "m<n>": present
    // when the selector reads n (-1: always present).
    bool Multiplexor = false;
    std::int64_t MultiplexValue = -1;
    // SG_MUL_VAL_ (extended multiplexing): the selector by name and the
    // selector values, as inclusive ranges, the signal is present for.
    DbcText MultiplexerName;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> MultiplexRanges;
    // SIG_VALTYPE_: 0 integer, 1 32-bit float, 2 64-bit float.
    int ValueType = 0;
    DbcText Comment;
    // Raw values as their 64 bits: a signed signal's negative values in
    // two's complement, an unsigned signal's up to 2^64 - 1.
    std::vector<std::pair<std::uint64_t, DbcText>> ValueTable;
};

struct DbcSignal {
    DbcText Name;
    // Over the whole 64-byte frame of CAN FD: 0 to 511.
    std::uint16_t StartBit = 0;
    std::uint8_t Length = 0;
    // 0: big-endian (the start bit is the most significant bit), 1: little-endian.
    std::uint8_t ByteOrder = 0;
    bool Signed = false;
    double Factor = 0;
    double Offset = 0;
    double Minimum = 0;
    double Maximum = 0;
    DbcText Unit;
    DbcTexts Receivers;

    DbcSignal() = default;
    DbcSignal(const DbcSignal& other)
        : Name(other.Name), StartBit(other.StartBit), Length(other.Length), ByteOrder(other.ByteOrder),
          Signed(other.Signed), Factor(other.Factor), Offset(other.Offset), Minimum(other.Minimum),
          Maximum(other.Maximum), Unit(other.Unit), Receivers(other.Receivers),
          m_details(other.m_details ? std::make_unique<DbcSignalDetails>(*other.m_details) : nullptr)
    {
    }
    DbcSignal(DbcSignal&&) noexcept = default;
    DbcSignal& operator=(const DbcSignal& other)
    {
        if (this != &other) {
            DbcSignal copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    DbcSignal& operator=(DbcSignal&&) noexcept = default;
    ~DbcSignal() = default;

    // The details, all defaults for a signal that has none.
    const DbcSignalDetails& Details() const
    {
        static const DbcSignalDetails none;
        return m_details ? *m_details : none;
    }
    DbcSignalDetails& EditDetails()
    {
        if (!m_details)
            m_details = std::make_unique<DbcSignalDetails>();
        return *m_details;
    }

private:
    std::unique_ptr<DbcSignalDetails> m_details;
};

struct DbcMessage {
    // Bit 31 marks an extended identifier.
    std::uint32_t Id = 0;
    DbcText Name;
    std::uint8_t Length = 0;
    // Sent as a CAN FD frame: the reader sets it from the file's frame
    // format (the message's own or the default) or a length above 8 bytes.
    bool Fd = false;
    DbcText Transmitter;
    std::vector<DbcSignal> Signals;
    std::vector<DbcAttribute> Attributes;
    DbcText Comment;
};

struct DbcNode {
    std::string Name;
    std::string Comment;
};

struct DbcAttributeDefinition {
    DbcObjectKind Object = DbcNetwork;
    std::string Name;
    DbcValueType Type = DbcInteger;
    std::int32_t Minimum = 0;
    std::int32_t Maximum = 0;
    std::vector<std::string> Values;
    // The default: an integer, or a text for strings and enumerations.
    std::int32_t DefaultInteger = 0;
    std::string DefaultText;
};

struct DbcDatabase {
    // What the texts a reading filled point into; copies share it. First,
    // so that it goes last.
    std::shared_ptr<const DbcTextStore> Store;
    std::string Version;
    std::vector<DbcNode> Nodes;
    std::vector<DbcMessage> Messages;
    std::vector<DbcAttributeDefinition> AttributeDefinitions;

    DbcDatabase() = default;
    DbcDatabase(const DbcDatabase&) = default;
    DbcDatabase(DbcDatabase&&) noexcept = default;
    // The texts given up go before the store they may point into.
    DbcDatabase& operator=(DbcDatabase other) noexcept
    {
        Store.swap(other.Store);
        Version.swap(other.Version);
        Nodes.swap(other.Nodes);
        Messages.swap(other.Messages);
        AttributeDefinitions.swap(other.AttributeDefinitions);
        return *this;
    }
    ~DbcDatabase() = default;
};

// Appends the DBC text of the database to out: bytes as they go to the file,
// every line ending in CR LF. Nothing without a database.
void WriteDbcFile(std::string& out, const DbcDatabase* database);
void FreeDbcDatabase(DbcDatabase* database);

// A DBC name for a text: letters, digits and "_" kept, blanks made "_",
// anything else dropped, "_" in front of a leading digit; "Unknown" when
// nothing is left.
std::string MakeDbcIdentifier(const std::string& text);
