/*
 * Checks what CreateSlaveConfigSender builds from a slot's bytes, how a sender takes its identity
 * from discovery, how a GEX send behaves on the wire and which limits OpenGatewayToCAN settles on.
 * The outcome for a slot also depends on the process-wide DisplayModuleMode, which the tests set
 * for a scope. GexSend runs a send against the simulated logger and judges it by the recorded
 * requests and the device's memory.
 */
#include "comms/commsexception.h"
#include "comms/gateway_to_can_comms_protocol.h"
#include "device/hardware_types.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/fake_discovery.h"
#include "tests/simlogger/sim_net_server.h"
#include "tests/simlogger/sim_peripherals.h"
#include "tests/support/scripted_prompts.h"
#include "tests/workflow/transfer_test_support.h"
#include "config/document/config_image.h"
#include "workflow/slave_config_senders.h"
#include "workflow/slave_records.h"
#include "workflow/transfer_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using transfertest::Bytes;
using transfertest::ConnectedLogger;

// One slave slot of its own, as the slave block holds it.
struct Slot {
    // The vector's initialiser runs before this body, so the writes land in a full-size zeroed
    // slot. Values are narrowed to 16 bits, which keeps a bus of -1 as FF FF.
    Slot(int hardwareType, int canBus, int serial = 417)
    {
        WriteImageInt16(bytes.data(), slave_block::kSlotHardwareType, static_cast<std::int16_t>(hardwareType));
        WriteImageInt16(bytes.data(), slave_block::kSlotSerialNumber, static_cast<std::int16_t>(serial));
        WriteImageInt16(bytes.data(), slave_block::kSlotCanBus, static_cast<std::int16_t>(canBus));
    }
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(slave_block::kSlotBytes, 0);
};

// Sets the process-wide mode for one scope. The old value is saved before the body overwrites it
// and comes back on every way out, including the return of a failed ASSERT.
struct DisplayModuleOption {
    explicit DisplayModuleOption(bool on) : saved(DisplayModuleMode) { DisplayModuleMode = on; }
    ~DisplayModuleOption() { DisplayModuleMode = saved; }
    bool saved;
};

TEST(SlaveSenderFactory, WhichSlotGetsWhichSender)
{
    enum Kind { None, Local, Gex, Zgex, Rqv2, Nqv, Rqv3, R480, Hqv3, Bky, Nqv3, R420 };
    struct Case {
        int hardwareType;
        int canBus;
        bool displayModule;
        Kind kind;
        int capabilities;
    };
    // Types 4 and 6 give the local sender on bus -1 and none on the other buses tried. Types 3 and
    // 10 appear twice because the display-module mode alone changes their class: type 3 is Rqv3
    // with it off, R480 with it on.
    const Case cases[] = {
        {11, 0, false, None, 0},     {-1, 0, false, None, 0},    {4, -1, false, Local, 0x08},
        {6, -1, false, Local, 0x08}, {4, 2, false, None, 0},     {5, 1, false, None, 0},
        {6, 0, false, None, 0},      {1, 1, false, Gex, 0x13},   {7, 1, false, Zgex, 0x13},
        {0, 1, false, Rqv2, 0x15},   {2, 1, false, Nqv, 0x15},   {3, 1, false, Rqv3, 0x15},
        {3, 1, true, R480, 0x15},    {8, 1, false, Hqv3, 0x15},  {9, 1, false, Bky, 0x15},
        {10, 1, false, Nqv3, 0x15},  {10, 1, true, R420, 0x15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.hardwareType << " bus " << c.canBus << " dm "
                                        << c.displayModule);
        DisplayModuleOption option(c.displayModule);
        Slot slot(c.hardwareType, c.canBus);
        const auto sender = CreateSlaveConfigSender(slot.bytes.data());
        if (c.kind == None) {
            EXPECT_EQ(sender, nullptr);
            continue;
        }
        ASSERT_NE(sender, nullptr);
        EXPECT_EQ(sender->GetCapabilities(), c.capabilities);
        CGEXNETConfigSender* s = sender.get();
        // A dynamic_cast also succeeds for a class derived from the one asked for, so the Rqv3 and
        // Nqv3 rows rule out R480 and R420 as well.
        const bool right = (c.kind == Local && dynamic_cast<CLocalSlaveConfigSender*>(s))
            || (c.kind == Gex && dynamic_cast<CGEXNETGEXConfigSender*>(s))
            || (c.kind == Zgex && dynamic_cast<CGEXNETZGEXConfigSender*>(s))
            || (c.kind == Rqv2 && dynamic_cast<CGEXNETRQV2ConfigSender*>(s))
            || (c.kind == Nqv && dynamic_cast<CGEXNETNQVConfigSender*>(s))
            || (c.kind == Rqv3 && dynamic_cast<CGEXNETRQV3ConfigSender*>(s) && !dynamic_cast<CGEXNETR480ConfigSender*>(s))
            || (c.kind == R480 && dynamic_cast<CGEXNETR480ConfigSender*>(s))
            || (c.kind == Hqv3 && dynamic_cast<CGEXNETHQV3ConfigSender*>(s))
            || (c.kind == Bky && dynamic_cast<CGEXNETBKYConfigSender*>(s))
            || (c.kind == Nqv3 && dynamic_cast<CGEXNETNQV3ConfigSender*>(s) && !dynamic_cast<CGEXNETR420ConfigSender*>(s))
            || (c.kind == R420 && dynamic_cast<CGEXNETR420ConfigSender*>(s));
        EXPECT_TRUE(right);
        EXPECT_EQ(s->IsRemote(), c.kind != Local);
        EXPECT_EQ(s->IsIdentified(), c.kind == Local);
    }
}

