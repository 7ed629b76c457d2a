/*
 * Checks, with the service installed into a CInstalledScene, who may own its bus name and which
 * users may call what. The first two tests start it with and without its user and read the bus
 * daemon's own messages. The InstalledAccessTest cases share a fixture whose Start must come
 * first: it builds the scene, then starts the service, then waits for the bus name. Requests then
 * go through busctl or gdbus as a group member, an outsider or root, and the error text tells
 * whether the bus policy or the service itself refused.
 */
#include "tests/service/support/installed_scene.h"
#include "tests/service/program/service_fixture.h"
#include "tests/service/support/wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

// Asks the bus daemon which user id owns the service's name; the answer prints as a type and a
// value, such as "u 990".
const QStringList kOwnerUser{"call", "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixUser", "s", "org.quarn.Discovery2"};

// Puts the fixed head of a busctl call before a member and its arguments: {"GetDevice", "ss",
// type, name} becomes call, destination, path, interface, GetDevice, ss, type, name. The signature
// must match the arguments that follow it.
QStringList Service(const QStringList& call)
{
    return QStringList{"call", "org.quarn.Discovery2", "/org/quarn/Discovery2", "org.quarn.Discovery2"} + call;
}

// busctl's read of a property of the service.
QStringList ServiceProperty(const QString& name)
{
    return QStringList{"get-property", "org.quarn.Discovery2", "/org/quarn/Discovery2", "org.quarn.Discovery2", name};
}

TEST(InstalledServiceTest, ItsStaticUserOwnsTheNameAndEveryUserReadsDevices)
{
    CInstalledScene scene({});
    // A refused scene skips the test, a failed one fails it. Refused is asked first, so that a
    // machine that can't hold the scene doesn't count as a failure.
    if (!scene.Refused().isEmpty())
        GTEST_SKIP() << scene.Refused().toStdString();
    ASSERT_TRUE(scene.Failure().isEmpty()) << scene.Failure().toStdString();
    const int serviceUser = scene.UserId("quarn-discovery");
    // Above 0 rules out both a missing user, for which UserId gives -1, and root.
    ASSERT_GT(serviceUser, 0) << "the installed sysusers.d file did not make the unit's user quarn-discovery";
    auto service = scene.StartService("quarn-discovery");
    ASSERT_TRUE(scene.Bus().WaitForOwner(kBusName))
        << service->StandardError().toStdString() << scene.Bus().DaemonError().toStdString();
    QString output;
    ASSERT_EQ(scene.Call("", kOwnerUser, &output), 0) << output.toStdString();
    EXPECT_EQ(output.trimmed(), QStringLiteral("u %1").arg(serviceUser));
    for (const char* user : {CInstalledScene::kMember, CInstalledScene::kOutsider}) {
        EXPECT_EQ(scene.Call(user, Service({"ListDevices"}), &output), 0) << user << ": " << output.toStdString();
        // An empty array still prints its element type: a(ssso) is the signature, 0 the number of
        // devices.
        EXPECT_EQ(output.trimmed(), "a(ssso) 0") << user;
    }
    service->Signal(SIGTERM);
    ASSERT_TRUE(service->WaitForExit(10s));
    EXPECT_EQ(service->ExitCode(), 0) << service->StandardError().toStdString();
    // The installed policy names the user, so this message would mean that the daemon read the
    // policy while the user didn't exist. The next test expects exactly that message.
    EXPECT_FALSE(scene.Bus().DaemonError().contains("Unknown username")) << scene.Bus().DaemonError().toStdString();
}

TEST(InstalledServiceTest, WithoutItsUserTheBusSaysSoAndRefusesTheName)
{
    CInstalledScene::Options options;
    options.makeUsers = false;
    CInstalledScene scene(options);
    if (!scene.Refused().isEmpty())
        GTEST_SKIP() << scene.Refused().toStdString();
    ASSERT_TRUE(scene.Failure().isEmpty()) << scene.Failure().toStdString();
    ASSERT_EQ(scene.UserId("quarn-discovery"), -1);
    EXPECT_TRUE(scene.Bus().DaemonError().contains("Unknown username \"quarn-discovery\""))
        << scene.Bus().DaemonError().toStdString();
    // Root stands in for the missing user: the policy lets nobody own the name.
    auto service = scene.StartService("");
    ASSERT_TRUE(service->WaitForExit(30s));
    EXPECT_EQ(service->ExitCode(), 1);
    EXPECT_TRUE(service->StandardError().contains("Quarn Discovery may not own its bus name org.quarn.Discovery2: "))
        << service->StandardError().toStdString();
    EXPECT_TRUE(scene.Bus().NameOwner(kBusName).isEmpty());
}

} // namespace

