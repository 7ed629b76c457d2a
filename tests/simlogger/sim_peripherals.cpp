// The peripherals on the simulated logger's CAN buses.

#include "tests/simlogger/sim_peripherals.h"

#include "comms/memory_areas.h"
#include "foundation/crc.h"

#include <algorithm>
#include <string>

namespace simlogger {

Bytes AnnouncementData(const SimCanDevice& device)
{
    const auto serialHigh = static_cast<std::uint8_t>(device.serial >> 8);
    const auto serialLow = static_cast<std::uint8_t>(device.serial);
    const auto request = static_cast<std::uint8_t>(device.requestId / 16);
    const auto response = static_cast<std::uint8_t>(device.responseId / 16);
    if ((device.deviceType == 5 || device.deviceType == 26) && device.commsVersion == 1)
        return {device.extraByte, device.deviceType, serialHigh, serialLow, 1, request, response};
    return {device.commsVersion, device.deviceType, serialHigh, serialLow, request, response, device.extraByte};
}

std::uint32_t AnnouncementIdWord(const Bytes& data)
{
    return 0x80000000u | (0x1CF80000u + CalcCrc16(data.data(), static_cast<int>(data.size()), 0xFFFF));
}

} // namespace simlogger

namespace simlogger {

namespace {

void PutWord(Bytes& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

Bytes SerialWord(std::uint16_t serial, std::uint32_t base)
{
    const std::uint32_t value = base + 2u * serial;
    Bytes bytes(4);
    PutWord(bytes, 0, static_cast<std::uint16_t>(value >> 16));
    PutWord(bytes, 2, static_cast<std::uint16_t>(value));
    return bytes;
}

Bytes Text(const std::string& text)
{
    Bytes bytes(200, 0);
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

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
    device.areas[MemoryArea::ConfigVersion] = Bytes(2);
    PutWord(device.areas[MemoryArea::ConfigVersion], 0, versionWord);
    return device;
}

void PutInLoader(SimCanDevice& device, const std::string& loaderText)
{
    device.areas[MemoryArea::Identification] = Text(loaderText);
}

void AddRqv3AndGexScenario(SimLogger& logger)
{
    logger.AddCanDevice(SimGex(1, 417));
    logger.AddCanDevice(SimXqvSlave(1, 1234));
    SimCanDevice old = SimXqvSlave(0, 55, 9);
    old.requestId = 0x380;
    old.responseId = 0x240;
    old.commsVersion = 0;
    logger.AddCanDevice(old);
}

} // namespace simlogger
