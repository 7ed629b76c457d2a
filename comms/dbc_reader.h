#pragma once

#include "comms/dbc_database.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Reads the text of a DBC file into a database: VERSION, BU_, BO_ with its
// SG_ signals (multiplexing included), CM_ comments, the GenMsgCycleTime and
// VFrameFormat attributes, VAL_ value tables and SIG_VALTYPE_. Everything
// else is skipped and counted by its keyword. A repeated message identifier
// or signal name is left out with a note; any other fault stops the reading.

inline constexpr const char* kDbcCycleTimeAttribute = "GenMsgCycleTime";
inline constexpr const char* kDbcFrameFormatAttribute = "VFrameFormat";
// Bit 31 of a DBC message identifier marks an extended (29-bit) one.
inline constexpr std::uint32_t kDbcExtendedFlag = 0x80000000u;
// The longest CAN FD message.
inline constexpr int kDbcMaxLength = 64;

struct DbcReading {
    DbcDatabase Database;
    // Empty when the file parsed; else "Line <n>: <what was wrong>", and
    // the database is left empty.
    std::string Error;
    // What was left out, one line each, with its line number.
    std::vector<std::string> Notes;
    // Statements read past, by keyword.
    std::map<std::string, int> Skipped;

    bool Parsed() const { return Error.empty(); }
};

DbcReading ReadDbcText(const std::string& text);

// The cycle time of the message in milliseconds, 0 when it has none.
std::int32_t DbcCycleTime(const DbcMessage& message);
// Whether the message's identifier is 29-bit: the extended flag, an
// identifier above 11 bits, or a frame format attribute naming an extended
// format.
bool IsDbcExtended(const DbcMessage& message);
// The identifier without the extended flag.
inline std::uint32_t DbcRawId(const DbcMessage& message) { return message.Id & ~kDbcExtendedFlag; }
