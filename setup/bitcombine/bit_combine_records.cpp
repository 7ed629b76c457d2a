#include "setup/bitcombine/bit_combine_records.h"

#include "device/device_config.h"

#include <cstring>

namespace bit_combine {

namespace {

std::uint8_t* BlockOf(CDeviceConfig* config)
{
    std::uint8_t* block = nullptr;
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(image_sections::kBitCombine + sizeof(BIT_COMBINE_BLOCK)))
        return nullptr;
    return GetBitCombineSettings(config->GetImage(), block) ? block : nullptr;
}

} // namespace

BIT_COMBINE_BLOCK Read(CDeviceConfig* config)
{
    BIT_COMBINE_BLOCK block;
    std::memset(static_cast<void*>(&block), 0, sizeof block);
    if (const std::uint8_t* image = BlockOf(config))
        std::memcpy(&block, image, sizeof block);
    return block;
}

bool Write(CDeviceConfig* config, const BIT_COMBINE_BLOCK& block)
{
    std::uint8_t* image = BlockOf(config);
    if (image == nullptr)
        return false;
    std::memcpy(image, &block, sizeof block);
    return true;
}

} // namespace bit_combine
