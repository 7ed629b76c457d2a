// The CAN message-mode client against the simulated logger's gateway.
#include "service/gw/gateway_frame.h"
#include "service/gw/msg_protocol.h"
#include "service/gw/sync_command.h"
#include "tests/service/gw/sim_pipe.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qrn::gw;
using qrntest::AnswerFrame;
using qrntest::Big16;
using qrntest::Big32;
using qrntest::Bytes;
using qrntest::SimClock;
using qrntest::SimPipe;

struct Rig {
    explicit Rig(simlogger::SimLoggerOptions options = {}) : pipe(std::make_shared<SimPipe>(options)) {}

    // The CAN-side discovery's open: 29-bit announcements, take-over,
    // chunks of 1024, window 2.
    Result OpenForAnnouncements(std::uint8_t bitrate = 0)
    {
        return client.Open(0x1CF80000u, 0xFFFF, 1, 1024, 1024, 2, bitrate, false, true, 5);
    }

    std::shared_ptr<SimPipe> pipe;
    SimClock clock{*pipe};
    CMsgProtocol client{pipe};
};

simlogger::SimLoggerOptions Version(int version)
{
    simlogger::SimLoggerOptions options;
    options.gatewayVersion = version;
    options.messageMaskFreesBits = true;
    return options;
}

TEST(MsgProtocolTest, OpenSequenceAndModeWords)
{
    struct Case {
        std::uint32_t identifier;
        std::uint32_t mask;
        bool standard;
        std::uint8_t bitrate;
        std::uint32_t identifierWord;
        std::uint32_t maskWord;
        std::uint8_t sentBitrate;
    };
    const Case cases[] = {
        {0x1CF80000u, 0xFFFF, false, 0, 0x9CF80000u, 0x0000FFFFu, 0},
        {0x123, 0x7FF, true, 2, 0x448C0000u, 0x1FFC0000u, 2},
        {0x123, 0x7FF, true, 5, 0x448C0000u, 0x1FFC0000u, 5},
        {0x123, 0x7FF, true, 6, 0x448C0000u, 0x1FFC0000u, 0},
        {0x123, 0x7FF, true, 7, 0x448C0000u, 0x1FFC0000u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier + c.bitrate);
        Rig rig(Version(4));
        EXPECT_EQ(rig.client.Open(c.identifier, c.mask, 1, 1024, 1024, 2, c.bitrate, c.standard, true, 5), 0);
        const auto& sent = rig.pipe->requests;
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0].header, (Bytes{6, 0x20, 0xFF, 0, 1, 5}));
        EXPECT_EQ(sent[1].header, (Bytes{4, 0x2F, 1, 1}));
        const Bytes& mode = sent[2].header;
        ASSERT_EQ(mode.size(), 16u);
        EXPECT_EQ(mode[1], 0x26);
        EXPECT_EQ(mode[2], 1) << "the handle the open gave";
        EXPECT_EQ(Big32(mode, 4), c.identifierWord);
        EXPECT_EQ(Big32(mode, 8), c.maskWord);
        EXPECT_EQ(Bytes(mode.begin() + 12, mode.end()), (Bytes{2, 0, 0, c.sentBitrate}));
        EXPECT_EQ(rig.pipe->opens, 1);
        EXPECT_EQ(rig.client.Session().Handle(), 1);
    }
}

TEST(MsgProtocolTest, GatewayBelowVersionFourIsReportedNotRefused)
{
    Rig rig(Version(3));
    EXPECT_EQ(rig.OpenForAnnouncements(), kResultOldGateway);
    EXPECT_TRUE(rig.client.Session().IsOpen());
    EXPECT_EQ(rig.client.Session().Version(), 3);
    EXPECT_EQ(rig.client.Session().SecondVersionByte(), 3);
}

TEST(MsgProtocolTest, StatusThirtyFiveGetsTheFiveByteOpen)
{
    Rig rig(Version(4));
    rig.pipe->answer = [&rig](const simlogger::Request& request) {
        if ((request.header[1] & 0x0F) != 0 || request.header.size() != 6)
            return false;
        rig.pipe->Deliver(AnswerFrame(request, 35));
        return true;
    };
    EXPECT_EQ(rig.OpenForAnnouncements(), 0);
    const auto opens = rig.pipe->RequestsOf(command::kOpen);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1].header, (Bytes{5, 0x20, 0xFF, 1, 1}));
    EXPECT_EQ(rig.client.Session().Handle(), 1);
}

TEST(MsgProtocolTest, StatusThirtyFiveComesBackFromTheOpenCommand)
{
    SimPipe pipe;
    SimClock clock(pipe);
    pipe.answer = [&pipe](const simlogger::Request& request) {
        pipe.Deliver(AnswerFrame(request, 35));
        return true;
    };
    std::uint8_t sequence = 0;
    EXPECT_EQ(COpenCmd(&pipe, &sequence, 1, 5, true).Run(), 0x04600023);
}

