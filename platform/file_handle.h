#pragma once

#include "platform/file_status.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// A file's access and modification times, to the system's resolution.
struct FileTimes {
    std::timespec Access {};
    std::timespec Modification {};
};

// An open file of the system, read or written from start to end, closed
// with its owner. Paths are the program's 8-bit path texts (platform/paths.h).
// A call that fails keeps the system's error code in LastError() and
// leaves it in errno.
class FileHandle {
public:
    FileHandle() = default;
    // Takes over an open descriptor.
    explicit FileHandle(int descriptor) : m_fd(descriptor) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Opens a regular file for reading, blocking reads, close-on-exec. A
    // name that is no regular file is never opened for long, so a pipe
    // cannot hold the open. False when it fails: LastError() is the
    // system's error code, or 0 when the name holds no regular file, and
    // kind says what it holds then.
    bool OpenRegularForRead(const std::string& path, PathKind& kind);
    // The same for reading and writing in place.
    bool OpenRegularForUpdate(const std::string& path, PathKind& kind);
    // Creates a new file for writing with the permission bits given (less
    // the user's mask). Anything at the name, a link above all, makes it fail.
    bool CreateNew(const std::string& path, int permissions);
    // The same, but a file at the name is emptied and written (it keeps its
    // own permission bits); a link at the name makes it fail.
    bool CreateReplacing(const std::string& path, int permissions);

    bool IsOpen() const { return m_fd >= 0; }
    // Sets the permission bits of the open file.
    bool SetPermissions(int permissions);
    // Writes every byte; false when the system fails or takes none.
    bool WriteAll(const void* data, std::size_t count);
    // The bytes read, 0 at the end of the file, -1 on failure.
    long Read(void* buffer, std::size_t count);
    // The same at an offset, leaving the file's position where it was.
    long ReadAt(void* buffer, std::size_t count, std::int64_t offset);
    // The file's size in bytes; -1 on failure.
    std::int64_t Size();
    // Waits until the written bytes are on the disk.
    bool Sync();
    bool GetTimes(FileTimes& times);
    bool SetTimes(const FileTimes& times);
    // False when the close reported an error or nothing was open.
    bool Close();
    // Hands the descriptor to a new owner; -1 when nothing is open.
    int Release();
    int LastError() const { return m_error; }

private:
    bool Open(const std::string& path, int flags, int permissions);
    bool OpenRegular(const std::string& path, int access, PathKind& kind);
    bool Fail();

    int m_fd = -1;
    int m_error = 0;
};
