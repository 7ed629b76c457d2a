/*
 * Copies the PID section between the configuration image and a plain record, locating the block
 * through SectionOf, which gives null for a missing configuration, an image too short to hold the
 * section or a failed lookup.
 */
#include "setup/pid/pid_records.h"

#include "device/device_config.h"

#include <cstring>

namespace pid_section {

namespace {

const std::uint8_t* SectionOf(const CDeviceConfig* config)
{
    const std::uint8_t* block = nullptr;
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(image_sections::kPidControllers + sizeof(PID_SECTION)))
        return nullptr;
    return GetPidSettings(config->GetConstImage(), block) ? block : nullptr;
}

} // namespace

PID_SECTION Read(CDeviceConfig* config)
{
    PID_SECTION section;
    std::memset(static_cast<void*>(&section), 0, sizeof section);
    if (const std::uint8_t* block = SectionOf(config))
        std::memcpy(static_cast<void*>(&section), block, sizeof section);
    return section;
}

bool Write(CDeviceConfig* config, const PID_SECTION& section)
{
    if (SectionOf(config) == nullptr)
        return false;
    config->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        // The block is located again in the writable image, since SectionOf only gives a pointer
        // into the const one.
        std::uint8_t* block = nullptr;
        GetPidSettings(image, block);
        std::memcpy(block, &section, sizeof section);
    });
    return true;
}

} // namespace pid_section
