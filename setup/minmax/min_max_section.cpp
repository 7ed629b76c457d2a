/*
 * Moves the whole min/max section between a configuration's image and a MIN_MAX_SECTION by plain
 * memory copy, which relies on the packed layout whose offsets the header asserts. Read and Write
 * both ask SectionOf first, so a null configuration, a short image or an absent section gives
 * zeros from one and false from the other.
 */
#include "setup/minmax/min_max_section.h"

#include "device/device_config.h"

#include <cstring>

namespace minmax_section {

namespace {

const std::uint8_t* SectionOf(const CDeviceConfig* config)
{
    const std::uint8_t* block = nullptr;
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(calc_sections::kMinMaxOffset + kBytes))
        return nullptr;
    return GetMinMaxSettings(config->GetConstImage(), block) ? block : nullptr;
}

} // namespace

MIN_MAX_SECTION Read(CDeviceConfig* config)
{
    MIN_MAX_SECTION section;
    std::memset(static_cast<void*>(&section), 0, sizeof section);
    if (const std::uint8_t* block = SectionOf(config))
        std::memcpy(&section, block, sizeof section);
    return section;
}

bool Write(CDeviceConfig* config, const MIN_MAX_SECTION& section)
{
    if (SectionOf(config) == nullptr)
        return false;
    config->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::uint8_t* block = nullptr;
        GetMinMaxSettings(image, block);
        std::memcpy(block, &section, sizeof section);
    });
    return true;
}

std::int16_t LastConditionInUse(const COMPARISON* conditions)
{
    // Searches from the end, so gaps are counted: with only slots 1 and 3 set the result is 3.
    for (int i = kConditions; i > 0; --i)
        if (conditions[i - 1].Channel != 0)
            return static_cast<std::int16_t>(i);
    return 0;
}

} // namespace minmax_section
