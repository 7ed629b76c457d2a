/*
 * Copies constant entries between a configuration image and a list, and saves or restores the
 * block's raw bytes. Each function finds the block through BlockOf, whose null becomes an empty
 * list, a false, no snapshot or no write.
 */
#include "online/simulate/constants_block.h"

#include "config/tree/function_sections.h"

#include <cstring>

// Ties the sizes written out in the headers to the layout's constants, so a change on one side
// stops the build.
static_assert(sizeof(ConstantsBlockBytes) == function_sections::kConstantsBytes);
static_assert(sizeof(CONSTANT_CHANNEL) == function_sections::kConstantBytes);

namespace {

// The block in image, writable when image is.
template <class Byte>
Byte* BlockOf(Byte* image)
{
    const std::uint8_t* block = nullptr;
    if (image == nullptr || !GetConstantsSettings(image, block))
        return nullptr;
    // The lookup gives a const pointer; applying its offset to image keeps the caller's own
    // constness without a cast.
    return image + (block - image);
}

} // namespace

ConstantEntries ReadConstantBlock(const std::uint8_t* image)
{
    ConstantEntries entries;
    const std::uint8_t* block = BlockOf(image);
    if (block == nullptr)
        return entries;
    entries.resize(function_sections::kConstantCount);
    for (int i = 0; i < function_sections::kConstantCount; ++i)
        std::memcpy(&entries[static_cast<std::size_t>(i)], block + i * function_sections::kConstantBytes,
                    sizeof(CONSTANT_CHANNEL));
    return entries;
}

ConstantEntries ReadConstantEntries(const std::uint8_t* image)
{
    ConstantEntries entries = ReadConstantBlock(image);
    // Gaps close up here: ids 5, 0, 9 become 5, 9, and writing them back moves 9 to entry 1.
    std::erase_if(entries, [](const CONSTANT_CHANNEL& entry) { return entry.ChannelId == 0; });
    return entries;
}

bool WriteConstantEntries(std::uint8_t* image, const ConstantEntries& entries)
{
    std::uint8_t* block = BlockOf(image);
    if (block == nullptr || entries.size() > static_cast<std::size_t>(function_sections::kConstantCount))
        return false;
    // Clears the old entries past the new end, which would otherwise still read as used.
    std::memset(block, 0, function_sections::kConstantsBytes);
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::memcpy(block + i * function_sections::kConstantBytes, &entries[i], sizeof(CONSTANT_CHANNEL));
    return true;
}

std::optional<ConstantsBlockBytes> SnapshotConstantsBlock(const std::uint8_t* image)
{
    const std::uint8_t* block = BlockOf(image);
    if (block == nullptr)
        return std::nullopt;
    ConstantsBlockBytes bytes;
    std::memcpy(bytes.data(), block, bytes.size());
    return bytes;
}

void RestoreConstantsBlock(std::uint8_t* image, const ConstantsBlockBytes& bytes)
{
    if (std::uint8_t* block = BlockOf(image))
        std::memcpy(block, bytes.data(), bytes.size());
}
