#include "service/process/registration.h"

#include "tests/service/support/child_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qrn;

namespace {

TEST(RegistrationFilesTest, FollowTheProgramsPrefix)
{
    const RegistrationFiles files = RegistrationFilesFor(QStringLiteral("/opt/q/libexec/quarn-discovery"));
    EXPECT_EQ(files.sessionActivation, "/opt/q/share/dbus-1/services/org.quarn.Discovery2.service");
    EXPECT_EQ(files.systemUnit, "/opt/q/lib/systemd/system/quarn-discovery.service");
    EXPECT_EQ(files.systemActivation, "/opt/q/share/dbus-1/system-services/org.quarn.Discovery2.service");
    EXPECT_EQ(files.busPolicy, "/opt/q/share/dbus-1/system.d/org.quarn.Discovery2.conf");
    EXPECT_EQ(files.userActivation,
              qEnvironmentVariable("XDG_DATA_HOME") + "/dbus-1/services/org.quarn.Discovery2.service");
}

TEST(RegistrationFilesTest, TextsNameTheProgramAndTheUser)
{
    const QString unit = MakeSystemUnit("/usr/libexec/quarn-discovery", "quarn-discovery");
    EXPECT_TRUE(unit.contains("\nExecStart=/usr/libexec/quarn-discovery --system\n"));
    EXPECT_TRUE(unit.contains("\nUser=quarn-discovery\n"));
    EXPECT_TRUE(unit.contains("\nBusName=org.quarn.Discovery2\n"));
    EXPECT_FALSE(unit.contains("[Install]"));
    const QString activation = MakeSystemActivation("/usr/libexec/quarn-discovery", "quarn-discovery");
    EXPECT_TRUE(activation.contains("\nExec=/usr/libexec/quarn-discovery --system\n"));
    EXPECT_TRUE(activation.contains("\nSystemdService=quarn-discovery.service\n"));
    EXPECT_TRUE(MakeSessionActivation("/p/quarn-discovery").contains("\nExec=/p/quarn-discovery\n"));
    const QString policy = MakeBusPolicy("a<b", "c&d");
    EXPECT_TRUE(policy.contains("<policy user=\"a&lt;b\">")) << policy.toStdString();
    EXPECT_TRUE(policy.contains("<policy group=\"c&amp;d\">")) << policy.toStdString();
    EXPECT_FALSE(policy.contains("@QRN_")) << policy.toStdString();
    EXPECT_EQ(ServiceUser(), "quarn-discovery");
    EXPECT_EQ(ClientGroup(), "quarn");
}

// systemd itself checks the unit made for a program whose path needs quoting.
TEST(RegistrationFilesTest, AnAwkwardProgramPathStillMakesAValidUnit)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("with space %and $dollar");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/quarn-discovery";
    ASSERT_TRUE(QFile::link(QStringLiteral(QRN_DISCOVERY_PROGRAM), program));
    const QString unitFile = dir.filePath("quarn-discovery.service");
    QFile unit(unitFile);
    ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
    unit.write(MakeSystemUnit(program, "quarn-discovery").toUtf8());
    unit.close();
    // verify also looks up the man page the unit names, which an install
    // brings: a page of that name stands in for it here.
    const QString manPages = dir.filePath("man");
    ASSERT_TRUE(QDir().mkpath(manPages + "/man8"));
    QFile page(manPages + "/man8/quarn-discovery.8");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(".TH QUARN-DISCOVERY 8\n.SH NAME\nquarn-discovery\n");
    page.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MANPATH", manPages);
    const qrntest::RunResult verify = qrntest::RunProgram("systemd-analyze", {"verify", unitFile}, environment);
    ASSERT_TRUE(verify.finished);
    EXPECT_EQ(verify.exitCode, 0) << verify.error.toStdString();
    EXPECT_EQ(verify.output + verify.error, "");
}

} // namespace
