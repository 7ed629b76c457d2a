#pragma once

#include "logging/log_file_var.h"
#include "logging/logged_data_format.h"

#include <cstdint>
#include <string>
#include <vector>

class IProgress;

// Which channel owns each word of a frame: the 1-based index in the list, 0
// for none. Each selected slot takes as many words of a channel as its rate
// gives per slot, so that the map and the frame size agree.
std::vector<std::uint16_t> BuildPacketMap(const std::vector<ILogFileVar*>& channels, std::uint32_t words);

struct SectorDecodeInputs {
    std::string imagePath;
    std::uint32_t sectorSize = 0;
    const std::uint8_t* logging = nullptr;
    std::uint32_t recordCount = 0;
    bool quiet = false;
};

// Decodes the image's sector records oldest first into the channels, then
// copies each channel into the output at its place. Returns the fastest
// header value; fills the video synchronisation record.
std::uint32_t BuildChannels(const SectorDecodeInputs& inputs, const std::vector<ILogFileVar*>& normal,
                            const std::vector<ILogFileVar*>& fastest, LdVideoSync& sync, CSafeFileHandle& output,
                            IProgress* progress);
