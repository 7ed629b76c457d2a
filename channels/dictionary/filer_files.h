#pragma once

#include <exception>
#include <string>

// File helpers of the channel list filers; paths are 8-bit program paths.

// A plain file (not a folder) exists at the path.
bool ChannelFileExists(const std::string& path);

// What to tell the user when a channel file could not be read: the open's
// own text (missing, a folder, a pipe, no permission), else corruptText.
std::string ChannelFileReadFailure(const std::exception& error, const std::string& corruptText);

// Of the files matching the pattern (a folder and a name with "*" and "?"),
// deletes the oldest by modification time (the first by name among equal
// times) until no more than limit remain.
void PruneOldestFiles(const std::string& pattern, int limit);
