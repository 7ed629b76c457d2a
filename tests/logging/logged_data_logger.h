#pragma once

// The simulated logger holding logged data: a configuration with three
// channels logged at 100 per second, made for the logger, its logging
// status and sectors of samples.
#include "comms/memory_areas.h"
#include "config/document/config_image.h"
#include "config/file/device_config_filer.h"
#include "foundation/crc.h"
#include "logging/logging_rates.h"
#include "tests/device/numbered_ids.h"
#include "tests/simlogger/sim_logger.h"

#include <cstring>
#include <string>

namespace loggedtest {

inline constexpr std::uint32_t kSector = simlogger::kLogSectorSize;
inline constexpr std::int32_t kChannels = 3;

// What the configuration gives each frame and sector.
struct LoggingLayout {
    std::int32_t words = 0;
    std::uint16_t framesPerSector = 0;
};

// Stores the document in the logger as a send leaves it, with the three
// logged channels (or as many as told) and stamped for the serial number.
template <class Document>
LoggingLayout StoreLoggingConfiguration(simlogger::SimLogger& logger, Document& source, std::uint32_t serial,
                                        std::int32_t channels = kChannels)
{
    namespace ci = config_image;
    LoggingLayout layout;
    return source.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* logging = written.data() + ci::kLoggingOffset;
        std::memset(logging, 0, logging_block::kBytes);
        for (std::int32_t i = 0; i < channels; ++i) {
            std::uint8_t* e = logging + logging_block::kNormalEntries + i * logging_block::kEntryBytes;
            const std::int16_t id = static_cast<std::int16_t>(5 + i), code = 6;
            const std::uint16_t mask = LogRateMasks[6];
            std::memcpy(e + logging_block::kEntryChannel, &id, 2);
            std::memcpy(e + logging_block::kEntryRateCode, &code, 2);
            std::memcpy(e + logging_block::kEntryMask, &mask, 2);
        }
        const auto count = static_cast<std::int16_t>(channels);
        std::memcpy(logging + logging_block::kNormalCount, &count, 2);
        layout.words = WordsPerFrame(logging + logging_block::kNormalEntries, channels);
        layout.framesPerSector = FramesPerSector(kSector, layout.words);
        // The logger keeps the frame size high half first.
        const std::uint32_t words = static_cast<std::uint32_t>(layout.words);
        const std::uint32_t stored = (words << 16) | (words >> 16);
        std::memcpy(logging + logging_block::kNormalWordsPerFrame, &stored, 4);
        std::memcpy(logging + logging_block::kFramesPerSector, &layout.framesPerSector, 2);
        // The block holds the device tree: ids of the run's own would change it.
        if (IQuarnDevice* root = source.GetRootDevice())
            devicetest::NumberTree(*root);
        const std::string raw = source.GetFiler()->BuildCustomisationBlock();
        std::vector<std::uint8_t> block(raw.begin(), raw.end());
        while (block.size() % 4 != 0)
            block.push_back(0);
        source.StampImage(static_cast<std::int32_t>(serial), CalcCrc32(block.data(), static_cast<int>(block.size())), 100,
                          static_cast<std::uint32_t>(block.size()), 0);
        std::vector<std::uint8_t>& area = logger.Area(MemoryArea::Configuration);
        for (std::int32_t i = 0; i < ci::kImageSize; ++i)
            area[static_cast<std::size_t>(i ^ 1)] = source.GetImage()[i];
        for (std::size_t i = 0; i < block.size(); ++i)
            area[static_cast<std::size_t>(ci::kImageSize) + (i ^ 1u)] = block[i];
        return layout;
    });
}

// The logging status as the logger keeps it.
inline void SetLogStatus(simlogger::SimLogger& logger, std::uint32_t sectors, std::uint32_t full, std::uint32_t newest)
{
    logger.SetLogStatus(sectors, full, newest);
}

// A sector of samples: its number in the first four bytes, then a pattern.
inline void GiveLogSector(simlogger::SimLogger& logger, std::uint32_t sector, std::uint8_t seed)
{
    logger.GiveLogSector(sector, seed);
}

} // namespace loggedtest
