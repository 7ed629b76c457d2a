/*
 * Copies the logger's normal ring and one fastest-lap ring into a log image, walking each ring
 * backwards from its newest sector. Both walks first put the log status through StatusFits, then
 * hand WriteSectorBuffer one sector number and frame count at a time, and it appends one record
 * per call. The frame total and record count belong to the caller and are only added to, so they
 * run on from one read-out to the next. CSectorReadPlan goes through the same walk without talking
 * to the logger, so a change to the start, order or length of the loops has to be made there too.
 */
#include "logging/logging_readout.h"

#include "comms/command_words.h"
#include "comms/comms_protocol.h"
#include "comms/commsexception.h"
#include "comms/memory_areas.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "logging/logging_rates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace {

// Bytes in front of the first frame of a sector; a delivery shorter than this counts as no sector
// at all.
constexpr std::uint32_t kSectorHeaderBytes = 256;
// Fills the part of a record's data that was not asked for or did not arrive, so old bytes in the
// shared buffer never reach the image.
constexpr std::uint8_t kUndelivered = 0x5A;
// Each read is preceded by a 100 ms sleep, so one attempt waits about 10 seconds and the six
// attempts about a minute, plus the time on the link.
constexpr int kReadsPerAttempt = 100;
constexpr int kRefused = 0x86;

// Copies the bytes instead of casting the pointer, because p may stand at any offset of a byte
// block and a misaligned access would be undefined. The value comes out in the host's byte order.
template <class T>
T Get(const std::uint8_t* p)
{
    T value {};
    std::memcpy(&value, p, sizeof value);
    return value;
}

void Put32(std::uint8_t* p, std::uint32_t value)
{
    std::memcpy(p, &value, sizeof value);
}

// Exchanges the two 16-bit halves and leaves the bytes inside each half alone: 0x00012345 becomes
// 0x23450001. Applying it twice gives the value back, so the same function serves both directions.
std::uint32_t SwapHalves(std::uint32_t value)
{
    return (value << 16) | (value >> 16);
}

// The buffer starts at zero, so bytes the transfer leaves unfilled read as 0, which for the paused
// flag means not paused yet.
std::int16_t ReadWord(CommsProtocol& comms, int area, std::uint32_t offset)
{
    std::uint8_t bytes[2] = {};
    comms.ReadSwapped(bytes, 2, area, offset);
    return Get<std::int16_t>(bytes);
}

void WriteWord(CommsProtocol& comms, int area, std::uint32_t offset, std::uint16_t value)
{
    std::uint8_t bytes[2];
    std::memcpy(bytes, &value, 2);
    comms.WriteSwapped(bytes, 2, area, offset);
}

// The sector before this one in a ring, wrapping below its first sector.
std::uint32_t Previous(std::uint32_t sector, std::uint32_t first, std::uint32_t count)
{
    // With first 10 and count 5 the ring is 10 to 14: 12 gives 11, and 10 wraps to 14. The test
    // for 0 comes before the subtraction, which would otherwise wrap round to a huge number.
    if (sector == first || sector == 0 || sector - 1 < first)
        return count + first - 1;
    return sector - 1;
}

// The sectors a ring walk reads, the partial newest one included.
std::uint32_t SectorsToRead(const LogRing& ring, std::uint32_t fps)
{
    // A newest sector with all its frames is taken as already among the full ones, and an empty
    // one is not read. With 3 full sectors and 10 frames per sector, 4 frames in the newest give 4
    // sectors, while 0 or 10 give 3.
    std::uint32_t count = ring.fullSectors;
    if (ring.framesInNewest != 0 && ring.framesInNewest < fps)
        ++count;
    return count;
}

// Guards the walks: Previous only stays inside the ring when it starts there, and a count above
// the ring's size would read sectors twice.
bool RingFits(const LogRing& ring, std::uint32_t fps, std::uint64_t memorySectors)
{
    const std::uint32_t count = SectorsToRead(ring, fps);
    if (count == 0 && ring.framesInNewest == 0)
        return true; // nothing to walk
    // Added in 64 bits, so that a large first sector plus a large count cannot wrap and pass the
    // test against the memory size.
    const std::uint64_t end = std::uint64_t {ring.firstSector} + ring.sectorCount;
    return ring.sectorCount != 0 && end <= memorySectors && ring.newestSector >= ring.firstSector &&
        ring.newestSector < end && count <= ring.sectorCount && ring.framesInNewest <= fps;
}

