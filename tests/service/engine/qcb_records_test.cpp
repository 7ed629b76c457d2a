#include "service/engine/qcb_records.h"
#include "tests/service/engine/fake_backend.h"

#include <gtest/gtest.h>

#include <thread>

namespace qrntest {
namespace {

using qrn::mdns::kProtocolIPv6;
using qrn::mdns::kPublishNoCookie;

// What the fake route publishes: one line per service, "name|type|port|txt items".
class QCBRecordsTest : public FakeEngineTest {
protected:
    std::vector<std::string> Published()
    {
        std::vector<std::string> lines;
        OnEngine([&] {
            for (const auto* group : m_fake->groups) {
                for (std::size_t i = 0; i < group->services.size(); ++i) {
                    const auto& [interface, protocol, flags, name, type, port] = group->services[i];
                    EXPECT_EQ(interface, -1);
                    EXPECT_EQ(protocol, kProtocolIPv6);
                    EXPECT_EQ(flags, kPublishNoCookie);
                    std::string line = name + "|" + type + "|" + std::to_string(port);
                    for (const std::string& item : group->txts[i])
                        line += "|" + item;
                    lines.push_back(line);
                }
            }
            return true;
        });
        return lines;
    }
    // The report calls come from a thread of the manager, never the engine's.
    template <class F>
    auto FromManager(F&& call)
    {
        decltype(call()) result{};
        std::thread caller([&] { result = call(); });
        caller.join();
        return result;
    }
    qrn::CQrnQCBDiscoveryDevices& Sink() { return m_engine->GetQCBDevices(); }
};

TEST_F(QCBRecordsTest, DeviceRecordsCarryTheirNameTypeAndTxtInOrder)
{
    auto* first = FromManager([&] { return Sink().AddDeviceRecord(0, 5000, 0x0E, 1234, 3, 0x340, 0x2A0, 1); });
    auto* third = FromManager([&] { return Sink().AddDeviceRecord(4, 5001, 0x0E, 1234, 1, 0x10, 0x20, 3); });
    auto* odd = FromManager([&] { return Sink().AddDeviceRecord(9, 5002, 0x05, 7, 1, 0x10, 0x20, 1); });
    EXPECT_EQ(Published(),
              (std::vector<std::string>{
                  "0E:1234|_quarn-0E._udp|5000|txtvers=1|canif=0|cankbaud=1000|reqbase=0x340|resbase=0x2A0|comver=3|"
                  "gw_set=1024|gw_examine=1024|gw_overlap=2",
                  "0E:1234 #3|_quarn-0E._udp|5001|txtvers=1|canif=0|cankbaud=66|reqbase=0x10|resbase=0x20|comver=1|"
                  "gw_set=1024|gw_examine=1024|gw_overlap=2",
                  "05:7|_quarn-05._udp|5002|txtvers=1|canif=0|cankbaud=1000|reqbase=0x10|resbase=0x20|comver=1|"
                  "gw_set=1024|gw_examine=1024|gw_overlap=2"}));

    // New bases: the same service, new TXT data.
    FromManager([&] {
        Sink().UpdateRecord(first, 4, 0x350, 0x2B0);
        return 0;
    });
    const std::vector<std::string> updated = Published();
    EXPECT_EQ(updated.at(0), "0E:1234|_quarn-0E._udp|5000|txtvers=1|canif=0|cankbaud=1000|reqbase=0x350|"
                             "resbase=0x2B0|comver=4|gw_set=1024|gw_examine=1024|gw_overlap=2");
    FromManager([&] {
        Sink().UpdateRecord(nullptr, 1, 2, 3);
        Sink().RemoveRecord(nullptr);
        Sink().RemoveRecord(first);
        Sink().RemoveRecord(third);
        Sink().RemoveRecord(odd);
        return 0;
    });
    EXPECT_TRUE(Published().empty());
    EXPECT_EQ(Sink().Count(), 0u);
}

TEST_F(QCBRecordsTest, GatewayRecordsNameTheHostAndFitTheNameLimit)
{
    auto* gateway = FromManager([&] { return Sink().AddGatewayRecord(2, 6000, 1, "QCB USB-CAN"); });
    const std::string description(80, 'd');
    auto* longer = FromManager([&] { return Sink().AddGatewayRecord(0, 6001, 2, description); });
    const std::vector<std::string> published = Published();
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0], "0B::QCB USB-CAN 1 on fake-host|_quarn-gw-can._udp|6000|txtvers=1|canif=0|cankbaud=250|"
                            "gw_set=1024|gw_examine=256|gw_overlap=2");
    const std::string name = published[1].substr(0, published[1].find('|'));
    EXPECT_EQ(name.size(), 63u);
    EXPECT_EQ(name, "0B::" + std::string(63 - 4 - 15, 'd') + " 2 on fake-host");
    FromManager([&] {
        Sink().RemoveRecord(gateway);
        Sink().RemoveRecord(longer);
        return 0;
    });
}

