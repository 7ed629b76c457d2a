// One pass of the Simulate window's live session against the simulated
// logger over the in-process pipe: 1000 live slots read on the session's
// worker in two block reads (6000 bytes), then the sample handed to the
// "All" grid refreshing its 990 rows and to a common pane of 200 numeric
// displays. The ramp changes every value at
// every tick, so every Value cell is rewritten. The figure is the CPU time
// of one tick; the goal is at most 20 ms, a tenth of the 200 ms period.

#include "app/channels/kvr_channel_services.h"
#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_home.h"
#include "comms/dash_comms.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "online/simulate/form_simulate_by_function.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/numeric_display.h"
#include "tests/online/simulate/simulate_config.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kChannels = 990;
constexpr int kGauges = 200;
constexpr int kColumns = 10;

struct Environment {
    Environment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
    }

    BenchHome home;
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

void BM_UpdateTick(benchmark::State& state)
{
    KvrChannelWindowsScope channelServices;
    simtest::ConfigShape shape;
    shape.liveChannels = kChannels;
    simtest::SimConfig config(shape);
    simlogger::SimLogger logger(simtest::LoggerOptions(1000));
    std::uint32_t ticks = 1000;

    TFormSimulateByFunction window(nullptr);
    window.SetConfigReader([&](std::unique_ptr<CDeviceConfig>& read) {
        read = config.Document.Clone();
        return true;
    });
    window.DeviceAccess().SetCommsMaker([&](const std::set<eHALT_REASON>& tolerated) {
        auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
        transport->SetPause([&](int ms) { logger.AdvanceTime(ms); });
        return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
    });
    window.DeviceAccess().SetPause([&](int ms) { logger.AdvanceTime(ms); });
    window.SetTickClock([&] { return ticks; });
    window.SetKeyState([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
    window.resize(1000, 800);
    if (!window.ReadDeviceConfiguration()) {
        state.SkipWithError("the configuration was not read");
        return;
    }
    window.show();
    while (!window.Pane().Timer->isActive())
        QApplication::processEvents();
    window.Pane().Timer->setInterval(24 * 3600 * 1000);

    TFormGauges* pane = window.Pane().CommonPane();
    pane->Timer1->stop();
    for (int i = 0; i < kGauges; ++i) {
        auto* gauge = new TNumericDisplay(pane->OutputScrollBox->Client(), nullptr);
        gauge->setGeometry(10 + (i % kColumns) * 90, 10 + (i / kColumns) * 35, 80, 30);
        gauge->SetChannelId(static_cast<std::int16_t>(simtest::kFirstLive + i));
        gauge->show();
    }
    CLiveSession& session = window.Session();
    long long samples = 0;
    QObject::connect(&session, &CLiveSession::Sampled, [&samples] { ++samples; });
    // The first pass switches simulation on and hands out the slot table.
    logger.AdvanceTime(200);
    session.Poll();
    QCoreApplication::sendPostedEvents();
    samples = 0;

    for (auto _ : state) {
        logger.AdvanceTime(200);
        ticks += 200;
        session.Poll();
    }
    TFormChannelGrid* grid = window.Pane().ChannelGrid();
    const QString last = grid->StringGrid1->Cells(grid->GridColumn(3), 2);
    if (samples != static_cast<long long>(state.iterations()))
        state.SkipWithError("a pass published no sample");
    else if (last.isEmpty())
        state.SkipWithError("the samples did not reach the grid");
    else if (grid->Rows().size() != static_cast<std::size_t>(kChannels + 1))
        state.SkipWithError("the grid does not show every channel");
    QCoreApplication::sendPostedEvents();
    benchgoals::SetItems(state, 1);
}

// The read runs on the session's worker: the figure counts every thread.
BENCHMARK(BM_UpdateTick)->Arg(1000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Ends with main, before the static destructors, as the application must.
    const auto environment = std::make_unique<Environment>();
    benchgoals::GoalReporter reporter;
    benchgoals::Run(argc, argv, reporter);
    benchgoals::PrintGoal("CPU time of one pass of the Simulate window's live session, 1000 live slots (ms)",
                          reporter.NsPerItem("BM_UpdateTick", 1000) / 1e6, 20.0);
    return 0;
}
