#include "config/config_file_layer.h"

#include "platform/file_handle.h"
#include "platform/file_names.h"
#include "platform/file_status.h"

#include <cerrno>
#include <utility>

namespace {

class CSystemWriteFile : public IConfigWriteFile {
public:
    explicit CSystemWriteFile(FileHandle file) : m_file(std::move(file)) {}

    bool Write(const void* data, std::size_t count) override { return m_file.WriteAll(data, count); }
    bool Sync() override { return m_file.Sync(); }
    bool Close() override { return m_file.Close(); }

private:
    FileHandle m_file;
};

class CSystemConfigFileLayer : public CConfigFileLayer {
public:
    bool Exists(const std::string& path) override
    {
        const PathKind kind = GetPathKind(path);
        return kind != PathKind::Missing && kind != PathKind::Folder;
    }

    int Permissions(const std::string& path) override
    {
        const int bits = GetFileModeBits(path);
        return bits < 0 ? -1 : bits & 0777;
    }

    std::unique_ptr<IConfigWriteFile> Create(const std::string& path, int permissions) override
    {
        // Owner-only until the bits asked for are set, so that the content
        // of a private file is never readable by others on the way.
        FileHandle file;
        if (!file.CreateNew(path, permissions < 0 ? 0666 : 0600))
            return nullptr;
        if (permissions >= 0 && !file.SetPermissions(permissions & 0777)) {
            const int error = file.LastError();
            file.Close();
            RemoveFileName(path);
            errno = error;
            return nullptr;
        }
        return std::make_unique<CSystemWriteFile>(std::move(file));
    }

    bool Rename(const std::string& from, const std::string& to) override { return RenamePath(from, to); }

    bool RenameNew(const std::string& from, const std::string& to) override { return RenamePathNoReplace(from, to); }

    bool Remove(const std::string& path) override { return RemoveFileName(path); }

    bool SetReadOnly(const std::string& path, bool readOnly) override
    {
        int bits = GetFileModeBits(path);
        if (bits < 0)
            return false;
        if (readOnly)
            bits &= ~0222;
        else
            bits |= 0200;
        return SetFileModeBits(path, bits);
    }

    bool SyncFolder(const std::string& folder) override { return SyncFolderEntries(folder); }
};

} // namespace

CConfigFileLayer& SystemConfigFileLayer()
{
    static CSystemConfigFileLayer layer;
    return layer;
}
