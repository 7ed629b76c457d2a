/*
 * Builds two network namespaces joined by a veth pair, so that tests can run programs as if on two
 * machines. The constructor works in a fixed order, namespaces, link, addresses, then a D-Bus
 * daemon per side, and stops at the first failure, leaving its text in m_error. Avahi is started
 * per side on request. Short commands go through RunProgram, which blocks and gathers output;
 * long-running ones in a namespace through Start, which hands back the process. The destructor
 * ends the daemons before it deletes the namespaces.
 */
#include "tests/netns/netns_pair.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <unistd.h>

namespace qrntest::netns {

namespace {

std::atomic<int> g_pairs{0};

struct Ran {
    // Stays -1 if the program couldn't start, ran out of time or crashed, so 0 can only mean a
    // normal exit with success.
    int status = -1;
    QString output;
};

// The bound applies to the start and to the run separately, and Stop may add up to 6 s: with 10 s
// a call can block for about 26 s. On failure output still holds what there is to report, Qt's
// error for a program that didn't start or the text printed so far.
Ran RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               std::chrono::milliseconds bound)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Ran ran;
    if (!process.waitForStarted(int(bound.count()))) {
        ran.output = program + QStringLiteral(": ") + process.errorString();
        return ran;
    }
    if (!process.waitForFinished(int(bound.count()))) {
        Stop(process);
        ran.output = QString::fromUtf8(process.readAll());
        return ran;
    }
    ran.output = QString::fromUtf8(process.readAll());
    ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ran;
}

// Reads the process's output until the text appears, it ends, or the bound.
bool WaitForText(QProcess& process, QString& seen, const QString& text, std::chrono::milliseconds bound)
{
    // seen keeps growing across reads, so a text split between two of them is still found. The
    // deadline is fixed once, so a process that keeps printing can't extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!seen.contains(text)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(int(std::min<long long>(left.count(), 100)));
        seen += QString::fromUtf8(process.readAll());
    }
    return true;
}

// Namespaces are named after the process that makes them, which counts
// its own up: one of the name already there was left by an ended process
// that had this one's number (killed before it could delete it), and goes.
void RemoveLeftover(const QString& name)
{
    // The result isn't looked at: if the delete fails, the add that follows in both callers fails
    // as well and reports it.
    if (QFile::exists(QStringLiteral("/run/netns/") + name))
        RunProgram(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("delete"), name},
                   QProcessEnvironment::systemEnvironment(), 10s);
}

// A side's files in the pair's folder are named by its letter.
QString SideLetter(CNetnsPair::Side side)
{
    return side == CNetnsPair::A ? QStringLiteral("a") : QStringLiteral("b");
}

} // namespace

// Returns the first matching line, trimmed, or a null string on time-out or when the program has
// ended. Lines behind the match stay unread for the next call, so waits can follow one another on
// the same process; seen collects the lines passed, the match included.
QString WaitForLine(QProcess& program, QString& seen, const std::function<bool(const QString&)>& matches,
                    std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // Takes whole lines only, so a half-written one is not judged before its end arrives.
        // Draining them before the check below means lines already received are still considered
        // after the program has ended.
        while (program.canReadLine()) {
            const QString line = QString::fromUtf8(program.readLine()).trimmed();
            seen += line + QLatin1Char('\n');
            if (matches(line))
                return line;
        }
        if (std::chrono::steady_clock::now() >= deadline || program.state() == QProcess::NotRunning)
            return QString();
        program.waitForReadyRead(100);
    }
}

QString WaitForLine(QProcess& program, QString& seen, const QString& text, std::chrono::milliseconds bound)
{
    return WaitForLine(program, seen, [&text](const QString& line) { return line.contains(text); }, bound);
}

// Asks first and forces after 3 s, which gives a daemon time to clean up after itself. A process
// that has already ended is left alone, so callers needn't check.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Tries out what CNetnsPair needs: add a namespace, enter it, delete it. An empty result means
// that adding and entering worked; otherwise the text is the reason.
QString NamespacesRefused()
{
    const QString name = QStringLiteral("qrn-check-%1").arg(::getpid());
    RemoveLeftover(name);
    const Ran added = RunProgram(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("add"), name},
                                 QProcessEnvironment::systemEnvironment(), 10s);
    // An empty string would read as success, so a command that failed silently gets a text of its
    // own.
    if (added.status != 0)
        return added.output.trimmed().isEmpty() ? QStringLiteral("ip netns add failed") : added.output.trimmed();
    // Entering one remounts /sys in a mount namespace of its own, which a
    // chroot made of a plain folder refuses (its root is no mount point).
    const Ran entered = RunProgram(QStringLiteral("ip"), {QStringLiteral("-n"), name, QStringLiteral("link"),
                                                          QStringLiteral("show"), QStringLiteral("lo")},
                                   QProcessEnvironment::systemEnvironment(), 10s);
    RunProgram(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), name},
               QProcessEnvironment::systemEnvironment(), 10s);
    if (entered.status != 0)
        return entered.output.trimmed().isEmpty() ? QStringLiteral("ip -n failed") : entered.output.trimmed();
    return QString();
}

