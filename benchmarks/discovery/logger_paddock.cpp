#include "benchmarks/discovery/logger_paddock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace benchpaddock {

namespace {

using qrntest::netns::CNetnsPair;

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

// A logger's children: its announcing processes and the mDNS daemon its
// start-up script left behind it. Empty when it is gone.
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

// The name of a logger's mDNS daemon among its children.
constexpr const char* kMdnsDaemon = "avahi-daemon";

// A process's name; empty once it is gone.
QByteArray ProcessName(const QString& pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

// The announcing processes a logger has started.
int CountAnnouncers(qint64 logger)
{
    const std::optional<QStringList> children = LoggerChildren(logger);
    if (!children)
        return -1;
    return static_cast<int>(std::count_if(children->begin(), children->end(), [](const QString& child) {
        const QByteArray name = ProcessName(child);
        return !name.isEmpty() && name != kMdnsDaemon;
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
                               const QString& tag, unsigned firstSerial)
    : m_simlogger(simloggerProgram), m_tag(tag)
{
    SplitProcessors(m_pitProcessors, m_daemonProcessors);
    m_pit = std::make_unique<discoverytest::CServiceInNamespaceB>(serviceProgram);
    if (!m_pit->Error().isEmpty()) {
        m_error = m_pit->Error();
        return;
    }
    TellJanitor(Pair().Folder());
    // The hub is no host on the network, only the bridge.
    Pair().StopAvahi(CNetnsPair::A);
    m_loggers.resize(static_cast<std::size_t>(loggers));
    for (int i = 0; i < loggers; ++i) {
        PaddockLogger& logger = m_loggers[static_cast<std::size_t>(i)];
        // Two apart: the peripheral a logger announces takes the next number.
        logger.serial = firstSerial + 2u * static_cast<unsigned>(i);
        logger.netns = LoggerNamespace(m_tag, i);
        logger.address = QStringLiteral("192.0.2.%1").arg(10 + i);
    }
    if (!MakeHub() || !MakeLoggerNamespaces())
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

bool CLoggerPaddock::MakeLoggerNamespaces()
{
    QStringList add;
    QStringList links;
    for (std::size_t i = 0; i < m_loggers.size(); ++i) {
        add << QStringLiteral("netns add ") + m_loggers[i].netns;
        const QString port = HubPort(static_cast<int>(i));
        links << QStringLiteral("link add %1 type veth peer name eth0 netns %2").arg(port, m_loggers[i].netns)
              << QStringLiteral("link set %1 master br0 up").arg(port);
    }
    // Some may be made when the batch fails: the sweep looks for them all.
    m_madeNamespaces = static_cast<int>(m_loggers.size());
    if (!Batch(QString(), add))
        return false;
    return Batch(Pair().Namespace(CNetnsPair::A), links);
}

QString CLoggerPaddock::LoggerScript(const PaddockLogger& logger, int index) const
{
    const QString folder = QDir(m_pit->Pair().Folder()).filePath(QStringLiteral("L%1").arg(index));
    QDir().mkpath(folder);
    const QString bus = QDir(folder).filePath(QStringLiteral("bus"));
    QFile config(QDir(folder).filePath(QStringLiteral("bus.conf")));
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
                        logger.netns, {QStringLiteral("kvr-host-%1").arg(logger.serial), {QStringLiteral("eth0")}})
                        .toUtf8());
    // IPv4 only on the bridge: one copy of every mDNS packet. In a mount
    // namespace of its own, as the harness starts its daemons: its own
    // runtime folder, the machine's static services hidden. Its daemon at
    // idle priority: on a real paddock each logger parses the pit's queries
    // on a processor of its own (see ConfineLoggerDaemons).
    return QStringLiteral(
               "set -e\n"
               "sysctl -qw net.ipv6.conf.eth0.disable_ipv6=1\n"
               "ip link set lo up\n"
               "ip addr add %1/24 dev eth0\n"
               "ip link set eth0 up\n"
               "mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon && mount -t tmpfs tmpfs /etc/avahi/services\n"
               "dbus-daemon --config-file='%2/bus.conf' --fork\n"
               "export DBUS_SYSTEM_BUS_ADDRESS='unix:path=%3' DBUS_SESSION_BUS_ADDRESS='unix:path=%3'\n"
               "chrt --idle 0 avahi-daemon -f '%2/avahi.conf' --no-chroot --no-drop-root --no-rlimits >'%2/avahi.log' 2>&1 &\n"
               "tries=0\n"
               "until grep -q 'Server startup complete' '%2/avahi.log' 2>/dev/null; do\n"
               "  tries=$((tries + 1))\n"
               "  if [ $tries -gt 400 ]; then echo 'avahi-daemon did not start:'; cat '%2/avahi.log'; exit 1; fi\n"
               "  sleep 0.05\n"
               "done\n"
               "exec '%4' --serve --serial %5 --address %1 --logged-sectors 1 </dev/null\n")
        .arg(logger.address, folder, bus, m_simlogger)
        .arg(logger.serial);
}

void CLoggerPaddock::StartLoggers(int first, int count)
{
    for (int i = first; i < first + count && i < static_cast<int>(m_loggers.size()); ++i) {
        PaddockLogger& logger = m_loggers[static_cast<std::size_t>(i)];
        logger.process = std::make_unique<QProcess>();
        logger.process->setProcessChannelMode(QProcess::MergedChannels);
        QProcess* process = logger.process.get();
        // The logger says it announces once it has started an announcer per
        // record; each announcer says so when the daemon has established its
        // records, after probing the network for them, which takes long
        // when hundreds of daemons start at once.
        QObject::connect(process, &QProcess::readyRead, process, [&logger] {
            const Clock::time_point now = Clock::now();
            logger.output += QString::fromUtf8(logger.process->readAll());
            if (logger.announced != Clock::time_point{})
                return;
            if (logger.output.contains(QStringLiteral("not announced")) ||
                logger.output.contains(QStringLiteral("did not start")) ||
                logger.output.contains(QStringLiteral("Failed to "))) {
                logger.failed = true, logger.announced = now;
                return;
            }
            if (logger.said == Clock::time_point{} &&
                logger.output.contains(QStringLiteral("announced over DNS-SD as"))) {
                logger.said = now;
                logger.announcers = CountAnnouncers(logger.process->processId());
            }
            logger.established = static_cast<int>(logger.output.count(QStringLiteral("Established under name")));
            if (logger.said == Clock::time_point{})
                return;
            // Uncounted, the logger's own word is all there is.
            if (logger.announcers <= 0 || logger.established >= logger.announcers)
                logger.announced = now;
        });
        QObject::connect(process, &QProcess::finished, process, [&logger] {
            if (logger.announced == Clock::time_point{})
                logger.failed = true, logger.announced = Clock::now();
        });
        process->start(QStringLiteral("ip"),
                       {QStringLiteral("netns"), QStringLiteral("exec"), logger.netns, QStringLiteral("unshare"),
                        QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                        QStringLiteral("sh"), QStringLiteral("-c"), LoggerScript(logger, i)});
    }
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
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit() || pid.toInt() == ::getpid())
            continue;
        struct stat info {};
        const bool inside =
            ::stat(QFile::encodeName(QStringLiteral("/proc/%1/ns/net").arg(pid)).constData(), &info) == 0
            && std::find(namespaces.begin(), namespaces.end(), info.st_ino) != namespaces.end();
        if (!inside && !RunsFrom(pid, folder))
            continue;
        ++processes;
        kept += KeepTo(pid, pitSet) ? 1 : 0;
    }
    return QStringLiteral("%1 of %2 on %3").arg(kept).arg(processes).arg(Names(m_pitProcessors));
}

QString CLoggerPaddock::ConfineLoggerDaemons()
{
    if (m_daemonProcessors.empty())
        return QStringLiteral("nowhere: this process's processors are unknown or too few");
    const cpu_set_t set = SetOf(m_daemonProcessors);
    int confined = 0;
    int daemons = 0;
    for (const PaddockLogger& logger : m_loggers) {
        const qint64 pid = logger.process ? logger.process->processId() : 0;
        for (const QString& child : LoggerChildren(pid).value_or(QStringList())) {
            if (ProcessName(child) != kMdnsDaemon)
                continue;
            ++daemons;
            confined += KeepTo(child, set) ? 1 : 0;
        }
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

void CLoggerPaddock::EndAll()
{
    // Every process of the loggers' namespaces, the daemons the scripts
    // left behind them included, then the namespaces.
    if (m_madeNamespaces > 0)
        RunQuietly(QStringLiteral("sh"), {QStringLiteral("-c"), SweepScript(LoggerNamespacePattern(m_tag))});
    m_madeNamespaces = 0;
    for (PaddockLogger& logger : m_loggers) {
        if (logger.process) {
            logger.process->disconnect();
            qrntest::netns::Stop(*logger.process);
        }
    }
    m_pit.reset();
}

} // namespace benchpaddock
