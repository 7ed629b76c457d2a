// Send Configuration and Get Configuration of a full KVR configuration
// against the simulated logger on loopback TCP, each against a plain
// transfer of the same bytes over the same connection, opened as each
// operation opens it: for the send a write and a read back of the image and
// its block (what the send writes and verifies), for the get a read of
// them. "ratio" is the plain transfer's time over the operation's; the goal
// is at least 0.8.
#include "channels/dictionary/filer_messages.h"
#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/simlogger/sim_net_server.h"
#include "workflow/config_sender.h"
#include "workflow/config_transfer_install.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using KvrDocument = CDeviceConfigT<Dev_WFT>;

// A settings store, folders and an application of the benchmark's own.
struct Environment {
    Environment()
    {
        const QByteArray root = home.path().toLocal8Bit();
        setenv("HOME", root.constData(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
        setenv("KVR_MACHINE_HIVE", (root + "/machine/registry.db").constData(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        SetNamedDirectory(KvrConfigFilesDir, root.toStdString() + "/configs");
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteInteger(QStringLiteral("ConfigConfirmOptions"), 0);
        InstallConfigTransfer({[] { return std::string(); }});
    }

    QTemporaryDir home;
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

Environment& Env()
{
    static Environment environment;
    return environment;
}

// The served logger as the current connection, found through the static
// device records.
struct NetworkLogger {
    NetworkLogger() : server(simlogger::SimLoggerOptions{2718})
    {
        std::istringstream lines(server.StaticDeviceRecords());
        std::string line, records;
        while (std::getline(lines, line)) {
            if (line.find("name=KVR-2718 address=127.0.0.1") != std::string::npos)
                records += line + "\n";
        }
        path = Env().home.path().toStdString() + "/static_devices.txt";
        std::ofstream(path) << records;
        setenv("KVR_STATIC_DEVICES", path.c_str(), 1);
        auto ip = std::make_unique<CIPDeviceConnectionInfo>();
        ip->SetSerialNumber(2718);
        CDeviceConnectionInfo* raw = ip.get();
        list.Add(std::move(ip));
        list.SetCurrentConnection(raw);
        previous = SetDeviceConnectionMgr(&list);
    }
    ~NetworkLogger()
    {
        SetDeviceConnectionMgr(previous);
        unsetenv("KVR_STATIC_DEVICES");
    }

    simlogger::SimNetServer server;
    std::string path;
    CDeviceConnectionMgr list;
    CDeviceConnectionMgr* previous = nullptr;
};

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(benchmark::State& state, double seconds, double plainSeconds, std::size_t bytes)
{
    const double total = static_cast<double>(state.iterations()) * static_cast<double>(bytes);
    state.counters["MB/s"] = seconds > 0 ? total / seconds / 1e6 : 0;
    state.counters["ratio"] = seconds > 0 && plainSeconds > 0 ? plainSeconds / seconds : 0;
    state.counters["goal_ratio_min"] = 0.8;
}

void BM_SendConfigurationOverTcp(benchmark::State& state)
{
    Env();
    NetworkLogger logger;
    KvrDocument document;
    CDeviceConfigSender sender(&document);
    std::vector<std::uint8_t> bytes;
    double seconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const bool sent = sender.SendOwnerToDevice(nullptr);
        seconds += Seconds(start);

        state.PauseTiming();
        // The image and the block, as the send wrote them.
        const std::string block = document.GetFiler()->BuildCustomisationBlock();
        bytes.assign(document.GetImage(), document.GetImage() + document.GetImageSize());
        bytes.insert(bytes.end(), block.begin(), block.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        const auto length = static_cast<std::uint32_t>(bytes.size());
        std::vector<std::uint8_t> back(length);
        const int n = static_cast<int>(length);
        start = Clock::now();
        CDashComms comms(kDashCommsInteractive, nullptr, {});
        const int written = comms.WriteSwapped(bytes.data(), n, MemoryArea::Configuration, 0);
        const int read = comms.ReadSwapped(back.data(), n, MemoryArea::Configuration, 0);
        plainSeconds += Seconds(start);
        state.ResumeTiming();
        if (!sent || written != n || read != n || back != bytes) {
            state.SkipWithError("the send or the plain transfer failed");
            break;
        }
    }
    Report(state, seconds, plainSeconds, bytes.size());
}

void BM_GetConfigurationOverTcp(benchmark::State& state)
{
    Env();
    NetworkLogger logger;
    KvrDocument source;
    CDeviceConfigSender sender(&source);
    if (!sender.SendOwnerToDevice(nullptr)) {
        state.SkipWithError("the configuration could not be sent");
        return;
    }
    const int length =
        source.GetImageSize() + static_cast<int>(ReadImageUInt32(source.GetImage(), 16));
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(length));
    double seconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        KvrDocument document;
        CxQVDeviceConfigSendRecv reader(&document);
        auto start = Clock::now();
        const std::uint16_t result = reader.GetConfiguration(nullptr, nullptr);
        seconds += Seconds(start);

        state.PauseTiming();
        start = Clock::now();
        CDashComms comms(kDashCommsInteractive | kDashCommsRememberIdentity, nullptr, {});
        const int read = comms.ReadSwapped(plain.data(), length, MemoryArea::Configuration, 0);
        plainSeconds += Seconds(start);
        state.ResumeTiming();
        if (result != kConfigFromDevice || read != length || !document.IsEqual(source)) {
            state.SkipWithError("the get or the plain read failed");
            break;
        }
    }
    Report(state, seconds, plainSeconds, plain.size());
}

} // namespace

BENCHMARK(BM_SendConfigurationOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GetConfigurationOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
