#include "benchmarks/discovery/logger_paddock.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace benchpaddock {

namespace {

using qrntest::netns::CNetnsPair;

// Starts of a host's daemon, starts again of a logger on a running daemon,
// and the pause before one.
constexpr int kHostStarts = 3;
constexpr int kLoggerRestarts = 2;
constexpr int kRestartPause = 500;
// Loggers starting at once, in all and on one host. All at once, the
// hosts' daemons starved while a thousand simulators and four thousand
// announcers started: their D-Bus answers timed out, and half of the
// announcements failed ("Failed to add service: An unexpected D-Bus error
// occurred", "Failed to create client object: Daemon not running"). On a
// real paddock each logger starts on a processor of its own.
constexpr int kStartingAtOnce = 80;
constexpr int kStartingAtOnceOnAHost = 4;
// The records avahi-daemon caches an interface unless told otherwise.
constexpr int kDefaultCacheEntries = 4096;

pid_t g_janitor = -1;
int g_janitorPipe = -1;

// The names of this process's namespaces: the harness's pair and the loggers'.
QString OwnNamespacePattern(pid_t owner)
{
    return QStringLiteral("^qrn[ABL]-%1-").arg(owner);
}

// A paddock's loggers, apart from another paddock's of this process.
QString LoggerNamespacePattern(const QString& tag)
{
    return QStringLiteral("^qrnL-%1-%2").arg(::getpid()).arg(tag);
}

QString LoggerNamespace(const QString& tag, int index)
{
    return QStringLiteral("qrnL-%1-%2%3").arg(::getpid()).arg(tag).arg(index);
}

// The processors this process may use, split in two: the last quarter for
// the loggers' mDNS daemons, the rest for everything else of the paddock.
void SplitProcessors(std::vector<int>& pit, std::vector<int>& daemons)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    pit.clear();
    daemons.clear();
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            pit.push_back(cpu);
    if (pit.size() < 2)
        return;
    const auto kept = static_cast<std::ptrdiff_t>(std::max<std::size_t>(1, pit.size() / 4));
    daemons.assign(pit.end() - kept, pit.end());
    pit.erase(pit.end() - kept, pit.end());
}

cpu_set_t SetOf(const std::vector<int>& cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus)
        CPU_SET(cpu, &set);
    return set;
}

// Every thread of the process: a process's affinity is its threads'.
bool KeepTo(const QString& pid, const cpu_set_t& set)
{
    bool all = true;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        all = sched_setaffinity(task.toInt(), sizeof set, &set) == 0 && all;
    return all;
}

// Every thread of the process at idle priority.
bool KeepIdle(const QString& pid)
{
    bool all = true;
    const sched_param priority{};
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        all = sched_setscheduler(task.toInt(), SCHED_IDLE, &priority) == 0 && all;
    return all;
}

QString Names(const std::vector<int>& cpus)
{
    QStringList names;
    for (const int cpu : cpus)
        names << QString::number(cpu);
    return QStringLiteral("processor%1 %2").arg(cpus.size() == 1 ? QString() : QStringLiteral("s"),
                                                names.join(QLatin1Char(',')));
}

// Whether the process's command line names something in the folder.
bool RunsFrom(const QString& pid, const QByteArray& folder)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return !folder.isEmpty() && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(folder);
}

// The other processes in one of the namespaces (by their inodes) or whose
// command line names something in the folder, by their pids.
QStringList ProcessesWithin(const std::vector<ino_t>& namespaces, const QByteArray& folder)
{
    QStringList found;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit() || pid.toInt() == ::getpid())
            continue;
        struct stat info {};
        const bool inside =
            ::stat(QFile::encodeName(QStringLiteral("/proc/%1/ns/net").arg(pid)).constData(), &info) == 0
            && std::find(namespaces.begin(), namespaces.end(), info.st_ino) != namespaces.end();
        if (inside || RunsFrom(pid, folder))
            found << pid;
    }
    return found;
}

