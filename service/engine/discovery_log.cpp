#include "service/engine/discovery_log.h"

#include "service/common/text_conversion.h"
#include "service/common/write_fully.h"
#include "service/engine/discovery_events.h"
#include "service/files/module_paths.h"

#include <avahi-core/log.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace qrn {

namespace {

constexpr int kMaxNameTries = 100;

std::mutex g_logLock;
std::FILE* g_logFile = nullptr; // guarded by g_logLock
std::string g_logPath;          // guarded by g_logLock

void LibraryLogFunction(AvahiLogLevel level, const char* text)
{
    DiscoveryLogFunction(std::int32_t(level), text);
}

// A new file of the name, or of "-2", "-3" … before the extension.
std::FILE* CreateLogFile(const CFilePath& base, std::string* path)
{
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        CFilePath candidate = base;
        if (attempt > 1)
            candidate = CFilePath(base.Text() + L"-" + std::to_wstring(attempt));
        candidate.AddExtension(L"log");
        const std::string native = ToUtf8(candidate.Text());
        const int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == ELOOP)
                continue;
            return nullptr;
        }
        std::FILE* file = ::fdopen(fd, "w+");
        if (!file) {
            ::close(fd);
            return nullptr;
        }
        *path = native;
        return file;
    }
    return nullptr;
}

} // namespace

bool OpenDiscoveryLog(const std::tm& localTime)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d%m%y%H%M%S", &localTime);
    const CFilePath base(GetTempDirectory(), GetModulePath().GetFileName(false) + FromUtf8(stamp));
    std::string path;
    std::FILE* file = CreateLogFile(base, &path);
    {
        std::lock_guard guard(g_logLock);
        if (g_logFile)
            std::fclose(g_logFile);
        g_logFile = file;
        g_logPath = file ? path : std::string();
    }
    avahi_set_log_function(&LibraryLogFunction);
    if (!file) {
        DiscoveryWarning("The discovery log cannot be created in %s", ToUtf8(GetTempDirectory().Text()).c_str());
        return false;
    }
    const std::string started = "Discovery Log Started (" + path + ")";
    DiscoveryLogFunction(kLogInformation, started.c_str());
    return true;
}

void CloseDiscoveryLog()
{
    std::lock_guard guard(g_logLock);
    if (g_logFile)
        std::fclose(g_logFile);
    g_logFile = nullptr;
    g_logPath.clear();
}

std::string DiscoveryLogPath()
{
    std::lock_guard guard(g_logLock);
    return g_logPath;
}

void DiscoveryLogFunction(std::int32_t level, const char* text)
{
    if (!text)
        return;
    const std::string line = std::string(text) + "\n";
    WriteFully(STDERR_FILENO, line.data(), line.size());
    {
        std::lock_guard guard(g_logLock);
        if (g_logFile) {
            std::fputs(line.c_str(), g_logFile);
            std::fflush(g_logFile);
        }
    }
    GetDiscoveryLogEvents().OnLog(level, text);
}

void DiscoveryWarning(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DiscoveryLogFunction(kLogWarning, text);
}

} // namespace qrn
