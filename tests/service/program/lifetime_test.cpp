#include "tests/service/program/service_fixture.h"
#include "tests/service/support/wait.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <csignal>

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

// How long after its last client an idle service may take to end: the
// shutdown timeout, then its way out, which under a sanitizer on a loaded
// machine takes seconds. The tests ask that it ends, not how fast.
constexpr auto kEndBound = 30s;

std::chrono::milliseconds LeftOf(std::chrono::steady_clock::time_point end)
{
    return std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
}

TEST_F(SessionServiceTest, AnIdleSessionServiceEndsAfterTheShutdownTimeout)
{
    auto service = StartService(m_bus);
    ASSERT_TRUE(m_bus.WaitForOwner(kBusName));
    const auto owned = std::chrono::steady_clock::now();
    EXPECT_FALSE(service->WaitForExit(4500ms));
    ASSERT_TRUE(service->WaitForExit(LeftOf(owned + kEndBound)));
    EXPECT_EQ(service->ExitCode(), 0);
    const QString error = service->StandardError();
    EXPECT_TRUE(error.contains("CShutdownMonitor::Run: idle for 5000 ms, quitting")) << error.toStdString();
    EXPECT_TRUE(error.contains("CDiscoveryService::PostMessageLoop: released org.quarn.Discovery2"));
}

TEST_F(SessionServiceTest, ItEndsAfterTheShutdownTimeoutAndThePauseFromTheLastClientsGoing)
{
    // Its own server on lo alone: a client's first call starts the engine.
    auto service = StartService(m_bus, {"--allow-interfaces=lo"});
    ASSERT_TRUE(m_bus.WaitForOwner(kBusName));
    // busctl is a client for one call; what it changed goes back when it goes.
    QString output;
    ASSERT_EQ(m_bus.Busctl({"call", kBusName, "/org/quarn/Discovery2", "org.quarn.Discovery2", "AddServiceType", "s",
                            "_quarn-0E._udp"},
                           &output),
              0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), "o \"/org/quarn/Discovery2/browse/1\"");
    ASSERT_TRUE(service->WaitForError("leaves; what it changed goes back", 10s)) << service->StandardError().toStdString();
    const auto gone = std::chrono::steady_clock::now();
    EXPECT_FALSE(service->WaitForExit(5000ms));
    ASSERT_TRUE(service->WaitForExit(LeftOf(gone + kEndBound)));
    EXPECT_EQ(service->ExitCode(), 0);
    EXPECT_TRUE(service->StandardError().contains("CShutdownMonitor::Run: idle for 5000 ms, quitting"));
}

TEST_F(SessionServiceTest, StopSignalsEndItCleanly)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        auto service = StartService(m_bus);
        ASSERT_TRUE(m_bus.WaitForOwner(kBusName)) << signal;
        service->Signal(signal);
        // The service gives the name up itself, a pause before it ends.
        ASSERT_TRUE(m_bus.WaitForNoOwner(kBusName)) << signal;
        EXPECT_TRUE(service->IsRunning()) << signal;
        ASSERT_TRUE(service->WaitForExit(10s)) << signal;
        EXPECT_EQ(service->ExitCode(), 0) << signal;
        EXPECT_TRUE(service->StandardError().contains("CDiscoveryService::PostMessageLoop: released")) << signal;
    }
}

QString ThreadName(qint64 process, const QString& thread)
{
    QFile file(QStringLiteral("/proc/%1/task/%2/comm").arg(process).arg(thread));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The process tables find it by its program's name (pgrep, ps -C, the
// journal): the main thread keeps it; the engine's thread has its own.
TEST_F(SessionServiceTest, TheMainThreadKeepsTheProgramsNameAndTheEnginesThreadItsOwn)
{
    auto service = StartService(m_bus, {"--allow-interfaces=lo"});
    ASSERT_TRUE(m_bus.WaitForOwner(kBusName));
    const qint64 id = service->ProcessId();
    EXPECT_EQ(ThreadName(id, QString::number(id)), "quarn-discovery");
    QString output;
    // Its first browse waits for the engine's thread.
    ASSERT_EQ(m_bus.Busctl({"call", kBusName, "/org/quarn/Discovery2", "org.quarn.Discovery2", "AddServiceType", "s",
                            "_quarn-0E._udp"},
                           &output),
              0)
        << output.toStdString();
    QStringList names;
    const auto threadNames = [&] {
        names.clear();
        for (const QString& thread :
             QDir(QStringLiteral("/proc/%1/task").arg(id)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            names << ThreadName(id, thread);
        return names.contains("CQrnDiscovery::");
    };
    EXPECT_TRUE(WaitUntil(threadNames)) << names.join(", ").toStdString();
    EXPECT_EQ(ThreadName(id, QString::number(id)), "quarn-discovery");
}

class SystemServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_bus = std::make_unique<CPrivateBus>(CPrivateBus::Type::System,
                                              WritePolicy(m_policyFolder.path(), CurrentUserName()));
        ASSERT_TRUE(m_bus->IsRunning());
    }

    QTemporaryDir m_policyFolder;
    std::unique_ptr<CPrivateBus> m_bus;
};

TEST_F(SystemServiceTest, StaysUntilStopped)
{
    auto service = StartService(*m_bus, {"--system"});
    ASSERT_TRUE(m_bus->WaitForOwner(kBusName)) << service->StandardError().toStdString();
    EXPECT_FALSE(service->WaitForExit(6500ms));
    service->Signal(SIGTERM);
    ASSERT_TRUE(service->WaitForExit(10s));
    EXPECT_EQ(service->ExitCode(), 0);
    const QString error = service->StandardError();
    const qsizetype started = error.indexOf("Service started/resumed\n");
    EXPECT_GE(started, 0) << error.toStdString();
    EXPECT_GT(error.indexOf("Service stopped\n"), started) << error.toStdString();
    EXPECT_FALSE(error.contains("idle for"));
    EXPECT_TRUE(m_bus->NameOwner(kBusName).isEmpty());
}

TEST_F(SystemServiceTest, EndsWithAFailureWhenItsBusEnds)
{
    auto service = StartService(*m_bus, {"--system"});
    ASSERT_TRUE(m_bus->WaitForOwner(kBusName)) << service->StandardError().toStdString();
    m_bus.reset();
    ASSERT_TRUE(service->WaitForExit(10s)) << service->StandardError().toStdString();
    EXPECT_EQ(service->ExitCode(), 1);
    EXPECT_TRUE(service->StandardError().contains("the bus connection ended")) << service->StandardError().toStdString();
}

} // namespace
