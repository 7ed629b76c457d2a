#include "config/config_backups.h"

#include "config/config_file_name.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/string_utils.h"

#include <vector>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string BuildConfigBackupName(const std::string& sourceFile, const std::string& folder,
                                  const std::string& versionedName)
{
    if (!folder.empty() && !DirectoryExists(folder))
        CreateDirectoryPath(folder);
    std::string title = TrimString(ExtractFileTitle(sourceFile));
    if (title.empty())
        title = "No Name";
    return NextNumberedFileName(IncludeTrailingBackslash(folder) + title + " - ", 3, "." + versionedName);
}

std::string GetConfigSaveBackupName(const std::string& sourceFile, const std::string& versionedName)
{
    return BuildConfigBackupName(sourceFile, GetNamedDirectory(KvrConfigSaveBackupsDir, true), versionedName);
}

std::string GetConfigDeviceBackupName(const std::string& sourceFile, const std::string& versionedName)
{
    return BuildConfigBackupName(sourceFile, GetNamedDirectory(KvrConfigFromDashBackupsDir, true),
                                 versionedName);
}

void PruneConfigBackups(const std::string& folder, const std::string& letter, int limit,
                        CConfigFileLayer& layer)
{
    SortedFileMap files;
    FindFilesSorted(files, AppendPathName(folder, "*." + ConfigVersionPattern(letter)), PlainFilesMask);

    std::vector<const SortedFileMap::value_type*> candidates; // in name order
    for (const auto& entry : files) {
        const std::string& name = entry.first;
        if ((entry.second.Attributes & FileAttrReadOnly) == 0 || name.size() < 2)
            continue;
        if (IsDigit(name[name.size() - 2]) && IsDigit(name[name.size() - 1]))
            candidates.push_back(&entry);
    }

    while (limit >= 0 && candidates.size() > static_cast<std::size_t>(limit)) {
        auto oldest = candidates.begin();
        for (auto it = candidates.begin() + 1; it != candidates.end(); ++it) {
            if ((*it)->second.LastWriteTime < (*oldest)->second.LastWriteTime)
                oldest = it;
        }
        const std::string path = AppendPathName(folder, (*oldest)->first);
        layer.SetReadOnly(path, false);
        // Dropped even when it cannot be deleted, so one stuck file ends the
        // loop instead of holding it.
        if (!layer.Remove(path))
            layer.SetReadOnly(path, true);
        candidates.erase(oldest);
    }
}

void PruneConfigSaveBackups(const std::string& letter)
{
    PruneConfigBackups(GetNamedDirectory(KvrConfigSaveBackupsDir, true), letter, kConfigBackupLimit);
}

void PruneConfigDeviceBackups(const std::string& letter)
{
    PruneConfigBackups(GetNamedDirectory(KvrConfigFromDashBackupsDir, true), letter, kConfigBackupLimit);
}
