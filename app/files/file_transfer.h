#pragma once

#include <string>

// File moves and copies that never replace a file by accident. Paths are
// 8-bit texts (platform/paths.h).

// Gives the file a new name; false, changing nothing, when anything of the new
// name exists already or the move fails.
bool RenameFileNoReplace(const std::string& from, const std::string& to);
// Copies the file to a name that must be free: the copy is written beside it
// under a hidden name, synced, and then given its name without replacing
// anything. The copy keeps the source's modification time. False leaves
// nothing behind.
bool CopyFileNoReplace(const std::string& from, const std::string& to);
// The same, replacing whatever the destination holds in one step.
bool CopyFileReplacing(const std::string& from, const std::string& to);
// A free hidden name in the folder of the path that keeps its extension.
std::string TemporaryPathBeside(const std::string& path);