TEST(QCBGatewayNameTest, ACutDescriptionEndsOnAWholeCharacter)
{
    // 30 two-byte characters: 60 bytes, of which fewer fit.
    std::string description;
    for (int i = 0; i < 30; ++i)
        description += "\xC3\xA9";
    const std::string name = qrn::GatewayInstanceName(description, 1, "host");
    EXPECT_LE(name.size(), 63u);
    EXPECT_EQ(name.substr(name.size() - 10), " 1 on host");
    const std::string kept = name.substr(4, name.size() - 14);
    EXPECT_EQ(kept.size() % 2, 0u);
    EXPECT_EQ(kept, description.substr(0, kept.size()));
    EXPECT_GE(kept.size(), 63u - 14 - 1);
}

TEST_F(QCBRecordsTest, ACollisionRenamesUntilTheNameDiffersAndTheNewNameStays)
{
    auto* record = FromManager([&] { return Sink().AddDeviceRecord(0, 5000, 0x0E, 1234, 1, 0x10, 0x20, 1); });
    OnEngine([&] {
        m_fake->groups.at(0)->handler->OnEntryGroupState(qrn::mdns::kGroupCollision);
        return true;
    });
    FromManager([&] {
        Sink().UpdateRecord(record, 1, 0x30, 0x40);
        return 0;
    });
    const std::vector<std::string> published = Published();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].substr(0, published[0].find('|')), "0E:1234 #2");
    // The server registers again: groups are reset, then everything is published anew.
    OnEngine([&] {
        m_fake->listener->OnServerState(qrn::mdns::ServerState::Registering);
        m_fake->listener->OnServerState(qrn::mdns::ServerState::Running);
        return true;
    });
    ASSERT_EQ(Published().size(), 1u);
    EXPECT_EQ(Published()[0].substr(0, Published()[0].find('|')), "0E:1234 #2");
    FromManager([&] {
        Sink().RemoveRecord(record);
        return 0;
    });
}

TEST_F(QCBRecordsTest, ANameThisHostHoldsAlreadyIsRenamedAtOnce)
{
    OnEngine([&] {
        m_fake->takenNames = {"0E:1234", "0E:1234 #2"};
        return true;
    });
    auto* record = FromManager([&] { return Sink().AddDeviceRecord(0, 5000, 0x0E, 1234, 1, 0x10, 0x20, 1); });
    const std::vector<std::string> published = Published();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].substr(0, published[0].find('|')), "0E:1234 #3");
    FromManager([&] {
        Sink().RemoveRecord(record);
        return 0;
    });
}

TEST(QCBRecordsNoServerTest, ARecordNeverPublishedIsRemovedWithoutError)
{
    qrn::EngineOptions options;
    options.makeBackend = [](const AvahiPoll*, qrn::mdns::IBackendListener*) {
        return std::unique_ptr<qrn::mdns::IBackend>();
    };
    qrn::CQrnDiscovery engine(std::move(options));
    ASSERT_TRUE(engine.StartServer());
    QCB::Manager::Record* record = nullptr;
    std::thread caller([&] {
        record = engine.GetQCBDevices().AddGatewayRecord(0, 1, 1, "QCB");
        engine.GetQCBDevices().RemoveRecord(record);
    });
    caller.join();
    EXPECT_NE(record, nullptr);
    EXPECT_EQ(engine.GetQCBDevices().Count(), 0u);
}

} // namespace
} // namespace qrntest
