// One repaint tick of a gauge window holding 50 gauges, offscreen: numeric
// displays alone, and a mix of numeric displays, bars, dials, compasses,
// steering wheels, status lights, X-Y graphs, logos, numeric lists and chart
// recorders (four traces over a full history of 4000 samples) at the
// sizes the Add commands give them. Before each tick every gauge gets
// a new value through the window's value message, and the repaints the tick
// asks for are carried out at once. The figure is the CPU time of one tick;
// the goal is at most 10 ms, a fifth of the 50 ms between ticks.

#include "app/controls/graph_interaction.h"
#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_home.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/listed_category.h"
#include "telemetry/gauges/bar_gauge.h"
#include "telemetry/gauges/chart_recorder.h"
#include "telemetry/gauges/compass_gauge.h"
#include "telemetry/gauges/dial_gauge.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/logo_display.h"
#include "telemetry/gauges/numeric_display.h"
#include "telemetry/gauges/numeric_list.h"
#include "telemetry/gauges/steering_wheel.h"
#include "telemetry/gauges/warning_light.h"
#include "telemetry/gauges/xy_graph.h"
#include "telemetry/warning_messages.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kColumns = 5;
constexpr std::int16_t kFirstChannel = 100;
constexpr int kMixedKinds = 10;

struct Environment {
    Environment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
        ListedCategory category;
        category.Id = 1;
        category.ParentId = -1;
        category.Order = 1;
        category.Name = "Live";
        filer.GetChannelList()->InsertCategory(category);
        // Speeds in km/h with one decimal: the common case of a formatted value.
        for (int i = 0; i < 1000; ++i) {
            CHANNEL_LIST_ENTRY entry;
            entry.Id = static_cast<std::int16_t>(kFirstChannel + i);
            SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Speed " + std::to_string(i));
            entry.DataType = 4;
            entry.Units = 2;
            entry.DecimalExponent = -1;
            entry.CategoryIds[0] = 1;
            filer.GetChannelList()->AddChannel(entry);
        }
        SetChannelListFiler(&filer);
    }

    BenchHome home;
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    CChannelListFiler filer{nullptr};
};


class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
    long long Paints = 0;
};

// A chart of four traces on the gauge's channel and the three after it,
// its history already full: 4000 samples a millisecond apart, all in view.
TTelemetryGauge* MakeChart(int index, int count, QWidget* parent)
{
    auto* chart = new TChartRecorder2(parent, nullptr);
    chart->resize(280, 240);
    chart->SetChannelId(static_cast<std::int16_t>(kFirstChannel + index));
    for (int extra = 0; extra < 3; ++extra)
        chart->SetExtraChannelId(extra, static_cast<std::int16_t>(kFirstChannel + (index + extra + 1) % count));
    for (std::uint32_t stamp = 0; stamp < 4000; ++stamp) {
        for (ExtraChannelValue& value : chart->GetExtraChannelRequests()) {
            value.Value = static_cast<std::int32_t>(stamp % 500);
            value.Valid = true;
        }
        chart->SetValue(stamp, static_cast<std::int32_t>(stamp % 900), 0);
    }
    return chart;
}

// The logo and the numeric list take no values, so no tick repaints them.
bool TakesValues(int index, bool mixed)
{
    return !mixed || (index % kMixedKinds != 7 && index % kMixedKinds != 8);
}

// A gauge of the mix, each kind in turn, or numeric displays alone.
TTelemetryGauge* MakeGauge(int index, int count, bool mixed, QWidget* parent)
{
    const std::int16_t channel = static_cast<std::int16_t>(kFirstChannel + index);
    TTelemetryGauge* gauge = nullptr;
    switch (mixed ? index % kMixedKinds : 0) {
    case 9:
        return MakeChart(index, count, parent);
    case 1:
        gauge = new TBarGauge2(parent, nullptr);
        gauge->resize(140, 60);
        break;
    case 2:
        gauge = new TDialGauge2(parent, nullptr);
        gauge->resize(280, 280);
        break;
    case 3:
        gauge = new TCompass(parent, nullptr);
        gauge->resize(280, 280);
        break;
    case 4:
        gauge = new TSteeringWheel(parent, nullptr);
        gauge->resize(280, 280);
        break;
    case 5: {
        auto* light = new TWarningLight(parent, nullptr);
        light->resize(120, 30);
        light->SetText("Limit");
        // Bit 0 of the values flips at every tick, the first one included.
        light->SetValue(0, index, 0);
        gauge = light;
        break;
    }
    case 6: {
        auto* graph = new TXYGraph(parent, nullptr);
        graph->resize(280, 120);
        graph->SetSecondChannelId(channel);
        graph->SetXMaxValue(900);
        graph->SetYMaxValue(900);
        gauge = graph;
        break;
    }
    case 7:
        gauge = new TLogoDisplay(parent, nullptr);
        gauge->resize(240, 120);
        break;
    case 8:
        gauge = new TNumericList(parent, nullptr);
        gauge->resize(240, 240);
        break;
    default: {
        auto* display = new TNumericDisplay(parent, nullptr);
        display->resize(120, 30);
        display->SetChannelId(channel);
        // Every other one shows its value without the channel's caption.
        if (index % 2 == 0)
            display->SetText("");
        return display;
    }
    }
    gauge->SetChannelId(channel);
    return gauge;
}

