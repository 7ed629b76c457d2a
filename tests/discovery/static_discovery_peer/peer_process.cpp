/*
 * Runs a message bus of its own and, if wanted, the static discovery peer as child processes of a
 * test. The constructor writes the bus configuration and the records into a scratch folder, then
 * starts the bus before the peer, because the peer is handed the address the bus printed. Each
 * start waits for a first line on standard output as its sign of readiness. Configuration and
 * records stay in the folder, so either process can be started again after a kill.
 */
#include "tests/discovery/static_discovery_peer/peer_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>

namespace kvrtest {

namespace {

// Bounds one wait, not a whole start or stop.
constexpr int kBoundMs = 20000;

// Reads until a whole line has come, within the bound.
QByteArray FirstLine(QProcess& process)
{
    QByteArray seen;
    QDeadlineTimer deadline(kBoundMs);
    // Waiting in slices of at most 500 ms lets the loop notice a process that has ended.
    while (!seen.contains('\n') && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 500)));
        seen += process.readAllStandardOutput();
    }
    // Picks up what a process wrote just before it ended. A line without its end counts as
    // nothing, so callers see an empty array for a timeout and for an early exit alike.
    seen += process.readAllStandardOutput();
    return seen.contains('\n') ? seen.left(seen.indexOf('\n')).trimmed() : QByteArray();
}

} // namespace

CStaticDiscoveryPeer::CStaticDiscoveryPeer(const std::string& records, bool startPeer)
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no scratch folder");
        return;
    }
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + config;
        return;
    }
    file.write(QStringLiteral("<busconfig>\n<type>session</type>\n<listen>unix:path=%1</listen>\n"
                              "<auth>EXTERNAL</auth>\n<policy context=\"default\">\n"
                              "  <allow send_destination=\"*\" eavesdrop=\"true\"/>\n  <allow eavesdrop=\"true\"/>\n"
                              "  <allow own=\"*\"/>\n</policy>\n</busconfig>\n")
                   .arg(m_folder.filePath(QStringLiteral("bus")))
                   .toUtf8());
    file.close();
    m_config = config;
    QFile devices(m_folder.filePath(QStringLiteral("devices.txt")));
    if (!devices.open(QIODevice::WriteOnly) || devices.write(records.data(), qint64(records.size())) < 0) {
        m_error = QStringLiteral("cannot write the records");
        return;
    }
    devices.close();

    m_records = devices.fileName();
    m_error = StartBus();
    // The peer is tried just when the bus came up and a peer was asked for.
    if (m_error.isEmpty() && startPeer && !StartPeer())
        m_error = QStringLiteral("the peer did not start: ") + QString::fromUtf8(m_peer.readAllStandardError());
}

QString CStaticDiscoveryPeer::StartBus()
{
    // A killed bus leaves its socket file behind.
    QFile::remove(m_folder.filePath(QStringLiteral("bus")));
    // --nofork keeps the daemon as this object's own child, so that killing it reaches the bus;
    // the address goes to descriptor 1, where FirstLine reads it.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + m_config,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(kBoundMs))
        return QStringLiteral("dbus-daemon: ") + m_daemon.errorString();
    m_address = QString::fromUtf8(FirstLine(m_daemon));
    if (m_address.isEmpty())
        return QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(m_daemon.readAllStandardError());
    return {};
}

QString CStaticDiscoveryPeer::SocketAddress() const
{
    // The printed address also carries an id that differs for each bus; the path alone does not
    // change.
    return QStringLiteral("unix:path=") + m_folder.filePath(QStringLiteral("bus"));
}

void CStaticDiscoveryPeer::KillPeer()
{
    Kill(m_peer);
}

void CStaticDiscoveryPeer::KillBus()
{
    // The bus goes first, so no client hears over it that the peer left.
    Kill(m_daemon);
    Kill(m_peer);
}

void CStaticDiscoveryPeer::Kill(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(kBoundMs);
}

bool CStaticDiscoveryPeer::StartPeer()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Read at each start, so a restarted peer joins the latest bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_peer.setProcessEnvironment(environment);
    m_peer.start(QStringLiteral(KVR_STATIC_DISCOVERY_PEER), {m_records});
    return FirstLine(m_peer) == "ready";
}

CStaticDiscoveryPeer::~CStaticDiscoveryPeer()
{
    // The peer ends while its bus is still there.
    Stop(m_peer);
    Stop(m_daemon);
}

void CStaticDiscoveryPeer::Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kBoundMs))
        process.kill();
    process.waitForFinished(kBoundMs);
}

} // namespace kvrtest
