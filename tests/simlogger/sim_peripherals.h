#pragma once

#include "tests/simlogger/sim_logger.h"

#include <cstdint>
#include <functional>
#include <memory>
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

namespace simlogger {

// The firmware loader of a peripheral: entered by a reset while the stay
// request is set, left by a reset without it. In the loader, area 2 holds the
// loader's version word and program memory (area 0) is erased in 64 KB blocks
// and written; while running, only the support-file range of area 0 takes
// writes. After leaving, the identification is what runningText makes of
// program memory.
struct SimLoaderSession {
    std::string loaderText = "RQV3 LOADER V5.08";
    std::uint16_t loaderVersion = 508;
    std::function<std::string(const Bytes& program)> runningText;
    // Area 0 from here to its end takes writes while the device runs.
    std::uint32_t supportFileStart = 0x600000;
    bool inLoader = false;
    int loaderEntries = 0;
    // Faults.
    bool neverEntersLoader = false;
    bool eraseNotDone = false;
    bool verifyMismatch = false;

    // What area 2 held while running.
    Bytes runningArea2;
};

// Gives the device a loader with program memory of that size, the bootloader
// table area 1 and the pointer at area 0 offset 220 (0: none).
std::shared_ptr<SimLoaderSession> AddLoaderSession(SimCanDevice& device, std::uint32_t programSize,
                                                   std::uint32_t bootloaderPointer = 0);
// A 16-bit word as the device keeps it, high byte first, growing the area.
void SetDeviceWord(SimCanDevice& device, int area, std::uint32_t offset, std::uint16_t value);

// Called by the gateway for a memory request to a device with a loader: a
// status to answer with (0 for a request it carried out itself), or -1 to
// go on as usual.
int LoaderBeforeRequest(SimCanDevice& device, const Bytes& header, bool stayRequested);
// After the request: a reset moves the device into or out of its loader.
void LoaderAfterRequest(SimCanDevice& device, const Bytes& header, const Bytes& data, bool stayRequested);

} // namespace simlogger

namespace simlogger {

// The identification a program image gives its device: the printable text
// from the first occurrence of prefix; the image's words swapped back first
// when they were sent swapped.
std::string VersionTextIn(const Bytes& program, const std::string& prefix, bool swapped = false);

} // namespace simlogger
