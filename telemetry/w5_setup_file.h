#pragma once

#include <istream>
#include <ostream>

class CTelemetry2;

// The W5 setup file: the channel list of a second-generation telemetry setup
// on its own (ids, rate indexes, groups and filters), for loading into
// another configuration. Two chunks, "W5SETUP" and "W5HEADER".

constexpr const char* kW5SetupFileType = "W5 Setup";
constexpr const char* kW5SetupFileExtension = "qrnw5";

void WriteW5SetupFile(const CTelemetry2& telemetry, std::ostream& stream);
// Replaces the groups' channels with the file's, only once the whole file has
// been read and checked: a bad file (EFileFormat, EFileVersion) leaves the
// setup as it was.
void ReadW5SetupFile(CTelemetry2& telemetry, std::istream& stream);
