// A paddock of simulated loggers (200 by default), each host of them in a
// network namespace of its own on one bridge (one logger a host by default,
// or as many as --loggers-per-host says), announcing through its host's
// avahi-daemon, and one discovery service
// (benchmarks/discovery/logger_paddock.h). A logger whose announcement
// failed is started again, after its host's daemon when that ended; one
// still failing is counted apart, and said so. It measures:
// - every logger whose announcement stands listed in an open "Connected
//   Devices" window within 5 s of the last logger's announcement: when the
//   last of its announcers says its daemon has established its records
//   (after probing for them), not the earlier moment the logger says it has
//   started them;
// - the window's fill: the one tick that takes its list from empty to every
//   row of the paddock (three a logger: itself, its CAN gateway and the
//   peripheral behind it), painted, at most 100 ms; the median of 5 windows,
//   each ticked once its cache of its own holds what the first client holds
//   (or has held the same for 2 s), as one opened on a settled network is;
// - the service's resident memory, at its peak over the run, at most 64 MB,
//   and its processor time while nobody asks it anything once the network
//   has settled: none;
// - an unattended Get Configuration (kvrmanager with the one command, run in
//   the pit; timed from its trace's "action" line to the next) from 20 of
//   the listed loggers one after another, each at most 1.2 times the same
//   Get with only one logger on the network. That one is a second pit's,
//   made as the paddock's (its service, its daemon, a client that holds its
//   listing, one logger behind its own bridge), and its Gets take turns with
//   the paddock's, try by try: a Get's time here changes by a third from one
//   spell of the machine to the next, for tens of seconds at a time, and so
//   both sides of each ratio see the same spells. Each ratio is the median
//   of 15 tries' own ratios, each of the logger's Gets against the second
//   pit's taken just before or after it: single tries here spread by half,
//   and with 5 tries a side a Get that did not grow at all put the slowest
//   of the 20 ratios over 1.2 in up to half of the runs. Beside it, the
//   median of the 20 ratios, the same ratio to the paddock's own pit with
//   its first logger alone, before the rest came (measured in turns with
//   the second pit, which shows how alike the two pits are), and the Get's
//   first step alone: the lookup of the logger by its serial number by a
//   new discovery manager, as the program's, in this process (the median of
//   5), against the paddock's pit with its first logger alone, and, for the
//   goal, try by try against the second pit's one logger taken beside it
//   (the median of 10 ratios): the first is minutes apart, and a load that
//   comes meanwhile moved it by half.
// Beside the listing, avahi's own in the pit: when an avahi-browse -r there
// had resolved every service of every logger, and how many loggers it and
// the window still lacked 5 s after the last announcement: the daemon
// answers its clients' calls only between the packets it handles, and on
// a large paddock it handles packets for tens of seconds without a pause.
// The pit's mDNS daemon, service and bus run ahead of the loggers' own
// processes (a pit PC's run on processors of their own).
// The hosts' mDNS daemons run at idle priority, and once every logger is
// listed on a quarter of the processors only: here they share the pit's
// processors, on a real paddock each host has its own. The pit (this
// process, the service, its daemon and bus, kvrmanager, the loggers' own
// programs, and the second pit) keeps to the other three quarters
// throughout, so that the one logger's Get and the paddock's run on the same
// processors.
// Needs root for the namespaces; where they are refused it says so and skips.
//   bench_discovery_paddock [--loggers N] [--loggers-per-host N] [--gets N]
// (Run with --keep-listing SERIAL, it is the second pit's client.)

#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_home.h"
#include "benchmarks/discovery/logger_paddock.h"
#include "comms/windows/form_ip_discover.h"
#include "device/kvr/dev_wft.h"
#include "discovery/library_discovery_cache.h"
#include "discovery/library_discovery_manager.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/app/program/program_run.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using benchpaddock::Clock;
using namespace std::chrono_literals;

constexpr double kListedGoalSeconds = 5.0;
constexpr double kFillGoalMs = 100.0;
constexpr double kRssGoalMb = 64.0;
constexpr double kGetGoalRatio = 1.2;
constexpr int kFillWindows = 5;
// Tries of each timed Get, the one logger's and each of the paddock's.
constexpr int kGetTries = 15;
constexpr int kLookupTries = 5;
constexpr double kLookupGoalRatio = 1.2;
constexpr auto kIdleSpell = 5s;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Runs the event loop until the condition holds or the bound passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    QTimer wake;
    wake.start(20);
    const auto deadline = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void Pause(std::chrono::milliseconds spell)
{
    const auto end = Clock::now() + spell;
    WaitUntil([&] { return Clock::now() >= end; }, spell + 1s);
}

// The caches the windows make, so the benchmark can see what each holds.
CLibraryDiscoveryCache* g_lastCache = nullptr;
std::unique_ptr<CIpDeviceDiscoveryCache> MakeWatchedCache()
{
    auto cache = std::make_unique<CLibraryDiscoveryCache>();
    g_lastCache = cache.get();
    return cache;
}

// Says yes once per window tick, so that the benchmark asks for resolves
// no more often than an open window does.
class TickPace {
public:
    bool Due()
    {
        const Clock::time_point now = Clock::now();
        if (now - m_last < std::chrono::milliseconds(TFormDeviceConnectionIPDiscover::kTickMs))
            return false;
        m_last = now;
        return true;
    }

private:
    Clock::time_point m_last{};
};

// Serial numbers with a whole record in the cache; the unresolved are
// asked for when told, as the window does at its ticks.
std::set<std::string> WholeSerials(CLibraryDiscoveryCache& cache, bool askUnresolved, std::size_t* records = nullptr)
{
    std::vector<CEthernetDevice> devices;
    cache.GetDevices(devices);
    std::set<std::string> whole;
    for (const CEthernetDevice& device : devices) {
        const std::string serial = device.GetSerialNumberText();
        if (!device.HasProperties() || serial.empty())
            continue;
        if (!device.GetAddressText(false).empty())
            whole.insert(serial);
        else if (askUnresolved)
            cache.RequestResolve(serial);
    }
    if (records)
        *records = devices.size();
    return whole;
}

