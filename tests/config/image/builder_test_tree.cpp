/*
 * Builds the device trees and the patterned image that the image builder tests run on. Pins are
 * created on the heap, handed to the device's pins manager and returned by reference, so a test
 * can go on changing their settings until it builds. CPatternImage holds two buffers, the live
 * bytes and a snapshot, and finds stray writes by comparing them. LogChannel and SetCanTemplate
 * renew the snapshot, so both belong before the build; called later, they would hide what the
 * builder changed.
 */
#include "builder_test_tree.h"

#include "config/document/config_image.h"
#include "device/interface_id.h"

namespace ib = image_build;

namespace buildertest {

void CTestMode::WriteOutputRecord(std::span<std::uint8_t, 40> record) const
{
    WriteImageInt16(record.data(), 0, Marker);
    WriteImageInt16(record.data(), 20, Kind);
}

IPinsManager& PinsOf(IQuarnDevice& device) { return *InterfaceOf<IPinsManager>(&device); }
ISlaveDevicesMgr& SlavesOf(IQuarnDevice& device) { return *InterfaceOf<ISlaveDevicesMgr>(&device); }

CTestInputPin& AddInput(IQuarnDevice& device, std::int16_t channelId, std::uint16_t index)
{
    auto* pin = new CTestInputPin(&device, index);
    pin->ChannelId = channelId;
    PinsOf(device).AddPin(pin);
    return *pin;
}

CTestOutputPin& AddOutput(IQuarnDevice& device, std::uint16_t index)
{
    auto* pin = new CTestOutputPin(&device, index);
    PinsOf(device).AddPin(pin);
    return *pin;
}

CPatternImage::CPatternImage() : m_bytes(config_image::kImageSize)
{
    // Neighbouring bytes differ, so a stray write is likely to show: byte 0 is 0x5A, byte 1 is
    // 0x5A ^ (131 >> 3) = 0x4A.
    for (std::size_t i = 0; i < m_bytes.size(); ++i)
        m_bytes[i] = static_cast<std::uint8_t>(0x5A ^ (i * 131 >> 3));
    for (std::int32_t slot = 0; slot < ib::kCanTemplateCount; ++slot)
        SetCanTemplate(slot, 0, 0);
    SetInt16(ib::kNormalLogCount, 0);
    // Taken last. Until here the snapshot is empty, which keeps SetCanTemplate from copying the
    // whole buffer for each slot.
    m_original = m_bytes;
}

std::int16_t CPatternImage::Int16(std::int32_t offset) const { return ReadImageInt16(m_bytes.data(), offset); }

std::int32_t CPatternImage::Int32(std::int32_t offset) const
{
    return static_cast<std::int32_t>(ReadImageUInt32(m_bytes.data(), offset));
}

std::int32_t CPatternImage::DeviceInt32(std::int32_t offset) const
{
    // Unsigned halves keep a negative low word from sign-extending over the high one: 0xFFFF and
    // 0xFFFB join to 0xFFFFFFFB, which is -5.
    const auto high = static_cast<std::uint16_t>(Int16(offset));
    const auto low = static_cast<std::uint16_t>(Int16(offset + 2));
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) | low);
}

// Leaves the snapshot alone, so a write outside the builder's areas counts as a change.
void CPatternImage::SetInt16(std::int32_t offset, std::int16_t value) { WriteImageInt16(m_bytes.data(), offset, value); }

std::vector<std::int32_t> CPatternImage::ChangedOutsideAreas() const
{
    std::vector<std::int32_t> changed;
    for (std::int32_t i = 0; i < config_image::kImageSize; ++i) {
        const bool inOutputs = i >= ib::kOutputArea && i < ib::kOutputArea + ib::kOutputAreaBytes;
        const bool inBlocks = i >= ib::kDeviceBlockArea && i < ib::kDeviceBlockArea + ib::kDeviceBlockAreaBytes;
        if (!inOutputs && !inBlocks && m_bytes[i] != m_original[i])
            changed.push_back(i);
    }
    return changed;
}

bool CPatternImage::IsZero(std::int32_t offset, std::int32_t size) const
{
    for (std::int32_t i = offset; i < offset + size; ++i)
        if (m_bytes[i] != 0)
            return false;
    return true;
}

void CPatternImage::LogChannel(std::int16_t channelId, std::int16_t rateCode)
{
    // Appends without looking for the channel, so a channel logged twice has two entries.
    const std::int16_t count = Int16(ib::kNormalLogCount);
    const std::int32_t entry = ib::kNormalLogEntries + count * ib::kNormalLogEntryBytes;
    SetInt16(entry, channelId);
    SetInt16(entry + ib::kNormalLogRate, rateCode);
    SetInt16(ib::kNormalLogCount, static_cast<std::int16_t>(count + 1));
    m_original = m_bytes;
}

void CPatternImage::SetCanTemplate(std::int32_t slot, std::int16_t kind, std::int16_t baseAddress)
{
    const std::int32_t entry = ib::kCanTemplates + slot * ib::kCanTemplateBytes;
    SetInt16(entry, kind);
    SetInt16(entry + ib::kCanTemplateBaseAddress, baseAddress);
    if (!m_original.empty())
        m_original = m_bytes;
}

} // namespace buildertest
