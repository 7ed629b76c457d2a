/*
 * Plans where each section of an .ld file goes and builds its fixed-size records as byte buffers,
 * without any file access of its own. PlanLoggedDataLayout hands out the positions and
 * BuildLogPointers writes them into the table at the file's start; builders whose records point
 * further into the file take their own position from the caller. The buffers start zero-filled, so
 * an offset that is not written reads as 0 or as empty text. Numbers are stored in the machine's
 * own byte order. No state is kept between calls.
 */
#include "logging/logged_data_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace {

// Copies bytes instead of storing through a cast pointer, because many field offsets are not
// aligned for their type. T also fixes how many bytes are written, so callers name it wherever the
// expression has another type than the field.
template <class T>
void Put(std::uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

template <class T>
T Get(const std::uint8_t* p)
{
    T value {};
    std::memcpy(&value, p, sizeof value);
    return value;
}

// At most size - 1 characters, so the field always ends in a NUL.
void PutText(std::uint8_t* field, std::size_t size, const std::string& text)
{
    // The closing NUL is not written here: it is the zero already in the buffer, so the field must
    // be zero-filled beforehand. The size must be at least 1, or size - 1 would wrap. A field of 8
    // takes up to 7 characters.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
}

// For a source field that may fill its whole width without a NUL: the copy ends at the first NUL,
// at the source's end or one byte short of the target's end, whichever comes first.
void PutText(std::uint8_t* field, std::size_t size, const std::uint8_t* source, std::size_t sourceSize)
{
    std::size_t n = 0;
    while (n < sourceSize && n < size - 1 && source[n] != 0)
        ++n;
    std::memcpy(field, source, n);
}

constexpr std::uint64_t kMaxPosition = std::numeric_limits<std::int32_t>::max();

} // namespace

std::optional<LdLayout> PlanLoggedDataLayout(const LdLayoutInputs& in)
{
    using namespace ld_format;
    // Worked in 64 bits; the file's own positions are 32-bit.
    LdLayout layout;
    std::uint64_t p = kCopyrightPosition + std::uint64_t {in.copyrightLength};
    // Gives a section the current position and moves past it. The narrowing cast may cut a
    // position that is too large, but p only grows, so the check at the end rejects every such
    // plan.
    auto place = [&](std::uint32_t& field, std::uint64_t size) {
        field = static_cast<std::uint32_t>(p);
        p += size;
    };
    layout.headerEnd = static_cast<std::uint32_t>(p);
    if (in.configLength != 0)
        layout.eeData = layout.headerEnd;
    p += in.configLength;
    place(layout.eventHeader, kDetailsBytes);
    if (in.engineLogs)
        place(layout.engineLogs, std::uint64_t {kEngineLogRecordBytes} * kEngineLogCount);
    if (in.tellTales > 0)
        place(layout.tellTaleData, std::uint64_t {kTellTaleRecordBytes} * in.tellTales);
    if (in.loggedData) {
        place(layout.normalDescriptors, std::uint64_t {kDescriptorBytes} * in.normalChannels);
        // One section holds the fastest header and its descriptors directly behind it;
        // BuildFastestHeader relies on that when it works out their position.
        if (in.fastestChannels > 0)
            place(layout.fastestHeader, kHeaderBytes + std::uint64_t {kDescriptorBytes} * in.fastestChannels);
        layout.data = static_cast<std::uint32_t>(p);
    }
    // Checked once, on the end of the last section, which is the largest position of all.
    if (p > kMaxPosition)
        return std::nullopt;
    return layout;
}

std::array<std::uint8_t, ld_format::kPointersBytes> BuildLogPointers(const LdLayout& layout)
{
    // Offsets not set below stay zero, and an absent section carries its 0 over from the layout.
    std::array<std::uint8_t, ld_format::kPointersBytes> bytes {};
    Put<std::int32_t>(bytes.data() + 0, static_cast<std::int32_t>(ld_format::kHeaderPosition));
    Put(bytes.data() + 4, layout.eeData);
    Put(bytes.data() + 8, layout.normalDescriptors);
    Put(bytes.data() + 12, layout.data);
    Put(bytes.data() + 24, layout.fastestHeader);
    Put(bytes.data() + 36, layout.eventHeader);
    Put(bytes.data() + 44, layout.engineLogs);
    Put(bytes.data() + 48, layout.tellTaleData);
    return bytes;
}

