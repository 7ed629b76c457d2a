// The road a new user takes without a logger: `kvr_simlogger_try --serve`
// announcing itself through the machine's avahi-daemon, and the program
// started as scripts/run.sh starts it: no discovery service on the system
// bus, the built service in session mode on a bus of the program's own that
// starts it on the first ask. All in one network namespace, which stands
// for the user's machine; skipped, with ip's reason, where namespaces are
// refused.
#include "discovery/library_discovery_manager.h"
#include "tests/app/program/program_run.h"
#include "tests/app/program/road_home.h"
#include "tests/netns/netns_pair.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <memory>

namespace {

using qrntest::netns::CNetnsPair;
using namespace std::chrono_literals;

using kvrtest::kRoadSerial;
using kvrtest::RoadHome;
const QString kSerial = kRoadSerial;

// Reads a process's merged output until the pattern matches, it ends, or the bound.
QRegularExpressionMatch WaitForOutput(QProcess& process, QString& seen, const QRegularExpression& pattern,
                                      std::chrono::milliseconds bound)
{
    QRegularExpressionMatch match;
    kvrtest::WaitFor(
        [&] {
            process.waitForReadyRead(50);
            seen += QString::fromUtf8(process.readAll());
            match = pattern.match(seen);
            return match.hasMatch() || process.state() == QProcess::NotRunning;
        },
        bound);
    return match;
}

// What scripts/run.sh makes when the system bus has no discovery service: a
// session bus in a folder of its own whose service folder starts the built
// service in session mode.
class RunScriptBus {
public:
    RunScriptBus(CNetnsPair& pair, const QString& folder)
    {
        QDir(folder).mkpath(QStringLiteral("services"));
        QFile service(QDir(folder).filePath(QStringLiteral("services/org.quarn.Discovery2.service")));
        QFile config(QDir(folder).filePath(QStringLiteral("bus.conf")));
        if (!service.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write the bus's files in ") + folder;
            return;
        }
        service.write(QStringLiteral("[D-BUS Service]\nName=org.quarn.Discovery2\nExec=%1 --session\n")
                          .arg(QStringLiteral(QRN_DISCOVERY_PROGRAM))
                          .toUtf8());
        config.write(QStringLiteral("<busconfig>\n<type>session</type>\n<listen>unix:dir=%1</listen>\n"
                                    "<servicedir>%1/services</servicedir>\n<policy context=\"default\">\n"
                                    "  <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                    "  <allow eavesdrop=\"true\"/>\n  <allow own=\"*\"/>\n</policy>\n</busconfig>\n")
                         .arg(folder)
                         .toUtf8());
        service.close();
        config.close();
        // Its activated service sees the namespace's system bus, and so its avahi-daemon.
        m_bus = pair.Start(CNetnsPair::A, QStringLiteral("dbus-daemon"),
                           {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
        QString printed;
        const QRegularExpressionMatch address =
            WaitForOutput(*m_bus, printed, QRegularExpression(QStringLiteral("^(unix:\\S+)\\n")), 10s);
        if (!address.hasMatch())
            m_error = QStringLiteral("the session bus printed no address: ") + printed;
        else
            m_address = address.captured(1);
    }
    ~RunScriptBus()
    {
        // The service the bus started ends with the bus's connection gone.
        if (m_bus)
            qrntest::netns::Stop(*m_bus);
    }
    const QString& Error() const { return m_error; }
    const QString& Address() const { return m_address; }

private:
    std::unique_ptr<QProcess> m_bus;
    QString m_error;
    QString m_address;
};

using ProgramRun = kvrtest::ProgramResult;

ProgramRun RunProgram(CNetnsPair& pair, const QProcessEnvironment& environment, const QStringList& arguments)
{
    auto program = pair.Start(CNetnsPair::A, QStringLiteral(KVR_MANAGER_PATH), arguments, environment);
    ProgramRun run;
    if (!program->waitForFinished(120000)) {
        qrntest::netns::Stop(*program);
        ADD_FAILURE() << "kvrmanager did not end";
    }
    if (program->exitStatus() == QProcess::NormalExit)
        run.exitCode = program->exitCode();
    run.trace = kvrtest::TraceLines(program->readAllStandardError());
    return run;
}

// Send first, so the logger holds the file; then Get Configuration, run by
// itself, reads it back and finds that very file on disk.
TEST(DiscoveryRoad, TheProgramFindsTheServedLoggerAndGetsItsConfigurationUnattended)
{
    const QString refused = qrntest::netns::NamespacesRefused();
    if (!refused.isEmpty())
        GTEST_SKIP() << refused.toStdString();
    CNetnsPair pair;
    ASSERT_TRUE(pair.Error().isEmpty()) << pair.Error().toStdString();
    ASSERT_TRUE(pair.StartAvahi(CNetnsPair::A)) << pair.Error().toStdString();
    RunScriptBus bus(pair, QDir(pair.Folder()).filePath(QStringLiteral("run")));
    ASSERT_TRUE(bus.Error().isEmpty()) << bus.Error().toStdString();

    auto logger = pair.Start(CNetnsPair::A, QStringLiteral(KVR_SIMLOGGER_PROGRAM), {QStringLiteral("--serve"),
                             QStringLiteral("--loopback"), QStringLiteral("--serial"), kSerial}, {}, QProcess::MergedChannels);
    struct Stop {
        QProcess& process;
        ~Stop() { qrntest::netns::Stop(process); }
    } stopLogger{*logger};
    QString output;
    ASSERT_TRUE(WaitForOutput(*logger, output, QRegularExpression(QStringLiteral("announced over DNS-SD")), 20s)
                    .hasMatch())
        << output.toStdString();

    // run.sh starts the service as soon as its bus is up, so that it has
    // listed the network by the time the program first asks.
    QString started;
    ASSERT_EQ(pair.Run(CNetnsPair::A, QStringLiteral("dbus-send"),
                       {QStringLiteral("--bus=") + bus.Address(), QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                        QStringLiteral("org.freedesktop.DBus.StartServiceByName"),
                        QStringLiteral("string:org.quarn.Discovery2"), QStringLiteral("uint32:0")},
                       &started),
              0)
        << started.toStdString();
    // The service lists the logger before the program's first ask; the probe
    // stays its client while the program runs.
    const QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
    struct Restore {
        QByteArray session;
        ~Restore() { qputenv("DBUS_SESSION_BUS_ADDRESS", session); }
    } restore{session};
    CLibraryDiscoveryManager probe({}, {}, QStringLiteral("road"));
    ASSERT_TRUE(probe.HasClient());
    CEthernetDevice listed;
    ASSERT_TRUE(kvrtest::WaitFor(
        [&] { return probe.FindDeviceBySerial(kSerial.toStdString(), listed, false) && listed.GetPort() != 0; }, 20s))
        << output.toStdString();
    EXPECT_EQ(listed.GetAddressText(false), "127.0.0.1");

    RoadHome home;
    ASSERT_TRUE(home.Saved());
    const QProcessEnvironment environment = home.Environment(bus.Address());
    const QString configs = home.Path("configs");

    const ProgramRun send = RunProgram(pair, environment,
                                {QDir(configs).filePath(QStringLiteral("car.K17")), QStringLiteral("/s"),
                                 QStringLiteral("/x")});
    EXPECT_EQ(send.exitCode, 0) << send.Text() << "\n" << output.toStdString();
    EXPECT_TRUE(send.Has(QStringLiteral("switch s: send configuration"))) << send.Text();
    for (const QString& line : send.trace)
        EXPECT_FALSE(line.startsWith(QStringLiteral("prompt"))) << line.toStdString();
    // The settings file the Send wrote was closed, its commits written back
    // into it, before the program ended.
    const QString hive = QDir(home.Path("config")).filePath(QStringLiteral("Quarn/registry.db"));
    EXPECT_TRUE(QFileInfo::exists(hive));
    EXPECT_FALSE(QFileInfo::exists(hive + QStringLiteral("-wal")));

    QProcessEnvironment get = environment;
    get.insert(QStringLiteral("KVR_WALK_ACTIONS"), QStringLiteral("MenuItemGetDashConfiguration"));
    const ProgramRun got = RunProgram(pair, get, {});
    EXPECT_EQ(got.exitCode, 0) << got.Text();
    EXPECT_TRUE(got.Has(QStringLiteral("action MenuItemGetDashConfiguration"))) << got.Text();
    EXPECT_TRUE(got.Has(QStringLiteral(
        "prompt [Matching configuration file found on disk] A configuration with the name 'car' exists on disk.\\n"
        "This configuration file exactly matches the configuration in the KVR.\\n\\n"
        "'car' has been loaded from the file on disk.")))
        << got.Text();
    EXPECT_TRUE(got.Has(QStringLiteral("walk done"))) << got.Text();
}

} // namespace
