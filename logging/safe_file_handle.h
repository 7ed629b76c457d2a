#pragma once

#include "foundation/file_exceptions.h"
#include "platform/positioned_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One transfer started on a file and not yet waited for. Transfers run at
// the offset they name; the handle's own position is not used. They are
// carried out by a transfer thread while the caller goes on, so the buffer
// and this record stay untouched until the wait.
struct AsyncTransfer {
    std::uint32_t offset = 0;
    std::int64_t transferred = 0;
    int error = 0;
    bool started = false;
    // Still with the transfer thread.
    bool pending = false;
    bool write = false;
    // A CRC-32 register brought up to date with the first crcBytes of a
    // write's buffer just before the buffer goes out; null for none.
    std::uint32_t* crc = nullptr;
    std::uint32_t crcBytes = 0;
    // Someone waits for this transfer's end: it is told when it ends.
    bool awaited = false;
};

// A failed write: its message is the file exception's ("File write error"
// with the step's text and the file's name); besides, the system's error
// code (0 when it told none) and the file, for a message that says what
// happened to which file.
class EFileWriteFailure : public EFileWrite {
public:
    EFileWriteFailure(const std::string& text, const std::string& path, int errorCode);
    const std::string& Text() const { return m_text; }
    const std::string& Path() const { return m_path; }
    int ErrorCode() const { return m_errorCode; }

private:
    std::string m_text;
    std::string m_path;
    int m_errorCode;
};

// A file whose every failure raises a file exception with a fixed text.
// Positions and sizes are 32-bit, as the log files' own offsets are.
class CSafeFileHandle {
public:
    CSafeFileHandle() = default;
    ~CSafeFileHandle() { Close(); }
    CSafeFileHandle(const CSafeFileHandle&) = delete;
    CSafeFileHandle& operator=(const CSafeFileHandle&) = delete;

    // PositionedFile::OpenFlags; false when the file cannot be opened.
    bool Open(const std::string& name, unsigned flags);
    // A temporary file in the folder that vanishes when closed.
    bool OpenTemporary(const std::string& folder, const std::string& prefix);
    // Once the transfers started on the file are over; space set aside
    // (Reserve) that the file did not grow into is given back.
    bool Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    const std::string& Name() const { return m_name; }
    // The system's error code of the last failure of an open or a write.
    int LastError() const { return m_file.LastError(); }

    std::uint32_t GetSize();
    // Bytes read; with exact, a short read raises "EOF Error reading from file".
    std::uint32_t Read(void* buffer, std::uint32_t count, const char* text, bool exact);
    void Write(const void* buffer, std::uint32_t count, const char* text);
    void WritePadding(std::uint32_t count, const char* text);
    void Seek(std::uint32_t position);
    // Puts the file's data on the disk.
    void Sync(const char* text);
    // Ends the file at the size.
    void SetEnd(std::uint32_t size, const char* text);
    // Sets the disk space of the file's first length bytes aside, for the
    // writes to come (PositionedFile::Reserve); where the system cannot,
    // nothing changes.
    void Reserve(std::uint64_t length);
    std::uint32_t Tell() const { return m_position; }
    // The system reads that part of the file ahead (PositionedFile::WillRead).
    void WillRead(std::uint32_t offset, std::uint32_t count) { m_file.WillRead(offset, count); }

    void ReadAsync(void* buffer, std::uint32_t offset, std::uint32_t count, AsyncTransfer& transfer, const char* text);
    // With crc, the register takes the first crcBytes of the buffer on the
    // transfer's thread, while the buffer is at hand there; the caller
    // leaves the register alone until the wait. Writes in flight on one
    // register take it one at a time, in the order they were started.
    void WriteAsync(const void* buffer, std::uint32_t offset, std::uint32_t count, AsyncTransfer& transfer,
                    const char* text, std::uint32_t* crc = nullptr, std::uint32_t crcBytes = 0);
    // The bytes the transfer moved.
    std::uint32_t WaitAsync(AsyncTransfer& transfer);
    // Waits for every transfer started on the file, all at once.
    void WaitForTransfers();

private:
    void Start(bool write, void* buffer, std::uint32_t offset, std::uint32_t count, AsyncTransfer& transfer,
               std::uint32_t* crc = nullptr, std::uint32_t crcBytes = 0);

    PositionedFile m_file;
    std::string m_name;
    std::uint32_t m_position = 0;
    // Reads and writes started and not yet carried out.
    int m_pending[2] = {0, 0};
    bool m_reserved = false;
};

// Memory for overlapped transfers: aligned to the larger of the page size
// and the file system's sector size, at least one alignment unit long.
class CAsyncReadWriteCtx {
public:
    // With memory, the buffer is that memory, held by the caller: aligned
    // and at least Bytes() of the same sizes long.
    CAsyncReadWriteCtx(std::size_t pageSize, std::size_t sectorSize, std::size_t requestedSize,
                       std::uint8_t* memory = nullptr);
    // The buffer's size and alignment for the sizes.
    static std::uint32_t Bytes(std::size_t pageSize, std::size_t sectorSize, std::size_t requestedSize);
    static std::uint32_t AlignmentFor(std::size_t pageSize, std::size_t sectorSize);
    // The memory goes once no transfer is using it.
    ~CAsyncReadWriteCtx();
    CAsyncReadWriteCtx(const CAsyncReadWriteCtx&) = delete;
    CAsyncReadWriteCtx& operator=(const CAsyncReadWriteCtx&) = delete;

    std::uint8_t* Buffer() const { return m_buffer; }
    std::uint32_t Size() const { return m_size; }
    std::uint32_t Alignment() const { return m_alignment; }
    AsyncTransfer& Transfer() { return m_transfer; }
    // Waits for the transfer in flight and sets the next one's offset back
    // to 0; the contents are undefined afterwards.
    void Reset();

private:
    std::uint32_t m_alignment;
    std::uint32_t m_size;
    AlignedMemory m_memory;
    std::uint8_t* m_buffer;
    AsyncTransfer m_transfer;
};

// One log image sector record: its 12-byte record header, the sector's own
// header and its frame data.
class CAsyncRawSectorReadCtx : public CAsyncReadWriteCtx {
public:
    CAsyncRawSectorReadCtx(std::size_t pageSize, std::size_t sectorSize, std::uint32_t recordSize);

    std::uint32_t RecordSize() const { return m_recordSize; }
    std::uint8_t* RecordHeader() const { return Buffer(); }
    std::uint8_t* SectorHeader() const { return Buffer() + 12; }
    std::uint8_t* FrameData() const { return Buffer() + 268; }

private:
    std::uint32_t m_recordSize;
};

// One write buffer of a channel data file.
class CAsyncLogVarFlushCtx : public CAsyncReadWriteCtx {
public:
    using CAsyncReadWriteCtx::CAsyncReadWriteCtx;
    std::uint32_t fillLength = 0;
};
