#pragma once

#include <string>

// File helpers of the channel list filers; paths are 8-bit program paths.

// A plain file (not a folder) exists at the path.
bool ChannelFileExists(const std::string& path);

// Of the files matching the pattern (a folder and a name with "*" and "?"),
// deletes the oldest by modification time (the first by name among equal
// times) until no more than limit remain.
void PruneOldestFiles(const std::string& pattern, int limit);
