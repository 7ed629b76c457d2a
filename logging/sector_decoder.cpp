#include "logging/sector_decoder.h"

#include "foundation/file_exceptions.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "logging/log_image.h"
#include "logging/logging_rates.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kSlots = 1000;
constexpr std::uint32_t kSectorHeaderBytes = 256;

template <class T>
T Get(const std::uint8_t* p)
{
    T value {};
    std::memcpy(&value, p, sizeof value);
    return value;
}

bool InSlot(std::int32_t mask, std::uint32_t slot)
{
    for (int b = 0; b < 12; ++b) {
        if ((mask & (1 << b)) && slot % static_cast<std::uint32_t>(kSlots / LogRates[static_cast<std::size_t>(b)]) == 0)
            return true;
    }
    return false;
}

// Samples of the channel in each slot it is in.
std::uint32_t SamplesPerSlot(const ILogFileVar& channel)
{
    std::uint32_t selected = 0;
    for (std::uint32_t t = 0; t < kSlots; ++t)
        selected += InSlot(channel.GetRateMask(), t);
    const auto rate = static_cast<std::uint32_t>(LogRates[static_cast<std::size_t>(ClampRateCode(channel.GetRateCode()))]);
    return selected != 0 ? std::max<std::uint32_t>(1, rate / selected) : 0;
}

bool AskStop(const char* text, const char* caption)
{
    PromptRequest request;
    request.Text = QString::fromUtf8(text);
    request.Caption = QString::fromUtf8(caption);
    request.Flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
    return GetPromptSeam().Ask(request) == IDYES;
}

void Decode(const std::uint8_t* frameData, std::uint32_t frames, std::uint32_t words, std::uint32_t sectorSize,
            const std::vector<std::uint16_t>& map, const std::vector<ILogFileVar*>& channels,
            const std::uint8_t* logging, bool framed)
{
    for (std::uint32_t k = 0; k < frames; ++k) {
        if (framed)
            for (ILogFileVar* c : channels)
                c->BeginFrame();
        bool pastEnd = false;
        for (std::uint32_t i = 0; i < words && !pastEnd; ++i) {
            if (map[i] == 0)
                continue;
            ILogFileVar* channel = channels[map[i] - 1u];
            const std::uint64_t word = std::uint64_t {k} * words + i;
            if (channel->Is32Bit()) {
                if (258 + 2 * word >= sectorSize) {
                    pastEnd = true;
                    break;
                }
                const std::uint32_t high = Get<std::uint16_t>(frameData + 2 * word);
                const std::uint32_t low = Get<std::uint16_t>(frameData + 2 * word + 2);
                channel->AddSample32(logging, high * 65536u + low);
            } else {
                if (256 + 2 * word >= sectorSize) {
                    pastEnd = true;
                    break;
                }
                channel->AddSample16(Get<std::uint16_t>(frameData + 2 * word));
            }
        }
        if (framed)
            for (ILogFileVar* c : channels)
                c->EndFrame();
        // The rest of the sector holds no more whole frames.
        if (pastEnd)
            break;
    }
}

// The word positions each channel owns in a frame, in frame order.
std::vector<std::vector<std::uint32_t>> OwnedWords(const std::vector<std::uint16_t>& map, std::size_t channels)
{
    std::vector<std::vector<std::uint32_t>> owned(channels);
    for (std::uint32_t i = 0; i < map.size(); ++i)
        if (map[i] != 0)
            owned[map[i] - 1u].push_back(i);
    return owned;
}

// The words of the sector that are decoded: all owned words before the
// first one that does not fit the sector, as the frame-by-frame walk finds.
std::uint64_t DecodedWords(std::uint32_t frames, std::uint32_t words, std::uint32_t sectorSize,
                           const std::vector<std::uint16_t>& map, const std::vector<CLogFileVar*>& channels)
{
    const std::uint64_t all = std::uint64_t {frames} * words;
    if (std::none_of(map.begin(), map.end(), [](std::uint16_t m) { return m != 0; }))
        return 0;
    // No word before this one can fail, and the frame after it must.
    const std::uint64_t first = sectorSize > 258 ? (sectorSize - 258 + 1) / 2 : 0;
    for (std::uint64_t word = first / words * words; word < all; ++word) {
        const std::uint16_t owner = map[word % words];
        if (owner == 0)
            continue;
        if ((channels[owner - 1u]->Is32Bit() ? 258 : 256) + 2 * word >= sectorSize)
            return word;
    }
    return all;
}

