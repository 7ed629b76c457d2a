#pragma once

// A Simulate window over the configuration and logger of simulate_config.h,
// with its clock and keyboard in the test's hands.

#include "app/channels/kvr_channel_services.h"
#include "comms/command_words.h"
#include "comms/dash_comms.h"
#include "tests/online/simulate/simulate_config.h"
#include "online/simulate/form_simulate_by_function.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <QCoreApplication>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace simtest {

// The window's collaborators: the document's copy, comms over the pipe
// (each new pipe remembered), waits that advance the logger's clock, a tick
// count the test moves, no keys held.
class SimulateRig {
public:
    SimulateRig(const ConfigShape& shape = {}, simlogger::SimLoggerOptions options = LoggerOptions());
    ~SimulateRig();

private:
    // The channel picker reaches the document through the program's services.
    KvrChannelWindowsScope m_channelServices;

public:
    SimConfig Config;
    simlogger::SimLogger Logger;
    std::uint32_t Ticks = 1000;
    Qt::KeyboardModifiers Keys = Qt::NoModifier;
    simlogger::SimPipeDriver* Pipe = nullptr;
    int PipesMade = 0;
    bool ConfigReadable = true;
    int ConfigReads = 0;
    // Called as each configuration read begins, as the read's progress
    // window lets the window's views work.
    std::function<void()> OnConfigRead;
    // Called at every wait of the window, before the clock moves on.
    std::function<void(int ms)> OnWait;
    // Called as each read of the pipe begins, as a transport that pumps
    // events while it waits would.
    std::function<void()> OnPipeRead;
    // How long a read of the pipe waits for its reply.
    int PipeTimeoutMs = 500;

    // Makes the window with the rig's collaborators.
    std::unique_ptr<TFormSimulateByFunction> Make();
    // Makes it, reads the configuration, shows it and waits for its timer,
    // which then stays on without ticking: tests tick with Tick().
    std::unique_ptr<TFormSimulateByFunction> Open();
    // One update pass, with the posted messages delivered.
    template <class Window>
    void Tick(Window& window)
    {
        Logger.AdvanceTime(200);
        Ticks += 200;
        window.UpdateTelemetry();
        QCoreApplication::sendPostedEvents();
    }
    // The Simulate or the Monitor Channels window.
    template <class Window>
    void Attach(Window& window)
    {
        AttachSession(window.Session());
        window.SetKeyState([this] { return Keys; });
    }
    void AttachSession(CLiveSession& session);

    // Area 6 words and the requests the logger saw.
    std::uint16_t ControlWord(std::uint32_t offset) const;
    int Reads(int area) const;
    int Writes(int area, std::uint32_t offset) const;
    std::vector<simlogger::RequestRecord> RequestsTo(int area) const;
};

// The text of a grid row's cells: name, data type, value.
struct GridRow {
    QString Name;
    QString DataType;
    QString Value;
};
std::vector<GridRow> GridRows(TFormSimulateByFunction& window);

// The shared views folder (the common pane's file) beside the program is one
// for every test process; each process keeps it in its own home instead.
void KeepSharedViewsInHome();

} // namespace simtest
