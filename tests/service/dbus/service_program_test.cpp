// The service program with hostile clients: eight huge calls at once leave
// its memory bounded and it answers afterwards; stopped while clients are
// attached and busy it ends, cleanly (the sanitizers watch its end), and soon.
#include "tests/service/dbus/client_process.h"
#include "tests/service/support/child_process.h"
#include "tests/service/support/private_bus.h"

#include <QFile>
#include <QRegularExpression>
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

// A sanitizer's allocator keeps freed memory a while: its figures say
// nothing of the service's. Its builds also copy each byte many times
// slower, so their floods are smaller: what they watch is the way through.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryMeasured = false;
constexpr int kFloodBytes = 8000000;
constexpr int kNestedItems = 500;
#else
constexpr bool kMemoryMeasured = true;
constexpr int kFloodBytes = 31000000;
constexpr int kNestedItems = 1900;
#endif

// A figure of /proc/PID/status in MB (VmRSS, VmHWM), or -1.
long StatusMegabytes(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("%1:\\s+(\\d+) kB").arg(field)).match(QString::fromUtf8(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() / 1024 : -1;
}

// The clients of a flood: each sends a 31 MB call, under the bus's 32 MB
// message limit, all at once.
std::vector<std::unique_ptr<CClientProcess>> Flood(const CPrivateBus& bus, int count)
{
    std::vector<std::unique_ptr<CClientProcess>> clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<CClientProcess>(bus.Address(), bus.ChildEnvironment()));
        EXPECT_FALSE(clients.back()->Name().isEmpty());
    }
    for (const auto& client : clients)
        client->Send(QStringLiteral("call-long AddServiceType %1").arg(kFloodBytes));
    return clients;
}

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
        clients.back()->Listen();
        ASSERT_EQ(clients.back()->Outcome("AddServiceType", "s", {"_quarn-0E._udp"}), "ok");
    }
    Stop("with 3 clients attached");
    EXPECT_EQ(m_service->ExitCode(), 0) << m_service->StandardError().toStdString();
    // What each client changed went back with the service, none left behind.
    EXPECT_EQ(m_service->CountInError("leaves; what it changed goes back"), 3) << m_service->StandardError().toStdString();
}

TEST_P(StopTest, DuringHugeCallsItEndsCleanly)
{
    const auto clients = Flood(m_bus, 8);
    Stop("during eight huge calls");
    EXPECT_EQ(m_service->ExitCode(), 0) << m_service->StandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopTest, ::testing::Values(SIGTERM, SIGINT));

// The goal for the service's memory through a flood, printed beside the figures.
constexpr long kMemoryGoalMb = 64;


TEST(HugeCallsTest, EightHugeCallsAtOnceLeaveMemoryBoundedAndTheServiceAnswering)
{
    CPrivateBus bus(CPrivateBus::Type::Session);
    ASSERT_TRUE(bus.IsRunning());
    // As the system's service: refused calls leave no client behind, and a
    // session's service would end once idle while a loaded machine brings
    // the flood in.
    CChildProcess service(QStringLiteral(QRN_DISCOVERY_PROGRAM), {"--system", "--allow-interfaces=lo"},
                          bus.ChildEnvironment(), bus.Folder());
    ASSERT_TRUE(bus.WaitForOwner(kServiceName)) << service.StandardError().toStdString();
    const auto clients = Flood(bus, 8);
    // Each is refused, by the service or, when the service's queue in the
    // daemon is full, by the daemon; none is kept.
    for (const auto& client : clients) {
        const QStringList answer = client->Await();
        EXPECT_EQ(answer.value(0), "error") << answer.join(' ').toStdString() << "\n"
                                            << service.StandardError().right(3000).toStdString();
        EXPECT_TRUE(answer.value(2) == "org.quarn.Discovery2.Error.InvalidArgs" ||
                    answer.value(2) == "org.freedesktop.DBus.Error.LimitsExceeded")
            << answer.join(' ').toStdString();
    }
    // A new client gets its answer. On a loaded machine the daemon may still
    // be handing the service calls it had queued, so a first ask can run out
    // of time; a wedged service never answers any.
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        CClientProcess late(bus.Address(), bus.ChildEnvironment());
        answered = late.Outcome("ListDevices") == "ok";
    }
    EXPECT_TRUE(answered) << service.StandardError().right(3000).toStdString();
    const long peak = StatusMegabytes(service.ProcessId(), "VmHWM");
    const long now = StatusMegabytes(service.ProcessId(), "VmRSS");
    std::printf("memory through eight %d MB calls: peak %ld MB, after %ld MB (goal: under %ld MB)\n",
                kFloodBytes / 1000000, peak, now, kMemoryGoalMb);
    if (kMemoryMeasured) {
        // One call is read at a time, into the buffer its message keeps, and
        // goes when it is refused: a flood held at once would be eight calls.
        EXPECT_LT(peak, kMemoryGoalMb);
        EXPECT_LT(now, kMemoryGoalMb);
    }
    EXPECT_EQ(service.CountInError("QSocketNotifier"), 0) << service.StandardError().toStdString();
}