namespace {

// The members that act for the whole machine: the name the service's refusal
// gives, gdbus's method and arguments, and the member's own answer to a
// member of the group (empty: success).
struct ActingCall {
    // Also fills the %1 of kServiceRefuses, so it must be the name the service itself prints:
    // QCBBitrate, not Set.
    QString name;
    // The first entry is the method, the rest its arguments in gdbus's text form, where <byte 3>
    // is a variant that holds a byte.
    QStringList call;
    QString memberAnswer;
};
// A property is written through the standard Properties interface, so the method is given by its
// full name. This must stand above kActingCalls, which copies it while the file's globals are
// initialised in the order of their definitions.
const QString kSet = QStringLiteral("org.freedesktop.DBus.Properties.Set");
// The bitrate 3 set here is the value the last test reads back, so change both together.
const std::vector<ActingCall> kActingCalls = {
    {"EnableQCBDiscovery", {"EnableQCBDiscovery", "true"}, {}},
    {"QCBBitrate", {kSet, "org.quarn.Discovery2", "QCBBitrate", "<byte 3>"}, {}},
    {"Announce", {"Announce", "_quarn-0E._udp", "fake", "5000", "0"}, {}},
    {"Revoke", {"Revoke", "1"}, {}},
    {"SetAnnounceProperties", {"SetAnnounceProperties", "{'k': [byte 0x76]}"}, "org.quarn.Discovery2.Error.NotSupported"},
};

// What the bus says when its policy refuses, and what the service says.
const QString kPolicyRefuses = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied: Rejected send message");
const QString kServiceRefuses = QStringLiteral("org.quarn.Discovery2.Error.AccessDenied: %1 acts for the whole "
                                               "machine: only root and members of the group \"quarn\" may do this");

// A service run by its user in a scene; the policy beside the installed one
// when one is given.
class InstalledAccessTest : public ::testing::Test {
protected:
    // Called by the test rather than from SetUp, because the extra policy must be known before the
    // scene is built. An assert that fails in here leaves only this function, hence the
    // ASSERT_NO_FATAL_FAILURE around the calls.
    void Start(const QString& extraPolicy = {})
    {
        CInstalledScene::Options options;
        options.extraPolicy = extraPolicy;
        m_scene = std::make_unique<CInstalledScene>(options);
        if (!m_scene->Refused().isEmpty())
            GTEST_SKIP() << m_scene->Refused().toStdString();
        ASSERT_TRUE(m_scene->Failure().isEmpty()) << m_scene->Failure().toStdString();
        m_service = m_scene->StartService("quarn-discovery", {"--system", "--allow-interfaces=lo"});
        ASSERT_TRUE(m_scene->Bus().WaitForOwner(kBusName)) << m_service->StandardError().toStdString();
    }

    int Call(const char* user, const QStringList& call, QString* output)
    {
        return m_scene->Call(user, Service(call), output);
    }
    // Splits a table row for gdbus: the QCBBitrate row gives the method
    // org.freedesktop.DBus.Properties.Set and the arguments org.quarn.Discovery2, QCBBitrate and
    // <byte 3>.
    int Act(const char* user, const QStringList& call, QString* output)
    {
        return m_scene->Gdbus(user, call.first(), call.mid(1), output);
    }
    // The member's call answers as the table says.
    void ExpectMemberAnswer(const ActingCall& acting)
    {
        QString output;
        const int status = Act(CInstalledScene::kMember, acting.call, &output);
        if (acting.memberAnswer.isEmpty())
            EXPECT_EQ(status, 0) << acting.name.toStdString() << ": " << output.toStdString();
        else
            EXPECT_TRUE(output.contains(acting.memberAnswer)) << acting.name.toStdString() << ": " << output.toStdString();
    }

    // Members are destroyed in reverse order, so the service's process object goes before the
    // scene whose bus it uses. Keep the scene declared first.
    std::unique_ptr<CInstalledScene> m_scene;
    std::unique_ptr<CChildProcess> m_service;
};

TEST_F(InstalledAccessTest, OnlyMembersActForTheMachineAndEveryUserReads)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // GTEST_SKIP in Start returns from Start alone and is no fatal failure, so without this check
    // the test would go on with no service.
    if (IsSkipped())
        return;
    QString output;
    for (const ActingCall& acting : kActingCalls) {
        EXPECT_NE(Act(CInstalledScene::kOutsider, acting.call, &output), 0) << acting.name.toStdString();
        EXPECT_TRUE(output.contains(kPolicyRefuses)) << acting.name.toStdString() << ": " << output.toStdString();
        ExpectMemberAnswer(acting);
    }
    // The same member through busctl, whose arguments carry a type signature; a method without a
    // result prints nothing.
    ASSERT_EQ(Call(CInstalledScene::kMember, {"EnableQCBDiscovery", "b", "true"}, &output), 0) << output.toStdString();
    EXPECT_EQ(output.trimmed(), "");
    // Root acts as members do.
    ASSERT_EQ(m_scene->Call("", ServiceProperty("QCBBitrate"), &output), 0) << output.toStdString();
    // What only reads, and a browse of one's own, stay open to the outsider.
    for (const QStringList& call : std::vector<QStringList>{Service({"ListDevices"}),
                                                            ServiceProperty("QCBBitrate"),
                                                            ServiceProperty("QCBEnabled"),
                                                            Service({"AddServiceType", "s", "_quarn-0E._udp"}),
                                                            Service({"AddServiceTypeFromNow", "s", "_quarn-0E._udp"}),
                                                            Service({"GetDevice", "ss", "_quarn-0E._udp", "none"}),
                                                            Service({"FindDevices", "ss", "ser", "4321"})}) {
        const int status = m_scene->Call(CInstalledScene::kOutsider, call, &output);
        // The unknown device is the service's answer, not the bus's refusal.
        EXPECT_TRUE(status == 0 || output.contains("No device none")) << call.join(' ').toStdString() << ": "
                                                                      << output.toStdString();
        EXPECT_FALSE(output.contains(kPolicyRefuses)) << call.join(' ').toStdString();
    }
}

