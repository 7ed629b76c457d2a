#pragma once

#include <string>

// Changes to the names a folder holds. Paths are the program's 8-bit path
// texts (platform/paths.h); each call returns false, with errno telling
// why, when the system refuses it.

// Removes the name of a file (or link); the file goes with its last name.
bool RemoveFileName(const std::string& path);
bool RemoveEmptyFolder(const std::string& path);
// Gives the file the new name, replacing whatever file held it.
bool RenamePath(const std::string& from, const std::string& to);
// Gives the file the new name only while nothing holds it. A file system
// without a rename that refuses to replace gets a hard link and the old
// name removed; where neither works, nothing moves.
bool RenamePathNoReplace(const std::string& from, const std::string& to);
// Makes the renames, creations and removals inside the folder ("" is the
// working folder) durable.
bool SyncFolderEntries(const std::string& folder);
