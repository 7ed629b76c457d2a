#pragma once

#include <string>

// What the file system holds under a name, and its permission bits. Paths
// are the program's 8-bit path texts (platform/paths.h).

enum class PathKind { Missing, Regular, Folder, Other };

// What the path names, following links; Missing when the name cannot be
// looked up (a link to nowhere included). Other is a pipe, device or socket.
PathKind GetPathKind(const std::string& path);
// True when anything holds the name, a link to nowhere included.
bool PathNameTaken(const std::string& path);
// The mode bits (07777) of what the path names, following links; -1 when
// it cannot be asked.
int GetFileModeBits(const std::string& path);
// Sets the mode bits; false, with errno telling why, when it cannot.
bool SetFileModeBits(const std::string& path, int bits);
