/*
 * Runs the gateway-to-CAN protocol against a scripted driver: a test queues the replies in the
 * order the protocol will ask for them, makes the call, then picks the written frames out of a log
 * by their command byte. Opening takes replies to commands 0 and 6, then a presence read with
 * command 4; a location with a serial number, once a rebase device type is set, puts a rebase
 * (command 11) before that read. A reply that is not queued acts as a device that stays silent.
 * Fixture and driver share the log, so frames can be examined after the protocol is gone.
 */
#include "comms/commsexception.h"
#include "comms/gateway_to_can_comms_protocol.h"

#include "tests/comms/can_gateway_script.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kvrtest::CanReply;
using kvrtest::Command;
using kvrtest::HeaderByte;
using kvrtest::PresentReply;
using simlogger::Bytes;

struct GatewayToCanTest : ::testing::Test {
    // The comms version decides what the protocol may do: in these tests 0 refuses a rebase, 1
    // allows it but erases without a length first, and 2 sends the erase length at once. A later
    // Make replaces the driver pointer, so replies must be queued after the call.
    std::unique_ptr<CGatewayToCANCommsProtocol> Make(std::vector<CDeviceLocation> locations, int commsVersion)
    {
        driver = new kvrtest::LoggedDriver(log);
        auto protocol = std::make_unique<CGatewayToCANCommsProtocol>(driver, locations, 1,
                                                                     static_cast<std::uint8_t>(commsVersion), 0);
        // Waits become no-ops, so the time-out tests do not sleep.
        protocol->SetPause([](int) {});
        return protocol;
    }
    // Returns copies in the order of sending, so a result stays valid when the log is cleared
    // afterwards.
    std::vector<Bytes> Sent(std::uint8_t command) const
    {
        std::vector<Bytes> found;
        for (const auto& frame : *log) {
            if (Command(frame) == command)
                found.push_back(frame);
        }
        return found;
    }
    static std::uint32_t Word(const Bytes& frame, int at)
    {
        // High byte first: 4A 00 00 00 gives 0x4A000000. Widening before the shift keeps a top
        // byte of 0x80 or more out of an int's sign bit.
        return (std::uint32_t(HeaderByte(frame, at)) << 24) | (std::uint32_t(HeaderByte(frame, at + 1)) << 16)
               | (std::uint32_t(HeaderByte(frame, at + 2)) << 8) | HeaderByte(frame, at + 3);
    }
    // Opens, rebasing the device at its first location to the rebase pair.
    std::unique_ptr<CGatewayToCANCommsProtocol> Rebased()
    {
        // A location is request identifier, response identifier and serial number. The serial
        // number, here 760, is what makes the opening rebase.
        auto protocol = Make({{0x280, 0x200, 760}}, 1);
        protocol->SetRebaseDeviceType(0x0E);
        driver->Queue(CanReply(0));
        driver->Queue(CanReply(6));
        driver->Queue(CanReply(11));
        driver->Queue(PresentReply());
        EXPECT_TRUE(protocol->OpenHandle(0, 0));
        return protocol;
    }

    std::shared_ptr<std::vector<Bytes>> log = std::make_shared<std::vector<Bytes>>();
    kvrtest::LoggedDriver* driver = nullptr; // owned by the protocol
};

