#include "foundation/file_open.h"

#include "foundation/file_exceptions.h"
#include "foundation/system_error_text.h"
#include "platform/paths.h"

#include <ext/stdio_filebuf.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

[[noreturn]] void RaiseNotRegular(const std::string& fileName, mode_t mode)
{
    if (S_ISDIR(mode))
        RaiseFileOpenError(fileName, EISDIR);
    throw EFileCantRead(fileName, "It is a pipe, a device or a socket, not a file.");
}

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

int OpenRegularFile(const std::string& fileName, int access)
{
    const QByteArray native = NativePath(fileName);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        RaiseFileOpenError(fileName, errno);
    if (!S_ISREG(st.st_mode))
        RaiseNotRegular(fileName, st.st_mode);
    // The name may have been replaced since: without O_NONBLOCK a pipe put
    // there now would still hold the open.
    const int fd = ::open(native.constData(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        RaiseFileOpenError(fileName, errno);
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        RaiseFileOpenError(fileName, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        RaiseNotRegular(fileName, st.st_mode);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

int OpenFileDescriptorForRead(const std::string& fileName)
{
    return OpenRegularFile(fileName, O_RDONLY);
}

std::unique_ptr<std::istream> OpenFileForRead(const std::string& fileName)
{
    return std::make_unique<CFileStream<std::istream>>(OpenFileDescriptorForRead(fileName), std::ios::in);
}

std::unique_ptr<std::iostream> OpenFileForUpdate(const std::string& fileName)
{
    return std::make_unique<CFileStream<std::iostream>>(OpenRegularFile(fileName, O_RDWR),
                                                        std::ios::in | std::ios::out);
}