void RepaintTicks(benchmark::State& state, bool mixed, bool zoomed = false)
{
    const int count = static_cast<int>(state.range(0));
    TFormGauges window(nullptr, nullptr, nullptr);
    window.Timer1->stop();
    PaintCounter counter;
    auto ids = std::make_shared<TelemetrySlotIds>();
    ids->fill(0);
    auto store = std::make_unique<TelemetryValueStore>();
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    const int width = mixed ? 1700 : kColumns * 130 + 20;
    for (int i = 0; i < count; ++i) {
        TTelemetryGauge* gauge = MakeGauge(i, count, mixed, window.OutputScrollBox->Client());
        if (x + gauge->width() > width) {
            x = 0;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        gauge->move(x, y);
        x += gauge->width() + 10;
        rowHeight = std::max(rowHeight, gauge->height());
        gauge->installEventFilter(&counter);
        (*ids)[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(kFirstChannel + i);
    }
    window.resize(width, y + rowHeight + 10);
    window.show();
    QApplication::processEvents();
    if (zoomed) {
        // The charts' values and the X-Y graphs' both axes at half their range.
        int graphs = 0;
        for (CGraphInteraction* graph : window.OutputScrollBox->Client()->findChildren<CGraphInteraction*>()) {
            graph->ZoomAt(graph->Plot().center(), 0.5, GraphZoomAxis::Y);
            graph->ZoomAt(graph->Plot().center(), 0.5, GraphZoomAxis::X);
            graphs += graph->AtHome() ? 0 : 1;
        }
        if (graphs == 0)
            state.SkipWithError("no graph zoomed");
        QApplication::processEvents();
    }
    counter.Paints = 0;

    std::int32_t value = 0;
    for (auto _ : state) {
        ++value;
        // Each tick a sample the charts store.
        store->SampleTime = 4000 + 40 * static_cast<std::uint32_t>(value);
        for (int i = 0; i < count; ++i)
            SetSlotValue((value * 7 + i) % 900, *store, i);
        if (!window.SlotMaps().IsValid())
            window.ShowSlots(ids);
        window.ShowSample(*store);
        window.Timer1Timer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    long long repainted = 0;
    for (int i = 0; i < count; ++i)
        repainted += TakesValues(i, mixed) ? 1 : 0;
    if (counter.Paints < static_cast<long long>(state.iterations()) * repainted)
        state.SkipWithError("the ticks did not repaint every gauge");
    benchgoals::SetItems(state, 1);
}

void BM_RepaintTick(benchmark::State& state)
{
    RepaintTicks(state, false);
}

void BM_RepaintTickMixed(benchmark::State& state)
{
    RepaintTicks(state, true);
}

void BM_RepaintTickMixedZoomed(benchmark::State& state)
{
    RepaintTicks(state, true, true);
}

BENCHMARK(BM_RepaintTick)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RepaintTickMixed)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RepaintTickMixedZoomed)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Ends with main, before the static destructors, as the application must.
    const auto environment = std::make_unique<Environment>();
    benchgoals::GoalReporter reporter;
    benchgoals::Run(argc, argv, reporter);
    benchgoals::PrintGoal("CPU time of one repaint tick of 50 numeric displays (ms)",
                          reporter.NsPerItem("BM_RepaintTick", 50) / 1e6, 10.0);
    benchgoals::PrintGoal("CPU time of one repaint tick of 50 gauges of every kind (ms)",
                          reporter.NsPerItem("BM_RepaintTickMixed", 50) / 1e6, 10.0);
    benchgoals::PrintGoal("CPU time of one repaint tick of 50 gauges of every kind, graphs zoomed (ms)",
                          reporter.NsPerItem("BM_RepaintTickMixedZoomed", 50) / 1e6, 10.0);
    return 0;
}
