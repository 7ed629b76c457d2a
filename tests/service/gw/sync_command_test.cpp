// Synchronous commands against the simulated logger, and the response
// reader every command shares.
#include "service/gw/sync_command.h"
#include "tests/service/gw/sim_pipe.h"

#include <gtest/gtest.h>

namespace {

using namespace qrn::gw;
using qrntest::AnswerFrame;
using qrntest::Bytes;
using qrntest::SimClock;
using qrntest::SimPipe;

class SyncCommandTest : public ::testing::Test {
protected:
    SimPipe pipe;
    // Starts just short of the wrap, which must not matter.
    SimClock clock{pipe, 0xFFFFFE00u};
    std::uint8_t sequence = 0;
};

TEST_F(SyncCommandTest, UnansweredRequestIsTriedThreeTimesWithNewNumbers)
{
    pipe.Logger().SetSilent(true);
    sequence = 254;
    CVersionCmd version(&pipe, &sequence, 1);
    EXPECT_EQ(version.Run(), kResultNoAnswer);
    const auto sent = pipe.RequestsOf(command::kVersion);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].header[3], 254);
    EXPECT_EQ(sent[1].header[3], 255);
    EXPECT_EQ(sent[2].header[3], 0);
    EXPECT_EQ(sequence, 1);
    EXPECT_EQ(clock.Elapsed(), 3000u);
}

TEST_F(SyncCommandTest, CloseIsTriedOnceForAHundredMilliseconds)
{
    pipe.Logger().SetSilent(true);
    CMinReqCmd close = MakeCloseCmd(&pipe, &sequence, 7);
    EXPECT_EQ(close.Run(), kResultNoAnswer);
    ASSERT_EQ(pipe.requests.size(), 1u);
    EXPECT_EQ(pipe.requests[0].header, (Bytes{4, 0x21, 7, 0}));
    EXPECT_EQ(clock.Elapsed(), 100u);
}

TEST_F(SyncCommandTest, OpenTakesTheHandleTheGatewayGives)
{
    COpenCmd open(&pipe, &sequence, 1, 5, true);
    EXPECT_EQ(open.Run(), 0);
    ASSERT_EQ(pipe.requests.size(), 1u);
    EXPECT_EQ(pipe.requests[0].header, (Bytes{6, 0x20, 0xFF, 0, 1, 5}));
    EXPECT_EQ(open.RequestHandle(), 1);
    EXPECT_EQ(pipe.Logger().OpenHandles(), 1);
}

TEST_F(SyncCommandTest, VersionComesFromHeaderBytesFiveAndSix)
{
    pipe.answer = [this](const simlogger::Request& request) {
        pipe.Deliver(AnswerFrame(request, 0, {0x12, 0x34}));
        return true;
    };
    CVersionCmd version(&pipe, &sequence, 9);
    EXPECT_EQ(version.Run(), 0);
    EXPECT_EQ(version.Version(), 0x12);
    EXPECT_EQ(version.SecondVersionByte(), 0x34);
}

TEST_F(SyncCommandTest, LateAnswerToAnEarlierTryIsSkipped)
{
    pipe.answer = [this](const simlogger::Request& request) {
        // The first try's answer comes after that try gave up; the second
        // try's comes later still.
        if (request.header[3] == 0)
            pipe.Schedule(1500, AnswerFrame(request, 0, {9, 9}));
        else
            pipe.Schedule(700, AnswerFrame(request, 0, {4, 1}));
        return true;
    };
    CVersionCmd version(&pipe, &sequence, 1);
    EXPECT_EQ(version.Run(), 0);
    EXPECT_EQ(version.Version(), 4);
    EXPECT_EQ(pipe.RequestsOf(command::kVersion).size(), 2u);
    EXPECT_EQ(clock.Elapsed(), 1700u);
}

TEST_F(SyncCommandTest, TwoResponsesInOneReadAreBothUsed)
{
    pipe.answer = [this](const simlogger::Request& request) {
        simlogger::Request other = request;
        other.header[3] = static_cast<std::uint8_t>(request.header[3] + 100);
        Bytes both = AnswerFrame(other, 0, {8, 8});
        const Bytes mine = AnswerFrame(request, 0, {5, 6});
        both.insert(both.end(), mine.begin(), mine.end());
        pipe.Deliver(both);
        return true;
    };
    CVersionCmd version(&pipe, &sequence, 1);
    EXPECT_EQ(version.Run(), 0);
    EXPECT_EQ(version.Version(), 5);
    EXPECT_EQ(pipe.reads, 1);
}

