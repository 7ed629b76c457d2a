// The memory-mode client against a device behind the simulated logger's
// gateway, and its progress thread.
#include "service/gw/gateway_frame.h"
#include "service/gw/rqv_protocol.h"
#include "tests/service/gw/sim_pipe.h"
#include "tests/service/gw/thread_names.h"
#include "tests/service/support/wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

namespace {

using namespace qrn::gw;
using qrntest::Big16;
using qrntest::Big32;
using qrntest::Bytes;
using qrntest::SimClock;
using qrntest::SimPipe;

simlogger::SimLoggerOptions Gateway()
{
    simlogger::SimLoggerOptions options;
    options.gatewayVersion = 4;
    return options;
}

class RQVProtocolTest : public ::testing::Test {
protected:
    RQVProtocolTest()
    {
        simlogger::SimCanDevice device;
        device.serial = 0x0A0B;
        device.deviceType = 12;
        m_device = pipe->Logger().AddCanDevice(device);
    }

    Result Open(std::uint16_t writeChunk = 1024, std::uint16_t readChunk = 1024, std::uint8_t window = 2)
    {
        const Result result = client.Open(0x280, 0x200, 1, writeChunk, readChunk, window, 9, false, 5);
        pipe->requests.clear();
        pipe->writes.clear();
        pipe->readsBeforeWrite.clear();
        pipe->reads = 0;
        return result;
    }

    simlogger::SimCanDevice& Device() { return pipe->Logger().CanDevice(m_device); }
    Bytes DeviceBytes(std::uint32_t from, std::uint32_t length)
    {
        const Bytes& area = Device().areas[simlogger::kAreaLogging];
        return Bytes(area.begin() + from, area.begin() + from + length);
    }

    std::shared_ptr<SimPipe> pipe = std::make_shared<SimPipe>(Gateway());
    SimClock clock{*pipe};
    CRQVProtocol client{pipe};

private:
    int m_device = 0;
};

TEST_F(RQVProtocolTest, OpenPutsTheHandleIntoMemoryMode)
{
    pipe->observe = [this](const simlogger::Request& request) {
        if ((request.header[1] & 0x0F) != command::kMode)
            return;
        EXPECT_EQ(request.header.size(), 16u);
        EXPECT_EQ(Big32(request.header, 4), 0x4A000000u);
        EXPECT_EQ(Big32(request.header, 8), 0x48000000u);
        EXPECT_EQ(Bytes(request.header.begin() + 12, request.header.end()), (Bytes{1, 0, 0, 0}))
            << "bitrate code 9 is sent as 0";
    };
    EXPECT_EQ(Open(), 0);
    EXPECT_TRUE(client.Session().IsOpen());
    EXPECT_EQ(Device().memoryRequests, 0);
}

TEST_F(RQVProtocolTest, ReadSendsTheWindowsFramesAtOnce)
{
    ASSERT_EQ(Open(), 0);
    Bytes data(2000);
    std::uint32_t read = 0;
    EXPECT_EQ(client.Read(data.data(), 2000, simlogger::kAreaLogging, 0x40, &read, nullptr), 0);
    EXPECT_EQ(read, 2000u);
    EXPECT_EQ(data, DeviceBytes(0x40, 2000));
    const auto frames = pipe->RequestsOf(command::kExamine);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Big32(frames[0].header, 4), 0x40u);
    EXPECT_EQ(Big16(frames[0].header, 8), 1024);
    EXPECT_EQ(Big32(frames[1].header, 4), 0x40u + 1024);
    EXPECT_EQ(Big16(frames[1].header, 8), 976);
    EXPECT_EQ(pipe->readsBeforeWrite, (std::vector<int>{0}));
}

TEST_F(RQVProtocolTest, ShortSingleAnswerGivesShortReadAndTheLengthAskedFor)
{
    ASSERT_EQ(Open(), 0);
    pipe->Logger().ScheduleFault(0, {simlogger::Fault::ShortData, 10});
    Bytes data(100);
    std::uint32_t read = 0;
    EXPECT_EQ(client.Read(data.data(), 100, simlogger::kAreaLogging, 0, &read, nullptr), kResultShortRead);
    EXPECT_EQ(read, 100u);
}

TEST_F(RQVProtocolTest, WrittenBytesReadBack)
{
    ASSERT_EQ(Open(512, 1024, 3), 0);
    Bytes source(2500);
    std::iota(source.begin(), source.end(), std::uint8_t(1));
    std::uint32_t written = 0;
    EXPECT_EQ(client.Write(source.data(), 2500, simlogger::kAreaLogging, 300, &written, nullptr), 0);
    EXPECT_EQ(written, 2500u);
    for (const auto& frame : pipe->RequestsOf(command::kSet))
        EXPECT_LE(Big16(frame.header, 8), 512);
    Bytes back(2500);
    EXPECT_EQ(client.Read(back.data(), 2500, simlogger::kAreaLogging, 300, nullptr, nullptr), 0);
    EXPECT_EQ(back, source);
    EXPECT_EQ(DeviceBytes(300, 2500), source);
}

