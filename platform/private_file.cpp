#include "platform/private_file.h"

#include "platform/file_handle.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string PrivateRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime || ::access(runtime, W_OK | X_OK) != 0)
        return {};
    std::string folder(runtime);
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

PrivateFileResult WritePrivateFile(std::string& pattern, const std::string& bytes)
{
    FileHandle file(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!file.IsOpen())
        return PrivateFileResult::NoName;
    PrivateFileResult result = PrivateFileResult::Written;
    if (!file.SetPermissions(S_IRUSR | S_IWUSR))
        result = PrivateFileResult::NotPrivate;
    else if (!file.WriteAll(bytes.data(), bytes.size()) || !file.Close())
        result = PrivateFileResult::NotWritten;
    if (result != PrivateFileResult::Written)
        RemovePrivateFile(pattern);
    return result;
}

void RemovePrivateFile(const std::string& name)
{
    ::unlink(name.c_str());
}
