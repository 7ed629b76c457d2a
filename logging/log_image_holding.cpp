#include "logging/log_image_holding.h"

#include "config/document/config_image.h"
#include "foundation/file_exceptions.h"
#include "logging/logging_rates.h"
#include "logging/logging_readout.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kSectorHeaderBytes = 256;
constexpr std::uint8_t kUndelivered = 0x5A;
// The end of a sector's fill that is read: enough to tell it from zeros or
// samples, little enough to leave the records unread.
constexpr std::uint32_t kFillChecked = 32;

std::uint32_t Get32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

struct Record {
    std::uint32_t kind = 0;
    std::uint32_t frames = 0;
    std::uint32_t sector = 0;
    // The logger's number of the sector, rising as it logs; 0 where the
    // sector came without its header.
    std::uint32_t sequence = 0;
};

constexpr std::uint32_t kSequenceAt = log_image::kRecordHeaderBytes + 8;

// Where a record's fill certainly starts: past the frames delivered and the
// part of the next one that may have come with them, or past all it asked for.
std::uint64_t FillStart(std::uint32_t frames, std::uint32_t asked, std::uint32_t frameBytes)
{
    const std::uint64_t delivered = std::uint64_t {kSectorHeaderBytes} + std::uint64_t {frames} * frameBytes;
    return frames >= asked ? delivered : delivered + frameBytes;
}

} // namespace

LogImageHolding JudgeLogImageHolding(const std::string& path, const LogImageContents& contents,
                                     std::uint32_t sectorSize)
{
    LogImageHolding holding;
    holding.records = contents.recordCount;
    holding.frameTotals = contents.frameTotals;
    holding.expected = contents.recordCount;
    holding.whole = !contents.cut;
    const bool loggedData = (contents.header.what & LogWhatLoggedData) != 0;
    if (!loggedData || sectorSize < kSectorHeaderBytes || contents.status.size() < log_image::kStatusBytes ||
        contents.configImage.size() < static_cast<std::size_t>(config_image::kLoggingOffset) + logging_block::kBytes)
        return holding;

    const std::uint8_t* logging = contents.configImage.data() + config_image::kLoggingOffset;
    CSectorReadPlan plan(logging, LogStatus::Decode(contents.status.data()), sectorSize);
    const bool strict = plan.Fits();
    holding.expected = plan.Count();
    holding.records = 0;
    holding.frameTotals = {};

    CSafeFileHandle file;
    if (!file.Open(path, PositionedFile::OpenRead))
        throw EFileRead("Unable to open image file");
    const std::uint32_t recordSize = sectorSize + log_image::kRecordHeaderBytes;
    const std::uint32_t size = file.GetSize();
    const std::uint32_t start = std::min(contents.recordsOffset, size);
    const std::uint32_t inFile = (size - start) / recordSize;
    const std::uint32_t normalBytes = Get32(logging + logging_block::kNormalWordsPerFrame) * 2;
    std::uint16_t fastestWords = 0;
    std::memcpy(&fastestWords, logging + logging_block::kFastestWordsPerFrame, 2);
    const std::uint32_t fastestBytes = fastestWords * 2u;

    Record previous;
    std::uint32_t lastSequence[2] = {0, 0};
    std::uint8_t tail[kFillChecked];
    for (std::uint32_t n = 0; n < inFile; ++n) {
        SectorRead planned;
        const bool inPlan = plan.Next(planned);
        // The read-out writes no more than its plan.
        if (strict && !inPlan)
            break;
        const std::uint32_t at = start + n * recordSize;
        std::uint8_t header[kSequenceAt + 4];
        file.Seek(at);
        file.Read(header, sizeof header, "Scanning image sector records", true);
        const Record record {Get32(header), Get32(header + 4), Get32(header + 8), Get32(header + kSequenceAt)};
        // Newest first: a sector the logger numbered after the one before
        // it in the image was logged after it, into another image.
        if (record.kind < 2 && record.sequence != 0 && lastSequence[record.kind] != 0 &&
            record.sequence > lastSequence[record.kind])
            break;
        std::uint32_t asked = 0;
        std::uint32_t frameBytes = 0;
        if (strict) {
            if (record.kind != planned.kind || record.sector != planned.sector || record.frames > planned.frames)
                break;
            asked = planned.frames;
            frameBytes = planned.frameBytes;
        } else {
            const bool ordered = n == 0 || record.kind > previous.kind ||
                (record.kind == previous.kind && record.sector <= previous.sector);
            if (record.kind > SectorKindFastestLap || !ordered)
                break;
            frameBytes = record.kind == SectorKindNormal ? normalBytes : fastestBytes;
            asked = record.frames + 1;
        }
        const std::uint64_t fill = FillStart(record.frames, asked, frameBytes);
        if (fill < sectorSize) {
            const auto checked = static_cast<std::uint32_t>(std::min<std::uint64_t>(kFillChecked, sectorSize - fill));
            file.Seek(at + recordSize - checked);
            file.Read(tail, checked, "Scanning image sector records", true);
            if (std::any_of(tail, tail + checked, [](std::uint8_t b) { return b != kUndelivered; }))
                break;
        }
        ++holding.records;
        holding.frameTotals[record.kind] += record.frames;
        if (record.sequence != 0)
            lastSequence[record.kind] = record.sequence;
        previous = record;
    }
    file.Close();
    // Without the read-out's own plan to go by, whatever is not the image's
    // own may have taken the place of some of it.
    holding.whole = holding.records >= holding.expected && (strict || (holding.records == inFile && !contents.cut));
    return holding;
}
