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
class CReadFileStream : public std::istream {
public:
    explicit CReadFileStream(int fd) : std::istream(nullptr), m_buffer(fd, std::ios::in | std::ios::binary)
    {
        rdbuf(&m_buffer);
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

int OpenFileDescriptorForRead(const std::string& fileName)
{
    const QByteArray native = NativePath(fileName);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        RaiseFileOpenError(fileName, errno);
    if (!S_ISREG(st.st_mode))
        RaiseNotRegular(fileName, st.st_mode);
    // The name may have been replaced since: without O_NONBLOCK a pipe put
    // there now would still hold the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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

std::unique_ptr<std::istream> OpenFileForRead(const std::string& fileName)
{
    return std::make_unique<CReadFileStream>(OpenFileDescriptorForRead(fileName));
}
