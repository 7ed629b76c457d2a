// The peripherals on the simulated logger's CAN buses.

#include "tests/simlogger/sim_peripherals.h"

#include "comms/memory_areas.h"
#include "foundation/crc.h"

#include <algorithm>
#include <string>

namespace simlogger {

// Both layouts come to 7 bytes: the other one puts extraByte first and a fixed 1 before the
// identifiers, the usual one puts the comms version first and extraByte last.
Bytes AnnouncementData(const SimCanDevice& device)
{
    const auto serialHigh = static_cast<std::uint8_t>(device.serial >> 8);
    const auto serialLow = static_cast<std::uint8_t>(device.serial);
    // Identifiers travel divided by 16 to fit a byte: 0x380 becomes 0x38 and 0x240 becomes 0x24.
    // Their low four bits are lost, so they should be multiples of 16 below 0x1000.
    const auto request = static_cast<std::uint8_t>(device.requestId / 16);
    const auto response = static_cast<std::uint8_t>(device.responseId / 16);
    if ((device.deviceType == 5 || device.deviceType == 26) && device.commsVersion == 1)
        return {device.extraByte, device.deviceType, serialHigh, serialLow, 1, request, response};
    return {device.commsVersion, device.deviceType, serialHigh, serialLow, request, response, device.extraByte};
}

// The CRC, started at 0xFFFF, fills the low 16 bits, which are zero in the base, so the words lie
// between 0x9CF80000 and 0x9CF8FFFF; the top bit marks the identifier as extended.
std::uint32_t AnnouncementIdWord(const Bytes& data)
{
    return 0x80000000u | (0x1CF80000u + CalcCrc16(data.data(), static_cast<int>(data.size()), 0xFFFF));
}

} // namespace simlogger