// Both 0 and -1 mark a ring without a lap; such a ring is neither checked nor read, so its other
// fields may hold anything.
bool HoldsLap(std::int32_t marker)
{
    return marker != 0 && marker != -1;
}

// The frames a full sector holds, as the logging block stores them.
std::uint32_t NormalFramesPerSector(const std::uint8_t* logging)
{
    return Get<std::uint16_t>(logging + logging_block::kFramesPerSector);
}

// The cast through 16 unsigned bits stops sign extension: a stored 0xFFFF becomes 65535, not
// 4294967295.
std::uint32_t FastestFramesPerSector(const std::uint8_t* logging)
{
    return static_cast<std::uint16_t>(Get<std::int16_t>(logging + logging_block::kFastestFramesPerSector));
}

// The fastest-lap ring a read-out copies: the last that holds a lap; none
// when neither does.
const LogRing* FastestLapRing(const LogStatus& status)
{
    // Runs from index 1 down, so ring 1 wins when both hold a lap.
    for (int i = 1; i >= 0; --i) {
        if (HoldsLap(status.lapMarker[i]))
            return &status.fastest[i];
    }
    return nullptr;
}

// While a read-out walks the rings, the link's own resends are shown: a
// link gone quiet otherwise holds the window still until they run out.
class ResendsShown {
public:
    ResendsShown(CommsProtocol& comms, IProgress& progress) : m_comms(comms)
    {
        // The notice keeps a reference to progress, so it must be gone before progress is. The
        // destructor sees to that even when a read throws out of the walk.
        m_comms.SetResendNotice([&progress](int send, int limit) {
            progress.BeginUpdate();
            progress.SetOperation(FormatString("No reply from the KVR, trying again (%d of %d)", send, limit));
            progress.EndUpdate();
        });
    }
    ~ResendsShown() { m_comms.SetResendNotice(nullptr); }
    // A copy would clear the notice when it died, while the first object still counted on it.
    ResendsShown(const ResendsShown&) = delete;
    ResendsShown& operator=(const ResendsShown&) = delete;

private:
    CommsProtocol& m_comms;
};

// FormatByteCount changes the number it is given to suit the unit it returns, so this works on its
// own copy. The format must take a double and then a string.
std::string Scaled(double bytes, const char* format)
{
    std::string unit;
    FormatByteCount(bytes, unit);
    return FormatString(format, bytes, unit.c_str());
}

} // namespace

ReadoutClock ReadoutClock::System()
{
    // Started on the first call and shared by all clocks made here. Ticks mean something only as
    // differences; the 32-bit count wraps after about 49 days, which an unsigned subtraction of
    // two ticks survives.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return {[] { return static_cast<std::uint32_t>(timer.elapsed()); }, [](int ms) { QThread::msleep(ms); }};
}

CLoggingMemoryReadout::CLoggingMemoryReadout(CommsProtocol& comms, std::uint32_t sectorSize, ReadoutClock clock)
    : m_comms(comms), m_sectorSize(sectorSize), m_clock(std::move(clock))
{
}

// The fastest-lap rings are checked here as well, and both read-outs call this, so a bad lap ring
// also stops the normal read-out. The frames per sector come from the logging block, which must
// belong to the same logger as the status.
bool CLoggingMemoryReadout::StatusFits(const std::uint8_t* logging, const LogStatus& status) const
{
    if (m_sectorSize == 0)
        return true; // nothing is read
    const std::uint64_t memorySectors = kMaxLoggingMemoryBytes / m_sectorSize;
    if (!RingFits(status.normal, NormalFramesPerSector(logging), memorySectors))
        return false;
    const std::uint32_t fastestFps = FastestFramesPerSector(logging);
    for (int i = 0; i < 2; ++i)
        if (HoldsLap(status.lapMarker[i]) && !RingFits(status.fastest[i], fastestFps, memorySectors))
            return false;
    return true;
}

