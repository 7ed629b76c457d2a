#include "platform/file_claims.h"

#include "platform/paths.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileHold::~FileHold()
{
    Release();
}

void FileHold::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool FileHold::Lock()
{
    // A shared lock: a deleting copy asks for the exclusive one without waiting.
    if (::flock(m_fd, LOCK_SH) != 0) {
        m_error = errno;
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // A copy may have deleted the name between the open and the lock: the
    // hold is then on a file nobody can find.
    struct stat held {};
    if (::fstat(m_fd, &held) != 0 || held.st_nlink == 0) {
        m_error = ENOENT;
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool FileHold::Create(const std::string& path)
{
    Release();
    const QByteArray native = NativePath(path);
    m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = errno;
        return false;
    }
    if (!Lock())
        return false;
    m_path = path;
    return true;
}

bool FileHold::Hold(const std::string& path)
{
    Release();
    const QByteArray native = NativePath(path);
    m_fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = errno;
        return false;
    }
    if (!Lock())
        return false;
    m_path = path;
    return true;
}

bool DeleteUnlessHeld(const std::string& path)
{
    const QByteArray native = NativePath(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool deleted = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Deleted under the lock, so no copy can take hold of it meanwhile.
        deleted = ::unlink(native.constData()) == 0;
    }
    ::close(fd);
    return deleted;
}

bool LinkWithoutReplacing(const std::string& from, const std::string& to, int& error)
{
    if (::link(NativePath(from).constData(), NativePath(to).constData()) == 0) {
        error = 0;
        return true;
    }
    error = errno;
    return false;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to, int& error)
{
    const QByteArray source = NativePath(from);
    const QByteArray target = NativePath(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        error = 0;
        return true;
    }
    error = errno;
    // File systems that cannot rename so take a second name, then lose the first.
    if (error != EINVAL && error != ENOSYS)
        return false;
    if (!LinkWithoutReplacing(from, to, error))
        return false;
    if (::unlink(source.constData()) != 0) {
        error = errno;
        ::unlink(target.constData());
        return false;
    }
    return true;
}

bool MakePrivateFolder(const std::string& path)
{
    const QString folder = NativePathText(path);
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray native = NativePath(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 0777) == 0700 || ::chmod(native.constData(), 0700) == 0;
}
