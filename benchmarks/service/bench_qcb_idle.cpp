// The service while a client holds QCB discovery enabled, over 10 s: first
// with no interface plugged in (the system's USB library): its processor
// time (goal: at most 1 ms) and its wake-ups, the context switches of all
// its threads (goal: at most 0.5 a second); then with one interface present
// over the project's fake USB library, whose reads block as a real one's do
// until bytes come or the wait ends, a logger behind it on the CAN bus: its
// processor time (goal: at most 10 ms; a thread that spins takes the whole
// spell), the frames it writes to the interface, and its wake-ups between
// them (goal: none), those more than one sample (5 ms) away from a frame. The
// service runs in session mode on a bus of the benchmark's own; the
// benchmark is its client. It runs in a network namespace of its own where
// the machine allows one: links that other programs add and remove
// meanwhile (a test's namespaces, a container's) are changes it answers,
// not its idle.

#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_home.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kSpell = 10s;
constexpr auto kSettle = 5s;
constexpr auto kSample = 5ms;
constexpr double kCpuGoalMs = 1.0;
constexpr double kWakeupsGoal = 0.5;
constexpr double kPresentCpuGoalMs = 10.0;
constexpr double kBetweenFramesGoal = 0.0;
const QString kBusName = QStringLiteral("org.quarn.Discovery2");

struct Use {
    double cpuMs = 0;
    long long switches = 0;
    // Context switches by thread name.
    std::map<QString, long long> byThread;
};

// What a spell saw: the use over it, the frames written, and the wake-ups
// of the samples that lie more than one sample away from a frame.
struct Spell {
    Use use;
    long long frames = 0;
    long long betweenFrames = 0;
};

// The processor time and the context switches of every thread: the
// scheduler's nanoseconds, as clock ticks would not show a millisecond.
Use ReadUse(qint64 pid)
{
    Use use;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            use.cpuMs += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        const QString name =
            (comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString()) + "/" + task;
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:")) {
                const long long count = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
                use.switches += count;
                use.byThread[name] += count;
            }
        }
    }
    return use;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The frames the fake library logged so far: a byte each.
long long FramesLogged(const QString& log)
{
    return log.isEmpty() ? 0 : QFileInfo(log).size();
}

// Samples the service through the spell, and prints the threads that woke.
Spell Watch(qint64 pid, const QString& frameLog, const char* what)
{
    struct Sample {
        long long switches;
        long long frames;
    };
    const Use before = ReadUse(pid);
    std::vector<Sample> samples{{before.switches, FramesLogged(frameLog)}};
    const auto end = std::chrono::steady_clock::now() + kSpell;
    Use after = before;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(kSample);
        after = ReadUse(pid);
        samples.push_back({after.switches, FramesLogged(frameLog)});
    }
    Spell spell;
    spell.use = {after.cpuMs - before.cpuMs, after.switches - before.switches, {}};
    spell.frames = samples.back().frames - samples.front().frames;
    const auto framesIn = [&](std::size_t i) {
        return i == 0 || i >= samples.size() ? 0 : samples[i].frames - samples[i - 1].frames;
    };
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (framesIn(i - 1) == 0 && framesIn(i) == 0 && framesIn(i + 1) == 0)
            spell.betweenFrames += samples[i].switches - samples[i - 1].switches;
    }
    for (const auto& [name, count] : after.byThread) {
        const auto was = before.byThread.find(name);
        const long long woke = count - (was == before.byThread.end() ? 0 : was->second);
        if (woke > 0)
            std::printf("  %s, thread %s: %lld wake-ups\n", what, qPrintable(name), woke);
    }
    return spell;
}

// A spell whose figures are missing: a NaN processor time.
Spell NotMeasured()
{
    Spell spell;
    spell.use.cpuMs = std::numeric_limits<double>::quiet_NaN();
    return spell;
}