TEST_F(SyncCommandTest, AnyNonZeroStatusEndsTheCommand)
{
    // Even an answer with another sequence number: the status comes first.
    pipe.answer = [this](const simlogger::Request& request) {
        simlogger::Request other = request;
        other.header[3] ^= 0x55;
        pipe.Deliver(AnswerFrame(other, 4));
        return true;
    };
    COpenCmd open(&pipe, &sequence, 1, 5, false);
    EXPECT_EQ(open.Run(), StatusResult(4));
    EXPECT_EQ(pipe.requests.size(), 1u);
}

TEST_F(SyncCommandTest, RequestsCarryTheirParameters)
{
    const std::uint8_t response[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case {
        const char* name;
        std::function<Result()> run;
        Bytes header; // without the sequence number's effect: byte 3 is 0
    };
    const Case cases[] = {
        {"5-byte open", [&] { return COpenCmdV3(&pipe, &sequence, 1, false).Run(); }, {5, 0x20, 0, 0, 1}},
        {"memory mode", [&] { return CRQVModeCmd(&pipe, &sequence, 3, 0x280, 0x200, 2).Run(); },
         {16, 0x26, 3, 0, 0x4A, 0, 0, 0, 0x48, 0, 0, 0, 1, 0, 0, 2}},
        {"message mode", [&] { return CMsgModeCmd(&pipe, &sequence, 3, 0x9CF80000u, 0xFFFF, 1).Run(); },
         {16, 0x26, 3, 0, 0x9C, 0xF8, 0, 0, 0, 0, 0xFF, 0xFF, 2, 0, 0, 1}},
        {"erase", [&] { return CEraseCmd(&pipe, &sequence, 3, 0x01020304, 0x0A0B0C0D, 16, 5000).Run(); },
         {13, 0x25, 3, 0, 1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D, 16}},
        {"rebase", [&] { return CRebaseCmd(&pipe, &sequence, 3, 7, 12, 0x1234, 0x30, 0x31).Run(); },
         {10, 0x2B, 3, 0, 7, 12, 0x12, 0x34, 0x30, 0x31}},
        {"set response", [&] { return CSetRespCmd(&pipe, &sequence, 3, response, 10).Run(); },
         {17, 0x2A, 3, 0, 0x40, 0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"set response off", [&] { return CSetRespCmd(&pipe, &sequence, 3, response, 0).Run(); },
         {17, 0x2A, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"flush", [&] { return MakeFlushCmd(&pipe, &sequence, 3, 3).Run(); }, {4, 0x62, 3, 0}},
    };
    pipe.answer = [this](const simlogger::Request& request) {
        pipe.Deliver(AnswerFrame(request, 0));
        return true;
    };
    for (const Case& c : cases) {
        pipe.requests.clear();
        sequence = 0;
        EXPECT_EQ(c.run(), 0) << c.name;
        ASSERT_EQ(pipe.requests.size(), 1u) << c.name;
        EXPECT_EQ(pipe.requests[0].header, c.header) << c.name;
    }
}

// The shared response reader on its own: a command that takes whatever it
// is given and tells what it saw.
class ProbeCmd : public CCmd {
public:
    explicit ProbeCmd(ITransport* transport, std::uint8_t* sequence) : CCmd(transport, sequence, 1000, 1) {}

    Result Run() override { return ReceiveResponse(0); }
    std::uint32_t Position() const { return m_receivePosition; }
    std::uint32_t Count() const { return m_receiveCount; }

    Result parseResult = 0;
    int parsed = 0;
    std::uint32_t lastPayloadLength = 0;

protected:
    void BuildRequest() override {}
    Result SendRequest() override { return 0; }
    Result ParseResponse(const std::uint8_t*, const std::uint8_t*, std::uint32_t payloadLength) override
    {
        ++parsed;
        lastPayloadLength = payloadLength;
        return parseResult;
    }
};

Bytes Frame(const Bytes& header, const Bytes& payload = {})
{
    return simlogger::EncodeFrame(header, payload);
}

TEST_F(SyncCommandTest, BadBytesGiveTheirCodeAndConsumeNothing)
{
    const Bytes good = Frame({7, 0x34, 1, 0, 0, 0, 3}, {1, 2, 3});
    struct Case {
        const char* name;
        Bytes bytes;
        Result result;
    };
    std::vector<Case> cases;
    cases.push_back({"sync bytes missing", Bytes(good.begin() + 1, good.end()), kResultMalformed});
    Bytes wrongSync = good;
    wrongSync[2] = 0x87;
    cases.push_back({"a wrong sync byte", wrongSync, kResultMalformed});
    cases.push_back({"two bytes", {0x80, 0x81}, kResultMalformed});
    cases.push_back({"header length 3", Frame({3, 0x31, 1}), kResultMalformed});
    Bytes longHeader(33, 0);
    longHeader[0] = 33;
    longHeader[1] = 0x31;
    cases.push_back({"header length 33", Frame(longHeader), kResultMalformed});
    cases.push_back({"header cut short", Bytes(good.begin(), good.begin() + 9), kResultMalformed});
    Bytes headerCrc = good;
    headerCrc[10] ^= 0x01;
    cases.push_back({"header CRC wrong", headerCrc, kResultHeaderCrc});
    cases.push_back({"response flag missing", Frame({5, 0x21, 1, 0, 0}), kResultMalformed});
    Bytes payloadCrc = good;
    payloadCrc.back() ^= 0x80;
    cases.push_back({"payload CRC wrong", payloadCrc, kResultMalformed});
    cases.push_back({"payload past the read", Bytes(good.begin(), good.end() - 1), kResultMalformed});
    cases.push_back({"payload length past the read", Frame({7, 0x34, 1, 0, 0, 0x05, 0xDC}), kResultMalformed});
    cases.push_back({"examine answer of 5 bytes", Frame({5, 0x34, 1, 0, 0}), kResultMalformed});
    cases.push_back({"receive answer of 9 bytes", Frame({9, 0x39, 1, 0, 0, 0, 0, 0, 0}), kResultMalformed});

    for (const Case& c : cases) {
        SimPipe local;
        ProbeCmd probe(&local, &sequence);
        local.Deliver(c.bytes);
        EXPECT_EQ(probe.Run(), c.result) << c.name;
        EXPECT_EQ(probe.Position(), 0u) << c.name;
        EXPECT_EQ(probe.parsed, 0) << c.name;
        // The same bytes again: still there, still refused.
        EXPECT_EQ(probe.Run(), c.result) << c.name;
        EXPECT_EQ(local.reads, 1) << c.name;
    }
}

TEST_F(SyncCommandTest, FramesAreConsumedOnlyWhenTakenOrPassedOver)
{
    const Bytes status = Frame({5, 0x33, 1, 0, 0x40});
    const Bytes data = Frame({7, 0x34, 1, 1, 0, 0, 3}, {1, 2, 3});
    Bytes both = status;
    both.insert(both.end(), data.begin(), data.end());
    pipe.Deliver(both);
    ProbeCmd probe(&pipe, &sequence);

    EXPECT_EQ(probe.Run(), StatusResult(0x40));
    EXPECT_EQ(probe.Position(), status.size());
    EXPECT_EQ(probe.parsed, 0);

    probe.parseResult = kResultShortRead;
    EXPECT_EQ(probe.Run(), kResultShortRead);
    EXPECT_EQ(probe.lastPayloadLength, 3u);
    EXPECT_EQ(probe.Position(), both.size());

    // A failing parse keeps the frame for the next look.
    pipe.Deliver(data);
    probe.parseResult = kResultMalformed;
    EXPECT_EQ(probe.Run(), kResultMalformed);
    EXPECT_EQ(probe.Position(), 0u);
    probe.parseResult = kResultNotThisCommand;
    EXPECT_EQ(probe.Run(), kResultNotThisCommand);
    EXPECT_EQ(probe.Position(), data.size());
    EXPECT_EQ(pipe.reads, 2);

    // Nothing queued: the wait runs out.
    EXPECT_EQ(probe.Run(), kResultNoAnswer);
}

} // namespace