// Gives an empty text when the settings don't bound the daemon, and StartAvahi then refuses to
// start it. Without a namespace {"lo"} is accepted, but {"lo", "eth0"} isn't, since the whole list
// is compared.
QString AvahiConfiguration(const QString& netns, const AvahiSettings& settings)
{
    if (settings.allowInterfaces.isEmpty() || settings.hostName.isEmpty())
        return QString();
    // The host's own network is never reached: outside a namespace only lo.
    if (netns.isEmpty() && settings.allowInterfaces != QStringList{QStringLiteral("lo")})
        return QString();
    QString bounds = settings.cacheEntriesMax > 0
        ? QStringLiteral("cache-entries-max=%1\n").arg(settings.cacheEntriesMax)
        : QString();
    if (settings.objectsPerClientMax > 0)
        bounds += QStringLiteral("objects-per-client-max=%1\n").arg(settings.objectsPerClientMax);
    return QStringLiteral("[server]\n"
                          "host-name=%1\n"
                          "allow-interfaces=%2\n"
                          "%3"
                          "use-ipv4=yes\n"
                          "use-ipv6=yes\n"
                          "enable-dbus=yes\n"
                          "[wide-area]\n"
                          "enable-wide-area=no\n"
                          "[publish]\n"
                          "publish-hinfo=no\n"
                          "publish-workstation=no\n"
                          "[reflector]\n"
                          "enable-reflector=no\n")
        .arg(settings.hostName, settings.allowInterfaces.join(QLatin1Char(',')), bounds);
}

CNetnsPair::CNetnsPair()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString tag = QStringLiteral("%1-%2").arg(::getpid()).arg(g_pairs++);
    m_sides[A].netns = QStringLiteral("qrnA-") + tag;
    m_sides[B].netns = QStringLiteral("qrnB-") + tag;
    for (const Side side : {A, B}) {
        RemoveLeftover(Namespace(side));
        if (!Ip({QStringLiteral("netns"), QStringLiteral("add"), Namespace(side)}))
            return;
        // Set only after the add succeeded, so the destructor deletes just the namespaces this
        // object made, also when the constructor returned early.
        m_created[side] = true;
    }
    // Run inside A with the peer placed straight into B, so neither end ever appears in the
    // machine's own namespace. Both namespaces must exist by now.
    if (!Ip({QStringLiteral("-n"), Namespace(A), QStringLiteral("link"), QStringLiteral("add"), Interface(A),
             QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"),
             Interface(B), QStringLiteral("netns"), Namespace(B)}))
        return;
    for (const Side side : {A, B}) {
        if (!SetUpSide(side) || !StartBus(side))
            return;
    }
}

CNetnsPair::~CNetnsPair()
{
    // Daemons go first, since a process still running in a namespace keeps it alive after its name
    // is deleted. Avahi goes before the bus it is connected to.
    for (SideState& side : m_sides) {
        if (side.avahi)
            Stop(*side.avahi);
        if (side.bus)
            Stop(*side.bus);
    }
    for (const Side side : {A, B}) {
        if (m_created[side])
            RunProgram(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), Namespace(side)},
                       QProcessEnvironment::systemEnvironment(), 10s);
    }
}

bool CNetnsPair::Ip(const QStringList& arguments)
{
    const Ran ran = RunProgram(QStringLiteral("ip"), arguments, QProcessEnvironment::systemEnvironment(), 10s);
    if (ran.status != 0) {
        m_error = QStringLiteral("ip %1: %2").arg(arguments.join(QLatin1Char(' ')), ran.output.trimmed());
        return false;
    }
    return true;
}

