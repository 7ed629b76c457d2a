#include "workflow/slave_records.h"

#include "channels/references/image_sections.h"
#include "config/document/config_image.h"
#include "device/hardware_types.h"

#include <algorithm>

namespace {

constexpr std::int32_t kBlock = image_sections::kExpanderBlocks;

std::int32_t SlotOffset(int slot)
{
    return kBlock + slave_block::kSlotBytes * slot;
}

} // namespace

int GetSlaveCount(const std::uint8_t* image)
{
    const std::int16_t stored = ReadImageInt16(image, kBlock + slave_block::kCountOffset);
    return std::clamp<int>(stored, 0, slave_block::kMaxSlaves);
}

const std::uint8_t* GetSlaveSlot(const std::uint8_t* image, int slot)
{
    if (!image || slot < 0 || slot >= slave_block::kMaxSlaves)
        return nullptr;
    return image + SlotOffset(slot);
}

SlaveSlotInfo ReadSlaveSlot(const std::uint8_t* image, int slot)
{
    return ReadSlotFields(GetSlaveSlot(image, slot));
}

SlaveSlotInfo ReadSlotFields(const std::uint8_t* slot)
{
    SlaveSlotInfo info;
    if (!slot)
        return info;
    info.hardwareType = static_cast<std::uint16_t>(ReadImageInt16(slot, slave_block::kSlotHardwareType));
    info.serialNumber = static_cast<std::uint16_t>(ReadImageInt16(slot, slave_block::kSlotSerialNumber));
    info.canBus = ReadImageInt16(slot, slave_block::kSlotCanBus);
    return info;
}

void StoreSlaveBlockStamp(std::uint8_t* image, int slot, std::uint16_t blockCrc, std::uint16_t blockSize)
{
    if (!GetSlaveSlot(image, slot))
        return;
    WriteImageInt16(image, SlotOffset(slot) + slave_block::kSlotBlockCrc, static_cast<std::int16_t>(blockCrc));
    WriteImageInt16(image, SlotOffset(slot) + slave_block::kSlotBlockSize, static_cast<std::int16_t>(blockSize));
}

int GetEffectiveDeviceCode(int deviceCode)
{
    if (!DisplayModuleMode)
        return deviceCode;
    if (deviceCode == 18)
        return 35;
    if (deviceCode == 28)
        return 34;
    return deviceCode;
}
