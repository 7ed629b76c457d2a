/*
 * Checks the frame layer of the gateway protocols byte by byte, over a driver that serves queued
 * bytes and keeps what was written. A test queues the device's reply before it makes the call,
 * then looks at the result, the bytes sent, the in-sync flag and the state. Opening uses sequence
 * number 0xAA, so scripted replies after it start from 0xAB or are built from the current number.
 * The last test needs no stream: it feeds status bytes straight to the local and CAN transports
 * and compares their texts, codes and retry rules.
 */
#include "comms/can_gateway_comms_protocol.h"
#include "comms/commsexception.h"
#include "comms/gateway_to_local_comms_protocol.h"

#include "tests/comms/scripted_driver.h"
#include "tests/simlogger/sim_frame_codec.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace {

using simlogger::Bytes;
using simlogger::EncodeFrame;

// The first byte is the header's length, itself included: 5 here. The last one is the status,
// where 0 grants the handle and 1 means that none is free.
Bytes OpenReply(std::uint8_t handle, std::uint8_t status = 0)
{
    return EncodeFrame({5, 0x10, handle, 0xAA, status});
}

// A local transport over a scripted byte stream.
struct FramesTest : ::testing::Test {
    // Declared before the protocol, whose initialiser uses it, as members are set up in the order
    // of declaration. The fixture keeps the pointer to script the stream and does not delete it.
    kvrtest::ScriptedDriver* driver = new kvrtest::ScriptedDriver;
    CGatewayToLocalCommsProtocol protocol{driver, 3};

    // Stops at GWS_HAVE_HANDLE; OpenWithHandleReset goes on to GWS_HANDLE_CONFIGURED. The reply
    // has to be queued first, since the call reads it before returning.
    void Connect()
    {
        driver->Queue(OpenReply(3));
        protocol.Connect(false);
        ASSERT_EQ(protocol.GetState(), GWS_HAVE_HANDLE);
    }
};

TEST_F(FramesTest, OpenRequestBytesAndSequenceNumbers)
{
    Connect();
    ASSERT_EQ(driver->Written.size(), 1u);
    // Three bytes of preamble, five of header and two of checksum. Byte 5 of the frame is the
    // handle field, 0 in a plain open, and byte 6 the sequence number.
    EXPECT_EQ(driver->Written[0], (Bytes{0x80, 0x81, 0x86, 0x05, 0x00, 0x00, 0xAA, 0x00, 0xC0, 0xEE}));
    EXPECT_EQ(driver->Flushes, 1);
    EXPECT_EQ(protocol.GetHandle(), 3);
    EXPECT_EQ(protocol.GetSequence(), 0xAA);
    EXPECT_EQ(protocol.NextSequence(), 0xAB);
    // Runs the 8-bit number up to its last value, so that the next step has to wrap to 0.
    while (protocol.GetSequence() != 0xFF)
        protocol.NextSequence();
    EXPECT_EQ(protocol.NextSequence(), 0x00);
    // The extra time-out of the open is gone again.
    EXPECT_EQ(driver->GetExtraTimeout(), 0);
}

TEST_F(FramesTest, ResetOpenAsksTheGatewayToDropItsHandles)
{
    driver->Queue(OpenReply(1));
    protocol.Connect(true);
    // The reset is asked for in the handle field, which a plain open leaves at 0.
    EXPECT_EQ(driver->Written[0][5], GW_HEADER_HANDLE_RESET);
}

// Bytes before the reply's preamble, as a stream may hold them.
TEST_F(FramesTest, Resynchronisation)
{
    Connect();
    // Builds the reply from the number at the time of the call, so it must be called just before
    // the query it answers. Replies made one after the other carry the same number and differ only
    // in the gateway version, which tells which of them was read.
    const auto version = [this](std::uint8_t gateway) {
        return EncodeFrame({7, 0x1F, 3, static_cast<std::uint8_t>(protocol.GetSequence() + 1), 0, gateway, 1});
    };
    const struct {
        const char* name;
        Bytes before;
        int gatewayRead;
    } cases[] = {
        {"one stray byte is skipped", {0x00}, 4},
        {"junk without 0x80 is skipped", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}, 4},
        // The preamble at position 1 goes with the bytes held: the first
        // reply is lost and the next one read.
        {"80 80 81 86 drops everything held", {0x80}, 5},
    };
    for (const auto& c : cases) {
        // Where the first reply is accepted, the second stays in the stream and must go before the
        // next case.
        driver->Incoming.clear();
        driver->Queue(c.before);
        driver->Queue(version(4));
        driver->Queue(version(5));
        std::uint8_t result[3] = {};
        EXPECT_TRUE(protocol.QueryVersion(result)) << c.name;
        EXPECT_EQ(result[1], c.gatewayRead) << c.name;
        EXPECT_EQ(result[2], 1) << c.name;
        EXPECT_TRUE(protocol.IsInSync()) << c.name;
    }
}

