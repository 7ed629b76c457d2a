#pragma once

#include "config/document/config_image.h"
#include "config/document/device_tree_utils.h"
#include "config/document/zero_sensors.h"
#include "config/records/math_expression_ext.h"
#include "config/tree/config_tree_base.h"
#include "device/dash_logger_traits.h"
#include "device/device_config.h"
#include "device/kvr/dev_wft.h"
#include "foundation/device_family.h"

#include <concepts>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class IInputPin;
class IQuarnDevice;
template <class Dev>
class CTelemetry2T;
template <class Dev>
class CDeviceConfigHelperT;

// The configuration document of one device kind: the binary configuration
// image sent to the device, the device tree under its root device, the
// zero-sensor groups, the advanced maths expressions and the telemetry
// setup. Setup windows edit the image in place through the section
// accessors; the device tree, the maths and the telemetry are written into
// the image before a send.
template <class Dev>
class CDeviceConfigT : public CDeviceConfig {
public:
    static constexpr std::int32_t kImageSize = config_image::kImageSize;
    using ExpressionList = MathExpressionExtList<Dev>;

    // A new document with a default device tree and the defaults of a new image.
    CDeviceConfigT();
    // Image, zero-sensor groups and device tree of the other; the maths list
    // is not copied.
    CDeviceConfigT(const CDeviceConfigT& other);
    ~CDeviceConfigT() override;

    std::unique_ptr<CDeviceConfig> Clone() const override;
    std::unique_ptr<CDeviceConfig> CreateNew() const override;
    void CopyFrom(const CDeviceConfig& other) override;
    bool IsEqual(const CDeviceConfig& other) const override;
    const std::uint8_t* GetImage() const override { return m_image.data(); }
    std::int32_t GetImageSize() const override { return kImageSize; }
    std::int16_t GetImageVersion() const override;
    // Takes an image of the current size and of this family's version; false,
    // with the image unchanged, otherwise.
    bool SetImage(const std::uint8_t* data, std::int32_t size, std::int16_t version) override;
    std::int32_t CompareImage(const std::uint8_t* data, std::int32_t size) const override;
    std::uint32_t ComputeImageCrc() const override;
    std::uint32_t GetImageCrc() const override;
    void SetImageCrc(std::uint32_t crc) override;
    // Run just before a send: initial-configuration and serial words, the
    // customisation block's figures and the logging memory layout.
    void StampImage(std::int32_t serial, std::uint32_t customisationCrc, std::int16_t customisationVersion,
                    std::uint32_t customisationSize, std::int16_t extraWord) override;
    void UpdateImageCrc() override;
    // Stores the file's title as the configuration name and renews the CRC.
    void SetConfigName(const std::string& fileName) override;
    bool ExportDbcFile(const std::string& fileName) override;
    IQuarnDevice* GetRootDevice() override { return m_rootDevice; }
    const IQuarnDevice* GetRootDevice() const { return m_rootDevice; }
    void AssignRootDevice(const IQuarnDevice* source) override;
    void BuildChanDescList() override;
    // A new configuration tree of this document; the caller owns it.
    bool CreateConfigTree(std::unique_ptr<CConfigTreeBase>& tree, std::int32_t value) override;

    CZeroSensorPersistenceMgr* GetZeroSensors() const { return m_zeroSensors.get(); }
    CTelemetry2T<Dev>* GetTelemetry() const { return m_telemetry.get(); }
    // KVR logger only. Rebuilds the telemetry groups from the image and
    // writes them back; false, with the image untouched, when they do not load.
    bool ReloadTelemetry()
        requires std::same_as<Dev, Dev_WFT>;
    // Clears the description stamp (the first 16 bytes of the W5 area), then
    // writes the telemetry description when there are telemetry channels;
    // true without channels.
    bool WriteTelemetryDescription(const std::string& folder, const std::string& deviceVersion)
        requires std::same_as<Dev, Dev_WFT>;
    ExpressionList& GetMathExpressions() { return m_mathExpressions; }
    const ExpressionList& GetMathExpressions() const { return m_mathExpressions; }
    // Replaces the list by a copy of expressions, in order.
    void SetMathExpressions(const ExpressionList& expressions);
    // False at the first expression that does not compile.
    bool CompileAllMathExpressions();
    // The document's helper with its device kind.
    CDeviceConfigHelperT<Dev>* GetHelperT();

    void CopyFromSameType(const CDeviceConfigT& other);
    void InitNewImage();

    // Section accessors over an image: section points at the section's
    // start; false, with section null, without an image. Writers pass the
    // bytes their write handle lends, readers the const image.
#define KVR_DOCUMENT_SECTION(name, offset)                                                                   \
    static bool name(std::span<std::uint8_t> image, std::uint8_t*& section)                               \
    {                                                                                                      \
        return Section(image.data(), offset, section);                                                     \
    }                                                                                                      \
    static bool name(const std::uint8_t* image, const std::uint8_t*& section)                             \
    {                                                                                                      \
        return Section(image, offset, section);                                                            \
    }
    KVR_DOCUMENT_SECTION(GetConfigImage, 0)
    KVR_DOCUMENT_SECTION(GetCommsSettings, config_image::kCommsOffset)
    KVR_DOCUMENT_SECTION(GetDisplaySettings, config_image::kDisplayOffset)
    KVR_DOCUMENT_SECTION(GetLoggingSettings, config_image::kLoggingOffset)
    KVR_DOCUMENT_SECTION(GetLapGainLossSettings, config_image::kLapGainLossOffset)
    KVR_DOCUMENT_SECTION(GetChannelMathsSettings, config_image::kChannelMathsOffset)
#undef KVR_DOCUMENT_SECTION

protected:
    std::uint8_t* GetWritableImage() override { return m_image.data(); }

private:
    void CreateParts();
    template <class Byte>
    static bool Section(Byte* image, std::int32_t offset, Byte*& section)
    {
        section = image != nullptr ? image + offset : nullptr;
        return image != nullptr;
    }

    std::vector<std::uint8_t> m_image;
    IQuarnDevice* m_rootDevice = nullptr; // owned; released through Destroy
    std::unique_ptr<CZeroSensorPersistenceMgr> m_zeroSensors;
    std::unique_ptr<CTelemetry2T<Dev>> m_telemetry;
    ExpressionList m_mathExpressions;
};

// The documents of the four device kinds are made once, in the configuration
// library (device_config_t_impl.h holds the members).
extern template class CDeviceConfigT<Dev_WFT>;
extern template class CDeviceConfigT<Dev_RQV3>;
extern template class CDeviceConfigT<Dev_NQV3>;
extern template class CDeviceConfigT<Dev_HQV3>;
