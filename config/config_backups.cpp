#include "config/config_backups.h"

#include "config/config_file_name.h"
#include "config/config_file_save.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/string_utils.h"
#include "platform/paths.h"

#include <vector>

namespace {

constexpr std::size_t kCopyBufferSize = 64 * 1024;
// The start of the names a backup is copied under, in the backup folder.
constexpr const char* kBackupTempName = ".~copying";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void KeepConfigBackup(const std::string& fileName, const std::string& backup, CConfigFileLayer& layer)
{
    const std::unique_ptr<std::istream> in = OpenFileForRead(fileName);
    const int permissions = layer.Permissions(fileName);
    // The copy is made under a name of its own and takes the backup's name
    // only whole: a copy cut short never looks like a backup.
    const std::string start = backup.substr(0, FileNamePosition(backup)) + kBackupTempName;
    RemoveStaleTempFiles(start, layer);
    if (layer.Exists(backup))
        throw EFileCantWrite(backup);
    std::string temp;
    std::unique_ptr<IConfigWriteFile> out =
        CreateUniqueTempFile(start, (permissions < 0 ? 0666 : permissions) & ~0222, layer, temp);
    if (!out)
        throw EFileCantWrite(backup);
    std::vector<char> buffer(kCopyBufferSize);
    bool copied = true;
    while (copied && *in) {
        in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::size_t count = static_cast<std::size_t>(in->gcount());
        copied = count == 0 || out->Write(buffer.data(), count);
    }
    const bool readFailed = in->bad();
    copied = copied && !readFailed && in->eof() && out->Sync() && out->Close();
    out.reset();
    if (!copied) {
        layer.Remove(temp);
        if (readFailed)
            throw EFileRead(fileName);
        throw EFileWrite(backup);
    }
    if (!layer.RenameNew(temp, backup)) {
        layer.Remove(temp);
        throw EFileCantWrite(backup);
    }
    layer.SyncFolder(backup.substr(0, FileNamePosition(backup)));
}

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