// Channel j's samples of frames from .. to - 1 that come before limit.
void AddRange(CLogFileVar& channel, const std::uint8_t* frameData, std::uint32_t words,
              const std::vector<std::uint32_t>& positions, std::uint32_t from, std::uint32_t to, std::uint64_t limit,
              const std::uint8_t* logging, std::vector<std::uint16_t>& scratch)
{
    if (positions.empty())
        return;
    const bool wide = channel.Is32Bit();
    std::size_t n = 0;
    for (std::uint32_t k = from; k < to; ++k) {
        const std::uint64_t base = std::uint64_t {k} * words;
        const std::uint8_t* frame = frameData + 2 * base;
        // Only the last frames can reach the limit: the others take every position.
        std::size_t count = positions.size();
        if (base + positions.back() >= limit)
            count = static_cast<std::size_t>(
                std::lower_bound(positions.begin(), positions.end(), limit > base ? limit - base : 0) -
                positions.begin());
        const std::uint32_t* at = positions.data();
        if (wide) {
            for (std::size_t p = 0; p < count; ++p) {
                const std::uint32_t high = Get<std::uint16_t>(frame + 2 * at[p]);
                const std::uint32_t low = Get<std::uint16_t>(frame + 2 * at[p] + 2);
                channel.AddSample32(logging, high * 65536u + low);
            }
        } else {
            std::uint16_t* into = scratch.data() + n;
            for (std::size_t p = 0; p < count; ++p)
                into[p] = Get<std::uint16_t>(frame + 2 * at[p]);
            n += count;
        }
        if (count < positions.size())
            break;
    }
    if (n > 0)
        channel.AddSamples16(scratch.data(), n);
}

// The same samples in the same order per channel as Decode, for channels
// whose frame hooks do nothing: a few frames at a time, one channel after
// another, so that each channel's buffer is written in one run rather than
// all of them a word at a time.
void DecodeByChannel(const std::uint8_t* frameData, std::uint32_t frames, std::uint32_t words,
                     std::uint32_t sectorSize, const std::vector<std::uint16_t>& map,
                     const std::vector<std::vector<std::uint32_t>>& owned, const std::vector<CLogFileVar*>& channels,
                     const std::uint8_t* logging)
{
    const std::uint64_t limit = DecodedWords(frames, words, sectorSize, map, channels);
    const auto used = static_cast<std::uint32_t>((limit + words - 1) / words);
    // About 16 KB of frame data per pass stays in the first-level cache.
    const std::uint32_t step = std::max<std::uint32_t>(1, 8192 / words);
    std::size_t most = 0;
    for (const auto& positions : owned)
        most = std::max(most, positions.size());
    std::vector<std::uint16_t> scratch(step * most);
    for (std::uint32_t k = 0; k < used; k += step) {
        const std::uint32_t to = std::min(used, k + step);
        for (std::size_t j = 0; j < channels.size(); ++j)
            AddRange(*channels[j], frameData, words, owned[j], k, to, limit, logging, scratch);
    }
}

// The program's own channels, when every one of them is.
std::vector<CLogFileVar*> OwnChannels(const std::vector<ILogFileVar*>& channels)
{
    std::vector<CLogFileVar*> own;
    for (ILogFileVar* c : channels) {
        auto* var = dynamic_cast<CLogFileVar*>(c);
        if (var == nullptr)
            return {};
        own.push_back(var);
    }
    return own;
}

} // namespace

std::vector<std::uint16_t> BuildPacketMap(const std::vector<ILogFileVar*>& channels, std::uint32_t words)
{
    std::vector<std::uint16_t> map(words, 0);
    std::vector<std::uint32_t> perSlot;
    for (const ILogFileVar* c : channels)
        perSlot.push_back(SamplesPerSlot(*c));
    std::uint32_t pos = 0;
    for (std::uint32_t t = 0; t < kSlots && pos < words; ++t) {
        for (std::size_t j = 0; j < channels.size(); ++j) {
            if (!InSlot(channels[j]->GetRateMask(), t))
                continue;
            for (std::uint32_t s = 0; s < perSlot[j]; ++s) {
                if (pos < words)
                    map[pos] = static_cast<std::uint16_t>(j + 1);
                pos += channels[j]->Is32Bit() ? 2 : 1;
            }
        }
    }
    return map;
}

