#pragma once

// The simulated logger for the configuration transfers: over the in-process
// pipe for a comms object of the test's own, or as the current connection
// (behind the USB-to-CAN interface) for what connects by itself.
#include "channels/dictionary/filer_messages.h"
#include "comms/dash_comms.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "comms/usb_gateway_driver.h"
#include "config/checks/details_records.h"
#include "config/document/device_config_t.h"
#include "foundation/progress.h"
#include "tests/comms/comms_test_support.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "workflow/config_send_recv.h"
#include "workflow/config_sender.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace transfertest {

using KvrDocument = CDeviceConfigT<Dev_WFT>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kImageSize = 811352;

// The channel dictionary is built with the first document; without a master
// file it would ask.
struct QuietChannelFiles {
    QuietChannelFiles() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    ~QuietChannelFiles() { SetFilerQuietMode(nullptr, nullptr); }
    QuietChannelFiles(const QuietChannelFiles&) = delete;
    QuietChannelFiles& operator=(const QuietChannelFiles&) = delete;
};

inline std::unique_ptr<CGatewayToLocalCommsProtocol> PipeTransport(simlogger::SimLogger& logger)
{
    auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
    transport->SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    return transport;
}

// What the logger holds in area 16 from the offset, swapped back to the
// PC's byte order.
inline Bytes Unswapped(simlogger::SimLogger& logger, std::uint32_t offset, std::uint32_t count)
{
    const Bytes& area = logger.Area(MemoryArea::Configuration);
    Bytes bytes(count);
    for (std::uint32_t i = 0; i < count; ++i)
        bytes[i] = area[offset + (i ^ 1u)];
    return bytes;
}

// Puts the document's image and block into the logger as a send leaves them.
inline void StoreSwapped(simlogger::SimLogger& logger, std::uint32_t offset, const Bytes& bytes)
{
    Bytes& area = logger.Area(MemoryArea::Configuration);
    for (std::uint32_t i = 0; i < bytes.size(); ++i)
        area[offset + (i ^ 1u)] = bytes[i];
}

// The display-module mode a customisation block stores: the 4-byte body
// behind the "COLMODE" block's 240-byte description, which names it.
template <class Block>
std::optional<bool> StoredDisplayMode(const Block& block)
{
    const std::string text(block.begin(), block.end());
    const std::size_t description = text.rfind("COLMODE");
    if (description == std::string::npos || description + 244 > text.size())
        return std::nullopt;
    return text.compare(description + 240, 4, std::string("\0\0\0\0", 4)) != 0;
}

// Records the operations a transfer reports, in order.
class RecordingProgress : public IProgress {
public:
    void BeginUpdate() override { ++Depth; }
    void EndUpdate() override { --Depth; }
    void SetTitle(const std::string& title) override { Title = title; }
    std::string GetTitle() override { return Title; }
    void SetOperation(const std::string& text) override { Operations.push_back(text); }
    void SetDetail(const std::string&) override {}
    void EnableCancel(bool) override {}
    void SetCancelCaption(const std::string&) override {}
    bool IsCancelled() override { return false; }
    void SetCancelled(bool) override {}
    void Reset() override { Position = 0; }
    void Finish() override
    {
        Position = 100;
        ++Finishes;
    }
    void SetPercent(int value) override { Position = value; }
    int GetPosition() override { return Position; }
    void BeginStage(int, int) override {}
    void StageStep(int) override {}

    std::string Title;
    std::vector<std::string> Operations;
    int Position = 0;
    int Finishes = 0;
    int Depth = 0;
};

// Venues with their six GPS pairs, for the coordinate table.
class VenueRecords : public IDetailsRecords {
public:
    VenueRecords() : m_previous(SetDetailsRecords(this)) {}
    ~VenueRecords() override { SetDetailsRecords(m_previous); }
    VenueRecords(const VenueRecords&) = delete;
    VenueRecords& operator=(const VenueRecords&) = delete;

    std::optional<Bytes> GetCurrentVehicleData() const override { return std::nullopt; }
    std::optional<Bytes> GetCurrentVenueData() const override { return std::nullopt; }
    std::vector<Bytes> GetVenueDataList() const override { return Venues; }
    CVehicle* FindVehicleByDashSerial(std::uint32_t) const override { return nullptr; }
    std::vector<Bytes> GetVehicleDataList() const override { return {}; }
    std::optional<Bytes> GetCurrentEventData() const override { return std::nullopt; }

    // A venue whose pairs are given as (latitude, longitude); the rest unused.
    void Add(const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs)
    {
        Bytes venue(4096, 0);
        for (std::size_t i = 0; i < pairs.size() && i < 6; ++i) {
            Put(venue, 2386 + 8 * i, pairs[i].first);
            Put(venue, 2386 + 8 * i + 4, pairs[i].second);
        }
        Venues.push_back(venue);
    }

    std::vector<Bytes> Venues;

private:
    static void Put(Bytes& bytes, std::size_t at, std::int32_t value)
    {
        const auto v = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    IDetailsRecords* m_previous;
};

// The logger behind the USB-to-CAN interface as the current connection,
// the transfers installed and their waits on the logger's clock.
struct ConnectedLogger {
    explicit ConnectedLogger(simlogger::SimLoggerOptions options = Options())
        : logger(options)
    {
        usb.Devices = {{"56536", "KVR Gateway", &logger}};
        connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
        SetTelemetryMetadataPathSource([] { return std::string(); });
        previousPause = SetConfigTransferPause([this](int ms) { logger.AdvanceTime(ms); });
    }
    ~ConnectedLogger()
    {
        SetConfigTransferPause(previousPause);
        CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary();
    }
    ConnectedLogger(const ConnectedLogger&) = delete;
    ConnectedLogger& operator=(const ConnectedLogger&) = delete;

    static simlogger::SimLoggerOptions Options()
    {
        simlogger::SimLoggerOptions options;
        options.usbToCan = true;
        options.serial = 760;
        return options;
    }

    simlogger::SimLogger logger;
    simlogger::FakeD2xx usb;
    kvrtest::InstalledConnections connections;
    std::function<void(int)> previousPause;
};

} // namespace transfertest
