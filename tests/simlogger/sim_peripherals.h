#pragma once

#include "tests/simlogger/sim_logger.h"

#include <cstdint>
#include <string>

namespace simlogger {

// The 7 data bytes a device announces itself with; types 5 and 26 of comms
// version 1 use the other layout.
Bytes AnnouncementData(const SimCanDevice& device);
// The extended identifier word the announcement goes out with: the base
// identifier plus the CRC of the data.
std::uint32_t AnnouncementIdWord(const Bytes& data);

} // namespace simlogger

namespace simlogger {

// Serial number bases of the peripherals' serial number words.
constexpr std::uint32_t kGexSerialBase = 2048;
constexpr std::uint32_t kLoggerSerialBase = 1362;

// A vehicle interface module (type 12, or 22 for a ZGEX) on a bus: its
// GEXNET_SIZES header in area 9 with the given format version, its
// configuration area 10, its serial number word and its firmware text.
SimCanDevice SimGex(int bus, std::uint16_t serial, std::uint16_t gexnetVersion = 125, std::uint8_t type = 12);
// A logger of the family as a slave (RQV3: type 18): the header in area 38,
// the GEXNET area 39 and an image area 16 of 1,048,576 bytes.
SimCanDevice SimXqvSlave(int bus, std::uint16_t serial, std::uint8_t type = 18);

// A display module (type 5): the version word of its running firmware in
// area 2, announced in the other layout.
SimCanDevice SimDisplayModule(int bus, std::uint16_t serial, std::uint16_t versionWord);
// The peripheral sits in its loader: its identification names the loader.
void PutInLoader(SimCanDevice& device, const std::string& loaderText);

// The peripherals of a configuration send: a GEX 417 and an RQV3 1234 on
// bus 1, and an old RQV2 55 (comms version 0) at the fixed address
// 0x380/0x240 on bus 0 that also announces itself.
void AddRqv3AndGexScenario(SimLogger& logger);

// The 16 header bytes as the slave keeps them: words high byte first, the
// area size high word first.
Bytes GexnetSizesHeader(std::uint16_t version, std::uint32_t areaSize);

} // namespace simlogger