// Serial numbers the window shows with an address.
std::set<std::string> ListedSerials(const QTreeWidget& list)
{
    std::set<std::string> listed;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list.topLevelItem(i);
        if (!row->text(1).isEmpty() && !row->text(2).isEmpty())
            listed.insert(row->text(1).toStdString());
    }
    return listed;
}

// The serial numbers of the loggers whose announcement stands, asked of
// each logger.
std::set<std::string> EstablishedSerials(benchpaddock::CLoggerPaddock& paddock)
{
    std::set<std::string> serials;
    for (int i = 0; i < static_cast<int>(paddock.Loggers().size()); ++i)
        if (paddock.Established(i))
            serials.insert(std::to_string(paddock.Loggers()[static_cast<std::size_t>(i)].serial));
    return serials;
}

bool HasAll(const std::set<std::string>& listed, const std::set<std::string>& serials)
{
    return std::includes(listed.begin(), listed.end(), serials.begin(), serials.end());
}

// What the service holds and has used, from /proc.
struct ServiceUse {
    double rssMb = std::numeric_limits<double>::quiet_NaN();
    double peakMb = std::numeric_limits<double>::quiet_NaN();
    // Each thread's time on a processor (ns) and sleeps, by its id: a
    // process's sum would lose the time of a thread that ended.
    std::map<QString, std::pair<double, long long>> threads;
};

// What the threads used between two readings: those alive at the second,
// from their first reading or from their start. `ended` counts the threads
// of the first that were gone at the second.
struct UseBetween {
    double cpuMs = 0;
    long long wakeups = 0;
    int ended = 0;
};

UseBetween UseSince(const ServiceUse& before, const ServiceUse& after)
{
    UseBetween use;
    for (const auto& [task, now] : after.threads) {
        const auto was = before.threads.find(task);
        const std::pair<double, long long> from = was == before.threads.end() ? std::pair<double, long long>{}
                                                                              : was->second;
        use.cpuMs += (now.first - from.first) / 1e6;
        use.wakeups += now.second - from.second;
    }
    for (const auto& [task, was] : before.threads)
        use.ended += after.threads.count(task) ? 0 : 1;
    return use;
}

ServiceUse ReadServiceUse(qint64 pid)
{
    ServiceUse use;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() >= 2 && words[0] == "VmRSS:")
                use.rssMb = words[1].toDouble() / 1024;
            else if (words.size() >= 2 && words[0] == "VmHWM:")
                use.peakMb = words[1].toDouble() / 1024;
        }
    }
    // Every thread's time on a processor, in nanoseconds, and its sleeps.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        auto& [ns, wakeups] = use.threads[task];
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            ns = schedstat.readAll().split(' ').value(0).toDouble();
        QFile taskStatus(tasks.filePath(task + QStringLiteral("/status")));
        if (taskStatus.open(QIODevice::ReadOnly))
            for (const QByteArray& line : taskStatus.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    wakeups = line.mid(24).trimmed().toLongLong();
    }
    return use;
}

