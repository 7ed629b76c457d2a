#pragma once

#include "comms/dbc_database.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Reads the text of a DBC file into a database: VERSION, BU_, BO_ with its
// SG_ signals (multiplexing included, SG_MUL_VAL_ too), CM_ comments, the
// GenMsgCycleTime attribute with its BA_DEF_DEF_ default, the VFrameFormat
// attribute (its default only makes a message CAN FD), the long-name
// attributes, VAL_ value tables and SIG_VALTYPE_. Everything else is
// skipped and counted by its keyword.
//
// The file may be UTF-8 (with or without its byte order mark; bytes that
// are not UTF-8 in a file with a telling UTF-8 sequence, or mostly UTF-8,
// are read as U+FFFD with a warning), UTF-16 with or without its mark, or
// Windows-1252 (a file of bytes above 127 that are mostly not UTF-8, with
// a warning where some make a sequence by chance); texts come out as UTF-8. A repeated message identifier or
// signal name is left out with a note; a statement that cannot be read is
// skipped with a warning naming its line, and the message or signal it
// belongs to is left out; a word that is no keyword is read past to the
// next statement, among a message's signals to its next SG_. A statement
// keyword where an operand is expected, or a line that does not go on with
// one, ends the statement there, and the reader goes on at the keyword or
// the line; a broken line among a message's signals leaves the signals
// after it to the message. Every signal left out is named in its note or
// warning. A text runs to its closing quote over as many lines as it
// takes; in a file with a stray quote (one left open at the end, or a text
// that would take in a message, a signal or a line that reads as a
// statement of its own) a quote left open ends with its line, a quote
// followed on its line by one more and the statement's ';' is read as part
// of its text (an inch mark), and a file that ends inside a statement is
// read as far as it goes, with a warning each.
// A file with faults but no message read is refused as a whole. Time and
// memory grow with the file's length alone.

inline constexpr const char* kDbcCycleTimeAttribute = "GenMsgCycleTime";
inline constexpr const char* kDbcFrameFormatAttribute = "VFrameFormat";
inline constexpr const char* kDbcMessageLongName = "SystemMessageLongSymbol";
inline constexpr const char* kDbcSignalLongName = "SystemSignalLongSymbol";
inline constexpr const char* kDbcNodeLongName = "SystemNodeLongSymbol";
// The pseudo message some tools write for the signals of no message.
inline constexpr const char* kDbcIndependentSignals = "VECTOR__INDEPENDENT_SIG_MSG";
// Bit 31 of a DBC message identifier marks an extended (29-bit) one.
inline constexpr std::uint32_t kDbcExtendedFlag = 0x80000000u;
// The longest CAN FD message.
inline constexpr int kDbcMaxLength = 64;

struct DbcReading {
    DbcDatabase Database;
    // Empty when the file was read; else "Line <n>: <what was wrong>", and
    // the database is left empty.
    std::string Error;
    // What was left out, one line each, with its line number.
    std::vector<std::string> Notes;
    // Statements that could not be read and were skipped, one line each:
    // "Line <n>: <what was wrong>; <what was left out>".
    std::vector<std::string> Warnings;
    // Statements read past, by keyword.
    std::map<std::string, int> Skipped;
    // The reading was cancelled; nothing is read.
    bool Cancelled = false;

    bool Parsed() const { return Error.empty() && !Cancelled; }
};

// Shared between the reading and a thread that watches it.
struct DbcReadProgress {
    // Bytes of the text read so far, of Total.
    std::atomic<std::size_t> Done {0};
    std::atomic<std::size_t> Total {0};
    // Set by the watcher: the reading stops soon after.
    std::atomic<bool> Cancel {false};
};

// The text is the file's bytes; they are taken over and kept by the
// database read, whose texts point into them, so a caller that passes them
// moved does not hold them twice.
DbcReading ReadDbcText(std::string text, DbcReadProgress* progress = nullptr);
// Whether the word is one of the file's statement keywords, which the
// reader never takes as a name.
bool IsDbcKeyword(std::string_view word);

// The cycle time of the message in milliseconds, 0 when it has none.
std::int32_t DbcCycleTime(const DbcMessage& message);
// The message's own frame format attribute by name ("ExtendedCAN_FD"),
// null when it has none: the file's default is not filled in.
const std::string* DbcFrameFormat(const DbcMessage& message);
// Whether the message's identifier is 29-bit: the extended flag, an
// identifier above 11 bits, or its own frame format attribute naming an
// extended format. The frame format's default does not make an identifier
// extended.
bool IsDbcExtended(const DbcMessage& message);
// Whether the message is a CAN FD one: its Fd flag, or a length above 8 bytes.
bool IsDbcFd(const DbcMessage& message);
// The identifier without the extended flag.
inline std::uint32_t DbcRawId(const DbcMessage& message) { return message.Id & ~kDbcExtendedFlag; }

// The text as it may be shown in a message: control bytes and DEL as \xNN,
// UTF-8 kept.
std::string DbcShownText(std::string_view text);
