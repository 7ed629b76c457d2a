#include "config/config_file_layer.h"

#include "platform/paths.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class CSystemWriteFile : public IConfigWriteFile {
public:
    explicit CSystemWriteFile(int fd) : m_fd(fd) {}
    ~CSystemWriteFile() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool Write(const void* data, std::size_t count) override
    {
        const char* bytes = static_cast<const char*>(data);
        while (count > 0) {
            const ssize_t done = ::write(m_fd, bytes, count);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                return false;
            bytes += done;
            count -= static_cast<std::size_t>(done);
        }
        return true;
    }

    bool Sync() override { return ::fsync(m_fd) == 0; }

    bool Close() override
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

class CSystemConfigFileLayer : public CConfigFileLayer {
public:
    bool Exists(const std::string& path) override
    {
        struct stat st;
        return ::stat(NativePath(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
    }

    int Permissions(const std::string& path) override
    {
        struct stat st;
        if (::stat(NativePath(path).constData(), &st) != 0)
            return -1;
        return static_cast<int>(st.st_mode & 0777);
    }

    std::unique_ptr<IConfigWriteFile> Create(const std::string& path, int permissions) override
    {
        // Owner-only until the bits asked for are set, so that the content
        // of a private file is never readable by others on the way.
        const int fd = ::open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              permissions < 0 ? 0666 : 0600);
        if (fd < 0)
            return nullptr;
        if (permissions >= 0 && ::fchmod(fd, static_cast<mode_t>(permissions & 0777)) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(NativePath(path).constData());
            errno = error;
            return nullptr;
        }
        return std::make_unique<CSystemWriteFile>(fd);
    }

    bool Rename(const std::string& from, const std::string& to) override
    {
        return ::rename(NativePath(from).constData(), NativePath(to).constData()) == 0;
    }

    bool RenameNew(const std::string& from, const std::string& to) override
    {
        const QByteArray source = NativePath(from);
        const QByteArray target = NativePath(to);
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without the flag: a second link fails on a taken name too.
        if (::link(source.constData(), target.constData()) != 0)
            return false;
        ::unlink(source.constData());
        return true;
    }

    bool Remove(const std::string& path) override { return ::unlink(NativePath(path).constData()) == 0; }

    bool SetReadOnly(const std::string& path, bool readOnly) override
    {
        struct stat st;
        const QByteArray native = NativePath(path);
        if (::stat(native.constData(), &st) != 0)
            return false;
        mode_t mode = st.st_mode & 07777;
        if (readOnly)
            mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
        else
            mode |= S_IWUSR;
        return ::chmod(native.constData(), mode) == 0;
    }

    bool SyncFolder(const std::string& folder) override
    {
        const int fd = ::open(NativePath(folder.empty() ? std::string(".") : folder).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        return synced;
    }
};

} // namespace

CConfigFileLayer& SystemConfigFileLayer()
{
    static CSystemConfigFileLayer layer;
    return layer;
}
