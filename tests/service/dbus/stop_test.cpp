// The service program stopped while clients are attached and busy: it ends,
// cleanly (the sanitizers watch its end), and soon.
#include "tests/service/dbus/client_process.h"
#include "tests/service/support/child_process.h"
#include "tests/service/support/private_bus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

// How long a stop may take: 2 s is the goal, printed beside the figure; the
// bound only tells an end from none under a sanitizer on a loaded machine.
constexpr auto kStopGoal = 2000ms;
constexpr auto kStopBound = 10s;

class StopTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.IsRunning());
        // Its own server on lo alone: a client's first call starts the engine.
        m_service = std::make_unique<CChildProcess>(QStringLiteral(QRN_DISCOVERY_PROGRAM),
                                                    QStringList{"--allow-interfaces=lo"}, m_bus.ChildEnvironment(),
                                                    m_bus.Folder());
        ASSERT_TRUE(m_bus.WaitForOwner(kServiceName)) << m_service->StandardError().toStdString();
    }

    // Signals the service and waits for its end; the time it took.
    std::chrono::milliseconds Stop(const char* what)
    {
        const auto start = std::chrono::steady_clock::now();
        m_service->Signal(GetParam());
        EXPECT_TRUE(m_service->WaitForExit(kStopBound)) << m_service->StandardError().toStdString();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::printf("stop by signal %d %s: %lld ms (goal: %lld ms)\n", GetParam(), what,
                    static_cast<long long>(took.count()), static_cast<long long>(kStopGoal.count()));
        return took;
    }

    CPrivateBus m_bus{CPrivateBus::Type::Session};
    std::unique_ptr<CChildProcess> m_service;
};

TEST_P(StopTest, WithClientsAttachedItEndsCleanly)
{
    std::vector<std::unique_ptr<CClientProcess>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<CClientProcess>(m_bus.Address(), m_bus.ChildEnvironment()));
        ASSERT_FALSE(clients.back()->Name().isEmpty());
        clients.back()->Listen(kEvents2);
        ASSERT_EQ(clients.back()->Status("Advise", "s", {kEvents2}), kOk);
        ASSERT_EQ(clients.back()->Status("AddServiceType", "s", {"_quarn-0E._udp"}), kOk);
    }
    Stop("with 3 clients attached");
    EXPECT_EQ(m_service->ExitCode(), 0) << m_service->StandardError().toStdString();
    // Each client's service object ended with the service, none left behind.
    EXPECT_EQ(m_service->CountInError("service object ends"), 3) << m_service->StandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopTest, ::testing::Values(SIGTERM, SIGINT));

} // namespace
