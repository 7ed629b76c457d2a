// A graph's exports of 1,000,000 points against a plain printf write of the
// same numbers, ending as the export ends (flushed and synced to disk, then
// renamed over the file): "Save Data..." as CSV and "Save Image..." as SVG
// of one polyline through every point.

#include "app/controls/graph_interaction.h"
#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_home.h"
#include "benchmarks/bench_paired.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPoints = 1000000;
// The ratio of export time to printf time that both benchmarks are held against: at 1.2, a plain
// write of 500 ms goes with an export of 600 ms.
constexpr double kGoal = 1.2;

// The graph and its data, shared by both benchmarks. Member order matters: argc and argv must
// outlive the QApplication, which keeps references to them, and the widget must go before the
// application does.
struct Environment {
    Environment()
    {
        // Qt picks its platform plugin while the QApplication is constructed, so this has to come
        // first; offscreen needs no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
        target = std::make_unique<QWidget>();
        target->resize(1200, 600);
        graph = std::make_unique<CGraphInteraction>(target.get());
        graph->SetAxes({QStringLiteral("Time"), QStringLiteral("[s]"), 3}, {});
        // A logged channel: a point a millisecond, values with two decimals.
        GraphSeries series {{QStringLiteral("Speed"), QStringLiteral("[km/h]"), 2}, {}};
        series.Points.reserve(kPoints);
        for (int i = 0; i < kPoints; ++i)
            series.Points.emplace_back(i * 0.001, 120 + 80 * std::sin(i * 1e-4));
        // The braces copy the series, so the loop below can still read the local one.
        graph->SetSeries({series});
        // The polyline as the graph draws it, in pixels.
        pixels.reserve(kPoints);
        // Time 0 to 999.999 s is scaled by 1.2 to fill the 1200 pixels of width. Speeds of 40 to
        // 200 land at y 500 to 100, inside the height of 600, with larger values higher up.
        for (const QPointF& p : series.Points)
            pixels.emplace_back(p.x() * 1200.0 / kPoints * 1000, 600 - p.y() * 2.5);
        // Ignores the size it is given, as the pixels are already laid out for 1200 by 600. It
        // captures this, so the Environment must stay where it was built.
        graph->Render = [this](QPainter& painter, const QSize&) {
            painter.drawPolyline(pixels.data(), static_cast<int>(pixels.size()));
        };
    }

    BenchHome home;
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QWidget> target;
    std::unique_ptr<CGraphInteraction> graph;
    std::vector<QPointF> pixels;
};

Environment& Env()
{
    // Built at the first call, which each benchmark makes before its timed loop, so the setup is
    // not in the measured times.
    static Environment environment;
    return environment;
}

// printf into a new file beside the path, synced and renamed over it; its
// seconds, or -1.
template <typename Body>
double PrintfSeconds(const std::string& path, Body body)
{
    const auto start = Clock::now();
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr)
        return -1;
    body(file);
    // fflush hands stdio's buffer to the system before fsync puts it on disk; in the other order
    // the last buffered numbers would miss the sync.
    const bool written = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    std::fclose(file);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename Save, typename Plain>
void RunPaired(benchmark::State& state, const char* suffix, Save save, Plain plain)
{
    // Removed with its files when the run ends, including a .new file left by a failed write.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("graph.") + QLatin1String(suffix));
    const std::string plainPath = dir.filePath(QStringLiteral("plain.") + QLatin1String(suffix)).toStdString();
    benchpair::PairedRatio pair;
    for (auto _ : state) {
        const bool ran = pair.Step(
            state,
            [&] {
                const auto start = Clock::now();
                // A negative time marks a failure, as in PrintfSeconds.
                if (!save(path))
                    return -1.0;
                return std::chrono::duration<double>(Clock::now() - start).count();
            },
            [&] { return PrintfSeconds(plainPath, plain); });
        if (!ran) {
            // SkipWithError only marks the run as failed, so the loop has to be left explicitly.
            state.SkipWithError("the export or the plain write failed");
            break;
        }
    }
    pair.ReportTimes(state, kGoal);
}

void BM_SaveDataCsv(benchmark::State& state)
{
    Environment& env = Env();
    const std::vector<GraphSeries>& all = env.graph->Series();
    RunPaired(
        state, "csv", [&](const QString& path) { return env.graph->SaveData(path); },
        [&](std::FILE* file) {
            // The decimals match those the graph was given, 3 for time and 2 for speed: the second
            // point is written as 0.001,120.01.
            std::fputs("Time [s],Speed [km/h]\n", file);
            for (const QPointF& p : all[0].Points)
                std::fprintf(file, "%.3f,%.2f\n", p.x(), p.y());
        });
}

void BM_SaveImageSvg(benchmark::State& state)
{
    Environment& env = Env();
    RunPaired(
        state, "svg", [&](const QString& path) { return env.graph->SaveImage(path); },
        [&](std::FILE* file) {
            // The numbers as the picture writes them, six significant digits.
            std::fputs("<svg><polyline points=\"", file);
            // The first two points come out as 0,300 and 0.0012,299.98.
            for (const QPointF& p : env.pixels)
                std::fprintf(file, "%g,%g ", p.x(), p.y());
            std::fputs("\"/></svg>\n", file);
        });
}

// A fixed count gives nine pairs of writes instead of letting the library choose by elapsed time.
BENCHMARK(BM_SaveDataCsv)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveImageSvg)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintLoad();
        // The benchmark is looked up by its function's name as text, so renaming the function
        // means changing the string too.
        benchgoals::PrintGoal("graph Save Data of 1,000,000 points as CSV, times printf",
                              reporter.Counter("BM_SaveDataCsv", "", "ratio"), kGoal);
        benchgoals::PrintGoal("graph Save Image of a 1,000,000-point polyline as SVG, times printf",
                              reporter.Counter("BM_SaveImageSvg", "", "ratio"), kGoal);
    });
}