TEST_F(FramesTest, BadHeaderCrcClearsInSyncAndSilenceKeepsIt)
{
    Connect();
    Bytes broken = EncodeFrame({7, 0x1F, 3, 0xAB, 0, 4, 1});
    // Three bytes of preamble and seven of header put the first checksum byte at index 10, so the
    // header itself stays intact.
    broken[10] ^= 0xFF;
    driver->Queue(broken);
    std::uint8_t version[3];
    try {
        protocol.QueryVersion(version);
        FAIL() << "accepted";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Kind(), 2);
        EXPECT_EQ(e.Code(), 14);
        EXPECT_EQ(e.Text(), "Could not query Gateway version Checksum failed reading packet header on device Scripted");
    }
    EXPECT_FALSE(protocol.IsInSync());
    EXPECT_TRUE(driver->Incoming.empty());

    // Nothing at all: the flag stays as it was, here clear, then set.
    for (const bool before : {false, true}) {
        // The first pass uses the flag as the bad checksum left it, clear. The second gets a good
        // reply first, which sets the flag again.
        if (before) {
            driver->Queue(EncodeFrame({7, 0x1F, 3, 0xAC, 0, 4, 1}));
            ASSERT_TRUE(protocol.QueryVersion(version));
        }
        try {
            protocol.QueryVersion(version);
            FAIL() << "no time-out";
        } catch (const CGatewayCommsException& e) {
            EXPECT_EQ(e.Code(), 12);
            EXPECT_EQ(e.Text(), "Could not query Gateway version Timeout reading packet header on device Scripted");
        }
        EXPECT_EQ(protocol.IsInSync(), before);
    }
}

TEST_F(FramesTest, HeaderStreamFailures)
{
    Connect();
    const struct {
        const char* name;
        Bytes stream;
        int code;
    } cases[] = {
        {"partial header", {0x80, 0x81, 0x86, 7, 0x1F}, 13},
        {"a request from the device", EncodeFrame({7, 0x0F, 3, 0xAB, 0, 4, 1}), 7},
        {"another PHY", EncodeFrame({7, 0x3F, 3, 0xAB, 0, 4, 1}), 8},
        {"header cut after its length", Bytes{0x80, 0x81, 0x86, 40, 0x1F, 3, 0xAB, 0, 4, 1, 2, 3}, 13},
    };
    for (const auto& c : cases) {
        driver->Incoming.clear();
        driver->Queue(c.stream);
        std::uint8_t version[3];
        try {
            protocol.QueryVersion(version);
            ADD_FAILURE() << c.name << " accepted";
        } catch (const CGatewayCommsException& e) {
            EXPECT_EQ(e.Code(), c.code) << c.name;
        }
    }
    // Ten frames' worth of bytes without a preamble.
    driver->Incoming.clear();
    // That is 10 * 1286 + 100 = 12960 bytes, none of them the 0x80 that starts a preamble. The
    // search gives up with code 11 and does not go on until a time-out, which would be code 12.
    driver->Queue(Bytes(10 * (1024 + 262) + 100, 0x55));
    std::uint8_t version[3];
    try {
        protocol.QueryVersion(version);
        FAIL() << "accepted";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Code(), 11);
    }
}

TEST_F(FramesTest, LongerHeaderThanExpectedIsNoAck)
{
    Connect();
    driver->Queue(EncodeFrame({9, 0x1F, 3, 0xAB, 0, 4, 1, 0, 0}));
    std::uint8_t version[3] = {1, 1, 1};
    // A well-formed header of 9 bytes where 7 are expected is a refusal, not a broken stream: the
    // call returns false without throwing and the stream stays in sync.
    EXPECT_FALSE(protocol.QueryVersion(version));
    EXPECT_TRUE(protocol.IsInSync());
}