// Writes the pause request, then polls the paused flag, and repeats the request at the start of
// every attempt. A gateway error uses up the error budget instead of an attempt: the budget covers
// the whole call, and the 30th error ends it. Other exceptions go to the caller.
bool CLoggingMemoryReadout::PauseLogging(IProgress& progress)
{
    bool countdown = true;
    bool first = true;
    int errorBudget = kGatewayErrorBudget;
    // A logger that never pauses would keep the caller forever: after the
    // attempts run out the request is withdrawn.
    for (int attempt = 0; attempt < kPauseAttempts;) {
        try {
            if (countdown)
                progress.SetOperation("Pausing logging...");
            WriteWord(m_comms, MemoryArea::Control, LoggingControl::RequestOffset, LoggingControl::PauseRequest);
            bool paused = false;
            for (int i = 0; i < kReadsPerAttempt && !paused; ++i) {
                const std::int16_t seconds = ReadWord(m_comms, MemoryArea::LogStatus, log_status::kSecondsToStop);
                // Decided once, on the very first reading: with 2 seconds or less to go, the
                // countdown messages are left out for the rest of the call.
                if (first && seconds <= 2)
                    countdown = false;
                first = false;
                if (countdown)
                    progress.SetOperation("Time left to stop logging " + std::to_string(seconds) + " seconds.");
                m_clock.sleep(100);
                paused = ReadWord(m_comms, MemoryArea::LogStatus, log_status::kLoggingPaused) != 0;
                // The flag is looked at before the cancel button, so a logger that has just paused
                // counts as paused even if the user cancelled during the same wait.
                if (!paused && progress.IsCancelled()) {
                    WriteWord(m_comms, MemoryArea::Control, LoggingControl::RequestOffset, LoggingControl::NoRequest);
                    return false;
                }
            }
            QCoreApplication::processEvents();
            if (paused)
                return true;
            // Reached only after a full round of reads without a pause; an exception jumps past
            // it.
            ++attempt;
        } catch (const CGatewayCommsException&) {
            if (--errorBudget == 0)
                return false;
        }
    }
    WriteWord(m_comms, MemoryArea::Control, LoggingControl::RequestOffset, LoggingControl::NoRequest);
    return false;
}

// The record is a header with kind, frame count and sector number at offsets 0, 4 and 8, followed
// by a whole sector of data. Its length is the same however little arrives, and a refused sector
// still yields a record with 0 frames. If the link fails in another way, the exception leaves
// before anything is written or counted.
std::uint32_t CLoggingMemoryReadout::WriteSectorBuffer(std::uint32_t kind, std::uint32_t sector, std::uint32_t frames,
                                                       std::uint32_t frameBytes, std::uint32_t& records,
                                                       CLogImageWriter& image)
{
    const std::uint32_t recordBytes = m_sectorSize + log_image::kRecordHeaderBytes;
    if (m_sectorBuffer.size() < recordBytes)
        m_sectorBuffer.resize(recordBytes);
    std::uint8_t* record = m_sectorBuffer.data();
    std::uint8_t* data = record + log_image::kRecordHeaderBytes;
    std::memset(record, 0, log_image::kRecordHeaderBytes);
    Put32(record + 0, kind);
    Put32(record + 8, sector);

    // Never past the sector, whatever the configuration claims.
    const std::uint64_t wanted = std::uint64_t {frames} * frameBytes + kSectorHeaderBytes;
    // With 10 frames of 24 bytes, 240 + 256 = 496 bytes are needed. The sum is made in 64 bits and
    // cut to the sector size before it is narrowed, so the read never runs past the buffer.
    const auto need = static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, m_sectorSize));
    // The transfer length is kept even: an odd need is rounded up, and an odd sector size limits
    // it to the even number below.
    const std::uint32_t readLength = std::min(RoundUpToMultiple(need, 2), m_sectorSize & ~1u);

    std::uint8_t select[4];
    // The read that follows names no sector, only offset 0 of the logging memory, so the selection
    // has to be written first. The sector number goes out with its halves exchanged.
    Put32(select, SwapHalves(sector));
    m_comms.WriteSwapped(select, 4, LoggingArea::SectorSelect, 0);
    std::uint32_t got = 0;
    try {
        const int n = m_comms.ReadSwapped(data, static_cast<int>(readLength), LoggingArea::LoggingMemory, 0);
        got = static_cast<std::uint32_t>(std::max(n, 0));
    } catch (const CCommsException& e) {
        // Just this one refusal is taken as a sector without data: got stays 0 and the walk can go
        // on with the next sector.
        if (e.Kind() != 6 || e.Code() != kRefused)
            throw;
    }
    // The reported length is not relied on beyond what was asked for, and the padding byte of an
    // odd need is dropped from the used part.
    got = std::min(got, readLength);
    const std::uint32_t used = std::min(need, got);
    std::uint32_t result = 0;
    // Less than a full header says nothing about the sector, so even the bytes that did arrive are
    // overwritten, and the frame count in the record stays 0.
    if (used < kSectorHeaderBytes) {
        std::memset(data, 0, std::min(kSectorHeaderBytes, m_sectorSize));
        if (m_sectorSize > kSectorHeaderBytes)
            std::memset(data + kSectorHeaderBytes, kUndelivered, m_sectorSize - kSectorHeaderBytes);
    } else {
        if (used < m_sectorSize)
            std::memset(data + used, kUndelivered, m_sectorSize - used);
        // Counts whole frames only: if 400 of the 496 bytes arrive, (400 - 256) / 24 gives 6, and
        // that is what the record and the caller get.
        result = frameBytes != 0 ? (used - kSectorHeaderBytes) / frameBytes : 0;
        // Only the first 64 bytes of the sector header are 32-bit values with exchanged halves;
        // the rest of the header and the frames are stored as delivered.
        for (std::uint32_t i = 0; i < 16; ++i)
            Put32(data + 4 * i, SwapHalves(Get<std::uint32_t>(data + 4 * i)));
        Put32(record + 4, result);
    }
    image.WriteSectorRecord(record, recordBytes);
    ++records;
    return result;
}

