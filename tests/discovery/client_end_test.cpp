// Discovery clients made and ended in threads of their own while the service
// floods the bus with browse signals: an ended client leaves nothing of it
// hooked to its connection, which Qt's bus thread closes when it likes.
#include "discovery/discovery_client.h"
#include "tests/discovery/static_discovery_peer/peer_process.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString kFloodName = QStringLiteral("client-end-flood");

// The service's side of the bus: owns the service's name and sends browse
// signals until it ends, each round trip of the bus a hundred of them, so
// that nothing piles up unsent.
class CSignalFlood {
public:
    explicit CSignalFlood(const QString& address) : m_bus(QDBusConnection::connectToBus(address, kFloodName))
    {
        if (m_bus.isConnected() && m_bus.registerService(QStringLiteral("org.quarn.Discovery2")))
            m_thread = std::thread([this] { Run(); });
    }
    ~CSignalFlood()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        QDBusConnection::disconnectFromBus(kFloodName);
    }
    CSignalFlood(const CSignalFlood&) = delete;
    CSignalFlood& operator=(const CSignalFlood&) = delete;

    bool Running() const { return m_thread.joinable(); }
    int Sent() const { return m_sent; }

private:
    void Run()
    {
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        while (!m_stop) {
            for (int i = 0; i < 100; ++i, ++m_sent) {
                QDBusMessage signal =
                    QDBusMessage::createSignal(QStringLiteral("/org/quarn/Discovery2/Browser/1"),
                                               QStringLiteral("org.quarn.Discovery2.Browser"),
                                               i % 2 ? QStringLiteral("DeviceRemoved") : QStringLiteral("DeviceAdded"));
                signal << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/quarn/Discovery2/Device/%1").arg(i)))
                       << QStringLiteral("_quarn-0E._udp") << QStringLiteral("KVR-%1").arg(i) << QStringLiteral("local");
                m_bus.send(signal);
            }
            m_bus.call(ping, QDBus::Block, 5000);
        }
    }

    QDBusConnection m_bus;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
    std::thread m_thread;
};

// Clients made and ended one after another in the calling thread, each once
// it has heard the flood; how many heard it.
int MakeAndEndClients(int count)
{
    int heard = 0;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CDiscoveryClient> client = MakeDiscoveryClient();
        if (!client)
            break;
        QEventLoop loop;
        bool told = false;
        QObject::connect(client.get(), &CDiscoveryClient::DevicesChanged, &loop, [&] {
            told = true;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (!told)
            loop.exec();
        heard += told;
        // Ended with the flood's signals still coming to it; every other one
        // with none waiting, so that its connection goes with it, not later
        // with the last signal delivered.
        if (i % 2)
            QCoreApplication::sendPostedEvents(client.get(), QEvent::MetaCall);
    }
    return heard;
}

TEST(ClientEnd, ClientsEndedInTheirThreadsUnderAFloodOfSignalsLeaveTheBusThreadNothing)
{
    kvrtest::CStaticDiscoveryPeer bus("", false);
    ASSERT_TRUE(bus.Error().isEmpty()) << bus.Error().toStdString();
    const kvrtest::SessionBusAt session(bus.BusAddress());
    CSignalFlood flood(bus.BusAddress());
    ASSERT_TRUE(flood.Running()) << "the flood does not own the service's name";

    constexpr int kThreads = 4;
    constexpr int kClients = 40;
    std::vector<std::atomic<int>> heard(kThreads);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([&heard, t] { heard[t] = MakeAndEndClients(kClients); }));
        threads.back()->start();
    }
    for (std::size_t t = 0; t < threads.size(); ++t) {
        // A thread still running cannot be destroyed: it is left to the end of the run.
        if (!threads[t]->wait(QDeadlineTimer(120000))) {
            ADD_FAILURE() << "thread " << t << " did not end";
            (void)threads[t].release();
            continue;
        }
        EXPECT_EQ(heard[t].load(), kClients) << "thread " << t << "'s clients did not all hear the flood";
    }
    EXPECT_GT(flood.Sent(), 0);
}

} // namespace
