/*
 * Sends log lines, both the mDNS library's and the service's own, to standard error, to a file
 * when one is open and to the log sinks. Opening makes a new file first, swaps it in under
 * g_logLock, hooks the library's log and then deletes the oldest files. The lock covers only the
 * file and its path and is released before the sinks run, so a sink may ask for the path. A sink
 * must not log from inside its call, because the sink list's own lock is held then and is not
 * recursive.
 */
#include "service/engine/discovery_log.h"

#include "service/common/text_conversion.h"
#include "service/common/write_fully.h"
#include "service/engine/discovery_events.h"
#include "service/files/module_paths.h"

#include <avahi-core/log.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qrn {

namespace {

// Counts the plain name too, so the last name tried ends in "-100".
constexpr int kMaxNameTries = 100;

std::atomic<bool> g_logFiles{true};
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
        // O_EXCL makes the check and the creation one step, and it also refuses a link at that
        // name; mode 0600 keeps the file to its owner.
        const int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another try; an error such as a full disk would meet the
            // next name as well.
            if (errno == EEXIST || errno == ELOOP)
                continue;
            return nullptr;
        }
        // On success the stream owns the descriptor; on failure it must still be closed by hand.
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

// "<program>-" then 8 digits, "-", 6 digits, then anything, then ".log".
bool IsLogFileName(const std::string& name, const std::string& prefix)
{
    // The stamp takes 8 + 1 + 6 = 15 characters. With a prefix of 4, stampEnd is 19, the shortest
    // match has 23 characters and the inner dash sits at index 12. The length test comes first and
    // keeps the loop's indexes in range.
    const std::size_t stampEnd = prefix.size() + 15;
    if (name.size() < stampEnd + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".log") != 0)
        return false;
    for (std::size_t i = prefix.size(); i < stampEnd; ++i) {
        const bool dash = i == prefix.size() + 8;
        if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9'))
            return false;
    }
    return true;
}

// The names sort by time, so the oldest go first; only plain files are taken.
void PruneLogFiles(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        // Not following links lets S_ISREG reject them, and the owner test leaves other users'
        // files in a shared folder alone.
        if (IsLogFileName(entry->d_name, prefix) && ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());
    // With 12 names, indexes 0 and 1 are deleted; with 10 or fewer, none. Adding on the left
    // avoids an unsigned size() - 10 wrapping round.
    for (std::size_t i = 0; i + kLogFilesKept < names.size(); ++i)
        ::unlinkat(::dirfd(dir), names[i].c_str(), 0);
    ::closedir(dir);
}

} // namespace

void SetDiscoveryLogFiles(bool enabled)
{
    g_logFiles = enabled;
}

bool OpenDiscoveryLog(const std::tm& localTime)
{
    if (!g_logFiles) {
        CloseDiscoveryLog();
        avahi_set_log_function(&LibraryLogFunction);
        return true;
    }
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &localTime);
    const std::wstring program = GetModulePath().GetFileName(false);
    const CFilePath base(GetTempDirectory(), program + FromUtf8(stamp));
    std::string path;
    std::FILE* file = CreateLogFile(base, &path);
    {
        std::lock_guard guard(g_logLock);
        if (g_logFile)
            std::fclose(g_logFile);
        // A failed creation also ends the earlier log: the file becomes null and the path empty.
        g_logFile = file;
        g_logPath = file ? path : std::string();
    }
    // Hooked even without a file, so the library's lines still reach standard error and the sinks.
    // The lock is already released, as the calls below take it again.
    avahi_set_log_function(&LibraryLogFunction);
    if (!file) {
        DiscoveryWarning("The discovery log cannot be created in %s", ToUtf8(GetTempDirectory().Text()).c_str());
        return false;
    }
    // Runs after the creation, so the new file counts among those kept.
    PruneLogFiles(ToUtf8(GetTempDirectory().Text()), ToUtf8(program) + "-");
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
            // Flushed for each line, so what was logged is handed to the system even if the
            // process then dies.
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
    // Longer text is cut to 1023 characters and stays terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DiscoveryLogFunction(kLogWarning, text);
}

} // namespace qrn
