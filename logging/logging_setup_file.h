#pragma once

#include "logging/logging_rates.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

class ChannelList;

// Logging setup files (LN1): a list of logged channels with their rate codes
// and filter flags, so that one configuration's normal logging list can be
// loaded into another. Two chunks: "LOGSETF" with the description block and
// "LOGCHAN" with 6-byte records (4-byte records in version 1, read only).

// Appends the file's channels; filterAllowed comes from the dictionary (none:
// never allowed). A rate code outside 0 to 15 is read as 0. Raises
// EFileFormat for a damaged file (counts beyond the file's end included) and
// EFileVersion for a channel chunk of another version; nothing is appended
// then.
void ReadLoggingSetupFile(std::vector<LoggedChannel>& channels, std::istream& stream, const ChannelList* dictionary);
// Raises EFileWrite on a short write.
void WriteLoggingSetupFile(const std::vector<LoggedChannel>& channels, std::ostream& stream);

// One record: 4 bytes (version 1) or 6 bytes (version 101). A short read
// raises EFileFormat.
void ReadLoggedChannelV1(std::istream& stream, std::int16_t& id, std::int16_t& rateCode);
void ReadLoggedChannel(std::istream& stream, std::int16_t& id, std::int16_t& rateCode, bool& filtered);
void WriteLoggedChannel(std::ostream& stream, const LoggedChannel& channel);

// "Logging Setup".
std::string LoggingSetupFileTypeName();
// "LN" followed by the character.
std::string LoggingSetupFileExtension(char digit);
