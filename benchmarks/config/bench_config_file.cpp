// Saving and reopening a full KVR configuration file (device tree, zero
// sensors, 50 maths expressions, telemetry channel information and security,
// display mode) against writing and reading the same number of bytes with
// plain stdio, synced as the save is. The "ratio" counter is the filer's time
// over stdio's; the goal is at most 5.
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer_t.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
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

double StdioSeconds(const std::string& path, std::size_t bytes)
{
    const std::vector<char> data(bytes, 'x');
    std::vector<char> back(bytes);
    const auto start = Clock::now();
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), out);
    std::fflush(out);
    ::fsync(fileno(out));
    std::fclose(out);
    FILE* in = std::fopen(path.c_str(), "rb");
    const std::size_t read = std::fread(back.data(), 1, back.size(), in);
    std::fclose(in);
    benchmark::DoNotOptimize(read);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
    double stdioSeconds = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        document.GetFiler()->Save(file);
        reopened.GetFiler()->Load(file);
        filerSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        state.PauseTiming();
        bytes = static_cast<std::size_t>(QFileInfo(QString::fromStdString(file)).size());
        stdioSeconds += StdioSeconds(plain, bytes);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ratio"] = stdioSeconds > 0 ? filerSeconds / stdioSeconds : 0;
}

} // namespace

BENCHMARK(BM_SaveAndOpenConfigFile)->Unit(benchmark::kMillisecond);
