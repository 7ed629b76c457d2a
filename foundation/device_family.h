#pragma once

#include <cstdint>

// One serial interface of a device family.
struct DeviceSerialPort {
    const char* Name;          // null for a port without a name
    std::uint32_t Clock;       // Hz; the comms setup derives the actual baud rate from it
    std::uint32_t SettingsMask; // data bits, stop bits, parity and flow control offered
    std::uint32_t Reserved[3];
};

// The constants of one device family: configuration format, identity,
// firmware, memory and logging sizes and serial interfaces.
struct DeviceFamilyInfo {
    std::int32_t FamilyIndex;
    std::uint16_t ConfigVersion;      // images carry it multiplied by 10
    std::uint16_t TimingBase;
    std::uint32_t DeviceTypeCode;     // the device type is the top byte
    std::uint32_t SerialNumberBase;   // serial = (word read - base) / 2
    std::uint32_t ConstantB;
    const char* FirmwareFile;
    const char* VersionPrefix;        // lower case, as in the device's version text
    const char* VersionPrefixHex;     // the prefix in capitals, as hexadecimal codes
    std::uint32_t FirmwareRegionStart;
    std::uint32_t FirmwareRegionSize;
    std::uint32_t ConfigAreaSize;     // configuration memory, area 16
    std::uint32_t EraseBlock;         // the most one erase of configuration memory covers
    std::uint32_t ChannelCount;       // read as 16 bits
    std::uint32_t MemorySize5;
    std::uint32_t MemorySize6;
    char StayToken[9];                // 8 characters; asks the device to stay in its loader
    std::uint16_t Word64;
    // Entries of Ports in use; the comms setup bounds its port index by it.
    std::uint16_t PortCount;
    DeviceSerialPort Ports[4];
    std::uint32_t Supports32BitChannels; // logged channels may be 4 bytes; set in every family
    std::uint32_t LoggingBlockSize;   // bytes; nonzero when the family has burst logging
    std::uint16_t Words172[6];        // 128, 64, 32, 16, 8, 4
    std::uint16_t BurstLogCount;      // the divisor by which burst logging data is split
    std::uint16_t RecommendedMaxWordsPerFrame; // logging load above it is questioned
    std::uint16_t DiagnosticTimeBase;
    std::uint16_t Word190;
    std::uint32_t Word192;
};

// The name the configuration document's code uses for the same record.
using DEVICE_FAMILY_INFO = DeviceFamilyInfo;

constexpr int kDeviceFamilyCount = 7;
// Family indexes: 0 RQV2, 1 NQV, 2 KVR, 3 RQV3, 4 HQV3, 5 BKY, 6 NQV3.
constexpr int kKvrFamilyIndex = 2;

// The family of that index; null outside 0 to 6.
const DeviceFamilyInfo* GetDeviceFamilyInfo(int familyIndex);
// The program's own family, the KVR logger.
const DeviceFamilyInfo& GetDeviceDefinition();
