// The road as an administrator installs it: the service and the program
// installed with the prefix /usr, a system bus with the distribution's
// default-deny policy that reads only the installed policy, the service run
// as its static user on its own mDNS server, and the simulated logger
// announced by the daemon of another network namespace. The installed
// program is run by a member of the service's group and by a user who is
// not one. Skipped, with ip's reason, where namespaces are refused.
#include "discovery/library_discovery_manager.h"
#include "discovery/network_discovery.h"
#include "tests/app/program/program_run.h"
#include "tests/app/program/road_home.h"
#include "tests/netns/netns_pair.h"
#include "tests/service/support/installed_scene.h"
#include "tests/support/test_support.h"
#include "tests/discovery/no_qcb_client.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <memory>

namespace {

using qrntest::CInstalledScene;
using qrntest::netns::CNetnsPair;
using namespace std::chrono_literals;

const QString kBusName = QStringLiteral("org.quarn.Discovery2");
// What gdbus's monitor prints of the service's QCBEnabled changes.
const QString kQcbOn = QStringLiteral("'QCBEnabled': <true>");
const QString kQcbOff = QStringLiteral("'QCBEnabled': <false>");

// Restores a variable of the test's own environment at the end.
struct ScopedVariable {
    ScopedVariable(const char* name, const QByteArray& value) : name(name), before(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable() { qputenv(name, before); }
    const char* name;
    QByteArray before;
};

class InstalledRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString refused = qrntest::netns::NamespacesRefused();
        if (!refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        // The pair first: the scene's mount namespace sees its namespaces.
        m_pair = std::make_unique<CNetnsPair>();
        ASSERT_TRUE(m_pair->Error().isEmpty()) << m_pair->Error().toStdString();
        ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::B)) << m_pair->Error().toStdString();
        m_scene = std::make_unique<CInstalledScene>(CInstalledScene::Options{
            .makeUsers = true, .extraPolicy = {}, .netns = m_pair->Namespace(CNetnsPair::A), .installProgram = true});
        if (!m_scene->Refused().isEmpty())
            GTEST_SKIP() << m_scene->Refused().toStdString();
        ASSERT_TRUE(m_scene->Failure().isEmpty()) << m_scene->Failure().toStdString();
        m_service = m_scene->StartService("quarn-discovery",
                                          {"--system", "--allow-interfaces=" + m_pair->Interface(CNetnsPair::A)});
        ASSERT_TRUE(m_scene->Bus().WaitForOwner(kBusName)) << m_service->StandardError().toStdString();

        // Served on A's loopback, where the program connects, and announced
        // (host and service) by B's daemon on B's veth: the service hears
        // it over the link.
        QProcessEnvironment announcedInB;
        announcedInB.insert("DBUS_SYSTEM_BUS_ADDRESS", m_pair->BusAddress(CNetnsPair::B));
        m_logger = m_pair->Start(CNetnsPair::A, QStringLiteral(KVR_SIMLOGGER_PROGRAM),
                                 {"--serve", "--loopback", "--serial", kvrtest::kRoadSerial}, announcedInB, QProcess::MergedChannels);
        QString said;
        ASSERT_FALSE(qrntest::netns::WaitForLine(*m_logger, said, "announced over DNS-SD", 20s).isEmpty())
            << said.toStdString();

