// The firewall authorisation against a real firewalld: in namespace A of the
// harness, on A's private bus, with a configuration folder of the test's own,
// checked through firewall-cmd as an outside client. Skipped where namespaces
// are refused or firewalld is not installed or does not start.
#include "discovery/firewall/disc_win_fw_config.h"
#include "discovery/firewall/firewalld_bus.h"
#include "discovery/firewall/windows_firewall.h"
#include "platform/paths.h"
#include "tests/netns/netns_pair.h"
#include "tests/service/support/private_bus.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace qrntest::netns;
using namespace std::chrono_literals;

namespace {

const QString kTitle = QStringLiteral("Quarn KVR Manager");

// The firewalld service that stands for the running program: the test's own
// file name, defined as the package defines the program's.
QString ProgramService()
{
    return QFileInfo(QString::fromStdString(ApplicationFileName())).fileName();
}

QByteArray SourceFile(const QString& path)
{
    QFile file(kvrtest::SourcePath(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int StepCode(const std::function<void()>& step)
{
    try {
        step();
    } catch (const CWindowsFirewallConfigurationException& e) {
        return e.Code();
    }
    return 0;
}

class FirewalldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "namespaces and firewalld need root";
        if (QStandardPaths::findExecutable(QStringLiteral("firewalld"), {QStringLiteral("/usr/sbin")}).isEmpty())
            GTEST_SKIP() << "firewalld is not installed";
        const QString refused = NamespacesRefused();
        if (!refused.isEmpty())
            GTEST_SKIP() << "network namespaces refused: " << refused.toStdString();
        pair = std::make_unique<CNetnsPair>();
        if (!pair->Error().isEmpty())
            GTEST_SKIP() << "no namespaces: " << pair->Error().toStdString();
        // Open to every user, so that a caller without the right reaches the bus.
        QFile::setPermissions(pair->Folder(), QFile::permissions(pair->Folder()) | QFile::ReadOther
                                                  | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        etc = QDir(pair->Folder()).filePath(QStringLiteral("firewalld"));
        ASSERT_TRUE(QDir().mkpath(etc + QStringLiteral("/services")));
        // The definitions as the packages install them; the test's own
        // programs defined as kvrmanager is.
        const QByteArray program = SourceFile(QStringLiteral("discovery/firewall/kvrmanager.xml"));
        const QByteArray service = SourceFile(QStringLiteral("service/firewall/quarn-discovery.xml"));
        ASSERT_FALSE(program.isEmpty());
        ASSERT_FALSE(service.isEmpty());
        for (const auto& [name, text] : {std::pair{ProgramService(), program},
                                         std::pair{QStringLiteral("kvr_firewall_probe"), program},
                                         std::pair{QStringLiteral("kvrmanager"), program},
                                         std::pair{QStringLiteral("quarn-discovery"), service}}) {
            QFile file(etc + QStringLiteral("/services/") + name + QStringLiteral(".xml"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        servicePath = MakeProgramFile(QStringLiteral("quarn-discovery"));
        const QString state = StartFirewalld();
        if (state != QLatin1String("running"))
            GTEST_SKIP() << "firewalld did not start: " << state.toStdString()
                         << QString::fromUtf8(firewalld->readAll()).toStdString();
    }

    void TearDown() override
    {
        if (firewalld)
            Stop(*firewalld);
    }

    // A file standing for an installed program of that name.
    std::string MakeProgramFile(const QString& name)
    {
        const QString path = QDir(pair->Folder()).filePath(QStringLiteral("libexec/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path.toStdString();
    }

    // In a mount namespace of its own, so that nothing it keeps lands in the
    // machine's /run. Its state once it has one: "running", or "failed"
    // when it could not load its settings; empty when it did not come.
    QString StartFirewalld()
    {
        const QString script = QStringLiteral("mount -t tmpfs tmpfs /run && exec firewalld --nofork --nopid "
                                              "--system-config '%1' --log-target console")
                                   .arg(etc);
        firewalld = pair->Start(CNetnsPair::A, QStringLiteral("unshare"),
                                {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                 QStringLiteral("sh"), QStringLiteral("-c"), script},
                                {}, QProcess::MergedChannels);
        // Ready once it says it runs: its settings are applied by then.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        QString state;
        while (firewalld->state() != QProcess::NotRunning && std::chrono::steady_clock::now() < deadline) {
            FirewallCmd({QStringLiteral("--state")}, &state);
            state = state.trimmed();
            if (state == QLatin1String("running") || state == QLatin1String("failed"))
                return state;
        }
        return QString();
    }

    int FirewallCmd(const QStringList& arguments, QString* output = nullptr)
    {
        return pair->Run(CNetnsPair::A, QStringLiteral("firewall-cmd"), arguments, output, 20s);
    }

    // Whether firewall-cmd finds the service enabled in the zone (the default one when empty).
    bool Enabled(const QString& service, bool permanent, const QString& zone = QString())
    {
        QStringList arguments{QStringLiteral("--query-service=") + service};
        if (permanent)
            arguments.prepend(QStringLiteral("--permanent"));
        if (!zone.isEmpty())
            arguments.prepend(QStringLiteral("--zone=") + zone);
        return FirewallCmd(arguments) == 0;
    }

    QString Address() const { return pair->BusAddress(CNetnsPair::A); }

    std::unique_ptr<CNetnsPair> pair;
    QString etc;
    std::string servicePath;
    std::unique_ptr<QProcess> firewalld;
};

TEST_F(FirewalldTest, TheProgramAndTheServiceAreEnabledRuntimeAndPermanent)
{
    for (const QString& service : {ProgramService(), QStringLiteral("quarn-discovery")}) {
        EXPECT_FALSE(Enabled(service, false)) << service.toStdString();
        EXPECT_FALSE(Enabled(service, true)) << service.toStdString();
    }
    {
        const CDiscWinFWConfig config(kTitle, Address(), servicePath);
    }
    for (const QString& service : {ProgramService(), QStringLiteral("quarn-discovery")}) {
        EXPECT_TRUE(Enabled(service, false)) << service.toStdString();
        EXPECT_TRUE(Enabled(service, true)) << service.toStdString();
    }
    // The rules are in the namespace's tables: mDNS and the bridge's ports.
    QString rules;
    ASSERT_EQ(pair->Run(CNetnsPair::A, QStringLiteral("nft"),
                        {QStringLiteral("list"), QStringLiteral("table"), QStringLiteral("inet"),
                         QStringLiteral("firewalld")},
                        &rules),
              0)
        << rules.toStdString();
    EXPECT_TRUE(rules.contains(QStringLiteral("udp dport 5353 accept"))) << rules.toStdString();
    EXPECT_TRUE(rules.contains(QStringLiteral("udp dport 61600-61615 accept"))) << rules.toStdString();

    // Enabled in both: a second run finds them so and adds nothing.
    CWindowsFirewall wall(Address());
    EXPECT_TRUE(wall.IsApplicationEnabled(QString::fromStdString(servicePath).toStdWString()));
    EXPECT_NO_THROW(CDiscWinFWConfig(kTitle, Address(), servicePath));
    QString listed;
    ASSERT_EQ(FirewallCmd({QStringLiteral("--list-services")}, &listed), 0);
    EXPECT_EQ(listed.count(QStringLiteral("quarn-discovery")), 1) << listed.toStdString();
}

TEST_F(FirewalldTest, StepsRaiseTheirCodesAndEnableWhatIsMissing)
{
    CWindowsFirewall wall(Address());
    ASSERT_TRUE(wall.IsFirewallOn());
    const std::wstring program = QString::fromStdString(ApplicationFileName()).toStdWString();
    const std::wstring service = QString::fromStdString(servicePath).toStdWString();
    const std::wstring undefined = QString::fromStdString(MakeProgramFile(QStringLiteral("kvr-undefined"))).toStdWString();
    struct Case {
        const char* what;
        std::function<void()> step;
        int code;
    };
    const Case cases[] = {
        {"no such file", [&] { wall.AddApplication(L"/no/such/program", L"Name"); }, 7},
        {"empty name", [&] { wall.AddApplication(program, L""); }, 7},
        {"empty path", [&] { wall.IsApplicationEnabled(L""); }, 7},
        {"no definition installed", [&] { wall.AddApplication(undefined, L"Name"); }, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepCode(c.step), c.code) << c.what;
    EXPECT_FALSE(wall.IsApplicationEnabled(undefined));

    // Enabled for the running firewall only: not enabled, and the permanent
    // settings get it too.
    ASSERT_EQ(FirewallCmd({QStringLiteral("--add-service=quarn-discovery")}), 0);
    EXPECT_FALSE(wall.IsApplicationEnabled(service));
    wall.AddApplication(service, L"Quarn Discovery Service");
    EXPECT_TRUE(wall.IsApplicationEnabled(service));
    EXPECT_TRUE(Enabled(QStringLiteral("quarn-discovery"), true));
    // An empty title: the program is not authorised, the service is.
    ASSERT_EQ(FirewallCmd({QStringLiteral("--permanent"), QStringLiteral("--remove-service=quarn-discovery")}), 0);
    ASSERT_EQ(FirewallCmd({QStringLiteral("--remove-service=quarn-discovery")}), 0);
    EXPECT_NO_THROW(CDiscWinFWConfig(QString(), Address(), servicePath));
    EXPECT_FALSE(Enabled(ProgramService(), false));
    EXPECT_TRUE(Enabled(QStringLiteral("quarn-discovery"), false));
    EXPECT_TRUE(Enabled(QStringLiteral("quarn-discovery"), true));
}

TEST_F(FirewalldTest, ADefaultZoneThatAcceptsEverythingIsAFirewallOff)
{
    ASSERT_EQ(FirewallCmd({QStringLiteral("--set-default-zone=trusted")}), 0);
    CWindowsFirewall wall(Address());
    EXPECT_FALSE(wall.IsFirewallOn());
    EXPECT_NO_THROW(CDiscWinFWConfig(kTitle, Address(), servicePath));
    for (const QString& service : {ProgramService(), QStringLiteral("quarn-discovery")}) {
        EXPECT_FALSE(Enabled(service, false, QStringLiteral("trusted"))) << service.toStdString();
        EXPECT_FALSE(Enabled(service, true, QStringLiteral("trusted"))) << service.toStdString();
    }
}

TEST_F(FirewalldTest, ACallerWithoutTheRightChangesNothingAndSaysNothing)
{
    // Without polkit firewalld lets only root ask or change anything.
    const QStringList probe{QStringLiteral(KVR_FIREWALL_PROBE), kTitle, Address(),
                            QString::fromStdString(servicePath)};
    QString output;
    ASSERT_EQ(pair->Run(CNetnsPair::A, QStringLiteral("setpriv"),
                        QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                    QStringLiteral("--clear-groups")}
                            + probe,
                        &output, 30s),
              0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), QStringLiteral("authorised")) << output.toStdString();
    for (const QString& service : {QStringLiteral("kvr_firewall_probe"), QStringLiteral("quarn-discovery")}) {
        EXPECT_FALSE(Enabled(service, false)) << service.toStdString();
        EXPECT_FALSE(Enabled(service, true)) << service.toStdString();
    }
    // The same run with the right enables both.
    ASSERT_EQ(pair->Run(CNetnsPair::A, probe.front(), probe.mid(1), &output, 30s), 0) << output.toStdString();
    for (const QString& service : {QStringLiteral("kvr_firewall_probe"), QStringLiteral("quarn-discovery")}) {
        EXPECT_TRUE(Enabled(service, false)) << service.toStdString();
        EXPECT_TRUE(Enabled(service, true)) << service.toStdString();
    }
}

TEST_F(FirewalldTest, ACallerPolkitRefusesIsNeverAskedForAPasswordAndChangesNothing)
{
    // firewalld asks polkit from its next call on once polkit is there. The
    // system's Python, whose bus module firewalld itself runs on.
    std::unique_ptr<QProcess> polkit =
        pair->Start(CNetnsPair::A, QStringLiteral("/usr/bin/python3"),
                    {kvrtest::SourcePath(QStringLiteral("tests/discovery/firewall_probe/refusing_polkit.py"))}, {},
                    QProcess::MergedChannels);
    QString said;
    ASSERT_FALSE(WaitForLine(*polkit, said, QStringLiteral("ready"), 10s).isEmpty()) << said.toStdString();

    CWindowsFirewall wall(Address());
    EXPECT_EQ(StepCode([&] { wall.IsFirewallOn(); }), 1);
    EXPECT_NO_THROW(CDiscWinFWConfig(kTitle, Address(), servicePath));
    // Asked only without interaction: firewalld, which lets polkit ask, was
    // never called for anything but what every user may.
    WaitForLine(*polkit, said, QStringLiteral("no such line"), 0ms);
    Stop(*polkit);
    said += QString::fromUtf8(polkit->readAll());
    EXPECT_TRUE(said.contains(QStringLiteral("check org.fedoraproject.FirewallD1.config 0\n"))) << said.toStdString();
    for (const QString& line : said.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("check ")) && !line.startsWith(QLatin1String("check org.fedoraproject.FirewallD1.info "))) {
            EXPECT_TRUE(line.endsWith(QLatin1String(" 0"))) << line.toStdString();
        }
    }
    // Without polkit firewalld answers root again, once it has seen polkit go.
    int state = -1;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while ((state = FirewallCmd({QStringLiteral("--query-service=quarn-discovery")})) > 1
           && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_EQ(state, 1) << "firewall-cmd ended with " << state;
    for (const QString& name : {ProgramService(), QStringLiteral("quarn-discovery")}) {
        EXPECT_FALSE(Enabled(name, false)) << name.toStdString();
        EXPECT_FALSE(Enabled(name, true)) << name.toStdString();
    }
}

TEST_F(FirewalldTest, ThePackagesTakeTheirServicesOutOfEveryZoneBeforeTheirDefinitionsGo)
{
    for (const QString& zone : {QStringLiteral("public"), QStringLiteral("work")}) {
        const QStringList add{QStringLiteral("--zone=") + zone, QStringLiteral("--add-service=kvrmanager"),
                              QStringLiteral("--add-service=quarn-discovery")};
        ASSERT_EQ(FirewallCmd(add), 0);
        ASSERT_EQ(FirewallCmd(QStringList{QStringLiteral("--permanent")} + add), 0);
    }
    // The maintainer scripts as the package build writes them, with a /run
    // of their own, so that they see no systemd and stop no service of the
    // machine.
    QTemporaryDir scripts;
    ASSERT_TRUE(scripts.isValid());
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"),
                                {QStringLiteral(KVR_PACKAGING_SCRIPTS "/maintainer-scripts"), scripts.path()}),
              0);
    for (const QString& package : {QStringLiteral("kvrmanager"), QStringLiteral("quarn-discovery")}) {
        const QString script = scripts.filePath(package + QStringLiteral(".prerm"));
        QString output;
        ASSERT_EQ(pair->Run(CNetnsPair::A, QStringLiteral("unshare"),
                            {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                             QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("mount -t tmpfs tmpfs /run && exec sh '%1' remove").arg(script)},
                            &output, 60s),
                  0)
            << output.toStdString();
    }
    for (const QString& service : {QStringLiteral("kvrmanager"), QStringLiteral("quarn-discovery")}) {
        for (const QString& zone : {QStringLiteral("public"), QStringLiteral("work")}) {
            EXPECT_FALSE(Enabled(service, false, zone)) << service.toStdString() << " in " << zone.toStdString();
            EXPECT_FALSE(Enabled(service, true, zone)) << service.toStdString() << " in " << zone.toStdString();
        }
    }
    // The definitions gone, firewalld still loads the settings.
    ASSERT_EQ(FirewallCmd({QStringLiteral("--permanent"), QStringLiteral("--add-port=4000/tcp")}), 0);
    Stop(*firewalld);
    for (const QString& name : {QStringLiteral("kvrmanager"), QStringLiteral("quarn-discovery")})
        ASSERT_TRUE(QFile::remove(etc + QStringLiteral("/services/") + name + QStringLiteral(".xml")));
    EXPECT_EQ(StartFirewalld(), QStringLiteral("running")) << QString::fromUtf8(firewalld->readAll()).toStdString();
    EXPECT_EQ(FirewallCmd({QStringLiteral("--query-port=4000/tcp")}), 0);
}

TEST(FirewallTest, WithoutFirewalldEveryStepEndsSilently)
{
    std::vector<QString> buses{QStringLiteral("unix:path=/nonexistent/kvr-firewall-bus")};
    // A bus without firewalld on it, where namespaces can be had.
    std::unique_ptr<CNetnsPair> pair;
    if (::geteuid() == 0 && NamespacesRefused().isEmpty()) {
        pair = std::make_unique<CNetnsPair>();
        if (pair->Error().isEmpty())
            buses.push_back(pair->BusAddress(CNetnsPair::B));
    }
    const std::wstring program = QString::fromStdString(ApplicationFileName()).toStdWString();
    for (const QString& bus : buses) {
        CWindowsFirewall wall(bus);
        EXPECT_EQ(StepCode([&] { wall.IsFirewallOn(); }), 1) << bus.toStdString();
        EXPECT_EQ(StepCode([&] { wall.AddApplication(program, L"Name"); }), 1) << bus.toStdString();
        EXPECT_EQ(StepCode([&] { wall.IsApplicationEnabled(program); }), 1) << bus.toStdString();
        EXPECT_NO_THROW(CDiscWinFWConfig(kTitle, bus, ApplicationFileName())) << bus.toStdString();
    }

    EXPECT_STREQ(CWindowsFirewallConfigurationException(1).what(), "Already initialized or doesn't call Initialize()");
    EXPECT_STREQ(CWindowsFirewallConfigurationException(7).what(), "Invalid Arguments");
    EXPECT_STREQ(CWindowsFirewallConfigurationException(14).what(), "Failed to add to the Firewall collection");
    EXPECT_STREQ(CWindowsFirewallConfigurationException::GetErrorText(24),
                 "Failed to get or put the UnicastResponses To MulticastBroadcast Disabled Property");
    EXPECT_STREQ(CWindowsFirewallConfigurationException::GetErrorText(0), "");
    EXPECT_STREQ(CWindowsFirewallConfigurationException::GetErrorText(25), "");
}

// A firewalld that takes nearly a call's bound to answer each call would
// hold the program's start for a minute: the whole authorisation waits no
// longer than its total, and calls no more once that is spent.
TEST(FirewallTest, ASlowFirewalldHoldsTheAuthorisationNoLongerThanItsTotalWait)
{
    qrntest::CPrivateBus bus(qrntest::CPrivateBus::Type::Session);
    ASSERT_TRUE(bus.IsRunning()) << bus.DaemonError().toStdString();
    constexpr std::chrono::milliseconds kDelay{1000};
    QProcess firewalld;
    firewalld.setProcessChannelMode(QProcess::MergedChannels);
    firewalld.start(QStringLiteral("/usr/bin/python3"),
                    {kvrtest::SourcePath(QStringLiteral("tests/discovery/firewall_probe/slow_firewalld.py")),
                     bus.Address(), QString::number(kDelay.count()), ProgramService()});
    QString said;
    ASSERT_FALSE(WaitForLine(firewalld, said, QStringLiteral("ready"), 10s).isEmpty()) << said.toStdString();

    EXPECT_NO_THROW(CDiscWinFWConfig(kTitle, bus.Address(), ApplicationFileName()));
    Stop(firewalld);
    said += QString::fromUtf8(firewalld.readAll());
    const QStringList calls = said.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^call ")));
    ASSERT_FALSE(calls.isEmpty()) << "firewalld was never asked\n" << said.toStdString();
    EXPECT_EQ(calls.front(), QStringLiteral("call Get")) << "its state comes first";
    // Each call waits the delay: as many as fit into the total, and the one cut short.
    EXPECT_LE(calls.size(), CFirewalldBus::kTotalWait / kDelay + 1) << said.toStdString();
}

TEST(FirewallTest, TheServiceIsLookedForInThePrefixOfTheProgram)
{
    EXPECT_EQ(DiscoveryServiceProgramPath("/usr/bin/kvrmanager"), "/usr/libexec/quarn-discovery");
    EXPECT_EQ(DiscoveryServiceProgramPath("/opt/q/bin/kvrmanager"), "/opt/q/libexec/quarn-discovery");
    EXPECT_EQ(CWindowsFirewall::ServiceName(L"/usr/libexec/quarn-discovery"), QStringLiteral("quarn-discovery"));
    EXPECT_EQ(CWindowsFirewall::ServiceName(L"/usr/bin/kvrmanager"), QStringLiteral("kvrmanager"));
}

} // namespace
