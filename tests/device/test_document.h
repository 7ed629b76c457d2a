/*
 * Gives tests a document that holds its image in a vector and answers most other calls with zero,
 * null or no action. BuildChanDescList does real work: it counts the call and installs a new
 * reference list set over the image.
 */
#pragma once

#include "device/device_config.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pintest {

// A document over a zeroed image of the real size, with no helper and no
// filer; its reference list builder counts its calls.
class CTestDocument : public CDeviceConfig {
public:
    static constexpr std::int32_t kImageSize = 811352;

    explicit CTestDocument(std::int32_t familyIndex = 2);
    // Copies the base and the image bytes but not BuildCount, so a copy, and thus a Clone, counts
    // from 0 again.
    CTestDocument(const CTestDocument& other);

    std::unique_ptr<CDeviceConfig> Clone() const override;
    std::unique_ptr<CDeviceConfig> CreateNew() const override;
    // Compares identity, not content: a fresh Clone is not equal to its source.
    bool IsEqual(const CDeviceConfig& other) const override;
    std::uint8_t* GetWritableImage() override { return m_image.data(); }
    const std::uint8_t* GetImage() const override { return m_image.data(); }
    std::int32_t GetImageSize() const override { return kImageSize; }
    std::int16_t GetImageVersion() const override { return 0; }
    // Refuses any image; the bytes are changed through GetWritableImage instead.
    bool SetImage(const std::uint8_t*, std::int32_t, std::int16_t) override { return false; }
    std::int32_t CompareImage(const std::uint8_t*, std::int32_t) const override { return 0; }
    std::uint32_t ComputeImageCrc() const override { return 0; }
    std::uint32_t GetImageCrc() const override { return 0; }
    void SetImageCrc(std::uint32_t) override {}
    void StampImage(std::int32_t, std::uint32_t, std::int16_t, std::uint32_t, std::int16_t) override {}
    void UpdateImageCrc() override {}
    void SetConfigName(const std::string&) override {}
    bool ExportDbcFile(const std::string&) override { return true; }
    IQuarnDevice* GetRootDevice() override { return nullptr; }
    void AssignRootDevice(const IQuarnDevice*) override {}
    void BuildChanDescList() override;

    int BuildCount = 0;

private:
    std::vector<std::uint8_t> m_image;
};

} // namespace pintest
