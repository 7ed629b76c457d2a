#include "service/files/module_paths.h"

#include "service/files/native_path.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace qrn {

using files::FromNative;
using files::Native;

CFilePath GetModulePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || std::size_t(length) >= sizeof buffer)
        return {};
    return CFilePath(FromNative(std::string(buffer, std::size_t(length))));
}

CFilePath GetModuleDirectory()
{
    return GetModulePath().GetDirectory();
}

CFilePath GetTempDirectory()
{
    const char* variable = std::getenv("TMPDIR");
    std::wstring folder = variable && variable[0] == '/' ? FromNative(variable) : L"/tmp";
    if (folder.back() != L'/')
        folder += L'/';
    return CFilePath(folder);
}

CFilePath GetCurrentDirectoryPath()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return {};
    return CFilePath(FromNative(buffer));
}

CFilePath MakeTempFile()
{
    return MakeTempFile(GetTempDirectory(), L"QRN");
}

CFilePath MakeTempFile(const CFilePath& folder, const std::wstring& prefix)
{
    const std::string pattern = Native(CFilePath(folder, prefix + L"XXXXXX.tmp").Text());
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
        return {};
    ::close(fd);
    return CFilePath(FromNative(name.data()));
}

} // namespace qrn
