/*
 * Copies the alarm block between a configuration's image and a plain ALARM_SECTION; one shared
 * check decides for both directions whether the block is there.
 */
#include "setup/alarms/alarm_section.h"

#include "device/device_config.h"

#include <cstring>

namespace alarm_section {

namespace {

const std::uint8_t* SectionOf(const CDeviceConfig* config)
{
    const std::uint8_t* block = nullptr;
    // The image must hold the section to its last byte, because Read and Write copy all of it.
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(image_sections::kAlarms + sizeof(ALARM_SECTION)))
        return nullptr;
    return GetAlarmSettings(config->GetConstImage(), block) ? block : nullptr;
}

} // namespace

ALARM_SECTION Read(CDeviceConfig* config)
{
    ALARM_SECTION section;
    std::memset(static_cast<void*>(&section), 0, sizeof section);
    if (const std::uint8_t* block = SectionOf(config))
        std::memcpy(&section, block, sizeof section);
    return section;
}

bool Write(CDeviceConfig* config, const ALARM_SECTION& section)
{
    if (SectionOf(config) == nullptr)
        return false;
    // The block is looked up again inside Edit, since SectionOf gives only a const pointer.
    config->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::uint8_t* block = nullptr;
        GetAlarmSettings(image, block);
        std::memcpy(block, &section, sizeof section);
    });
    return true;
}

} // namespace alarm_section
