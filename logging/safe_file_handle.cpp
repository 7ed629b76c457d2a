#include "logging/safe_file_handle.h"

#include "foundation/file_exceptions.h"

#include <algorithm>
#include <vector>

namespace {

const char* Or(const char* text, const char* fallback)
{
    return text != nullptr ? text : fallback;
}

std::uint32_t Aligned(std::size_t pageSize, std::size_t sectorSize)
{
    return static_cast<std::uint32_t>(std::max(pageSize, sectorSize));
}

std::uint32_t RoundedSize(std::uint32_t alignment, std::size_t requested)
{
    const std::size_t size = std::max<std::size_t>(requested, alignment);
    return static_cast<std::uint32_t>((size + alignment - 1) / alignment * alignment);
}

} // namespace

bool CSafeFileHandle::Open(const std::string& name, unsigned flags)
{
    Close();
    m_name = name;
    return m_file.Open(name, flags);
}

bool CSafeFileHandle::OpenTemporary(const std::string& folder, const std::string& prefix)
{
    Close();
    m_name = folder;
    return m_file.OpenTemporary(folder, prefix);
}

bool CSafeFileHandle::Close()
{
    m_position = 0;
    return m_file.Close();
}

std::uint32_t CSafeFileHandle::GetSize()
{
    const std::int64_t size = m_file.Size();
    if (size < 0)
        throw EFileRead("Error getting file size");
    return static_cast<std::uint32_t>(size);
}

std::uint32_t CSafeFileHandle::Read(void* buffer, std::uint32_t count, const char* text, bool exact)
{
    const std::int64_t got = m_file.ReadAt(buffer, count, m_position);
    if (got < 0)
        throw EFileRead(Or(text, "Reading from file"));
    m_position += static_cast<std::uint32_t>(got);
    if (exact && got != count)
        throw EFileRead("EOF Error reading from file");
    return static_cast<std::uint32_t>(got);
}

void CSafeFileHandle::Write(const void* buffer, std::uint32_t count, const char* text)
{
    const std::int64_t put = m_file.WriteAt(buffer, count, m_position);
    if (put != count)
        throw EFileWrite(Or(text, "writing to file"), m_name);
    m_position += count;
}

void CSafeFileHandle::WritePadding(std::uint32_t count, const char* text)
{
    if (count == 0)
        return;
    const std::vector<std::uint8_t> zeros(count, 0);
    if (m_file.WriteAt(zeros.data(), count, m_position) != count)
        throw EFileWrite(Or(text, "Writing padding to file"), m_name);
    m_position += count;
}

void CSafeFileHandle::Seek(std::uint32_t position)
{
    if (!m_file.IsOpen())
        throw EFileWrite("Setting file position", m_name);
    m_position = position;
}

void CSafeFileHandle::SetEnd(std::uint32_t size, const char* text)
{
    if (!m_file.Resize(size))
        throw EFileWrite(Or(text, "Setting end of file"), m_name);
}

// Transfers run at once; the wait hands over their outcome, so callers keep
// the start-work-wait pattern whatever the system does underneath.
void CSafeFileHandle::ReadAsync(void* buffer, std::uint32_t offset, std::uint32_t count, AsyncTransfer& transfer,
                                const char* text)
{
    transfer = AsyncTransfer {offset, 0, 0, true};
    transfer.transferred = m_file.ReadAt(buffer, count, offset);
    if (transfer.transferred < 0 && !m_file.IsOpen())
        throw EFileRead(Or(text, "Initiating asynchronous file read"));
    if (transfer.transferred < 0)
        transfer.error = m_file.LastError();
}

void CSafeFileHandle::WriteAsync(const void* buffer, std::uint32_t offset, std::uint32_t count,
                                 AsyncTransfer& transfer, const char* text)
{
    transfer = AsyncTransfer {offset, 0, 0, true};
    transfer.transferred = m_file.WriteAt(buffer, count, offset);
    if (transfer.transferred < 0 && !m_file.IsOpen())
        throw EFileRead(Or(text, "Initiating asynchronous file write"));
    if (transfer.transferred < 0)
        transfer.error = m_file.LastError();
}

std::uint32_t CSafeFileHandle::WaitAsync(AsyncTransfer& transfer)
{
    if (!transfer.started || transfer.transferred < 0)
        throw EFileRead("Error waiting for asynchronous file read operation");
    transfer.started = false;
    return static_cast<std::uint32_t>(transfer.transferred);
}

CAsyncReadWriteCtx::CAsyncReadWriteCtx(std::size_t pageSize, std::size_t sectorSize, std::size_t requestedSize)
    : m_alignment(Aligned(pageSize, sectorSize)), m_size(RoundedSize(m_alignment, requestedSize)),
      m_memory(m_alignment, m_size)
{
    if (m_memory.Data() == nullptr)
        throw Exception("Out of page-aligned memory");
}

void CAsyncReadWriteCtx::Reset()
{
    if (!m_memory.Discard())
        throw Exception("Out of page-aligned memory");
    m_transfer = AsyncTransfer {};
}

CAsyncRawSectorReadCtx::CAsyncRawSectorReadCtx(std::size_t pageSize, std::size_t sectorSize, std::uint32_t recordSize)
    : CAsyncReadWriteCtx(pageSize, sectorSize, recordSize), m_recordSize(recordSize)
{
}