namespace simlogger {

namespace {

// High byte first. Both bytes must already exist, as nothing grows here; SetDeviceWord grows the
// area first.
void PutWord(Bytes& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

// Four bytes, high word first, of base plus twice the serial. GEX 417 gives 2048 + 834 = 2882,
// stored as 00 00 0B 42. Large serials pass 16 bits, hence the two words.
Bytes SerialWord(std::uint16_t serial, std::uint32_t base)
{
    const std::uint32_t value = base + 2u * serial;
    Bytes bytes(4);
    PutWord(bytes, 0, static_cast<std::uint16_t>(value >> 16));
    PutWord(bytes, 2, static_cast<std::uint16_t>(value));
    return bytes;
}

// A fixed 200-byte area padded with zeros; the text must not be longer than that, as the copy
// doesn't check.
Bytes Text(const std::string& text)
{
    Bytes bytes(200, 0);
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

// The areas common to the builders below, which add their own on top. Whatever isn't set here
// keeps SimCanDevice's defaults.
SimCanDevice Peripheral(int bus, std::uint16_t serial, std::uint8_t type)
{
    SimCanDevice device;
    device.bus = bus;
    device.serial = serial;
    device.deviceType = type;
    device.announces = true;
    device.areas[MemoryArea::Presence] = {0x00, 0x01};
    device.areas[MemoryArea::Control] = Bytes(64, 0);
    return device;
}

} // namespace

// Word 0 is the header's own length, and bytes 14 and 15 stay zero. An area size of 8192 is stored
// at offset 4 as 00 00 20 00.
Bytes GexnetSizesHeader(std::uint16_t version, std::uint32_t areaSize)
{
    Bytes header(16, 0);
    PutWord(header, 0, 16);
    PutWord(header, 2, version);
    PutWord(header, 4, static_cast<std::uint16_t>(areaSize >> 16));
    PutWord(header, 6, static_cast<std::uint16_t>(areaSize));
    PutWord(header, 8, 16);  // base record
    PutWord(header, 10, 12); // per input pin
    PutWord(header, 12, 52); // per speed input
    return header;
}

SimCanDevice SimGex(int bus, std::uint16_t serial, std::uint16_t gexnetVersion, std::uint8_t type)
{
    SimCanDevice device = Peripheral(bus, serial, type);
    device.areas[MemoryArea::SerialNumber] = SerialWord(serial, kGexSerialBase);
    device.areas[MemoryArea::Identification] = Text(type == 22 ? "ZGEX V2.01 build 3" : "GEX V2.01 build 3");
    // The size in the header has to match the area that follows it: 4096 bytes in area 10 here,
    // 8192 in area 39 for the slave.
    device.areas[9] = GexnetSizesHeader(gexnetVersion, 4096);
    device.areas[10] = Bytes(4096, 0xFF);
    return device;
}

SimCanDevice SimXqvSlave(int bus, std::uint16_t serial, std::uint8_t type)
{
    SimCanDevice device = Peripheral(bus, serial, type);
    device.areas[MemoryArea::SerialNumber] = SerialWord(serial, kLoggerSerialBase);
    device.areas[MemoryArea::DeviceId] = {type, 0, 1, 2};
    device.areas[MemoryArea::Identification] = Text("RQV3 V5.9 build 1");
    device.areas[38] = GexnetSizesHeader(125, 8192);
    device.areas[39] = Bytes(8192, 0xFF);
    device.areas[MemoryArea::Configuration] = Bytes(1048576, 0xFF);
    return device;
}

SimCanDevice SimDisplayModule(int bus, std::uint16_t serial, std::uint16_t versionWord)
{
    SimCanDevice device = Peripheral(bus, serial, 5);
    device.areas[MemoryArea::SerialNumber] = SerialWord(serial, kLoggerSerialBase);
    device.areas[MemoryArea::Identification] = Text("DM V1.2.0 build 1");
    // Sized first, because PutWord writes only into bytes that exist.
    device.areas[MemoryArea::ConfigVersion] = Bytes(2);
    PutWord(device.areas[MemoryArea::ConfigVersion], 0, versionWord);
    return device;
}

// Changes the text alone; unlike EnterLoader it needs no loader session and leaves the version
// word as it was.
void PutInLoader(SimCanDevice& device, const std::string& loaderText)
{
    device.areas[MemoryArea::Identification] = Text(loaderText);
}

void AddRqv3AndGexScenario(SimLogger& logger)
{
    logger.AddCanDevice(SimGex(1, 417));
    logger.AddCanDevice(SimXqvSlave(1, 1234));
    // With these values the device announces itself as 00 09 00 37 38 24 followed by its
    // extraByte: comms version 0, type 9, serial 55, then the two identifiers divided by 16.
    SimCanDevice old = SimXqvSlave(0, 55, 9);
    old.requestId = 0x380;
    old.responseId = 0x240;
    old.commsVersion = 0;
    logger.AddCanDevice(old);
}

} // namespace simlogger

namespace simlogger {

namespace {

// The device's answer to what its state does not allow.
constexpr std::uint8_t kRefused = 0x82;

// Reads four bytes, high byte first. Callers check the header's length before they call.
std::uint32_t HeaderLong(const Bytes& h, std::size_t at)
{
    return (std::uint32_t(h[at]) << 24) | (std::uint32_t(h[at + 1]) << 16) | (std::uint32_t(h[at + 2]) << 8)
           | h[at + 3];
}

void EnterLoader(SimCanDevice& device, SimLoaderSession& loader)
{
    // Saved only on the way in from running: a second entry would otherwise store the loader's own
    // version word as the running one.
    if (!loader.inLoader)
        loader.runningArea2 = device.areas[MemoryArea::LoaderVersion];
    loader.inLoader = true;
    ++loader.loaderEntries;
    device.areas[MemoryArea::LoaderVersion] = Bytes(2);
    PutWord(device.areas[MemoryArea::LoaderVersion], 0, loader.loaderVersion);
    device.areas[MemoryArea::Identification] = Text(loader.loaderText);
}

void LeaveLoader(SimCanDevice& device, SimLoaderSession& loader)
{
    // Restored only when coming from the loader, since before the first entry nothing has been
    // saved. The text below is made anew on each reset, so it follows what program memory now
    // holds.
    if (loader.inLoader)
        device.areas[MemoryArea::LoaderVersion] = loader.runningArea2;
    loader.inLoader = false;
    if (loader.runningText)
        device.areas[MemoryArea::Identification] = Text(loader.runningText(device.areas[0]));
}

} // namespace

void SetDeviceWord(SimCanDevice& device, int area, std::uint32_t offset, std::uint16_t value)
{
    Bytes& bytes = device.areas[area];
    // Writing at offset 220 of an empty area makes it 222 bytes long, with zeros before the word.
    if (bytes.size() < offset + 2)
        bytes.resize(offset + 2, 0);
    PutWord(bytes, offset, value);
}

// The device and the caller share the returned session, so faults and texts set on it later take
// effect. Program memory starts as 0xFF, its erased state, and the pointer is split into high word
// at 220 and low word at 222.
std::shared_ptr<SimLoaderSession> AddLoaderSession(SimCanDevice& device, std::uint32_t programSize,
                                                   std::uint32_t bootloaderPointer)
{
    device.loader = std::make_shared<SimLoaderSession>();
    device.areas[0] = Bytes(programSize, 0xFF);
    device.areas[1] = Bytes(0x30000, 0);
    SetDeviceWord(device, 0, 220, static_cast<std::uint16_t>(bootloaderPointer >> 16));
    SetDeviceWord(device, 0, 222, static_cast<std::uint16_t>(bootloaderPointer));
    return device.loader;
}

// The device must have a loader session. Command 5 on area 0 is an erase and is carried out here
// in full; command 3 is a write, which is only refused or let through.
int LoaderBeforeRequest(SimCanDevice& device, const Bytes& h, bool)
{
    SimLoaderSession& loader = *device.loader;
    const int command = h[1] & 0x0F;
    if (command == 5 && h.size() >= 13 && h[12] == 0) {
        const std::uint32_t from = HeaderLong(h, 4);
        if (!loader.inLoader && from < loader.supportFileStart)
            return kRefused;
        if (loader.eraseNotDone)
            return kRefused;
        Bytes& program = device.areas[0];
        const std::uint64_t length = HeaderLong(h, 8);
        // Testing the start first keeps the subtraction from wrapping, and comparing the length
        // with what is left avoids a sum that could overflow.
        if (from > program.size() || length > program.size() - from)
            return kRefused;
        // Flash goes in whole 64 KB blocks.
        const std::uint64_t first = from - from % kEraseBlock;
        // An erase of 0x100 bytes at 0x12000 clears 0x10000 up to 0x20000. The minimum stops at
        // the end of a program memory that isn't a whole number of blocks.
        const std::uint64_t end =
            std::min<std::uint64_t>(program.size(), (from + length + kEraseBlock - 1) / kEraseBlock * kEraseBlock);
        std::fill(program.begin() + static_cast<std::ptrdiff_t>(first),
                  program.begin() + static_cast<std::ptrdiff_t>(end), 0xFF);
        return 0;
    }
    if (command == 3 && h.size() >= 12 && h[10] == 0 && !loader.inLoader && HeaderLong(h, 4) < loader.supportFileStart)
        return kRefused;
    return -1;
}

void LoaderAfterRequest(SimCanDevice& device, const Bytes& h, const Bytes& data, bool stayRequested)
{
    SimLoaderSession& loader = *device.loader;
    if ((h[1] & 0x0F) != 3 || h.size() < 12)
        return;
    const std::uint32_t offset = HeaderLong(h, 4);
    // The fault inverts the first byte after it was written, so reading it back can't match what
    // was sent.
    if (h[10] == 0 && loader.inLoader && loader.verifyMismatch && !data.empty())
        device.areas[0][offset] = static_cast<std::uint8_t>(~device.areas[0][offset]);
    // From here on only a write to the command word of the control area matters, with both its
    // bytes present.
    if (h[10] != MemoryArea::Control || offset != ControlWord::Command || data.size() < 2)
        return;
    const std::uint16_t command = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
    if (command != ControlCommand::Reset && command != ControlCommand::Restart)
        return;
    // A restart, or a reset while the stay request is set, comes up in the loader.
    if ((command == ControlCommand::Restart || stayRequested) && !loader.neverEntersLoader)
        EnterLoader(device, loader);
    else
        LeaveLoader(device, loader);
}

// Works on a copy, so the program stays as sent. Swapped, "RQV3" is stored as "QR3V" and is turned
// back before the search; an odd last byte stays in place. The text ends at the first unprintable
// byte, such as padding, or after 60 characters.
std::string VersionTextIn(const Bytes& program, const std::string& prefix, bool swapped)
{
    Bytes bytes = program;
    if (swapped) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    }
    const auto at = std::search(bytes.begin(), bytes.end(), prefix.begin(), prefix.end());
    if (at == bytes.end())
        return "NO FIRMWARE";
    std::string text;
    for (auto it = at; it != bytes.end() && *it >= 0x20 && *it < 0x7F && text.size() < 60; ++it)
        text.push_back(static_cast<char>(*it));
    return text;
}

} // namespace simlogger