// No is the default button, and any answer but Yes lets the unload go on.
bool CLoggingMemoryReadout::AskStop()
{
    PromptRequest request;
    request.Text = QStringLiteral(
        "Warning: Not all logged data has been retrieved.\nStopping the unload at this point will create a log file "
        "that contains\nonly the most recently logged data.\n\nAre you sure you want to stop the unload ?");
    request.Caption = QStringLiteral("Unload Stopped");
    request.Flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
    return GetPromptSeam().Ask(request) == IDYES;
}

// Throws for a status that does not fit before the logger is asked for a sector. Stopping by the
// user throws EAbort; the records written up to then stay in the image, and stats is left
// unfilled.
void CLoggingMemoryReadout::RetrieveNormal(const std::uint8_t* logging, const LogStatus& status,
                                           CLogImageWriter& image, std::uint32_t& frameTotal, std::uint32_t& records,
                                           RetrieveStats* stats, IProgress& progress)
{
    if (m_sectorSize == 0)
        return;
    if (!StatusFits(logging, status))
        throw Exception(kInvalidStatusText);
    progress.Reset();
    const std::uint32_t frameBytes = Get<std::uint32_t>(logging + logging_block::kNormalWordsPerFrame) * 2;
    const std::uint32_t fps = NormalFramesPerSector(logging);
    const LogRing& ring = status.normal;
    std::uint32_t sector = ring.newestSector;
    const std::uint32_t count = SectorsToRead(ring, fps);
    std::uint32_t frames = ring.framesInNewest;
    // An empty newest sector is not in count, so the walk starts one sector earlier, which is a
    // full one.
    if (frames == 0) {
        sector = Previous(sector, ring.firstSector, ring.sectorCount);
        frames = fps;
    }
    progress.BeginUpdate();
    progress.SetOperation("Retrieving logged data");
    progress.BeginStage(100, static_cast<int>(count));
    progress.EndUpdate();

    // Takes every sector as full, so the total shown can be a little above what arrives when the
    // newest sector is partial.
    const double total = double(fps) * count * frameBytes;
    std::uint32_t mark = m_clock.now();
    std::uint32_t since = 0;
    std::uint32_t done = 0;
    double minimum = 0, maximum = 0, sum = 0;
    int samples = 0;
    ResendsShown resends(m_comms, progress);
    progress.BeginUpdate();
    progress.SetCancelCaption("Stop");
    // Clears a cancel left from an earlier step, which would otherwise bring up the stop question
    // after the first sector.
    progress.SetCancelled(false);
    progress.EnableCancel(true);
    progress.EndUpdate();

    // The test of frames ends the loop after one sector when the logging block gives 0 frames per
    // sector.
    for (std::uint32_t i = 0; frames != 0 && i < count; ++i) {
        const std::uint32_t n = WriteSectorBuffer(SectorKindNormal, sector, frames, frameBytes, records, image);
        frameTotal += n;
        since += n;
        done += n;
        const std::uint32_t now = m_clock.now();
        // Rates are sampled over stretches of more than half a second. 40 frames of 1000 bytes in
        // 800 ms give 40000 / 0.8 = 50000 bytes per second.
        if (now - mark > 500) {
            const double rate = double(since) * frameBytes / ((now - mark) * 0.001);
            if (samples == 0 || rate < minimum)
                minimum = rate;
            if (rate > maximum)
                maximum = rate;
            // Summed in thousandths; the average below multiplies by 1000 again.
            sum += rate * 0.001;
            ++samples;
            double doneBytes = double(done) * frameBytes, totalBytes = total, rateBytes = rate;
            std::string doneUnit, totalUnit, rateUnit;
            FormatByteCount(doneBytes, doneUnit);
            FormatByteCount(totalBytes, totalUnit);
            FormatByteCount(rateBytes, rateUnit);
            progress.SetOperation(FormatString("Retrieving logged data %.1f %s of %.1f %s  (%.1f %s/sec)", doneBytes,
                                               doneUnit.c_str(), totalBytes, totalUnit.c_str(), rateBytes,
                                               rateUnit.c_str()));
            mark = now;
            since = 0;
        }
        progress.StageStep(static_cast<int>(i));
        sector = Previous(sector, ring.firstSector, ring.sectorCount);
        frames = fps;
        // Asked only after the sector's record is complete, so a stop never leaves half a record.
        // In quiet mode a cancel has no effect.
        if (!m_quiet && progress.IsCancelled()) {
            if (AskStop())
                throw EAbort("Unload stopped by user");
            progress.SetCancelled(false);
        }
    }
    progress.EnableCancel(false);
    if (stats != nullptr) {
        // The walk was over before the first sample was due, so the rate is worked out as if it
        // had taken half a second: bytes times 2 for all three figures.
        if (samples == 0) {
            minimum = maximum = double(done) * frameBytes * 2;
            sum = minimum * 0.001;
        }
        const double average = (samples > 0 ? sum / samples : sum) * 1000;
        stats->minimum = Scaled(minimum, "%.1f %s/sec");
        stats->maximum = Scaled(maximum, "%.1f %s/sec");
        stats->average = Scaled(average, "%.1f %s/sec");
    }
    progress.BeginUpdate();
    progress.Finish();
    progress.SetOperation("Normal logged data retrieved");
    progress.EndUpdate();
}

