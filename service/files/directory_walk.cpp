/*
 * Lists, searches, copies and deletes folders on top of one reader that returns a folder's entries
 * with Windows-style attributes. ListDirectory and FindFiles split the wildcard list into patterns
 * and recurse by themselves, with different rules about which subfolders they enter. Each folder
 * is read completely and closed before its entries are handled, so recursion holds no chain of
 * open directories and entries can be deleted while working through the list. An unreadable folder
 * adds nothing to a listing, but makes a copy answer false.
 */
#include "service/files/directory_walk.h"

#include "service/common/split_string.h"
#include "service/files/native_path.h"


#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qrn {

using files::FromNative;
using files::Native;

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

struct Entry {
    std::wstring name;
    std::uint32_t attributes = 0;
};

// The folder's entries with their attributes, "." and ".." included, as the
// system returns them; false when it cannot be read.
bool ReadEntries(const CFilePath& folder, std::vector<Entry>& entries)
{
    const std::string native = Native(folder.Text());
    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(native.c_str()));
    if (!directory)
        return false;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        struct stat status {};
        // Looked up relative to the open directory, and without following links, so a link is
        // described by itself. An entry that vanished since it was read is passed over and does
        // not fail the listing.
        if (::fstatat(::dirfd(directory.get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        entries.push_back({FromNative(name), files::AttributesOf(status, name)});
    }
    return true;
}

bool IsDotOrDotDot(const std::wstring& name)
{
    return name == L"." || name == L"..";
}

std::vector<std::wstring> Patterns(const std::wstring& wildcards)
{
    std::vector<std::wstring> patterns;
    SplitString(wildcards, L";", patterns);
    // A list without patterns still yields one, so it follows the single-pattern rules in List.
    if (patterns.empty())
        patterns.push_back(L"*.*");
    return patterns;
}

bool MatchesAny(const std::vector<std::wstring>& patterns, const std::wstring& name)
{
    for (const std::wstring& pattern : patterns) {
        if (files::MatchesWildcard(pattern, name))
            return true;
    }
    return false;
}

void List(const CFilePath& folder, const std::vector<std::wstring>& patterns, std::vector<CFilePath>& out,
          bool namesOnly, std::uint32_t required, std::uint32_t excluded, bool recursive)
{
    std::vector<Entry> entries;
    if (!ReadEntries(folder, entries))
        return;
    // With "*.txt" alone, a subfolder "docs" is dropped here and never entered. With "*.txt;*.log"
    // it is entered when recursive, and its name is tested only afterwards, for its own place in
    // the list.
    const bool single = patterns.size() == 1;
    for (const Entry& entry : entries) {
        // One pattern filters like the system's own search: subfolders too.
        if (single && !files::MatchesWildcard(patterns.front(), entry.name))
            continue;
        bool keep = true;
        // One shared bit is enough; the entry need not have all the required ones.
        if (required)
            keep = (entry.attributes & required) != 0;
        if (keep && excluded)
            keep = (entry.attributes & excluded) == 0;
        // A folder that the attributes rule out is still walked when recursive, which is how a
        // listing without folders reaches the files inside them.
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && (keep || recursive)) {
            // Has to come before the recursion, which would otherwise enter the same folder
            // through "." without end.
            if (IsDotOrDotDot(entry.name))
                continue;
            if (recursive)
                List(CFilePath(folder, entry.name), patterns, out, namesOnly, required, excluded, recursive);
        }
        if (keep && !single)
            keep = MatchesAny(patterns, entry.name);
        if (keep)
            out.push_back(namesOnly ? CFilePath(entry.name) : CFilePath(folder, entry.name));
    }
}

} // namespace

void ListDirectory(const CFilePath& folder, const std::wstring& wildcards, std::vector<CFilePath>& out,
                   bool namesOnly, std::uint32_t requiredAttributes, std::uint32_t excludedAttributes,
                   bool recursive)
{
    List(folder, Patterns(wildcards), out, namesOnly, requiredAttributes, excludedAttributes, recursive);
}

