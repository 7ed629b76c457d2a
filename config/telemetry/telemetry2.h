#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

class CBlobTable;
class ChannelList;
class CDeviceConfig;
struct CHANNEL_LIST_ENTRY;

// The second-generation (W5) telemetry setup of one configuration: 13 channel
// groups, the stored per-channel extras and the security record. The
// per-device class CTelemetry2T<Dev> reads and writes it in the image.
class CTelemetry2 {
public:
    static constexpr int kGroupCount = 13;
    static constexpr int kRateCount = 16;
    // Values per second by rate index; not sorted.
    static constexpr std::array<std::int16_t, kRateCount> kRates {
        1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 25, 250, 2500, 5000, 2000, 4000};
    // Highest rate the image accepts (index 6).
    static constexpr std::int16_t kMaxImageRate = 100;

    static constexpr std::int16_t kBeaconChannelId = 110;
    static constexpr std::array<std::int16_t, 3> kDistanceChannelIds {125, 7065, 7428};
    static constexpr std::array<std::int16_t, 2> kGpsLatitudeChannelIds {8112, 9126};
    static constexpr std::array<std::int16_t, 2> kGpsLongitudeChannelIds {8113, 9127};

    static constexpr std::int32_t kFilterNone = 0;
    static constexpr std::int32_t kFilterAverage = 16;
    static constexpr std::int32_t kFilterMinimum = 32;
    static constexpr std::int32_t kFilterMaximum = 48;

    // Security record layout.
    static constexpr std::size_t kSecurityRecordSize = 592;
    static constexpr std::size_t kCredentialTypeOffset = 0;
    static constexpr std::size_t kSecurityNameOffset = 1;
    static constexpr std::size_t kSecurityNameSize = 33;
    static constexpr std::size_t kPasswordDigestOffset = 34;
    static constexpr std::size_t kPasswordDigestSize = 16;
    static constexpr std::size_t kKeyFilePathOffset = 50;
    static constexpr std::size_t kKeyFilePathSize = 261;
    static constexpr std::size_t kKeyMaterialTextOffset = 311;
    static constexpr std::size_t kKeyMaterialTextSize = 257;
    static constexpr std::size_t kKeyOffset = 568;
    static constexpr std::size_t kKeySize = 16;
    static constexpr std::size_t kNonceOffset = 584;
    static constexpr std::size_t kNonceSize = 8;
    using SecurityRecord = std::array<std::uint8_t, kSecurityRecordSize>;
    using PasswordDigest = std::array<std::uint8_t, kPasswordDigestSize>;

    class CGroup;

    class CChannel {
    public:
        CChannel(std::int16_t channelId, std::int16_t rateIndex, bool connected);
        virtual ~CChannel() = default;
        CChannel(const CChannel&) = delete;
        CChannel& operator=(const CChannel&) = delete;

        std::int16_t GetChannelId() const { return m_channelId; }
        std::int16_t GetRateIndex() const { return m_rateIndex; }
        void SetRateIndex(std::int16_t rateIndex) { m_rateIndex = rateIndex; }
        bool IsConnected() const { return m_connected; }
        CGroup* GetGroup() const { return m_group; }
        void SetGroup(CGroup* group) { m_group = group; }
        std::int32_t GetListIndex() const { return m_listIndex; }
        void SetListIndex(std::int32_t index) { m_listIndex = index; }
        std::uint32_t GetOrder() const { return m_order; }
        void SetOrder(std::uint32_t order) { m_order = order; }
        std::int32_t GetFilter() const { return m_filter; }
        void SetFilter(std::int32_t filter) { m_filter = filter; }
        // The filter when enabled, else none.
        void EnableFilter(std::int32_t filter, bool enabled) { m_filter = enabled ? filter : kFilterNone; }
        std::uint8_t GetPhase() const { return m_phase; }
        void SetPhase(std::uint8_t phase) { m_phase = phase; }
        const std::string& GetAlias() const { return m_alias; }
        void SetAlias(const std::string& alias) { m_alias = alias; }
        std::int16_t GetDisplayUnit() const { return m_displayUnit; }
        void SetDisplayUnit(std::int16_t unit) { m_displayUnit = unit; }

