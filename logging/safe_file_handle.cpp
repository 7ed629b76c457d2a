#include "logging/safe_file_handle.h"

#include "foundation/crc.h"
#include "foundation/file_exceptions.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The threads that carry out overlapped transfers while their callers go
// on, one for reads and one for writes, each in the order they were
// started; a caller that waits for one before its thread took it up
// carries it out itself. Transfers in flight at once never overlap in a
// file, so their order does not change the file; apart, a conversion's
// reads of the image need not wait behind its writes of the output. A CRC
// register, though, takes the writes that name it one at a time, in the
// order they were started.
class TransferThread {
public:
    struct Job {
        PositionedFile* file;
        bool write;
        void* buffer;
        std::size_t count;
        std::int64_t offset;
        AsyncTransfer* transfer;
        int* pending;
    };

    static TransferThread& For(bool write)
    {
        static TransferThread reads, writes;
        return write ? writes : reads;
    }

    void Start(const Job& job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // The thread comes with the first transfer; waits need none.
            if (!m_thread.joinable())
                m_thread = std::thread([this] { Run(); });
            job.transfer->pending = true;
            ++*job.pending;
            m_jobs.push_back(job);
        }
        m_wake.notify_one();
    }
    // A transfer the thread has not taken up yet is carried out by the
    // waiting caller itself, so that a wait never lasts longer than doing
    // the transfer there and then; not while the thread works on the same
    // file, where the system would only make the two take turns, nor ahead
    // of a transfer on the same CRC register.
    void WaitFor(AsyncTransfer& transfer)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!transfer.pending)
            return;
        if (!RunQueued(lock, [&](const Job& job) { return job.transfer == &transfer && job.file != m_busy; })) {
            transfer.awaited = true;
            m_done.wait(lock, [&] { return !transfer.pending; });
        }
    }
    void WaitForAll(const int& pending)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (pending != 0 &&
               RunQueued(lock, [&](const Job& job) { return job.pending == &pending && job.file != m_busy; })) {
        }
        m_done.wait(lock, [&] { return pending == 0; });
    }

private:
    TransferThread() = default;
    ~TransferThread()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Carries out the job with the lock released and hands over its outcome.
    void Carry(std::unique_lock<std::mutex>& lock, const Job& job)
    {
        lock.unlock();
        if (job.transfer->crc != nullptr)
            *job.transfer->crc = UpdateCrc32(*job.transfer->crc, job.buffer, static_cast<int>(job.transfer->crcBytes));
        // The error comes back here rather than through the file: another
        // transfer on it may fail at the same time on the other thread.
        int error = 0;
        const std::int64_t moved = job.write ? job.file->WriteAt(job.buffer, job.count, job.offset, &error)
                                             : job.file->ReadAt(job.buffer, job.count, job.offset, &error);
        lock.lock();
        job.transfer->transferred = moved;
        job.transfer->error = error;
        job.transfer->pending = false;
        --*job.pending;
        // Only those waiting for this transfer, or for the last of its
        // file's, are woken: a wait for all of a file's transfers is woken
        // once rather than at each.
        if (job.transfer->awaited || *job.pending == 0)
            m_done.notify_all();
        // The thread may wait for the register this job had.
        m_wake.notify_one();
    }

    // True when no transfer started before the one at `at` (queued, or
    // carried out now) brings the same CRC register up to date.
    bool RegisterFree(std::deque<Job>::const_iterator at) const
    {
        const std::uint32_t* crc = at->transfer->crc;
        if (crc == nullptr)
            return true;
        if (crc == m_busyCrc || std::find(m_carried.begin(), m_carried.end(), crc) != m_carried.end())
            return false;
        return std::none_of(m_jobs.cbegin(), at, [&](const Job& job) { return job.transfer->crc == crc; });
    }

    // Takes the first queued job that matches out of the queue and carries
    // it out; false when none matches.
    template <class Match>
    bool RunQueued(std::unique_lock<std::mutex>& lock, Match match)
    {
        auto found = m_jobs.cbegin();
        while (found != m_jobs.cend() && !(match(*found) && RegisterFree(found)))
            ++found;
        if (found == m_jobs.cend())
            return false;
        const Job job = *found;
        m_jobs.erase(found);
        m_carried.push_back(job.transfer->crc);
        Carry(lock, job);
        m_carried.erase(std::find(m_carried.begin(), m_carried.end(), job.transfer->crc));
        return true;
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_jobs.empty() ? m_stop : RegisterFree(m_jobs.cbegin()); });
            if (m_jobs.empty())
                return;
            const Job job = m_jobs.front();
            m_jobs.pop_front();
            m_busy = job.file;
            m_busyCrc = job.transfer->crc;
            Carry(lock, job);
            m_busy = nullptr;
            m_busyCrc = nullptr;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_jobs;
    // The file and CRC register of the transfer the thread is carrying out.
    const PositionedFile* m_busy = nullptr;
    const std::uint32_t* m_busyCrc = nullptr;
    // The CRC registers of the transfers callers are carrying out.
    std::vector<const std::uint32_t*> m_carried;
    bool m_stop = false;
    std::thread m_thread;
};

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

