/*
 * Writes a dbus-daemon configuration, runs the daemon on it and keeps the address line it prints,
 * which busctl calls and child environments then point at. Both constructors end in Start(), which
 * reports no error: a daemon that did not come up shows as an empty address. Name lookups run
 * busctl as a child process, and the two waits repeat such a lookup until the answer fits or time
 * runs out.
 */
#include "tests/service/support/private_bus.h"

#include "tests/service/support/child_process.h"
#include "tests/service/support/wait.h"

#include <QDir>
#include <QFile>

namespace qrntest {

namespace {

QString Configuration(CPrivateBus::Type type, const QString& socket, const QString& policyFile,
                      const QString& policyFolder = QString())
{
    QString text = QStringLiteral("<busconfig>\n<listen>unix:path=%1</listen>\n<auth>EXTERNAL</auth>\n").arg(socket);
    // The session types differ in one rule: SharedSession fills %1 with an allow for every user,
    // while Session leaves it empty and the daemon admits its own user.
    if (type != CPrivateBus::Type::System) {
        text += QStringLiteral(
            "<type>session</type>\n"
            "<policy context=\"default\">\n"
            "  <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "  <allow eavesdrop=\"true\"/>\n"
            "  <allow own=\"*\"/>\n"
            "%1"
            "</policy>\n")
                    .arg(type == CPrivateBus::Type::SharedSession ? QStringLiteral("  <allow user=\"*\"/>\n")
                                                                   : QString());
    } else {
        // The system bus's own default policy: holes are punched per service.
        text += QStringLiteral(
            "<type>system</type>\n"
            "<policy context=\"default\">\n"
            "  <allow user=\"*\"/>\n"
            "  <deny own=\"*\"/>\n"
            "  <deny send_type=\"method_call\"/>\n"
            "  <allow send_type=\"signal\"/>\n"
            "  <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
            "  <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
            "  <allow receive_type=\"method_call\"/>\n"
            "  <allow receive_type=\"method_return\"/>\n"
            "  <allow receive_type=\"error\"/>\n"
            "  <allow receive_type=\"signal\"/>\n"
            "  <allow send_destination=\"org.freedesktop.DBus\" send_interface=\"org.freedesktop.DBus\"/>\n"
            "  <allow send_destination=\"org.freedesktop.DBus\""
            " send_interface=\"org.freedesktop.DBus.Introspectable\"/>\n"
            "</policy>\n");
        // Placed after the default policy because dbus-daemon lets later rules of the same context
        // override earlier ones; before it, the deny rules would close what the service's policy
        // opens.
        if (!policyFile.isEmpty())
            text += QStringLiteral("<include>%1</include>\n").arg(policyFile);
        if (!policyFolder.isEmpty())
            text += QStringLiteral("<includedir>%1</includedir>\n").arg(policyFolder);
    }
    return text + QStringLiteral("</busconfig>\n");
}

} // namespace

namespace {

// Every user reaches the socket, and the files a child reads (its sanitizers' suppressions).
void OpenToEveryUser(const QTemporaryDir& folder)
{
    // QTemporaryDir makes its folder for the owner alone. This is mode 0755: others may enter and
    // read, but not create files beside the socket.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
}

} // namespace

CPrivateBus::CPrivateBus(Type type, const QString& policyFile)
{
    if (type == Type::SharedSession)
        OpenToEveryUser(m_folder);
    Start(Configuration(type, m_folder.filePath(QStringLiteral("bus")), policyFile));
}

CPrivateBus::CPrivateBus(const QString& policyFolder, const QStringList& launcher) : m_launcher(launcher)
{
    OpenToEveryUser(m_folder);
    Start(Configuration(Type::System, m_folder.filePath(QStringLiteral("bus")), QString(), policyFolder));
}

void CPrivateBus::Start(const QString& configuration)
{
    // Each early return from here on leaves m_address empty, so IsRunning() stays false.
    if (!m_folder.isValid())
        return;
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(configuration.toUtf8());
    file.close();

    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // Without forking, the daemon stays the process that m_daemon watches and ends. The address
    // goes to descriptor 1, the standard output read below.
    const QStringList arguments{QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")};
    if (m_launcher.isEmpty())
        m_daemon.start(QStringLiteral("dbus-daemon"), arguments);
    else
        m_daemon.start(m_launcher.first(), m_launcher.mid(1) + QStringList{QStringLiteral("dbus-daemon")} + arguments);
    if (!m_daemon.waitForStarted(10000))
        return;
    QByteArray line;
    // The line may come in pieces, so they are gathered up to the newline. A daemon that has ended
    // stops the wait too, so a bad configuration fails at once and not after ten seconds.
    WaitUntil([&] {
        line += m_daemon.readAllStandardOutput();
        return line.contains('\n') || m_daemon.state() == QProcess::NotRunning;
    });
    if (line.contains('\n'))
        m_address = QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
}

CPrivateBus::~CPrivateBus()
{
    // SIGTERM first, SIGKILL after ten seconds. The last wait collects a killed process and
    // returns at once for one already ended, so m_folder, destroyed after this body, is removed
    // last.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
        m_daemon.waitForFinished(10000);
    }
}

QProcessEnvironment CPrivateBus::ChildEnvironment() const
{
    QProcessEnvironment environment = qrntest::ChildEnvironment(Folder());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    return environment;
}

QString CPrivateBus::NameOwner(const QString& name)
{
    QString output;
    // An error reply makes busctl exit non-zero, so a name without an owner and a failed call both
    // give an empty string.
    if (Busctl({QStringLiteral("call"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"), QStringLiteral("s"), name},
               &output) != 0)
        return {};
    // s ":1.4"
    return output.section(QLatin1Char('"'), 1, 1);
}

bool CPrivateBus::WaitForOwner(const QString& name, std::chrono::milliseconds bound)
{
    return WaitUntil([&] { return !NameOwner(name).isEmpty(); }, bound);
}

bool CPrivateBus::WaitForNoOwner(const QString& name, std::chrono::milliseconds bound)
{
    return WaitUntil([&] { return NameOwner(name).isEmpty(); }, bound);
}

QString CPrivateBus::DaemonError()
{
    // Reading empties the process's buffer, so the pieces are collected and a second call still
    // returns the whole text.
    m_daemonError += m_daemon.readAllStandardError();
    return QString::fromUtf8(m_daemonError);
}

int CPrivateBus::Busctl(const QStringList& arguments, QString* output, const QStringList& prefix)
{
    // The launcher comes before the prefix: the namespace is entered first and the user changed
    // inside it. With both empty, the command starts with busctl itself.
    const QStringList command = m_launcher + prefix + QStringList{QStringLiteral("busctl"),
                                                                  QStringLiteral("--address=") + m_address} +
                                arguments;
    const RunResult result = RunProgram(command.first(), command.mid(1), QProcessEnvironment::systemEnvironment());
    if (output)
        *output = result.output + result.error;
    return result.finished ? result.exitCode : -1;
}

} // namespace qrntest
