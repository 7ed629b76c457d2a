#pragma once

#include <functional>
#include <string>

// The CAN database file written next to every saved configuration.

inline constexpr int kDbcWriteAttempts = 7;
inline constexpr int kDbcRetryPauseMs = 333;

// Writes the CAN database to the named file; false when it could not.
using DbcExporter = std::function<bool(const std::string& dbcFileName)>;
// Waits between attempts.
using DbcRetryPause = std::function<void(int milliseconds)>;

// Waits for the time while the program's events go on being handled.
void PauseHandlingEvents(int milliseconds);

// The configuration file's name with the extension ".dbc".
std::string DbcSideFileName(const std::string& configFileName);

// Tries the exporter up to 7 times, pausing 333 ms between attempts (another
// program may hold the file open for a moment); raises EFileCantWrite with
// the ".dbc" name when the last attempt fails too.
void WriteDbcSideFile(const std::string& configFileName, const DbcExporter& exporter,
                      const DbcRetryPause& pause = PauseHandlingEvents);
