/*
 * Keeps one device configuration as an image of kImageSize bytes, along with a root device, a
 * zero-sensor list, telemetry and math expressions. Both constructors make the root device and
 * call CreateParts before they fill the image, from defaults or from another document. The channel
 * description list reads the image buffer itself, so the bytes are overwritten in place and
 * ReportImageWrite accompanies the change. SetImage, StampImage and SetConfigName end by renewing
 * the stored CRC, so they leave it in step with the bytes.
 */
#pragma once

// The members of CDeviceConfigT. Only the file that instantiates the
// documents of the four device kinds includes it; everyone else uses the
// declarations of device_config_t.h.

#include "config/document/config_image.h"
#include "config/document/config_tree_factory.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "config/document/logging_layout.h"
#include "config/document/panel_studio_dbc.h"
#include "config/file/device_config_filer_t.h"
#include "config/records/math_expression_ext.h"
#include "config/telemetry/telemetry2_t.h"
#include "device/dash_logger_factories.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/quarn_device.h"
#include "device/singleton.h"
#include "maths/cfg_chan_desc_list_t.h"
#include "maths/compile_math_expressions.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

// The helper and the filer are created before the base and the members of this document exist, so
// their constructors must not use the document they are given.
template <class Dev>
CDeviceConfigT<Dev>::CDeviceConfigT()
    : CDeviceConfig(Dev::GetFamilyId(), COwnedPart<CDeviceConfigHelper>(new CDeviceConfigHelperT<Dev>(this)),
                    COwnedPart<CDeviceConfigFiler>(new CDeviceConfigFilerT<Dev>(this)))
{
    m_rootDevice = CSingleton<CQuarnDevicesFactory<Dev>>::Instance()->CreateMainDevice(this);
    CreateParts();
    // Has to follow CreateParts, which gives the image its bytes; before that the buffer is empty.
    InitNewImage();
}

// The copy makes its own root device and parts, and CreateParts points the helper and the filer at
// this document, not at other.
template <class Dev>
CDeviceConfigT<Dev>::CDeviceConfigT(const CDeviceConfigT& other) : CDeviceConfig(other)
{
    m_rootDevice = CSingleton<CQuarnDevicesFactory<Dev>>::Instance()->CreateMainDevice(this);
    CreateParts();
    CopyFromSameType(other);
}

template <class Dev>
CDeviceConfigT<Dev>::~CDeviceConfigT()
{
    m_image.clear();
    m_image.shrink_to_fit();
    m_zeroSensors.reset();
    m_telemetry.reset();
    m_mathExpressions.clear();
    // The document owns the root device through a plain pointer and releases it with Destroy, not
    // delete.
    if (m_rootDevice != nullptr)
        m_rootDevice->Destroy();
    m_rootDevice = nullptr;
}

// Sizes the image once. The later reads and writes at fixed offsets do not check the length, so
// the buffer must keep kImageSize bytes until the destructor.
template <class Dev>
void CDeviceConfigT<Dev>::CreateParts()
{
    m_image.assign(static_cast<std::size_t>(kImageSize), 0);
    ReportImageWrite();
    m_zeroSensors = std::make_unique<CZeroSensorPersistenceMgr>();
    m_telemetry = std::make_unique<CTelemetry2T<Dev>>(this);
    if (CDeviceConfigHelperT<Dev>* helper = GetHelperT())
        helper->SetDocument(this);
    if (CDeviceConfigFiler* filer = GetFiler())
        filer->SetDocument(this);
}

template <class Dev>
std::unique_ptr<CDeviceConfig> CDeviceConfigT<Dev>::Clone() const
{
    return std::make_unique<CDeviceConfigT<Dev>>(*this);
}

template <class Dev>
std::unique_ptr<CDeviceConfig> CDeviceConfigT<Dev>::CreateNew() const
{
    return std::make_unique<CDeviceConfigT<Dev>>();
}

// A document of another device kind passes on only its base part; the image, the zero sensors and
// the root device here stay as they were.
template <class Dev>
void CDeviceConfigT<Dev>::CopyFrom(const CDeviceConfig& other)
{
    CDeviceConfig::CopyFrom(other);
    if (const auto* same = dynamic_cast<const CDeviceConfigT<Dev>*>(&other))
        CopyFromSameType(*same);
}

