/*
 * Checks the transport that listens for CAN messages through a gateway, using replies written out
 * byte by byte. The driver keeps a log of the frames sent and a queue of replies, so a test queues
 * the reply first, then reads a batch, then looks at the logged request and the unpacked messages.
 * A message takes 17 bytes on the wire: four of identifier, one of length, eight of data and four
 * of trailer. Valid lengths are therefore multiples of 17, and the bad replies break that or other
 * rules on purpose.
 */
#include "comms/commsexception.h"
#include "comms/gateway_to_can_msg_mode_comms_protocol.h"

#include "tests/comms/can_gateway_script.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kvrtest::CanReply;
using kvrtest::Command;
using kvrtest::HeaderByte;
using simlogger::Bytes;

// Message i of a batch: identifier word, length, data, trailer.
Bytes Messages(int count)
{
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        // The low bits hold the message's index, so a test can tell which message it got: number
        // 59 has 0x9CF8003B. The loop below sends the highest byte first.
        const std::uint32_t id = 0x80000000u | (0x1CF80000u + static_cast<std::uint32_t>(i));
        for (int b = 3; b >= 0; --b)
            bytes.push_back(static_cast<std::uint8_t>(id >> (8 * b)));
        // The length says 7, yet eight data bytes follow, because the data field has a fixed size.
        bytes.push_back(7);
        for (int b = 0; b < 8; ++b)
            bytes.push_back(static_cast<std::uint8_t>(i + b));
        // The index closes the trailer, so message 59 ends in 0x0001023B.
        for (const int b : {0x00, 0x01, 0x02, i})
            bytes.push_back(static_cast<std::uint8_t>(b));
    }
    return bytes;
}

struct MessageModeTest : ::testing::Test {
    // Opening sends two requests and takes one reply for each, so both replies are queued
    // beforehand: first for command 0, then for command 6, which sets the mode. The empty pause
    // keeps the tests from waiting.
    MessageModeTest()
        : driver(new kvrtest::LoggedDriver(log))
        , protocol(driver, true, 0x1CF80000, 0x1FFF0000, 1, 0)
    {
        protocol.SetPause([](int) {});
        driver->Queue(CanReply(0));
        driver->Queue(CanReply(6));
        protocol.OpenHandle(0, 0);
    }
    // The failure of one batch read, or a default one.
    CCommsException Failure(int maximum)
    {
        can_msg_p messages[255];
        // Starts at -1 so that the check in the handler proves that a failed read sets the count
        // to 0.
        int count = -1;
        try {
            protocol.ReadCanMessages(maximum, messages, &count);
        } catch (const CCommsException& e) {
            EXPECT_EQ(count, 0);
            return e;
        }
        ADD_FAILURE() << "read";
        return CCommsException(-1, -1, "");
    }

    // Members are built in the order declared. The driver takes this log in its constructor and
    // the protocol takes the driver, so the order must stay.
    std::shared_ptr<std::vector<Bytes>> log = std::make_shared<std::vector<Bytes>>();
    kvrtest::LoggedDriver* driver; // owned by the protocol
    CGatewayToCANMsgModeCommsProtocol protocol;
};

TEST_F(MessageModeTest, ModeRequestCarriesIdentifierAndMask)
{
    ASSERT_EQ(log->size(), 2u);
    const Bytes& mode = (*log)[1];
    EXPECT_EQ(Command(mode), 6);
    // Header bytes 4 to 7 carry the identifier 0x1CF80000 with the top bit added, and bytes 8 to
    // 11 the mask, both with the high byte first.
    const std::uint8_t expected[] = {0x9C, 0xF8, 0x00, 0x00, 0x1F, 0xFF, 0x00, 0x00, 2};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(HeaderByte(mode, 4 + i), expected[i]) << i;
    EXPECT_EQ(protocol.GetDescription(), "message mode (0x9CF80000, 0x1FFF0000, 1) via Scripted");
}

// The identifier 0x280 shifted left by 18 is 0x0A000000, and the transport adds 0x40000000 to give
// 0x4A000000. The mask 0x7FF shifted the same way is 0x1FFC0000, with nothing added.
TEST(MessageModeWords, StandardIdentifierSitsInBits28To18)
{
    CGatewayToCANMsgModeCommsProtocol protocol(new kvrtest::ScriptedDriver, false, 0x280, 0x7FF, 2, 0);
    EXPECT_EQ(protocol.GetDescription(), "message mode (0x4A000000, 0x1FFC0000, 2) via Scripted");
    std::uint8_t buffer[4];
    // Memory calls have no meaning in this mode and answer -1 instead of throwing, even with no
    // handle open.
    EXPECT_EQ(protocol.Read(buffer, 4, 0, 0), -1);
    EXPECT_EQ(protocol.EraseFlash(16, 0, 4), -1);
}