TEST(MsgProtocolTest, OpenNobodyAnswersGivesOpenNotAnswered)
{
    for (bool refuseLongForm : {false, true}) {
        Rig rig(Version(4));
        rig.pipe->answer = [&rig, refuseLongForm](const simlogger::Request& request) {
            if (refuseLongForm && request.header.size() == 6)
                rig.pipe->Deliver(AnswerFrame(request, 35));
            return true;
        };
        EXPECT_EQ(rig.OpenForAnnouncements(), kResultOpenNotAnswered);
        EXPECT_EQ(rig.pipe->RequestsOf(command::kOpen).size(), refuseLongForm ? 4u : 3u);
        EXPECT_EQ(rig.pipe->requests.size(), rig.pipe->RequestsOf(command::kOpen).size());
        EXPECT_FALSE(rig.client.Session().IsOpen());
    }
}

TEST(MsgProtocolTest, FailingVersionOrModeClosesAgain)
{
    for (std::uint8_t silent : {command::kVersion, command::kMode}) {
        Rig rig(Version(4));
        rig.pipe->answer = [silent](const simlogger::Request& request) {
            return (request.header[1] & 0x0F) == silent;
        };
        EXPECT_EQ(rig.OpenForAnnouncements(), kResultNoAnswer);
        const auto closes = rig.pipe->RequestsOf(command::kClose);
        ASSERT_EQ(closes.size(), 1u);
        EXPECT_EQ(closes[0].header[2], 1);
        EXPECT_EQ(rig.pipe->closes, 1);
        EXPECT_FALSE(rig.client.Session().IsOpen());
        EXPECT_EQ(rig.pipe->Logger().OpenHandles(), 0);
    }
}

TEST(MsgProtocolTest, TransportThatWillNotOpen)
{
    Rig rig;
    rig.pipe->openResult = false;
    EXPECT_EQ(rig.OpenForAnnouncements(), kResultTransportFailure);
    EXPECT_TRUE(rig.pipe->writes.empty());
}

TEST(MsgProtocolTest, CloseSendsTheCloseOnlyWhileAHandleIsHeld)
{
    Rig never;
    EXPECT_EQ(never.client.Close(), 0);
    EXPECT_TRUE(never.pipe->writes.empty());
    EXPECT_EQ(never.pipe->closes, 1);

    Rig opened(Version(4));
    ASSERT_EQ(opened.OpenForAnnouncements(), 0);
    EXPECT_EQ(opened.client.Close(), 0);
    EXPECT_EQ(opened.pipe->RequestsOf(command::kClose).size(), 1u);
    EXPECT_FALSE(opened.client.Session().IsOpen());
    EXPECT_EQ(opened.pipe->Logger().OpenHandles(), 0);
    // Closed is closed: only the transport again.
    EXPECT_EQ(opened.client.Close(), 0);
    EXPECT_EQ(opened.pipe->RequestsOf(command::kClose).size(), 1u);

    Rig failing(Version(4));
    ASSERT_EQ(failing.OpenForAnnouncements(), 0);
    failing.pipe->closeResult = false;
    EXPECT_EQ(failing.client.Close(), kResultTransportFailure);
}

TEST(MsgProtocolTest, HandleZeroIsAHandleLikeAnyOther)
{
    // Interfaces number their handles from 0 (this one has only 0): a
    // client given 0 is open, receives with it and closes it.
    simlogger::SimLoggerOptions options = Version(4);
    options.firstHandle = 0;
    options.lastHandle = 0;
    Rig rig(options);
    ASSERT_EQ(rig.OpenForAnnouncements(), 0);
    EXPECT_EQ(rig.client.Session().Handle(), 0);
    EXPECT_TRUE(rig.client.Session().IsOpen());

    rig.pipe->Logger().QueueCanMessage(1, 0x9CF81234u, {0xA0});
    rig.pipe->Logger().AdvanceTime(1);
    CCanRecord records[60] = {};
    std::uint32_t count = 0;
    EXPECT_EQ(rig.client.Receive(records, 60, 0, &count), 0);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(rig.pipe->RequestsOf(command::kReceive).size(), 1u);
    EXPECT_EQ(rig.pipe->RequestsOf(command::kReceive)[0].header[2], 0);

    EXPECT_EQ(rig.client.Close(), 0);
    const auto closes = rig.pipe->RequestsOf(command::kClose);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].header[2], 0);
    EXPECT_FALSE(rig.client.Session().IsOpen());
    EXPECT_EQ(rig.pipe->Logger().OpenHandles(), 0);
}

TEST(MsgProtocolTest, ReceiveAndTransmitNeedAnOpenClient)
{
    Rig rig;
    CCanRecord records[4] = {};
    std::uint32_t count = 77;
    EXPECT_EQ(rig.client.Receive(records, 4, 0, &count), kResultTransportFailure);
    EXPECT_EQ(rig.client.Transmit(records, 4, &count), kResultTransportFailure);
    EXPECT_EQ(count, 77u);
    EXPECT_TRUE(rig.pipe->writes.empty());
}

