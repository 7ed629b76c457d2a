#include "service/qcb/udp_side_socket.h"
#include "tests/service/program/service_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString UnderPrefix(const QString& root, const char* folder)
{
    const QString dir = QString::fromUtf8(folder);
    return QDir::isAbsolutePath(dir) ? root + dir : root + QStringLiteral("/usr/") + dir;
}

TEST(InstalledFilesTest, TheUnitPassesSystemdsOwnCheck)
{
    QTemporaryDir destination;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DESTDIR", destination.path());
    const RunResult install =
        RunProgram(QStringLiteral(QRN_CMAKE),
                   {"--install", QStringLiteral(QRN_BUILD_DIR), "--component", "quarn-discovery", "--prefix", "/usr"},
                   environment, 120s);
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(install.exitCode, 0) << install.error.toStdString();

    const QString root = destination.path();
    EXPECT_TRUE(QFileInfo(UnderPrefix(root, QRN_INSTALL_LIBEXEC_DIR) + "/quarn-discovery").isExecutable());
    const QString unitPath = UnderPrefix(root, QRN_INSTALL_SYSTEMD_UNIT_DIR) + "/quarn-discovery.service";
    QString unit = ReadText(unitPath);
    ASSERT_TRUE(unit.contains("\nExecStart=/usr/libexec/quarn-discovery --system\n")) << unit.toStdString();
    EXPECT_TRUE(ReadText(UnderPrefix(root, QRN_INSTALL_DBUS_POLICY_DIR) + "/org.quarn.Discovery2.conf")
                    .contains("<policy user=\"quarn-discovery\">"));
    EXPECT_TRUE(ReadText(UnderPrefix(root, QRN_INSTALL_DBUS_SYSTEM_SERVICES_DIR) + "/org.quarn.Discovery2.service")
                    .contains("\nSystemdService=quarn-discovery.service\n"));
    // A static user the policy can name before the service first runs; the
    // QCB interfaces reach it through their group.
    EXPECT_TRUE(unit.contains("\nUser=quarn-discovery\n")) << unit.toStdString();
    EXPECT_FALSE(unit.contains("DynamicUser")) << unit.toStdString();
    EXPECT_TRUE(unit.contains("\nSupplementaryGroups=quarn-qcb\n")) << unit.toStdString();
    const QString rule = ReadText(root + "/usr/lib/udev/rules.d/70-quarn-qcb.rules");
    EXPECT_TRUE(rule.contains("ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"dcd8\", GROUP=\"quarn-qcb\", "
                              "MODE=\"0660\", TAG+=\"uaccess\"\n"))
        << rule.toStdString();
    const QString users = ReadText(root + "/usr/lib/sysusers.d/quarn-discovery.conf");
    for (const char* line : {"\ng quarn-qcb -\n", "\ng quarn -\n", "\nm quarn-discovery quarn-qcb\n"})
        EXPECT_TRUE(users.contains(line)) << line << " in " << users.toStdString();
    EXPECT_TRUE(users.contains("\nu quarn-discovery - ")) << users.toStdString();
    // The firewall rules name the ports the service receives on: mDNS and
    // the bridge's side ports.
    const QString firstPort = QString::number(QCB::UDP::kFirstSidePort);
    const QString lastPort = QString::number(QCB::UDP::kLastSidePort);
    const QString firewalld = ReadText(root + "/usr/lib/firewalld/services/quarn-discovery.xml");
    EXPECT_TRUE(firewalld.contains("<port protocol=\"udp\" port=\"5353\"/>")) << firewalld.toStdString();
    EXPECT_TRUE(firewalld.contains("<port protocol=\"udp\" port=\"" + firstPort + "-" + lastPort + "\"/>"))
        << firewalld.toStdString();
    const QString ufw = ReadText(root + "/etc/ufw/applications.d/quarn-discovery");
    EXPECT_TRUE(ufw.contains("\nports=5353/udp|" + firstPort + ":" + lastPort + "/udp\n")) << ufw.toStdString();
    EXPECT_TRUE(ReadText(UnderPrefix(root, QRN_INSTALL_DBUS_POLICY_DIR) + "/org.quarn.Discovery2.conf")
                    .contains("<policy group=\"quarn\">"));
    QFile contract(QStringLiteral(QRN_SOURCE_DIR "/service/dbus/org.quarn.Discovery2.xml"));
    ASSERT_TRUE(contract.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadText(UnderPrefix(root, QRN_INSTALL_DBUS_INTERFACES_DIR) + "/org.quarn.Discovery2.xml"),
              QString::fromUtf8(contract.readAll()));

    // systemd checks that the program is there: point it at the built one.
    unit.replace("ExecStart=/usr/libexec/quarn-discovery", QStringLiteral("ExecStart=") + QRN_DISCOVERY_PROGRAM);
    QTemporaryDir units;
    const QString checked = units.filePath("quarn-discovery.service");
    QFile file(checked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(unit.toUtf8());
    file.close();
    // It also looks up the man page the unit names: the one installed here.
    QProcessEnvironment manPages = QProcessEnvironment::systemEnvironment();
    manPages.insert("MANPATH", root + "/usr/share/man");
    const RunResult verify = RunProgram("systemd-analyze", {"verify", checked}, manPages);
    ASSERT_TRUE(verify.finished);
    EXPECT_EQ(verify.exitCode, 0);
    EXPECT_EQ(verify.output + verify.error, "");

    // The rating systemd gives the unit, printed beside its goal.
    const RunResult security =
        RunProgram("systemd-analyze", {"security", "--offline=yes", checked}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(security.finished);
    const QRegularExpressionMatch rating =
        QRegularExpression(QStringLiteral("Overall exposure level for quarn-discovery.service: ([0-9.]+)"))
            .match(security.output);
    ASSERT_TRUE(rating.hasMatch()) << security.output.toStdString() << security.error.toStdString();
    std::printf("systemd-analyze security --offline=yes: %s (goal: 2.0 or lower)\n", qPrintable(rating.captured(1)));
    EXPECT_LE(rating.captured(1).toDouble(), 2.0) << security.output.toStdString();
}

TEST(BusPolicyTest, ItsOwnUserOwnsTheNameAndAnyoneCallsIt)
{
    QTemporaryDir policy;
    CPrivateBus bus(CPrivateBus::Type::System, WritePolicy(policy.path(), CurrentUserName()));
    ASSERT_TRUE(bus.IsRunning());
    auto service = StartService(bus, {"--system"});
    ASSERT_TRUE(bus.WaitForOwner(kBusName)) << service->StandardError().toStdString();
    QString output;
    EXPECT_EQ(bus.Busctl({"call", kBusName, "/", "org.freedesktop.DBus.Peer", "Ping"}, &output), 0)
        << output.toStdString();
    service->Signal(SIGTERM);
    ASSERT_TRUE(service->WaitForExit(10s));
    EXPECT_EQ(service->ExitCode(), 0);
}

TEST(BusPolicyTest, WithoutThePolicyOtherServicesCannotBeCalled)
{
    // The same bus without the policy: the system bus's default refuses calls.
    CPrivateBus bus(CPrivateBus::Type::System);
    ASSERT_TRUE(bus.IsRunning());
    QString output;
    EXPECT_NE(bus.Busctl({"call", kBusName, "/", "org.freedesktop.DBus.Peer", "Ping"}, &output), 0);
}

TEST(BusPolicyTest, AnotherUsersPolicyRefusesTheName)
{
    QTemporaryDir policy;
    CPrivateBus bus(CPrivateBus::Type::System, WritePolicy(policy.path(), QStringLiteral("nobody")));
    ASSERT_TRUE(bus.IsRunning());
    auto service = StartService(bus, {"--system"});
    ASSERT_TRUE(service->WaitForExit(30s));
    EXPECT_EQ(service->ExitCode(), 1);
    const QString error = service->StandardError();
    EXPECT_TRUE(error.contains("Quarn Discovery: Quarn Discovery may not own its bus name org.quarn.Discovery2: "))
        << error.toStdString();
    EXPECT_TRUE(error.contains("not allowed to own")) << error.toStdString();
    EXPECT_FALSE(error.contains("Service started/resumed"));
    EXPECT_TRUE(bus.NameOwner(kBusName).isEmpty());
}

} // namespace
