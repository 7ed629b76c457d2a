/*
 * Copies the diagnostic log section out of a configuration image and back as one block, with
 * SectionOf deciding for both directions whether there is one.
 */
#include "config/records/diag_log_records.h"

#include "device/device_config.h"

#include <cstring>

namespace diag_log {

namespace {

const std::uint8_t* SectionOf(const CDeviceConfig* config)
{
    const std::uint8_t* block = nullptr;
    // An image too short for the whole section counts as having none, so the full-size copies
    // below are not attempted on it.
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(image_sections::kDiagnosticLogs + sizeof(DIAG_LOG_SECTION)))
        return nullptr;
    return GetDiagnosticLogSettings(config->GetConstImage(), block) ? block : nullptr;
}

} // namespace

DIAG_LOG_SECTION Read(CDeviceConfig* config)
{
    DIAG_LOG_SECTION section;
    std::memset(static_cast<void*>(&section), 0, sizeof section);
    if (const std::uint8_t* block = SectionOf(config))
        std::memcpy(static_cast<void*>(&section), block, sizeof section);
    return section;
}

bool Write(CDeviceConfig* config, const DIAG_LOG_SECTION& section)
{
    if (SectionOf(config) == nullptr)
        return false;
    config->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        // Looked up again in the writable image, because SectionOf yields only a const pointer.
        std::uint8_t* block = nullptr;
        GetDiagnosticLogSettings(image, block);
        std::memcpy(block, &section, sizeof section);
    });
    return true;
}

} // namespace diag_log
