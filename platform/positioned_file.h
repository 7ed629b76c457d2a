#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A file read and written at explicit 64-bit offsets, with no shared file
// position, so that several transfers can be under way on one file. Names
// are the program's 8-bit path texts (platform/paths.h).
class PositionedFile {
public:
    enum OpenFlags : unsigned {
        OpenRead = 0x01,
        OpenWrite = 0x02,
        // Creates the file, or empties one that is there.
        OpenCreate = 0x04,
        // The file is read from start to end: the system may read ahead.
        OpenSequential = 0x08,
        // The file's pages are not kept in the system's cache once written or read.
        OpenUncached = 0x10,
        // Makes a new file: fails (EEXIST) when the name is taken, also by a link.
        OpenNew = 0x20,
    };

    PositionedFile() = default;
    ~PositionedFile();
    PositionedFile(const PositionedFile&) = delete;
    PositionedFile& operator=(const PositionedFile&) = delete;

    // False, with LastError set, when the file cannot be opened.
    bool Open(const std::string& path, unsigned flags);
    // A new file in the folder, named from the prefix, removed from the
    // folder at once: it lives until it is closed.
    bool OpenTemporary(const std::string& folder, const std::string& prefix);
    // False when a close reported an error; true when nothing was open.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Bytes read, fewer only at the end of the file; -1 on failure. With
    // error, a failure's code goes there and LastError stays as it is, so
    // that transfers under way at once on the file each keep their own.
    std::int64_t ReadAt(void* buffer, std::size_t count, std::int64_t offset, int* error = nullptr);
    // Bytes written, all of them unless the system failed; -1 on failure.
    std::int64_t WriteAt(const void* buffer, std::size_t count, std::int64_t offset, int* error = nullptr);
    // The file's size; -1 on failure.
    std::int64_t Size();
    // Cuts the file to the size (or extends it with zeros); false on failure.
    bool Resize(std::int64_t size);
    // Sets the disk space of the file's first length bytes aside, its size
    // and contents as they were: writes into that space then find it ready
    // instead of each finding room of its own. False where the system
    // cannot; the file is then as it was. Space past the end stays set
    // aside until the file is cut (Resize) or removed.
    bool Reserve(std::int64_t length);
    // The system starts reading that part of the file into its cache and
    // returns at once, so that a read of it later finds it there.
    void WillRead(std::int64_t offset, std::size_t count);
    // Waits until the file's data is on the disk; false on failure.
    bool Sync();
    // The system's error code of the last failure.
    int LastError() const { return m_error; }

private:
    void DropCache(std::int64_t offset, std::size_t count);

    int m_fd = -1;
    unsigned m_flags = 0;
    int m_error = 0;
    // The name it was opened with (a temporary file's folder and prefix).
    std::string m_path;
};

// The size of a memory page.
std::size_t GetMemoryPageSize();
// The preferred transfer size of the file system that holds the path (a
// folder or a file); 512 when it cannot be asked.
std::size_t GetFileSystemBlockSize(const std::string& path);
// Bytes free for the user on the file system that holds the path; false,
// with the system's error code, when it cannot be asked.
bool GetFreeDiskSpace(const std::string& path, std::uint64_t& freeBytes, int& errorCode);

// Memory whose start and size are multiples of an alignment, as transfers
// that bypass the cache need. Memory given back is kept a while for the
// next of the same size, its contents undefined.
class AlignedMemory {
public:
    // Null Data() when the memory cannot be had.
    AlignedMemory(std::size_t alignment, std::size_t size);
    ~AlignedMemory();
    AlignedMemory(const AlignedMemory&) = delete;
    AlignedMemory& operator=(const AlignedMemory&) = delete;

    std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    // Tells the system the contents are no longer needed; the memory stays
    // usable, its contents undefined.
    bool Discard();

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_alignment = 0;
};