// Rounds of eight large calls at once, each refused as it is read: a
// connection that stopped reading after one of them, or kept one, would
// leave a round unanswered.
TEST(HugeCallsTest, RoundsOfLargeCallsAreAllAnswered)
{
    CPrivateBus bus(CPrivateBus::Type::Session);
    ASSERT_TRUE(bus.IsRunning());
    CChildProcess service(QStringLiteral(QRN_DISCOVERY_PROGRAM), {"--system", "--allow-interfaces=lo"},
                          bus.ChildEnvironment(), bus.Folder());
    ASSERT_TRUE(bus.WaitForOwner(kServiceName)) << service.StandardError().toStdString();
    constexpr int kRounds = 10;
    constexpr int kClients = 8;
    constexpr int kCallBytes = 6000000;
    std::vector<std::unique_ptr<CClientProcess>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<CClientProcess>(bus.Address(), bus.ChildEnvironment()));
        ASSERT_FALSE(clients.back()->Name().isEmpty());
    }
    for (int round = 1; round <= kRounds; ++round) {
        for (const auto& client : clients)
            client->Send(QStringLiteral("call-long AddServiceType %1").arg(kCallBytes));
        for (const auto& client : clients) {
            const QStringList answer = client->Await();
            ASSERT_EQ(answer.value(2), "org.quarn.Discovery2.Error.InvalidArgs")
                << "round " << round << ": " << answer.join(' ').toStdString();
        }
    }
    EXPECT_EQ(clients.front()->Outcome("ListDevices"), "ok");
}

// A 31 MB call of 4,096 arrays of 1,900 numbers each (8 MB under the
// sanitizers, whose client takes long to make it) to a member that takes
// nothing: refused by its signature before any of it is read, twice, with
// the memory its buffer took given back each time. (How soon it is
// answered is the bus benchmark's figure.)
TEST(HugeCallsTest, ANestedCallIsRefusedUnreadAndItsMemoryGoesBack)
{
    CPrivateBus bus(CPrivateBus::Type::Session);
    ASSERT_TRUE(bus.IsRunning());
    CChildProcess service(QStringLiteral(QRN_DISCOVERY_PROGRAM), {"--system", "--allow-interfaces=lo"},
                          bus.ChildEnvironment(), bus.Folder());
    ASSERT_TRUE(bus.WaitForOwner(kServiceName)) << service.StandardError().toStdString();
    CClientProcess client(bus.Address(), bus.ChildEnvironment());
    ASSERT_FALSE(client.Name().isEmpty());
    ASSERT_EQ(client.Outcome("ListDevices"), "ok");
    const long before = StatusMegabytes(service.ProcessId(), "VmRSS");
    for (int i = 0; i < 2; ++i) {
        const QStringList answer = client.Command(QStringLiteral("call-nested ListDevices 4096 %1").arg(kNestedItems));
        EXPECT_EQ(answer.value(2), "org.quarn.Discovery2.Error.InvalidArgs") << answer.join(' ').toStdString();
    }
    EXPECT_EQ(client.Outcome("ListDevices"), "ok");
    const long after = StatusMegabytes(service.ProcessId(), "VmRSS");
    std::printf("memory around two nested 31 MB calls: before %ld MB, after %ld MB\n", before, after);
    if (kMemoryMeasured) {
        ASSERT_GT(before, 0);
        // Back to its level: a buffer kept would be 31 MB.
        EXPECT_LT(after, before + 8);
    }
}

} // namespace
