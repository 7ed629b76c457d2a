#pragma once

#include "platform/paths.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>

// Path texts, folder creation and file searches. Paths are 8-bit texts joined
// with the platform's delimiter (platform/paths.h).

// Found files by name (without folder), in byte order: case-sensitive, a name
// before any longer name it begins.
using SortedFileMap = std::map<std::string, FileSearchRecord>;

// The folder and the name joined by one delimiter; "" as folder gives the name
// under the root.
std::string AppendPathName(const std::string& folder, const std::string& name);
// The path with a delimiter at its end; "" stays "".
std::string IncludeTrailingBackslash(const std::string& path);
// The last name of the path without its extension (the part from its last ".").
std::string ExtractFileTitle(const std::string& path);
// The running program's folder with a trailing delimiter.
std::string GetApplicationDirectory();
// Creates the folder and every missing folder above it. Raises ESystemError
// "Error creating directory <folder>" for the first one that cannot be made;
// those made before it stay.
void CreateDirectoryPath(const std::string& path);
// Replaces the map's contents by the entries that match the pattern (a path
// whose last name may hold "*" and "?") and the attribute mask.
void FindFilesSorted(SortedFileMap& files, const std::string& pattern, int mask);
// prefix + a number one above the highest in use by prefix + width digits +
// suffix (0 when none is), zero-padded to at least width digits + suffix.
std::string NextNumberedFileName(const std::string& prefix, int width, const std::string& suffix);
// Appends the names of the plain files of the folder that match the pattern,
// in the file system's order. False, adding nothing, without a folder or list.
bool FindFilesInDirectory(const QString& folder, const QString& pattern, QStringList* list);