std::int16_t ParseFirmwareVersion(const std::string& text)
{
    const std::size_t v = text.find(" V");
    if (v == std::string::npos)
        return 0;
    std::size_t at = v + 2;
    long major = 0;
    // The bound stops the number at six digits, so the sums here fit even a 32-bit long.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && major < 100000)
        major = major * 10 + (text[at++] - '0');
    long minor = 0;
    // Searched from behind the major number, so a dot earlier in the text does not count. Without
    // one the minor stays 0.
    const std::size_t dot = text.find('.', at);
    if (dot != std::string::npos) {
        std::size_t m = dot + 1;
        const std::size_t first = m;
        while (m < text.size() && std::isdigit(static_cast<unsigned char>(text[m])) && minor < 100000)
            minor = minor * 10 + (text[m++] - '0');
        // One digit and then a blank means tenths: " V5.6 " gives 5 * 100 + 60 = 560, the same as
        // " V5.60", while " V5.06" gives 506.
        if (m > first && first + 1 < text.size() && text[first + 1] == ' ')
            minor *= 10;
    }
    return static_cast<std::int16_t>(major * 100 + minor);
}

std::vector<std::uint8_t> BuildNormalHeader(const LdHeaderFields& f)
{
    std::vector<std::uint8_t> h(ld_format::kHeaderBytes, 0);
    // A base rate outside 0 to 2 counts as the nearest of them, so scale is 1, 10 or 100. A family
    // constant of 1000 at base rate 1 is stored as 1000 * 1000 / 10 = 100000.
    std::int32_t scale = 1;
    for (int i = 0; i < std::clamp<int>(f.baseRate, 0, 2); ++i)
        scale *= 10;
    Put<std::int32_t>(h.data() + 2, static_cast<std::int32_t>(f.familyConstant) * 1000 / scale);
    Put(h.data() + 6, f.serial);
    PutText(h.data() + 10, 8, f.familyText);
    Put(h.data() + 18, ParseFirmwareVersion(f.copyright));
    Put(h.data() + 22, f.normalChannels);
    Put(h.data() + 26, f.highestRate);
    Put(h.data() + 28, f.lowestRate);
    PutText(h.data() + 30, 32, f.date);
    PutText(h.data() + 62, 32, f.time);
    // A details block that is null leaves its texts empty. One that is given must reach at least
    // to byte 2348, the end of the furthest field read here.
    if (f.vehicle != nullptr) {
        PutText(h.data() + 94, 64, f.vehicle + 2284, 64);
        PutText(h.data() + 158, 64, f.vehicle + 0, 64);
        PutText(h.data() + 222, 64, f.vehicle + 80, 64);
    }
    if (f.venue != nullptr)
        PutText(h.data() + 286, 64, f.venue + 0, 64);
    PutText(h.data() + 414, 1024, f.comments);
    if (f.event != nullptr) {
        PutText(h.data() + 1444, 64, f.event + 96, 64);
        PutText(h.data() + 1508, 64, f.event + 160, 64);
    }
    // Held at the largest signed 32-bit value, since a plain cast of a longer length could come
    // out negative.
    Put<std::int32_t>(h.data() + 1574, static_cast<std::int32_t>(std::min<std::uint64_t>(f.configLength, kMaxPosition)));
    Put(h.data() + 1580, f.beaconId);
    Put<std::int32_t>(h.data() + 1594, static_cast<std::int32_t>(ld_format::kCopyrightLengthPosition));
    Put(h.data() + 1604, f.familyWord8);
    Put(h.data() + 1608, f.deviceEvents);
    Put(h.data() + 1612, f.videoSync);
    return h;
}

std::vector<std::uint8_t> BuildEngineLogRecords(std::uint32_t position, const std::uint8_t* engineLogs,
                                                const std::array<std::string, 4>& conditions,
                                                std::uint16_t familyConstant)
{
    using namespace ld_format;
    std::vector<std::uint8_t> records(kEngineLogRecordBytes * kEngineLogCount, 0);
    // A family constant of 0 would divide by zero below, so 1000 takes its place.
    const std::uint32_t divisor = familyConstant != 0 ? familyConstant : 1000;
    for (std::uint32_t i = 0; i < kEngineLogCount; ++i) {
        std::uint8_t* r = records.data() + i * kEngineLogRecordBytes;
        const std::uint8_t* words = engineLogs + i * kEngineLogImageRecordBytes;
        // The records are chained by file position and the last one ends the chain with 0. At
        // position 20000 the links are 22048, 24096, 26144 and 0.
        const std::uint32_t next = i + 1 < kEngineLogCount ? position + (i + 1) * kEngineLogRecordBytes : 0;
        Put(r + 0, next);
        PutText(r + 4, 512, conditions[i]);
        Put<std::int16_t>(r + 518, 100);
        Put(r + 520, Get<std::uint32_t>(words + 4));
        // A source record has 816 / 4 = 204 words. Word 1 was copied unchanged above; words 2 to
        // 203 are scaled by 400 / divisor with the fraction dropped, so 500 becomes 200 at a
        // divisor of 1000.
        for (std::uint32_t w = 2; w <= 203; ++w)
            Put(r + 524 + (w - 2) * 4, Get<std::uint32_t>(words + 4 * w) * 400u / divisor);
    }
    return records;
}

