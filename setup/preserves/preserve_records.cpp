/*
 * Copies the preserved channels between the configuration image and a plain struct, and picks the
 * slot for a new entry. Read and Write both ask SectionOf first, so an image that is too short or
 * lacks the block gives zeros or false.
 */
#include "setup/preserves/preserve_records.h"

#include "device/device_config.h"

#include <cstring>

namespace preserves {

namespace {

const std::uint8_t* SectionOf(const CDeviceConfig* config)
{
    const std::uint8_t* block = nullptr;
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(image_sections::kPreserved + sizeof(PRESERVES_SECTION)))
        return nullptr;
    return GetPreserveSettings(config->GetConstImage(), block) ? block : nullptr;
}

} // namespace

PRESERVES_SECTION Read(CDeviceConfig* config)
{
    PRESERVES_SECTION section;
    std::memset(static_cast<void*>(&section), 0, sizeof section);
    if (const std::uint8_t* block = SectionOf(config))
        std::memcpy(static_cast<void*>(&section), block, sizeof section);
    return section;
}

bool Write(CDeviceConfig* config, const PRESERVES_SECTION& section)
{
    if (SectionOf(config) == nullptr)
        return false;
    config->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::uint8_t* block = nullptr;
        // Looked up again, because SectionOf's pointer leads into the const image and this one
        // must lie in the span being edited.
        GetPreserveSettings(image, block);
        std::memcpy(block, &section, sizeof section);
    });
    return true;
}

int FindFreeSlot(const PRESERVES_SECTION& section, int& newCount)
{
    const int count = section.Count;
    newCount = count;
    if (count < 0 || count > kSlots)
        return -1;
    for (int slot = 0; slot < count; ++slot)
        if (section.Slots[slot].Channel.ID == 0)
            return slot;
    // With 5 slots counted and no gap, this gives slot 5 and a new count of 6.
    if (count < kSlots) {
        newCount = count + 1;
        return count;
    }
    return -1;
}

} // namespace preserves
