#include "platform/file_status.h"

#include "platform/paths.h"

#include <sys/stat.h>

PathKind GetPathKind(const std::string& path)
{
    struct stat st {};
    if (::stat(NativePath(path).constData(), &st) != 0)
        return PathKind::Missing;
    if (S_ISREG(st.st_mode))
        return PathKind::Regular;
    return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
}

bool PathNameTaken(const std::string& path)
{
    struct stat st {};
    return ::lstat(NativePath(path).constData(), &st) == 0;
}

int GetFileModeBits(const std::string& path)
{
    struct stat st {};
    if (::stat(NativePath(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

bool SetFileModeBits(const std::string& path, int bits)
{
    return ::chmod(NativePath(path).constData(), static_cast<mode_t>(bits & 07777)) == 0;
}