template <class Dev>
bool CDeviceConfigT<Dev>::IsEqual(const CDeviceConfig& other) const
{
    const auto* same = dynamic_cast<const CDeviceConfigT<Dev>*>(&other);
    if (same == nullptr)
        return false;
    const bool images = m_image == same->m_image;
    const bool zeroSensors = *m_zeroSensors == *same->m_zeroSensors;
    // With one root device missing the pointer comparison gives false, with both missing it gives
    // true.
    const bool devices = m_rootDevice != nullptr && same->m_rootDevice != nullptr
                             ? m_rootDevice->IsEqual(same->m_rootDevice)
                             : m_rootDevice == same->m_rootDevice;
    return images && zeroSensors && devices;
}

template <class Dev>
std::int16_t CDeviceConfigT<Dev>::GetImageVersion() const
{
    return ReadImageInt16(m_image.data(), config_image::kVersionOffset);
}

// Takes only an image of exactly kImageSize bytes whose version, divided by ten, is the family's
// ConfigVersion. With a ConfigVersion of 12, versions 120 to 129 pass and are all stored as 120.
// The checks precede the first write, so a refused image leaves the document unchanged.
template <class Dev>
bool CDeviceConfigT<Dev>::SetImage(const std::uint8_t* data, std::int32_t size, std::int16_t version)
{
    const DEVICE_FAMILY_INFO* family = GetFamilyInfo();
    if (data == nullptr || size != kImageSize || family == nullptr || version / 10 != family->ConfigVersion)
        return false;
    ReportImageWrite();
    // memmove also copes with data that overlaps this document's own buffer.
    std::memmove(m_image.data(), data, static_cast<std::size_t>(kImageSize));
    std::memset(m_image.data() + config_image::kVolatileAreaOffset, 0, config_image::kVolatileAreaBytes);
    WriteImageInt16(m_image.data(), config_image::kVersionOffset, static_cast<std::int16_t>(family->ConfigVersion * 10));
    WriteImageInt16(m_image.data(), config_image::kFamilyOffset, static_cast<std::int16_t>(Dev::GetFamilyId()));
    // Computed after the clearing and the version and family words, so that it matches the final
    // bytes.
    SetImageCrc(ComputeImageCrc());
    return true;
}

// Zero means equal. The size is tested first: an image 4 bytes short returns 4, even for null
// data. Null data of the right size returns -1, and otherwise the result has the sign of memcmp.
template <class Dev>
std::int32_t CDeviceConfigT<Dev>::CompareImage(const std::uint8_t* data, std::int32_t size) const
{
    if (size != kImageSize)
        return kImageSize - size;
    if (data == nullptr)
        return -1;
    return std::memcmp(data, m_image.data(), static_cast<std::size_t>(kImageSize));
}

template <class Dev>
std::uint32_t CDeviceConfigT<Dev>::ComputeImageCrc() const
{
    return ComputeConfigImageCrc(m_image.data());
}

// Returns the CRC stored in the image, where ComputeImageCrc works it out from the current bytes.
template <class Dev>
std::uint32_t CDeviceConfigT<Dev>::GetImageCrc() const
{
    return ReadImageUInt32(m_image.data(), config_image::kCrcOffset);
}

template <class Dev>
void CDeviceConfigT<Dev>::SetImageCrc(std::uint32_t crc)
{
    ReportImageWrite();
    WriteImageUInt32(m_image.data(), config_image::kCrcOffset, crc);
}

template <class Dev>
void CDeviceConfigT<Dev>::StampImage(std::int32_t serial, std::uint32_t customisationCrc,
                                     std::int16_t customisationVersion, std::uint32_t customisationSize,
                                     std::int16_t extraWord)
{
    // UpdateImageCrc, at the end, reports the writes.
    StampConfigImageWords(m_image.data(), ReadSetInitialConfigSetting(), serial, customisationCrc,
                          customisationVersion, customisationSize, extraWord);
    // Works from the logging records each time, so stamping twice does not swap the load's halves
    // back: a load of 5 is stored as 0x00050000 both times. A layout that fails is left cleared
    // and the stamping goes on.
    if (GetHelper() != nullptr)
        StampLoggingMemoryLayout(m_image.data(), GetLogBlockDataSize());
    UpdateImageCrc();
}

template <class Dev>
void CDeviceConfigT<Dev>::UpdateImageCrc()
{
    ReportImageWrite();
    UpdateConfigImageCrc(m_image.data());
}

template <class Dev>
void CDeviceConfigT<Dev>::SetConfigName(const std::string& fileName)
{
    // UpdateImageCrc reports the write.
    StoreConfigName(m_image.data(), fileName);
    UpdateImageCrc();
}

