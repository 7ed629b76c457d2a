// Both clients over a real UDP transport against the simulated logger's
// network server on [::1], in real time.
#include "service/gw/msg_protocol.h"
#include "service/gw/rqv_protocol.h"
#include "tests/service/gw/udp_client_transport.h"
#include "tests/simlogger/sim_net_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

using namespace qrn::gw;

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
        // Queued before the client exists, so the test needs no second thread to feed the bus.
        logger.QueueCanMessage(1, 0x9CF80042u, {7, 6, 5});
        return 0;
    });
    CMsgProtocol client(std::make_shared<qrntest::UdpClientTransport>(server.UdpPort()));
    // The set bits of the mask 0xFFFF are the ones left free. The queued identifier 0x9CF80042
    // differs from 0x1CF80000 in its low 16 bits, which the mask covers, and in the top bit, which
    // comes back set in the record.
    ASSERT_EQ(client.Open(0x1CF80000u, 0xFFFF, 1, 1024, 1024, 2, 0, false, true, 5), 0);
    CCanRecord records[60] = {};
    std::uint32_t count = 0;
    EXPECT_EQ(client.Receive(records, 60, 0, &count), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(std::uint32_t{records[0].identifier}, 0x9CF80042u);
    EXPECT_EQ(records[0].length, 3);
    EXPECT_EQ(records[0].data[0], 7);
    EXPECT_EQ(client.Close(), 0);
    // The count is taken on the logger's side, so it shows that the client's Close got across the
    // network and did not merely end locally.
    EXPECT_EQ(server.WithLogger([](simlogger::SimLogger& logger) { return logger.OpenHandles(); }), 0);
}

TEST(UdpGatewayTest, MemoryModeClientWritesAndReadsBack)
{
    simlogger::SimNetServer server(Gateway());
    const int device = server.WithLogger([](simlogger::SimLogger& logger) {
        return logger.AddCanDevice(simlogger::SimCanDevice{});
    });
    CRQVProtocol client(std::make_shared<qrntest::UdpClientTransport>(server.UdpPort()));
    ASSERT_EQ(client.Open(0x280, 0x200, 1, 1024, 1024, 2, 1, false, 5), 0);
    std::vector<std::uint8_t> source(5000);
    // Byte i is (11 + i) modulo 256: byte 244 is 255 and byte 245 is 0 again.
    std::iota(source.begin(), source.end(), std::uint8_t(11));
    std::uint32_t written = 0;
    EXPECT_EQ(client.Write(source.data(), 5000, simlogger::kAreaLogging, 64, &written, nullptr), 0);
    EXPECT_EQ(written, 5000u);
    std::vector<std::uint8_t> back(5000);
    EXPECT_EQ(client.Read(back.data(), 5000, simlogger::kAreaLogging, 64, nullptr, nullptr), 0);
    EXPECT_EQ(back, source);
    // Looks at the logger's own memory, because a wrong offset used alike by Write and Read would
    // still read back correctly. The bytes are copied out, so the comparison does not touch the
    // area outside WithLogger.
    const auto stored = server.WithLogger([device](simlogger::SimLogger& logger) {
        const auto& area = logger.CanDevice(device).areas[simlogger::kAreaLogging];
        return std::vector<std::uint8_t>(area.begin() + 64, area.begin() + 64 + 5000);
    });
    EXPECT_EQ(stored, source);
    EXPECT_EQ(client.Close(), 0);
}

} // namespace