EFileWriteFailure::EFileWriteFailure(const std::string& text, const std::string& path, int errorCode)
    : EFileWrite(text, path), m_text(text), m_path(path), m_errorCode(errorCode)
{
}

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

void CSafeFileHandle::WaitForTransfers()
{
    TransferThread::For(false).WaitForAll(m_pending[0]);
    TransferThread::For(true).WaitForAll(m_pending[1]);
}

bool CSafeFileHandle::Close()
{
    WaitForTransfers();
    m_position = 0;
    if (m_reserved) {
        // Cutting the file at its own size gives back what lies past it.
        const std::int64_t size = m_file.Size();
        if (size >= 0)
            m_file.Resize(size);
        m_reserved = false;
    }
    return m_file.Close();
}

void CSafeFileHandle::Reserve(std::uint64_t length)
{
    WaitForTransfers();
    if (m_file.Reserve(static_cast<std::int64_t>(std::min<std::uint64_t>(length, std::numeric_limits<std::int64_t>::max()))))
        m_reserved = true;
}

std::uint32_t CSafeFileHandle::GetSize()
{
    WaitForTransfers();
    const std::int64_t size = m_file.Size();
    if (size < 0)
        throw EFileRead("Error getting file size");
    return static_cast<std::uint32_t>(size);
}

std::uint32_t CSafeFileHandle::Read(void* buffer, std::uint32_t count, const char* text, bool exact)
{
    WaitForTransfers();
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
    WaitForTransfers();
    const std::int64_t put = m_file.WriteAt(buffer, count, m_position);
    if (put != count)
        throw EFileWriteFailure(Or(text, "writing to file"), m_name, m_file.LastError());
    m_position += count;
}

void CSafeFileHandle::WritePadding(std::uint32_t count, const char* text)
{
    WaitForTransfers();
    if (count == 0)
        return;
    const std::vector<std::uint8_t> zeros(count, 0);
    if (m_file.WriteAt(zeros.data(), count, m_position) != count)
        throw EFileWriteFailure(Or(text, "Writing padding to file"), m_name, m_file.LastError());
    m_position += count;
}

void CSafeFileHandle::Seek(std::uint32_t position)
{
    if (!m_file.IsOpen())
        throw EFileWriteFailure("Setting file position", m_name, EBADF);
    m_position = position;
}

void CSafeFileHandle::Sync(const char* text)
{
    WaitForTransfers();
    if (!m_file.Sync())
        throw EFileWriteFailure(Or(text, "Error writing file"), m_name, m_file.LastError());
}

