#pragma once

#include "config/records/engine_log_records.h"

#include <istream>
#include <ostream>
#include <string>

// Engine log files (EL1): a description chunk "ENGLOG_" whose count is
// 2 x pairs + 1, then per engine log an "ENGLOGS" chunk with its setup and an
// "ENGLOGD" chunk with its counters.

// "Engine Log".
std::string GetEngineLogFileTypeName();
// "EL" followed by the character.
std::string GetEngineLogFileExtension(char letter);

// Raises EFileWrite on a failed write.
void WriteEngineLogFile(const EngineLogPairs& pairs, std::ostream& stream);
// Appends the pairs one by one as they are read; raises EFileFormat for a
// damaged file (a count beyond the file's end included) and EFileVersion for
// a chunk of another version. Pairs read before the failure stay appended.
void ReadEngineLogFile(EngineLogPairs& pairs, std::istream& stream);