        m_monitor.start("gdbus", {"monitor", "--address", m_scene->Bus().Address(), "--dest", kBusName});
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Heard().contains("is owned by"); }, 10s)) << Heard().toStdString();
    }
    void TearDown() override
    {
        if (m_logger)
            qrntest::netns::Stop(*m_logger);
        qrntest::netns::Stop(m_monitor);
        if (m_service) {
            m_service->Signal(SIGTERM);
            EXPECT_TRUE(m_service->WaitForExit(10s));
            EXPECT_EQ(m_service->ExitCode(), 0) << m_service->StandardError().toStdString();
        }
        m_service.reset();
        m_scene.reset();
        m_pair.reset();
    }

    // What the monitor printed so far.
    QString Heard()
    {
        m_monitor.waitForReadyRead(20);
        m_heard += QString::fromUtf8(m_monitor.readAllStandardOutput());
        return m_heard;
    }
    // Its lines of QCB discovery, for the failures' messages.
    std::string QcbHeard()
    {
        return Heard().split('\n').filter("QCBEnabled").join('\n').toStdString();
    }

    // The installed program run by the user in a home of its own: the
    // configuration sent to the connection's logger, found by its serial
    // number, then the end.
    kvrtest::ProgramResult RunProgramAs(const QString& user)
    {
        kvrtest::RoadHome home;
        kvrtest::ProgramResult run;
        if (!home.Saved() || !m_scene->GiveTo(user, home.Root())) {
            ADD_FAILURE() << "no home for " << user.toStdString();
            return run;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(home.Environment(m_scene->Bus().Address()));
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", m_scene->Bus().Address());
        auto program = m_scene->Start(user, m_scene->InstalledFile("bin/kvrmanager"),
                                      {QDir(home.Path("configs")).filePath("car.K17"), "/s", "/x"}, environment,
                                      home.Root());
        if (!program->WaitForExit(120s)) {
            ADD_FAILURE() << user.toStdString() << "'s kvrmanager did not end";
            return run;
        }
        run.exitCode = program->ExitCode();
        run.trace = kvrtest::TraceLines(program->StandardError().toUtf8());
        return run;
    }

    QString QcbEnabled()
    {
        QString output;
        m_scene->Call("", {"get-property", kBusName, "/org/quarn/Discovery2", kBusName, "QCBEnabled"}, &output);
        return output.trimmed();
    }

    std::unique_ptr<CNetnsPair> m_pair;
    std::unique_ptr<CInstalledScene> m_scene;
    std::unique_ptr<qrntest::CChildProcess> m_service;
    std::unique_ptr<QProcess> m_logger;
    QProcess m_monitor;
    QString m_heard;
};

TEST_F(InstalledRoadTest, EveryUsersProgramListsTheLoggerAndOnlyAMembersEnablesQCBDiscovery)
{
    // The service lists the logger, resolved, before the programs ask: a
    // client of the test's own browses meanwhile and enables nothing.
    const QByteArray bus = m_scene->Bus().Address().toUtf8();
    ScopedVariable system("DBUS_SYSTEM_BUS_ADDRESS", bus);
    ScopedVariable session("DBUS_SESSION_BUS_ADDRESS", bus);
    CLibraryDiscoveryManager probe(&CNoQcbClient::Make, {}, QStringLiteral("installed road"));
    ASSERT_TRUE(probe.HasClient());
    CEthernetDevice listed;
    ASSERT_TRUE(kvrtest::WaitFor(
        [&] {
            return probe.FindDeviceBySerial(kvrtest::kRoadSerial.toStdString(), listed, false) && listed.GetPort() != 0;
        },
        20s))
        << m_service->StandardError().toStdString();
    EXPECT_EQ(listed.GetAddressText(false), "127.0.0.1");
    ASSERT_EQ(QcbEnabled(), "b false");

    const QString refusal = QStringLiteral("discovery: ") + QString::fromLatin1(kBridgeRefusedText);
    struct Case {
        const char* user;
        bool member;
    };
    // The outsider first: no enable at all is heard before the member's.
    for (const Case& c : {Case{CInstalledScene::kOutsider, false}, Case{CInstalledScene::kMember, true}}) {
        SCOPED_TRACE(c.user);
        const kvrtest::ProgramResult run = RunProgramAs(c.user);
        EXPECT_EQ(run.exitCode, 0) << run.Text();
        // Found by its serial number among the listed devices, and sent to.
        EXPECT_TRUE(run.Has("switch s: send configuration")) << run.Text();
        for (const QString& line : run.trace)
            EXPECT_FALSE(line.startsWith("prompt")) << line.toStdString();
        EXPECT_FALSE(run.HasStart("discovery: The discovery service cannot be reached")) << run.Text();
        EXPECT_EQ(run.trace.count(refusal), c.member ? 0 : 1) << run.Text();
        if (c.member) {
            // On while the program ran, and given back when it ended.
            EXPECT_TRUE(kvrtest::WaitFor([&] { return Heard().contains(kQcbOn); }, 10s)) << QcbHeard();
            EXPECT_TRUE(kvrtest::WaitFor([&] { return Heard().indexOf(kQcbOff) > Heard().indexOf(kQcbOn); }, 10s))
                << QcbHeard();
        } else {
            // Asked after the program ended: the service's signals of the
            // run came before its answer.
            EXPECT_EQ(QcbEnabled(), "b false");
            EXPECT_FALSE(Heard().contains(kQcbOn)) << QcbHeard();
        }
    }
    EXPECT_EQ(QcbEnabled(), "b false");
}

} // namespace
