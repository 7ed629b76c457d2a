/*
 * Checks that one session bus holds one running service: a second copy gives up after three tries,
 * and a new one takes the name at its first try once the old one was killed.
 */
#include "tests/service/program/service_fixture.h"

#include <csignal>

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

// Starts the log line of each try, so counting it counts the tries.
const QString kTry = QStringLiteral("CDiscoveryService::TryLockInstance:");

TEST_F(SessionServiceTest, ASecondCopyTriesThreeTimesASecondApartAndLeavesTheFirstAlone)
{
    auto first = StartService(m_bus);
    ASSERT_TRUE(m_bus.WaitForOwner(kBusName));
    // The unique name of the owning connection; it would differ if the name had changed hands in
    // between.
    const QString owner = m_bus.NameOwner(kBusName);

    const auto start = std::chrono::steady_clock::now();
    auto second = StartService(m_bus);
    ASSERT_TRUE(second->WaitForExit(30s));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(second->ExitCode(), 1);
    EXPECT_EQ(second->CountInError(kTry), 3) << second->StandardError().toStdString();
    EXPECT_TRUE(second->StandardError().contains("Multiple instances: Quarn Discovery is already running"));
    EXPECT_GE(elapsed, 2500ms);

    EXPECT_TRUE(first->IsRunning());
    EXPECT_EQ(m_bus.NameOwner(kBusName), owner);
}

TEST_F(SessionServiceTest, AfterTheFirstIsKilledANewCopyStartsAtOnce)
{
    auto first = StartService(m_bus);
    ASSERT_TRUE(m_bus.WaitForOwner(kBusName));
    first->Signal(SIGKILL);
    ASSERT_TRUE(first->WaitForExit(10s));
    // A killed process can't give its name up; the bus does so when the connection closes.
    // Starting earlier could cost the new copy a second try.
    ASSERT_TRUE(m_bus.WaitForNoOwner(kBusName));

    auto next = StartService(m_bus);
    ASSERT_TRUE(next->WaitForError(kTry + " owns org.quarn.Discovery2", 20s)) << next->StandardError().toStdString();
    EXPECT_EQ(next->CountInError(kTry), 1);
    EXPECT_FALSE(m_bus.NameOwner(kBusName).isEmpty());
}

} // namespace