std::uint64_t CLoggingMemoryReadout::SectorsToRetrieve(const std::uint8_t* logging, const LogStatus& status) const
{
    if (m_sectorSize == 0)
        return 0;
    const std::uint64_t normal = SectorsToRead(status.normal, NormalFramesPerSector(logging));
    const LogRing* lap = FastestLapRing(status);
    return normal + (lap != nullptr ? SectorsToRead(*lap, FastestFramesPerSector(logging)) : 0);
}

// Same walk as the normal one, but without a stop button, rates or stats. When neither ring holds
// a lap, only the progress display is finished and the totals stay as they were.
void CLoggingMemoryReadout::RetrieveFastestLap(const std::uint8_t* logging, const LogStatus& status,
                                               CLogImageWriter& image, std::uint32_t& frameTotal,
                                               std::uint32_t& records, IProgress& progress)
{
    if (m_sectorSize == 0)
        return;
    if (!StatusFits(logging, status))
        throw Exception(kInvalidStatusText);
    progress.Reset();
    if (const LogRing* lap = FastestLapRing(status)) {
        progress.SetOperation("Retrieving logged data (Fastest Lap logging)");
        const LogRing& ring = *lap;
        std::uint32_t sector = ring.newestSector;
        std::uint32_t frames = ring.framesInNewest;
        const std::uint32_t fps = FastestFramesPerSector(logging);
        // This size is a 16-bit field, unlike the 32-bit one for normal frames; both count words
        // of 2 bytes.
        const std::uint32_t frameBytes = Get<std::uint16_t>(logging + logging_block::kFastestWordsPerFrame) * 2u;
        const std::uint32_t count = SectorsToRead(ring, fps);
        if (frames == 0) {
            sector = Previous(sector, ring.firstSector, ring.sectorCount);
            frames = fps;
        }
        ResendsShown resends(m_comms, progress);
        for (std::uint32_t i = 0; frames != 0 && i < count; ++i) {
            frameTotal += WriteSectorBuffer(SectorKindFastestLap, sector, frames, frameBytes, records, image);
            sector = Previous(sector, ring.firstSector, ring.sectorCount);
            frames = fps;
            progress.StageStep(static_cast<int>(i));
        }
    }
    progress.BeginUpdate();
    progress.Finish();
    progress.SetOperation("Fastest lap data retrieved");
    progress.EndUpdate();
}