// A user's home with one connection, to the logger by its serial number over
// IP, and no question about the event details.
class ProgramHome {
public:
    explicit ProgramHome(unsigned serial)
    {
        for (const char* sub : {"home", "config", "data", "cache", "runtime", "configs"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::copy(QStringLiteral(KVR_MACHINE_SETTINGS_PATH), Path("machine.db"));
        const QString hive = QDir(Path("config")).filePath(QStringLiteral("Quarn/registry.db"));
        QDir().mkpath(QFileInfo(hive).path());
        {
            CScopedRegistryHives hives({hive, QString()});
            SetNamedDirectory(KvrConfigFilesDir, Path("configs").toStdString());
        }
        TRegistry reg(RegistryHivePaths{hive, QString()});
        reg.OpenKey(QStringLiteral("\\Software\\Quarn\\KVR Manager\\KVR Connections"), true);
        reg.WriteInteger(QStringLiteral("Count"), 1);
        reg.WriteInteger(QStringLiteral("CurrentConnection"), 0);
        reg.WriteString(QStringLiteral("Connection_0"),
                        QStringLiteral("NAME=Paddock,TYPE=IP,SERIAL_NUMBER=%1").arg(serial));
        std::string appKey = GetAppKeyPath();
        if (appKey.empty() || appKey[0] != '\\')
            appKey.insert(appKey.begin(), '\\');
        reg.OpenKey(QString::fromStdString(appKey), true);
        reg.WriteInteger(QStringLiteral("DetailsConfirmOptions"), 0);
    }
    QString Path(const char* sub) const { return QDir(m_root.path()).filePath(QString::fromLatin1(sub)); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env;
        kvrtest::InsertProgramHome(env, [this](const char* sub) { return Path(sub); });
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KVR_WALK_ACTIONS"), QStringLiteral("MenuItemGetDashConfiguration"));
        return env;
    }

private:
    QTemporaryDir m_root;
};

struct GetRun {
    bool done = false;
    double getSeconds = std::numeric_limits<double>::quiet_NaN();
    double wholeSeconds = std::numeric_limits<double>::quiet_NaN();
    QString trace;
};

// One unattended Get Configuration in the pit: the program's whole run, and
// the Get itself, from its trace's "action" line to the line after it.
GetRun RunGet(benchpaddock::CLoggerPaddock& paddock, unsigned serial)
{
    using qrntest::netns::CNetnsPair;
    ProgramHome home(serial);
    GetRun run;
    const Clock::time_point start = Clock::now();
    auto program = paddock.Pair().Start(CNetnsPair::B, QStringLiteral(KVR_MANAGER_PATH), {}, home.Environment());
    Clock::time_point action{};
    Clock::time_point after{};
    QByteArray pending;
    const auto take = [&] {
        pending += program->readAllStandardError();
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            run.trace += QString::fromUtf8(line) + QLatin1Char('\n');
            if (line.startsWith("kvr-trace: action MenuItemGetDashConfiguration"))
                action = Clock::now();
            else if (action != Clock::time_point{} && after == Clock::time_point{} && line.startsWith("kvr-trace: "))
                after = Clock::now();
        }
    };
    QObject::connect(program.get(), &QProcess::readyReadStandardError, program.get(), take);
    const bool ended = WaitUntil([&] { return program->state() == QProcess::NotRunning; }, 60s);
    const Clock::time_point end = Clock::now();
    if (!ended)
        qrntest::netns::Stop(*program);
    take();
    run.wholeSeconds = Seconds(end - start);
    if (action != Clock::time_point{} && after != Clock::time_point{})
        run.getSeconds = Seconds(after - action);
    run.done = ended && program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0 &&
        run.trace.contains(QStringLiteral("running after MenuItemGetDashConfiguration"));
    return run;
}

double Median(std::vector<double> values);

// One logger's Get timed as the median of its tries; infinite once a try
// failed (its trace kept, no more tries).
struct TimedGets {
    std::vector<double> tries;  // the Gets' own times
    std::vector<double> wholes; // the program's whole runs
    QString failure;
    double Seconds() const { return failure.isEmpty() ? Median(tries) : std::numeric_limits<double>::infinity(); }
};

void Try(TimedGets& timed, benchpaddock::CLoggerPaddock& pit, unsigned serial)
{
    const GetRun run = RunGet(pit, serial);
    if (!run.done)
        timed.failure = run.trace;
    timed.tries.push_back(run.done ? run.getSeconds : std::numeric_limits<double>::infinity());
    timed.wholes.push_back(run.wholeSeconds);
}

// A logger's Get and the second pit's one logger's, try by try, each first
// every other time.
struct PairedGets {
    TimedGets get;
    TimedGets reference;
    // The median of the tries' own ratios, each try against the one taken
    // beside it; infinite when either failed.
    double Ratio() const
    {
        if (!get.failure.isEmpty() || !reference.failure.isEmpty() || get.tries.size() != reference.tries.size())
            return std::numeric_limits<double>::infinity();
        std::vector<double> ratios;
        for (std::size_t i = 0; i < get.tries.size(); ++i)
            ratios.push_back(get.tries[i] / reference.tries[i]);
        return Median(ratios);
    }
};

PairedGets TimeGetsBeside(benchpaddock::CLoggerPaddock& pit, unsigned serial,
                          benchpaddock::CLoggerPaddock& reference)
{
    PairedGets timed;
    const unsigned referenceSerial = reference.Loggers().front().serial;
    for (int i = 0; i < kGetTries && timed.get.failure.isEmpty() && timed.reference.failure.isEmpty(); ++i) {
        if (i % 2 == 0) {
            Try(timed.reference, reference, referenceSerial);
            Try(timed.get, pit, serial);
        } else {
            Try(timed.get, pit, serial);
            Try(timed.reference, reference, referenceSerial);
        }
    }
    return timed;
}

QString TriesText(const TimedGets& timed)
{
    QStringList each;
    for (const double t : timed.tries)
        each << QString::number(t, 'f', 3);
    return each.join(QStringLiteral(", "));
}

// The Get's lookup, as the program makes it: a new discovery manager (its
// family's service types registered at the service), then the logger found
// by its serial number. In milliseconds; infinite when it is not found.
double LookupMs(unsigned serial)
{
    const Clock::time_point start = Clock::now();
    CLibraryDiscoveryManager manager;
    CEthernetDevice device;
    const bool found = manager.FindDeviceBySerial(std::to_string(serial), device, true);
    return found ? Seconds(Clock::now() - start) * 1000 : std::numeric_limits<double>::infinity();
}

// The clients this process makes meanwhile reach the bus, not the last pit's.
class OnBus {
public:
    explicit OnBus(const QString& address)
    {
        for (const char* bus : {"DBUS_SYSTEM_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
            m_previous.push_back({bus, qgetenv(bus)});
            qputenv(bus, address.toUtf8());
        }
    }
    ~OnBus()
    {
        for (const auto& [name, value] : m_previous)
            qputenv(name, value);
    }
    OnBus(const OnBus&) = delete;
    OnBus& operator=(const OnBus&) = delete;

private:
    std::vector<std::pair<const char*, QByteArray>> m_previous;
};

// A lookup among the paddock and one of the second pit's single logger, in
// turns, each first every other time, so that a load that comes and goes
// weighs on both: the median of the tries' own ratios. The medians of each
// side's times beside it.
struct PairedLookups {
    double ratio = std::numeric_limits<double>::infinity();
    double ms = 0;
    double referenceMs = 0;
};

PairedLookups LookupsBeside(unsigned serial, benchpaddock::CLoggerPaddock& reference)
{
    const QString referenceBus = reference.Pair().BusAddress(qrntest::netns::CNetnsPair::B);
    const unsigned referenceSerial = reference.Loggers().front().serial;
    std::vector<double> ratios, own, theirs;
    for (int i = 0; i < 2 * kLookupTries; ++i) {
        double mine = 0, beside = 0;
        const auto lookBeside = [&] {
            const OnBus bus(referenceBus);
            beside = LookupMs(referenceSerial);
        };
        if (i % 2 == 0) {
            lookBeside();
            mine = LookupMs(serial);
        } else {
            mine = LookupMs(serial);
            lookBeside();
        }
        own.push_back(mine);
        theirs.push_back(beside);
        ratios.push_back(mine / beside);
    }
    return {Median(ratios), Median(own), Median(theirs)};
}

double MedianLookupMs(unsigned serial)
{
    std::vector<double> times;
    for (int i = 0; i < kLookupTries; ++i)
        times.push_back(LookupMs(serial));
    return Median(times);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The second pit's client: it holds the listing of the family's types, as
// this process's keeper holds the paddock's, says "listed" once the logger
// is, and stays until it is ended.
int KeepListing(int argc, char** argv, const std::string& serial)
{
    QCoreApplication application(argc, argv);
    std::vector<std::string> types;
    Dev_WFT::GetDiscoveryServiceTypes(types);
    CLibraryDiscoveryCache keeper;
    for (const std::string& type : types)
        keeper.AddServiceType(type);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &application, [&] {
        if (WholeSerials(keeper, true).count(serial) == 0)
            return;
        std::printf("listed %s\n", serial.c_str());
        std::fflush(stdout);
        tick.stop();
    });
    tick.start(TFormDeviceConnectionIPDiscover::kTickMs);
    return application.exec();
}

// avahi's own browser in the pit, beside the window's listing: an
// avahi-browse a service type, which only browses. A listing needs the
// browse result first, so the first time avahi's browser reported every
// service of a logger bounds when anything could list it. It resolves
// nothing: with -r it asked 3,000 resolves more of the pit's daemon, which
// is near a whole processor while the paddock comes, and the window listed
// the paddock seconds later beside it than alone.
class CPitBrowse {
public:
    CPitBrowse(qrntest::netns::CNetnsPair& pit, const std::vector<std::string>& types)
    {
        for (const std::string& type : types) {
            m_browsers.push_back(pit.Start(qrntest::netns::CNetnsPair::B, QStringLiteral("avahi-browse"),
                                           {QStringLiteral("-p"), QString::fromStdString(type)}, {},
                                           QProcess::MergedChannels));
            QProcess* browser = m_browsers.back().get();
            QObject::connect(browser, &QProcess::readyRead, browser, [this, browser] { Read(*browser); });
        }
    }
    ~CPitBrowse()
    {
        for (const auto& browser : m_browsers)
            qrntest::netns::Stop(*browser);
    }
    CPitBrowse(const CPitBrowse&) = delete;
    CPitBrowse& operator=(const CPitBrowse&) = delete;

