#include "channels/references/image_sections.h"

std::string GetDisplayModeName(const std::uint8_t* displaySection, int mode, bool useStoredName)
{
    static const char* const kDefaultNames[image_sections::kDisplayModeCount] = {"RACE", "PRACTICE",
                                                                                 "WARMUP"};
    if (mode < 0 || mode >= image_sections::kDisplayModeCount)
        return std::string();
    if (useStoredName && displaySection != nullptr) {
        const std::uint8_t* field = displaySection + image_sections::kDisplayModeBytes * mode +
                                    image_sections::kDisplayModeNameOffset;
        std::string name;
        for (std::int32_t i = 0; i < image_sections::kDisplayModeNameBytes && field[i] != 0; ++i)
            name.push_back(static_cast<char>(field[i]));
        if (!name.empty())
            return name;
    }
    return kDefaultNames[mode];
}

bool GetExpanderConfigBlocks(const std::uint8_t* image, const std::uint8_t*& blocks)
{
    blocks = image != nullptr ? image + image_sections::kExpanderBlocks : nullptr;
    return true;
}