TEST_F(RQVProtocolTest, EraseAndRebaseReachTheDevice)
{
    ASSERT_EQ(Open(), 0);
    std::uint32_t erased = 0;
    EXPECT_EQ(client.Erase(simlogger::kAreaLogging, 16, 100, 4000, &erased), 0);
    EXPECT_EQ(erased, 100u);
    EXPECT_EQ(DeviceBytes(16, 100), Bytes(100, 0xFF));
    EXPECT_NE(DeviceBytes(116, 1), Bytes(1, 0xFF));

    // The device answers a rebase naming its type and serial number.
    EXPECT_EQ(client.Rebase(12, 0x0A0B, 0x30, 0x31), 0);
    const auto rebase = pipe->RequestsOf(command::kRebase);
    ASSERT_EQ(rebase.size(), 1u);
    EXPECT_EQ(rebase[0].header[4], client.Session().SecondVersionByte());
    EXPECT_EQ(Device().requestId, 0x300);
    EXPECT_EQ(Device().responseId, 0x310);
}

TEST_F(RQVProtocolTest, SetResponseSendsAtMostEightBytes)
{
    ASSERT_EQ(Open(), 0);
    const std::uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(client.SetResponse(data, 10), 0);
    EXPECT_EQ(pipe->Logger().CanRemoteRequest(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    auto requests = pipe->RequestsOf(command::kSetResponse);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Big32(requests[0].header, 4), 0x40000000u);
    EXPECT_EQ(requests[0].header[8], 8);

    EXPECT_EQ(client.SetResponse(data, 0), 0);
    requests = pipe->RequestsOf(command::kSetResponse);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Big32(requests[1].header, 4), 0u);
    EXPECT_TRUE(pipe->Logger().CanRemoteRequest().empty());
}

// Keeps every report with the thread it came on.
class RecordingSink : public IProgressSink {
public:
    explicit RecordingSink(std::uint32_t start) : m_start(start) {}

    void GetStart(std::uint32_t& start) override { start = m_start; }
    void GetEnd(std::uint32_t& end) override { end = m_start + 100000; }
    void Report(std::uint32_t position) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        reports.push_back(position);
        threads.push_back(std::this_thread::get_id());
    }

    std::vector<std::uint32_t> Reports()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return reports;
    }

    std::vector<std::uint32_t> reports;
    std::vector<std::thread::id> threads;

private:
    std::mutex m_lock;
    std::uint32_t m_start;
};

TEST_F(RQVProtocolTest, ProgressCountsFromZeroForEachTransferOnItsOwnThread)
{
    ASSERT_EQ(Open(), 0);
    RecordingSink sink(500);
    Bytes source(3000, 0x42);
    EXPECT_EQ(client.Write(source.data(), 3000, simlogger::kAreaLogging, 0, nullptr, &sink), 0);
    // The transfer's last position is always heard before the sink goes.
    std::vector<std::uint32_t> reports = sink.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 3000u);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    for (const std::thread::id& thread : sink.threads)
        EXPECT_NE(thread, std::this_thread::get_id());

    Bytes back(1000);
    EXPECT_EQ(client.Read(back.data(), 1000, simlogger::kAreaLogging, 0, nullptr, &sink), 0);
    reports = sink.Reports();
    EXPECT_EQ(reports.back(), 1000u);

    // Without a sink the transfer goes on and nothing is told.
    const std::size_t heard = reports.size();
    EXPECT_EQ(client.Write(source.data(), 3000, simlogger::kAreaLogging, 4000, nullptr, nullptr), 0);
    EXPECT_EQ(DeviceBytes(4000, 3000), source);
    EXPECT_EQ(sink.Reports().size(), heard);
}

TEST(ProgressTest, ThreadIsNamedAndEndsWithItsObject)
{
    const auto count = [] { return qrntest::CountThreadsNamed("qrn::gw::CProgr"); };
    const auto before = count();
    {
        CProgress progress;
        // The thread names itself once it runs.
        EXPECT_TRUE(qrntest::WaitUntil([&] { return count() == before + 1; }));
    }
    // A joined thread's entry can linger a moment while the kernel reaps it.
    EXPECT_TRUE(qrntest::WaitUntil([&] { return count() == before; }));
}

TEST(ProgressTest, SlowSinkDoesNotHoldUpUpdates)
{
    // A sink that blocks in Report until released: Update keeps returning,
    // and the sink then hears the latest position.
    class BlockingSink : public IProgressSink {
    public:
        void GetStart(std::uint32_t& start) override { start = 0; }
        void GetEnd(std::uint32_t& end) override { end = 100; }
        void Report(std::uint32_t position) override
        {
            std::unique_lock<std::mutex> hold(lock);
            heard.push_back(position);
            changed.notify_all();
            changed.wait(hold, [this] { return released; });
        }
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::uint32_t> heard;
        bool released = false;
    } sink;

    CProgress progress;
    progress.SetSink(&sink);
    progress.Update(1);
    {
        std::unique_lock<std::mutex> hold(sink.lock);
        ASSERT_TRUE(sink.changed.wait_for(hold, std::chrono::seconds(10), [&] { return !sink.heard.empty(); }));
    }
    for (std::uint32_t position = 2; position <= 50; ++position)
        progress.Update(position);
    {
        std::lock_guard<std::mutex> hold(sink.lock);
        sink.released = true;
    }
    sink.changed.notify_all();
    progress.SetSink(nullptr);
    std::lock_guard<std::mutex> hold(sink.lock);
    ASSERT_EQ(sink.heard.size(), 2u);
    EXPECT_EQ(sink.heard[0], 1u);
    EXPECT_EQ(sink.heard[1], 50u);
}

} // namespace
