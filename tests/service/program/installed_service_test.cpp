#include "tests/service/program/installed_scene.h"
#include "tests/service/program/service_fixture.h"

#include <gtest/gtest.h>

#include <csignal>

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
