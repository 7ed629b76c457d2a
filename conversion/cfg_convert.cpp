#include "conversion/cfg_convert.h"

#include <cstring>

bool CCfgConvertStep::Convert(std::uint8_t* newImage, std::int16_t storedVersion, const std::uint8_t* oldImage,
                              std::size_t oldSize)
{
    if (storedVersion / 10 != GetFromVersion())
        return false;
    if (newImage == nullptr || oldImage == nullptr || oldSize < static_cast<std::size_t>(m_oldSize))
        return false;
    std::memset(newImage, 0, static_cast<std::size_t>(GetImageSize()));
    CImageMover mover(std::span<std::uint8_t>(newImage, static_cast<std::size_t>(GetImageSize())),
                      std::span<const std::uint8_t>(oldImage, static_cast<std::size_t>(m_oldSize)));
    Build(mover);
    return true;
}
