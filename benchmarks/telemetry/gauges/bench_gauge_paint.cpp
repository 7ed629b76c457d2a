// One repaint tick of a gauge window holding 50 gauges, offscreen, every
// tenth a track map on a square track and the rest numeric displays:
// before each tick every gauge gets a new value through the window's value
// message, and the repaints the tick asks for are carried out at once. The
// figure is the CPU time of one tick; the goal is at most 10 ms, a fifth of
// the 50 ms between ticks.

#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_home.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/listed_category.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/numeric_display.h"
#include "telemetry/gauges/track_map.h"
#include "telemetry/gauges/track_map_file.h"
#include "telemetry/warning_messages.h"
#include "tests/telemetry/gauges/track_map_samples.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kColumns = 5;
constexpr std::int16_t kFirstChannel = 100;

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
        const std::string track = maps.filePath(QStringLiteral("square.mp1")).toStdString();
        trackmaptest::SquareTrack().WriteTo(track);
        if (!LoadTrackMapFile(track))
            std::abort();
    }

    BenchHome home;
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    CChannelListFiler filer{nullptr};
    QTemporaryDir maps;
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

void BM_RepaintTick(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TFormGauges window(nullptr, nullptr, nullptr);
    window.Timer1->stop();
    window.resize((kColumns + 1) * 130 + 20, std::max((count / kColumns + 1) * 40, (count / 10 + 1) * 130) + 20);
    PaintCounter counter;
    auto ids = std::make_unique<TelemetrySlotIds>();
    ids->fill(0);
    auto store = std::make_unique<TelemetryValueStore>();
    for (int i = 0; i < count; ++i) {
        TTelemetryGauge* gauge = nullptr;
        if (i % 10 == 9) {
            gauge = new TTrackMap2(window.OutputScrollBox->Client(), nullptr);
            // A column of their own on the right.
            gauge->setGeometry(10 + kColumns * 130, 10 + (i / 10) * 130, 120, 120);
            gauge->SetChannelId(static_cast<std::int16_t>(kFirstChannel + i));
        } else {
            auto* display = new TNumericDisplay(window.OutputScrollBox->Client(), nullptr);
            display->setGeometry(10 + (i % kColumns) * 130, 10 + (i / kColumns) * 40, 120, 30);
            display->SetChannelId(static_cast<std::int16_t>(kFirstChannel + i));
            // Every other display shows its value without the channel's caption.
            if (i % 2 == 0)
                display->SetText("");
            gauge = display;
        }
        gauge->installEventFilter(&counter);
        (*ids)[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(kFirstChannel + i);
    }
    window.show();
    QApplication::processEvents();
    counter.Paints = 0;

    std::int32_t value = 0;
    for (auto _ : state) {
        ++value;
        // The track maps' distances stay on the lap (400 tenths of a unit).
        for (int i = 0; i < count; ++i)
            SetSlotValue(i % 10 == 9 ? (value * 7) % 400 : value * 7 + i, *store, i);
        PostTelemetryValues(&window, ids.get(), store.get());
        QCoreApplication::sendPostedEvents(&window, WM_TELEMETRY_NEW_VALUES);
        window.Timer1Timer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    if (counter.Paints < static_cast<long long>(state.iterations()) * count)
        state.SkipWithError("the ticks did not repaint every gauge");
    benchgoals::SetItems(state, 1);
}

BENCHMARK(BM_RepaintTick)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Ends with main, before the static destructors, as the application must.
    const auto environment = std::make_unique<Environment>();
    benchgoals::GoalReporter reporter;
    benchgoals::Run(argc, argv, reporter);
    benchgoals::PrintGoal("CPU time of one repaint tick of 50 gauges, 5 of them track maps (ms)",
                          reporter.NsPerItem("BM_RepaintTick", 50) / 1e6, 10.0);
    return 0;
}
