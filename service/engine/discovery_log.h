#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace qrn {

inline constexpr std::int32_t kLogError = 0;
inline constexpr std::int32_t kLogWarning = 1;
inline constexpr std::int32_t kLogNotice = 2;
inline constexpr std::int32_t kLogInformation = 3;

// Opens the process's discovery log in the temporary folder, named after the
// program and the given local time ("<program>-YYYYMMDD-HHMMSS.log"), makes
// it the mDNS library's log and writes "Discovery Log Started (<path>)". The
// file is made new and never through a link: when the name is taken, "-2",
// "-3" … go before the extension. Of the program's logs there the newest
// kLogFilesKept stay; older ones are deleted. False when no file could be
// made; the lines then still go to standard error and the log sinks. Without
// log files (SetDiscoveryLogFiles) it makes none and answers true.
bool OpenDiscoveryLog(const std::tm& localTime);
inline constexpr int kLogFilesKept = 10;
// On in session mode; the system service logs to standard error alone,
// which the journal keeps.
void SetDiscoveryLogFiles(bool enabled);
void CloseDiscoveryLog();
// The open log's path, or empty.
std::string DiscoveryLogPath();

// One line of the log: to the file when it is open, to standard error and
// to every log sink.
void DiscoveryLogFunction(std::int32_t level, const char* text);
// The engine's own warnings, at level 1.
void DiscoveryWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace qrn
