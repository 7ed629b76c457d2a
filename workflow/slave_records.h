#pragma once

#include <cstdint>

// The slave block of the KVR configuration image: eight slots of the
// peripherals the logger configures, and the count of slots in use.
namespace slave_block {

constexpr int kMaxSlaves = 8;
constexpr std::int32_t kSlotBytes = 12768;
constexpr std::int32_t kCountOffset = kMaxSlaves * kSlotBytes;

// Offsets inside one slot.
constexpr std::int32_t kSlotBlockCrc = 0;
constexpr std::int32_t kSlotBlockSize = 2;
constexpr std::int32_t kSlotHardwareType = 4;
constexpr std::int32_t kSlotSerialNumber = 6;
constexpr std::int32_t kSlotCanBus = 14;

// The CAN bus value of a slave at the PC connection itself.
constexpr std::int16_t kLocalSlave = -1;

} // namespace slave_block

// What the senders read of one slot.
struct SlaveSlotInfo {
    std::uint16_t hardwareType = 0;
    std::uint16_t serialNumber = 0;
    std::int16_t canBus = 0;
};

// The slots in use, as stored but kept within 0 to 8.
int GetSlaveCount(const std::uint8_t* image);
// Slot 0 to 7 of the block; null outside.
const std::uint8_t* GetSlaveSlot(const std::uint8_t* image, int slot);
SlaveSlotInfo ReadSlaveSlot(const std::uint8_t* image, int slot);
// The fields of a slot given by its first byte.
SlaveSlotInfo ReadSlotFields(const std::uint8_t* slot);
// After a successful send: the CRC and size words of the block written.
void StoreSlaveBlockStamp(std::uint8_t* image, int slot, std::uint16_t blockCrc, std::uint16_t blockSize);

// The device code as compared and shown: in display-module mode the RQV3
// and NQV3 codes stand for the R480 (35) and the R420 (34).
int GetEffectiveDeviceCode(int deviceCode);
