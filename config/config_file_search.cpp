/*
 * Finds the saved file that a device image came from by its expected name and its first four
 * bytes. FindMatchingConfigFile takes the CRC, version and name out of the image, refuses names
 * that are not plain file names, and passes the result to SearchConfigFile. That function tests
 * one folder and, when told to descend, calls itself for the subfolders. Only the stored CRC
 * values are compared; the content of a candidate is not checked against them.
 */
#include "config/config_file_search.h"

#include "config/config_file_name.h"
#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "platform/file_status.h"
#include "platform/paths.h"

#include <algorithm>

namespace {

constexpr std::size_t kNameOffset = 20;
constexpr std::size_t kNameSize = 256;

bool IsPlainVisibleFile(const std::string& path)
{
    const PathKind kind = GetPathKind(path);
    if (kind == PathKind::Missing || kind == PathKind::Folder)
        return false;
    const std::string name = path.substr(FileNamePosition(path));
    // A leading dot marks a hidden file, which never matches.
    return name.empty() || name[0] != '.';
}

std::uint32_t FirstDword(const std::string& path)
{
    std::unique_ptr<std::istream> in;
    try {
        in = OpenFileForRead(path);
    } catch (const Exception&) {
        // One file that cannot be opened must not end the whole search, so the exception stops
        // here.
        return 0;
    }
    unsigned char bytes[4] = {};
    if (!in->read(reinterpret_cast<char*>(bytes), 4))
        return 0;
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

} // namespace

bool SearchConfigFile(const std::string& folder, const std::string& fileName, std::uint32_t crc,
                      const std::vector<std::string>& excludedFolders, int depth, bool descend,
                      std::string& foundName)
{
    // The limit also ends the recursion when folder links form a loop.
    if (depth >= kConfigSearchMaxDepth)
        return false;
    // Upper case and a trailing delimiter bring both sides to one form, and whole names are
    // compared, so a folder whose name merely begins like an excluded one is still searched.
    const std::string upperFolder = UpperCaseString(IncludeTrailingBackslash(folder));
    for (const std::string& excluded : excludedFolders) {
        if (UpperCaseString(excluded) == upperFolder)
            return false;
    }

    const std::string path = AppendPathName(folder, fileName);
    if (IsPlainVisibleFile(path) && FirstDword(path) == crc) {
        foundName = path;
        return true;
    }
    if (!descend)
        return false;

    std::vector<FileSearchRecord> entries = FindFiles(AppendPathName(folder, "*"), FileAttrDirectory);
    // Sorted so that the choice among several matching files does not depend on the order in which
    // the file system lists them.
    std::sort(entries.begin(), entries.end(),
              [](const FileSearchRecord& a, const FileSearchRecord& b) { return a.Name < b.Name; });
    for (const FileSearchRecord& entry : entries) {
        if ((entry.Attributes & FileAttrDirectory) == 0 || (entry.Attributes & FileAttrHidden) != 0)
            continue;
        const std::string sub = AppendPathName(folder, UnicodeToAnsi(entry.Name));
        if (SearchConfigFile(sub, fileName, crc, excludedFolders, depth + 1, true, foundName))
            return true;
    }
    return false;
}

bool FindMatchingConfigFile(const std::uint8_t* imageStart, std::size_t count, const std::string& letter,
                            std::string* foundName)
{
    if (!foundName || !imageStart || count < 6)
        return false;
    const std::uint32_t crc = std::uint32_t(imageStart[0]) | std::uint32_t(imageStart[1]) << 8 |
                              std::uint32_t(imageStart[2]) << 16 | std::uint32_t(imageStart[3]) << 24;
    const std::int16_t versionWord = static_cast<std::int16_t>(imageStart[4] | imageStart[5] << 8);

    std::string name;
    // An image cut off before the name leaves it empty and is refused below.
    if (count > kNameOffset) {
        const char* text = reinterpret_cast<const char*>(imageStart + kNameOffset);
        // With 100 bytes given, 80 are looked at; a name without a NUL takes all of them.
        const std::size_t room = std::min(kNameSize, count - kNameOffset);
        name.assign(text, std::find(text, text + room, '\0'));
    }
    // The name comes from the device: it may only name a file in the folder.
    foundName->clear();
    if (name.empty() || name == "." || name == ".." ||
        std::any_of(name.begin(), name.end(), [](char c) { return IsPathDelimiter(c) || c == '\0'; }))
        return false;

    const std::string folder = GetNamedDirectory(KvrConfigFilesDir, true);
    // The name "Race", letter "K" and version word 170 give "Race.K17".
    const std::string fileName = name + "." + ConfigVersionedName(letter, versionWord / 10);
    const std::vector<std::string> excluded = {
        IncludeTrailingBackslash(GetNamedDirectory(KvrConfigSaveBackupsDir, true)),
        IncludeTrailingBackslash(GetNamedDirectory(KvrConfigFromDashBackupsDir, true))};
    // Without descending, the excluded folders matter only when the configuration folder is itself
    // one of them; then nothing is found.
    return SearchConfigFile(folder, fileName, crc, excluded, 0, false, *foundName);
}
