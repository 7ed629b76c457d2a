#include "app/files/file_transfer.h"

#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "platform/exception.h"
#include "platform/paths.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool CopyContents(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!WriteAll(to, buffer, got))
            return false;
    }
}

// The folder's entry is made durable too, so a crash cannot lose the new name.
void SyncFolderOf(const std::string& path)
{
    std::string folder = path.substr(0, FileNamePosition(path));
    if (folder.empty())
        folder = ".";
    const int fd = ::open(NativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool RenameNative(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without the no-replace rename: a hard link fails just the
    // same when the name is taken. Without either, nothing is moved.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

// Writes a synced copy of the source beside the destination and returns its
// path; "" when that fails (nothing is left behind then).
std::string WriteCopyBeside(const std::string& from, const std::string& to)
{
    FileDescriptor source([&] {
        try {
            return OpenFileDescriptorForRead(from);
        } catch (const Exception&) {
            return -1;
        }
    }());
    struct stat st {};
    if (source.Get() < 0 || ::fstat(source.Get(), &st) != 0)
        return {};
    const std::string temporary = TemporaryPathBeside(to);
    const QByteArray nativeTemporary = NativePath(temporary);
    FileDescriptor copy(::open(nativeTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (copy.Get() < 0)
        return {};
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    const bool ok = CopyContents(source.Get(), copy.Get()) && ::fsync(copy.Get()) == 0
        && ::futimens(copy.Get(), times) == 0 && copy.Close();
    if (!ok) {
        ::unlink(nativeTemporary.constData());
        return {};
    }
    return temporary;
}

} // namespace

std::string TemporaryPathBeside(const std::string& path)
{
    const std::size_t namePos = FileNamePosition(path);
    const std::string folder = path.substr(0, namePos);
    const std::string name = path.substr(namePos);
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    const std::string title = name.substr(0, dot == std::string::npos ? name.size() : dot);
    for (;;) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", QRandomGenerator::global()->generate());
        const std::string candidate = folder + "." + title + "~" + tag + extension;
        struct stat st {};
        if (::lstat(NativePath(candidate).constData(), &st) != 0)
            return candidate;
    }
}

bool RenameFileNoReplace(const std::string& from, const std::string& to)
{
    if (!RenameNative(NativePath(from), NativePath(to)))
        return false;
    SyncFolderOf(to);
    return true;
}

bool CopyFileNoReplace(const std::string& from, const std::string& to)
{
    const std::string temporary = WriteCopyBeside(from, to);
    if (temporary.empty())
        return false;
    if (!RenameNative(NativePath(temporary), NativePath(to))) {
        ::unlink(NativePath(temporary).constData());
        return false;
    }
    SyncFolderOf(to);
    return true;
}

bool CopyFileReplacing(const std::string& from, const std::string& to)
{
    const std::string temporary = WriteCopyBeside(from, to);
    if (temporary.empty())
        return false;
    if (::rename(NativePath(temporary).constData(), NativePath(to).constData()) != 0) {
        ::unlink(NativePath(temporary).constData());
        return false;
    }
    SyncFolderOf(to);
    return true;
}
