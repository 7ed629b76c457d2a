// Streamed transfers against the simulated logger's CAN device: windows,
// chunks, packing, renumbering after a failed pass, and its faults.
#include "service/gw/async_command.h"
#include "service/gw/sync_command.h"
#include "tests/service/gw/sim_pipe.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace qrn::gw;
using qrntest::AnswerFrame;
using qrntest::Big16;
using qrntest::Big32;
using qrntest::Bytes;
using qrntest::SimClock;
using qrntest::SimPipe;
using simlogger::Fault;

constexpr std::uint32_t kAddress = 0x100;

class AsyncCommandTest : public ::testing::Test {
protected:
    AsyncCommandTest() { m_device = pipe.Logger().AddCanDevice(simlogger::SimCanDevice{}); }

    // A handle on bus 1 in memory mode for the device, or in message mode
    // letting every message through; what it took is forgotten.
    void OpenHandle(bool messageMode = false)
    {
        COpenCmd open(&pipe, &sequence, 1, 5, false);
        ASSERT_EQ(open.Run(), 0);
        handle = open.RequestHandle();
        const Result mode = messageMode ? CMsgModeCmd(&pipe, &sequence, handle, 0x80000000u, 0, 0).Run()
                                        : CRQVModeCmd(&pipe, &sequence, handle, 0x280, 0x200, 0).Run();
        ASSERT_EQ(mode, 0);
        pipe.requests.clear();
        pipe.writes.clear();
        pipe.readsBeforeWrite.clear();
        pipe.reads = 0;
    }

    Bytes& DeviceArea() { return pipe.Logger().CanDevice(m_device).areas[simlogger::kAreaLogging]; }
    Bytes DeviceBytes(std::uint32_t from, std::uint32_t length)
    {
        return Bytes(DeviceArea().begin() + from, DeviceArea().begin() + from + length);
    }

    Result Read(Bytes& into, std::uint32_t length, std::uint16_t chunk = 1024, std::uint8_t window = 2)
    {
        into.assign(length, 0xEE);
        CExamineCmd examine(&pipe, &sequence, handle, chunk, window, length, nullptr, simlogger::kAreaLogging,
                            kAddress, into.data());
        return examine.Run();
    }

    SimPipe pipe;
    SimClock clock{pipe};
    std::uint8_t sequence = 0;
    std::uint8_t handle = 0;

private:
    int m_device = 0;
};

TEST_F(AsyncCommandTest, TotalOfZeroSendsNothing)
{
    OpenHandle();
    Bytes none;
    EXPECT_EQ(Read(none, 0), 0);
    const CCanRecord record{};
    std::uint32_t accepted = 0;
    EXPECT_EQ(CTxCmd(&pipe, &sequence, handle, 1024, 2, &record, 0, &accepted).Run(), 0);
    EXPECT_TRUE(pipe.writes.empty());
}

TEST_F(AsyncCommandTest, WriteKeepsTwoFramesOutAndSendsTheRestAfterTheFirstAnswer)
{
    OpenHandle();
    Bytes source(3000);
    std::iota(source.begin(), source.end(), std::uint8_t(3));
    CSetCmd write(&pipe, &sequence, handle, 1024, 2, 3000, nullptr, simlogger::kAreaLogging, kAddress,
                  source.data());
    EXPECT_EQ(write.Run(), 0);
    EXPECT_EQ(write.Acknowledged(), 3000u);

    const auto frames = pipe.RequestsOf(command::kSet);
    ASSERT_EQ(frames.size(), 3u);
    const std::uint32_t lengths[] = {1024, 1024, 952};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].header.size(), 12u);
        EXPECT_EQ(Big32(frames[i].header, 4), kAddress + 1024 * i);
        EXPECT_EQ(Big16(frames[i].header, 8), lengths[i]);
        EXPECT_EQ(frames[i].header[10], simlogger::kAreaLogging);
        EXPECT_EQ(frames[i].header[11], 0);
        EXPECT_TRUE(frames[i].dataCrcOk);
    }
    // One frame a write (two do not fit in one), the third after one answer.
    EXPECT_EQ(pipe.readsBeforeWrite, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(DeviceBytes(kAddress, 3000), source);
}