// The system bus lets any user send a signal to the service alone: an
// outsider's "the member left" changes nothing of the member's, who is
// still there.
TEST_F(InstalledAccessTest, AnOutsidersForgedLeavingSignalEndsNothingOfAMembers)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Root reads the property, which prints as "b true" or "b false". The exit status is ignored:
    // a failed read gives some other text, and the waits below just try again.
    const auto enabled = [&] {
        QString output;
        m_scene->Call("", ServiceProperty("QCBEnabled"), &output);
        return output.trimmed();
    };
    // This client stays connected after its call. A busctl member would leave as soon as it had
    // its answer, and the enable would go back before the forged signal is sent.
    auto member = m_scene->Start(CInstalledScene::kMember, QStringLiteral(QRN_TEST_BUS_CLIENT),
                                 {m_scene->Bus().Address(), "call EnableQCBDiscovery b true"},
                                 m_scene->Bus().ChildEnvironment(), m_scene->Bus().Folder());
    // Its first line is its name.
    ASSERT_TRUE(WaitUntil([&] { return member->StandardOutput().contains('\n'); }, 20s));
    // Takes what follows the first space of the first line, a unique bus name such as :1.7.
    const QString name = member->StandardOutput().section('\n', 0, 0).section(' ', 1);
    ASSERT_TRUE(WaitUntil([&] { return enabled() == "b true"; }, 20s)) << member->StandardOutput().toStdString();
    ASSERT_TRUE(name.startsWith(':')) << member->StandardOutput().toStdString();
    QString output;
    // NameOwnerChanged carries a name, its old owner and its new one. For a unique name the first
    // two are equal, and an empty third says that it has left the bus.
    ASSERT_EQ(m_scene->Call(CInstalledScene::kOutsider,
                            {"emit", "--destination=org.quarn.Discovery2", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "NameOwnerChanged", "sss", name, name, ""},
                            &output),
              0)
        << output.toStdString();
    // The daemon hands the service this read after the signal.
    EXPECT_EQ(enabled(), "b true");
    // The member's own leaving, which the bus tells, gives the enable back.
    member.reset();
    EXPECT_TRUE(WaitUntil([&] { return enabled() == "b false"; }, 20s));
}

TEST_F(InstalledAccessTest, WithThePolicyWidenedTheServiceStillRefusesOutsiders)
{
    // An administrator's policy that lets everyone call everything.
    ASSERT_NO_FATAL_FAILURE(Start(QStringLiteral("<busconfig><policy context=\"default\">"
                                                 "<allow send_destination=\"org.quarn.Discovery2\"/>"
                                                 "</policy></busconfig>\n")));
    if (IsSkipped())
        return;
    QString output;
    for (const ActingCall& acting : kActingCalls) {
        const std::string what = acting.name.toStdString();
        EXPECT_NE(Act(CInstalledScene::kOutsider, acting.call, &output), 0) << what;
        EXPECT_TRUE(output.contains(kServiceRefuses.arg(acting.name))) << what << ": " << output.toStdString();
        ExpectMemberAnswer(acting);
    }
    // The outsider's bitrate never took: the member's did.
    ASSERT_EQ(m_scene->Call(CInstalledScene::kOutsider, ServiceProperty("QCBBitrate"), &output), 0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), "y 3");
    // In the table outsider and member both send 3, so that value can't show whose call took. The
    // 5 can: the property must still read 3 afterwards.
    EXPECT_EQ(Act(CInstalledScene::kOutsider, {kSet, "org.quarn.Discovery2", "QCBBitrate", "<byte 5>"}, &output), 1);
    ASSERT_EQ(m_scene->Call(CInstalledScene::kOutsider, ServiceProperty("QCBBitrate"), &output), 0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), "y 3");
}

} // namespace
