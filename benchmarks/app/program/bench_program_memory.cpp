// The resident memory of the program's main window against a plain Qt main
// window. Each is a process of its own, started offscreen with a fresh home
// and measured once it has come up and its memory has settled:
//   - the plain window (kvr_bare_main_window: same size, a menu, a status bar);
//   - the program, as a new user first starts it;
//   - the program with the fullest shipped template open;
//   - the program with Online › Simulate polling the simulated logger (found
//     through the discovery service's stand-in, as scripts/simlogger.sh and
//     the static peer serve it), opened by the start-up walk, which then
//     leaves the program running.
// The figure is the resident set (RSS, /proc/PID/smaps_rollup): what the
// process holds in memory whatever else runs on the machine. The
// proportional share (PSS) would split the toolkit's pages with every other
// Qt process of the moment, this benchmark's own among them, and so change
// with the machine. The median of three runs of each is taken.
//
// Where the main window's memory over the plain window goes (the goals
// follow from it): the program's own file mapped, some 8 MB (5.3 MB of code
// touched by the start-up across its 9 MB of code, 1.2 MB of read-only data
// and unwind tables, 0.8 MB of symbol and relocation tables, 0.6 MB of
// relocated read-only data); 2 MB more heap (the logo, the icon, the three
// layers of the channel dictionary, the menus and tool bar); 3.4 MB of
// libraries the plain window does without (the settings store's sqlite, the
// bus, printing, the SSH key's big-number libraries). Simulate adds the
// configuration read from the logger and its channel reference list (77,000
// references, 8.7 MB), which the slot table and the live lookups use
// throughout the session.
#include "benchmarks/bench_goals.h"
#include "channels/dictionary/filer_messages.h"
#include "comms/memory_areas.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/discovery/static_discovery_peer/peer_process.h"
#include "tests/simlogger/sim_logged_config.h"
#include "tests/simlogger/sim_net_server.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 3;
// How long a process may take to come up, and its memory to settle.
constexpr int kUpMs = 60000;
constexpr int kSettleBoundMs = 20000;
// Settled: the resident set moved by at most this over the last second.
constexpr long kSettledKiB = 256;
constexpr int kSampleMs = 100;
constexpr int kSettledSamples = 10;
// Simulate has polled the logger this often since the walk left it running.
constexpr int kPolls = 10;

struct Memory {
    long rssKiB = -1;
    long anonymousKiB = -1;
};

Memory ReadMemory(qint64 pid)
{
    Memory memory;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        if (!(fields >> key >> value))
            continue;
        if (key == "Rss:")
            memory.rssKiB = value;
        else if (key == "Anonymous:")
            memory.anonymousKiB = value;
    }
    return memory;
}

// Samples until the resident set has held still for a second; the last sample.
Memory SettledMemory(qint64 pid)
{
    std::vector<long> recent;
    Memory last;
    const QDeadlineTimer deadline(kSettleBoundMs);
    while (!deadline.hasExpired()) {
        last = ReadMemory(pid);
        if (last.rssKiB < 0)
            return last;
        recent.push_back(last.rssKiB);
        if (recent.size() > kSettledSamples)
            recent.erase(recent.begin());
        const auto [low, high] = std::minmax_element(recent.begin(), recent.end());
        if (recent.size() == kSettledSamples && *high - *low <= kSettledKiB)
            return last;
        QThread::msleep(kSampleMs);
    }
    return last;
}