TEST_F(GatewayToCanTest, ModeRequestAddressesTheDevice)
{
    // Serial number 0 means there is nothing to rebase, so no reply to command 11 is queued.
    auto protocol = Make({{0x280, 0x200, 0}}, 2);
    driver->Queue(CanReply(0));
    driver->Queue(CanReply(6));
    driver->Queue(PresentReply());
    EXPECT_TRUE(protocol->OpenHandle(0, 0));
    const auto modes = Sent(6);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(HeaderByte(modes[0], 0), 16);
    // An 11-bit identifier sits 18 bits up, below the flag 0x40000000: 0x280 << 18 is 0x0A000000,
    // giving 0x4A000000. The response identifier 0x200 gives 0x48000000 in the same way.
    EXPECT_EQ(Word(modes[0], 4), 0x4A000000u);
    EXPECT_EQ(Word(modes[0], 8), 0x48000000u);
    EXPECT_EQ(HeaderByte(modes[0], 12), 1);
    // The presence check read two bytes of area 0.
    ASSERT_EQ(Sent(4).size(), 1u);
    EXPECT_EQ(protocol->GetState(), GWS_HANDLE_CONFIGURED);
    EXPECT_EQ(protocol->GetDescription(), "CAN Interface (0x280,0x200 bus 1) via Scripted");
}

TEST_F(GatewayToCanTest, AbsentDeviceFailsTheOpen)
{
    auto protocol = Make({{0x280, 0x200, 0}}, 2);
    // The gateway itself answers both commands, but no presence reply follows, so the failure is
    // the device's and reaches the caller as an exception, not as a false result.
    driver->Queue(CanReply(0));
    driver->Queue(CanReply(6));
    try {
        protocol->OpenHandle(0, 0);
        // FAIL returns from the test body instead of throwing, so the handler below cannot swallow
        // it.
        FAIL() << "opened";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Kind(), 0);
        EXPECT_EQ(e.Code(), 5);
        EXPECT_EQ(e.Text(), "Device not present on CAN bus, or not responding");
    }
}

TEST_F(GatewayToCanTest, RebaseMovesTheDeviceToItsOwnPair)
{
    auto protocol = Rebased();
    const auto rebases = Sent(11);
    ASSERT_EQ(rebases.size(), 1u);
    EXPECT_EQ(HeaderByte(rebases[0], 4), 1);    // comms version
    EXPECT_EQ(HeaderByte(rebases[0], 5), 0x0E); // device type
    // The serial number goes high byte first: 760 is 2 * 256 + 248, so the bytes are 0x02 and
    // 0xF8.
    EXPECT_EQ(HeaderByte(rebases[0], 6), 760 >> 8);
    EXPECT_EQ(HeaderByte(rebases[0], 7), 760 & 0xFF);
    // Each new identifier travels as one byte without its low four bits: 0x37 stands for 0x370 and
    // 0x36 for 0x360, the pair the protocol reports below.
    EXPECT_EQ(HeaderByte(rebases[0], 8), 0x37);
    EXPECT_EQ(HeaderByte(rebases[0], 9), 0x36);
    EXPECT_EQ(protocol->RequestId(), 0x370);
    EXPECT_EQ(protocol->ResponseId(), 0x360);
}

TEST_F(GatewayToCanTest, ReopenAfterRebaseDoesNotRebaseAgain)
{
    auto protocol = Rebased();
    // Answers the close, which must succeed before the second opening can start from a closed
    // handle.
    driver->Queue(CanReply(1));
    protocol->GWCloseHandle();
    log->clear();
    // No reply to command 11 this time: a second rebase would time out and fail the opening.
    driver->Queue(CanReply(0));
    driver->Queue(CanReply(6));
    driver->Queue(PresentReply());
    protocol->OpenHandle(0, 0);
    EXPECT_TRUE(Sent(11).empty());
    const auto modes = Sent(6);
    ASSERT_EQ(modes.size(), 1u);
    // The mode request now carries the moved pair: 0x370 << 18 is 0x0DC00000, so the word is
    // 0x4DC00000. The original 0x280 would no longer reach the device.
    EXPECT_EQ(Word(modes[0], 4), 0x40000000u | (0x370u << 18));
    EXPECT_EQ(Word(modes[0], 8), 0x40000000u | (0x360u << 18));
}

