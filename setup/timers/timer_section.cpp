#include "setup/timers/timer_section.h"

#include "device/device_config.h"

#include <cstring>

namespace timer_section {

namespace {

std::uint8_t* SectionOf(CDeviceConfig* config)
{
    std::uint8_t* block = nullptr;
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(calc_sections::kTimersOffset + sizeof(TIMERS_SECTION)))
        return nullptr;
    return GetTimerSettings(config->GetImage(), block) ? block : nullptr;
}

} // namespace

TIMERS_SECTION Read(CDeviceConfig* config)
{
    TIMERS_SECTION section;
    std::memset(static_cast<void*>(&section), 0, sizeof section);
    if (const std::uint8_t* block = SectionOf(config))
        std::memcpy(&section, block, sizeof section);
    return section;
}

bool Write(CDeviceConfig* config, const TIMERS_SECTION& section)
{
    std::uint8_t* block = SectionOf(config);
    if (block == nullptr)
        return false;
    std::memcpy(block, &section, sizeof section);
    return true;
}

} // namespace timer_section
