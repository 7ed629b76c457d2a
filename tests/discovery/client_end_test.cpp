// Discovery clients made and ended in threads of their own while the service
// floods the bus with browse signals: an ended client leaves nothing of it
// hooked to its connection, which Qt's bus thread closes when it likes.
#include "discovery/discovery_client.h"
#include "tests/discovery/static_discovery_peer/peer_process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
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

private:
    void Run()
    {
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        while (!m_stop) {
            for (int i = 0; i < 100; ++i) {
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

// The match rules connections take off the bus, as a monitor of the bus sees them.
class CRemovedRules {
public:
    explicit CRemovedRules(const QString& address)
        : m_probe(QDBusConnection::connectToBus(address, QStringLiteral("client-end-probe")))
    {
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), address,
                         QStringLiteral("type='method_call',interface='org.freedesktop.DBus',member='RemoveMatch'")});
        // Monitoring once a rule the probe takes off is seen.
        m_ready = m_monitor.waitForStarted(10000) && kvrtest::WaitFor([this] {
            m_probe.call(RemoveMatch(kProbeRule), QDBus::Block, 5000);
            return Seen(kProbeRule);
        });
    }
    ~CRemovedRules()
    {
        m_monitor.kill();
        m_monitor.waitForFinished(10000);
        QDBusConnection::disconnectFromBus(QStringLiteral("client-end-probe"));
    }
    CRemovedRules(const CRemovedRules&) = delete;
    CRemovedRules& operator=(const CRemovedRules&) = delete;

    bool Ready() const { return m_ready; }
    bool Seen(const QString& rule)
    {
        m_seen += QString::fromUtf8(m_monitor.readAllStandardOutput());
        return m_seen.contains(QLatin1Char('"') + rule + QLatin1Char('"'));
    }
    const QString& Output() const { return m_seen; }

private:
    static inline const QString kProbeRule = QStringLiteral("type='signal',member='ClientEndProbe'");

    static QDBusMessage RemoveMatch(const QString& rule)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RemoveMatch"));
        call << rule;
        return call;
    }

    QDBusConnection m_probe;
    QProcess m_monitor;
    QString m_seen;
    bool m_ready = false;
};

// A client's hooks taken off the bus by the client itself, so before its
// connection closes; left to the close, Qt's bus thread unhooks them there,
// while the client ends in its own.
TEST(ClientEnd, AnEndedClientTakesEachOfItsHooksOffTheBusBeforeItsConnectionCloses)
{
    kvrtest::CStaticDiscoveryPeer bus("", false);
    ASSERT_TRUE(bus.Error().isEmpty()) << bus.Error().toStdString();
    const kvrtest::SessionBusAt session(bus.BusAddress());
    CRemovedRules removed(bus.BusAddress());
    ASSERT_TRUE(removed.Ready()) << "dbus-monitor did not start: " << removed.Output().toStdString();

    const QString browser = QStringLiteral(
        "type='signal',sender='org.quarn.Discovery2',interface='org.quarn.Discovery2.Browser',member='%1'");
    const QString rules[] = {
        browser.arg(QStringLiteral("DeviceAdded")),
        browser.arg(QStringLiteral("DeviceRemoved")),
        browser.arg(QStringLiteral("DeviceChanged")),
        // The watcher's, on the service's owner.
        QStringLiteral("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                       "member='NameOwnerChanged',arg0='org.quarn.Discovery2'"),
    };
    // Made and ended in a thread of its own, as the discovery cache does.
    bool made = false;
    std::unique_ptr<QThread> thread(QThread::create([&made] {
        std::unique_ptr<CDiscoveryClient> client = MakeDiscoveryClient();
        made = client != nullptr;
        if (client)
            client->End();
    }));
    thread->start();
    ASSERT_TRUE(thread->wait(QDeadlineTimer(60000)));
    ASSERT_TRUE(made);
    for (const QString& rule : rules)
        EXPECT_TRUE(kvrtest::WaitFor([&] { return removed.Seen(rule); }, std::chrono::seconds(5)))
            << rule.toStdString() << " was left to the close; the monitor saw:\n" << removed.Output().toStdString();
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
}

} // namespace
