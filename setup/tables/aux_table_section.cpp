#include "setup/tables/aux_table_records.h"

#include "device/device_config.h"

#include <cstring>

namespace aux_tables {

namespace {

std::uint8_t* SectionOf(CDeviceConfig* config)
{
    std::uint8_t* block = nullptr;
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(calc_sections::kAuxTablesOffset + kSectionBytes))
        return nullptr;
    return GetAuxTablesSettings(config->GetImage(), block) ? block : nullptr;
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
    std::uint8_t* block = SectionOf(config);
    if (block == nullptr)
        return false;
    std::memcpy(block, static_cast<const void*>(&section), sizeof section);
    return true;
}

} // namespace aux_tables
