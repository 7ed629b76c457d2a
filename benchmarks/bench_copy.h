#pragma once

// The plain side of the file benchmarks: files copied as cp copies them, by
// the kernel from one file's pages to the other's, never through the
// process (read and write in 1 MiB pieces where the file system cannot).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace benchcopy {

// All of the file in into out from the offset on; false when it failed.
inline bool CopyInto(int in, int out, off_t& offset)
{
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, &offset, 1 << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            return true;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return false;
        break;
    }
    std::vector<char> buffer(1 << 20);
    for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) != 0;) {
        if (n < 0 || ::pwrite(out, buffer.data(), static_cast<std::size_t>(n), offset) != n)
            return false;
        offset += n;
    }
    return true;
}

// The files one after another into a new file; its seconds, or -1 when it
// failed.
inline double CopySeconds(const std::vector<std::string>& from, const std::string& to)
{
    const auto start = std::chrono::steady_clock::now();
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0)
        return -1;
    off_t offset = 0;
    bool copied = true;
    for (const std::string& path : from) {
        const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        copied = in >= 0 && CopyInto(in, out, offset);
        if (in >= 0)
            ::close(in);
        if (!copied)
            break;
    }
    copied = ::close(out) == 0 && copied;
    return copied ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1;
}

} // namespace benchcopy