// A home of its own for one run: settings, data, the machine's settings.
class FreshHome {
public:
    FreshHome()
    {
        for (const char* sub : {"home", "config", "data", "cache", "runtime"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::copy(QStringLiteral(KVR_MACHINE_SETTINGS_PATH), Path("machine.db"));
    }
    QString Path(const char* sub) const { return QDir(m_root.path()).filePath(QString::fromLatin1(sub)); }

    // The simulated logger as the one connection, by serial number over IP.
    void ConnectToLogger(std::uint32_t serial) const
    {
        const QString hive = QDir(Path("config")).filePath(QStringLiteral("Quarn/registry.db"));
        QDir().mkpath(QFileInfo(hive).path());
        TRegistry reg(RegistryHivePaths{hive, QString()});
        reg.OpenKey(QStringLiteral("\\Software\\Quarn\\KVR Manager\\KVR Connections"), true);
        reg.WriteInteger(QStringLiteral("Count"), 1);
        reg.WriteInteger(QStringLiteral("CurrentConnection"), 0);
        reg.WriteString(QStringLiteral("Connection_0"),
                        QStringLiteral("NAME=Simulated,TYPE=IP,SERIAL_NUMBER=%1").arg(serial));
        std::string appKey = GetAppKeyPath();
        if (appKey.empty() || appKey[0] != '\\')
            appKey = "\\" + appKey;
        reg.OpenKey(QString::fromStdString(appKey), true);
        reg.WriteInteger(QStringLiteral("DetailsConfirmOptions"), 0);
    }

    QProcessEnvironment Environment(const QString& sessionBus) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), Path("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Path("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
        env.insert(QStringLiteral("KVR_MACHINE_HIVE"), Path("machine.db"));
        env.insert(QStringLiteral("KVR_STARTUP_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
        env.remove(QStringLiteral("KVR_WALK_ACTIONS"));
        env.remove(QStringLiteral("KVR_WALK_STAY"));
        return env;
    }

private:
    QTemporaryDir m_root;
};

struct Scene {
    const char* name;
    QString program;
    QStringList arguments;
    // The line on the error output that says the window is up.
    QByteArray upLine;
    bool simulate = false;
};

// The simulated logger, its records on a bus of the run's own, and the
// polls of its live values.
struct Logger {
    Logger() : hives({settings.filePath(QStringLiteral("user.db")), QString()})
    {
        // The logger's configuration is made without asking for channel files.
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        simlogger::SimLoggerOptions options;
        options.serial = kSerial;
        options.gatewayKeepsHandles = true;
        options.liveRamp = true;
        server = std::make_unique<simlogger::SimNetServer>(options);
        server->WithLogger([this](simlogger::SimLogger& logger) {
            logger.SetLogStatus(64, 0, 0);
            simlogger::HoldLoggingConfiguration(logger);
            logger.WatchRequests([this](const simlogger::RequestRecord& request) {
                if (request.area == MemoryArea::LiveValues16 || request.area == MemoryArea::LiveValues32)
                    ++polls;
            });
            return 0;
        });
        std::istringstream lines(server->StaticDeviceRecords());
        std::string line, records;
        while (std::getline(lines, line))
            if (line.find("_quarn-0E._udp") != std::string::npos && line.find("address=127.0.0.1") != std::string::npos)
                records += line + "\n";
        peer = std::make_unique<kvrtest::CStaticDiscoveryPeer>(records);
    }

    static constexpr std::uint32_t kSerial = 4321;
    // The benchmark's own settings, apart from the user's.
    QTemporaryDir settings;
    CScopedRegistryHives hives;
    std::atomic<int> polls{0};
    std::unique_ptr<simlogger::SimNetServer> server;
    std::unique_ptr<kvrtest::CStaticDiscoveryPeer> peer;
};

void Stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// One run of the scene; RSS -1 when it did not come up.
Memory Measure(const Scene& scene, Logger& logger, std::string& failure)
{
    FreshHome home;
    QProcessEnvironment env = home.Environment(logger.peer->BusAddress());
    if (scene.simulate) {
        home.ConnectToLogger(Logger::kSerial);
        env.insert(QStringLiteral("KVR_WALK_ACTIONS"), QStringLiteral("MenuItemSimulate"));
        env.insert(QStringLiteral("KVR_WALK_STAY"), QStringLiteral("1"));
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardError);
    process.start(scene.program, scene.arguments);
    QByteArray output;
    const QDeadlineTimer deadline(kUpMs);
    int pollsAtUp = -1;
    const auto up = [&] {
        if (!output.contains("\n" + scene.upLine + "\n") && !output.startsWith(scene.upLine + "\n"))
            return false;
        if (!scene.simulate)
            return true;
        if (pollsAtUp < 0)
            pollsAtUp = logger.polls.load();
        return logger.polls.load() - pollsAtUp >= kPolls;
    };
    while (!up() && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(kSampleMs);
        output += process.readAllStandardError();
    }
    Memory memory;
    if (up())
        memory = SettledMemory(process.processId());
    else
        failure = std::string(scene.name) + " did not come up; its output:\n" + output.toStdString();
    Stop(process);
    return memory;
}

Memory Median(std::vector<Memory> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Memory& a, const Memory& b) { return a.rssKiB < b.rssKiB; });
    return runs[runs.size() / 2];
}

double MiB(long kib)
{
    return kib < 0 ? std::numeric_limits<double>::quiet_NaN() : kib / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    // The logger's configuration is made by the program's own document code,
    // which needs the toolkit.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    Logger logger;
    // Without a bus the program finds no logger: Simulate is left out.
    const bool simulate = logger.peer->Error().isEmpty();
    if (!simulate)
        std::printf("Simulate polling: skipped, the discovery peer did not start (%s)\n",
                    logger.peer->Error().toUtf8().constData());
    const QString program = QStringLiteral(KVR_MANAGER_PATH);
    const QString full = QDir(QStringLiteral(KVR_TEMPLATES_PATH)).filePath(QStringLiteral("Logger with Display and Expander.K17"));
    const std::vector<Scene> scenes = {
        {"a bare Qt main window", QStringLiteral(KVR_BARE_WINDOW_PATH), {}, "shown"},
        {"the main window", program, {}, "kvr-trace: start-up done"},
        {"the main window with a full configuration", program, {full}, "kvr-trace: start-up done"},
        {"the main window with Simulate polling", program, {}, "kvr-trace: walk done: staying", true},
    };
    std::vector<std::vector<Memory>> runs(scenes.size());
    std::string failure;
    for (int run = 0; run < kRuns; ++run)
        for (std::size_t i = 0; i < scenes.size(); ++i)
            if (simulate || !scenes[i].simulate)
                runs[i].push_back(Measure(scenes[i], logger, failure));
    if (!failure.empty())
        std::printf("%s\n", failure.c_str());

    std::vector<Memory> medians;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (runs[i].empty())
            continue;
        medians.push_back(Median(runs[i]));
        std::printf("RSS of %s: %.1f MiB (anonymous %.1f MiB)\n", scenes[i].name, MiB(medians.back().rssKiB),
                    MiB(medians.back().anonymousKiB));
    }
    const double bare = MiB(medians[0].rssKiB);
    benchgoals::PrintGoal("main window over a bare Qt main window (RSS)", MiB(medians[1].rssKiB) / bare, 1.5);
    benchgoals::PrintGoal("main window with a full configuration over a bare Qt main window (RSS)",
                          MiB(medians[2].rssKiB) / bare, 1.55);
    // A relink moves the start-up's code across the pages by up to 1 MB.
    if (simulate)
        benchgoals::PrintGoal("Simulate polling over a bare Qt main window (RSS)", MiB(medians[3].rssKiB) / bare,
                              2.05);
    return 0;
}
