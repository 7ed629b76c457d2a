/*
 * Turns the rate codes and sizes of the logging setup into rates, names, masks, frame sizes and
 * logging times, and reads single LOG_INFO entries. The sizes build on one another: WordsPerFrame
 * gives the words that FramesPerSector takes, and its result goes into the logging time. A rate
 * code out of range is clamped where data rates are added up, but gives zero or an empty text in
 * the lookups.
 */
#include "logging/logging_rates.h"

#include "channels/dictionary/channel_list.h"
#include "config/document/logging_layout.h"
#include "device/kvr/dev_wft.h"
#include "foundation/time_text.h"

#include <cmath>
#include <cstring>

namespace {

// Copied bytewise, so the pointer need not be aligned.
std::int16_t Int16At(const std::uint8_t* p)
{
    std::int16_t value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

bool FilterAllowed(std::int16_t id, const ChannelList* dictionary)
{
    CHANNEL_LIST_ENTRY entry;
    // The order matters: the entry is read only after the lookup has filled it.
    return dictionary != nullptr && dictionary->TryGetChannel(id, entry) &&
           entry.NoAntiAliasFilter == 0;
}

} // namespace

// The pointer handed out leads into the image itself, so writes through it change the image and it
// is good only as long as the image's bytes are. The length is not checked: the image must reach
// past the block, to byte 607020 + 20048 = 627068.
bool GetLoggingSettings(std::span<std::uint8_t> image, std::uint8_t** logging)
{
    *logging = image.data() + logging_block::kImageOffset;
    return true;
}

bool GetLoggingSettings(const std::uint8_t* image, const std::uint8_t** logging)
{
    *logging = image + logging_block::kImageOffset;
    return true;
}

std::int16_t ClampRateCode(std::int32_t code)
{
    // Compared in 32 bits before narrowing: 65536 gives 15, where a cast first would have made it
    // 0.
    if (code < 0)
        return 0;
    return static_cast<std::int16_t>(code >= kLogRateCount ? kLogRateCount - 1 : code);
}

const std::string& AvailableLogMemValue()
{
    // Built on the first call and kept from then on, so the returned reference stays valid.
    static const std::string name = GetKvrDeviceTypeName() + "AvailableLogMem";
    return name;
}

std::int32_t LogRateHzOf(std::int32_t code)
{
    return GetLogRateHz(code);
}

std::uint16_t LogRateMaskOf(std::int32_t code)
{
    return code < 0 || code >= kLogRateCount ? 0 : LogRateMasks[static_cast<std::size_t>(code)];
}

std::string GetLogRateName(std::int32_t code, std::int32_t baseRate)
{
    if (code < 0 || code >= kLogRateCount)
        return {};
    return GetRateText(LogRateNames[static_cast<std::size_t>(code)], baseRate);
}

std::int32_t WordsPerFrame(const std::uint8_t* entries, std::int32_t count)
{
    using namespace logging_block;
    std::int32_t bytes = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = entries + i * kEntryBytes;
        // An unused slot is skipped and does not end the list, so count must cover the slots, gaps
        // included.
        if (Int16At(entry + kEntryChannel) <= 0)
            continue;
        const std::int32_t rate = LogRates[static_cast<std::size_t>(ClampRateCode(Int16At(entry + kEntryRateCode)))];
        const std::int32_t size = Int16At(entry + kEntryWide) != 0 ? 4 : 2;
        // An entry with a rate of 10 and 2-byte samples adds 20 bytes. Sizes are even, so the
        // halving at the end loses nothing.
        bytes += static_cast<std::int16_t>(rate * size);
    }
    return bytes / 2;
}

std::uint16_t FramesPerSector(std::uint32_t sectorSize, std::int32_t words)
{
    // No words would mean a division by zero, and a sector below 256 bytes would wrap the unsigned
    // subtraction. A sector of 4096 with 100 words gives 3840 div 200 = 19 frames.
    if (words <= 0 || sectorSize < 256)
        return 0;
    return NormalFramesPerBlock(sectorSize - 256, static_cast<std::uint32_t>(words));
}

std::uint32_t LoggingTimeSeconds(double megabytes, std::uint32_t sectorSize, std::int32_t baseRate,
                                 std::uint16_t framesPerSector)
{
    if (sectorSize == 0)
        return 0;
    // Only whole sectors count. 1 MB in sectors of 4096 is 256 sectors; with 19 frames in each and
    // base rate 1, where a frame lasts 10 seconds, that makes 48640 seconds.
    const double sectors = std::trunc(megabytes * 1024.0 * 1024.0 / sectorSize);
    const double seconds = std::trunc(std::pow(10.0, baseRate) * sectors * framesPerSector);
    // Held at the largest 32-bit value, because converting a larger double is undefined.
    return seconds > 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(seconds);
}

std::string LoggingTimeText(double megabytes, std::uint32_t sectorSize, std::int32_t baseRate,
                            std::uint16_t framesPerSector)
{
    return FormatSecondsDHMS(LoggingTimeSeconds(megabytes, sectorSize, baseRate, framesPerSector));
}

void FormatByteCount(double& value, std::string& unit)
{
    // Both limits are exclusive: exactly 1048576 is shown as 1024 KB. The value is scaled in
    // place.
    if (value > 1048576.0) {
        value /= 1048576.0;
        unit = "MB";
    } else if (value > 1024.0) {
        value /= 1024.0;
        unit = "KB";
    } else {
        unit = "bytes";
    }
}

// filterAllowed is worked out from channelId, which is set first because it is declared first in
// the struct; that order has to stay.
LoggedChannel::LoggedChannel(const std::uint8_t* entry, const ChannelList* dictionary)
    : channelId(Int16At(entry + logging_block::kEntryChannel)),
      rateCode(Int16At(entry + logging_block::kEntryRateCode)),
      filtered(Int16At(entry + logging_block::kEntryFiltered) != 0),
      filterAllowed(FilterAllowed(channelId, dictionary))
{
}

LoggedChannel::LoggedChannel(std::int16_t id, std::int16_t rate, bool filter, const ChannelList* dictionary)
    : channelId(id), rateCode(rate), filtered(filter), filterAllowed(FilterAllowed(id, dictionary))
{
}
