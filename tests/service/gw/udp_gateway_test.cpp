// Both clients over a real UDP transport against the simulated logger's
// network server on [::1], in real time.
#include "service/gw/msg_protocol.h"
#include "service/gw/rqv_protocol.h"
#include "service/gw/udp_transport.h"
#include "tests/service/gw/udp_test_peer.h"
#include "tests/simlogger/sim_net_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

using namespace qrn::gw;

// The connecting UDP transport as a gateway transport, the way a client
// reaches a gateway across the network.
class UdpGatewayTransport : public ITransport {
public:
    explicit UdpGatewayTransport(std::uint16_t port) { *m_udp.GetAddress() = qrntest::Loopback6(port); }

    bool Release() override { return true; }
    bool Open() override { return m_udp.Open(); }
    bool Close() override { return m_udp.Close(); }
    bool Read(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count) override
    {
        return m_udp.Read(buffer, capacity, count);
    }
    bool Write(const std::uint8_t* data, std::uint32_t length) override { return m_udp.Write(data, length); }
    bool ReadFrom(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                  qrn::CQrnDiscoveryDeviceAddress& source) override
    {
        return m_udp.ReadFrom(buffer, capacity, count, source);
    }
    bool WriteTo(const std::uint8_t* data, std::uint32_t length,
                 const qrn::CQrnDiscoveryDeviceAddress& destination) override
    {
        return m_udp.WriteTo(data, length, destination);
    }
    int GetReadEvent() override { return m_udp.GetDataEvent(); }

private:
    qrn::CUDPTransport m_udp;
};

simlogger::SimLoggerOptions Gateway()
{
    simlogger::SimLoggerOptions options;
    options.gatewayVersion = 4;
    options.messageMaskFreesBits = true;
    return options;
}

TEST(UdpGatewayTest, MessageModeClientHearsTheBus)
{
    simlogger::SimNetServer server(Gateway());
    server.WithLogger([](simlogger::SimLogger& logger) {
        logger.QueueCanMessage(1, 0x9CF80042u, {7, 6, 5});
        return 0;
    });
    CMsgProtocol client(std::make_shared<UdpGatewayTransport>(server.UdpPort()));
    ASSERT_EQ(client.Open(0x1CF80000u, 0xFFFF, 1, 1024, 1024, 2, 0, false, true, 5), 0);
    CCanRecord records[60] = {};
    std::uint32_t count = 0;
    EXPECT_EQ(client.Receive(records, 60, 0, &count), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(std::uint32_t{records[0].identifier}, 0x9CF80042u);
    EXPECT_EQ(records[0].length, 3);
    EXPECT_EQ(records[0].data[0], 7);
    EXPECT_EQ(client.Close(), 0);
    EXPECT_EQ(server.WithLogger([](simlogger::SimLogger& logger) { return logger.OpenHandles(); }), 0);
}

TEST(UdpGatewayTest, MemoryModeClientWritesAndReadsBack)
{
    simlogger::SimNetServer server(Gateway());
    const int device = server.WithLogger([](simlogger::SimLogger& logger) {
        return logger.AddCanDevice(simlogger::SimCanDevice{});
    });
    CRQVProtocol client(std::make_shared<UdpGatewayTransport>(server.UdpPort()));
    ASSERT_EQ(client.Open(0x280, 0x200, 1, 1024, 1024, 2, 1, false, 5), 0);
    std::vector<std::uint8_t> source(5000);
    std::iota(source.begin(), source.end(), std::uint8_t(11));
    std::uint32_t written = 0;
    EXPECT_EQ(client.Write(source.data(), 5000, simlogger::kAreaLogging, 64, &written, nullptr), 0);
    EXPECT_EQ(written, 5000u);
    std::vector<std::uint8_t> back(5000);
    EXPECT_EQ(client.Read(back.data(), 5000, simlogger::kAreaLogging, 64, nullptr, nullptr), 0);
    EXPECT_EQ(back, source);
    const auto stored = server.WithLogger([device](simlogger::SimLogger& logger) {
        const auto& area = logger.CanDevice(device).areas[simlogger::kAreaLogging];
        return std::vector<std::uint8_t>(area.begin() + 64, area.begin() + 64 + 5000);
    });
    EXPECT_EQ(stored, source);
    EXPECT_EQ(client.Close(), 0);
}

} // namespace