TEST(SlaveSender, IdentityFromDiscovery)
{
    DisplayModuleOption option(true);
    Slot slot(3, 1, 1234);
    const auto sender = CreateSlaveConfigSender(slot.bytes.data());
    ASSERT_NE(sender, nullptr);
    // In display-module mode the RQV3 is heard as an R480.
    EXPECT_TRUE(sender->MatchesDevice(CDeviceDiscoveryMessage(35, 1234, 1, 1, 0x280, 0x200, 0)));
    // Type and serial must both agree: type 18 with the right serial is refused, and so is type 35
    // with serial 1235.
    EXPECT_FALSE(sender->MatchesDevice(CDeviceDiscoveryMessage(18, 1234, 1, 1, 0x280, 0x200, 0)));
    EXPECT_FALSE(sender->MatchesDevice(CDeviceDiscoveryMessage(35, 1235, 1, 1, 0x280, 0x200, 0)));
    // Holding a message is not enough: with 0 in place of 0x280 the sender stays unidentified. The
    // state follows the latest message, and null takes it away again.
    sender->SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(35, 1234, 1, 1, 0, 0x200, 0));
    EXPECT_FALSE(sender->IsIdentified());
    sender->SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(35, 1234, 1, 1, 0x280, 0x200, 0));
    EXPECT_TRUE(sender->IsIdentified());
    sender->SetDiscoveryMessage(nullptr);
    EXPECT_FALSE(sender->IsIdentified());
}

// A GEX on bus 1 behind the USB-to-CAN interface, as discovery found it.
struct GexSend : ::testing::Test {
    // Serial 417 is the same in the device, the slot and the discovery message. The name is set
    // because the abort message quotes it. Clearing the requests last leaves the log with what the
    // test's own send causes.
    void Add(std::uint16_t version)
    {
        connected.logger.AddCanDevice(simlogger::SimGex(1, 417, version));
        sender = CreateSlaveConfigSender(slot.bytes.data());
        ASSERT_NE(sender, nullptr);
        sender->SetName("GEX 417");
        sender->SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(12, 417, 1, 1, 0x280, 0x200, 0));
        connected.logger.ClearRequests();
    }
    int ErasesOf(int area) const
    {
        int count = 0;
        for (const auto& r : connected.logger.Requests())
            count += r.command == 5 && r.area == area;
        return count;
    }

    kvrtest::QuietReporter reporter;
    ConnectedLogger connected;
    Slot slot{1, 1, 417};
    // Declared last, so it is destroyed before the simulated logger it talks to.
    std::unique_ptr<CGEXNETConfigSender> sender;
};

TEST_F(GexSend, BlockGoesInWritesOfAtMost512Bytes)
{
    Add(125);
    std::vector<std::uint8_t> block;
    ASSERT_TRUE(sender->Send(&block));
    // A smaller block would leave the split untested; 513 bytes already need two writes. The area
    // is still erased just once.
    ASSERT_GT(block.size(), 512u);
    EXPECT_EQ(ErasesOf(10), 1);
    int writes = 0;
    for (const auto& r : connected.logger.Requests()) {
        if (r.command == 3 && r.area == 10) {
            ++writes;
            EXPECT_LE(r.length, 512u);
        }
    }
    EXPECT_GE(writes, 2);
    // A GEX is always moved to the gateway's own address for the send.
    EXPECT_TRUE(std::any_of(connected.logger.Requests().begin(), connected.logger.Requests().end(),
                            [](const auto& r) { return r.command == 11; }));
    const Bytes& area = connected.logger.CanDevice(1).areas[10];
    // The device holds each pair of bytes swapped: block[0] is found at area[1] and block[1] at
    // area[0].
    for (std::size_t i = 0; i < block.size(); ++i)
        ASSERT_EQ(area[i ^ 1u], block[i]) << i;
}

