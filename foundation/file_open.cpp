#include "foundation/file_open.h"

#include "foundation/file_exceptions.h"
#include "foundation/system_error_text.h"

#include <ext/stdio_filebuf.h>

#include <cerrno>

namespace {

// Owns the descriptor through its buffer.
template <class Stream>
class CFileStream : public Stream {
public:
    CFileStream(int fd, std::ios::openmode mode) : Stream(nullptr), m_buffer(fd, mode | std::ios::binary)
    {
        this->rdbuf(&m_buffer);
    }

private:
    __gnu_cxx::stdio_filebuf<char> m_buffer;
};

// Raises what a failed open of a regular file means.
[[noreturn]] void RaiseNotOpened(const std::string& fileName, const FileHandle& file, PathKind kind);

} // namespace

void RaiseFileOpenError(const std::string& fileName, int errorCode)
{
    if (errorCode == ENOENT || errorCode == ENOTDIR)
        throw EFileNotFound(fileName);
    if (errorCode == EISDIR)
        throw EFileCantRead(fileName, "It is a folder, not a file.");
    throw EFileCantRead(fileName, SystemErrorText(errorCode));
}

namespace {

void RaiseNotOpened(const std::string& fileName, const FileHandle& file, PathKind kind)
{
    if (file.LastError() != 0)
        RaiseFileOpenError(fileName, file.LastError());
    if (kind == PathKind::Folder)
        RaiseFileOpenError(fileName, EISDIR);
    throw EFileCantRead(fileName, "It is a pipe, a device or a socket, not a file.");
}

} // namespace

FileHandle OpenFileHandleForRead(const std::string& fileName)
{
    FileHandle file;
    PathKind kind = PathKind::Missing;
    if (!file.OpenRegularForRead(fileName, kind))
        RaiseNotOpened(fileName, file, kind);
    return file;
}

std::unique_ptr<std::istream> OpenFileForRead(const std::string& fileName)
{
    return std::make_unique<CFileStream<std::istream>>(OpenFileHandleForRead(fileName).Release(), std::ios::in);
}

std::unique_ptr<std::iostream> OpenFileForUpdate(const std::string& fileName)
{
    FileHandle file;
    PathKind kind = PathKind::Missing;
    if (!file.OpenRegularForUpdate(fileName, kind))
        RaiseNotOpened(fileName, file, kind);
    return std::make_unique<CFileStream<std::iostream>>(file.Release(), std::ios::in | std::ios::out);
}
