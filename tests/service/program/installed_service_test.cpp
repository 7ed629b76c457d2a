#include "tests/service/program/installed_scene.h"
#include "tests/service/program/service_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

const QStringList kOwnerUser{"call", "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixUser", "s", "org.quarn.Discovery1"};

QStringList Service(const QStringList& call)
{
    return QStringList{"call", "org.quarn.Discovery1", "/org/quarn/Discovery1", "org.quarn.Discovery1.Service"} + call;
}

TEST(InstalledServiceTest, ItsStaticUserOwnsTheNameAndEveryUserReadsDevices)
{
    CInstalledScene scene({});
    ASSERT_TRUE(scene.Failure().isEmpty()) << scene.Failure().toStdString();
    const int serviceUser = scene.UserId("quarn-discovery");
    ASSERT_GT(serviceUser, 0) << "the installed sysusers.d file did not make the unit's user quarn-discovery";
    auto service = scene.StartService("quarn-discovery");
    ASSERT_TRUE(scene.Bus().WaitForOwner(kBusName))
        << service->StandardError().toStdString() << scene.Bus().DaemonError().toStdString();
    QString output;
    ASSERT_EQ(scene.Call("", kOwnerUser, &output), 0) << output.toStdString();
    EXPECT_EQ(output.trimmed(), QStringLiteral("u %1").arg(serviceUser));
    for (const char* user : {CInstalledScene::kMember, CInstalledScene::kOutsider}) {
        EXPECT_EQ(scene.Call(user, Service({"Devices"}), &output), 0) << user << ": " << output.toStdString();
        EXPECT_EQ(output.trimmed(), "ia(sss) 0 0") << user;
    }
    service->Signal(SIGTERM);
    ASSERT_TRUE(service->WaitForExit(10s));
    EXPECT_EQ(service->ExitCode(), 0) << service->StandardError().toStdString();
    EXPECT_FALSE(scene.Bus().DaemonError().contains("Unknown username")) << scene.Bus().DaemonError().toStdString();
}

TEST(InstalledServiceTest, WithoutItsUserTheBusSaysSoAndRefusesTheName)
{
    CInstalledScene scene({.makeUsers = false, .extraPolicy = {}});
    ASSERT_TRUE(scene.Failure().isEmpty()) << scene.Failure().toStdString();
    ASSERT_EQ(scene.UserId("quarn-discovery"), -1);
    EXPECT_TRUE(scene.Bus().DaemonError().contains("Unknown username \"quarn-discovery\""))
        << scene.Bus().DaemonError().toStdString();
    // Root stands in for the missing user: the policy lets nobody own the name.
    auto service = scene.StartService("");
    ASSERT_TRUE(service->WaitForExit(30s));
    EXPECT_EQ(service->ExitCode(), 1);
    EXPECT_TRUE(service->StandardError().contains("Quarn Discovery may not own its bus name org.quarn.Discovery1: "))
        << service->StandardError().toStdString();
    EXPECT_TRUE(scene.Bus().NameOwner(kBusName).isEmpty());
}

} // namespace

namespace {

// The members that act for the whole machine, with gdbus's arguments.
const std::vector<QStringList> kActingCalls = {
    {"EnableQCBDiscovery", "1"},
    {"SetQCBBitrate", "3"},
    {"SetAutoResolveDevices", "_quarn-0E._udp", "true"},
    {"Announce", "_quarn-0E._udp", "fake", "5000", "0"},
    {"Revoke", "1"},
    {"SetAnnounceProperties", "[('k', 'v')]"},
};

// What the bus says when its policy refuses, and what the service says.
const QString kPolicyRefuses = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied: Rejected send message");
const QString kServiceRefuses = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied: %1 acts for the whole "
                                               "machine: only root and members of the group \"quarn\" may do this");

