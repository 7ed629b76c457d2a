#include "platform/single_instance.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <chrono>
#include <cstring>
#include <future>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

QStringList RuntimeFiles()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).entryList(QDir::Files);
}

TEST(InstanceLockTest, HeldUntilReleased)
{
    InstanceLock first, second;
    EXPECT_EQ(first.Acquire("lock-test"), InstanceLock::Result::Acquired);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(second.Acquire("lock-test"), InstanceLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(second.Acquire("lock-test-other"), InstanceLock::Result::Acquired);
    first.Release();
    InstanceLock third;
    EXPECT_EQ(third.Acquire("lock-test"), InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, NamesStayInsideTheRuntimeFolder)
{
    const QStringList before = RuntimeFiles();
    InstanceLock lock;
    ASSERT_EQ(lock.Acquire("../../escape/a b"), InstanceLock::Result::Acquired);
    InstanceLock longName;
    ASSERT_EQ(longName.Acquire(QString(300, QLatin1Char('n'))), InstanceLock::Result::Acquired);
    QStringList added = RuntimeFiles();
    for (const QString& name : before)
        added.removeAll(name);
    ASSERT_EQ(added.size(), 2);
    EXPECT_TRUE(added.contains("kvr-instance-..%2f..%2fescape%2fa%20b.lock")) << added.join(", ").toStdString();
}

TEST(InstanceRaiseServerTest, AnswersRequestsOnItsChannelOnly)
{
    InstanceRaiseServer server;
    ASSERT_TRUE(server.Listen("raise-test"));
    InstanceRaiseServer rival;
    EXPECT_FALSE(rival.Listen("raise-test")); // one listener per channel
    int raised = 0;
    QObject::connect(&server, &InstanceRaiseServer::RaiseRequested, [&] { ++raised; });

    // The request blocks, so it runs beside the event loop that serves it.
    auto request = std::async(std::launch::async, [] { return RequestInstanceRaise("raise-test", 5s); });
    ASSERT_TRUE(kvrtest::WaitFor([&] { return request.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_TRUE(request.get());
    EXPECT_EQ(raised, 1);

    EXPECT_FALSE(RequestInstanceRaise("raise-test-nobody", 1s));
    server.Close();
    EXPECT_FALSE(RequestInstanceRaise("raise-test", 1s));
    EXPECT_TRUE(rival.Listen("raise-test"));
}

TEST(InstanceRaiseServerTest, HandsOverArgumentsByteForByte)
{
    InstanceRaiseServer server;
    ASSERT_TRUE(server.Listen("handover-test"));
    std::vector<QList<QByteArray>> received;
    int raised = 0;
    QObject::connect(&server, &InstanceRaiseServer::HandoverRequested,
                     [&](const QList<QByteArray>& arguments) { received.push_back(arguments); });
    QObject::connect(&server, &InstanceRaiseServer::RaiseRequested, [&] { ++raised; });

    const QList<QList<QByteArray>> cases = {
        {},
        {QByteArray("/home/me/car.K17"), QByteArray("/s")},
        // Line ends, an empty argument and bytes no encoding decodes travel unchanged.
        {QByteArray("two\nlines"), QByteArray(), QByteArray("\xFF\xFE\x00raw", 6), QByteArray("hand\n")},
        // Longer than one read, and than one send may take.
        {QByteArray(40000, 'a')},
    };
    for (const QList<QByteArray>& arguments : cases) {
        auto request = std::async(std::launch::async, [arguments] {
            return RequestInstanceHandover("handover-test", arguments, 5s);
        });
        ASSERT_TRUE(kvrtest::WaitFor([&] { return request.wait_for(0ms) == std::future_status::ready; }));
        EXPECT_TRUE(request.get());
    }
    ASSERT_EQ(received.size(), std::size_t(cases.size()));
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(received[std::size_t(i)], cases[i]) << i;
    EXPECT_EQ(raised, 0) << "a hand-over is not a raise request";

    // Too long for one request: refused before anything is sent.
    EXPECT_FALSE(RequestInstanceHandover("handover-test", {QByteArray(70000, 'a')}, 1s));
    EXPECT_FALSE(RequestInstanceHandover("handover-test-nobody", {QByteArray("x")}, 1s));
    EXPECT_EQ(received.size(), std::size_t(cases.size()));
}

// Copies that connect, send part of a header and wait hold no place for
// long: a hand-over still goes through while they stall, and each stalled
// connection is closed by the server within its bound.
TEST(InstanceRaiseServerTest, StalledConnectionsDoNotBlockAHandOver)
{
    InstanceRaiseServer server;
    ASSERT_TRUE(server.Listen("stall-test"));
    std::vector<QList<QByteArray>> received;
    QObject::connect(&server, &InstanceRaiseServer::HandoverRequested,
                     [&](const QList<QByteArray>& arguments) { received.push_back(arguments); });
    const QString socketPath = QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                                   .filePath(QStringLiteral("kvr-raise-%1.sock")
                                                 .arg(QString::fromLatin1(QCryptographicHash::hash(
                                                          QByteArrayLiteral("stall-test"), QCryptographicHash::Sha256)
                                                                              .toHex()
                                                                              .left(32))));
    std::vector<int> stalled;
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, "ha", 2, MSG_NOSIGNAL), 2);
        stalled.push_back(fd);
    }
    // The server takes all eight before the hand-over comes.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    auto request = std::async(std::launch::async, [] {
        return RequestInstanceHandover("stall-test", {QByteArray("/home/me/car.K17")}, 5s);
    });
    ASSERT_TRUE(kvrtest::WaitFor([&] { return request.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_TRUE(request.get());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], QList<QByteArray>{QByteArray("/home/me/car.K17")});

    // Every stalled connection ends: the server closed it (end of stream).
    const auto closedByServer = [](int fd) {
        pollfd wait{fd, POLLIN, 0};
        char byte = 0;
        return ::poll(&wait, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    };
    for (const int fd : stalled) {
        EXPECT_TRUE(kvrtest::WaitFor([&] { return closedByServer(fd); }, 5s)) << "a stalled connection stayed open";
        ::close(fd);
    }
}

} // namespace
