/*
 * Ties a Simulate window to a cloned configuration and a simulated logger, and reads back what the
 * logger saw. AttachSession replaces the session's configuration reader, comms maker, pause and
 * tick clock with callbacks into the rig, so time moves only when a wait or a test moves it. Open
 * builds on Make and hands over a window whose timer is on but won't fire, with an empty request
 * log. The callbacks hold a pointer to the rig, so it must outlive the windows attached to it.
 */
#include "tests/online/simulate/simulate_test_support.h"

#include "channels/dictionary/channel_list_filer.h"
#include "comms/dash_comms.h"
#include "comms/gateway_comms_protocol.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "foundation/named_directories.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace simtest {

namespace {

// The pipe with a hook at each read.
class HookedPipe : public simlogger::SimPipeDriver {
public:
    HookedPipe(simlogger::SimLogger& logger, const std::function<void()>& hook, int timeoutMs)
        : SimPipeDriver(logger, timeoutMs), m_hook(hook)
    {
    }
    void Read(int count, std::uint8_t* buffer, int& received) override
    {
        // The hook runs before the read, so it sees the window in the state in which it waits for
        // the reply.
        if (m_hook)
            m_hook();
        SimPipeDriver::Read(count, buffer, received);
    }

private:
    // This is a reference to the rig's member, not a copy, so a hook set or cleared after the pipe
    // was made still takes effect. The rig must therefore outlive the pipe.
    const std::function<void()>& m_hook;
};

} // namespace

SimulateRig::SimulateRig(const ConfigShape& shape, simlogger::SimLoggerOptions options)
    : Config(shape), Logger(options)
{
    KeepSharedViewsInHome();
}

SimulateRig::~SimulateRig() = default;

void SimulateRig::AttachSession(CLiveSession& session)
{
    // The count goes up before the hook and the readability check, so refused reads are counted as
    // well.
    session.SetConfigReader([this](std::unique_ptr<CDeviceConfig>& read) {
        ++ConfigReads;
        if (OnConfigRead)
            OnConfigRead();
        if (!ConfigReadable)
            return false;
        // The window gets a clone, so its changes to the configuration don't reach the rig's
        // document.
        read = Config.Document.Clone();
        // As the program's reader gives it: with a dictionary of its own
        // that goes with it.
        auto* dictionary = new CChannelListFiler(Config.Document.GetChannelListFiler()->GetParent());
        dictionary->SetChannelList(Config.Document.GetChannelList());
        read->SetChannelListFiler(dictionary, true);
        return true;
    });
    session.Access().SetCommsMaker([this](const std::set<eHALT_REASON>& tolerated) {
        auto* pipe = new HookedPipe(Logger, OnPipeRead, PipeTimeoutMs);
        Pipe = pipe;
        ++PipesMade;
        auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(pipe, 3);
        // Pauses in the transport move only the logger's clock, while pauses of the session below
        // move the tick count as well.
        transport->SetPause([this](int ms) { Logger.AdvanceTime(ms); });
        return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
    });
    session.Access().SetPause([this](int ms) {
        if (OnWait)
            OnWait(ms);
        Logger.AdvanceTime(ms);
        Ticks += static_cast<std::uint32_t>(ms);
    });
    session.SetTickClock([this] { return Ticks; });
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
    EXPECT_TRUE(kvrtest::WaitFor([&] { return window->Pane().Timer->isActive(); }));
    // On, but the test ticks.
    window->Pane().Timer->setInterval(24 * 3600 * 1000);
    // Drops the requests made while opening, so that tests count only their own.
    Logger.ClearRequests();
    return window;
}

std::uint16_t SimulateRig::ControlWord(std::uint32_t offset) const
{
    const simlogger::Bytes& area = const_cast<simlogger::SimLogger&>(Logger).Area(6);
    // Words are stored high byte first: the bytes A2 and 34 give 0xA234.
    return static_cast<std::uint16_t>((area[offset] << 8) | area[offset + 1]);
}

std::vector<simlogger::RequestRecord> SimulateRig::RequestsTo(int area) const
{
    std::vector<simlogger::RequestRecord> found;
    for (const simlogger::RequestRecord& r : Logger.Requests()) {
        // The command is checked first, so other kinds of request never match on their area field.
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
    TFormChannelGrid* grid = window.Pane().ChannelGrid();
    // A window without a channel grid gives an empty list, not a failure.
    if (!grid)
        return rows;
    TStringGridOwnerDraw* cells = grid->StringGrid1;
    // Starting after the fixed rows leaves the headings out, so index 0 is the first channel.
    for (int row = cells->FixedRows(); row < cells->rowCount(); ++row)
        rows.push_back({cells->Cells(grid->GridColumn(1), row), cells->Cells(grid->GridColumn(2), row),
                        cells->Cells(grid->GridColumn(3), row)});
    return rows;
}

void KeepSharedViewsInHome()
{
    const QString folder = QDir::home().filePath(QStringLiteral("Shared Views"));
    QDir().mkpath(folder);
    // A failed assertion here marks the test as failed but returns only from this function, so the
    // rig's constructor carries on.
    ASSERT_TRUE(SetNamedDirectory(QuarnTelemetryViewFilesDir, UnicodeToAnsi(folder)));
}

} // namespace simtest