    bool Running() const
    {
        return std::all_of(m_browsers.begin(), m_browsers.end(),
                           [](const auto& browser) { return browser->state() == QProcess::Running; });
    }
    // When the browser had reported every service of the logger; none yet:
    // the epoch.
    Clock::time_point Heard(unsigned serial, int services) const
    {
        const auto found = m_loggers.find(serial);
        return found != m_loggers.end() && static_cast<int>(found->second.services.size()) >= services
            ? found->second.last
            : Clock::time_point{};
    }

private:
    struct Logger {
        std::set<std::string> services;
        Clock::time_point last{};
    };

    // The logger's serial number by one of its instance names: KVR-<serial>,
    // KVR-<serial>-can, and 0C:<serial + 1> for the peripheral behind it.
    static std::optional<unsigned> SerialOf(const QString& name)
    {
        static const QRegularExpression logger(QStringLiteral("^KVR-(\\d+)(-can)?$"));
        static const QRegularExpression peripheral(QStringLiteral("^0C:(\\d+)$"));
        if (const QRegularExpressionMatch match = logger.match(name); match.hasMatch())
            return match.captured(1).toUInt();
        if (const QRegularExpressionMatch match = peripheral.match(name); match.hasMatch())
            return match.captured(1).toUInt() - 1;
        return std::nullopt;
    }

    void Read(QProcess& browser)
    {
        const Clock::time_point now = Clock::now();
        while (browser.canReadLine()) {
            // +;interface;protocol;name;type;domain
            const QStringList fields = QString::fromUtf8(browser.readLine()).trimmed().split(QLatin1Char(';'));
            if (fields.size() < 6 || fields[0] != QLatin1String("+") || fields[2] != QLatin1String("IPv4"))
                continue;
            const QString name = UnescapedName(fields[3]);
            const std::optional<unsigned> serial = SerialOf(name);
            if (!serial)
                continue;
            Logger& entry = m_loggers[*serial];
            if (entry.services.insert((fields[4] + QLatin1Char('/') + name).toStdString()).second)
                entry.last = now;
        }
    }

    // avahi-browse -p escapes a name's bytes as \ddd, and dots and
    // backslashes with a backslash.
    static QString UnescapedName(const QString& field)
    {
        const QByteArray in = field.toUtf8();
        QByteArray out;
        for (qsizetype i = 0; i < in.size(); ++i) {
            const auto digit = [&](qsizetype at) {
                return at < in.size() && std::isdigit(static_cast<unsigned char>(in[at]));
            };
            if (in[i] != '\\' || i + 1 == in.size()) {
                out.append(in[i]);
            } else if (digit(i + 1) && digit(i + 2) && digit(i + 3)) {
                out.append(static_cast<char>(in.mid(i + 1, 3).toInt()));
                i += 3;
            } else {
                out.append(in[++i]);
            }
        }
        return QString::fromUtf8(out);
    }

