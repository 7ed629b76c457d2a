#pragma once

#include "channels/chanx.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// The first-generation telemetry setup file: one channel list (real-time or
// end-of-lap alike) as channel ids, in a "COMSETT" and a "TELCHAN" chunk.

constexpr int kTelemetrySetupFileVersion = 1;

std::string TelemetrySetupFileType();
// "CT" and the format version digit.
std::string TelemetrySetupFileExtension();

// The ids of the list, in order; the X words are not stored.
void WriteTelemetrySetupFile(const std::vector<CHANX>& list, std::ostream& stream);
// Appends the file's ids to the list with X words 0; raises EFileFormat or
// EFileVersion. Entries appended before a failure stay, so callers read into
// a list of their own.
void ReadTelemetrySetupFile(std::vector<CHANX>& list, std::istream& stream);