TEST_F(GatewayToCanTest, DestructorRebasesBackAndSwallowsItsFailure)
{
    auto protocol = Rebased();
    // Drops the rebase of the opening, so that the single one counted below comes from the
    // destructor.
    log->clear();
    // Nothing answers: the rebase back times out, unseen.
    EXPECT_NO_THROW(protocol.reset());
    const auto rebases = Sent(11);
    ASSERT_EQ(rebases.size(), 1u);
    // 0x28 and 0x20 are 0x280 and 0x200 without their low four bits, the pair the device had
    // before the opening.
    EXPECT_EQ(HeaderByte(rebases[0], 8), 0x28);
    EXPECT_EQ(HeaderByte(rebases[0], 9), 0x20);
}

TEST_F(GatewayToCanTest, UnansweringLocationsAreSkippedUntilTheLast)
{
    // Only the device with serial number answersTo takes the rebase.
    for (const int answersTo : {12, 0}) {
        // The previous round's protocol was destroyed after that round's checks, and frames its
        // destructor sent would otherwise be counted here.
        log->clear();
        // The first location never answers its rebase, the second has no serial number, and the
        // third answers in the first round only.
        auto protocol = Make({{0x280, 0x200, 11}, {0x380, 0x240, 0}, {0x2C0, 0x220, 12}}, 1);
        protocol->SetRebaseDeviceType(0x0E);
        // Replies are chosen from the frame just written, because a location that fails changes
        // the sequence and a fixed queue would get out of step.
        driver->Responder = [this, answersTo](const Bytes& frame) {
            const std::uint8_t command = Command(frame);
            if (command == 0 || command == 6)
                driver->Queue(CanReply(command));
            else if (command == 11 && HeaderByte(frame, 7) == answersTo)
                driver->Queue(CanReply(11));
            else if (command == 4)
                driver->Queue(PresentReply());
        };
        if (answersTo != 0) {
            EXPECT_TRUE(protocol->OpenHandle(0, 0));
            // Locations count from 0, so 2 is the third one.
            EXPECT_EQ(protocol->CurrentLocation(), 2);
            EXPECT_EQ(protocol->RequestId(), 0x370);
        } else {
            try {
                protocol->OpenHandle(0, 0);
                // ADD_FAILURE does not leave the function, so the remaining checks and the reset
                // of the responder still run.
                ADD_FAILURE() << "opened";
            } catch (const CGatewayCommsException& e) {
                // The last location's failure reaches the caller.
                EXPECT_EQ(e.Kind(), 2);
                EXPECT_EQ(e.Code(), 12);
                // A search for the text at position 0 is a prefix test; the rest of the message is
                // left open.
                EXPECT_EQ(e.Text().rfind("Error Rebasing device ", 0), 0u) << e.Text();
            }
        }
        // The location without a serial number is never addressed.
        for (const auto& mode : Sent(6))
            EXPECT_NE(Word(mode, 4), 0x40000000u | (0x380u << 18));
        // One for serial number 11 and one for 12, in both rounds: success at the last location
        // takes as many tries as failure there.
        EXPECT_EQ(Sent(11).size(), 2u);
        // Reset while the driver still exists; the protocol goes at the end of the round, and a
        // frame its destructor sends then gets no answer from here.
        driver->Responder = nullptr;
    }
}

TEST_F(GatewayToCanTest, EraseWithoutLengthTraitRetriesWithTheSize)
{
    auto protocol = Make({{0x280, 0x200, 0}}, 1);
    // The test never calls OpenHandle: EraseFlash opens the handle itself and uses up these three
    // replies before its own.
    driver->Queue(CanReply(0));
    driver->Queue(CanReply(6));
    driver->Queue(PresentReply());
    // Status 0x87 turns down the erase without a length and leads to a second try; the plain reply
    // after it accepts that one.
    driver->Queue(CanReply(5, 0x87));
    driver->Queue(CanReply(5));
    EXPECT_EQ(protocol->EraseFlash(16, 0, 4096), 4096);
    const auto erases = Sent(5);
    ASSERT_EQ(erases.size(), 2u);
    // The word at byte 8 is the length: 0 in the first try, the caller's 4096 in the second.
    EXPECT_EQ(Word(erases[0], 8), 0u);
    EXPECT_EQ(Word(erases[1], 8), 4096u);
}

