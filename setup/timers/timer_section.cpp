/*
 * Copies the timers section out of the configuration image and back as one packed block, after
 * checking that the image is large enough and has the section.
 */
#include "setup/timers/timer_section.h"

#include "device/device_config.h"

#include <cstring>

namespace timer_section {

namespace {

const std::uint8_t* SectionOf(const CDeviceConfig* config)
{
    const std::uint8_t* block = nullptr;
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(calc_sections::kTimersOffset + sizeof(TIMERS_SECTION)))
        return nullptr;
    return GetTimerSettings(config->GetConstImage(), block) ? block : nullptr;
}

} // namespace

TIMERS_SECTION Read(CDeviceConfig* config)
{
    // Zeroed first, so a configuration without the section yields no timers in use.
    TIMERS_SECTION section;
    std::memset(static_cast<void*>(&section), 0, sizeof section);
    if (const std::uint8_t* block = SectionOf(config))
        std::memcpy(&section, block, sizeof section);
    return section;
}

bool Write(CDeviceConfig* config, const TIMERS_SECTION& section)
{
    if (SectionOf(config) == nullptr)
        return false;
    config->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        // Located again in the span being edited, because the block found above belongs to the
        // read-only view.
        std::uint8_t* block = nullptr;
        GetTimerSettings(image, block);
        std::memcpy(block, &section, sizeof section);
    });
    return true;
}

} // namespace timer_section
