#include "service/common/locale_helpers.h"
#include "service/common/module_lock.h"
#include "service/common/resource_strings.h"
#include "service/common/system_info.h"
#include "service/common/thread_name.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qrn;

namespace {

TEST(SystemInfoTest, VersionHelpersAnswerForTheReportedVersion)
{
    struct Case {
        OsVersion version;
        bool vista, win7, win8;
    };
    for (const Case& c : {Case{{5, 1}, false, false, false}, Case{{6, 0}, true, false, false},
                          Case{{6, 1}, true, true, false}, Case{{6, 2}, true, true, true},
                          Case{{10, 0}, true, false, false}}) {
        EXPECT_EQ(IsVistaOrLater(c.version), c.vista) << c.version.major << "." << c.version.minor;
        EXPECT_EQ(IsWin7OrLaterV6(c.version), c.win7) << c.version.major << "." << c.version.minor;
        EXPECT_EQ(IsWin8OrLaterV6(c.version), c.win8) << c.version.major << "." << c.version.minor;
    }
    // The service reports 10.0.
    EXPECT_FALSE(IsWin7OrLaterV6());
    EXPECT_TRUE(IsVistaOrLater());
}

TEST(SystemInfoTest, ArithmeticOverSixtyFourBits)
{
    EXPECT_EQ(MulDiv64(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFull);
    EXPECT_EQ(MulDiv64(0x80000000u, 4, 1), 0x200000000ull);
    EXPECT_EQ(MulDiv64(10, 3, 4), 7u);
    EXPECT_EQ(HostToNetwork64(0x0102030405060708ull), 0x0807060504030201ull);
    EXPECT_EQ(NetworkToHost64(HostToNetwork64(0x1122334455667788ull)), 0x1122334455667788ull);
}

TEST(SystemInfoTest, VirtualMemoryIsTheLowHalfOfTheAddressSpaceLimit)
{
    EXPECT_GE(GetProcessorCount(), 1u);
    // In a child, so the limit does not bind the test.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = 0x123456000ull;
        setrlimit(RLIMIT_AS, &limit);
        _exit(GetTotalVirtualMemory() == 0x23456000u ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ThreadNameTest, KeepsTheFirstFifteenBytes)
{
    char name[32] = {};
    std::thread([&] {
        SetCurrentThreadName("CQrnDiscovery::ThreadProc");
        pthread_getname_np(pthread_self(), name, sizeof name);
    }).join();
    EXPECT_STREQ(name, "CQrnDiscovery::");
}

TEST(ResourceStringsTest, TheServiceTable)
{
    EXPECT_EQ(LoadResourceString(IDS_SERVICE_NAME), L"Quarn Discovery Service");
    EXPECT_EQ(LoadResourceString(IDS_TRAY_OPEN), L"Open...");
    EXPECT_EQ(LoadResourceString(IDS_TRAY_EXIT), L"Exit");
    EXPECT_EQ(LoadResourceString(IDS_EXIT_CAPTION), L"Exit Discovery?");
    EXPECT_EQ(LoadResourceString(0), L"");
    EXPECT_EQ(LoadResourceString(12345), L"");
}

TEST(ResourceStringsTest, FormatsFromAnotherModuleAndCutsLongOutput)
{
    const CResourceModule other({{7, L"%d of %ls"}, {8, L"%ls"}});
    SetResourceInstance(&other);
    EXPECT_EQ(FormatResourceString(7, 3, L"five"), L"3 of five");
    std::wstring out;
    FormatResourceString(out, 8, std::wstring(5000, L'x').c_str());
    EXPECT_EQ(out, std::wstring(4095, L'x'));
    EXPECT_EQ(LoadResourceString(IDS_TRAY_OPEN), L"");
    SetResourceInstance(nullptr);
    EXPECT_EQ(LoadResourceString(IDS_TRAY_OPEN), L"Open...");
}

// Locale changes are process-wide: each case puts the C locale back.
class LocaleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        setenv("LC_ALL", "C", 1);
        SetupLocale();
    }

    static std::string Formatted(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", value);
        return text;
    }
};

TEST_F(LocaleTest, DecimalSeparatorFollowsTheUserAfterSetup)
{
    int length = 0;
    EXPECT_STREQ(GetDecimalSeparator(&length), L".");
    EXPECT_EQ(length, 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // Kept until the locale is set up again.
    EXPECT_STREQ(GetDecimalSeparator(&length), L".");
    SetupLocale();
    EXPECT_STREQ(GetDecimalSeparator(&length), L",");
    EXPECT_EQ(length, 1);
    EXPECT_EQ(Formatted(1.5), "1,5");
}

TEST_F(LocaleTest, EnglishScopeWritesDotsAndPutsTheLocaleBack)
{
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    SetupLocale();
    {
        CEnglishLocaleScope english;
        EXPECT_EQ(Formatted(2.5), "2.5");
    }
    EXPECT_EQ(Formatted(2.5), "2,5");
}

class CountingListener : public CModuleLock::IListener {
public:
    void OnLockCountZero() override { ++calls; }
    int calls = 0;
};

TEST(ModuleLockTest, TheListenerHearsEachFallToZero)
{
    CModuleLock lock;
    CountingListener listener;
    lock.SetListener(&listener);
    EXPECT_EQ(lock.Lock(), 1);
    EXPECT_EQ(lock.Lock(), 2);
    EXPECT_EQ(lock.Unlock(), 1);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_EQ(listener.calls, 1);
    lock.Lock();
    lock.SetListener(nullptr);
    lock.Unlock();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(lock.GetLockCount(), 0);
}

} // namespace