// Adds the logged frame count of burst log which to frameTotal, unless the setup gives that burst
// no frames per sector. The index is not checked, so the caller must keep it inside status.burst.
void CLoggingMemoryReadout::RetrieveBurst(std::uint16_t burstFramesPerSector, const LogStatus& status, int which,
                                          std::uint32_t& frameTotal, IProgress& progress)
{
    const std::int32_t f = burstFramesPerSector;
    // A negative count from the logger counts as nothing.
    const std::int32_t remaining = status.burst[which].framesLogged;
    if (f == 0 || remaining <= 0)
        return;
    progress.SetOperation("Retrieving logged data (Burst " + std::to_string(which + 1) + " logging)");
    frameTotal += static_cast<std::uint32_t>(remaining);
}

std::uint32_t RoundUpToMultiple(std::uint32_t count, std::uint32_t n)
{
    if (n == 0)
        return count;
    // 5 with n 2 gives 6 / 2 * 2 = 6, and 6 stays 6. The sum is 32 bits wide, so count must leave
    // room for n - 1.
    return (count + n - 1) / n * n;
}

// The normal ring goes in first because the read-outs run in that order. A ring that does not fit
// is still added and only clears m_fits. With a sector size of 0 there are no records and Fits()
// stays false.
CSectorReadPlan::CSectorReadPlan(const std::uint8_t* logging, const LogStatus& status, std::uint32_t sectorSize)
{
    if (sectorSize == 0)
        return;
    const std::uint64_t memorySectors = CLoggingMemoryReadout::kMaxLoggingMemoryBytes / sectorSize;
    Ring normal {status.normal, SectorKindNormal, NormalFramesPerSector(logging),
                 Get<std::uint32_t>(logging + logging_block::kNormalWordsPerFrame) * 2};
    m_fits = RingFits(normal.ring, normal.framesPerSector, memorySectors);
    m_rings.push_back(normal);
    const std::uint32_t fastestFps = FastestFramesPerSector(logging);
    // Looks at both lap rings although only one is read, to give the same verdict as StatusFits.
    for (int i = 0; i < 2; ++i)
        if (HoldsLap(status.lapMarker[i]) && !RingFits(status.fastest[i], fastestFps, memorySectors))
            m_fits = false;
    if (const LogRing* lap = FastestLapRing(status))
        m_rings.push_back({*lap, SectorKindFastestLap, fastestFps,
                           Get<std::uint16_t>(logging + logging_block::kFastestWordsPerFrame) * 2u});
}

// As the read-out's loop runs: none when the newest sector asks for no
// frames, one only when a full sector holds none.
std::uint64_t CSectorReadPlan::Ring::Count() const
{
    const std::uint32_t count = SectorsToRead(ring, framesPerSector);
    const std::uint32_t first = ring.framesInNewest != 0 ? ring.framesInNewest : framesPerSector;
    if (count == 0 || first == 0)
        return 0;
    return framesPerSector == 0 ? 1 : count;
}

std::uint64_t CSectorReadPlan::Count() const
{
    std::uint64_t count = 0;
    for (const Ring& ring : m_rings)
        count += ring.Count();
    return count;
}

// Goes forward only: m_ring, m_done and m_sector hold the position, and there is no way back to
// the start. For a ring of sectors 4 to 9 with newest 5 holding 3 of 10 frames and 4 full sectors,
// it gives 5, 4, 9, 8, 7, the first with 3 frames and the others with 10.
bool CSectorReadPlan::Next(SectorRead& read)
{
    // A loop rather than a single test, because a ring may have no records at all.
    while (m_ring < m_rings.size() && m_done >= m_rings[m_ring].Count()) {
        ++m_ring;
        m_done = 0;
    }
    if (m_ring >= m_rings.size())
        return false;
    const Ring& r = m_rings[m_ring];
    const bool newestEmpty = r.ring.framesInNewest == 0;
    // The first record of a ring sets the sector afresh, so nothing carries over from the ring
    // before.
    if (m_done == 0)
        m_sector = newestEmpty ? Previous(r.ring.newestSector, r.ring.firstSector, r.ring.sectorCount)
                               : r.ring.newestSector;
    else
        m_sector = Previous(m_sector, r.ring.firstSector, r.ring.sectorCount);
    read.kind = r.kind;
    read.sector = m_sector;
    read.frames = m_done == 0 && !newestEmpty ? r.ring.framesInNewest : r.framesPerSector;
    read.frameBytes = r.frameBytes;
    ++m_done;
    return true;
}
