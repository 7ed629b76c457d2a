/*
 * Decodes a conversion's records on a thread of its own and lets another thread follow the
 * progress. The constructor starts the thread only when the plan, work file and channels are
 * ready; Run then feeds the decoder one record at a time and publishes the count under m_mutex.
 * The follower waits in WaitPast and ends with Finish, which joins the thread and passes on its
 * error. FastestValue is to be read after that, since Run sets it without the lock.
 */
#include "logging/log_decode_ahead.h"

#include "foundation/file_exceptions.h"
#include "logging/log_image.h"
#include "platform/positioned_file.h"

CLogDecodeAhead::CLogDecodeAhead(const LogConversionInputs& in, RecordSource source)
    : m_plan(PlanLoggedDataFile(in)), m_sectorSize(in.sectorSize), m_records(in.recordCount),
      m_normalFrames(in.normalFrames), m_fastestFrames(in.fastestFrames), m_source(std::move(source)),
      m_output(in.imagePath + ".ld")
{
    // A file whose plan warns the user is left to the conversion, which warns.
    if (!m_plan.fits || m_plan.recounted || !m_plan.layoutInputs.loggedData || m_records == 0 ||
        m_sectorSize <= 256 || !m_output.Create())
        return;
    if (!m_file.Open(m_output.WorkPath(), PositionedFile::OpenRead | PositionedFile::OpenWrite))
        return;
    // m_inputs points into m_plan's logging block, so m_plan must stay unchanged while the thread
    // runs.
    m_inputs = {in.imagePath, m_sectorSize, m_plan.logging.data(), m_records, in.quiet};
    m_channels.emplace(in, m_plan, m_file);
    m_file.Reserve(m_channels->end);
    // Started last, because Run uses the members set above.
    m_thread = std::thread([this] { Run(); });
}

CLogDecodeAhead::~CLogDecodeAhead()
{
    // Without the stop, the join would last until every remaining record was decoded.
    Stop();
    if (m_thread.joinable())
        m_thread.join();
    // The channels' writes end before their buffers go.
    m_file.Close();
}

void CLogDecodeAhead::Run()
{
    try {
        CSectorDecoder decoder(m_inputs, m_channels->normal, m_channels->fastest, m_sync);
        const std::uint32_t recordBytes = m_sectorSize + log_image::kRecordHeaderBytes;
        // The sector lands on a cache line, as in the copy.
        constexpr std::uint32_t kSectorAt = 64;
        const std::size_t page = GetMemoryPageSize();
        CAsyncReadWriteCtx buffer(page, page, kSectorAt + recordBytes);
        // The header goes just before the sector: with its 12 bytes the record starts at offset 52
        // and the sector at 64.
        std::uint8_t* const record = buffer.Buffer() + kSectorAt - log_image::kRecordHeaderBytes;
        std::uint32_t index = 0;
        for (; index < m_records; ++index) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop)
                    break;
            }
            if (!m_source(index, record))
                throw EFileRead("Unable to read a sector for the convert step");
            decoder.Add(record, index + 1 == m_records);
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_done = index + 1;
            }
            m_progress.notify_all();
        }
        // A stopped decode breaks out with a smaller index and seals nothing.
        if (index == m_records)
            decoder.SealAll();
        m_fastestValue = decoder.FastestValue();
    } catch (...) {
        // An exception leaving the thread would end the process, so it is kept for Finish to
        // rethrow.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_error = std::current_exception();
    }
    {
        // Set after a stop or an error too, or WaitPast could wait forever.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_over = true;
    }
    m_progress.notify_all();
}

bool CLogDecodeAhead::Fits(const LogConversionInputs& in)
{
    if (!Running())
        return false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_error || m_stop)
            return false;
    }
    return in.sectorSize == m_sectorSize && in.recordCount == m_records && in.normalFrames == m_normalFrames &&
        in.fastestFrames == m_fastestFrames && SamePlan(PlanLoggedDataFile(in), m_plan);
}

std::uint32_t CLogDecodeAhead::WaitPast(std::uint32_t done)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // WaitPast(5) returns 6 or more while the decode advances; a result of 5 or less means it is
    // over.
    m_progress.wait(lock, [&] { return m_over || m_done > done; });
    return m_done;
}

void CLogDecodeAhead::Stop()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
}

void CLogDecodeAhead::Finish()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_error)
        std::rethrow_exception(m_error);
}
