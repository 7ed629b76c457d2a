#include "tests/online/simulate/simulate_test_support.h"

#include "calibration/calibration_model.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/references/image_sections.h"
#include "comms/dash_comms.h"
#include "comms/gateway_comms_protocol.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "config/document/config_image.h"
#include "config/image/image_build_layout.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace simtest {

namespace {

// A CAN record's channel list in mode 0: 256 entries of 30 bytes, each
// opening with the channel id and its live slot.
constexpr std::int32_t kCanRecordBytes = image_build::kCanTemplateBytes;
constexpr std::int32_t kCanListStart = 2;
constexpr std::int32_t kCanEntryBytes = 30;
constexpr std::int32_t kCanCount = 7686;

std::int32_t EntryOffset(int entry)
{
    return image_build::kCanTemplates + kCanRecordBytes * (entry / 256) + kCanListStart + kCanEntryBytes * (entry % 256);
}

// The pipe with a hook at each read.
class HookedPipe : public simlogger::SimPipeDriver {
public:
    HookedPipe(simlogger::SimLogger& logger, const std::function<void()>& hook, int timeoutMs)
        : SimPipeDriver(logger, timeoutMs), m_hook(hook)
    {
    }
    void Read(int count, std::uint8_t* buffer, int& received) override
    {
        if (m_hook)
            m_hook();
        SimPipeDriver::Read(count, buffer, received);
    }

private:
    const std::function<void()>& m_hook;
};

} // namespace

SimConfig::Installed::Installed()
{
    static const bool installed = [] {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        InstallCalibrationModel();
        return true;
    }();
    (void)installed;
}

SimConfig::SimConfig(const ConfigShape& shape)
{
    std::uint8_t* image = Document.GetImage();
    for (int i = 0; i < shape.liveChannels; ++i) {
        const auto id = static_cast<std::int16_t>(kFirstLive + i);
        AddChannel(id, "Live " + std::to_string(i));
        PutInSlot(id, kFirstLiveSlot + i);
    }
    AddChannel(kLapDistance, "Lap Distance", 3, 2);
    WriteImageInt16(image, image_sections::kSpeeds + 80, kLapDistance);
    WriteImageInt16(image, image_sections::kSpeeds + 82, kLapDistanceSlot);
    if (shape.beacon) {
        AddChannel(kBeacon, "Beacon", 22, 0);
        m_nextEntry = std::max(m_nextEntry, 256);
        PutInSlot(kBeacon, kBeaconSlot);
    }
    if (shape.constants) {
        AddChannel(300, "Constant", 22, 0);
        WriteImageInt16(image, image_sections::kConstants, 300);
        WriteImageInt16(image, image_sections::kConstants + 2, 6);
    }
    WriteImageInt16(image, image_sections::kLaps + 6, shape.beaconWaitSeconds);
    StoreConfigName(image, shape.name);
    Document.UpdateImageCrc();
    Document.ClearChanDescList();
}

void SimConfig::AddChannel(std::int16_t id, const std::string& name, std::int16_t dataType, std::int16_t units)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, "L" + std::to_string(id));
    entry.DataType = dataType;
    entry.Units = units;
    Document.GetChannelList()->AddChannel(entry);
}

void SimConfig::PutInSlot(std::int16_t id, int slot)
{
    const int entry = m_nextEntry++;
    std::uint8_t* image = Document.GetImage();
    const std::int32_t at = EntryOffset(entry);
    WriteImageInt16(image, at, id);
    WriteImageInt16(image, at + 2, static_cast<std::int16_t>(slot));
    // The record's item count: the entries in use from its first.
    const std::int32_t count = image_build::kCanTemplates + kCanRecordBytes * (entry / 256) + kCanListStart + kCanCount;
    WriteImageInt16(image, count, static_cast<std::int16_t>(entry % 256 + 1));
    Document.ClearChanDescList();
}