// The network namespaces of this process's paddock, by their inodes.
std::vector<ino_t> OwnNamespaces()
{
    std::vector<ino_t> inodes;
    const QRegularExpression own(OwnNamespacePattern(::getpid()));
    const QDir folder(QStringLiteral("/run/netns"));
    for (const QString& name : folder.entryList(QDir::Files | QDir::System)) {
        struct stat info {};
        if (own.match(name).hasMatch() && ::stat(QFile::encodeName(folder.filePath(name)).constData(), &info) == 0)
            inodes.push_back(info.st_ino);
    }
    return inodes;
}

// The bridge's port of a logger's link; the logger's end is eth0.
QString HubPort(int index)
{
    return QStringLiteral("pL%1").arg(index);
}

// Ends every process of the namespaces matching the pattern and deletes them.
QString SweepScript(const QString& pattern)
{
    return QStringLiteral("for ns in $(ip netns list | awk '{print $1}' | grep -E '%1'); do "
                          "ip netns pids \"$ns\" | xargs -r kill -9 2>/dev/null; "
                          "ip netns del \"$ns\" 2>/dev/null; done")
        .arg(pattern);
}

// Then the processes outside them that run from the folder (the harness's
// buses), and the folder.
QString FolderSweepScript(const QString& folder)
{
    return QStringLiteral("; for p in /proc/[0-9]*; do "
                          "[ \"${p#/proc/}\" != $$ ] && grep -qF -- '%1/' \"$p/cmdline\" 2>/dev/null && "
                          "kill -9 \"${p#/proc/}\" 2>/dev/null; "
                          "done; rm -rf -- '%1'")
        .arg(folder);
}

// A logger's children: its announcing processes. Empty when it is gone.
std::optional<QStringList> LoggerChildren(qint64 logger)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(logger));
    if (logger <= 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList children;
    for (const QByteArray& child : file.readAll().simplified().split(' '))
        if (!child.isEmpty())
            children << QString::fromLatin1(child);
    return children;
}

// A process's name; empty once it is gone.
QByteArray ProcessName(const QString& pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

// Whether the process has ended and waits for its parent to see it: the
// logger looks at its announcers only while it starts them.
bool Ended(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 1).trimmed().startsWith('Z');
}

// The announcing processes a logger has started and that still run.
int CountAnnouncers(qint64 logger)
{
    const std::optional<QStringList> children = LoggerChildren(logger);
    if (!children)
        return -1;
    return static_cast<int>(std::count_if(children->begin(), children->end(), [](const QString& child) {
        return ProcessName(child) == "avahi-publish" && !Ended(child);
    }));
}

