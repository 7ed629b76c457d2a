#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace kvrtest {

// Folder for files a test leaves for people to look at (screenshots, reports).
QString ArtefactPath(const QString& fileName);

// A file of the source tree, by its path from the top folder; __FILE__ is no
// guide, since a compiler cache may make it relative.
QString SourcePath(const QString& relativePath);

// Processes events until the condition holds or the bound runs out; tests wait
// on this instead of sleeping.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds bound = std::chrono::seconds(10));

// The disk space the file takes, whatever its length says; 0 when it cannot
// be told.
std::uint64_t DiskBytes(const std::string& path);

} // namespace kvrtest
