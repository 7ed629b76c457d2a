#include "setup/tables/aux_table_records.h"

#include "device/device_config.h"

#include <cstring>

namespace aux_tables {

namespace {

const std::uint8_t* SectionOf(const CDeviceConfig* config)
{
    const std::uint8_t* block = nullptr;
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(calc_sections::kAuxTablesOffset + kSectionBytes))
        return nullptr;
    return GetAuxTablesSettings(config->GetConstImage(), block) ? block : nullptr;
}

} // namespace

AUX_TABLES Read(CDeviceConfig* config)
{
    AUX_TABLES section {};
    if (const std::uint8_t* block = SectionOf(config))
        std::memcpy(static_cast<void*>(&section), block, sizeof section);
    return section;
}

bool Write(CDeviceConfig* config, const AUX_TABLES& section)
{
    if (SectionOf(config) == nullptr)
        return false;
    config->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::uint8_t* block = nullptr;
        GetAuxTablesSettings(image, block);
        std::memcpy(block, static_cast<const void*>(&section), sizeof section);
    });
    return true;
}

} // namespace aux_tables