std::uint32_t BuildChannels(const SectorDecodeInputs& in, const std::vector<ILogFileVar*>& normal,
                            const std::vector<ILogFileVar*>& fastest, LdVideoSync& sync, CSafeFileHandle& output,
                            IProgress* progress)
{
    CProgressNestedSection section(0, 100, progress);
    if (in.sectorSize <= kSectorHeaderBytes)
        return 0;
    section.Reset();
    const std::uint32_t normalWords = Get<std::uint32_t>(in.logging + logging_block::kNormalWordsPerFrame);
    const std::uint32_t fastestWords = Get<std::uint16_t>(in.logging + logging_block::kFastestWordsPerFrame);
    const auto normalMap = BuildPacketMap(normal, normalWords);
    const auto fastestMap = BuildPacketMap(fastest, fastestWords);
    const auto ownNormal = OwnChannels(normal);
    const auto ownFastest = OwnChannels(fastest);
    const auto normalOwned = OwnedWords(normalMap, normal.size());
    const auto fastestOwned = OwnedWords(fastestMap, fastest.size());
    section.BeginUpdate();
    section.SetPercent(1);
    section.SetOperation("Preparing image file for convert step");
    section.EndUpdate();

    CSafeFileHandle image;
    if (!image.Open(in.imagePath, PositionedFile::OpenRead))
        throw EFileRead("Unable to open image file for convert step");
    const std::uint32_t recordSize = in.sectorSize + log_image::kRecordHeaderBytes;
    const std::size_t page = GetMemoryPageSize();
    const std::size_t block = GetFileSystemBlockSize(in.imagePath);
    CAsyncRawSectorReadCtx a(page, block, recordSize);
    CAsyncRawSectorReadCtx b(page, block, recordSize);
    section.SetPercent(2);
    const std::uint32_t size = image.GetSize();
    // Never more records than the file holds.
    const std::uint32_t records = std::min(in.recordCount, size / recordSize);
    section.BeginUpdate();
    section.BeginStage(50, static_cast<int>(records));
    section.SetCancelCaption("Cancel");
    section.SetCancelled(false);
    section.EnableCancel(true);
    section.EndUpdate();

    std::uint32_t fastestValue = 0;
    std::uint32_t reads = 0, done = 0;
    CAsyncRawSectorReadCtx* pending = nullptr;
    CAsyncRawSectorReadCtx* current = nullptr;
    bool cancelled = false;
    while (done < records && !cancelled) {
        if (pending != nullptr) {
            if (image.WaitAsync(pending->Transfer()) < recordSize)
                throw EFileRead("EOF error reading image file");
            current = pending;
            pending = nullptr;
        }
        if (reads < records) {
            CAsyncRawSectorReadCtx* next = current == &a ? &b : &a;
            ++reads;
            image.ReadAsync(next->Buffer(), size - recordSize * reads, recordSize, next->Transfer(), nullptr);
            pending = next;
        }
        if (current == nullptr)
            continue;
        section.SetOperation("Converting sector " + std::to_string(done + 1) + " of " + std::to_string(records));
        if (progress == nullptr)
            QCoreApplication::processEvents();
        const std::uint32_t kind = Get<std::uint32_t>(current->RecordHeader());
        const std::uint32_t frames = Get<std::uint32_t>(current->RecordHeader() + 4);
        const std::uint8_t* header = current->SectorHeader();
        if (kind == SectorKindNormal && normalWords > 0) {
            if (ownNormal.size() == normal.size())
                DecodeByChannel(current->FrameData(), frames, normalWords, in.sectorSize, normalMap, normalOwned,
                                ownNormal, in.logging);
            else
                Decode(current->FrameData(), frames, normalWords, in.sectorSize, normalMap, normal, in.logging, true);
        } else if (kind == SectorKindFastestLap) {
            fastestValue = Get<std::uint32_t>(header + 36);
            if (fastestWords > 0 && ownFastest.size() == fastest.size())
                DecodeByChannel(current->FrameData(), frames, fastestWords, in.sectorSize, fastestMap, fastestOwned,
                                ownFastest, in.logging);
            else if (fastestWords > 0)
                Decode(current->FrameData(), frames, fastestWords, in.sectorSize, fastestMap, fastest, in.logging,
                       false);
        }
        const std::uint32_t sequence = Get<std::uint32_t>(header + 8);
        if (done == 0)
            sync.firstSequence = sequence;
        if (sequence >= sync.highestSequence) {
            sync.highestSequence = sequence;
            sync.framesOfHighest = frames;
        }
        ++done;
        current->Reset();
        section.StageStep(static_cast<int>(done));
        if (!in.quiet && section.IsCancelled()) {
            if (AskStop("Warning: Not all logged data has been converted.\nStopping the convert at this time will "
                        "create a log file that contains\npartial and/or corrupt logged data.\n\nAre you sure you "
                        "want to stop the convert ?",
                        "Convert Stopped"))
                cancelled = true;
            else
                section.SetCancelled(false);
        }
    }
    section.SetOperation("Convert step complete, building logfile...");
    image.Close();

    auto copy = [&](const std::vector<ILogFileVar*>& list, int end, const char* what) {
        if (cancelled || list.empty())
            return;
        section.BeginStage(end, static_cast<int>(list.size()));
        for (std::size_t i = 0; i < list.size() && !cancelled; ++i) {
            section.SetOperation(std::string("Building ") + what + " channel " + std::to_string(i + 1) + " of " +
                                 std::to_string(list.size()));
            list[i]->CopyToLogFile(output);
            list[i]->CloseIntermediateFile();
            section.StageStep(static_cast<int>(i));
            if (!in.quiet && section.IsCancelled()) {
                if (AskStop("Warning: Not all logged data has been converted.\nStopping the convert at this time "
                            "will create a log file that contains\npartial and/or corrupt logged data.\n\nAre you "
                            "sure you want to stop the convert ?",
                            "Build Stopped"))
                    cancelled = true;
                else
                    section.SetCancelled(false);
            }
        }
    };
    copy(normal, 90, "normal");
    copy(fastest, 100, "fastest");
    section.BeginUpdate();
    section.Finish();
    section.SetOperation("Logfile built");
    section.EndUpdate();
    section.EnableCancel(false);
    return fastestValue;
}
