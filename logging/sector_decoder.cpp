#include "logging/sector_decoder.h"

#include "foundation/file_exceptions.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "logging/log_image.h"
#include "logging/logging_rates.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t kSlots = 1000;
constexpr std::uint32_t kSectorHeaderBytes = 256;
// Where a record's frame data starts.
constexpr std::uint32_t kFrameDataAt = log_image::kRecordHeaderBytes + kSectorHeaderBytes;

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

// The slots of a frame that carry samples of channels with the rate mask,
// and how many they are; worked out once per mask, as most channels share a
// few.
struct SlotTable {
    std::vector<std::uint8_t> taken;
    std::uint32_t selected = 0;
};

class SlotTables {
public:
    const SlotTable& Of(std::int32_t mask)
    {
        const auto [it, fresh] = m_tables.try_emplace(mask);
        if (fresh) {
            it->second.taken.resize(kSlots);
            for (std::uint32_t t = 0; t < kSlots; ++t) {
                it->second.taken[t] = InSlot(mask, t) ? 1 : 0;
                it->second.selected += it->second.taken[t];
            }
        }
        return it->second;
    }

private:
    std::map<std::int32_t, SlotTable> m_tables;
};

// Samples of the channel in each slot it is in.
std::uint32_t SamplesPerSlot(const ILogFileVar& channel, const SlotTable& table)
{
    const auto rate = static_cast<std::uint32_t>(LogRates[static_cast<std::size_t>(ClampRateCode(channel.GetRateCode()))]);
    return table.selected != 0 ? std::max<std::uint32_t>(1, rate / table.selected) : 0;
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

// The samples of frames from .. to - 1 that come before limit.
std::size_t SamplesInRange(std::uint32_t words, const std::vector<std::uint32_t>& positions, std::uint32_t from,
                           std::uint32_t to, std::uint64_t limit)
{
    std::size_t count = 0;
    for (std::uint32_t k = from; k < to; ++k) {
        const std::uint64_t base = std::uint64_t {k} * words;
        // Only the last frames can reach the limit: the others take every position.
        if (base + positions.back() < limit) {
            count += positions.size();
            continue;
        }
        return count + static_cast<std::size_t>(
                           std::lower_bound(positions.begin(), positions.end(), limit > base ? limit - base : 0) -
                           positions.begin());
    }
    return count;
}

// Copies the 16-bit words at the positions of frames from .. to - 1, count
// of them in all.
void Gather16(std::uint16_t* into, const std::uint8_t* frameData, std::uint32_t words,
              const std::vector<std::uint32_t>& positions, std::uint32_t from, std::size_t count)
{
    const std::uint32_t* at = positions.data();
    const std::size_t per = positions.size();
    const std::uint8_t* frame = frameData + 2 * (std::uint64_t {from} * words);
    while (count > 0) {
        const std::size_t n = std::min(per, count);
        for (std::size_t p = 0; p < n; ++p)
            into[p] = Get<std::uint16_t>(frame + 2 * at[p]);
        into += n;
        count -= n;
        frame += 2 * std::uint64_t {words};
    }
}

// Channel j's samples of frames from .. to - 1 that come before limit.
void AddRange(CLogFileVar& channel, const std::uint8_t* frameData, std::uint32_t words,
              const std::vector<std::uint32_t>& positions, std::uint32_t from, std::uint32_t to, std::uint64_t limit,
              const std::uint8_t* logging, std::vector<std::uint16_t>& scratch)
{
    if (positions.empty())
        return;
    const std::size_t count = SamplesInRange(words, positions, from, to, limit);
    if (!channel.Is32Bit()) {
        // Straight into the channel's buffer when they fit there.
        if (std::uint16_t* room = channel.Room16(count)) {
            Gather16(room, frameData, words, positions, from, count);
            channel.Commit16(count);
        } else {
            if (scratch.size() < count)
                scratch.resize(count);
            Gather16(scratch.data(), frameData, words, positions, from, count);
            channel.AddSamples16(scratch.data(), count);
        }
        return;
    }
    const std::uint32_t* at = positions.data();
    const std::uint8_t* frame = frameData + 2 * (std::uint64_t {from} * words);
    for (std::size_t left = count; left > 0; frame += 2 * std::uint64_t {words}) {
        const std::size_t n = std::min(positions.size(), left);
        for (std::size_t p = 0; p < n; ++p) {
            const std::uint32_t high = Get<std::uint16_t>(frame + 2 * at[p]);
            const std::uint32_t low = Get<std::uint16_t>(frame + 2 * at[p] + 2);
            channel.AddSample32(logging, high * 65536u + low);
        }
        left -= n;
    }
}

constexpr std::size_t kGroup = 8;
// The frame words decoded in one pass over the channels: few enough that
// they stay in the processor's cache while every channel takes its share.
constexpr std::uint32_t kPassWords = 32768;

// Channels j to j + width - 1 are 16-bit and side by side in every slot:
// channel j + i owns the word after each word of channel j + i - 1.
bool SideBySide(const std::vector<std::vector<std::uint32_t>>& owned, const std::vector<CLogFileVar*>& channels,
                std::size_t j, std::size_t width)
{
    if (j + width > channels.size() || owned[j].empty())
        return false;
    for (std::size_t i = 0; i < width; ++i) {
        if (channels[j + i]->Is32Bit() || owned[j + i].size() != owned[j].size())
            return false;
        for (std::size_t p = 0; p < owned[j].size(); ++p)
            if (owned[j + i][p] != owned[j][p] + i)
                return false;
    }
    return true;
}

// For each channel of the list, the width of the side-by-side group it
// begins (8 or 4), or 0 when it begins none. Groups need the vector unit;
// without it every channel is decoded on its own.
std::vector<std::uint8_t> GroupLeaders(const std::vector<std::vector<std::uint32_t>>& owned,
                                       const std::vector<CLogFileVar*>& channels)
{
    std::vector<std::uint8_t> leads(channels.size(), 0);
#if defined(__SSE2__)
    for (std::size_t j = 0; j < channels.size(); ++j) {
        for (std::size_t width : {kGroup, kGroup / 2}) {
            if (SideBySide(owned, channels, j, width)) {
                leads[j] = static_cast<std::uint8_t>(width);
                j += width - 1;
                break;
            }
        }
    }
#endif
    return leads;
}

#if defined(__SSE2__)
// The bounds of a group's samples, a channel to a lane, as CLogFileVar
// notes them: a missing sample (0xFFFF) counts as the starting bounds.
struct LaneBounds {
    __m128i smallest = _mm_set1_epi16(32767);
    __m128i largest = _mm_set1_epi16(-32768);

    void Note(__m128i row)
    {
        const __m128i missing = _mm_cmpeq_epi16(row, _mm_set1_epi16(-1));
        smallest = _mm_min_epi16(smallest, _mm_xor_si128(row, _mm_and_si128(missing, _mm_set1_epi16(-32768))));
        largest = _mm_max_epi16(largest, _mm_xor_si128(row, _mm_and_si128(missing, _mm_set1_epi16(32767))));
    }
};

// One row of a group: a sample of each of its Width channels.
template <std::size_t Width>
__m128i LoadRow(const std::uint8_t* row)
{
    if constexpr (Width == kGroup)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    else
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row));
}

