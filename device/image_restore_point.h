#pragma once

#include "device/device_config.h"

#include <cstdint>
#include <cstring>
#include <vector>

// The document's whole image as it was before a window's OK wrote to it. The
// channel limit check that may refuse the close also writes channel indices
// into the image, so a refusal puts all of it back, not just the section.
class CImageRestorePoint {
public:
    // Not owned; null keeps nothing.
    explicit CImageRestorePoint(CDeviceConfig* config) : m_config(config)
    {
        if (m_config == nullptr || m_config->GetConstImage() == nullptr)
            return;
        const std::uint8_t* image = m_config->GetConstImage();
        m_image.assign(image, image + m_config->GetImageSize());
        m_crc = m_config->GetImageCrc();
    }

    void Restore()
    {
        if (m_config == nullptr || m_image.empty() || m_config->GetConstImage() == nullptr)
            return;
        m_config->WriteImage().Write(0, m_image);
        m_config->SetImageCrc(m_crc);
    }

private:
    CDeviceConfig* m_config;
    std::vector<std::uint8_t> m_image;
    std::uint32_t m_crc = 0;
};