void CSafeFileHandle::SetEnd(std::uint32_t size, const char* text)
{
    WaitForTransfers();
    if (!m_file.Resize(size))
        throw EFileWriteFailure(Or(text, "Setting end of file"), m_name, m_file.LastError());
}

void CSafeFileHandle::Start(bool write, void* buffer, std::uint32_t offset, std::uint32_t count,
                            AsyncTransfer& transfer, std::uint32_t* crc, std::uint32_t crcBytes)
{
    // One transfer at a time on a record.
    TransferThread::For(transfer.write).WaitFor(transfer);
    transfer = AsyncTransfer {offset, 0, 0, true, false, write, crc, crcBytes};
    TransferThread::For(write).Start({&m_file, write, buffer, count, offset, &transfer, &m_pending[write ? 1 : 0]});
}

void CSafeFileHandle::ReadAsync(void* buffer, std::uint32_t offset, std::uint32_t count, AsyncTransfer& transfer,
                                const char* text)
{
    if (!m_file.IsOpen())
        throw EFileRead(Or(text, "Initiating asynchronous file read"));
    Start(false, buffer, offset, count, transfer);
}

void CSafeFileHandle::WriteAsync(const void* buffer, std::uint32_t offset, std::uint32_t count,
                                 AsyncTransfer& transfer, const char* text, std::uint32_t* crc,
                                 std::uint32_t crcBytes)
{
    if (!m_file.IsOpen())
        throw EFileRead(Or(text, "Initiating asynchronous file write"));
    Start(true, const_cast<void*>(buffer), offset, count, transfer, crc, crcBytes);
}

std::uint32_t CSafeFileHandle::WaitAsync(AsyncTransfer& transfer)
{
    if (!transfer.started)
        throw EFileRead("Error waiting for asynchronous file read operation");
    TransferThread::For(transfer.write).WaitFor(transfer);
    transfer.started = false;
    // A write that failed is a write error (a full disk among them), never a read error.
    if (transfer.transferred < 0 && transfer.write)
        throw EFileWriteFailure("Error waiting for asynchronous file write operation", m_name, transfer.error);
    if (transfer.transferred < 0)
        throw EFileRead("Error waiting for asynchronous file read operation");
    return static_cast<std::uint32_t>(transfer.transferred);
}

CAsyncReadWriteCtx::CAsyncReadWriteCtx(std::size_t pageSize, std::size_t sectorSize, std::size_t requestedSize,
                                       std::uint8_t* memory)
    : m_alignment(Aligned(pageSize, sectorSize)), m_size(RoundedSize(m_alignment, requestedSize)),
      m_memory(memory != nullptr ? 0 : m_alignment, m_size), m_buffer(memory != nullptr ? memory : m_memory.Data())
{
    if (m_buffer == nullptr)
        throw Exception("Out of page-aligned memory");
}

std::uint32_t CAsyncReadWriteCtx::Bytes(std::size_t pageSize, std::size_t sectorSize, std::size_t requestedSize)
{
    return RoundedSize(Aligned(pageSize, sectorSize), requestedSize);
}

std::uint32_t CAsyncReadWriteCtx::AlignmentFor(std::size_t pageSize, std::size_t sectorSize)
{
    return Aligned(pageSize, sectorSize);
}

CAsyncReadWriteCtx::~CAsyncReadWriteCtx()
{
    TransferThread::For(m_transfer.write).WaitFor(m_transfer);
}

void CAsyncReadWriteCtx::Reset()
{
    // The pages stay as they are: the buffer is filled again at once, and
    // handing them to the system between fills only costs.
    TransferThread::For(m_transfer.write).WaitFor(m_transfer);
    m_transfer = AsyncTransfer {};
}

CAsyncRawSectorReadCtx::CAsyncRawSectorReadCtx(std::size_t pageSize, std::size_t sectorSize, std::uint32_t recordSize)
    : CAsyncReadWriteCtx(pageSize, sectorSize, recordSize), m_recordSize(recordSize)
{
}