simlogger::SimLoggerOptions LoggerOptions(int liveSlots)
{
    simlogger::SimLoggerOptions options;
    options.liveSlots = liveSlots;
    options.liveRamp = true;
    // Each reconnect after a pulled cable leaves a handle open on the logger.
    options.handleCount = 16;
    return options;
}

SimulateRig::SimulateRig(const ConfigShape& shape, simlogger::SimLoggerOptions options)
    : Config(shape), Logger(options)
{
}

SimulateRig::~SimulateRig() = default;

void SimulateRig::Attach(TFormSimulateByFunction& window)
{
    window.SetConfigReader([this](std::unique_ptr<CDeviceConfig>& read) {
        ++ConfigReads;
        if (!ConfigReadable)
            return false;
        read = Config.Document.Clone();
        return true;
    });
    window.DeviceAccess().SetCommsMaker([this](const std::set<eHALT_REASON>& tolerated) {
        auto* pipe = new HookedPipe(Logger, OnPipeRead, PipeTimeoutMs);
        Pipe = pipe;
        ++PipesMade;
        auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(pipe, 3);
        transport->SetPause([this](int ms) { Logger.AdvanceTime(ms); });
        return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
    });
    window.DeviceAccess().SetPause([this](int ms) {
        if (OnWait)
            OnWait(ms);
        Logger.AdvanceTime(ms);
        Ticks += static_cast<std::uint32_t>(ms);
    });
    window.SetTickClock([this] { return Ticks; });
    window.SetKeyState([this] { return Keys; });
}

std::unique_ptr<TFormSimulateByFunction> SimulateRig::Make()
{
    auto window = std::make_unique<TFormSimulateByFunction>(nullptr);
    Attach(*window);
    return window;
}

std::unique_ptr<TFormSimulateByFunction> SimulateRig::Open()
{
    auto window = Make();
    EXPECT_TRUE(window->ReadDeviceConfiguration());
    window->show();
    EXPECT_TRUE(kvrtest::WaitFor([&] { return window->Timer->isActive(); }));
    // On, but the test ticks.
    window->Timer->setInterval(24 * 3600 * 1000);
    Logger.ClearRequests();
    return window;
}

void SimulateRig::Tick(TFormSimulateByFunction& window)
{
    Logger.AdvanceTime(200);
    Ticks += 200;
    window.UpdateTelemetry();
    QCoreApplication::sendPostedEvents();
}

std::uint16_t SimulateRig::ControlWord(std::uint32_t offset) const
{
    const simlogger::Bytes& area = const_cast<simlogger::SimLogger&>(Logger).Area(6);
    return static_cast<std::uint16_t>((area[offset] << 8) | area[offset + 1]);
}

std::vector<simlogger::RequestRecord> SimulateRig::RequestsTo(int area) const
{
    std::vector<simlogger::RequestRecord> found;
    for (const simlogger::RequestRecord& r : Logger.Requests()) {
        if ((r.command == gc_READ || r.command == gc_WRITE) && r.area == area)
            found.push_back(r);
    }
    return found;
}

int SimulateRig::Reads(int area) const
{
    int count = 0;
    for (const simlogger::RequestRecord& r : RequestsTo(area))
        count += r.command == gc_READ;
    return count;
}

int SimulateRig::Writes(int area, std::uint32_t offset) const
{
    int count = 0;
    for (const simlogger::RequestRecord& r : RequestsTo(area))
        count += r.command == gc_WRITE && r.offset == offset;
    return count;
}

std::vector<GridRow> GridRows(TFormSimulateByFunction& window)
{
    std::vector<GridRow> rows;
    TFormChannelGrid* grid = window.ChannelGrid();
    if (!grid)
        return rows;
    TStringGridOwnerDraw* cells = grid->StringGrid1;
    for (int row = cells->FixedRows(); row < cells->rowCount(); ++row)
        rows.push_back({cells->Cells(grid->GridColumn(1), row), cells->Cells(grid->GridColumn(2), row),
                        cells->Cells(grid->GridColumn(3), row)});
    return rows;
}

} // namespace simtest
