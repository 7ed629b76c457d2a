#pragma once

#include "tests/simlogger/sim_logger.h"

#include <cstdint>

namespace simlogger {

// The 7 data bytes a device announces itself with; types 5 and 26 of comms
// version 1 use the other layout.
Bytes AnnouncementData(const SimCanDevice& device);
// The extended identifier word the announcement goes out with: the base
// identifier plus the CRC of the data.
std::uint32_t AnnouncementIdWord(const Bytes& data);

} // namespace simlogger