    std::vector<std::unique_ptr<QProcess>> m_browsers;
    std::map<unsigned, Logger> m_loggers;
};

// The niceness that puts the pits' own processes ahead of the loggers'.
constexpr int kPitNiceness = -10;

// What a pit PC with a paddock of this size is given (the README says so).
constexpr int kPitReceiveBufferBytes = 8 * 1024 * 1024;

// The services a logger announces: itself, its CAN gateway and the
// peripheral behind it.
constexpr int kServicesALogger = 3;

// avahi's own browser beside the window: when avahi-browse in the pit had
// heard of every established logger, and, at the goal after the last
// announcement, how many loggers each of them still lacked, and how many
// of those the window lacked that avahi had not heard of either.
void PrintPitBrowse(const CPitBrowse& browse, const std::vector<benchpaddock::PaddockLogger>& loggers,
                    const std::set<std::string>& established,
                    const std::map<std::string, Clock::time_point>& firstListed, Clock::time_point last)
{
    if (!browse.Running()) {
        std::printf("  avahi-browse in the pit did not run: avahi's own listing is unknown\n");
        return;
    }
    const Clock::time_point goal = last + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(kListedGoalSeconds));
    Clock::time_point avahiAll = last;
    int avahiMissing = 0;
    int avahiLate = 0;
    int windowLate = 0;
    int bothLate = 0;
    for (const auto& logger : loggers) {
        const std::string serial = std::to_string(logger.serial);
        if (!established.count(serial))
            continue;
        const Clock::time_point heard = browse.Heard(logger.serial, kServicesALogger);
        const auto listed = firstListed.find(serial);
        const bool avahiByGoal = heard != Clock::time_point{} && heard <= goal;
        const bool windowByGoal = listed != firstListed.end() && listed->second <= goal;
        if (heard == Clock::time_point{})
            ++avahiMissing;
        else
            avahiAll = std::max(avahiAll, heard);
        avahiLate += avahiByGoal ? 0 : 1;
        windowLate += windowByGoal ? 0 : 1;
        bothLate += !avahiByGoal && !windowByGoal ? 1 : 0;
    }
    if (avahiMissing > 0)
        std::printf("  avahi-browse in the pit (one a service type) had not heard of every service of %d of the %zu "
                    "established loggers when the window's wait ended",
                    avahiMissing, established.size());
    else
        std::printf("  avahi-browse in the pit (one a service type) had heard of every service of the %zu "
                    "established loggers %.2f s after the last announcement",
                    established.size(), Seconds(avahiAll - last));
    std::printf("; %.0f s after the last announcement avahi's browser lacked %d loggers, the window %d, of which "
                "avahi lacked %d too\n",
                kListedGoalSeconds, avahiLate, windowLate, bothLate);
}

struct StopOnExit {
    std::unique_ptr<QProcess> process;
    ~StopOnExit()
    {
        if (process)
            qrntest::netns::Stop(*process);
    }
};

int Run(int loggerCount, int getCount, int perHost)
{
    using qrntest::netns::CNetnsPair;
    // The second pit first: this process's own clients reach the bus of the
    // pit made last.
    benchpaddock::CLoggerPaddock reference(QStringLiteral(QRN_DISCOVERY_PROGRAM),
                                           QStringLiteral(KVR_SIMLOGGER_PROGRAM), 1, QStringLiteral("R"), 4000);
    if (!reference.Error().isEmpty()) {
        std::printf("bench_discovery_paddock: the second pit did not come up: %s\n", qPrintable(reference.Error()));
        return 1;
    }
    benchpaddock::CLoggerPaddock paddock(QStringLiteral(QRN_DISCOVERY_PROGRAM), QStringLiteral(KVR_SIMLOGGER_PROGRAM),
                                         loggerCount, QStringLiteral("P"), 5000, perHost);
    if (!paddock.Error().isEmpty()) {
        std::printf("bench_discovery_paddock: the paddock did not come up: %s\n", qPrintable(paddock.Error()));
        return 1;
    }
    auto& loggers = paddock.Loggers();
    const unsigned referenceSerial = reference.Loggers().front().serial;
    benchgoals::PrintLoad();
    std::printf("a paddock of %d loggers on %d host%s (%d a host), each host a network namespace with its own "
                "avahi-daemon, each logger a simulator process of its own\n",
                loggerCount, paddock.HostCount(), paddock.HostCount() == 1 ? "" : "s", perHost);
    if (paddock.CacheEntries() > 0)
        std::printf("the pit's avahi-daemon caches up to %d records (cache-entries-max): its default, 4096, holds "
                    "the records of about 400 loggers\n",
                    paddock.CacheEntries());
    // Their announcements come to the pit in bursts of hundreds, which the
    // default buffer of 208 KiB loses a thousand datagrams of.
    if (paddock.CacheEntries() > 0)
        std::printf("the pit's mDNS daemon's receive buffers, as a net.core.rmem_default of %d gives them: %s\n",
                    kPitReceiveBufferBytes, qPrintable(paddock.RaisePitReceiveBuffer(kPitReceiveBufferBytes)));
    std::printf("the pit's processes, from here on: %s\n", qPrintable(paddock.KeepPitApart()));
    std::printf("the second pit's: %s\n", qPrintable(reference.KeepPitApart()));
    // A pit PC's mDNS daemon and service run on processors of their own.
    // Here the loggers' start-up (a thousand simulators, three announcers
    // each and the hosts' daemons) took the pit's processors: its daemon
    // had a fifth to a half of one with hundreds of kilobytes waiting on its
    // socket, and it reads the service's calls only when no packet waits.
    std::printf("the pit's mDNS daemon, service and bus, ahead of the loggers' processes: %s\n",
                qPrintable(paddock.FavourPit(kPitNiceness)));
    std::printf("the second pit's: %s\n", qPrintable(reference.FavourPit(kPitNiceness)));
    StopOnExit referenceKeeper{
        reference.Pair().Start(CNetnsPair::B, QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--keep-listing"), QString::number(referenceSerial)})};
    const IpDeviceDiscoveryCacheFactory previous = SetIpDeviceDiscoveryCacheFactory(&MakeWatchedCache);
    struct RestoreFactory {
        IpDeviceDiscoveryCacheFactory previous;
        ~RestoreFactory() { SetIpDeviceDiscoveryCacheFactory(previous); }
    } restore{previous};
    std::vector<std::string> types;
    Dev_WFT::GetDiscoveryServiceTypes(types);
    // A client that holds the listing throughout and asks nothing more: in
    // session mode the service stays while it has one.
    CLibraryDiscoveryCache keeper;
    for (const std::string& type : types)
        keeper.AddServiceType(type);

    // One logger on each pit's network, and the Gets from them.
    reference.StartLoggers(0, 1);
    paddock.StartLoggers(0, 1);
    if (!WaitUntil([&] { return paddock.AllSaid(0, 1) && reference.AllSaid(0, 1); }, 60s) || !paddock.Established(0)
        || !reference.Established(0)) {
        std::printf("bench_discovery_paddock: the first logger did not announce itself: %s %s\n",
                    qPrintable(loggers[0].failures.join(QStringLiteral("; ")) + loggers[0].output),
                    qPrintable(reference.Loggers().front().failures.join(QStringLiteral("; ")) +
                               reference.Loggers().front().output));
        return 1;
    }
    TickPace pace;
    if (!WaitUntil([&] { return WholeSerials(keeper, pace.Due()).count(std::to_string(loggers[0].serial)) > 0; },
                   20s)) {
        std::printf("bench_discovery_paddock: the service did not list the first logger: %s\n",
                    qPrintable(paddock.Pit().ServiceErrors()));
        return 1;
    }
    QString keeperSaid;
    if (qrntest::netns::WaitForLine(*referenceKeeper.process, keeperSaid, QStringLiteral("listed"), 20s).isEmpty()) {
        std::printf("bench_discovery_paddock: the second pit's service did not list its logger: %s%s\n",
                    qPrintable(keeperSaid), qPrintable(reference.Pit().ServiceErrors()));
        return 1;
    }
    const PairedGets alone = TimeGetsBeside(paddock, loggers[0].serial, reference);
    for (std::size_t i = 0; i < alone.get.tries.size(); ++i)
        std::printf("  Get Configuration with one logger on the network: %.3f s (the whole run %.3f s)\n",
                    alone.get.tries[i], alone.get.wholes[i]);
    for (const TimedGets* side : {&alone.get, &alone.reference}) {
        if (!side->failure.isEmpty()) {
            std::printf("bench_discovery_paddock: the Get from the one logger failed:\n%s\n",
                        qPrintable(side->failure));
            return 1;
        }
    }
    const double baseline = alone.get.Seconds();
    std::printf("  the second pit's, in turns with them: %s s; the paddock's pit with one logger at %.2f of it\n",
                qPrintable(TriesText(alone.reference)), alone.Ratio());
    const double baselineLookupMs = MedianLookupMs(loggers[0].serial);

    // The rest of the paddock comes while a window is open, and while
    // avahi's own browser lists it in the pit.
    int rows = 0;
    std::set<std::string> established;
    auto pitBrowse = std::make_unique<CPitBrowse>(paddock.Pair(), types);
    {
        TFormDeviceConnectionIPDiscover window(nullptr, false);
        window.show();
        const long long dropsBefore = paddock.PitReceiveBufferDrops();
        const Clock::time_point started = Clock::now();
        const qint64 pitDaemon = paddock.Pair().AvahiPid(qrntest::netns::CNetnsPair::B);
        const ServiceUse pitDaemonBefore = ReadServiceUse(pitDaemon);
        paddock.StartLoggers(1, loggerCount - 1);
        // A logger whose announcement failed is started again, which takes
        // a few seconds each time; hundreds of them start at once.
        const auto saidBound = std::max<std::chrono::milliseconds>(120s, loggerCount * 300ms);
        if (!WaitUntil([&] { return paddock.AllSaid(0, loggerCount); }, saidBound)) {
            std::printf("bench_discovery_paddock: not every logger announced or was given up on within %lld s\n",
                        static_cast<long long>(saidBound.count() / 1000));
            return 1;
        }
        // What counts is what each logger says of its announcement now.
        established = EstablishedSerials(paddock);
        int restarted = 0;
        const benchpaddock::PaddockLogger* firstRestarted = nullptr;
        const benchpaddock::PaddockLogger* firstGivenUp = nullptr;
        Clock::time_point last = started;
        Clock::time_point lastSaid = started;
        for (const auto& logger : loggers) {
            const bool stands = established.count(std::to_string(logger.serial)) > 0;
            if (!logger.failures.isEmpty() && stands) {
                ++restarted;
                firstRestarted = firstRestarted ? firstRestarted : &logger;
            }
            if (!stands) {
                firstGivenUp = firstGivenUp ? firstGivenUp : &logger;
                continue;
            }
            last = std::max(last, logger.announced);
            lastSaid = std::max(lastSaid, logger.said);
        }
        const int givenUp = loggerCount - static_cast<int>(established.size());
        std::printf("%zu of %d loggers on %d host%s announced in %.2f s from the start of the paddock (said they "
                    "announce in %.2f s); their announcements established, as each logger's announcers say\n",
                    established.size(), loggerCount, paddock.HostCount(), paddock.HostCount() == 1 ? "" : "s",
                    Seconds(last - started), Seconds(lastSaid - started));
        if (restarted > 0)
            std::printf("  %d of them announced once started again (the hosts' daemons started again %d times): "
                        "logger %u: %s\n",
                        restarted, paddock.DaemonRestarts(), firstRestarted->serial,
                        qPrintable(firstRestarted->failures.join(QStringLiteral("; "))));
        if (givenUp > 0)
            std::printf("  %d not established, counted apart (not awaited below): logger %u: %s\n", givenUp,
                        firstGivenUp->serial,
                        qPrintable(firstGivenUp->failures.isEmpty() ? QStringLiteral("its announcement went since")
                                                                    : firstGivenUp->failures.join(QStringLiteral("; "))));
        if (paddock.DaemonRestarts() > 0)
            std::printf("  the last host's daemon to end said: %s\n", qPrintable(paddock.LastDaemonEnd()));
        // Long enough to see by how much a large paddock misses the goal.
        const auto listedBound = std::max<std::chrono::milliseconds>(30s, loggerCount * 90ms);
        // When the window first listed each logger, to set beside avahi's own listing.
        std::map<std::string, Clock::time_point> firstListed;
        const bool listed = WaitUntil([&] {
            const std::set<std::string> shown = ListedSerials(*window.ListViewDevices);
            const Clock::time_point now = Clock::now();
            for (const std::string& serial : shown)
                firstListed.emplace(serial, now);
            return HasAll(shown, established);
        }, listedBound);
        const double listedSeconds = listed ? Seconds(Clock::now() - last) : std::numeric_limits<double>::infinity();
        if (!listed) {
            const std::set<std::string> shown = ListedSerials(*window.ListViewDevices);
            const int missing = static_cast<int>(std::count_if(established.begin(), established.end(),
                                                               [&](const std::string& serial) {
                                                                   return !shown.count(serial);
                                                               }));
            std::printf("  the window missed %d of the %zu established loggers %lld s after the last announcement\n",
                        missing, established.size(), static_cast<long long>(listedBound.count() / 1000));
        }
        const long long dropsAfter = paddock.PitReceiveBufferDrops();
        if (dropsBefore >= 0 && dropsAfter >= 0)
            std::printf("  datagrams the pit's mDNS daemon lost to a full receive buffer meanwhile: %lld\n",
                        dropsAfter - dropsBefore);
        // The pit's daemon reads the network on one thread: near a whole
        // processor, it answers late.
        if (pitDaemon > 0 && pitDaemon == paddock.Pair().AvahiPid(qrntest::netns::CNetnsPair::B)) {
            const double busy = UseSince(pitDaemonBefore, ReadServiceUse(pitDaemon)).cpuMs / 1e3;
            const double wall = Seconds(Clock::now() - started);
            std::printf("  the pit's mDNS daemon from the paddock's start to the end of the wait: %.1f s of processor "
                        "time in %.1f s, %.2f of one processor\n",
                        busy, wall, busy / wall);
        }
        PrintPitBrowse(*pitBrowse, loggers, established, firstListed, last);
        // Its clients of the daemon go before the rest is measured.
        pitBrowse.reset();
        rows = window.ListViewDevices->topLevelItemCount();
        std::printf("the window's rows for %d loggers: %d\n", loggerCount, rows);
        benchgoals::PrintGoal("every logger of " + std::to_string(established.size()) +
                                  " established listed after the last announcement (s)",
                              listedSeconds, kListedGoalSeconds);
    }

    // From here on the hosts' daemons stand apart from the pit's processors.
    std::printf("the hosts' mDNS daemons, at idle priority, from here on: %s\n",
                qPrintable(paddock.ConfineLoggerDaemons()));
    std::printf("the second pit's logger's: %s\n", qPrintable(reference.ConfineLoggerDaemons()));

    // The fill of a window whose cache already holds what the service lists.
    std::size_t known = 0;
    WholeSerials(keeper, false, &known);
    std::vector<double> fills;
    int filledRows = 0;
    for (int i = 0; i < kFillWindows; ++i) {
        g_lastCache = nullptr;
        TFormDeviceConnectionIPDiscover window(nullptr, false);
        window.show();
        // The tick is the benchmark's to call.
        window.Timer1->stop();
        CLibraryDiscoveryCache* cache = g_lastCache;
        std::size_t records = 0;
        std::size_t seen = 0;
        Clock::time_point steady = Clock::now();
        TickPace windowPace;
        // Until it holds what the service lists, or has held the same for 2 s.
        WaitUntil([&] {
            WholeSerials(*cache, windowPace.Due(), &records);
            if (records != seen) {
                seen = records;
                steady = Clock::now();
            }
            return records >= known || (records > 0 && Clock::now() - steady >= 2s);
        }, 30s);
        if (!cache || records == 0) {
            std::printf("  window %d: its cache held no record after 30 s\n", i + 1);
            fills.push_back(std::numeric_limits<double>::infinity());
            break;
        }
        if (records < known)
            std::printf("  window %d: its cache holds %zu of the %zu records of the first client\n", i + 1, records,
                        known);
        QCoreApplication::processEvents();
        const Clock::time_point start = Clock::now();
        window.Timer1Timer();
        window.repaint();
        const double ms = Seconds(Clock::now() - start) * 1000;
        filledRows = window.ListViewDevices->topLevelItemCount();
        std::printf("  window %d: %d rows filled and painted in %.1f ms\n", i + 1, filledRows, ms);
        fills.push_back(ms);
    }
    benchgoals::PrintGoal("the Connected Devices window's fill of " + std::to_string(filledRows) + " rows (" +
                              std::to_string(loggerCount) + " loggers), median (ms)",
                          Median(fills), kFillGoalMs);

    // Nobody asks the service anything: it settles, then uses no time.
    WaitUntil([&] { return HasAll(WholeSerials(keeper, pace.Due()), established); }, 30s);
    // Once the network is quiet the service follows each listed service's
    // records, with a resolver the pit's daemon makes for each: with
    // thousands, seconds of the daemon's processor. Idle is after that. Both
    // can be quiet for the 2 s the service waits before it starts, so both
    // must stay quiet for longer than that.
    const Clock::time_point settling = Clock::now();
    const qint64 pitDaemon = paddock.Pair().AvahiPid(qrntest::netns::CNetnsPair::B);
    const qint64 pid = paddock.Pit().ServicePid();
    Clock::time_point sampled = settling;
    ServiceUse daemonSample = ReadServiceUse(pitDaemon);
    ServiceUse serviceSample = ReadServiceUse(pid);
    constexpr int kQuietSeconds = 3;
    int quietSeconds = 0;
    const bool settled = WaitUntil([&] {
        const Clock::time_point now = Clock::now();
        if (now - sampled < 1s)
            return false;
        ServiceUse daemonNext = ReadServiceUse(pitDaemon);
        ServiceUse serviceNext = ReadServiceUse(pid);
        const double spell = Seconds(now - sampled);
        const bool quiet = UseSince(daemonSample, daemonNext).cpuMs / 1e3 < 0.01 * spell
                           && UseSince(serviceSample, serviceNext).cpuMs / 1e3 < 0.001 * spell;
        sampled = now;
        daemonSample = std::move(daemonNext);
        serviceSample = std::move(serviceNext);
        quietSeconds = quiet ? quietSeconds + 1 : 0;
        return quietSeconds >= kQuietSeconds;
    }, 120s);
    std::printf("  the pit's mDNS daemon and the service %s %.1f s after the windows' fills (under 1%% and "
                "0.1%% of a processor for %d seconds in a row)\n",
                settled ? "settled" : "had not settled", Seconds(Clock::now() - settling), kQuietSeconds);
    Pause(3s);
    const ServiceUse before = ReadServiceUse(pid);
    Pause(kIdleSpell);
    const ServiceUse after = ReadServiceUse(pid);
    const UseBetween idle = UseSince(before, after);
    std::printf("the service while idle over %lld s: %.3f ms on a processor, %lld wake-ups; resident %.1f MB\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kIdleSpell).count()),
                idle.cpuMs, idle.wakeups, after.rssMb);
    if (idle.ended > 0)
        std::printf("  %d of its threads ended meanwhile (their time in the spell is not counted above)\n",
                    idle.ended);
    if (std::isnan(after.rssMb)) {
        std::printf("bench_discovery_paddock: the service ended: %s\n", qPrintable(paddock.Pit().ServiceErrors()));
        return 1;
    }
    benchgoals::PrintGoal("the service's processor time while idle (ms)", idle.cpuMs, 0.0);

    // The Gets with the whole paddock on the network, from loggers spread
    // over it that the service lists (one it missed is the listing's miss).
    const std::set<std::string> listedNow = WholeSerials(keeper, false);
    std::vector<unsigned> targets;
    for (int k = 0; k < getCount; ++k) {
        int index = 1 + static_cast<int>(static_cast<long long>(k) * (loggerCount - 1) / std::max(1, getCount));
        index = std::min(index, loggerCount - 1);
        const auto usable = [&](int at) {
            const std::string serial = std::to_string(loggers[static_cast<std::size_t>(at)].serial);
            return listedNow.count(serial) && established.count(serial);
        };
        while (index < loggerCount - 1 && !usable(index))
            ++index;
        targets.push_back(loggers[static_cast<std::size_t>(index)].serial);
    }
    // Each logger's Get in turns with the second pit's one logger's.
    std::vector<double> ratios;
    int over = 0;
    int overAlone = 0;
    double worst = 0;
    double worstAlone = 0;
    double slowestTry = 0;
    for (const unsigned serial : targets) {
        const PairedGets timed = TimeGetsBeside(paddock, serial, reference);
        const double ratio = timed.Ratio();
        const double ofAlone = timed.get.Seconds() / baseline;
        for (const double t : timed.get.tries)
            slowestTry = std::max(slowestTry, t / timed.reference.Seconds());
        const bool failed = !timed.get.failure.isEmpty() || !timed.reference.failure.isEmpty();
        std::printf("  Get Configuration from logger %u among %d: %.3f s, %.2f of the second pit's beside it "
                    "try by try (its %.3f s), %.2f of one alone before (tries %s; beside them %s)%s\n",
                    serial, loggerCount, timed.get.Seconds(), ratio, timed.reference.Seconds(), ofAlone,
                    qPrintable(TriesText(timed.get)), qPrintable(TriesText(timed.reference)),
                    failed ? ", FAILED" : "");
        for (const TimedGets* side : {&timed.get, &timed.reference})
            if (!side->failure.isEmpty())
                std::printf("%s\n", qPrintable(side->failure));
        ratios.push_back(ratio);
        over += ratio > kGetGoalRatio ? 1 : 0;
        overAlone += ofAlone > kGetGoalRatio ? 1 : 0;
        worst = std::max(worst, ratio);
        worstAlone = std::max(worstAlone, ofAlone);
    }
    std::printf("Get Configuration with one logger: %.3f s (median of %d; the whole run %.3f s); "
                "%d of %d Gets among %d loggers over %.1f of the second pit's beside them; "
                "%d over %.1f of one alone before, the slowest at %.2f\n",
                baseline, kGetTries, Median(alone.get.wholes), over, getCount, loggerCount, kGetGoalRatio,
                overAlone, kGetGoalRatio, worstAlone);
    if (!targets.empty()) {
        const double lookupMs = MedianLookupMs(targets.back());
        std::printf("  its lookup by serial number, a new discovery manager's in this process (which also holds "
                    "the windows' listings): %.1f ms with one logger before the rest came, %.1f ms among %d "
                    "(medians of %d; %.2f of it)\n",
                    baselineLookupMs, lookupMs, loggerCount, kLookupTries, lookupMs / baselineLookupMs);
        const PairedLookups paired = LookupsBeside(targets.back(), reference);
        std::printf("  in turns with the second pit's one logger's: %.1f ms among %d, %.1f ms of the one logger "
                    "(medians of %d each)\n",
                    paired.ms, loggerCount, paired.referenceMs, 2 * kLookupTries);
        benchgoals::PrintGoal("a new discovery manager's lookup among the paddock, to one logger's beside it",
                              paired.ratio, kLookupGoalRatio);
    }
    if (!ratios.empty())
        std::printf("  the median of the %zu Gets among the paddock: %.2f of the second pit's beside them\n",
                    ratios.size(), Median(ratios));
    std::printf("  the slowest single try among the paddock: %.2f of the second pit's beside it\n", slowestTry);
    if (!targets.empty())
        benchgoals::PrintGoal("the slowest Get among the paddock, to one logger's beside it", worst, kGetGoalRatio);
    else
        std::printf("the slowest Get among the paddock: not measured (no Get asked for)\n");

    const ServiceUse end = ReadServiceUse(pid);
    std::printf("the service's resident memory: %.1f MB now, %.1f MB at its peak\n", end.rssMb, end.peakMb);
    benchgoals::PrintGoal("the service's resident memory at its peak (MB)", end.peakMb, kRssGoalMb);
    return 0;
}

// The offscreen platform's remarks on what it cannot do to a window.
void DropPlatformRemarks(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    qt_message_output(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--keep-listing") == 0)
        return KeepListing(argc, argv, argv[2]);
    int loggers = 200;
    int gets = 20;
    int perHost = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--loggers") == 0)
            loggers = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--gets") == 0)
            gets = std::max(0, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--loggers-per-host") == 0)
            perHost = std::max(1, std::atoi(argv[i + 1]));
    }
    if ((loggers + perHost - 1) / perHost > 240) {
        std::printf("bench_discovery_paddock: at most 240 hosts fit the paddock's network\n");
        return 2;
    }
    // Its lines as they come, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Before any thread: whatever ends the benchmark, the janitor sweeps up.
    benchpaddock::StartJanitor();
    BenchHome home;
    const QString runtime = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(&DropPlatformRemarks);
    int code = 0;
    {
        QApplication application(argc, argv);
        const QString refused = qrntest::netns::NamespacesRefused();
        if (!refused.isEmpty())
            std::printf("bench_discovery_paddock: skipped, network namespaces are refused here: %s\n",
                        qPrintable(refused));
        else
            code = Run(loggers, gets, perHost);
    }
    std::fflush(stdout);
    benchpaddock::WaitForJanitor();
    return code;
}
