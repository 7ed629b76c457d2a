/*
 * Copies the bit combine block out of a configuration's image and back into it as a whole, so
 * callers edit a private copy and the image changes only in Write. Both directions ask BlockOf
 * first whether the configuration has a block.
 */
#include "setup/bitcombine/bit_combine_records.h"

#include "device/device_config.h"

#include <cstring>

namespace bit_combine {

namespace {

const std::uint8_t* BlockOf(const CDeviceConfig* config)
{
    // The size test comes first, so an image that ends before the block's last byte counts as
    // having none.
    const std::uint8_t* block = nullptr;
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(image_sections::kBitCombine + sizeof(BIT_COMBINE_BLOCK)))
        return nullptr;
    return GetBitCombineSettings(config->GetConstImage(), block) ? block : nullptr;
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
    if (BlockOf(config) == nullptr)
        return false;
    config->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::uint8_t* bytes = nullptr;
        GetBitCombineSettings(image, bytes);
        std::memcpy(bytes, &block, sizeof block);
    });
    return true;
}

} // namespace bit_combine