// The figures, or those of NotMeasured where the service could not be run.
// With a library folder, the service loads the USB library from there.
Spell Measure(const QString& libraryFolder, const QString& frameLog, const char* what)
{
    const Spell failed = NotMeasured();
    QTemporaryDir dir;
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1"),
                                              QStringLiteral("--address=unix:path=") + dir.filePath("bus")});
    if (!bus.waitForStarted(10000) || !WaitFor([&] { return bus.canReadLine(); }, 10s)) {
        std::printf("no bus daemon: %s\n", qPrintable(bus.errorString()));
        return failed;
    }
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    if (!libraryFolder.isEmpty()) {
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), libraryFolder);
        env.insert(QStringLiteral("QRN_FAKE_USB_FRAME_LOG"), frameLog);
    }
    QProcess service;
    service.setProcessEnvironment(env);
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList program = {QStringLiteral(QRN_DISCOVERY_PROGRAM), QStringLiteral("--session")};
    // unshare runs the service in its own process, so its pid is the service's.
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("true")}) == 0) {
        std::printf("the service runs in a network namespace of its own\n");
        service.start(QStringLiteral("unshare"), QStringList {QStringLiteral("--net"), QStringLiteral("--")} + program);
    } else {
        std::printf("the service runs on the machine's network (no namespace of its own here): other programs' "
                    "links that come and go meanwhile count as its use\n");
        service.start(program.front(), program.mid(1));
    }
    QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("bench-qcb-idle"));
    const auto owned = [&] {
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        ask << kBusName;
        const QDBusMessage reply = client.call(ask, QDBus::Block, 2000);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    };
    Spell figures = failed;
    if (client.isConnected() && service.waitForStarted(10000) && WaitFor(owned, 20s)) {
        QDBusMessage enable = QDBusMessage::createMethodCall(kBusName, QStringLiteral("/org/quarn/Discovery2"),
                                                             kBusName, QStringLiteral("EnableQCBDiscovery"));
        enable << true;
        const QDBusMessage reply = client.call(enable, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            // The manager's first listing, the interface's first cycles and
            // the first announcements of the service's mDNS server.
            std::this_thread::sleep_for(kSettle);
            figures = Watch(service.processId(), frameLog, what);
        } else {
            std::printf("EnableQCBDiscovery failed: %s\n", qPrintable(reply.errorMessage()));
        }
    } else {
        std::printf("the service did not come up on its bus\n");
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("bench-qcb-idle"));
    service.terminate();
    if (!service.waitForFinished(10000))
        service.kill();
    bus.terminate();
    bus.waitForFinished(5000);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    benchgoals::PrintLoad();
    const double seconds = std::chrono::duration<double>(kSpell).count();

    const Spell none = Measure(QString(), QString(), "nothing plugged");
    std::printf("the service with QCB discovery enabled and nothing plugged, over %.0f s: %.3f ms on a processor, "
                "%lld wake-ups\n",
                seconds, none.use.cpuMs, none.use.switches);
    benchgoals::PrintGoal("the service's processor time with QCB enabled and nothing plugged (ms over 10 s)",
                          none.use.cpuMs, kCpuGoalMs);
    benchgoals::PrintGoal("the service's wake-ups with QCB enabled and nothing plugged (a second)",
                          std::isnan(none.use.cpuMs) ? none.use.cpuMs : double(none.use.switches) / seconds,
                          kWakeupsGoal);

    // Without the fake USB library the goals are missed, not left out.
    const QString library = QStringLiteral(QRN_FAKE_USB_LIBRARY_DIR);
    const bool built = QFileInfo::exists(library + QStringLiteral("/libftdi1.so.2"));
    if (!built)
        std::printf("no fake USB library in %s: the interface present cannot be measured\n", qPrintable(library));
    QTemporaryDir logs;
    const Spell present =
        built ? Measure(library, logs.filePath(QStringLiteral("frames")), "an interface present") : NotMeasured();
    const bool ran = !std::isnan(present.use.cpuMs);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (ran)
        std::printf("the service with QCB discovery enabled and an interface present, over %.0f s: %.3f ms on a "
                    "processor, %lld frames to the interface, %lld wake-ups, %lld of them between frames\n",
                    seconds, present.use.cpuMs, present.frames, present.use.switches, present.betweenFrames);
    benchgoals::PrintGoal("the service's processor time with QCB enabled and an interface present (ms over 10 s)",
                          present.use.cpuMs, kPresentCpuGoalMs);
    benchgoals::PrintGoal("the service's wake-ups between frames with QCB enabled and an interface present (a second)",
                          ran ? double(present.betweenFrames) / seconds : nan, kBetweenFramesGoal);
    return 0;
}