TEST_F(AsyncCommandTest, FramesArePackedIntoWritesWithoutBeingSplit)
{
    OpenHandle();
    Bytes source(1600, 0x5A);
    CSetCmd write(&pipe, &sequence, handle, 400, 4, 1600, nullptr, simlogger::kAreaLogging, 0, source.data());
    EXPECT_EQ(write.Run(), 0);
    ASSERT_EQ(pipe.writes.size(), 2u);
    // 419 bytes a frame: three fit into 1452.
    EXPECT_EQ(pipe.writes[0].size(), 3u * 419);
    EXPECT_EQ(pipe.writes[1].size(), 419u);
    for (const Bytes& written : pipe.writes) {
        simlogger::RequestParser parser;
        parser.Feed(written.data(), written.size());
        std::size_t bytes = 0;
        while (auto request = parser.Next())
            bytes += 3 + request->header.size() + 2 + request->data.size() + 2;
        EXPECT_EQ(bytes, written.size());
    }
}

TEST_F(AsyncCommandTest, CanReceiveOfSixtyRecordsAsksOnceForWholeRecords)
{
    OpenHandle(true);
    std::vector<CCanRecord> records(60);
    std::uint32_t count = 0;
    CRxCmd receive(&pipe, &sequence, handle, 1024, 2, 60, records.data(), &count, 0);
    EXPECT_EQ(receive.Run(), 0);
    const auto frames = pipe.RequestsOf(command::kReceive);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].header.size(), 7u);
    EXPECT_EQ(Big16(frames[0].header, 4), 1020);
    EXPECT_EQ(count, 0u);
}

TEST_F(AsyncCommandTest, TimeOutFlushesOnceThenSendsEveryOutstandingFrameRenumbered)
{
    OpenHandle();
    pipe.Logger().SetDropMemoryReplies(true);
    pipe.observe = [this](const simlogger::Request& request) {
        if ((request.header[1] & 0x0F) == command::kFlush)
            pipe.Logger().SetDropMemoryReplies(false);
    };
    Bytes data;
    EXPECT_EQ(Read(data, 2048), 0);
    EXPECT_EQ(data, DeviceBytes(kAddress, 2048));

    const auto& sent = pipe.requests;
    ASSERT_EQ(sent.size(), 5u);
    const std::uint8_t codes[] = {4, 4, 2, 4, 4};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(sent[i].header[1], 0x20 | codes[i]) << i;
        EXPECT_EQ(sent[i].header[2], handle) << i;
        EXPECT_EQ(sent[i].header[3], sent[0].header[3] + i) << "every request has a number of its own";
    }
    EXPECT_EQ(Big32(sent[3].header, 4), Big32(sent[0].header, 4));
    EXPECT_EQ(Big32(sent[4].header, 4), Big32(sent[1].header, 4));
    EXPECT_EQ(clock.Elapsed(), 1000u);
}

TEST_F(AsyncCommandTest, ShortReadWithNothingElseOutstandingEndsTheRead)
{
    OpenHandle();
    pipe.Logger().ScheduleFault(0, {Fault::ShortData, 40});
    Bytes data;
    EXPECT_EQ(Read(data, 100), kResultShortRead);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 40), DeviceBytes(kAddress, 40));
    EXPECT_EQ(data[40], 0xEE);
    EXPECT_EQ(pipe.RequestsOf(command::kExamine).size(), 1u);
}

TEST_F(AsyncCommandTest, TransmitAnsweredShortEndsWithoutWaiting)
{
    OpenHandle();
    pipe.answer = [this](const simlogger::Request& request) {
        // Takes one record of each frame.
        pipe.Deliver(AnswerFrame(request, 0, {0, 17}));
        return true;
    };
    std::vector<CCanRecord> records(2, CCanRecord{0x123, {1, 2, 3}, 3, 0});
    std::uint32_t accepted = 0;
    EXPECT_EQ(CTxCmd(&pipe, &sequence, handle, 1024, 2, records.data(), 2, &accepted).Run(), kResultMalformed);
    EXPECT_EQ(accepted, 1u);
    EXPECT_EQ(pipe.RequestsOf(command::kTransmit).size(), 1u);
    EXPECT_EQ(clock.Elapsed(), 0u);
}

TEST_F(AsyncCommandTest, TransmitCannotBeAcceptedBeyondItsFrame)
{
    OpenHandle();
    pipe.answer = [this](const simlogger::Request& request) {
        pipe.Deliver(AnswerFrame(request, 0, {0xFF, 0xFF}));
        return true;
    };
    std::vector<CCanRecord> records(4);
    std::uint32_t accepted = 0;
    // Two frames of two records: an answer claiming more than its frame
    // carried must not finish the transfer early.
    EXPECT_EQ(CTxCmd(&pipe, &sequence, handle, 34, 1, records.data(), 4, &accepted).Run(), 0);
    EXPECT_EQ(accepted, 4u);
    EXPECT_EQ(pipe.RequestsOf(command::kTransmit).size(), 2u);
}

