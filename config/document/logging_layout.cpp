#include "config/document/logging_layout.h"

#include "config/document/config_image.h"
#include "config/document/config_tables.h"

#include <algorithm>

namespace {

constexpr std::int32_t kRecordBytes = 18;
constexpr std::int32_t kRateOffset = 4;
constexpr std::int32_t kWideOffset = 10;

constexpr std::int32_t kNormalRecords = 340;
constexpr std::int32_t kNormalLimit = 1000;
constexpr std::int32_t kNormalCount = 18340;
constexpr std::int32_t kNormalLoad = 18344;
constexpr std::int32_t kNormalSecondsPerBlock = 18348;
constexpr std::int32_t kNormalCleared = 18350;
constexpr std::int32_t kBurstRecords = 18356;
constexpr std::int32_t kBurstLimit = 50;
constexpr std::int32_t kBurstCount = 19256;
constexpr std::int32_t kBurstLoad = 19258;
constexpr std::int32_t kBurstSecondsPerBlock = 19260;
constexpr std::int32_t kBurstBlocks = 19262;
constexpr std::int32_t kBurstDuration = 19264;

constexpr std::int32_t kMaxNormalLoad = 0x40000;
constexpr std::int32_t kMaxBurstLoad = 65535;

std::int32_t At(std::int32_t offset)
{
    return config_image::kLoggingOffset + offset;
}

// Leading records in use, each with a channel identifier above 0.
std::int32_t CountRecords(const std::uint8_t* image, std::int32_t first, std::int32_t limit)
{
    std::int32_t count = 0;
    while (count < limit && ReadImageInt16(image, At(first + count * kRecordBytes)) > 0)
        ++count;
    return count;
}

// The load of the counted records in words per second; false for a record
// whose rate code names no rate.
bool SumLoad(const std::uint8_t* image, std::int32_t first, std::int32_t count, std::int32_t& load)
{
    std::int32_t sum = 0;
    for (std::int32_t n = 0; n < count; ++n) {
        const std::int32_t record = At(first + n * kRecordBytes);
        const std::int32_t code = ReadImageInt16(image, record + kRateOffset);
        if (code < 0 || code >= kLogRateCount)
            return false;
        const std::int32_t bytesPerSample = ReadImageInt16(image, record + kWideOffset) != 0 ? 4 : 2;
        // Each product is a 16-bit value on the device.
        sum += static_cast<std::int16_t>(LOG_RATE_HZ[static_cast<std::size_t>(code)] * bytesPerSample);
    }
    load = sum / 2;
    return true;
}

std::int16_t SecondsPerBlock(std::uint32_t blockDataSize, std::uint32_t load)
{
    // Only the low 16 bits fit the device's word.
    return static_cast<std::int16_t>(blockDataSize / (load * 2));
}

} // namespace

std::uint16_t NormalFramesPerBlock(std::uint32_t blockDataSize, std::uint32_t load)
{
    if (load == 0)
        return 0;
    // The logger, the log image and the logged-data file read the count as
    // one unsigned 16-bit word: a light list fills a block only that far,
    // where the bare quotient's low bits would leave a wrapped, shorter count.
    const std::uint64_t frames = blockDataSize / (static_cast<std::uint64_t>(load) * 2);
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(frames, 0xFFFF));
}

bool ComputeLoggingMemoryLayout(std::uint8_t* image, std::uint32_t blockDataSize)
{
    const std::int32_t normalCount = CountRecords(image, kNormalRecords, kNormalLimit);
    WriteImageInt16(image, At(kNormalCount), static_cast<std::int16_t>(normalCount));
    const std::int32_t burstCount = CountRecords(image, kBurstRecords, kBurstLimit);
    WriteImageInt16(image, At(kBurstCount), static_cast<std::int16_t>(burstCount));

    std::int32_t normalLoad = 0;
    std::int32_t burstLoad = 0;
    if (!SumLoad(image, kNormalRecords, normalCount, normalLoad) ||
        !SumLoad(image, kBurstRecords, burstCount, burstLoad))
        return false;
    if (normalLoad < 0 || normalLoad > kMaxNormalLoad || burstLoad < 0 || burstLoad > kMaxBurstLoad)
        return false;

    WriteImageUInt32(image, At(kNormalLoad), static_cast<std::uint32_t>(normalLoad));
    WriteImageInt16(image, At(kBurstLoad), static_cast<std::int16_t>(burstLoad));

    const auto storedBurst = static_cast<std::uint16_t>(ReadImageInt16(image, At(kBurstLoad)));
    if (storedBurst != 0) {
        WriteImageInt16(image, At(kBurstSecondsPerBlock), SecondsPerBlock(blockDataSize, storedBurst));
        const std::int32_t secondsPerBlock = ReadImageInt16(image, At(kBurstSecondsPerBlock));
        // A block that holds less than a second (or a quotient whose low
        // bits are 0) gives no block count to reserve.
        if (secondsPerBlock == 0)
            return false;
        const std::int32_t duration = ReadImageInt16(image, At(kBurstDuration));
        std::int32_t blocks = duration / secondsPerBlock;
        if (duration % secondsPerBlock != 0)
            ++blocks;
        if (blocks % 2 != 0)
            ++blocks;
        WriteImageInt16(image, At(kBurstBlocks), static_cast<std::int16_t>(blocks));
    } else {
        WriteImageInt16(image, At(kBurstSecondsPerBlock), 0);
        WriteImageInt16(image, At(kBurstBlocks), 0);
    }

    const std::uint32_t storedNormal = ReadImageUInt32(image, At(kNormalLoad));
    WriteImageInt16(image, At(kNormalSecondsPerBlock),
                    static_cast<std::int16_t>(NormalFramesPerBlock(blockDataSize, storedNormal)));
    return true;
}

bool StampLoggingMemoryLayout(std::uint8_t* image, std::uint32_t blockDataSize)
{
    if (ComputeLoggingMemoryLayout(image, blockDataSize)) {
        const std::uint32_t load = ReadImageUInt32(image, At(kNormalLoad));
        WriteImageUInt32(image, At(kNormalLoad), (load << 16) | (load >> 16));
        return true;
    }
    WriteImageUInt32(image, At(kNormalLoad), 0);
    for (const std::int32_t offset : {kNormalSecondsPerBlock, kNormalCleared, kBurstLoad, kBurstSecondsPerBlock,
                                      kBurstBlocks})
        WriteImageInt16(image, At(offset), 0);
    return false;
}