TEST_F(GexSend, UnknownFormatVersionFailsBeforeAnyErase)
{
    Add(130);
    // Starts with one byte, so that finding it empty proves the failed send cleared it.
    std::vector<std::uint8_t> block{1};
    EXPECT_FALSE(sender->Send(&block));
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(ErasesOf(10), 0);
    // A read of area 9 shows that the send reached the device; without it, zero erases could just
    // mean that nothing was sent.
    bool headerRead = false;
    for (const auto& r : connected.logger.Requests())
        headerRead = headerRead || (r.command == 4 && r.area == 9);
    EXPECT_TRUE(headerRead);
}

TEST_F(GexSend, SlaveInItsLoaderAbortsTheSend)
{
    Add(125);
    auto& text = connected.logger.CanDevice(1).areas[MemoryArea::Identification];
    const std::string loader = "GEX LOADER V1";
    std::fill(text.begin(), text.end(), 0);
    std::copy(loader.begin(), loader.end(), text.begin());
    try {
        sender->Send(nullptr);
        // Reached when Send returns normally, so a plain false does not satisfy this test.
        FAIL() << "sent";
    } catch (const EAbort& e) {
        EXPECT_STREQ(e.what(), "The firmware for the device GEX 417 is incorrect");
    }
    EXPECT_EQ(ErasesOf(10), 0);
}

TEST(SlaveGatewayLimits, PublishedSetSizeCapsTheWriteBlock)
{
    kvrtest::QuietReporter reporter;
    kvrtest::FakeDiscovery discovery;
    simlogger::SimNetServer server;
    server.WithLogger([](simlogger::SimLogger& logger) { return logger.AddCanDevice(simlogger::SimXqvSlave(1, 1234)); });
    CEthernetDevice slave = kvrtest::Ipv4Device("127.0.0.1", 9, "1234");
    slave.serviceType = "_quarn-gw-can._udp";
    slave.properties["gw_set"] = "256";
    discovery.devices = {kvrtest::Ipv4Device("127.0.0.1", server.TcpPort()), slave};
    kvrtest::InstalledConnections connections;
    auto ip = std::make_unique<CIPDeviceConnectionInfo>();
    ip->SetSerialNumber(4321);
    connections.Use(std::move(ip));
    // Asks for 1024 while the slave publishes 256: the smaller value becomes the write block, and
    // the read block stays at 1024.
    const auto rqv3 = CGEXNETConfigSender::OpenGatewayToCAN(0x280, 0x200, 1, 1, 18, 1234, 1024, false);
    ASSERT_NE(rqv3, nullptr);
    EXPECT_EQ(rqv3->GetMaxWriteBlockSize(), 256);
    EXPECT_EQ(rqv3->GetMaxOutstanding(), 1);
    EXPECT_EQ(rqv3->GetMaxReadBlockSize(), 1024);
    // A GEX's own limit stays below the published one.
    const auto gex = CGEXNETConfigSender::OpenGatewayToCAN(0x280, 0x200, 1, 1, 12, 1234, 512, false);
    EXPECT_EQ(gex->GetMaxWriteBlockSize(), 256);
    // The discovery list holds a copy, so the changed entry has to be assigned into it again. With
    // 2048 published and 512 asked for, the smaller value, 512, applies.
    slave.properties["gw_set"] = "2048";
    discovery.devices[1] = slave;
    const auto wide = CGEXNETConfigSender::OpenGatewayToCAN(0x280, 0x200, 1, 1, 12, 1234, 512, false);
    EXPECT_EQ(wide->GetMaxWriteBlockSize(), 512);
}

TEST(SlaveGatewayLimits, NoUsableConnection)
{
    // No connection is put in place with Use, so opening the gateway has to throw rather than
    // return null.
    kvrtest::InstalledConnections connections;
    try {
        CGEXNETConfigSender::OpenGatewayToCAN(0x280, 0x200, 1, 1, 12, 417, 512, false);
        FAIL() << "opened";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Text(), "No connection type or invalid connection type is active.");
    }
}

} // namespace
