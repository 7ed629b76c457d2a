// Send Configuration and Get Configuration of a full KVR configuration
// against the simulated logger on loopback TCP, each against a plain
// transfer of the same bytes over the same connection, opened as each
// operation opens it: for the send a write and a read back of the image and
// its block (what the send writes and verifies), for the get a read of
// them. Each iteration runs both, taking turns at going first; "ratio" is
// the median of the plain transfer's time over the operation's; the goal is
// at least 0.8.
//
// Before its erase the send waits for its started mark to reach the disk,
// which the plain transfer has no need of. On a disk that other processes
// keep syncing that one flush can take tens of milliseconds whatever the
// settings file's journal does, and the send's ratio drops with it.
#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_paired.h"
#include "channels/dictionary/filer_messages.h"
#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "platform/system_memory.h"
#include "tests/comms/fake_discovery.h"
#include "tests/discovery/static_device_records.h"
#include "tests/simlogger/sim_net_server.h"
#include "workflow/config_sender.h"
#include "workflow/config_sender.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoal = 0.8;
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
        SetTelemetryMetadataPathSource([] { return std::string(); });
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

// The served logger as the current connection, found through its device
// records in the test's discovery.
struct NetworkLogger {
    NetworkLogger() : server(simlogger::SimLoggerOptions{2718})
    {
        std::istringstream lines(server.StaticDeviceRecords());
        std::string line, records;
        while (std::getline(lines, line)) {
            if (line.find("name=KVR-2718 address=127.0.0.1") != std::string::npos)
                records += line + "\n";
            // The gateway limits come from the logger's IPv6 record, which
            // the driver, looking among "_quarn-0E._udp", does not connect to.
            if (line.find("name=KVR-2718 address=::1") != std::string::npos)
                records += "service=_quarn-gw-can._udp" + line.substr(line.find(' ')) + "\n";
        }
        discovery.devices = kvrtest::StaticDevices(records);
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
    }

    simlogger::SimNetServer server;
    kvrtest::FakeDiscovery discovery;
    CDeviceConnectionMgr list;
    CDeviceConnectionMgr* previous = nullptr;
};

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SendConfigurationOverTcp(benchmark::State& state)
{
    Env();
    NetworkLogger logger;
    KvrDocument document;
    CDeviceConfigSender sender(&document);
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> back;
    benchpair::PairedRatio pair;
    for (auto _ : state) {
        const bool ran = pair.Step(
            state,
            [&] {
                const auto start = Clock::now();
                return sender.SendOwnerToDevice(nullptr) ? Seconds(start) : -1.0;
            },
            [&] {
                // The image and the block as a send writes them, stamped by
                // the first send.
                const std::string block = document.GetFiler()->BuildCustomisationBlock();
                bytes.assign(document.GetImage(), document.GetImage() + document.GetImageSize());
                bytes.insert(bytes.end(), block.begin(), block.end());
                while (bytes.size() % 4 != 0)
                    bytes.push_back(0);
                const int n = static_cast<int>(bytes.size());
                back.assign(bytes.size(), 0);
                const auto start = Clock::now();
                int written = 0;
                int read = 0;
                {
                    // Closed inside the timing, as the send closes its own.
                    CDashComms comms(kDashCommsInteractive, nullptr, {});
                    written = comms.WriteSwapped(bytes.data(), n, MemoryArea::Configuration, 0);
                    read = comms.ReadSwapped(back.data(), n, MemoryArea::Configuration, 0);
                }
                const double seconds = Seconds(start);
                return written == n && read == n && back == bytes ? seconds : -1.0;
            });
        if (!ran) {
            state.SkipWithError("the send or the plain transfer failed");
            break;
        }
    }
    pair.Report(state, static_cast<double>(bytes.size()), kGoal);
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
    // What a get must read: the image and the block behind it.
    const int length = source.GetImageSize()
        + static_cast<int>(ReadImageUInt32(source.GetImage(), config_image::kCustomisationSizeOffset));
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(length));
    benchpair::PairedRatio pair;
    for (auto _ : state) {
        const bool ran = pair.Step(
            state,
            [&] {
                KvrDocument document;
                CxQVDeviceConfigSendRecv reader(&document);
                const auto start = Clock::now();
                const std::uint16_t result = reader.GetConfiguration(nullptr, nullptr);
                const double seconds = Seconds(start);
                return result == kConfigFromDevice && document.IsEqual(source) ? seconds : -1.0;
            },
            [&] {
                const auto start = Clock::now();
                int read = 0;
                {
                    // Closed inside the timing, as the get closes its own.
                    CDashComms comms(kDashCommsInteractive | kDashCommsRememberIdentity, nullptr, {});
                    read = comms.ReadSwapped(plain.data(), length, MemoryArea::Configuration, 0);
                }
                const double seconds = Seconds(start);
                return read == length ? seconds : -1.0;
            });
        if (!ran) {
            state.SkipWithError("the get or the plain read failed");
            break;
        }
    }
    pair.Report(state, static_cast<double>(plain.size()), kGoal);
}

BENCHMARK(BM_SendConfigurationOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(BM_GetConfigurationOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    // As the program's own process does.
    KeepFreedHeapMemory();
    return benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintLoad();
        for (const char* operation : {"Send", "Get"})
            benchgoals::PrintGoalAtLeast(std::string(operation) +
                                             " Configuration over TCP, throughput against a plain transfer",
                                         reporter.Counter(std::string("BM_") + operation + "ConfigurationOverTcp",
                                                          "", "ratio"),
                                         kGoal);
    });
}