TEST(MsgProtocolTest, ReceiveRequestFollowsTheGatewayVersion)
{
    struct Case {
        int version;
        std::size_t headerLength;
    };
    for (const Case c : {Case{3, 6}, Case{4, 7}, Case{9, 7}}) {
        Rig rig(Version(c.version));
        ASSERT_FALSE(Failed(rig.OpenForAnnouncements()));
        CCanRecord records[60];
        std::uint32_t count = 99;
        EXPECT_EQ(rig.client.Receive(records, 60, 0x5A, &count), 0);
        EXPECT_EQ(count, 0u);
        const auto receives = rig.pipe->RequestsOf(command::kReceive);
        ASSERT_EQ(receives.size(), 1u) << c.version;
        EXPECT_EQ(receives[0].header.size(), c.headerLength) << c.version;
        EXPECT_EQ(Big16(receives[0].header, 4), 1020) << c.version;
        if (c.headerLength == 7) {
            EXPECT_EQ(receives[0].header[6], 0x5A);
        }
    }
}

TEST(MsgProtocolTest, ReceiveGivesTheRecordsTheAnswerCarried)
{
    Rig rig(Version(4));
    ASSERT_EQ(rig.OpenForAnnouncements(), 0);
    rig.pipe->Logger().QueueCanMessage(1, 0x9CF81234u, {0xA0, 0xA1, 0xA2});
    rig.pipe->Logger().QueueCanMessage(1, 0x9CF80077u, {1, 2, 3, 4, 5, 6, 7, 8});
    rig.pipe->Logger().QueueCanMessage(1, 0x80000001u, {9}); // outside the filter
    rig.pipe->Logger().AdvanceTime(0x0102);
    CCanRecord records[60] = {};
    std::uint32_t count = 0;
    EXPECT_EQ(rig.client.Receive(records, 60, 0, &count), 0);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(std::uint32_t{records[0].identifier}, 0x9CF81234u);
    EXPECT_EQ(records[0].length, 3);
    EXPECT_EQ(Bytes(records[0].data, records[0].data + 3), (Bytes{0xA0, 0xA1, 0xA2}));
    EXPECT_EQ(std::uint32_t{records[0].trailing}, std::uint32_t(rig.pipe->Now()));
    EXPECT_EQ(std::uint32_t{records[1].identifier}, 0x9CF80077u);
    EXPECT_EQ(records[1].length, 8);
    EXPECT_EQ(records[1].data[7], 8);
}

TEST(MsgProtocolTest, TransmitSendsWireRecordsInTransmitChunks)
{
    Rig rig(Version(4));
    ASSERT_EQ(rig.client.Open(0x1CF80000u, 0xFFFF, 1, 34, 1024, 2, 0, false, true, 5), 0);
    rig.pipe->answer = [&rig](const simlogger::Request& request) {
        if ((request.header[1] & 0x0F) != command::kTransmit)
            return false;
        rig.pipe->Deliver(AnswerFrame(request, 0, {0, request.header[5]}));
        return true;
    };
    const CCanRecord records[3] = {
        {0x9CF80001u, {1, 2, 3, 4, 5, 6, 7, 8}, 8, 0x11223344u},
        {0x123, {9}, 1, 0},
        {0x7FF, {}, 0, 0xFFFFFFFFu},
    };
    const std::size_t writesBefore = rig.pipe->writes.size();
    std::uint32_t accepted = 0;
    EXPECT_EQ(rig.client.Transmit(records, 3, &accepted), 0);
    EXPECT_EQ(accepted, 3u);
    const auto frames = rig.pipe->RequestsOf(command::kTransmit);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].header.size(), 7u);
    EXPECT_EQ(Big16(frames[0].header, 4), 34);
    EXPECT_EQ(frames[0].header[6], 1);
    EXPECT_EQ(Big16(frames[1].header, 4), 17);
    // Both frames in one write; the first's payload as written: header
    // frame of 12 bytes, then two wire records and the payload CRC.
    ASSERT_EQ(rig.pipe->writes.size(), writesBefore + 1);
    const Bytes& written = rig.pipe->writes[writesBefore];
    ASSERT_EQ(written.size(), (12u + 34 + 2) + (12 + 17 + 2));
    const Bytes first(written.begin() + 12, written.begin() + 29);
    EXPECT_EQ(first, (Bytes{0x9C, 0xF8, 0, 1, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0x11, 0x22, 0x33, 0x44}));
    const Bytes payload(written.begin() + 12, written.begin() + 46);
    EXPECT_EQ(Big16(written, 46), simlogger::FrameCrc(payload.data(), payload.size()));
}

} // namespace
