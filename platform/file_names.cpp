/*
 * Removes, renames and syncs by name, without keeping a file open. The 8-bit path texts go through
 * NativePath first, and a false result leaves the reason in errno. RenamePath replaces a file at
 * the target, while RenamePathNoReplace fails there.
 */
#include "platform/file_names.h"

#include "platform/paths.h"
#include "platform/write_faults.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

bool RemoveFileName(const std::string& path)
{
    return ::unlink(NativePath(path).constData()) == 0;
}

bool RemoveEmptyFolder(const std::string& path)
{
    return ::rmdir(NativePath(path).constData()) == 0;
}

bool RenamePath(const std::string& from, const std::string& to)
{
    return ::rename(NativePath(from).constData(), NativePath(to).constData()) == 0;
}

bool RenamePathNoReplace(const std::string& from, const std::string& to)
{
    const QByteArray nativeFrom = NativePath(from);
    const QByteArray nativeTo = NativePath(to);
    if (::renameat2(AT_FDCWD, nativeFrom.constData(), AT_FDCWD, nativeTo.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These codes mean that the system or file system lacks the no-replace rename; others, such as
    // EEXIST, are final answers.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A hard link fails just the same when the name is taken.
    if (::link(nativeFrom.constData(), nativeTo.constData()) != 0)
        return false;
    ::unlink(nativeFrom.constData());
    return true;
}

bool SyncFolderEntries(const std::string& folder)
{
    // Lets a set fault handler make the sync fail with its own error code before the disk is
    // touched.
    if (IWriteFaults* faults = GetWriteFaults(); faults != nullptr) {
        if (const int error = faults->SyncError(folder); error != 0) {
            errno = error;
            return false;
        }
    }
    // An empty folder text stands for the current folder. Syncing the folder itself makes new,
    // renamed or removed names last, which syncing a file's contents need not do.
    const int fd = ::open(NativePath(folder.empty() ? std::string(".") : folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}
