#pragma once

#include "channels/references/cfg_chan_desc_list.h"
#include "channels/references/image_write_handle.h"
#include "config/telemetry/telemetry2.h"
#include "config/telemetry/w5_layout.h"
#include "config/tree/config_tree_base.h"
#include "device/dash_logger_traits.h"
#include "device/kvr/dev_wft.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

template <class Dev>
class CDeviceConfigT;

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
    // The W5 area of the document's image, to read.
    const std::uint8_t* GetW5Area() const;
    // The W5 area in the bytes of a handle on the document's image.
    static std::uint8_t* GetW5Area(std::span<std::uint8_t> image);

private:
    CDeviceConfigT<Dev>* m_config; // not owned
    std::unique_ptr<CConfigTreeBase> m_tree;
    // While the channels are read from the image: one index answers whether
    // each is available.
    CCfgChanDescList::CLookupBatch* m_lookups = nullptr;
};

// Made once, in the configuration library.
extern template class CTelemetry2T<Dev_WFT>;
extern template class CTelemetry2T<Dev_RQV3>;
extern template class CTelemetry2T<Dev_NQV3>;
extern template class CTelemetry2T<Dev_HQV3>;