void ListDirectory(const CFilePath& folder, const std::wstring& wildcards, std::vector<CFilePath>& out,
                   bool namesOnly, bool includeFolders, bool includeHidden, bool recursive)
{
    std::uint32_t excluded = FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;
    if (!includeFolders)
        excluded |= FILE_ATTRIBUTE_DIRECTORY;
    if (!includeHidden)
        excluded |= FILE_ATTRIBUTE_HIDDEN;
    // The unsigned mask selects the attribute overload; flags passed as bool would call this
    // function again.
    ListDirectory(folder, wildcards, out, namesOnly, 0, excluded, recursive);
}

void FindFiles(const CFilePath& folder, const std::wstring& wildcards, std::vector<CFilePath>& out, bool relative,
               const CFilePath& basePath, const std::function<bool()>& cancelled)
{
    const std::vector<std::wstring> patterns = Patterns(wildcards);
    if (cancelled && cancelled())
        return;
    std::vector<Entry> entries;
    if (!ReadEntries(folder, entries))
        return;
    std::vector<std::wstring> subfolders;
    for (const Entry& entry : entries) {
        if (entry.name == L"." || entry.name.rfind(L"..", 0) == 0)
            continue;
        // Subfolders are not tested against the patterns, so "*.txt" also finds files below
        // "docs", unlike ListDirectory with that single pattern.
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
            subfolders.push_back(entry.name);
        else if (MatchesAny(patterns, entry.name))
            out.push_back(relative ? CFilePath(basePath, entry.name) : CFilePath(folder, entry.name));
        if (cancelled && cancelled())
            return;
    }
    for (const std::wstring& subfolder : subfolders) {
        // The base path grows along with the folder: with base "b", the file "y.txt" in subfolder
        // "x" is reported as "b/x/y.txt". Once stopped, the remaining calls return at their first
        // check, provided the callback keeps answering true.
        FindFiles(CFilePath(folder, subfolder), wildcards, out, relative, CFilePath(basePath, subfolder),
                  cancelled);
    }
}

// Creates the subfolders it needs but not the destination itself, which the caller must have made
// for files to be copied into it.
bool CopyDirectory(const CFilePath& destination, const CFilePath& source)
{
    std::vector<Entry> entries;
    if (!ReadEntries(source, entries))
        return false;
    bool copied = true;
    for (const Entry& entry : entries) {
        const CFilePath from(source, entry.name);
        const CFilePath to(destination, entry.name);
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (IsDotOrDotDot(entry.name))
                continue;
            if (!to.CreateDirectories() || !CopyDirectory(to, from))
                copied = false;
            continue;
        }
        // With an error code, a file that cannot be copied is reported here instead of throwing
        // and ending the whole copy.
        std::error_code error;
        std::filesystem::copy_file(Native(from.Text()), Native(to.Text()),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            copied = false;
    }
    return copied;
}

bool DeleteFilesToRecycleBin(const std::vector<CFilePath>& paths)
{
    bool deleted = true;
    for (const CFilePath& path : paths) {
        struct stat status {};
        // A path that is empty or already gone does not count as a failure. lstat looks at a link
        // itself, so one whose target is missing is still moved.
        if (path.IsEmpty() || ::lstat(Native(path.Text()).c_str(), &status) != 0)
            continue;
        if (!files::MoveToTrash(path.Text()))
            deleted = false;
    }
    return deleted;
}

// Beside the listing it deletes by.
bool CFilePath::DeleteDirectory(bool withContents) const
{
    // A link to a folder is not the folder: its target is never emptied.
    struct stat own {};
    if (IsEmpty() || IsRoot() || ::lstat(Native(Text()).c_str(), &own) != 0 || !S_ISDIR(own.st_mode))
        return false;
    if (withContents) {
        std::vector<CFilePath> entries;
        // Hidden entries and folders are included, but system and temporary ones are left alone; a
        // folder holding one is not empty, so the rmdir at the end fails and the answer is false.
        ListDirectory(*this, L"*.*", entries, false, 0, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY, false);
        for (const CFilePath& entry : entries) {
            struct stat status {};
            // A link to a folder is not a folder to lstat, so it goes to Delete and only the link
            // is removed.
            const bool folder = ::lstat(Native(entry.Text()).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
            // Stops at the first failure; entries deleted before it stay deleted.
            if (!(folder ? entry.DeleteDirectory(true) : entry.Delete()))
                return false;
        }
    }
    // rmdir takes only an empty folder, so without withContents a filled one is left untouched and
    // the answer is false.
    return ::rmdir(Native(Text()).c_str()) == 0;
}

} // namespace qrn
