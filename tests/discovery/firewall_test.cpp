#include "discovery/disc_win_fw_config.h"
#include "discovery/windows_firewall.h"
#include "platform/ansi_text.h"
#include "platform/firewall.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

using Entries = std::vector<std::pair<std::wstring, std::wstring>>;

Entries Recorded()
{
    Entries entries;
    for (const auto& entry : firewall::AuthorizedApplications())
        entries.emplace_back(entry.path, entry.name);
    return entries;
}

std::wstring Program()
{
    return AnsiToUnicode(ApplicationFileName()).toStdWString();
}

struct FirewallTest : ::testing::Test {
    FirewallTest() : hives({folder.filePath("user.db"), folder.filePath("machine.db")})
    {
        firewall::ClearAuthorizedApplications();
    }
    ~FirewallTest() override { firewall::ClearAuthorizedApplications(); }

    // The service's installation as its installer leaves it in the settings.
    void Install(const QString& version, const QString& installDir)
    {
        CMachineHiveWriter admin;
        admin.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(admin.OpenKey("\\Software\\Quarn\\Discovery\\" + version, true));
        if (!installDir.isNull())
            admin.WriteString(QStringLiteral("InstallDir"), installDir);
    }
    // The service's program file where the path says.
    std::string PlaceService(const std::string& installDir, const std::string& version)
    {
        const std::string path = DiscoveryServiceProgramPath(installDir, version);
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir folder;
    CScopedRegistryHives hives;
};

TEST_F(FirewallTest, TheProgramAndTheInstalledServiceAreRecordedOnce)
{
    const std::string installDir = folder.filePath("Quarn").toStdString() + "/";
    Install("2.0", QString::fromStdString(installDir));
    Install("1.0", QString::fromStdString(installDir));
    const std::string service = PlaceService(installDir, "2.0");
    EXPECT_EQ(service, installDir + "Discovery/2.0/Quarn.Discovery.exe");
    {
        const CDiscWinFWConfig config(QStringLiteral("Quarn KVR Manager"));
    }
    const Entries expected = {{Program(), L"Quarn KVR Manager"},
                              {QString::fromStdString(service).toStdWString(), L"Quarn Discovery Service"}};
    EXPECT_EQ(Recorded(), expected);
    // Listed and enabled: nothing is added again.
    const CDiscWinFWConfig again(QStringLiteral("Quarn KVR Manager"));
    EXPECT_EQ(Recorded(), expected);
}

TEST_F(FirewallTest, WithoutAServiceFileOnlyTheProgram)
{
    struct Case {
        const char* what;
        std::function<void(FirewallTest&)> setUp;
    };
    const std::string installDir = folder.filePath("Quarn").toStdString() + "/";
    const Case cases[] = {
        {"nothing installed", [](FirewallTest&) {}},
        {"no InstallDir", [](FirewallTest& t) { t.Install("2.0", QString()); }},
        {"no program file", [&](FirewallTest& t) { t.Install("2.0", QString::fromStdString(installDir)); }},
        {"InstallDir without its delimiter",
         [&](FirewallTest& t) {
             t.PlaceService(installDir, "2.0");
             t.Install("2.0", QString::fromStdString(installDir.substr(0, installDir.size() - 1)));
         }},
        {"the version key opened is not the one installed",
         [&](FirewallTest& t) {
             t.PlaceService(installDir, "1.0");
             t.Install("1.0", QString::fromStdString(installDir));
             t.Install("3.0", QString::fromStdString(installDir));
         }},
    };
    for (const Case& c : cases) {
        firewall::ClearAuthorizedApplications();
        c.setUp(*this);
        EXPECT_NO_THROW(CDiscWinFWConfig{QStringLiteral("Quarn KVR Manager")}) << c.what;
        EXPECT_EQ(Recorded(), (Entries{{Program(), L"Quarn KVR Manager"}})) << c.what;
    }
}

TEST_F(FirewallTest, AnEmptyTitleRecordsNothingForTheProgram)
{
    const std::string installDir = folder.filePath("Quarn").toStdString() + "/";
    Install("2.0", QString::fromStdString(installDir));
    const std::string service = PlaceService(installDir, "2.0");
    EXPECT_NO_THROW(CDiscWinFWConfig{QString()});
    EXPECT_EQ(Recorded(), (Entries{{QString::fromStdString(service).toStdWString(), L"Quarn Discovery Service"}}));
}

TEST_F(FirewallTest, StepsRaiseTheirCodesAndTexts)
{
    CWindowsFirewall wall;
    EXPECT_TRUE(wall.IsFirewallOn());
    const auto code = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const CWindowsFirewallConfigurationException& e) {
            return e.Code();
        }
        return 0;
    };
    EXPECT_EQ(code([&] { wall.AddApplication(L"/no/such/program", L"Name"); }), 7);
    EXPECT_EQ(code([&] { wall.AddApplication(Program(), L""); }), 7);
    EXPECT_EQ(code([&] { wall.IsApplicationEnabled(L""); }), 7);
    EXPECT_FALSE(wall.IsApplicationEnabled(Program()));
    wall.AddApplication(Program(), L"Name");
    EXPECT_TRUE(wall.IsApplicationEnabled(Program()));

    EXPECT_STREQ(CWindowsFirewallConfigurationException(1).what(), "Already initialized or doesn't call Initialize()");
    EXPECT_STREQ(CWindowsFirewallConfigurationException(7).what(), "Invalid Arguments");
    EXPECT_STREQ(CWindowsFirewallConfigurationException::GetErrorText(24),
                 "Failed to get or put the UnicastResponses To MulticastBroadcast Disabled Property");
    EXPECT_STREQ(CWindowsFirewallConfigurationException::GetErrorText(0), "");
    EXPECT_STREQ(CWindowsFirewallConfigurationException::GetErrorText(25), "");
}

} // namespace