TEST_F(FramesTest, RequireVersionComparesEachByte)
{
    Connect();
    const struct {
        int gateway, phy, major, minor;
        // 4.0 fails against 4.1 on the second number alone, and 2.9 fails against 3.0 because a
        // high second number does not make up for a low first one.
        bool passes;
    } cases[] = {{3, 0, 3, 0, true}, {4, 0, 4, 1, false}, {4, 1, 3, 1, true}, {2, 9, 3, 0, false}};
    for (const auto& c : cases) {
        driver->Queue(EncodeFrame({7, 0x1F, 3, static_cast<std::uint8_t>(protocol.GetSequence() + 1), 0,
                                   static_cast<std::uint8_t>(c.gateway), static_cast<std::uint8_t>(c.phy)}));
        try {
            protocol.RequireVersion(c.major, c.minor);
            EXPECT_TRUE(c.passes) << c.gateway << "." << c.phy;
        } catch (const CGatewayCommsException& e) {
            EXPECT_FALSE(c.passes) << c.gateway << "." << c.phy;
            EXPECT_EQ(e.Code(), 2);
            EXPECT_EQ(e.Text(), "The Gateway Device needs to be updated");
        }
    }
}

TEST_F(FramesTest, DeclinedHandleResetReachesTheCaller)
{
    driver->Queue(OpenReply(0, 1));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    try {
        protocol.OpenWithHandleReset(false, 0, 0);
        FAIL() << "opened";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Kind(), 6);
        EXPECT_EQ(e.Code(), 1);
        EXPECT_EQ(e.Text(), "Could not connect to Gateway - No Gateway handles available");
    }
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("No Handles Available"));
    // The second button is the default, so pressing Enter at the warning declines the reset.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    // Declining also closes the driver, so a later open starts from the beginning.
    EXPECT_FALSE(driver->IsOpen());
    EXPECT_EQ(protocol.GetState(), GWS_NO_HANDLE);
}

TEST_F(FramesTest, AcceptedOrAutomaticHandleResetOpensWithReset)
{
    for (const bool automatic : {false, true}) {
        driver->Written.clear();
        // Both replies are queued up front: the first open is refused for want of a handle, the
        // second, sent with the reset, is granted handle 1.
        driver->Queue(OpenReply(0, 1));
        driver->Queue(OpenReply(1));
        kvrtest::ScriptedPrompts prompts;
        if (!automatic)
            prompts.Then(IDYES);
        protocol.OpenWithHandleReset(automatic, 0, 0);
        EXPECT_EQ(protocol.GetState(), GWS_HANDLE_CONFIGURED);
        ASSERT_EQ(driver->Written.size(), 2u);
        EXPECT_EQ(driver->Written[0][5], 0);
        EXPECT_EQ(driver->Written[1][5], GW_HEADER_HANDLE_RESET);
        // The automatic reset must not ask, so no answer is scripted for it.
        EXPECT_EQ(prompts.Asked().size(), automatic ? 0u : 1u);
        // Built only now because the number it carries depends on the frames sent so far. Closing
        // the handle lets the next round open again on the same protocol object.
        driver->Queue(EncodeFrame({5, 0x11, 1, static_cast<std::uint8_t>(protocol.GetSequence() + 1), 0}));
        protocol.GWCloseHandle();
        EXPECT_EQ(protocol.GetState(), GWS_NO_HANDLE);
    }
}

// The CAN base with its handle left unconfigured.
class CanProtocol : public CCANGatewayCommsProtocol {
public:
    using CCANGatewayCommsProtocol::CCANGatewayCommsProtocol;
    // Stubs that send nothing: the test below uses only statuses, mode and traits, which need no
    // open handle.
    bool OpenHandle(unsigned, unsigned) override { return false; }
    void ConfigureHandle() override {}
};

