/*
 * Wraps one system descriptor, owned by one FileHandle at a time and closed with it. The opening
 * calls replace the descriptor held only once the new one is ready, so a failed open leaves the
 * earlier file in place. System failures pass through Fail, which copies errno before another call
 * can change it. The reading, writing and status calls expect an open file; without one the system
 * refuses the descriptor -1.
 */
#include "platform/file_handle.h"

#include "platform/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

PathKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return PathKind::Regular;
    return S_ISDIR(mode) ? PathKind::Folder : PathKind::Other;
}

} // namespace

FileHandle::~FileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_error(other.m_error)
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test, assigning a handle to itself would close its own file.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

bool FileHandle::Fail()
{
    // Must come straight after the failed call, while errno is still that call's.
    m_error = errno;
    return false;
}

bool FileHandle::OpenRegularForRead(const std::string& path, PathKind& kind)
{
    return OpenRegular(path, O_RDONLY, kind);
}

bool FileHandle::OpenRegularForUpdate(const std::string& path, PathKind& kind)
{
    return OpenRegular(path, O_RDWR, kind);
}

bool FileHandle::OpenRegular(const std::string& path, int access, PathKind& kind)
{
    const QByteArray native = NativePath(path);
    struct stat st {};
    // Set before the first check, so a failing stat leaves Missing in kind, whatever the reason
    // for the failure.
    kind = PathKind::Missing;
    if (::stat(native.constData(), &st) != 0)
        return Fail();
    // Checked before opening, because merely opening a pipe or a device can block or have effects
    // of its own. stat follows links, so a link to a regular file is accepted.
    kind = KindOfMode(st.st_mode);
    m_error = 0;
    if (kind != PathKind::Regular)
        return false;
    // The name may have been replaced since: without O_NONBLOCK a pipe put
    // there now would still hold the open.
    const int fd = ::open(native.constData(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return Fail();
    // Looks at the file really opened, which may differ from the one the name led to a moment ago.
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        // close may change errno, so the fstat error is put back for Fail to keep.
        errno = error;
        return Fail();
    }
    kind = KindOfMode(st.st_mode);
    if (kind != PathKind::Regular) {
        ::close(fd);
        // Error 0 together with false tells the caller that no system call failed and that kind
        // holds the reason.
        m_error = 0;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return true;
}

bool FileHandle::Open(const std::string& path, int flags, int permissions)
{
    // O_NOFOLLOW refuses a link as the last part of the path only; links among the folders before
    // it are followed.
    const int fd = ::open(NativePath(path).constData(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(permissions));
    if (fd < 0)
        return Fail();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return true;
}

bool FileHandle::CreateNew(const std::string& path, int permissions)
{
    return Open(path, O_EXCL, permissions);
}

bool FileHandle::CreateReplacing(const std::string& path, int permissions)
{
    return Open(path, O_TRUNC, permissions);
}

bool FileHandle::SetPermissions(int permissions)
{
    // The mask keeps the permission, set-id and sticky bits and drops any file type bits, so a
    // whole st_mode may be passed.
    return ::fchmod(m_fd, static_cast<mode_t>(permissions & 07777)) == 0 || Fail();
}

bool FileHandle::WriteAll(const void* data, std::size_t count)
{
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        // write may take only part: of 10 bytes it may accept 4, and the next round offers the
        // other 6. After a failure, part of the data may already be in the file.
        const ssize_t done = ::write(m_fd, bytes, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return Fail();
        // A write that takes nothing sets no error and would repeat forever, so it is turned into
        // EIO.
        if (done == 0) {
            errno = EIO;
            return Fail();
        }
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

long FileHandle::Read(void* buffer, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, count);
        if (got >= 0)
            return static_cast<long>(got);
        // A signal that interrupts the call before any byte was read is no failure; the read is
        // simply repeated.
        if (errno != EINTR) {
            Fail();
            return -1;
        }
    }
}

long FileHandle::ReadAt(void* buffer, std::size_t count, std::int64_t offset)
{
    for (;;) {
        const ssize_t got = ::pread(m_fd, buffer, count, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR) {
            Fail();
            return -1;
        }
    }
}

std::int64_t FileHandle::Size()
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        Fail();
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

bool FileHandle::Sync()
{
    return ::fsync(m_fd) == 0 || Fail();
}

bool FileHandle::GetTimes(FileTimes& times)
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return Fail();
    times.Access = st.st_atim;
    times.Modification = st.st_mtim;
    return true;
}

bool FileHandle::SetTimes(const FileTimes& times)
{
    const struct timespec both[2] = {times.Access, times.Modification};
    return ::futimens(m_fd, both) == 0 || Fail();
}

bool FileHandle::Close()
{
    // Forgotten before closing, so that the destructor cannot close the number again after an
    // error, when it may already belong to another file. With nothing open, close(-1) fails with
    // EBADF.
    const int fd = std::exchange(m_fd, -1);
    return ::close(fd) == 0 || Fail();
}

int FileHandle::Release()
{
    return std::exchange(m_fd, -1);
}
