// The engine's own server restricted to lo, with a publisher of the test's
// own on lo: the one mDNS test that needs no network namespace, so it runs
// also where namespaces are refused. Nothing leaves lo, and the system bus
// is pointed at nothing, so no daemon of the machine takes part.
#include "service/engine/engine_poll.h"
#include "tests/service/engine/fake_backend.h"
#include "tests/service/support/wait.h"

#include <avahi-common/address.h>
#include <avahi-common/malloc.h>
#include <avahi-core/core.h>
#include <avahi-core/publish.h>

#include <QByteArray>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <thread>

using namespace qrn;
using namespace qrntest;

namespace {

constexpr const char* kType = "_qrn-smoke._udp";

// One IPv4 service on lo, published by a server of its own on its own thread.
class CLoopbackPublisher {
public:
    CLoopbackPublisher()
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~CLoopbackPublisher()
    {
        m_poll.Quit();
        m_thread.join();
    }
    bool Established() const { return m_established; }
    // Withdraws the service; it says goodbye on the network.
    void Withdraw()
    {
        m_withdraw = true;
        m_poll.Wakeup();
    }

private:
    void Run()
    {
        AvahiServerConfig config;
        avahi_server_config_init(&config);
        config.host_name = avahi_strdup("qrn-smoke-publisher");
        config.use_ipv6 = 0;
        // The engine's server has lo's address records already; this one adds
        // its host's name for the address without the reverse record.
        config.publish_addresses = 0;
        config.publish_hinfo = 0;
        config.publish_workstation = 0;
        config.enable_wide_area = 0;
        config.allow_interfaces = avahi_string_list_add(nullptr, "lo");
        int error = 0;
        m_server = avahi_server_new(m_poll.Api(), &config, &CLoopbackPublisher::OnServer, this, &error);
        avahi_server_config_free(&config);
        while (m_poll.Iterate() == 0) {
            if (m_withdraw && m_group) {
                avahi_s_entry_group_free(m_group);
                m_group = nullptr;
            }
        }
        if (m_group)
            avahi_s_entry_group_free(m_group);
        if (m_server)
            avahi_server_free(m_server);
    }
    static void OnServer(AvahiServer* server, AvahiServerState state, void* self)
    {
        auto* publisher = static_cast<CLoopbackPublisher*>(self);
        if (state != AVAHI_SERVER_RUNNING || publisher->m_group)
            return;
        publisher->m_group = avahi_s_entry_group_new(server, &CLoopbackPublisher::OnGroup, self);
        AvahiAddress loopback{};
        avahi_address_parse("127.0.0.1", AVAHI_PROTO_INET, &loopback);
        avahi_server_add_address(server, publisher->m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
                                 AVAHI_PUBLISH_NO_REVERSE, "qrn-smoke-publisher.local", &loopback);
        avahi_server_add_service(server, publisher->m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0),
                                 "smoke", kType, nullptr, nullptr, 4999, "k=v", nullptr);
        avahi_s_entry_group_commit(publisher->m_group);
    }
    static void OnGroup(AvahiServer*, AvahiSEntryGroup*, AvahiEntryGroupState state, void* self)
    {
        if (state == AVAHI_ENTRY_GROUP_ESTABLISHED)
            static_cast<CLoopbackPublisher*>(self)->m_established = true;
    }

    CEnginePoll m_poll;
    std::thread m_thread;
    AvahiServer* m_server = nullptr;    // its thread's
    AvahiSEntryGroup* m_group = nullptr; // its thread's
    std::atomic<bool> m_established{false};
    std::atomic<bool> m_withdraw{false};
};

class LoopbackSmokeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedBus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/qrn-no-bus", 1);
    }
    void TearDown() override
    {
        if (m_engine)
            m_engine->RemoveSink(&m_events);
        m_engine.reset();
        if (m_savedBus.isNull())
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        else
            setenv("DBUS_SYSTEM_BUS_ADDRESS", m_savedBus.constData(), 1);
    }

    QByteArray m_savedBus;
    CEventRecorder m_events;
    std::unique_ptr<CQrnDiscovery> m_engine;
};

TEST_F(LoopbackSmokeTest, TheEnginesOwnServerFindsResolvesAndLosesAnIPv4RecordOnLo)
{
    EngineOptions options;
    options.routes.allowInterfaces = {"lo"};
    options.makeBackend = [routes = options.routes](const AvahiPoll* poll, mdns::IBackendListener* listener) {
        return mdns::CreateEmbeddedBackend(poll, listener, routes);
    };
    m_engine = std::make_unique<CQrnDiscovery>(options);
    m_engine->AddSink(&m_events);
    ASSERT_TRUE(m_engine->StartServer());
    ASSERT_TRUE(m_engine->AddServiceType(kType));
    // The add does not wait for the engine's thread, which makes the route.
    ASSERT_TRUE(WaitUntil([&] { return m_engine->RouteName() == "embedded"; })) << m_engine->RouteName();

    CLoopbackPublisher publisher;
    std::vector<std::string> seen;
    const auto saw = [&](const std::string& event) {
        return WaitUntil([&] {
            for (const std::string& e : m_events.Take())
                seen.push_back(e);
            return std::find(seen.begin(), seen.end(), event) != seen.end();
        });
    };
    ASSERT_TRUE(saw("location-resolved _qrn-smoke._udp smoke 1:0")) << ::testing::PrintToString(seen);
    CQrnDiscoveryDevice* found = nullptr;
    ASSERT_TRUE(m_engine->FindDevice(kType, "smoke", &found));
    const auto device = CRef<CQrnDiscoveryDevice>::Adopt(found);
    CQrnDiscoveryDevice::CLocation location;
    ASSERT_TRUE(device->FindLocationByText("1:0", &location));
    EXPECT_TRUE(location.resolved);
    EXPECT_EQ(location.port, 4999);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, location.address, text, sizeof text);
    EXPECT_STREQ(text, "127.0.0.1");
    EXPECT_EQ(location.txt, "\"k=v\"");

    publisher.Withdraw();
    EXPECT_TRUE(saw("location-removed _qrn-smoke._udp smoke 1:0")) << ::testing::PrintToString(seen);
    EXPECT_TRUE(saw("removed _qrn-smoke._udp smoke")) << ::testing::PrintToString(seen);
}

} // namespace
