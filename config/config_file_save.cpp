#include "config/config_file_save.h"

#include "config/config_backups.h"
#include "foundation/file_exceptions.h"
#include "platform/paths.h"

#include <fstream>
#include <streambuf>
#include <vector>

namespace {

constexpr std::size_t kSaveBufferSize = 64 * 1024;

// Buffers the stream's bytes into large writes of the layer's file. After
// one failed write every later one fails too, so a file with a hole in it
// can never look complete.
class CLayerStreamBuf : public std::streambuf {
public:
    explicit CLayerStreamBuf(IConfigWriteFile& file) : m_file(file), m_buffer(kSaveBufferSize)
    {
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    }

    bool Failed() const { return m_failed; }

protected:
    int_type overflow(int_type ch) override
    {
        if (!Flush())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override { return Flush() ? 0 : -1; }

private:
    bool Flush()
    {
        if (m_failed)
            return false;
        const std::size_t count = static_cast<std::size_t>(pptr() - pbase());
        if (count > 0 && !m_file.Write(pbase(), count)) {
            m_failed = true;
            return false;
        }
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return true;
    }

    IConfigWriteFile& m_file;
    std::vector<char> m_buffer;
    bool m_failed = false;
};

std::string FolderOf(const std::string& fileName)
{
    const std::size_t pos = FileNamePosition(fileName);
    return pos == 0 ? std::string() : fileName.substr(0, pos);
}

void WriteTempFile(const std::string& fileName, const std::string& tempName, const ConfigContentWriter& writer,
                   CConfigFileLayer& layer)
{
    std::unique_ptr<IConfigWriteFile> file = layer.Create(tempName);
    if (!file)
        throw EFileCantWrite(fileName);
    try {
        CLayerStreamBuf buffer(*file);
        std::ostream stream(&buffer);
        writer(stream);
        if (buffer.pubsync() != 0 || buffer.Failed() || !stream)
            throw EFileWrite();
        if (!file->Sync())
            throw EFileWrite();
        std::unique_ptr<IConfigWriteFile> closing = std::move(file);
        if (!closing->Close())
            throw EFileWrite();
    } catch (...) {
        file.reset();
        layer.Remove(tempName);
        throw;
    }
}

// The backup folder may lie on another file system than the file, where a
// rename cannot reach: the old file is then copied there instead.
bool CopyToBackup(const std::string& fileName, const std::string& backup, CConfigFileLayer& layer)
{
    std::ifstream in(NativePath(fileName).toStdString(), std::ios::binary);
    if (!in.is_open())
        return false;
    std::unique_ptr<IConfigWriteFile> out = layer.Create(backup);
    if (!out)
        return false;
    std::vector<char> buffer(kSaveBufferSize);
    bool copied = true;
    while (copied && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::size_t count = static_cast<std::size_t>(in.gcount());
        copied = count == 0 || out->Write(buffer.data(), count);
    }
    copied = copied && in.eof() && out->Sync() && out->Close();
    out.reset();
    if (!copied)
        layer.Remove(backup);
    return copied;
}

} // namespace

std::string ConfigSaveTempName(const std::string& fileName)
{
    return fileName + ".~saving";
}

std::string SaveConfigFileAtomically(const std::string& fileName, const ConfigContentWriter& writer,
                                     const ConfigBackupNamer& backupName, CConfigFileLayer& layer)
{
    const std::string tempName = ConfigSaveTempName(fileName);
    WriteTempFile(fileName, tempName, writer, layer);

    std::string backup;
    bool backupIsCopy = false;
    if (backupName && layer.Exists(fileName)) {
        try {
            backup = backupName();
        } catch (...) {
            layer.Remove(tempName);
            throw;
        }
        if (!backup.empty() && !layer.Rename(fileName, backup)) {
            backupIsCopy = CopyToBackup(fileName, backup, layer);
            if (!backupIsCopy)
                backup.clear();
        }
    }

    if (!layer.Rename(tempName, fileName)) {
        // The old file goes back under its name; a copy is not wanted then.
        if (backupIsCopy)
            layer.Remove(backup);
        else if (!backup.empty())
            layer.Rename(backup, fileName);
        layer.Remove(tempName);
        throw EFileCantWrite(fileName);
    }
    // The new file is in place; a folder that cannot be synced or a backup
    // left writable does not undo the save.
    layer.SyncFolder(FolderOf(fileName));
    if (!backup.empty())
        layer.SetReadOnly(backup, true);
    return backup;
}

std::string SaveConfigFileWithBackup(const std::string& fileName, const std::string& letter,
                                     const std::string& versionedName, const ConfigContentWriter& writer,
                                     CConfigFileLayer& layer)
{
    const std::string backup = SaveConfigFileAtomically(
        fileName, writer, [&] { return GetConfigSaveBackupName(fileName, versionedName); }, layer);
    if (!backup.empty())
        PruneConfigSaveBackups(letter);
    return backup;
}
