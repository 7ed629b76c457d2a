// The service and its bus ending under an open Connected Devices window and
// under the program's manager, and coming back: a bus of the test's own at a
// fixed socket, the static peer in place of the service, both killed without
// a word as a crash would end them.
#include "comms/windows/form_ip_discover.h"
#include "discovery/library_discovery_cache.h"
#include "discovery/library_discovery_manager.h"
#include "tests/discovery/static_discovery_peer/peer_process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTreeWidget>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const char kRecords[] =
    "service=_quarn-0E._udp name=KVR-4321 address=fe80::1 port=5000 ifindex=3 ser=4321 hw=0x0E000102\n";

int g_unreachable = 0;
void CountUnreachable()
{
    ++g_unreachable;
}

std::unique_ptr<CIpDeviceDiscoveryCache> MakeCountingCache()
{
    CLibraryDiscoveryCache::Options options;
    options.unreachable = &CountUnreachable;
    return std::make_unique<CLibraryDiscoveryCache>(options);
}

bool ListsTheLogger(const QTreeWidget& list)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        if (list.topLevelItem(i)->text(1) == QStringLiteral("4321"))
            return true;
    }
    return false;
}

class BusRestart : public ::testing::Test {
protected:
    BusRestart() : m_bus(m_peer.SocketAddress()) { g_unreachable = 0; }

    // The bus ends with the service on it; a new one at the same socket,
    // first empty, then with the service.
    void RestartBusWithService()
    {
        m_peer.KillBus();
        ASSERT_EQ(m_peer.StartBus().toStdString(), "");
        ASSERT_TRUE(m_peer.StartPeer());
    }

    kvrtest::CStaticDiscoveryPeer m_peer{kRecords};
    kvrtest::SessionBusAt m_bus;
};

TEST_F(BusRestart, TheWindowEmptiesWithoutTheServiceAndListsAgainOnANewBus)
{
    ASSERT_TRUE(m_peer.Error().isEmpty()) << m_peer.Error().toStdString();
    const IpDeviceDiscoveryCacheFactory previous = SetIpDeviceDiscoveryCacheFactory(&MakeCountingCache);
    {
        TFormDeviceConnectionIPDiscover window(nullptr, false);
        window.show();
        const QTreeWidget& list = *window.ListViewDevices;
        ASSERT_TRUE(kvrtest::WaitFor([&] { return ListsTheLogger(list); }, 10s));
        EXPECT_EQ(g_unreachable, 0);

        const QString updates = window.Label2->text();
        m_peer.KillPeer();
        EXPECT_TRUE(kvrtest::WaitFor([&] { return list.topLevelItemCount() == 0; }, 10s))
            << "the service's devices stay listed after it ended";
        EXPECT_TRUE(kvrtest::WaitFor([&] { return g_unreachable == 1; }, 10s));
        EXPECT_TRUE(kvrtest::WaitFor(
            [&] { return window.Label2->text() == QStringLiteral("The discovery service cannot be reached."); }, 10s))
            << "the window still says: " << window.Label2->text().toStdString();

        RestartBusWithService();
        EXPECT_TRUE(kvrtest::WaitFor([&] { return ListsTheLogger(list); }, 20s))
            << "the window does not come to the new bus";
        EXPECT_EQ(g_unreachable, 1) << "said once";
        EXPECT_TRUE(kvrtest::WaitFor([&] { return window.Label2->text() == updates; }, 5s));

        // And once more: a bus that ends under a window listing again.
        m_peer.KillBus();
        EXPECT_TRUE(kvrtest::WaitFor([&] { return list.topLevelItemCount() == 0; }, 10s));
        ASSERT_EQ(m_peer.StartBus().toStdString(), "");
        ASSERT_TRUE(m_peer.StartPeer());
        EXPECT_TRUE(kvrtest::WaitFor([&] { return ListsTheLogger(list); }, 20s));
    }
    SetIpDeviceDiscoveryCacheFactory(previous);
}

TEST_F(BusRestart, TheManagerFindsTheLoggerOnANewBus)
{
    ASSERT_TRUE(m_peer.Error().isEmpty()) << m_peer.Error().toStdString();
    CLibraryDiscoveryManager manager({}, {}, QStringLiteral("test"), &CountUnreachable);
    CEthernetDevice device;
    ASSERT_TRUE(manager.FindDeviceBySerial("4321", device, false));

    m_peer.KillBus();
    EXPECT_FALSE(manager.FindDeviceBySerial("4321", device, false));

    ASSERT_EQ(m_peer.StartBus().toStdString(), "");
    ASSERT_TRUE(m_peer.StartPeer());
    EXPECT_TRUE(kvrtest::WaitFor([&] { return manager.FindDeviceBySerial("4321", device, false); }, 20s))
        << "the manager does not come to the new bus";
    EXPECT_EQ(device.GetName(), "KVR-4321");
}

} // namespace