TEST_F(GatewayToCanTest, EraseWithLengthTraitSendsTheSizeAtOnce)
{
    auto protocol = Make({{0x280, 0x200, 0}}, 2);
    driver->Queue(CanReply(0));
    driver->Queue(CanReply(6));
    driver->Queue(PresentReply());
    driver->Queue(CanReply(5));
    EXPECT_EQ(protocol->EraseFlash(16, 0, 4096), 4096);
    const auto erases = Sent(5);
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(Word(erases[0], 8), 4096u);
}

TEST_F(GatewayToCanTest, EraseFailureOtherThanNoLengthPassesOn)
{
    auto protocol = Make({{0x280, 0x200, 0}}, 1);
    driver->Queue(CanReply(0));
    driver->Queue(CanReply(6));
    driver->Queue(PresentReply());
    // Unlike 0x87, status 0x85 must not start the retry; it surfaces as a CANException with its
    // own error code.
    driver->Queue(CanReply(5, 0x85));
    try {
        protocol->EraseFlash(16, 0, 4096);
        FAIL() << "erased";
    } catch (const CANException& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.Code()), 0xE0000104u);
    }
    // A second frame here would mean the failure had been taken for a missing length.
    EXPECT_EQ(Sent(5).size(), 1u);
}

TEST_F(GatewayToCanTest, RemoteRequestCarriesAtMostEightBytes)
{
    auto protocol = Make({{0x280, 0x200, 0}}, 2);
    driver->Queue(CanReply(0));
    driver->Queue(CanReply(6));
    driver->Queue(PresentReply());
    driver->Queue(CanReply(10));
    // Four bytes more than a classic CAN frame can hold; the values count up, so the position of a
    // byte shows in its value.
    const std::uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    protocol->SetCanRemoteRequest(data, 12);
    driver->Queue(CanReply(10, 66));
    try {
        protocol->ClearCanRemoteRequest();
        FAIL() << "cleared";
    } catch (const CGatewayCommsException& e) {
        // The reply's status ends up in the upper 16 bits of the code: 66 * 65536 is 4325376.
        EXPECT_EQ(e.Code(), 66 * 65536);
        EXPECT_EQ(e.Text(), "Error clearing CAN remote request CAN response clear failed CAN Response already "
                            "configured, or invalid set/clear request");
    }
    const auto requests = Sent(10);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Word(requests[0], 4), 0x40000000u);
    EXPECT_EQ(HeaderByte(requests[0], 8), 8);
    // Byte 8 is the count and the data follow from byte 9, so byte 16 is the eighth and last data
    // byte, whose value is 8.
    EXPECT_EQ(HeaderByte(requests[0], 16), 8);
    // Clearing uses the same command with a zero identifier word, without the 0x40000000 flag, and
    // a count of 0.
    EXPECT_EQ(Word(requests[1], 4), 0u);
    EXPECT_EQ(HeaderByte(requests[1], 8), 0);
}

TEST_F(GatewayToCanTest, RebaseWithoutTheTraitIsRefused)
{
    auto protocol = Make({{0x280, 0x200, 760}}, 0);
    protocol->SetRebaseDeviceType(0x0E);
    // The gateway opens and takes the mode, so the refusal comes from the protocol's own check of
    // the comms version and not from a time-out.
    driver->Queue(CanReply(0));
    driver->Queue(CanReply(6));
    try {
        protocol->OpenHandle(0, 0);
        FAIL() << "opened";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Kind(), 2);
        EXPECT_EQ(e.Code(), 1);
        EXPECT_EQ(e.Text(), "Rebasing not supported by this connection");
    }
}

} // namespace
