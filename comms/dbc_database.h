#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A CAN database as the DBC writer prints it and the DBC reader fills it;
// lists keep the order elements were added in. The reader gives UTF-8
// texts whatever the file's encoding; the writer writes texts as the bytes
// they are (the display-module export fills 8-bit ones, the comms setup's
// export UTF-8 ones). Multiplexing, value types and value tables are only
// read.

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

struct DbcSignal {
    std::string Name;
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
    std::string Unit;
    std::vector<std::string> Receivers;
    std::vector<DbcAttribute> Attributes;
    // "M": the signal selects the multiplexed signals; "m<n>": present
    // when the selector reads n (-1: always present).
    bool Multiplexor = false;
    std::int64_t MultiplexValue = -1;
    // SG_MUL_VAL_ (extended multiplexing): the selector by name and the
    // selector values, as inclusive ranges, the signal is present for.
    std::string MultiplexerName;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> MultiplexRanges;
    // SIG_VALTYPE_: 0 integer, 1 32-bit float, 2 64-bit float.
    int ValueType = 0;
    std::string Comment;
    // Raw values as their 64 bits: a signed signal's negative values in
    // two's complement, an unsigned signal's up to 2^64 - 1.
    std::vector<std::pair<std::uint64_t, std::string>> ValueTable;
};

struct DbcMessage {
    // Bit 31 marks an extended identifier.
    std::uint32_t Id = 0;
    std::string Name;
    std::uint8_t Length = 0;
    std::string Transmitter;
    std::vector<DbcSignal> Signals;
    std::vector<DbcAttribute> Attributes;
    std::string Comment;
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
    std::string Version;
    std::vector<DbcNode> Nodes;
    std::vector<DbcMessage> Messages;
    std::vector<DbcAttributeDefinition> AttributeDefinitions;
};

// Appends the DBC text of the database to out: bytes as they go to the file,
// every line ending in CR LF. Nothing without a database.
void WriteDbcFile(std::string& out, const DbcDatabase* database);
void FreeDbcDatabase(DbcDatabase* database);

// A DBC name for a text: letters, digits and "_" kept, blanks made "_",
// anything else dropped, "_" in front of a leading digit; "Unknown" when
// nothing is left.
std::string MakeDbcIdentifier(const std::string& text);