// Eight rows of a group turned so that each of its channels' columns gets
// its eight samples in order.
template <std::size_t Width>
void Transpose(const std::uint8_t* const* rows, std::uint16_t* const* columns, std::size_t at, LaneBounds& bounds)
{
    __m128i r[kGroup];
    for (std::size_t i = 0; i < kGroup; ++i)
        r[i] = LoadRow<Width>(rows[i]);
    // The rows' plain bounds, unless one of them holds a missing sample:
    // those are rare, and the rows that have one are noted one by one.
    const __m128i none = _mm_set1_epi16(-1);
    __m128i smallest = r[0], largest = r[0], missing = _mm_cmpeq_epi16(r[0], none);
    for (std::size_t i = 1; i < kGroup; ++i) {
        smallest = _mm_min_epi16(smallest, r[i]);
        largest = _mm_max_epi16(largest, r[i]);
        missing = _mm_or_si128(missing, _mm_cmpeq_epi16(r[i], none));
    }
    if (_mm_movemask_epi8(missing) == 0) {
        bounds.smallest = _mm_min_epi16(bounds.smallest, smallest);
        bounds.largest = _mm_max_epi16(bounds.largest, largest);
    } else {
        for (std::size_t i = 0; i < kGroup; ++i)
            bounds.Note(r[i]);
    }
    const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a2 = _mm_unpacklo_epi16(r[2], r[3]);
    const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a6 = _mm_unpacklo_epi16(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const auto store = [columns, at](std::size_t c, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(columns[c] + at), v);
    };
    store(0, _mm_unpacklo_epi64(b0, b4));
    store(1, _mm_unpackhi_epi64(b0, b4));
    store(2, _mm_unpacklo_epi64(b1, b5));
    store(3, _mm_unpackhi_epi64(b1, b5));
    if constexpr (Width == kGroup) {
        const __m128i a1 = _mm_unpackhi_epi16(r[0], r[1]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
        const __m128i a5 = _mm_unpackhi_epi16(r[4], r[5]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
        const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
        const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
        store(4, _mm_unpacklo_epi64(b2, b6));
        store(5, _mm_unpackhi_epi64(b2, b6));
        store(6, _mm_unpacklo_epi64(b3, b7));
        store(7, _mm_unpackhi_epi64(b3, b7));
    }
}

// The samples of channels j to j + Width - 1 of frames from .. to - 1:
// eight rows at a time, across frame ends, for the frames that lie wholly
// before limit; the rest one channel at a time.
template <std::size_t Width>
void AddGroup(const std::vector<CLogFileVar*>& channels, std::size_t j, const std::uint8_t* frameData,
              std::uint32_t words, const std::vector<std::vector<std::uint32_t>>& owned, std::uint32_t from,
              std::uint32_t to, std::uint64_t limit, const std::uint8_t* logging, std::vector<std::uint16_t>& scratch)
{
    const std::vector<std::uint32_t>& positions = owned[j];
    std::uint32_t whole = from;
    while (whole < to && std::uint64_t {whole} * words + positions.back() + Width - 1 < limit)
        ++whole;
    const std::size_t count = std::size_t {whole - from} * positions.size();
    const std::uint8_t* frame = frameData + 2 * (std::uint64_t {from} * words);
    // Held apart from the vector, so that the stores to the channels do not
    // make the compiler read them again for every row.
    const std::uint32_t* const at0 = positions.data();
    const std::size_t per = positions.size();
    const std::size_t frameBytes = 2 * std::size_t {words};
    std::size_t p = 0;
    const auto nextRow = [&] {
        const std::uint8_t* row = frame + 2 * std::size_t {at0[p]};
        if (++p == per) {
            p = 0;
            frame += frameBytes;
        }
        return row;
    };
    // In runs that fit in every channel's buffer: one that is full goes
    // out first.
    for (std::size_t done = 0; done < count;) {
        std::size_t n = count - done;
        std::array<std::uint16_t*, Width> columns {};
        for (std::size_t i = 0; i < Width; ++i)
            columns[i] = channels[j + i]->Room16Upto(n);
        LaneBounds bounds;
        std::array<const std::uint8_t*, kGroup> rows {};
        std::size_t at = 0;
        for (; at + kGroup <= n; at += kGroup) {
            if (p + kGroup < per) {
                // All eight in this frame.
                for (std::size_t r = 0; r < kGroup; ++r)
                    rows[r] = frame + 2 * std::size_t {at0[p + r]};
                p += kGroup;
            } else {
                for (std::size_t r = 0; r < kGroup; ++r)
                    rows[r] = nextRow();
            }
            Transpose<Width>(rows.data(), columns.data(), at, bounds);
        }
        alignas(16) std::array<std::uint16_t, kGroup> lanes {};
        for (; at < n; ++at) {
            const __m128i row = LoadRow<Width>(nextRow());
            bounds.Note(row);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), row);
            for (std::size_t i = 0; i < Width; ++i)
                columns[i][at] = lanes[i];
        }
        alignas(16) std::array<std::int16_t, kGroup> smallest {}, largest {};
        _mm_store_si128(reinterpret_cast<__m128i*>(smallest.data()), bounds.smallest);
        _mm_store_si128(reinterpret_cast<__m128i*>(largest.data()), bounds.largest);
        for (std::size_t i = 0; i < Width; ++i)
            channels[j + i]->Commit16(n, smallest[i], largest[i]);
        done += n;
    }
    if (whole < to)
        for (std::size_t i = 0; i < Width; ++i)
            AddRange(*channels[j + i], frameData, words, owned[j + i], whole, to, limit, logging, scratch);
}
#endif

