#include "config/config_file_save.h"

#include "foundation/file_exceptions.h"
#include "platform/paths.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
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

// A new file of a name no one can guess beside the file: a link or file put
// at the name beforehand makes the create fail and a fresh name is tried.
std::unique_ptr<IConfigWriteFile> CreateTempFile(const std::string& fileName, int permissions,
                                                 CConfigFileLayer& layer, std::string& tempName)
{
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "-%08x", QRandomGenerator::system()->generate());
        tempName = ConfigSaveTempName(fileName) + tag;
        errno = 0;
        std::unique_ptr<IConfigWriteFile> file = layer.Create(tempName, permissions);
        if (file || errno != EEXIST)
            return file;
    }
    return nullptr;
}

void WriteTempFile(std::unique_ptr<IConfigWriteFile> file, const std::string& tempName,
                   const ConfigContentWriter& writer, CConfigFileLayer& layer)
{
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

} // namespace

std::string ConfigSaveTempName(const std::string& fileName)
{
    return fileName + ".~saving";
}

void SaveConfigFileAtomically(const std::string& fileName, const ConfigContentWriter& writer, CConfigFileLayer& layer)
{
    std::string tempName;
    std::unique_ptr<IConfigWriteFile> file = CreateTempFile(fileName, layer.Permissions(fileName), layer, tempName);
    if (!file)
        throw EFileCantWrite(fileName);
    WriteTempFile(std::move(file), tempName, writer, layer);
    if (!layer.Rename(tempName, fileName)) {
        layer.Remove(tempName);
        throw EFileCantWrite(fileName);
    }
    // The new file is in place; a folder that cannot be synced does not
    // undo the save.
    layer.SyncFolder(fileName.substr(0, FileNamePosition(fileName)));
}