        // "Average", "Minimum", "Maximum"; empty without a filter.
        std::string GetFilterName() const;
        // "(Avg)", "(Min)", "(Max)"; empty without a filter.
        std::string GetFilterSuffix() const;

    private:
        std::int16_t m_channelId;
        std::int16_t m_rateIndex;
        bool m_connected;
        CGroup* m_group = nullptr;
        std::int32_t m_listIndex = -1;
        std::uint32_t m_order = 0;
        std::int32_t m_filter = kFilterNone;
        std::uint8_t m_phase = 0;
        std::string m_alias;
        std::int16_t m_displayUnit = -1;
    };

    // Owns its channels.
    class CGroup {
    public:
        CGroup() = default;
        ~CGroup();
        CGroup(const CGroup&) = delete;
        CGroup& operator=(const CGroup&) = delete;

        // Takes ownership and makes this group the channel's owner.
        void AddChannel(CChannel* channel);
        // Nothing when the channel is not in the group.
        void RemoveChannel(CChannel* channel, bool deleteChannel);
        void RemoveAt(int index, bool deleteChannel);
        void Clear();
        int GetChannelCount() const { return static_cast<int>(m_channels.size()); }
        CChannel* GetChannel(int index) const { return m_channels[static_cast<std::size_t>(index)]; }
        bool ContainsChannelId(std::int16_t channelId) const;
        bool FindChannel(const CChannel* channel, int& index) const;
        void SortByOrder();
        std::int32_t GetListGroupId() const { return m_listGroupId; }
        void SetListGroupId(std::int32_t id) { m_listGroupId = id; }

    private:
        std::vector<CChannel*> m_channels;
        std::int32_t m_listGroupId = -1;
    };

    // Stored extras of one channel, matched to channels by position.
    struct CBlobChannelInfo {
        std::uint32_t Order = 0;
        std::string Alias;
        std::int16_t DisplayUnit = -1;
    };

    // Packet layout of one transmit cycle: key = group index x 10 + slot.
    struct CPacket {
        std::vector<int> ChannelIds; // description identifiers, with repeats
    };
    struct CGroupPacket {
        unsigned GroupIndex = 0;
        std::set<unsigned> Keys;
    };

    CTelemetry2();
    virtual ~CTelemetry2();
    CTelemetry2(const CTelemetry2&) = delete;
    CTelemetry2& operator=(const CTelemetry2&) = delete;

    // Per-device operations.
    virtual CChannel* CreateChannel(std::int16_t channelId, int groupIndex, std::int16_t rateIndex) = 0;
    virtual bool IsDistanceChannelMissing() = 0;
    virtual bool GetLinkSettings(std::int32_t& baudRate, double& bitsPerChar, bool& streaming) = 0;
    virtual bool LoadFromImage() = 0;
    virtual void SaveToImage() = 0;
    virtual bool WriteDescriptionXml(const std::string& folder, const std::string& deviceVersion) = 0;
    virtual CDeviceConfig* GetDeviceConfig() const = 0;
    virtual std::int16_t GetBeaconId() = 0;
    virtual bool Is32BitChannel(std::int16_t channelId) = 0;
    virtual void ConvertToFirstGeneration() = 0;
    virtual void ConvertFromFirstGeneration() = 0;
    virtual int GetMaxChannels() const = 0;

    // Groups and channels.
    CGroup& GetGroup(int index) { return m_groups[static_cast<std::size_t>(index)]; }
    const CGroup& GetGroup(int index) const { return m_groups[static_cast<std::size_t>(index)]; }
    bool FindGroupIndex(const CGroup* group, int& index) const;
    void ClearGroups();
    bool HasChannels() const;
    int GetChannelCount() const;
    // Groups 0..12 in order, at most GetMaxChannels, then by rate index, highest first.
    void CollectChannels(std::vector<CChannel*>& channels);
    // First channel, in collected order, with a later one of the same id and filter.
    CChannel* FindDuplicateChannel();
    void ResetListIds();
    static std::string GetGroupName(int index);