// The same samples in the same order per channel as Decode, for channels
// whose frame hooks do nothing: many frames at a time, one channel (or one
// side-by-side group) after another, so that each channel's buffer is
// written in one run rather than all of them a word at a time; the words
// before limit only (DecodedWords).
// With last, the sector is the last one decoded: each channel is sealed as
// soon as its share of the last pass is in, so that its last buffer goes
// out while the channels after it decode. With pieces, each pass's frames
// are brought in just before it.
void DecodeByChannel(const std::uint8_t* frameData, std::uint32_t words,
                     const std::vector<std::vector<std::uint32_t>>& owned, const std::vector<std::uint8_t>& leads,
                     const std::vector<CLogFileVar*>& channels, const std::uint8_t* logging,
                     std::vector<std::uint16_t>& scratch, bool last, std::uint64_t limit, IRecordPieces* pieces)
{
    const auto used = static_cast<std::uint32_t>((limit + words - 1) / words);
    const std::uint32_t step = std::max<std::uint32_t>(1, kPassWords / words);
    for (std::uint32_t k = 0; k < used; k += step) {
        const std::uint32_t to = std::min(used, k + step);
        const bool sealing = last && to == used;
        if (pieces != nullptr)
            pieces->Upto(kFrameDataAt + 2 * (std::uint64_t {to} * words));
        for (std::size_t j = 0; j < channels.size(); ++j) {
            std::size_t width = 1;
#if defined(__SSE2__)
            if (leads[j] == kGroup)
                AddGroup<kGroup>(channels, j, frameData, words, owned, k, to, limit, logging, scratch);
            else if (leads[j] == kGroup / 2)
                AddGroup<kGroup / 2>(channels, j, frameData, words, owned, k, to, limit, logging, scratch);
            if (leads[j] != 0)
                width = leads[j];
            else
#endif
                AddRange(*channels[j], frameData, words, owned[j], k, to, limit, logging, scratch);
            if (sealing)
                for (std::size_t i = 0; i < width; ++i)
                    channels[j + i]->Seal();
            j += width - 1;
        }
    }
}

} // namespace

