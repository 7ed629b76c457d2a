#include "platform/positioned_file.h"

#include "platform/paths.h"
#include "platform/write_faults.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

PositionedFile::~PositionedFile()
{
    Close();
}

bool PositionedFile::Open(const std::string& path, unsigned flags)
{
    Close();
    int mode = O_CLOEXEC;
    if ((flags & OpenRead) && (flags & OpenWrite))
        mode |= O_RDWR;
    else if (flags & OpenWrite)
        mode |= O_WRONLY;
    else
        mode |= O_RDONLY;
    if (flags & OpenNew)
        mode |= O_CREAT | O_EXCL | O_NOFOLLOW;
    else if (flags & OpenCreate)
        mode |= O_CREAT | O_TRUNC;
    m_path = path;
    if (IWriteFaults* faults = GetWriteFaults(); faults != nullptr && (flags & OpenWrite)) {
        if (const int error = faults->OpenError(path); error != 0) {
            m_error = error;
            return false;
        }
    }
    const QByteArray native = NativePath(path);
    // Not blocking while it opens: a pipe of the name would hold the open
    // until someone came to its other end.
    m_fd = ::open(native.constData(), mode | O_NONBLOCK | O_NOCTTY, 0666);
    if (m_fd < 0) {
        m_error = errno;
        return false;
    }
    // Only plain files: a folder opens for reading but reads fail oddly.
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_flags = flags;
    if (flags & OpenSequential)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool PositionedFile::OpenTemporary(const std::string& folder, const std::string& prefix)
{
    Close();
    std::string pattern = folder;
    if (!pattern.empty() && !EndsWithPathDelimiter(pattern))
        pattern += PathDelimiter;
    m_path = pattern + prefix;
    if (IWriteFaults* faults = GetWriteFaults(); faults != nullptr) {
        if (const int error = faults->OpenError(m_path); error != 0) {
            m_error = error;
            return false;
        }
    }
    QByteArray native = NativePath(pattern + prefix) + "XXXXXX";
    m_fd = ::mkostemp(native.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_error = errno;
        return false;
    }
    ::unlink(native.constData());
    m_flags = OpenRead | OpenWrite;
    return true;
}

bool PositionedFile::Close()
{
    if (m_fd < 0)
        return true;
    const bool closed = ::close(m_fd) == 0;
    if (!closed)
        m_error = errno;
    m_fd = -1;
    m_flags = 0;
    return closed;
}

bool PositionedFile::Sync()
{
    if (IWriteFaults* faults = GetWriteFaults(); faults != nullptr && m_fd >= 0) {
        if (const int error = faults->SyncError(m_path); error != 0) {
            m_error = error;
            return false;
        }
    }
    if (m_fd >= 0 && ::fsync(m_fd) == 0)
        return true;
    m_error = m_fd >= 0 ? errno : EBADF;
    return false;
}

void PositionedFile::WillRead(std::int64_t offset, std::size_t count)
{
    if (m_fd >= 0 && offset >= 0)
        ::posix_fadvise(m_fd, static_cast<off_t>(offset), static_cast<off_t>(count), POSIX_FADV_WILLNEED);
}

void PositionedFile::DropCache(std::int64_t offset, std::size_t count)
{
    if (m_flags & OpenUncached)
        ::posix_fadvise(m_fd, offset, static_cast<off_t>(count), POSIX_FADV_DONTNEED);
}

std::int64_t PositionedFile::ReadAt(void* buffer, std::size_t count, std::int64_t offset, int* error)
{
    int& failure = error != nullptr ? *error : m_error;
    if (m_fd < 0 || offset < 0) {
        failure = EBADF;
        return -1;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    DropCache(offset, done);
    return static_cast<std::int64_t>(done);
}

std::int64_t PositionedFile::WriteAt(const void* buffer, std::size_t count, std::int64_t offset, int* error)
{
    int& failure = error != nullptr ? *error : m_error;
    if (m_fd < 0 || offset < 0) {
        failure = EBADF;
        return -1;
    }
    if (IWriteFaults* faults = GetWriteFaults(); faults != nullptr) {
        if (const int refused = faults->WriteError(m_path, offset, count); refused != 0) {
            failure = refused;
            return -1;
        }
    }
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(m_fd, in + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    DropCache(offset, done);
    return static_cast<std::int64_t>(done);
}

std::int64_t PositionedFile::Size()
{
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        m_error = m_fd < 0 ? EBADF : errno;
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

bool PositionedFile::Resize(std::int64_t size)
{
    if (m_fd < 0 || ::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        m_error = m_fd < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

bool PositionedFile::Reserve(std::int64_t length)
{
    // Never posix_fallocate: where the system cannot, it writes zeros.
    if (m_fd < 0 || length <= 0 || ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) != 0) {
        m_error = m_fd < 0 ? EBADF : length <= 0 ? EINVAL : errno;
        return false;
    }
    return true;
}

std::size_t GetMemoryPageSize()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

std::size_t GetFileSystemBlockSize(const std::string& path)
{
    struct statvfs info {};
    if (::statvfs(NativePath(path).constData(), &info) != 0 || info.f_bsize == 0)
        return 512;
    return static_cast<std::size_t>(info.f_bsize);
}

bool GetFreeDiskSpace(const std::string& path, std::uint64_t& freeBytes, int& errorCode)
{
    struct statvfs info {};
    if (::statvfs(NativePath(path).constData(), &info) != 0) {
        errorCode = errno;
        return false;
    }
    freeBytes = static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
    return true;
}

namespace {

// Aligned memory given back waits here for the next request of the same
// size and alignment, up to a bound, so that runs of conversions do not
// map, fault in and unmap the same buffers again and again. The system may
// take the pages of a waiting block when it runs short; they come back
// zeroed when first touched again.
class ReleasedMemory {
public:
    // Never destroyed: memory may be given back during the static
    // destructors.
    static ReleasedMemory& Get()
    {
        static ReleasedMemory* released = new ReleasedMemory;
        return *released;
    }

    std::uint8_t* Take(std::size_t alignment, std::size_t size)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it) {
            if (it->size == size && it->alignment == alignment) {
                std::uint8_t* data = it->data;
                m_bytes -= size;
                m_blocks.erase(std::next(it).base());
                return data;
            }
        }
        return nullptr;
    }

    // False when the block is to be unmapped instead.
    bool Keep(std::uint8_t* data, std::size_t alignment, std::size_t size)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bytes + size > kMostBytes)
            return false;
        ::madvise(data, size, MADV_FREE);
        m_blocks.push_back({data, alignment, size});
        m_bytes += size;
        return true;
    }

private:
    static constexpr std::size_t kMostBytes = std::size_t {64} << 20;
    struct Block {
        std::uint8_t* data;
        std::size_t alignment;
        std::size_t size;
    };
    ReleasedMemory() = default;

    std::mutex m_mutex;
    std::vector<Block> m_blocks;
    std::size_t m_bytes = 0;
};

} // namespace

AlignedMemory::AlignedMemory(std::size_t alignment, std::size_t size)
{
    if (alignment == 0 || size == 0)
        return;
    const std::size_t page = GetMemoryPageSize();
    size = (size + page - 1) / page * page;
    m_alignment = alignment;
    m_size = size;
    m_data = ReleasedMemory::Get().Take(alignment, size);
    if (m_data != nullptr)
        return;
    // Anonymous pages are page-aligned; a larger alignment is carved out of
    // a mapping big enough to hold it.
    const std::size_t extra = alignment > page ? alignment : 0;
    void* mapped = ::mmap(nullptr, size + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        m_size = 0;
        return;
    }
    auto* start = static_cast<std::uint8_t*>(mapped);
    auto* aligned = start;
    if (extra != 0) {
        const auto address = reinterpret_cast<std::uintptr_t>(start);
        aligned = start + (alignment - address % alignment) % alignment;
        if (aligned > start)
            ::munmap(start, static_cast<std::size_t>(aligned - start));
        const std::size_t tail = static_cast<std::size_t>(start + size + extra - (aligned + size));
        if (tail > 0)
            ::munmap(aligned + size, tail);
    }
    m_data = aligned;
}

AlignedMemory::~AlignedMemory()
{
    if (m_data != nullptr && !ReleasedMemory::Get().Keep(m_data, m_alignment, m_size))
        ::munmap(m_data, m_size);
}

bool AlignedMemory::Discard()
{
    // Lazily: the pages stay for reuse unless the system runs short.
    return m_data != nullptr && ::madvise(m_data, m_size, MADV_FREE) == 0;
}
