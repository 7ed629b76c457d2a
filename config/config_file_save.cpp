/*
 * Replaces a file by way of a randomly named temporary file beside it. A save clears leftovers,
 * creates the file, lets the writer fill it through a buffer, syncs and closes it, renames it over
 * the target and last syncs the folder. The order carries the guarantee: the content has reached
 * the disk before the name points to it. Creating, renaming and removing go through the
 * CConfigFileLayer, and a failure before the rename is complete leaves the old file under its
 * name.
 */
#include "config/config_file_save.h"

#include "foundation/file_exceptions.h"
#include "foundation/file_utils.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"

#include <QDateTime>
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
    // Runs when the buffer is full: flushing makes room, and the character that did not fit
    // becomes the first of the next batch. An eof argument asks for a flush alone, and not_eof
    // keeps that success from looking like a failure.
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
        // On failure the put area is not reset, so a full buffer stays full and the next character
        // comes back here to fail at once.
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

constexpr std::size_t kTagDigits = 8;

// When the program started, near enough: the library's statics are made
// before main runs.
const QDateTime kProgramStart = QDateTime::currentDateTimeUtc();

// Letters must be lower case, as "%08x" writes them: "-0a1b2c3d" is a tag, "-0A1B2C3D" is not.
bool IsTag(const QString& text)
{
    if (text.size() != qsizetype(kTagDigits + 1) || text.front() != QLatin1Char('-'))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (!text.at(i).isDigit() && !(text.at(i) >= QLatin1Char('a') && text.at(i) <= QLatin1Char('f')))
            return false;
    return true;
}

void WriteTempFile(std::unique_ptr<IConfigWriteFile> file, const std::string& tempName,
                   const ConfigContentWriter& writer, CConfigFileLayer& layer)
{
    try {
        CLayerStreamBuf buffer(*file);
        std::ostream stream(&buffer);
        writer(stream);
        // An ostream keeps write errors in its state instead of throwing, so a writer may return
        // normally after one. pubsync also pushes out the last, partly filled buffer.
        if (buffer.pubsync() != 0 || buffer.Failed() || !stream)
            throw EFileWrite();
        if (!file->Sync())
            throw EFileWrite();
        // Moved into a local so that the file object is gone before the handler runs, even when
        // Close fails.
        std::unique_ptr<IConfigWriteFile> closing = std::move(file);
        if (!closing->Close())
            throw EFileWrite();
    } catch (...) {
        // Released before the removal, since some platforms refuse to remove an open file. The
        // stream buffer that referred to it is already destroyed and writes nothing on its way
        // out.
        file.reset();
        layer.Remove(tempName);
        throw;
    }
}

} // namespace

std::unique_ptr<IConfigWriteFile> CreateUniqueTempFile(const std::string& start, int permissions,
                                                       CConfigFileLayer& layer, std::string& tempName)
{
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "-%08x", QRandomGenerator::system()->generate());
        tempName = start + tag;
        // Cleared so that an EEXIST left by some earlier call is not taken for this one's result.
        errno = 0;
        std::unique_ptr<IConfigWriteFile> file = layer.Create(tempName, permissions);
        // Only a name already taken is worth another try; other errors end the loop with null.
        if (file || errno != EEXIST)
            return file;
    }
    return nullptr;
}

void RemoveStaleTempFiles(const std::string& start, CConfigFileLayer& layer)
{
    const std::size_t cut = FileNamePosition(start);
    // Keeps its trailing delimiter, so that folder plus a found name is a full path again. It is
    // empty for a bare file name, which is then looked for in ".".
    const std::string folder = start.substr(0, cut);
    const QString name = AnsiToUnicode(start.substr(cut));
    // Listed with a wildcard only after the name, whose own characters are taken as they are.
    for (const FileSearchRecord& record : FindFiles(NativePathText(folder.empty() ? std::string(".") : folder),
                                                    QStringLiteral("*"), PlainFilesMask | FileAttrHidden)) {
        if (!record.Name.startsWith(name) || !IsTag(record.Name.mid(name.size())))
            continue;
        // A file without a valid time is kept, as its age cannot be told.
        if (record.LastWriteTime.isValid() && record.LastWriteTime < kProgramStart)
            layer.Remove(folder + UnicodeToAnsi(record.Name));
    }
}

std::string ConfigSaveTempName(const std::string& fileName)
{
    return fileName + ".~saving";
}

void SaveConfigFileAtomically(const std::string& fileName, const ConfigContentWriter& writer, CConfigFileLayer& layer)
{
    RemoveStaleTempFiles(ConfigSaveTempName(fileName), layer);
    std::string tempName;
    std::unique_ptr<IConfigWriteFile> file =
        CreateUniqueTempFile(ConfigSaveTempName(fileName), layer.Permissions(fileName), layer, tempName);
    if (!file)
        throw EFileCantWrite(fileName);
    // Removes the temporary file itself before passing on an exception, so no cleanup is needed
    // around this call.
    WriteTempFile(std::move(file), tempName, writer, layer);
    if (!layer.Rename(tempName, fileName)) {
        layer.Remove(tempName);
        throw EFileCantWrite(fileName);
    }
    // The new file is in place; a folder that cannot be synced does not
    // undo the save.
    layer.SyncFolder(fileName.substr(0, FileNamePosition(fileName)));
}