int RunQuietly(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        qrntest::netns::Stop(process);
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

void StartJanitor()
{
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    const pid_t owner = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    if (pid == 0) {
        // A Ctrl-C meant for the benchmark leaves the sweep to be done.
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
        ::close(ends[1]);
        // The folders it was told of, one a line, until the pipe ends.
        std::string told;
        char buffer[512];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            told.append(buffer, static_cast<std::size_t>(got));
        QString script = SweepScript(OwnNamespacePattern(owner));
        for (const QString& folder : QString::fromStdString(told).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            script += FolderSweepScript(folder);
        const std::string text = script.toStdString();
        ::execl("/bin/sh", "sh", "-c", text.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(ends[0]);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    g_janitor = pid;
    g_janitorPipe = ends[1];
}

void TellJanitor(const QString& folder)
{
    if (g_janitorPipe < 0 || folder.isEmpty() || folder.contains(QLatin1Char('\'')))
        return;
    const QByteArray line = folder.toLocal8Bit() + '\n';
    if (::write(g_janitorPipe, line.constData(), static_cast<std::size_t>(line.size())) < 0)
        std::fprintf(stderr, "the janitor was not told of %s\n", line.constData());
}

void WaitForJanitor()
{
    if (g_janitor < 0)
        return;
    ::close(g_janitorPipe);
    int status = 0;
    ::waitpid(g_janitor, &status, 0);
    g_janitor = -1;
}

CLoggerPaddock::CLoggerPaddock(const QString& serviceProgram, const QString& simloggerProgram, int loggers,
                               const QString& tag, unsigned firstSerial, int loggersPerHost)
    : m_simlogger(simloggerProgram), m_tag(tag)
{
    SplitProcessors(m_pitProcessors, m_daemonProcessors);
    const int perHost = std::max(1, loggersPerHost);
    m_perHost = perHost;
    const int hosts = (loggers + perHost - 1) / perHost;
    // Each logger's address record and its three services' pointer, service
    // and text records, and each host's address and its reverse: past three
    // quarters of the daemons' default bound (4096) they get one twice the
    // records, else a daemon with a full cache drops what comes next and
    // its browsers never hear of it.
    const int records = 10 * loggers + 2 * hosts;
    m_cacheEntries = records > kDefaultCacheEntries * 3 / 4 ? 2 * records : 0;
    m_pit = std::make_unique<discoverytest::CServiceInNamespaceB>(serviceProgram, m_cacheEntries);
    if (!m_pit->Error().isEmpty()) {
        m_error = m_pit->Error();
        return;
    }
    TellJanitor(Pair().Folder());
    // The hub is no host on the network, only the bridge.
    Pair().StopAvahi(CNetnsPair::A);
    m_hosts.resize(static_cast<std::size_t>(hosts));
    for (std::size_t h = 0; h < m_hosts.size(); ++h) {
        m_hosts[h].netns = LoggerNamespace(m_tag, static_cast<int>(h));
        m_hosts[h].address = QStringLiteral("192.0.2.%1").arg(10 + h);
    }
    m_loggers.resize(static_cast<std::size_t>(loggers));
    for (int i = 0; i < loggers; ++i) {
        PaddockLogger& logger = m_loggers[static_cast<std::size_t>(i)];
        // Two apart: the peripheral a logger announces takes the next number.
        logger.serial = firstSerial + 2u * static_cast<unsigned>(i);
        logger.host = i / perHost;
    }
    if (!MakeHub() || !MakeHostNamespaces())
        return;
}

CLoggerPaddock::~CLoggerPaddock()
{
    EndAll();
}

bool CLoggerPaddock::Batch(const QString& netns, const QStringList& commands)
{
    const QString file = QDir(Pair().Folder()).filePath(QStringLiteral("batch-%1").arg(netns.isEmpty() ? "root" : netns));
    QFile batch(file);
    if (!batch.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + file;
        return false;
    }
    batch.write((commands.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    batch.close();
    QStringList arguments;
    if (!netns.isEmpty())
        arguments << QStringLiteral("-n") << netns;
    arguments << QStringLiteral("-batch") << file;
    QString output;
    if (RunQuietly(QStringLiteral("ip"), arguments, &output) != 0) {
        m_error = QStringLiteral("ip %1: %2").arg(arguments.join(QLatin1Char(' ')), output);
        return false;
    }
    return true;
}

bool CLoggerPaddock::MakeHub()
{
    // No snooping: every port hears every mDNS packet, as on a switch that
    // floods link-local multicast.
    return Batch(Pair().Namespace(CNetnsPair::A),
                 {QStringLiteral("link add br0 type bridge mcast_snooping 0"),
                  QStringLiteral("addr flush dev ") + Pair().Interface(CNetnsPair::A),
                  QStringLiteral("link set ") + Pair().Interface(CNetnsPair::A) + QStringLiteral(" master br0"),
                  QStringLiteral("link set br0 up")});
}

bool CLoggerPaddock::MakeHostNamespaces()
{
    QStringList add;
    QStringList links;
    for (std::size_t h = 0; h < m_hosts.size(); ++h) {
        add << QStringLiteral("netns add ") + m_hosts[h].netns;
        const QString port = HubPort(static_cast<int>(h));
        links << QStringLiteral("link add %1 type veth peer name eth0 netns %2").arg(port, m_hosts[h].netns)
              << QStringLiteral("link set %1 master br0 up").arg(port);
    }
    // Some may be made when the batch fails: the sweep looks for them all.
    m_madeNamespaces = static_cast<int>(m_hosts.size());
    if (!Batch(QString(), add))
        return false;
    return Batch(Pair().Namespace(CNetnsPair::A), links);
}

QString CLoggerPaddock::HostFolder(int host) const
{
    return QDir(m_pit->Pair().Folder()).filePath(QStringLiteral("H%1").arg(host));
}

// A bus of its own for each start of the host's daemon: the bus of a start
// before may still hold its socket.
QString CLoggerPaddock::HostBus(int host) const
{
    return QDir(HostFolder(host)).filePath(
        QStringLiteral("bus%1").arg(m_hosts[static_cast<std::size_t>(host)].starts));
}

QString CLoggerPaddock::HostScript(int host)
{
    const PaddockHost& state = m_hosts[static_cast<std::size_t>(host)];
    const QString folder = HostFolder(host);
    QDir().mkpath(folder);
    const QString bus = HostBus(host);
    const QString busConfig = bus + QStringLiteral(".conf");
    QFile config(busConfig);
    if (config.open(QIODevice::WriteOnly))
        config.write(QStringLiteral("<busconfig>\n<type>system</type>\n<listen>unix:path=%1</listen>\n"
                                    "<auth>EXTERNAL</auth>\n<policy context=\"default\">\n"
                                    "  <allow user=\"*\"/>\n  <allow own=\"*\"/>\n  <allow send_destination=\"*\"/>\n"
                                    "  <allow receive_sender=\"*\"/>\n</policy>\n</busconfig>\n")
                         .arg(bus)
                         .toUtf8());
    QFile avahi(QDir(folder).filePath(QStringLiteral("avahi.conf")));
    if (avahi.open(QIODevice::WriteOnly))
        avahi.write(qrntest::netns::AvahiConfiguration(
                        state.netns,
                        {QStringLiteral("kvr-host-%1").arg(m_tag + QString::number(host)), {QStringLiteral("eth0")}})
                        .toUtf8());
    // IPv4 only on the bridge: one copy of every mDNS packet. In a mount
    // namespace of its own, as the harness starts its daemons: its own
    // runtime folder, the machine's static services hidden. Its daemon at
    // idle priority: on a real paddock each host parses the pit's queries
    // on a processor of its own (see ConfineLoggerDaemons). A host of many
    // loggers has its daemon at idle priority only once they are all
    // listed: it answers their announcers' D-Bus calls, which at idle
    // priority timed out while the machine was busy. Run again after its
    // daemon ended, it finds the address made.
    return QStringLiteral(
               "set -e\n"
               "sysctl -qw net.ipv6.conf.eth0.disable_ipv6=1\n"
               "ip link set lo up\n"
               "ip addr replace %1/24 dev eth0\n"
               "ip link set eth0 up\n"
               "mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon && mount -t tmpfs tmpfs /etc/avahi/services\n"
               "dbus-daemon --config-file='%2' --fork\n"
               "export DBUS_SYSTEM_BUS_ADDRESS='unix:path=%3' DBUS_SESSION_BUS_ADDRESS='unix:path=%3'\n"
               "exec %5avahi-daemon -f '%4/avahi.conf' --no-chroot --no-drop-root --no-rlimits "
               "</dev/null 2>&1\n")
        .arg(state.address, busConfig, bus, folder, m_perHost == 1 ? QStringLiteral("chrt --idle 0 ") : QString());
}

void CLoggerPaddock::StartHost(int host)
{
    PaddockHost& state = m_hosts[static_cast<std::size_t>(host)];
    ++state.starts;
    state.ready = false;
    state.output.clear();
    if (state.daemon)
        state.daemon->disconnect();
    state.daemon = std::make_unique<QProcess>();
    state.daemon->setProcessChannelMode(QProcess::MergedChannels);
    QProcess* daemon = state.daemon.get();
    QObject::connect(daemon, &QProcess::readyRead, daemon, [this, host] {
        PaddockHost& h = m_hosts[static_cast<std::size_t>(host)];
        h.output += QString::fromUtf8(h.daemon->readAll());
        if (h.ready || !h.output.contains(QStringLiteral("Server startup complete")))
            return;
        h.ready = true;
        SchedulePump();
    });
    QObject::connect(daemon, &QProcess::finished, daemon, [this, host] {
        // Not from within the process's own signal: its handling ends it.
        QTimer::singleShot(0, &m_context, [this, host] { OnHostEnded(host); });
    });
    daemon->start(QStringLiteral("ip"),
                  {QStringLiteral("netns"), QStringLiteral("exec"), state.netns, QStringLiteral("unshare"),
                   QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                   QStringLiteral("sh"), QStringLiteral("-c"), HostScript(host)});
}

void CLoggerPaddock::OnHostEnded(int host)
{
    PaddockHost& state = m_hosts[static_cast<std::size_t>(host)];
    if (!state.daemon || state.daemon->state() != QProcess::NotRunning)
        return;
    state.ready = false;
    const QStringList lines = state.output.trimmed().split(QLatin1Char('\n'));
    const QString last = lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(QStringLiteral(" / "));
    const QString how = state.daemon->exitStatus() == QProcess::NormalExit
        ? QStringLiteral("exited with %1").arg(state.daemon->exitCode())
        : QStringLiteral("was killed");
    m_lastDaemonEnd = QStringLiteral("%1: %2 after: %3").arg(state.netns, how, last);
    const QString why = QStringLiteral("its host's avahi-daemon %1 after: %2").arg(how, last);
    // Its loggers' announcements went with it: each starts again once the
    // daemon is back, unless a failure of its own is being handled.
    for (std::size_t i = 0; i < m_loggers.size(); ++i) {
        PaddockLogger& logger = m_loggers[i];
        if (logger.host != host || !logger.process || logger.restarting || logger.failed)
            continue;
        logger.process->disconnect();
        qrntest::netns::Stop(*logger.process);
        logger.process.reset();
        logger.failures << why;
        logger.said = logger.announced = Clock::time_point{};
        logger.announcers = -1;
        logger.established = 0;
        state.waiting.push_back(static_cast<int>(i));
    }
    if (state.starts < kHostStarts) {
        StartHost(host);
        return;
    }
    const Clock::time_point now = Clock::now();
    for (const int index : state.waiting) {
        PaddockLogger& logger = m_loggers[static_cast<std::size_t>(index)];
        logger.failed = true, logger.announced = now;
        logger.failures << QStringLiteral("its host's avahi-daemon was started %1 times").arg(state.starts);
    }
    state.waiting.clear();
    SchedulePump();
}

void CLoggerPaddock::LaunchLogger(int index)
{
    PaddockLogger& logger = m_loggers[static_cast<std::size_t>(index)];
    const PaddockHost& host = m_hosts[static_cast<std::size_t>(logger.host)];
    logger.output.clear();
    logger.said = logger.announced = Clock::time_point{};
    logger.announcers = -1;
    logger.established = 0;
    logger.restarting = false;
    logger.process = std::make_unique<QProcess>();
    logger.process->setProcessChannelMode(QProcess::MergedChannels);
    logger.process->setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString bus = QStringLiteral("unix:path=") + HostBus(logger.host);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    logger.process->setProcessEnvironment(env);
    QProcess* process = logger.process.get();
    // The logger says it announces once it has started an announcer per
    // record; each announcer says so when the daemon has established its
    // records, after probing the network for them, which takes long
    // when hundreds of records are probed at once.
    QObject::connect(process, &QProcess::readyRead, process, [this, index] {
        PaddockLogger& l = m_loggers[static_cast<std::size_t>(index)];
        const Clock::time_point now = Clock::now();
        l.output += QString::fromUtf8(l.process->readAll());
        if (l.announced != Clock::time_point{} || l.restarting)
            return;
        for (const char* failure : {"not announced", "Failed to ", "Client failure"}) {
            const qsizetype at = l.output.indexOf(QLatin1String(failure));
            if (at >= 0) {
                OnLoggerFailed(index, l.output.mid(at).section(QLatin1Char('\n'), 0, 0));
                return;
            }
        }
        if (l.said == Clock::time_point{} && l.output.contains(QStringLiteral("announced over DNS-SD as"))) {
            l.said = now;
            l.announcers = CountAnnouncers(l.process->processId());
        }
        l.established = static_cast<int>(l.output.count(QStringLiteral("Established under name")));
        if (l.said != Clock::time_point{} && l.announcers > 0 && l.established >= l.announcers) {
            l.announced = now;
            SchedulePump();
        }
    });
    QObject::connect(process, &QProcess::finished, process, [this, index] {
        PaddockLogger& l = m_loggers[static_cast<std::size_t>(index)];
        if (!l.restarting)
            OnLoggerFailed(index, QStringLiteral("it ended: ") + l.output.trimmed().section(QLatin1Char('\n'), -1));
    });
    process->start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), host.netns, m_simlogger,
                                          QStringLiteral("--serve"), QStringLiteral("--serial"),
                                          QString::number(logger.serial), QStringLiteral("--address"), host.address,
                                          QStringLiteral("--logged-sectors"), QStringLiteral("1")});
}

void CLoggerPaddock::OnLoggerFailed(int index, const QString& why)
{
    PaddockLogger& logger = m_loggers[static_cast<std::size_t>(index)];
    if (logger.restarting || logger.failed)
        return;
    logger.restarting = true;
    logger.failures << why;
    // After a pause: the daemon lets the names of the announcers that ended
    // go, and a daemon that ended is seen to have.
    QTimer::singleShot(kRestartPause, &m_context, [this, index] {
        PaddockLogger& l = m_loggers[static_cast<std::size_t>(index)];
        if (l.process) {
            l.process->disconnect();
            qrntest::netns::Stop(*l.process);
            l.process.reset();
        }
        PaddockHost& host = m_hosts[static_cast<std::size_t>(l.host)];
        const bool daemonUp = host.daemon && host.daemon->state() == QProcess::Running;
        if (!daemonUp || !host.ready) {
            // It starts with the host's daemon (OnHostEnded), or is given up
            // on with it.
            if (host.starts < kHostStarts || daemonUp)
                host.waiting.push_back(index);
            else
                l.failed = true, l.announced = Clock::now();
            l.restarting = false;
            SchedulePump();
            return;
        }
        if (l.restarts >= kLoggerRestarts) {
            l.restarting = false;
            l.failed = true, l.announced = Clock::now();
            SchedulePump();
            return;
        }
        ++l.restarts;
        LaunchLogger(index);
    });
}

void CLoggerPaddock::StartLoggers(int first, int count)
{
    for (int i = first; i < first + count && i < static_cast<int>(m_loggers.size()); ++i) {
        PaddockHost& host = m_hosts[static_cast<std::size_t>(m_loggers[static_cast<std::size_t>(i)].host)];
        if (!host.daemon)
            StartHost(m_loggers[static_cast<std::size_t>(i)].host);
        host.waiting.push_back(i);
    }
    Pump();
}

void CLoggerPaddock::SchedulePump()
{
    QTimer::singleShot(0, &m_context, [this] { Pump(); });
}

void CLoggerPaddock::Pump()
{
    // Those started and not yet announced (or given up on), a host's and all.
    std::vector<int> hostStarting(m_hosts.size(), 0);
    int starting = 0;
    for (const PaddockLogger& logger : m_loggers) {
        if (logger.process && logger.announced == Clock::time_point{} && !logger.failed) {
            ++starting;
            ++hostStarting[static_cast<std::size_t>(logger.host)];
        }
    }
    // A turn of the hosts at a time, so that those starting at once are
    // spread over them.
    for (bool launched = true; launched && starting < kStartingAtOnce;) {
        launched = false;
        for (std::size_t h = 0; h < m_hosts.size() && starting < kStartingAtOnce; ++h) {
            PaddockHost& host = m_hosts[h];
            if (!host.ready || host.waiting.empty() || hostStarting[h] >= kStartingAtOnceOnAHost)
                continue;
            const int index = host.waiting.front();
            host.waiting.erase(host.waiting.begin());
            LaunchLogger(index);
            ++starting;
            ++hostStarting[h];
            launched = true;
        }
    }
}

bool CLoggerPaddock::Established(int index) const
{
    const PaddockLogger& logger = m_loggers[static_cast<std::size_t>(index)];
    if (logger.failed || logger.announced == Clock::time_point{} || !logger.process ||
        logger.process->state() != QProcess::Running || logger.announcers <= 0 ||
        logger.established < logger.announcers)
        return false;
    return CountAnnouncers(logger.process->processId()) >= logger.announcers;
}

int CLoggerPaddock::DaemonRestarts() const
{
    int restarts = 0;
    for (const PaddockHost& host : m_hosts)
        restarts += std::max(0, host.starts - 1);
    return restarts;
}

bool CLoggerPaddock::AllSaid(int first, int count) const
{
    for (int i = first; i < first + count && i < static_cast<int>(m_loggers.size()); ++i)
        if (m_loggers[static_cast<std::size_t>(i)].announced == Clock::time_point{})
            return false;
    return true;
}

QString CLoggerPaddock::KeepPitApart()
{
    if (m_daemonProcessors.empty())
        return QStringLiteral("anywhere: this process's processors are unknown or too few");
    const cpu_set_t pitSet = SetOf(m_pitProcessors);
    // This process, and what it starts from here on; the processes already
    // in the paddock's namespaces and those run from its folder (the pit's
    // bus).
    int kept = KeepTo(QString::number(::getpid()), pitSet) ? 1 : 0;
    int processes = 1;
    const std::vector<ino_t> namespaces = OwnNamespaces();
    const QByteArray folder =
        Pair().Folder().isEmpty() ? QByteArray() : QFile::encodeName(Pair().Folder() + QLatin1Char('/'));
    for (const QString& pid : ProcessesWithin(namespaces, folder)) {
        ++processes;
        kept += KeepTo(pid, pitSet) ? 1 : 0;
    }
    return QStringLiteral("%1 of %2 on %3").arg(kept).arg(processes).arg(Names(m_pitProcessors));
}

QString CLoggerPaddock::FavourPit(int niceness)
{
    struct stat pit {};
    if (::stat(QFile::encodeName(QStringLiteral("/run/netns/") + Pair().Namespace(CNetnsPair::B)).constData(), &pit) != 0)
        return QStringLiteral("none: the pit's namespace is gone");
    const QByteArray bus = QFile::encodeName(QDir(Pair().Folder()).filePath(QStringLiteral("bus-b")));
    int favoured = 0;
    int processes = 0;
    for (const QString& pid : ProcessesWithin({pit.st_ino}, bus)) {
        ++processes;
        // Every thread: a niceness is a thread's.
        bool all = true;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            all = ::setpriority(PRIO_PROCESS, static_cast<id_t>(task.toInt()), niceness) == 0 && all;
        favoured += all ? 1 : 0;
    }
    return QStringLiteral("%1 of %2 at niceness %3").arg(favoured).arg(processes).arg(niceness);
}

QString CLoggerPaddock::ConfineLoggerDaemons()
{
    if (m_daemonProcessors.empty())
        return QStringLiteral("nowhere: this process's processors are unknown or too few");
    const cpu_set_t set = SetOf(m_daemonProcessors);
    int confined = 0;
    int daemons = 0;
    for (const PaddockHost& host : m_hosts) {
        if (!host.daemon || host.daemon->state() != QProcess::Running)
            continue;
        ++daemons;
        const QString pid = QString::number(host.daemon->processId());
        confined += KeepTo(pid, set) && KeepIdle(pid) ? 1 : 0;
    }
    return QStringLiteral("%1 of %2 on %3").arg(confined).arg(daemons).arg(Names(m_daemonProcessors));
}

long long CLoggerPaddock::PitReceiveBufferDrops()
{
    // The service's process is in the pit: its view of the network is the pit's.
    QFile snmp(QStringLiteral("/proc/%1/net/snmp").arg(m_pit->ServicePid()));
    if (m_pit->ServicePid() <= 0 || !snmp.open(QIODevice::ReadOnly))
        return -1;
    QList<QByteArray> names;
    for (const QByteArray& line : snmp.readAll().split('\n')) {
        if (!line.startsWith("Udp: "))
            continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        if (names.isEmpty()) {
            names = words;
            continue;
        }
        const qsizetype at = names.indexOf("RcvbufErrors");
        return at > 0 && at < words.size() ? words[at].toLongLong() : -1;
    }
    return -1;
}

QString CLoggerPaddock::RaisePitReceiveBuffer(int bytes)
{
    const qint64 pid = Pair().AvahiPid(qrntest::netns::CNetnsPair::B);
    if (pid <= 0)
        return QStringLiteral("not: the pit's mDNS daemon does not run");
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (process < 0)
        return QStringLiteral("not: its process cannot be opened");
    int raised = 0;
    int got = 0;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System)) {
        // Of what is not a socket, the socket's options are refused.
        const int fd = static_cast<int>(::syscall(SYS_pidfd_getfd, process, name.toInt(), 0));
        if (fd < 0)
            continue;
        int type = 0;
        int domain = 0;
        socklen_t length = sizeof type;
        const bool udp = ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_DGRAM
            && (length = sizeof domain, ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0)
            && (domain == AF_INET || domain == AF_INET6);
        // The kernel doubles what is asked, as it keeps its overhead in it;
        // the default is taken as it stands.
        const int asked = bytes / 2;
        if (udp && ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &asked, sizeof asked) == 0) {
            length = sizeof got;
            ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &got, &length);
            ++raised;
        }
        ::close(fd);
    }
    ::close(process);
    return raised == 0 ? QStringLiteral("not: no UDP socket of its could be reached")
                       : QStringLiteral("%1 UDP socket%2 at %3 bytes").arg(raised).arg(raised == 1 ? "" : "s").arg(got);
}

void CLoggerPaddock::EndAll()
{
    // No restarts from here on.
    for (PaddockLogger& logger : m_loggers)
        if (logger.process)
            logger.process->disconnect();
    for (PaddockHost& host : m_hosts)
        if (host.daemon)
            host.daemon->disconnect();
    // Every process of the hosts' namespaces, their buses included, then
    // the namespaces.
    if (m_madeNamespaces > 0)
        RunQuietly(QStringLiteral("sh"), {QStringLiteral("-c"), SweepScript(LoggerNamespacePattern(m_tag))});
    m_madeNamespaces = 0;
    for (PaddockLogger& logger : m_loggers)
        if (logger.process)
            qrntest::netns::Stop(*logger.process);
    for (PaddockHost& host : m_hosts)
        if (host.daemon)
            qrntest::netns::Stop(*host.daemon);
    m_pit.reset();
}

} // namespace benchpaddock