namespace {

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
    SlotTables tables;
    std::vector<const std::uint8_t*> taken;
    std::vector<std::uint32_t> perSlot;
    std::vector<std::uint32_t> wordsPerSample;
    // The slots no channel is in are passed over at once.
    std::vector<std::uint8_t> any(kSlots, 0);
    std::vector<const SlotTable*> seen;
    for (const ILogFileVar* c : channels) {
        const SlotTable& table = tables.Of(c->GetRateMask());
        taken.push_back(table.taken.data());
        perSlot.push_back(SamplesPerSlot(*c, table));
        wordsPerSample.push_back(c->Is32Bit() ? 2 : 1);
        if (std::find(seen.begin(), seen.end(), &table) == seen.end()) {
            seen.push_back(&table);
            for (std::uint32_t t = 0; t < kSlots; ++t)
                any[t] |= table.taken[t];
        }
    }
    std::uint32_t pos = 0;
    for (std::uint32_t t = 0; t < kSlots && pos < words; ++t) {
        if (any[t] == 0)
            continue;
        for (std::size_t j = 0; j < channels.size(); ++j) {
            if (taken[j][t] == 0)
                continue;
            for (std::uint32_t s = 0; s < perSlot[j]; ++s) {
                if (pos < words)
                    map[pos] = static_cast<std::uint16_t>(j + 1);
                pos += wordsPerSample[j];
            }
        }
    }
    return map;
}

