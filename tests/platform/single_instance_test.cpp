#include "platform/single_instance.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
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

// Where the server of the channel listens.
QByteArray SocketPath(const QByteArray& channel)
{
    const QString name = QStringLiteral("kvr-raise-%1.sock")
                             .arg(QString::fromLatin1(QCryptographicHash::hash(channel, QCryptographicHash::Sha256).toHex().left(32)));
    return QFile::encodeName(QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(name));
}

sockaddr_un Address(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return address;
}

// Connections waiting in the backlog of the socket at the path, not yet
// accepted: the kernel lists each under the listener's path as connecting.
int WaitingConnections(const QByteArray& path)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    int waiting = 0;
    // Num RefCount Protocol Flags Type St Inode Path
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 8 && fields[7] == path && fields[5] == "02")
            ++waiting;
    }
    return waiting;
}

// Waits without running the event loop, so that a server in this thread
// accepts nothing meanwhile.
bool WaitHoldingTheLoop(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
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
    const sockaddr_un address = Address(SocketPath("stall-test"));
    std::vector<int> stalled;
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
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

// A file manager starts one copy per selected file, all at once, while the
// first copy is busy: every one of them is taken, none refused.
TEST(InstanceRaiseServerTest, ABurstOfCopiesAllHandOver)
{
    InstanceRaiseServer server;
    ASSERT_TRUE(server.Listen("burst-test"));
    std::vector<QByteArray> received;
    QObject::connect(&server, &InstanceRaiseServer::HandoverRequested,
                     [&](const QList<QByteArray>& arguments) { received.push_back(arguments.value(0)); });
    constexpr int kCopies = 32;
    std::vector<std::future<bool>> copies;
    for (int i = 0; i < kCopies; ++i)
        copies.push_back(std::async(std::launch::async, [i] {
            return RequestInstanceHandover("burst-test", {QByteArray::number(i)}, 20s, 3s);
        }));
    // Until every copy is in the backlog or has given up, this copy is busy.
    const QByteArray path = SocketPath("burst-test");
    const auto ended = [&] {
        int count = 0;
        for (const std::future<bool>& copy : copies)
            count += copy.wait_for(0ms) == std::future_status::ready;
        return count;
    };
    ASSERT_TRUE(WaitHoldingTheLoop([&] { return WaitingConnections(path) + ended() == kCopies; }, 20s))
        << WaitingConnections(path) << " waiting, " << ended() << " ended";

    ASSERT_TRUE(kvrtest::WaitFor([&] { return ended() == kCopies; }, 30s));
    for (int i = 0; i < kCopies; ++i)
        EXPECT_TRUE(copies[std::size_t(i)].get()) << "copy " << i << " was not taken";
    std::sort(received.begin(), received.end());
    std::vector<QByteArray> expected;
    for (int i = 0; i < kCopies; ++i)
        expected.push_back(QByteArray::number(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(received, expected);
}

// A copy that finds nobody listening yet, or whose connection is closed
// before an answer (a first copy still starting, or one whose table is full),
// tries again and is taken once the first copy listens.
TEST(InstanceRaiseServerTest, ARefusedOrResetCopyTriesAgain)
{
    const QByteArray path = SocketPath("retry-test");
    const sockaddr_un address = Address(path);
    // A listener that takes the first connection and closes it unanswered.
    const int early = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(early, 0);
    ::unlink(path.constData());
    ASSERT_EQ(::bind(early, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(early, 4), 0);

    auto request = std::async(std::launch::async, [] {
        return RequestInstanceHandover("retry-test", {QByteArray("/home/me/car.K17")}, 20s, 10s);
    });
    pollfd wait{early, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 10000), 1);
    const int first = ::accept(early, nullptr, nullptr);
    ASSERT_GE(first, 0);
    ::close(first);
    // Then nobody, then the first copy.
    ::close(early);
    ::unlink(path.constData());

    InstanceRaiseServer server;
    ASSERT_TRUE(server.Listen("retry-test"));
    std::vector<QList<QByteArray>> received;
    QObject::connect(&server, &InstanceRaiseServer::HandoverRequested,
                     [&](const QList<QByteArray>& arguments) { received.push_back(arguments); });
    ASSERT_TRUE(kvrtest::WaitFor([&] { return request.wait_for(0ms) == std::future_status::ready; }, 30s));
    EXPECT_TRUE(request.get());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], QList<QByteArray>{QByteArray("/home/me/car.K17")});
}

} // namespace