TEST(GatewayStatuses, TextsOfTheLocalAndCanTransports)
{
    CGatewayToLocalCommsProtocol local(new kvrtest::ScriptedDriver, 3);
    CanProtocol can(1, 0, new kvrtest::ScriptedDriver, 0, 7);
    // Gives the code and text of the exception raised for a status, which is byte 4 of the header.
    // The "CAN:" prefix shows that a CANException was thrown. If nothing is thrown the result is
    // -1 with no text, which matches no row of the table.
    const auto raise = [](CGatewayCommsProtocol& protocol, int status) -> std::pair<int, std::string> {
        const std::uint8_t header[5] = {5, 0x13, 1, 1, static_cast<std::uint8_t>(status)};
        try {
            protocol.ThrowResponseError("ctx", header);
        } catch (const CANException& e) {
            return {e.Code(), "CAN:" + e.Text()};
        } catch (const CGatewayCommsException& e) {
            EXPECT_EQ(e.Kind(), 6);
            return {e.Code(), e.Text()};
        }
        return {-1, ""};
    };
    // The same status can differ by transport: 64 is the end of memory locally but an address type
    // mismatch over CAN. Some CAN statuses are moved to the upper half of the code: 71 gives 71 *
    // 65536 + 0x10000000 = 0x10470000. From 0x80 on, the listed ones count up from 0xE00000FF, so
    // 0x81 gives 0xE0000100.
    const struct {
        bool local;
        int status;
        int code;
        std::string text;
    } cases[] = {
        {true, 1, 1, "ctx No Gateway handles available"},
        {true, 38, 38, "ctx Response bit set by PC"},
        {true, 5, 5, "ctx Unknown protocol error"},
        {true, 64, 64, "ctx Past end of memory, or sector size mismatch"},
        {true, 68, 68, "ctx Memory set failed"},
        {true, 69, 69, "ctx PHY error, could not execute CMD"},
        {true, 200, 200, "ctx Remote device error"},
        {false, 71, 71 * 65536 + 0x10000000, "ctx CAN Bus Error"},
        {false, 64, 64 * 65536, "ctx CAN Address type mismatch"},
        {false, 72, 72, "ctx PHY error, could not execute CMD"},
        {false, 0x80, static_cast<int>(0xE00000FFu), "CAN:" + DescribeCanError(0xE00000FF) + " (CAN Error on Gateway)"},
        {false, 0x81, static_cast<int>(0xE0000100u), "CAN:Invalid ready command (CAN Error on Gateway)"},
    };
    for (const auto& c : cases) {
        // The cast gives both branches of the conditional the same base type, so that it yields a
        // reference to the base.
        const auto [code, text] = raise(c.local ? static_cast<CGatewayCommsProtocol&>(local) : can, c.status);
        EXPECT_EQ(code, c.code) << c.status;
        EXPECT_EQ(text, c.text) << c.status;
    }
    // The last constructor argument is kept as the mode when it is 5, while 7 ends up as 0.
    EXPECT_EQ(can.GetCanMode(), 0);
    EXPECT_EQ(CanProtocol(1, 0, new kvrtest::ScriptedDriver, 0, 5).GetCanMode(), 5);
    const auto retryable = [](CGatewayCommsProtocol& protocol, int status) {
        const std::uint8_t header[5] = {7, 0x13, 1, 1, static_cast<std::uint8_t>(status)};
        return protocol.IsRetryableStatus(header);
    };
    // Over the local transport 128 and 255 are retried, while 127, just below, is not.
    for (const int status : {2, 3, 68, 128, 255})
        EXPECT_TRUE(retryable(local, status)) << status;
    for (const int status : {1, 35, 64, 69, 127})
        EXPECT_FALSE(retryable(local, status)) << status;
    // Status 35 is retried over CAN only. In turn 68 and 128, which the local transport retries,
    // are final here.
    for (const int status : {2, 3, 35, 133})
        EXPECT_TRUE(retryable(can, status)) << status;
    for (const int status : {64, 68, 128, 134})
        EXPECT_FALSE(retryable(can, status)) << status;
    EXPECT_EQ(local.GetDescription(), "Local Device via Scripted");
    EXPECT_EQ(local.GetTraits(), GW_TRAIT_RESTART_COMMAND | GW_TRAIT_ERASE_WITH_LENGTH | 2u);
    // Tests only that the three bits 0x100, 0x80 and 0x20 are set; other CAN traits may change
    // without failing this.
    EXPECT_EQ(can.GetTraits() & 0x1A0u, 0x1A0u);
}

} // namespace