CSectorDecoder::CSectorDecoder(const SectorDecodeInputs& in, const std::vector<ILogFileVar*>& normal,
                               const std::vector<ILogFileVar*>& fastest, LdVideoSync& sync)
    : m_in(in), m_normal(normal), m_fastest(fastest), m_sync(sync),
      m_normalWords(Get<std::uint32_t>(in.logging + logging_block::kNormalWordsPerFrame)),
      m_fastestWords(Get<std::uint16_t>(in.logging + logging_block::kFastestWordsPerFrame)),
      m_normalMap(BuildPacketMap(normal, m_normalWords)), m_fastestMap(BuildPacketMap(fastest, m_fastestWords)),
      m_ownNormal(OwnChannels(normal)), m_ownFastest(OwnChannels(fastest)),
      m_normalOwned(OwnedWords(m_normalMap, normal.size())), m_fastestOwned(OwnedWords(m_fastestMap, fastest.size())),
      m_normalLeads(GroupLeaders(m_normalOwned, m_ownNormal)),
      m_fastestLeads(GroupLeaders(m_fastestOwned, m_ownFastest))
{
}

CSectorDecoder::~CSectorDecoder() = default;

void CSectorDecoder::DecodeOwn(const std::uint8_t* frameData, std::uint32_t frames, std::uint32_t words,
                               const std::vector<std::uint16_t>& map,
                               const std::vector<std::vector<std::uint32_t>>& owned,
                               const std::vector<std::uint8_t>& leads, const std::vector<CLogFileVar*>& channels,
                               bool last, IRecordPieces* pieces)
{
    DecodeByChannel(frameData, words, owned, leads, channels, m_in.logging, m_scratch, last,
                    DecodedWords(frames, words, m_in.sectorSize, map, channels), pieces);
}

void CSectorDecoder::Add(const std::uint8_t* record, bool last, IRecordPieces* pieces)
{
    // The frame-by-frame walk reads wherever the map sends it: it has the
    // whole record first.
    const auto whole = [&] {
        if (pieces != nullptr)
            pieces->Upto(std::uint64_t {m_in.sectorSize} + log_image::kRecordHeaderBytes);
    };
    if (pieces != nullptr)
        pieces->Upto(kFrameDataAt);
    const std::uint32_t kind = Get<std::uint32_t>(record);
    const std::uint32_t frames = Get<std::uint32_t>(record + 4);
    const std::uint8_t* header = record + log_image::kRecordHeaderBytes;
    const std::uint8_t* frameData = header + kSectorHeaderBytes;
    if (kind == SectorKindNormal && m_normalWords > 0) {
        if (m_ownNormal.size() == m_normal.size()) {
            DecodeOwn(frameData, frames, m_normalWords, m_normalMap, m_normalOwned, m_normalLeads, m_ownNormal, last,
                      pieces);
        } else {
            whole();
            Decode(frameData, frames, m_normalWords, m_in.sectorSize, m_normalMap, m_normal, m_in.logging, true);
        }
    } else if (kind == SectorKindFastestLap) {
        m_fastestValue = Get<std::uint32_t>(header + 36);
        if (m_fastestWords > 0 && m_ownFastest.size() == m_fastest.size()) {
            DecodeOwn(frameData, frames, m_fastestWords, m_fastestMap, m_fastestOwned, m_fastestLeads, m_ownFastest,
                      last, pieces);
        } else if (m_fastestWords > 0) {
            whole();
            Decode(frameData, frames, m_fastestWords, m_in.sectorSize, m_fastestMap, m_fastest, m_in.logging, false);
        }
    }
    const std::uint32_t sequence = Get<std::uint32_t>(header + 8);
    if (m_added == 0)
        m_sync.firstSequence = sequence;
    if (sequence >= m_sync.highestSequence) {
        m_sync.highestSequence = sequence;
        m_sync.framesOfHighest = frames;
    }
    ++m_added;
}