TEST_F(AsyncCommandTest, ReceivedRecordsLandAtTheirFramesPlace)
{
    OpenHandle(true);
    const auto wire = [](std::uint32_t id) {
        Bytes bytes{static_cast<std::uint8_t>(id >> 24), static_cast<std::uint8_t>(id >> 16),
                    static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 2, 0xA0, 0xA1};
        bytes.resize(13, 0);
        bytes.insert(bytes.end(), {0, 0, 0x01, 0x02});
        return bytes;
    };
    int answered = 0;
    pipe.answer = [&](const simlogger::Request& request) {
        // The first frame's answer carries one record; the second's one
        // more than its frame asked for.
        Bytes payload;
        const auto ids = answered++ == 0 ? std::vector<std::uint32_t>{0x80000001u}
                                         : std::vector<std::uint32_t>{0x80000002u, 0x80000003u, 0x80000004u};
        for (std::uint32_t id : ids) {
            const Bytes record = wire(id);
            payload.insert(payload.end(), record.begin(), record.end());
        }
        const auto length = static_cast<std::uint8_t>(payload.size());
        pipe.Deliver(AnswerFrame(request, 0, {0, length}, payload));
        return true;
    };
    CCanRecord records[5] = {};
    records[1].identifier = 0xDEADBEEF;
    records[4].identifier = 0xDEADBEEF;
    std::uint32_t count = 0;
    CRxCmd receive(&pipe, &sequence, handle, 34, 2, 4, records, &count, 0);
    EXPECT_EQ(receive.Run(), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::uint32_t{records[0].identifier}, 0x80000001u);
    EXPECT_EQ(records[0].length, 2);
    EXPECT_EQ(records[0].data[1], 0xA1);
    EXPECT_EQ(std::uint32_t{records[0].trailing}, 0x0102u);
    EXPECT_EQ(std::uint32_t{records[1].identifier}, 0xDEADBEEFu) << "the first frame's room is left as it was";
    EXPECT_EQ(std::uint32_t{records[2].identifier}, 0x80000002u);
    EXPECT_EQ(std::uint32_t{records[3].identifier}, 0x80000003u);
    EXPECT_EQ(std::uint32_t{records[4].identifier}, 0xDEADBEEFu) << "nothing is written past the capacity";
}

TEST_F(AsyncCommandTest, AnswersDeliveredInOneReadAreAllUsed)
{
    OpenHandle();
    pipe.coalesce = true;
    Bytes data;
    EXPECT_EQ(Read(data, 1024, 256, 4), 0);
    EXPECT_EQ(data, DeviceBytes(kAddress, 1024));
    EXPECT_EQ(pipe.writes.size(), 1u);
    EXPECT_EQ(pipe.reads, 1);
}

TEST_F(AsyncCommandTest, FaultsOfOneAnswer)
{
    struct Case {
        const char* name;
        simlogger::FaultSpec fault;
        Result result;
    };
    const Case cases[] = {
        {"dropped", {Fault::Drop}, 0},
        {"delayed", {Fault::Delay, 300}, 0},
        {"too late", {Fault::Delay, 1500}, 0},
        {"duplicated", {Fault::Duplicate}, 0},
        {"reordered", {Fault::Reorder}, 0},
        {"a failure status", {Fault::Status, 0x40}, 0},
        {"header CRC", {Fault::BadHeaderCrc}, kResultHeaderCrc},
        {"payload CRC", {Fault::BadDataCrc}, kResultMalformed},
        {"garbage with a good CRC", {Fault::GarbageValidCrc}, kResultMalformed},
        {"cut in half", {Fault::Short}, kResultMalformed},
        // Frames still out are dropped with the short one; what they would
        // have read is missing.
        {"short data", {Fault::ShortData, 100}, kResultMalformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pipe.Logger().DiscardOutput();
        OpenHandle();
        pipe.Logger().ScheduleFault(1, c.fault);
        Bytes data;
        EXPECT_EQ(Read(data, 4096), c.result);
        if (c.result == 0) {
            EXPECT_EQ(data, DeviceBytes(kAddress, 4096));
        }
        pipe.Logger().DiscardOutput();
        EXPECT_EQ(MakeCloseCmd(&pipe, &sequence, handle).Run(), 0);
    }
}

} // namespace