// A service run by its user in a scene; the policy beside the installed one
// when one is given.
class InstalledAccessTest : public ::testing::Test {
protected:
    void Start(const QString& extraPolicy = {})
    {
        m_scene = std::make_unique<CInstalledScene>(CInstalledScene::Options{.makeUsers = true,
                                                                             .extraPolicy = extraPolicy});
        ASSERT_TRUE(m_scene->Failure().isEmpty()) << m_scene->Failure().toStdString();
        m_service = m_scene->StartService("quarn-discovery", {"--system", "--allow-interfaces=lo"});
        ASSERT_TRUE(m_scene->Bus().WaitForOwner(kBusName)) << m_service->StandardError().toStdString();
    }

    int Call(const char* user, const QStringList& call, QString* output)
    {
        return m_scene->Call(user, Service(call), output);
    }
    int Act(const char* user, const QStringList& call, QString* output)
    {
        return m_scene->Gdbus(user, call.first(), call.mid(1), output);
    }

    std::unique_ptr<CInstalledScene> m_scene;
    std::unique_ptr<CChildProcess> m_service;
};

TEST_F(InstalledAccessTest, OnlyMembersActForTheMachineAndEveryUserReads)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QString output;
    for (const QStringList& call : kActingCalls) {
        EXPECT_NE(Act(CInstalledScene::kOutsider, call, &output), 0) << call.join(' ').toStdString();
        EXPECT_TRUE(output.contains(kPolicyRefuses)) << call.join(' ').toStdString() << ": " << output.toStdString();
        EXPECT_EQ(Act(CInstalledScene::kMember, call, &output), 0)
            << call.join(' ').toStdString() << ": " << output.toStdString();
    }
    ASSERT_EQ(Call(CInstalledScene::kMember, {"EnableQCBDiscovery", "i", "1"}, &output), 0) << output.toStdString();
    EXPECT_EQ(output.trimmed(), "i 0");
    // Root acts as members do.
    ASSERT_EQ(m_scene->Call("", Service({"GetQCBBitrate"}), &output), 0) << output.toStdString();
    // The members that only read stay open to the outsider.
    for (const QStringList& call : std::vector<QStringList>{{"Devices"},
                                                            {"GetQCBBitrate"},
                                                            {"AddServiceType", "s", "_quarn-0E._udp"},
                                                            {"RemoveServiceType", "s", "_quarn-0E._udp"},
                                                            {"Advise", "s", "org.quarn.Discovery1.Events"},
                                                            {"Release"}}) {
        EXPECT_EQ(Call(CInstalledScene::kOutsider, call, &output), 0)
            << call.join(' ').toStdString() << ": " << output.toStdString();
    }
}

TEST_F(InstalledAccessTest, WithThePolicyWidenedTheServiceStillRefusesOutsiders)
{
    // An administrator's policy that lets everyone call everything.
    ASSERT_NO_FATAL_FAILURE(Start(QStringLiteral("<busconfig><policy context=\"default\">"
                                                 "<allow send_destination=\"org.quarn.Discovery1\"/>"
                                                 "</policy></busconfig>\n")));
    QString output;
    for (const QStringList& call : kActingCalls) {
        const std::string what = call.join(' ').toStdString();
        EXPECT_NE(Act(CInstalledScene::kOutsider, call, &output), 0) << what;
        EXPECT_TRUE(output.contains(kServiceRefuses.arg(call.first()))) << what << ": " << output.toStdString();
        EXPECT_EQ(Act(CInstalledScene::kMember, call, &output), 0) << what << ": " << output.toStdString();
    }
    // The outsider's bitrate never took: the member's did.
    ASSERT_EQ(Call(CInstalledScene::kOutsider, {"GetQCBBitrate"}, &output), 0) << output.toStdString();
    EXPECT_EQ(output.trimmed(), "iy 0 3");
    EXPECT_EQ(Act(CInstalledScene::kOutsider, {"SetQCBBitrate", "5"}, &output), 1);
    ASSERT_EQ(Call(CInstalledScene::kOutsider, {"GetQCBBitrate"}, &output), 0) << output.toStdString();
    EXPECT_EQ(output.trimmed(), "iy 0 3");
}

} // namespace