bool CNetnsPair::SetUpSide(Side side)
{
    const QString ns = Namespace(side);
    const QString veth = Interface(side);
    // Addresses are usable at once, and every group may open ping sockets.
    for (const auto& [key, value] :
         {std::pair{QStringLiteral("net.ipv6.conf.all.accept_dad"), QStringLiteral("0")},
          std::pair{QStringLiteral("net.ipv6.conf.default.accept_dad"), QStringLiteral("0")},
          std::pair{QStringLiteral("net.ipv6.conf.%1.accept_dad").arg(veth), QStringLiteral("0")},
          std::pair{QStringLiteral("net.ipv4.ping_group_range"), QStringLiteral("0 2147483647")}}) {
        // Must come before the addresses are added: an IPv6 address under duplicate address
        // detection stays tentative and can't be bound for a while. Sysctl sets no error text
        // itself, so it is done here.
        if (!Sysctl(side, key, value)) {
            m_error = QStringLiteral("sysctl %1 in %2 failed").arg(key, ns);
            return false;
        }
    }
    // The chain stops at the first command that fails, and Ip has then stored its text. lo needs
    // this as well, as a new namespace starts with it down.
    return Ip({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
               QStringLiteral("up")}) &&
           Ip({QStringLiteral("-n"), ns, QStringLiteral("addr"), QStringLiteral("add"), Ipv4(side) + "/24",
               QStringLiteral("dev"), veth}) &&
           Ip({QStringLiteral("-n"), ns, QStringLiteral("addr"), QStringLiteral("add"), Ipv6(side) + "/64",
               QStringLiteral("dev"), veth, QStringLiteral("nodad")}) &&
           Ip({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"), veth, QStringLiteral("up")});
}

bool CNetnsPair::StartBus(Side side)
{
    const QString name = SideLetter(side);
    const QString config = QDir(Folder()).filePath(QStringLiteral("bus-%1.conf").arg(name));
    const QString socket = QDir(Folder()).filePath(QStringLiteral("bus-%1").arg(name));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    // A system bus whose policy lets the test's own processes do anything.
    file.write(QStringLiteral("<busconfig>\n<type>system</type>\n<listen>unix:path=%1</listen>\n"
                              "<auth>EXTERNAL</auth>\n<policy context=\"default\">\n"
                              "  <allow user=\"*\"/>\n  <allow own=\"*\"/>\n  <allow send_destination=\"*\"/>\n"
                              "  <allow receive_sender=\"*\"/>\n</policy>\n</busconfig>\n")
                   .arg(socket)
                   .toUtf8());
    file.close();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        m_error = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    SideState& state = m_sides[side];
    state.bus = std::make_unique<QProcess>();
    // Started directly and not inside the namespace. Clients in the namespace still reach it,
    // because a Unix socket with a path is found through the file system and doesn't belong to a
    // network namespace.
    state.bus->start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
    if (!state.bus->waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon: ") + state.bus->errorString();
        return false;
    }
    QString printed;
    // The address is printed as one line, so the line break shows that it is complete and the
    // daemon is listening.
    if (!WaitForText(*state.bus, printed, QStringLiteral("\n"), kReady)) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    state.busAddress = printed.section(QLatin1Char('\n'), 0, 0).trimmed();
    return true;
}

int CNetnsPair::InterfaceIndex(Side side)
{
    QString output;
    // Read inside the namespace, where ip netns exec mounts a /sys that shows that namespace's
    // interfaces. 0 is no valid index and also comes back if the text isn't a number.
    if (Run(side, QStringLiteral("cat"), {QStringLiteral("/sys/class/net/%1/ifindex").arg(Interface(side))},
            &output) != 0)
        return 0;
    return output.trimmed().toInt();
}

QString CNetnsPair::BusAddress(Side side) const
{
    return m_sides[side].busAddress;
}

QProcessEnvironment CNetnsPair::Environment(Side side) const
{
    // Starts from the test's own environment to keep PATH and the like. Both variables point at
    // the side's bus, so a program doesn't end up on the machine's buses by default.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), BusAddress(side));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), BusAddress(side));
    return environment;
}

bool CNetnsPair::StartAvahi(Side side)
{
    SideState& state = m_sides[side];
    const QString text =
        AvahiConfiguration(Namespace(side), {HostName(side), {Interface(side)}, state.cacheEntriesMax, state.objectsPerClientMax});
    const QString config =
        QDir(Folder()).filePath(QStringLiteral("avahi-%1.conf").arg(SideLetter(side)));
    QFile file(config);
    if (QStandardPaths::findExecutable(QStringLiteral("avahi-daemon"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty() &&
        QStandardPaths::findExecutable(QStringLiteral("avahi-daemon")).isEmpty()) {
        m_error = QStringLiteral("avahi-daemon is not installed");
        return false;
    }
    if (text.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("no safe configuration for avahi-daemon in ") + Namespace(side);
        return false;
    }
    file.write(text.toUtf8());
    file.close();
    // In a mount namespace of its own: a runtime folder of its own, and the
    // machine's static services hidden. It logs to a file: a pipe that this
    // process did not read while it waited on something else filled, and the
    // daemon stopped in its next write, answering nobody.
    state.avahiLog = QDir(Folder()).filePath(QStringLiteral("avahi-%1.log").arg(SideLetter(side)));
    // The && chain starts the daemon only if the mounts worked. exec puts it in the shell's place,
    // so stopping state.avahi reaches the daemon itself. The quotes keep paths with blanks whole,
    // and both paths lie in the pair's folder.
    const QString script =
        QStringLiteral("mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon && "
                       "mount -t tmpfs tmpfs /etc/avahi/services && "
                       "exec avahi-daemon -f '%1' --no-chroot --no-drop-root --no-rlimits >'%2' 2>&1")
            .arg(config, state.avahiLog);
    state.avahi = Start(side, QStringLiteral("unshare"),
                        {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                         QStringLiteral("sh"), QStringLiteral("-c"), script},
                        {}, QProcess::MergedChannels);
    const auto deadline = std::chrono::steady_clock::now() + kReady;
    // The log is read anew in each round. A daemon that gives up early ends the wait at once, and
    // its log goes into the error text.
    while (!AvahiLog(side).contains(QStringLiteral("Server startup complete"))) {
        if (state.avahi->state() == QProcess::NotRunning || std::chrono::steady_clock::now() >= deadline) {
            m_error = QStringLiteral("avahi-daemon in %1 did not start: %2")
                          .arg(Namespace(side), AvahiLog(side) + QString::fromUtf8(state.avahi->readAll()));
            return false;
        }
        // Returns at once if the daemon ends meanwhile.
        state.avahi->waitForFinished(50);
    }
    return true;
}

void CNetnsPair::StopAvahi(Side side)
{
    SideState& state = m_sides[side];
    if (!state.avahi)
        return;
    Stop(*state.avahi);
}

bool CNetnsPair::IsAvahiRunning(Side side) const
{
    return m_sides[side].avahi && m_sides[side].avahi->state() != QProcess::NotRunning;
}

qint64 CNetnsPair::AvahiPid(Side side) const
{
    // The shell the daemon starts from executes it in its own place.
    return IsAvahiRunning(side) ? m_sides[side].avahi->processId() : 0;
}

QString CNetnsPair::AvahiLog(Side side)
{
    // The file appears once the shell has opened it; until then, and before a first start, the log
    // reads as empty.
    QFile log(m_sides[side].avahiLog);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

std::unique_ptr<QProcess> CNetnsPair::Start(Side side, const QString& program, const QStringList& arguments,
                                            const QProcessEnvironment& extra, QProcess::ProcessChannelMode channels,
                                            const QString& standardErrorFile)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(channels);
    if (!standardErrorFile.isEmpty())
        process->setStandardErrorFile(standardErrorFile);
    QProcessEnvironment environment = Environment(side);
    // Inserted last, so a variable in extra wins over the side's own, the bus addresses included.
    environment.insert(extra);
    process->setProcessEnvironment(environment);
    // ip replaces itself with the program, which so is the test's own child.
    process->start(QStringLiteral("ip"),
                   QStringList{QStringLiteral("netns"), QStringLiteral("exec"), Namespace(side), program} + arguments);
    process->waitForStarted(10000);
    return process;
}

int CNetnsPair::Run(Side side, const QString& program, const QStringList& arguments, QString* output,
                    std::chrono::milliseconds bound)
{
    // Blocks until the program ends or the bound passes; the result is the program's exit code or
    // -1, and its two output channels arrive mixed.
    const Ran ran =
        RunProgram(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), Namespace(side), program} + arguments,
                   Environment(side), bound);
    if (output)
        *output = ran.output;
    return ran.status;
}

bool CNetnsPair::Sysctl(Side side, const QString& key, const QString& value)
{
    return Run(side, QStringLiteral("sysctl"), {QStringLiteral("-qw"), key + QLatin1Char('=') + value}) == 0;
}

bool CNetnsPair::SetMtu(Side side, int mtu)
{
    // Changes this side's end alone; the peer keeps its MTU unless it is set as well, so the sides
    // can differ.
    return Ip({QStringLiteral("-n"), Namespace(side), QStringLiteral("link"), QStringLiteral("set"), Interface(side),
               QStringLiteral("mtu"), QString::number(mtu)});
}

} // namespace qrntest::netns