void CSectorDecoder::SealAll()
{
    for (const std::vector<CLogFileVar*>* own : {&m_ownNormal, &m_ownFastest})
        for (CLogFileVar* var : *own)
            var->Seal();
}

namespace {

// A record of the image read in pieces into one buffer on the decoding
// thread itself, each piece just before its frames are decoded: the system
// copies it into this processor's cache, where the decode finds it, and no
// other thread is woken for it.
class ImageRecord final : public IRecordPieces {
public:
    ImageRecord(CSafeFileHandle& image, std::uint8_t* buffer, std::uint32_t size)
        : m_image(image), m_buffer(buffer), m_size(size)
    {
    }
    // The record at the offset of the image, none of it read yet.
    void Begin(std::uint32_t offset)
    {
        m_offset = offset;
        m_have = 0;
    }
    void Upto(std::uint64_t end) override
    {
        if (end <= m_have)
            return;
        std::uint64_t to = std::max<std::uint64_t>(end, std::uint64_t {m_have} + kPieceBytes);
        // A short rest of the record comes with this piece.
        if (to + kPieceBytes / 4 >= m_size)
            to = m_size;
        to = std::min<std::uint64_t>(to, m_size);
        const auto count = static_cast<std::uint32_t>(to - m_have);
        m_image.Seek(m_offset + m_have);
        // A failed read says what the overlapped read of a record said.
        if (m_image.Read(m_buffer + m_have, count, "Error waiting for asynchronous file read operation", false) <
            count)
            throw EFileRead("EOF error reading image file");
        m_have += count;
    }

private:
    // Pieces no smaller than this keep the reads few.
    static constexpr std::uint32_t kPieceBytes = 131072;
    CSafeFileHandle& m_image;
    std::uint8_t* m_buffer;
    std::uint32_t m_size;
    std::uint32_t m_offset = 0;
    std::uint32_t m_have = 0;
};

bool AskConvertStop()
{
    return AskStop("Warning: Not all logged data has been converted.\nStopping the convert at this time will "
                   "create a log file that contains\npartial and/or corrupt logged data.\n\nAre you sure you "
                   "want to stop the convert ?",
                   "Convert Stopped");
}

} // namespace