TEST_F(MessageModeTest, SixtyMessagesAskForTenTwentyBytes)
{
    driver->Queue(CanReply(9, 0, 1020, Messages(60)));
    can_msg_p messages[60];
    int count = 0;
    protocol.ReadCanMessages(60, messages, &count);
    const Bytes& ask = log->back();
    EXPECT_EQ(Command(ask), 9);
    // The request asks for room, not for a number of messages: 60 * 17 = 1020 bytes, high byte
    // first.
    EXPECT_EQ((HeaderByte(ask, 4) << 8) | HeaderByte(ask, 5), 1020);
    EXPECT_EQ(count, 60);
    EXPECT_EQ(+messages[59].id, 0x9CF8003Bu);
    EXPECT_EQ(messages[59].length, 7);
    // The eighth data byte arrives although the length is 7.
    EXPECT_EQ(messages[59].data[7], 59 + 7);
    EXPECT_EQ(+messages[59].trailer, 0x0001023Bu);
}

TEST_F(MessageModeTest, MoreAnnouncedThanAskedKeepsTheFirstMessages)
{
    // The CRC covers all 1020 bytes; only 20 messages are wanted.
    driver->Queue(CanReply(9, 0, 1020, Messages(60)));
    can_msg_p messages[20];
    int count = 0;
    protocol.ReadCanMessages(20, messages, &count);
    // 20 messages need 340 bytes, but the reply brings 1020.
    EXPECT_EQ((HeaderByte(log->back(), 4) << 8) | HeaderByte(log->back(), 5), 340);
    EXPECT_EQ(count, 20);
    EXPECT_EQ(+messages[19].id, 0x9CF80013u);
    // The surplus 680 bytes are taken off the line as well; left there, they would be read as the
    // start of the next reply.
    EXPECT_TRUE(driver->Incoming.empty());
}

TEST_F(MessageModeTest, EmptyReplyIsValid)
{
    driver->Queue(CanReply(9, 0, 0));
    can_msg_p messages[5];
    int count = -1;
    protocol.ReadCanMessages(5, messages, &count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(driver->Incoming.empty());
}

TEST_F(MessageModeTest, NothingIsSentForNoRoom)
{
    // With no room the call returns before it sends anything, so a null array is accepted here.
    const auto before = log->size();
    int count = -1;
    protocol.ReadCanMessages(0, nullptr, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(log->size(), before);
}

TEST_F(MessageModeTest, BadReplies)
{
    struct Case {
        const char* name;
        Bytes reply;
        int kind;
        std::int64_t code;
        std::string text;
    };
    // One message is 17 bytes, while the hand-made header below announces 34, so the data ends
    // half way. The first case is the opposite: it announces 18 bytes, which is not a whole number
    // of messages.
    Bytes shortData = Messages(1);
    const Case cases[] = {
        {"not whole messages", CanReply(9, 0, 18, Messages(2)), 2, 16,
         "Error reading from device. Timeout reading from device"},
        {"data shorter than announced",
         simlogger::EncodeFrame({7, 0x39, 1, 0, 0, 0, 34}, shortData), 2, 16,
         "Error reading from device. Timeout, read partial packet data on device Scripted"},
        {"remote set memory failed", CanReply(9, 0x85, 0), 1, 0xE0000104,
         "Error reading from device. Set memory failed. Ensure the device has at least 10.5V supply. (CAN Error on "
         "Gateway)"},
        {"CAN bus error", CanReply(9, 71, 0), 6, 0x10470000,
         "Error reading from device. Read operation failed CAN Bus Error"},
        {"no such bus", CanReply(9, 37, 0), 6, 37,
         "Error reading from device. Read operation failed Invalid interface number for this gateway"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case may have left unread.
        driver->Incoming.clear();
        driver->Queue(c.reply);
        const CCommsException e = Failure(20);
        EXPECT_EQ(e.Kind(), c.kind);
        // Both sides are cast because codes such as 0xE0000104 do not fit a signed 32-bit value.
        EXPECT_EQ(static_cast<std::uint32_t>(e.Code()), static_cast<std::uint32_t>(c.code));
        EXPECT_EQ(e.Text(), c.text);
        // Whatever came, the next batch reads cleanly.
        driver->Incoming.clear();
        driver->Queue(CanReply(9, 0, 17, Messages(1)));
        can_msg_p messages[20];
        int count = 0;
        protocol.ReadCanMessages(20, messages, &count);
        EXPECT_EQ(count, 1);
    }
}

} // namespace
