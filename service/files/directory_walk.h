#pragma once

#include "service/files/file_path.h"

#include <functional>
#include <string>
#include <vector>

// Folder operations. A wildcard list is one or more patterns separated by ";".
// Entries are listed in the order the system returns them; symbolic links are
// listed as entries of their own and never followed into.
namespace qrn {

// Appends the entries of the folder that match, either names or full paths,
// to the list (which is neither cleared nor sorted). An entry is kept when it
// has a required attribute bit (0: any) and no excluded one (0: none). With
// recursion, every subfolder is walked before its own entry is appended;
// with a single pattern only subfolders matching it are walked.
void ListDirectory(const CFilePath& folder, const std::wstring& wildcards, std::vector<CFilePath>& out,
                   bool namesOnly, std::uint32_t requiredAttributes, std::uint32_t excludedAttributes,
                   bool recursive);
// System entries are left out, folders and hidden entries unless asked for.
void ListDirectory(const CFilePath& folder, const std::wstring& wildcards, std::vector<CFilePath>& out,
                   bool namesOnly, bool includeFolders, bool includeHidden, bool recursive);

// Appends every matching file below the folder, the files of a folder before
// those of its subfolders; as the base path joined with the names from the
// folder when `relative` is set. The callback, asked at the start and after
// each entry, stops the search when it returns true.
void FindFiles(const CFilePath& folder, const std::wstring& wildcards, std::vector<CFilePath>& out, bool relative,
               const CFilePath& basePath, const std::function<bool()>& cancelled);

// Copies the source's files and folders into the destination, replacing
// files there; goes on past a failed copy but then answers false.
bool CopyDirectory(const CFilePath& destination, const CFilePath& source);

// Moves the paths of the list that exist into the user's trash.
bool DeleteFilesToRecycleBin(const std::vector<CFilePath>& paths);

} // namespace qrn
