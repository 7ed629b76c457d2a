#pragma once

#include "config/telemetry/telemetry2.h"
#include "config/telemetry/telemetry_services.h"
#include "config/telemetry/w5_layout.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace telemetrytest {

// The model over a W5 area and image of its own: channels are created as
// asked, the 32-bit channels are a set, the link is scripted.
class CTestTelemetry : public CTelemetry2 {
public:
    CTestTelemetry() : Image(kImageSize, 0) {}

    CChannel* CreateChannel(std::int16_t channelId, int groupIndex, std::int16_t rateIndex) override
    {
        // The rate passes through ChooseRateIndex first, so a channel may not get the rate asked
        // for. Tests set filter or alias through the returned pointer and do not delete it.
        auto* channel = new CChannel(channelId, ChooseRateIndex(channelId, rateIndex, Dictionary), true);
        GetGroup(groupIndex).AddChannel(channel);
        return channel;
    }
    bool IsDistanceChannelMissing() override { return false; }
    bool GetLinkSettings(std::int32_t& baudRate, double& bitsPerChar, bool& streaming) override
    {
        // A baud rate of 0 stands for no link, and the three outputs then stay untouched.
        if (LinkBaud == 0)
            return false;
        baudRate = LinkBaud;
        bitsPerChar = LinkBits;
        streaming = LinkStreaming;
        return true;
    }
    bool LoadFromImage() override { return LoadGroupsFromArea(Area()); }
    void SaveToImage() override { SaveGroupsToArea(Area()); }
    bool WriteDescriptionXml(const std::string&, const std::string&) override { return false; }
    CDeviceConfig* GetDeviceConfig() const override { return nullptr; }
    std::int16_t GetBeaconId() override { return BeaconId; }
    bool Is32BitChannel(std::int16_t channelId) override { return Wide.count(channelId) != 0; }
    void ConvertToFirstGeneration() override
    {
        ++ToFirst;
        // Takes the start of the image and not the area, because a conversion reads one of the two
        // blocks and clears it while filling the other.
        ConvertImageToFirstGeneration(ImageStart());
    }
    void ConvertFromFirstGeneration() override
    {
        ++FromFirst;
        ConvertImageFromFirstGeneration(ImageStart());
    }
    int GetMaxChannels() const override { return MaxChannels; }

    std::uint8_t* ImageStart() { return Image.data(); }
    // The pointer leads into Image, so resizing that vector would leave pointers obtained earlier
    // dangling.
    std::uint8_t* Area() { return ImageStart() + w5_layout::kAreaOffset; }
    std::uint8_t* FirstGen() { return ImageStart() + w5_layout::kFirstGenOffset; }

    static constexpr std::size_t kImageSize = 811352;

    std::vector<std::uint8_t> Image;
    const ChannelList* Dictionary = nullptr;
    // Ids that count as 32-bit channels. Fill it before saving, since the answer affects the
    // stored record.
    std::set<std::int16_t> Wide;
    std::int16_t BeaconId = 0;
    int MaxChannels = 300;
    std::int32_t LinkBaud = 0;
    double LinkBits = 10;
    bool LinkStreaming = false;
    int ToFirst = 0;
    int FromFirst = 0;
};

// Device types answered from two sets while it lives.
class CScriptedDeviceTypes : public ITelemetryDeviceTypes {
public:
    // The sets are declared ahead of m_previous and so are filled before this object is installed.
    CScriptedDeviceTypes(std::set<std::uint16_t> serial, std::set<std::uint16_t> can)
        : m_serial(std::move(serial)), m_can(std::move(can)), m_previous(SetTelemetryDeviceTypes(this))
    {
    }
    ~CScriptedDeviceTypes() override { SetTelemetryDeviceTypes(m_previous); }
    bool IsTelemetrySerialType(std::uint16_t type) const override { return m_serial.count(type) != 0; }
    bool IsAsyncExpanderCanType(std::uint16_t type) const override { return m_can.count(type) != 0; }

private:
    std::set<std::uint16_t> m_serial;
    std::set<std::uint16_t> m_can;
    // The source that was active before. It is not owned and must outlive this object.
    ITelemetryDeviceTypes* m_previous;
};

// Venue, vehicle and event answered while it lives; none unless set.
class CScriptedDetails : public ITelemetryEventDetails {
public:
    CScriptedDetails() : m_previous(SetTelemetryEventDetails(this)) {}
    ~CScriptedDetails() override { SetTelemetryEventDetails(m_previous); }
    std::optional<TelemetryVenueDetails> GetCurrentVenue() const override { return Venue; }
    std::optional<TelemetryEventDetails> GetCurrentEvent() const override { return Event; }
    // The serial number is ignored: whichever dash is asked for, the answer is Vehicle.
    std::optional<TelemetryVehicleDetails> FindVehicleByDashSerial(std::uint16_t) const override { return Vehicle; }

    std::optional<TelemetryVenueDetails> Venue;
    std::optional<TelemetryEventDetails> Event;
    std::optional<TelemetryVehicleDetails> Vehicle;

private:
    ITelemetryEventDetails* m_previous;
};

} // namespace telemetrytest
