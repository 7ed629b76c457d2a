// Saving and reopening a full KVR configuration file (device tree, zero
// sensors, 50 maths expressions, telemetry channel information and security,
// display mode) against the same system calls on the same number of bytes:
// a temporary file written in the save's 64 KiB pieces and synced, renamed
// over the file, the folder synced, the file read back. The "ratio" counter
// is the filer's time over the plain calls', each iteration timing both; the
// goal is at most 2 for the median of five repetitions.
#include "benchmarks/bench_home.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer_t.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void FillMathExpressions(CDeviceConfigT<Dev_WFT>& document, int count)
{
    MathExpressionExtList<Dev_WFT> expressions;
    for (int i = 0; i < count; ++i) {
        CMathExpressionExt<Dev_WFT> expression;
        expression.SetText("('Engine Speed' * " + std::to_string(i + 2) + " + 'Throttle Position') / 3");
        expression.SetOutputChannelId(static_cast<std::int16_t>(7000 + i));
        expression.SetResultantUnits(DisplayUnits(22, 0, static_cast<std::int16_t>(-(i % 3)), 2));
        expressions.push_back(expression);
    }
    document.SetMathExpressions(expressions);
}

void FillDocument(CDeviceConfigT<Dev_WFT>& document)
{
    auto group = std::make_unique<CZeroSensorInfoGroup>("Bench");
    for (int i = 0; i < 20; ++i)
        group->GetInfos().emplace_back(static_cast<std::int16_t>(100 + i), i * 10, i * 0.5);
    document.GetZeroSensors()->GetGroups().push_back(std::move(group));
    CTelemetry2* telemetry = document.GetTelemetry();
    for (std::uint32_t i = 0; i < 100; ++i)
        telemetry->AddChannelInfo({i, "Alias " + std::to_string(i), static_cast<std::int16_t>(i % 7)});
    telemetry->SetSecurityName("Bench Team");
    telemetry->BuildSecurityKeys();
    FillMathExpressions(document, 50);
}

constexpr double kRatioGoal = 2.0;
constexpr std::size_t kWritePiece = 64 * 1024;

// The save's and the load's system calls on bytes of the file's size.
double PlainSeconds(const std::string& folder, const std::string& path, std::size_t bytes)
{
    const std::vector<char> data(bytes, 'x');
    std::vector<char> back(bytes);
    const std::string temp = path + ".~saving";
    const auto start = Clock::now();
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    for (std::size_t at = 0; at < bytes; at += kWritePiece)
        benchmark::DoNotOptimize(::write(out, data.data() + at, std::min(kWritePiece, bytes - at)));
    ::fsync(out);
    ::close(out);
    ::rename(temp.c_str(), path.c_str());
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t read = 0;
    for (ssize_t got = 1; got > 0 && read < bytes; read += static_cast<std::size_t>(got))
        got = ::read(in, back.data() + read, bytes - read);
    ::close(in);
    benchmark::DoNotOptimize(read);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each repetition's ratio and the filer's seconds per save and open.
std::vector<std::pair<double, double>> g_runs;

void BM_SaveAndOpenConfigFile(benchmark::State& state)
{
    // No master channel file here: the dictionary must not ask for one.
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    QTemporaryDir folder;
    const std::string file = folder.filePath("Bench.K17").toStdString();
    const std::string plain = folder.filePath("plain.bin").toStdString();
    CDeviceConfigT<Dev_WFT> document;
    FillDocument(document);
    CDeviceConfigT<Dev_WFT> reopened;

    double filerSeconds = 0;
    double plainSeconds = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        document.GetFiler()->Save(file);
        const bool loaded = reopened.GetFiler()->Load(file);
        filerSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        state.PauseTiming();
        if (!loaded || reopened.CompareImage(document.GetImage(), document.GetImageSize()) != 0 ||
            reopened.GetMathExpressions().size() != document.GetMathExpressions().size()) {
            state.SkipWithError("the saved file did not load back");
            break;
        }
        bytes = static_cast<std::size_t>(QFileInfo(QString::fromStdString(file)).size());
        plainSeconds += PlainSeconds(folder.path().toStdString(), plain, bytes);
        state.ResumeTiming();
    }
    const double ratio = plainSeconds > 0 ? filerSeconds / plainSeconds : 0;
    // Each iteration times both under the same load on the machine.
    g_runs.push_back({ratio, filerSeconds / static_cast<double>(state.iterations())});
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ratio"] = ratio;
}

} // namespace

BENCHMARK(BM_SaveAndOpenConfigFile)->Iterations(50)->Repetitions(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const BenchHome home;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_runs.empty()) {
        std::sort(g_runs.begin(), g_runs.end());
        const auto [ratio, seconds] = g_runs[g_runs.size() / 2];
        std::printf("configuration file save and open: %.2f ms, %.2f times the plain system calls "
                    "(median of %zu repetitions; goal: at most %.1f) %s\n",
                    seconds * 1e3, ratio, g_runs.size(), kRatioGoal, ratio <= kRatioGoal ? "ok" : "MISSED");
    }
    return 0;
}
