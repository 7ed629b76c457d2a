#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CConfigTreeBase;
class CDeviceConfig;

// The reserved range of extended CAN identifiers the display-module
// messages use, without the extended mark.
std::uint32_t GetReservedCanIdFirst();
std::uint32_t GetReservedCanIdLast();

// The channels the logger transmits to a display module running a Panel
// Studio layout, each at one of five rates, and the CAN bus they go on. The
// model reads the configuration's transmit table when it is built and writes
// it back only on WriteRssConfig. It points into the configuration's image,
// so it must not outlive the configuration.
class CPanelStudioChannels {
public:
    class CChannel {
    public:
        CChannel(std::int16_t channelId, std::int16_t rate) : m_channelId(channelId), m_rate(rate) {}
        std::int16_t GetChannelId() const { return m_channelId; }
        // Rate index 0 to 4 of the rate table: 1, 2, 5, 10 or 20 times a second.
        std::int16_t GetRate() const { return m_rate; }
        void SetRate(std::int16_t rate) { m_rate = rate; }

    private:
        std::int16_t m_channelId;
        std::int16_t m_rate;
    };

    explicit CPanelStudioChannels(CDeviceConfig& config);
    virtual ~CPanelStudioChannels();
    CPanelStudioChannels(const CPanelStudioChannels&) = delete;
    CPanelStudioChannels& operator=(const CPanelStudioChannels&) = delete;

    // Whether the stored table was read without damage when the model was built.
    bool IsRssConfigValid() const { return m_valid; }

    unsigned GetChannelCount() const { return static_cast<unsigned>(m_channels.size()); }
    CChannel* GetChannel(unsigned index) const { return m_channels.at(index).get(); }
    bool ContainsChannel(std::int16_t channelId) const;
    // The list position of the channel object; false when it is not listed.
    bool FindChannel(const CChannel* channel, unsigned& index) const;
    // Appends without looking for duplicates.
    CChannel* AddChannel(std::int16_t channelId, std::int16_t rate);
    // The channel leaves the list; it is deleted when the flag is set, else
    // the caller takes it over.
    void RemoveChannel(CChannel* channel, bool deleteIt);
    void RemoveChannelAt(unsigned index, bool deleteIt);
    void DeleteAllChannels();

    std::int16_t GetCanBus() const { return m_canBus; }
    void SetCanBus(std::int16_t canBus) { m_canBus = canBus; }
    // The checksum of the table last written or read.
    std::uint32_t GetCrc() const { return m_crc; }

    // Replaces the channels, bus and CRC with what the stored table holds;
    // false on damage, keeping the channels read before it.
    bool ReadRssConfig();
    // Rebuilds the stored table from the channels and the bus.
    void WriteRssConfig();

    // True, after telling the user, when a channel is listed twice.
    bool CheckDuplicateChannels() const;
    // True, after telling the user, when an extended base address of one of
    // the configuration's CAN templates lies in the reserved range on the
    // model's bus while the model has channels.
    bool CheckReservedRange() const;
    bool IsReservedCanId(std::int16_t canBus, std::uint32_t canId) const;

    // Writes the CAN database of the stored table to the file; true without
    // touching any file when the model has no channels.
    bool ExportDbcFile(const std::string& path) const;

    CDeviceConfig& GetConfig() const { return m_config; }
    // The stored table; null when the image has none.
    const std::uint8_t* GetRssConfig() const { return m_rssConfig; }

private:
    bool IsChannel32Bit(std::int16_t channelId) const;

    CDeviceConfig& m_config;
    const std::uint8_t* m_rssConfig = nullptr;
    std::unique_ptr<CConfigTreeBase> m_tree;
    std::vector<std::unique_ptr<CChannel>> m_channels;
    bool m_valid = false;
    std::int16_t m_canBus = 0;
    std::uint32_t m_crc = 0;
};
