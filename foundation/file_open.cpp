#include "foundation/file_open.h"

#include "foundation/file_exceptions.h"
#include "foundation/system_error_text.h"

#include <ext/stdio_filebuf.h>

#include <cerrno>

namespace {

// Owns the descriptor through its buffer.
class CReadFileStream : public std::istream {
public:
    explicit CReadFileStream(int fd) : std::istream(nullptr), m_buffer(fd, std::ios::in | std::ios::binary)
    {
        rdbuf(&m_buffer);
    }

private:
    __gnu_cxx::stdio_filebuf<char> m_buffer;
};

} // namespace

void RaiseFileOpenError(const std::string& fileName, int errorCode)
{
    if (errorCode == ENOENT || errorCode == ENOTDIR)
        throw EFileNotFound(fileName);
    if (errorCode == EISDIR)
        throw EFileCantRead(fileName, "It is a folder, not a file.");
    throw EFileCantRead(fileName, SystemErrorText(errorCode));
}

FileHandle OpenFileHandleForRead(const std::string& fileName)
{
    FileHandle file;
    PathKind kind = PathKind::Missing;
    if (file.OpenRegularForRead(fileName, kind))
        return file;
    if (file.LastError() != 0)
        RaiseFileOpenError(fileName, file.LastError());
    if (kind == PathKind::Folder)
        RaiseFileOpenError(fileName, EISDIR);
    throw EFileCantRead(fileName, "It is a pipe, a device or a socket, not a file.");
}

std::unique_ptr<std::istream> OpenFileForRead(const std::string& fileName)
{
    return std::make_unique<CReadFileStream>(OpenFileHandleForRead(fileName).Release());
}
