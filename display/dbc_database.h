#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CPanelStudioChannels;

// A CAN database as the DBC writer prints it. Only what the display-module
// export fills is modelled; lists keep the order elements were added in.
// Texts are 8-bit, as the channel dictionary holds them.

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
    std::uint8_t StartBit = 0;
    std::uint8_t Length = 0;
    // 0: big-endian, the only order written.
    std::uint8_t ByteOrder = 0;
    bool Signed = false;
    double Factor = 0;
    double Offset = 0;
    double Minimum = 0;
    double Maximum = 0;
    std::string Unit;
    std::vector<std::string> Receivers;
    std::vector<DbcAttribute> Attributes;
};

struct DbcMessage {
    // Bit 31 marks an extended identifier.
    std::uint32_t Id = 0;
    std::string Name;
    std::uint8_t Length = 0;
    std::string Transmitter;
    std::vector<DbcSignal> Signals;
    std::vector<DbcAttribute> Attributes;
};

struct DbcNode {
    std::string Name;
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

// Fills an empty database from the model's stored transmit table (not its
// list) and the configuration's channel dictionary.
void BuildCanDatabase(const CPanelStudioChannels& model, DbcDatabase& database);
// Appends the DBC text of the database to out: bytes as they go to the file,
// every line ending in CR LF. Nothing without a database.
void WriteDbcFile(std::string& out, const DbcDatabase* database);
void FreeDbcDatabase(DbcDatabase* database);

// A DBC name for a text: letters, digits and "_" kept, blanks made "_",
// anything else dropped, "_" in front of a leading digit; "Unknown" when
// nothing is left.
std::string MakeDbcIdentifier(const std::string& text);
