#pragma once

#include "config/telemetry/telemetry2.h"
#include "config/tree/config_tree_base.h"
#include "device/dash_logger_traits.h"
#include "device/kvr/dev_wft.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

template <class Dev>
class CDeviceConfigT;

// Layout of the telemetry areas of the binary configuration image; the same
// for every device kind.
namespace w5_layout {
constexpr std::size_t kAreaOffset = 569000;
constexpr std::size_t kAreaSize = 7720;
constexpr std::size_t kDigestOffset = 0;
constexpr std::size_t kDigestSize = 16;
constexpr std::size_t kRevisionOffset = 16;
constexpr std::size_t kInitDelayOffset = 20;
constexpr std::size_t kTransmitDelayOffset = 22;
constexpr std::size_t kInitTextOffset = 24;
constexpr std::size_t kInitTextSize = 80;
constexpr std::size_t kPacketCountOffset = 104;
constexpr std::size_t kSecurityFlagOffset = 106;
constexpr std::size_t kKeyOffset = 108;
constexpr std::size_t kNonceOffset = 140;
constexpr std::size_t kTableOffset = 200;
constexpr std::size_t kTableSize = 7520;
constexpr std::size_t kPacketHeaderSize = 20;
constexpr std::size_t kChannelRecordSize = 8;
constexpr int kMaxPackets = 256;
constexpr int kMaxChannels = 300;
constexpr std::uint16_t kSecurityEnabled = 128;

// Value kinds of a channel record.
constexpr std::uint16_t kKindBeacon = 6;
constexpr std::uint16_t kKind32Bit = 5;
constexpr std::uint16_t kKind16Bit = 3;

constexpr std::size_t kFirstGenOffset = 567678;
constexpr std::size_t kFirstGenSize = 1322;
constexpr int kFirstGenEntries = 128;
constexpr std::size_t kFirstGenRealTimeOffset = 0;
constexpr std::size_t kFirstGenRealTimeCountOffset = 512;
constexpr std::size_t kFirstGenEndOfLapOffset = 514;
constexpr std::size_t kFirstGenEndOfLapCountOffset = 1026;
constexpr std::size_t kFirstGenInitTextOffset = 1032;
constexpr std::size_t kFirstGenInitDelayOffset = 1116;
constexpr std::size_t kFirstGenTransmitDelayOffset = 1118;
constexpr std::size_t kFirstGenMarkerOffset = 1122;

constexpr std::size_t kLapTimeNumberOffset = 656612;
constexpr std::size_t kBeaconIdOffset = 4;
} // namespace w5_layout

// The telemetry setup of one configuration document: creates channels with
// the configuration's rates and flags, reads and writes the W5 area of the
// image and writes the telemetry description.
template <class Dev>
class CTelemetry2T : public CTelemetry2 {
public:
    explicit CTelemetry2T(CDeviceConfigT<Dev>* config);
    ~CTelemetry2T() override;

    CChannel* CreateChannel(std::int16_t channelId, int groupIndex, std::int16_t rateIndex) override;
    bool IsDistanceChannelMissing() override;
    bool GetLinkSettings(std::int32_t& baudRate, double& bitsPerChar, bool& streaming) override;
    // False for a table whose counts do not fit; the channels read before the
    // fault stay.
    bool LoadFromImage() override;
    void SaveToImage() override;
    bool WriteDescriptionXml(const std::string& folder, const std::string& deviceVersion) override;
    CDeviceConfig* GetDeviceConfig() const override;
    std::int16_t GetBeaconId() override;
    bool Is32BitChannel(std::int16_t channelId) override;
    void ConvertToFirstGeneration() override;
    void ConvertFromFirstGeneration() override;
    int GetMaxChannels() const override { return w5_layout::kMaxChannels; }

    CDeviceConfigT<Dev>* GetDocument() const { return m_config; }
    // The W5 area of the document's image.
    std::uint8_t* GetW5Area() const;

private:
    std::uint16_t RecordKind(std::int16_t channelId);

    CDeviceConfigT<Dev>* m_config; // not owned
    std::unique_ptr<CConfigTreeBase> m_tree;
};

// Made once, in the configuration library.
extern template class CTelemetry2T<Dev_WFT>;
extern template class CTelemetry2T<Dev_RQV3>;
extern template class CTelemetry2T<Dev_NQV3>;
extern template class CTelemetry2T<Dev_HQV3>;
