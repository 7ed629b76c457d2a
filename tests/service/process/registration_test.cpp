#include "service/process/registration.h"

#include "tests/service/support/child_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <set>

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

// A prefix whose bus and unit files an installed package holds, in a dpkg
// database of the test's own that the system's dpkg-query reads: the
// switches that would remove or rewrite them refuse and touch none of them;
// files of the same names elsewhere do not hold them back.
class PackagedFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_program = m_root.filePath("usr/libexec/quarn-discovery");
        m_files = RegistrationFilesFor(m_program);
        for (const QString& path : Packaged())
            ASSERT_TRUE(Write(path, "packaged")) << path.toStdString();
        // The folder under another name, as /lib is /usr/lib on a merged /usr.
        ASSERT_TRUE(QFile::link(m_root.filePath("usr/lib"), m_root.filePath("lib")));
        ASSERT_TRUE(QDir().mkpath(m_root.filePath("dpkg/info")));
        ASSERT_TRUE(QDir().mkpath(m_root.filePath("dpkg/updates")));
    }

    QStringList Packaged() const
    {
        return {m_files.systemUnit, m_files.systemActivation, m_files.busPolicy, m_files.interfaceDescription};
    }

    static bool Write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    // The package installed in the database with its list, the paths as
    // dpkg keeps them.
    void List(const QString& package, const QStringList& paths)
    {
        ASSERT_TRUE(Write(m_root.filePath("dpkg/info/" + package + ".list"), ("/.\n" + paths.join('\n') + '\n').toUtf8()));
        m_installed.insert(package);
        QByteArray status;
        for (const QString& name : m_installed)
            status += "Package: " + name.toUtf8() + "\nStatus: install ok installed\nArchitecture: all\n"
                      "Version: 1.0\nMaintainer: Test <test@example.org>\nDescription: test\n\n";
        ASSERT_TRUE(Write(m_root.filePath("dpkg/status"), status));
    }

    // The same paths through the other name of their folder.
    QStringList Aliased(const QStringList& paths) const
    {
        QStringList aliased;
        for (QString path : paths)
            aliased << path.replace(m_root.filePath("usr/lib/"), m_root.filePath("lib/"));
        return aliased;
    }

    QString Text(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(none)");
    }

    bool Run(RegistrationToken token, QString* error)
    {
        return Register(token, m_program, error, m_root.filePath("dpkg"));
    }

    QTemporaryDir m_root;
    QString m_program;
    RegistrationFiles m_files;
    std::set<QString> m_installed;
};

TEST_F(PackagedFilesTest, UnregServerAndServiceLeaveAPackagesFilesAlone)
{
    for (const bool aliased : {false, true}) {
        List("quarn-discovery", aliased ? Aliased(Packaged()) : Packaged());
        for (const RegistrationToken token : {RegistrationToken::UnregServer, RegistrationToken::Service}) {
            QString error;
            EXPECT_FALSE(Run(token, &error)) << aliased;
            const QString verb = token == RegistrationToken::UnregServer ? "remove" : "write";
            EXPECT_TRUE(error.startsWith("Refusing to " + verb + " files of an installed package")) << error.toStdString();
            EXPECT_TRUE(error.contains(m_files.systemUnit + " (of quarn-discovery)")) << error.toStdString();
            EXPECT_TRUE(error.contains(m_files.interfaceDescription + " (of quarn-discovery)")) << error.toStdString();
            for (const QString& path : Packaged())
                EXPECT_EQ(Text(path), "packaged") << path.toStdString() << " " << aliased;
        }
    }
}

// A package's file gone from its place (removed by hand) is still the
// package's: it is not written there anew.
TEST_F(PackagedFilesTest, AMissingFileOfAPackageIsNotWrittenAnew)
{
    List("quarn-discovery", Aliased(Packaged()));
    ASSERT_TRUE(QFile::remove(m_files.busPolicy));
    QString error;
    EXPECT_FALSE(Run(RegistrationToken::Service, &error));
    EXPECT_TRUE(error.contains(m_files.busPolicy + " (of quarn-discovery)")) << error.toStdString();
    EXPECT_EQ(Text(m_files.busPolicy), "(none)");
    EXPECT_EQ(Text(m_files.systemUnit), "packaged");
}

// The package's unit listed through the folder alias, its folder gone too:
// the alias still leads into the prefix's folders, so the unit is not
// written there anew.
TEST_F(PackagedFilesTest, AMissingFolderReachedThroughAnAliasIsStillThePackages)
{
    List("quarn-discovery", Aliased({m_files.systemUnit}));
    ASSERT_TRUE(QDir(m_root.filePath("usr/lib/systemd")).removeRecursively());
    QString error;
    EXPECT_FALSE(Run(RegistrationToken::Service, &error));
    EXPECT_TRUE(error.contains(m_files.systemUnit + " (of quarn-discovery)")) << error.toStdString();
    EXPECT_EQ(Text(m_files.systemUnit), "(none)");
    EXPECT_EQ(Text(m_files.busPolicy), "packaged");
}

// A database dpkg-query cannot read: nobody can tell whose the files are,
// so nothing is touched.
TEST_F(PackagedFilesTest, AnUnreadableDatabaseTouchesNothing)
{
    ASSERT_TRUE(QDir().mkpath(m_root.filePath("dpkg/status")));
    for (const RegistrationToken token : {RegistrationToken::UnregServer, RegistrationToken::Service}) {
        QString error;
        EXPECT_FALSE(Run(token, &error));
        EXPECT_TRUE(error.startsWith("Refusing to change the files while it is not known")) << error.toStdString();
        for (const QString& path : Packaged())
            EXPECT_EQ(Text(path), "packaged") << path.toStdString();
    }
}

TEST_F(PackagedFilesTest, AnInstallOfItsOwnPrefixIsItsToRemove)
{
    // Another package's files of the same names, in another prefix.
    QStringList elsewhere;
    for (const QString& path : Packaged())
        elsewhere << QString(path).replace(m_root.filePath("usr/"), m_root.filePath("opt/"));
    for (const QString& path : elsewhere)
        ASSERT_TRUE(Write(path, "theirs"));
    List("other", elsewhere);
    QString error;
    ASSERT_TRUE(Run(RegistrationToken::Service, &error)) << error.toStdString();
    EXPECT_TRUE(Text(m_files.systemUnit).contains("ExecStart=" + m_program + " --system"));
    ASSERT_TRUE(Run(RegistrationToken::UnregServer, &error)) << error.toStdString();
    for (const QString& path : Packaged())
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : elsewhere)
        EXPECT_EQ(Text(path), "theirs");
}

} // namespace