std::uint32_t BuildChannels(const SectorDecodeInputs& in, const std::vector<ILogFileVar*>& normal,
                            const std::vector<ILogFileVar*>& fastest, LdVideoSync& sync, CSafeFileHandle& output,
                            IProgress* progress, IDecodeAhead* ahead)
{
    CProgressNestedSection section(0, 100, progress);
    if (in.sectorSize <= kSectorHeaderBytes)
        return 0;
    section.Reset();
    std::optional<CSectorDecoder> decoder;
    if (ahead == nullptr)
        decoder.emplace(in, normal, fastest, sync);
    section.BeginUpdate();
    section.SetPercent(1);
    section.SetOperation("Preparing image file for convert step");
    section.EndUpdate();

    bool cancelled = false;
    std::uint32_t fastestValue = 0;
    const auto beginStage = [&](std::uint32_t records) {
        section.BeginUpdate();
        section.BeginStage(50, static_cast<int>(records));
        section.SetCancelCaption("Cancel");
        section.SetCancelled(false);
        section.EnableCancel(true);
        section.EndUpdate();
    };
    const auto showSector = [&](std::uint32_t sector, std::uint32_t records) {
        section.SetOperation("Converting sector " + std::to_string(sector) + " of " + std::to_string(records));
    };
    // After each sector: Cancel asks whether to stop.
    const auto stepTo = [&](std::uint32_t done) {
        section.StageStep(static_cast<int>(done));
        if (!in.quiet && section.IsCancelled()) {
            if (AskConvertStop())
                cancelled = true;
            else
                section.SetCancelled(false);
        }
    };
    if (ahead != nullptr) {
        // The sectors are decoded elsewhere: their progress is shown, and a
        // stop ends the decode or drops the part of it past the stop.
        const std::uint32_t records = ahead->Records();
        section.SetPercent(2);
        beginStage(records);
        std::uint32_t done = 0;
        while (done < records && !cancelled) {
            const std::uint32_t now = ahead->WaitPast(done);
            if (now == done)
                break;
            done = now;
            showSector(done, records);
            stepTo(done);
        }
        if (cancelled)
            ahead->Stop();
        ahead->Finish();
        sync.firstSequence = ahead->Sync().firstSequence;
        sync.highestSequence = ahead->Sync().highestSequence;
        sync.framesOfHighest = ahead->Sync().framesOfHighest;
        fastestValue = ahead->FastestValue();
    } else {
        CSafeFileHandle image;
        if (!image.Open(in.imagePath, PositionedFile::OpenRead))
            throw EFileRead("Unable to open image file for convert step");
        const std::uint32_t recordSize = in.sectorSize + log_image::kRecordHeaderBytes;
        CAsyncRawSectorReadCtx record(GetMemoryPageSize(), GetFileSystemBlockSize(in.imagePath), recordSize);
        ImageRecord pieces(image, record.Buffer(), recordSize);
        section.SetPercent(2);
        const std::uint32_t size = image.GetSize();
        // The records are those from the first on: the part of a record a
        // cut file ends with is not one, nor is what follows the image's own.
        const std::uint32_t start = in.recordsOffset <= size ? in.recordsOffset : 0;
        // Never more records than the file holds.
        const std::uint32_t records = std::min(in.recordCount, (size - start) / recordSize);
        const std::uint32_t end = start == 0 ? size : start + records * recordSize;
        beginStage(records);

        // From the last record of the file to the first: the image keeps the
        // newest sector first, so the decode runs oldest first.
        for (std::uint32_t done = 0; done < records && !cancelled;) {
            const std::uint32_t at = end - recordSize * (done + 1);
            pieces.Begin(at);
            // The system reads the next record from the disk meanwhile.
            if (done + 1 < records)
                image.WillRead(at - recordSize, recordSize);
            showSector(done + 1, records);
            if (progress == nullptr)
                QCoreApplication::processEvents();
            decoder->Add(record.RecordHeader(), done + 1 == records, &pieces);
            // The rest of the record too, decoded or not: a record the file
            // cannot give whole fails as it did.
            pieces.Upto(recordSize);
            ++done;
            stepTo(done);
        }
        image.Close();
        // Channels the last sector did not reach are whole too.
        if (!cancelled)
            decoder->SealAll();
        fastestValue = decoder->FastestValue();
    }
    section.SetOperation("Convert step complete, building logfile...");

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
    // The writes still under way end here all at once, not one wait (and
    // one wake) for each channel.
    output.WaitForTransfers();
    copy(normal, 90, "normal");
    copy(fastest, 100, "fastest");
    // After a stop, a channel not copied may still be writing to its
    // intermediate file, and that write brings its CRC up to date on the
    // transfer's thread: it ends before the descriptors read the CRC.
    if (cancelled) {
        for (ILogFileVar* var : normal)
            var->CloseIntermediateFile();
        for (ILogFileVar* var : fastest)
            var->CloseIntermediateFile();
    }
    section.BeginUpdate();
    section.Finish();
    section.SetOperation("Logfile built");
    section.EndUpdate();
    section.EnableCancel(false);
    return fastestValue;
}