    // Rates.
    // Rate per second of an index; 0 outside 0..15.
    static std::int16_t GetRate(int rateIndex);
    // Valid in the image: 0..15 and at most 100 per second.
    static bool IsImageRateIndex(int rateIndex);
    static int FitRateIndex(int targetIndex, int startIndex);
    // The rate index a new channel gets: the requested one when the image
    // takes it, else the beacon's, a distance channel's or the dictionary's
    // default mapped into the rates the image takes (0 for an unlisted one).
    static std::int16_t ChooseRateIndex(std::int16_t channelId, std::int16_t rateIndex, const ChannelList* dictionary);
    // Link load in percent of the collected channels.
    double BuildPackets(std::int32_t baudRate, double bitsPerChar, bool streaming);
    // The slots (0..9) a channel of this rate index and phase is sent in.
    static std::vector<int> ChannelSlots(int rateIndex, int phase);

    // Channel kinds.
    static bool IsIntegerChannelId(std::int16_t channelId);
    static bool IsIntegerQuantity(std::int16_t dataType);
    static std::string GetChannelTypeName(const CHANNEL_LIST_ENTRY& entry);

    // Stored channel extras.
    const std::vector<CBlobChannelInfo>& GetChannelInfos() const { return m_channelInfos; }
    void AddChannelInfo(const CBlobChannelInfo& info) { m_channelInfos.push_back(info); }
    void ClearChannelInfo() { m_channelInfos.clear(); }
    void ReadChannelOrder(std::istream& stream, std::int32_t byteCount);
    void LoadChannelInfo(const CBlobTable& table);
    void SaveChannelInfo(CBlobTable& table) const;

    // Security.
    const SecurityRecord& GetSecurityRecord() const { return m_security; }
    std::int32_t GetSecurityVersion() const { return m_securityVersion; }
    bool HasSecurity() const { return !GetSecurityName().empty(); }
    std::uint8_t GetCredentialType() const { return m_security[kCredentialTypeOffset]; }
    std::string GetSecurityName() const;
    std::string GetKeyFilePath() const;
    std::string GetKeyMaterialText() const;
    const std::uint8_t* GetSecurityKey() const { return m_security.data() + kKeyOffset; }
    const std::uint8_t* GetSecurityNonce() const { return m_security.data() + kNonceOffset; }
    void SetSecurityName(const std::string& name);
    void SetPasswordDigest(const PasswordDigest& digest);
    void SetKeyFilePath(const std::string& path);
    void ClearSecurity();
    // Takes over another setup's record with the version it was read as.
    void CopySecurityFrom(const CTelemetry2& other);
    bool BuildSecurityKeys();
    bool ReadSecurity(std::int32_t version, std::istream& stream, std::int32_t bodySize);
    void WriteSecurity(std::ostream& stream, const std::string& tag) const;
    void WriteSecurityRecord(std::ostream& stream, const std::string& tag) const;

    // Asks before switching servers; true when switched.
    bool ConfirmServerChange(int server);

protected:
    // The group model to and from a W5 area, and the conversions between the
    // two telemetry generations over a whole image; the per-device class
    // passes its document's image.
    bool LoadGroupsFromArea(const std::uint8_t* area);
    void SaveGroupsToArea(std::uint8_t* area);
    void ConvertImageToFirstGeneration(std::uint8_t* image);
    void ConvertImageFromFirstGeneration(std::uint8_t* image);

private:
    std::array<CGroup, kGroupCount> m_groups;
    std::vector<CBlobChannelInfo> m_channelInfos;
    SecurityRecord m_security {};
    std::int32_t m_securityVersion = 0;
};

bool IsBeaconChannelId(std::int16_t channelId);
bool IsDistanceChannelId(std::int16_t channelId);
bool IsGpsLatitudeChannelId(std::int16_t channelId);
bool IsGpsLongitudeChannelId(std::int16_t channelId);