template <class Dev>
bool CDeviceConfigT<Dev>::ExportDbcFile(const std::string& fileName)
{
    return GetPanelStudioDbcExporter().ExportDbcFile(*this, fileName);
}

template <class Dev>
void CDeviceConfigT<Dev>::AssignRootDevice(const IQuarnDevice* source)
{
    if (m_rootDevice == nullptr || source == nullptr)
        return;
    m_rootDevice->Assign(source);
    // Comes after Assign so that the device ends up tied to this document, whatever it took from
    // source.
    m_rootDevice->SetConfig(this);
}

// An existing list is kept, because it reads the live buffer and sees new bytes without being
// rebuilt.
template <class Dev>
void CDeviceConfigT<Dev>::BuildChanDescList()
{
    if (!HasChanDescList())
        SetChanDescList(MakeCfgChanDescList<Dev>(m_image.data(), m_image.size()));
}

template <class Dev>
bool CDeviceConfigT<Dev>::CreateConfigTree(std::unique_ptr<CConfigTreeBase>& tree, std::int32_t value)
{
    tree = MakeDeviceConfigTree<Dev>(this, value);
    return true;
}

template <class Dev>
void CDeviceConfigT<Dev>::SetMathExpressions(const ExpressionList& expressions)
{
    if (&expressions != &m_mathExpressions)
        m_mathExpressions = expressions;
}

// Stops at the first expression that fails. The code and messages are dropped after each one, so
// the caller learns only the outcome; an empty list gives true.
template <class Dev>
bool CDeviceConfigT<Dev>::CompileAllMathExpressions()
{
    for (CMathExpressionExt<Dev>& expression : m_mathExpressions) {
        std::vector<std::int16_t> code;
        std::list<std::string> messages;
        if (!CompileMathExpressions<Dev>(expression, this, code, messages))
            return false;
    }
    return true;
}

template <class Dev>
bool CDeviceConfigT<Dev>::ReloadTelemetry()
    requires std::same_as<Dev, Dev_WFT>
{
    if (!m_telemetry || !m_telemetry->LoadFromImage())
        return false;
    m_telemetry->SaveToImage();
    return true;
}

template <class Dev>
bool CDeviceConfigT<Dev>::WriteTelemetryDescription(const std::string& folder, const std::string& deviceVersion)
    requires std::same_as<Dev, Dev_WFT>
{
    using namespace w5_layout;
    // Proves at compile time that the clearing below stays inside the image.
    static_assert(kAreaOffset + kDigestOffset + kDigestSize <= static_cast<std::size_t>(kImageSize));
    ReportImageWrite();
    // Cleared before the channel test, so no old digest remains in a document without channels,
    // which counts as success.
    std::memset(m_image.data() + kAreaOffset + kDigestOffset, 0, kDigestSize);
    if (!m_telemetry || !m_telemetry->HasChannels())
        return true;
    return m_telemetry->WriteDescriptionXml(folder, deviceVersion);
}

// Null when there is no helper or it belongs to another device kind, so callers test the result.
template <class Dev>
CDeviceConfigHelperT<Dev>* CDeviceConfigT<Dev>::GetHelperT()
{
    return dynamic_cast<CDeviceConfigHelperT<Dev>*>(GetHelper());
}

template <class Dev>
void CDeviceConfigT<Dev>::CopyFromSameType(const CDeviceConfigT& other)
{
    if (&other == this)
        return;
    // Both hold the whole image: copied into the buffer the list reads,
    // which follows the new bytes.
    std::copy(other.m_image.begin(), other.m_image.end(), m_image.begin());
    ReportImageWrite();
    *m_zeroSensors = *other.m_zeroSensors;
    // Assigns into the device this document already owns; the two documents never share a root
    // pointer.
    if (m_rootDevice != nullptr && other.m_rootDevice != nullptr)
        m_rootDevice->Assign(other.m_rootDevice);
}

// Version and family come from the product's row, not from Dev. The version is stored times ten,
// the form SetImage divides again. Without a row the image keeps the zeros from CreateParts.
template <class Dev>
void CDeviceConfigT<Dev>::InitNewImage()
{
    const DEVICE_FAMILY_INFO* product = GetProductFamilyInfo();
    if (product == nullptr)
        return;
    ReportImageWrite();
    InitNewConfigImage(m_image.data(), product->ConfigVersion * 10, static_cast<std::int16_t>(product->FamilyIndex),
                       Dev::GetChannelMathsRecordCount());
}
