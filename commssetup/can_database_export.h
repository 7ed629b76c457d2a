#pragma once

#include "comms/dbc_database.h"
#include "commssetup/comms_setup_record.h"

#include <string>
#include <vector>

class ChannelList;

// The template's messages and received channels as a CAN database, for
// the DBC writer, in a form every DBC reader takes: names are C
// identifiers (the channel's own name, where it is not one, in the
// signal's comment), texts UTF-8, each message as long as the bytes its
// entries read: a classic frame of up to 8 bytes, past 8 the CAN FD frame
// of the shortest length that holds them (the bus's frames of the
// imported file's lengths then decode with the common CAN tools, which
// read no byte past a message's length and refuse a shorter frame); each
// signal's range is the channel's display range where it has one. A
// channel's name that is a DBC name is its signal's. The report, when
// given, gets a line for each message and what it was written as, each
// name that had to change, each entry not written, and what a template
// does not keep.
void BuildTemplateCanDatabase(const CAN_COMMS_SETUP& setup, const ChannelList& channels, DbcDatabase& database,
                              std::vector<std::string>* report = nullptr);

// A DBC name, [A-Za-z_][A-Za-z0-9_]*, of a UTF-8 text: ASCII letters,
// digits and "_" kept, blanks made "_", other letters written in ASCII
// letters where they have such a spelling (ä ae, é e, ß ss) and "_" where
// not, anything else dropped; "_" before a leading digit, "Unknown" for
// nothing left.
std::string DbcAsciiName(const std::string& utf8);

// The length a message whose entries read bytes up to end (exclusive) is
// exported at: end up to 8, past 8 the shortest CAN FD length that holds them.
int ExportedMessageLength(int end);