std::vector<std::uint8_t> BuildDeviceEvents(std::uint32_t position, const std::vector<LdDeviceEvent>& events)
{
    using namespace ld_format;
    std::vector<std::uint8_t> bytes(kDeviceEventsBytes + kDeviceEventBytes * events.size(), 0);
    Put<std::int16_t>(bytes.data() + 2, 1000);
    Put(bytes.data() + 4, static_cast<std::uint32_t>(events.size()));
    // The events follow this block directly, so their file position is its own plus 44. It is
    // written for an empty list too, where the count of 0 tells that nothing follows.
    Put(bytes.data() + 8, position + kDeviceEventsBytes);
    std::uint8_t* e = bytes.data() + kDeviceEventsBytes;
    for (const LdDeviceEvent& event : events) {
        Put(e + 0, event.type);
        Put(e + 2, event.index);
        Put(e + 6, event.rtc);
        // An event fills 10 of its 14 bytes; the step must be the whole record, which leaves the
        // last 4 zero.
        e += kDeviceEventBytes;
    }
    return bytes;
}

std::array<std::uint8_t, ld_format::kVideoSyncBytes> BuildVideoSync(const LdVideoSync& sync)
{
    std::array<std::uint8_t, ld_format::kVideoSyncBytes> bytes {};
    Put(bytes.data() + 2, sync.framesPerSector);
    Put(bytes.data() + 6, sync.firstSequence);
    Put(bytes.data() + 18, sync.highestSequence);
    Put(bytes.data() + 22, sync.framesOfHighest);
    return bytes;
}

std::array<std::uint8_t, ld_format::kDescriptorBytes> BuildDescriptor(const LdDescriptor& d)
{
    std::array<std::uint8_t, ld_format::kDescriptorBytes> bytes {};
    std::uint8_t* p = bytes.data();
    Put(p + 0, d.previous);
    Put(p + 4, d.next);
    Put(p + 8, d.dataStart);
    Put(p + 12, d.samples);
    Put(p + 16, d.channelId);
    // Off/on units override the format that the sample width gives, but not the sample size
    // written next, which stays 2 or 4 bytes.
    std::int16_t format = d.is32Bit ? 5 : 3;
    if (d.units.found && d.units.offOn)
        format = 0;
    Put(p + 18, format);
    Put<std::int16_t>(p + 20, d.is32Bit ? 4 : 2);
    Put(p + 22, d.rate);
    if (d.units.found) {
        // The conditional yields an int, so without the named type Put would write four bytes into
        // a two-byte field.
        Put<std::int16_t>(p + 24, d.units.offOn ? 0 : d.units.offset);
        Put(p + 26, d.units.multiplier);
        Put(p + 28, d.units.divisor);
        Put(p + 30, d.units.decimals);
        PutText(p + 32, 30, d.units.name);
        PutText(p + 64, 8, d.units.abbreviation);
        PutText(p + 72, 8, d.units.unitsAbbreviation);
    }
    Put(p + 84, d.largest);
    Put(p + 88, d.smallest);
    Put(p + 108, d.crc);
    return bytes;
}

// As long as the normal header, but with just the counts, the rates and two words near its end
// filled in. The position is that of this header in the file, from which the place of its
// descriptors follows.
std::vector<std::uint8_t> BuildFastestHeader(std::uint32_t position, std::int16_t channels, std::int16_t highestRate,
                                             std::int16_t lowestRate, std::uint32_t lastSectorWord36)
{
    std::vector<std::uint8_t> h(ld_format::kHeaderBytes, 0);
    Put(h.data() + 22, channels);
    Put(h.data() + 26, highestRate);
    Put(h.data() + 28, lowestRate);
    Put(h.data() + 1586, position + ld_format::kHeaderBytes);
    Put(h.data() + 1590, lastSectorWord36);
    return h;
}
