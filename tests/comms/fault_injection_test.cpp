/*
 * Breaks one reply of the simulated logger in the middle of a transfer and checks whether the
 * transfer recovers or throws the expected exception. Each case runs once as a read and once as a
 * write, on a fresh link, and is followed by an undisturbed transfer on the same link to show that
 * the session is still usable. A separate test floods the link with replies that match no request
 * and expects the read to give up.
 */
#include "comms/commsexception.h"

#include "tests/comms/pipe_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using simlogger::Fault;
using simlogger::FaultSpec;

// What a fault on one reply must lead to: the transfer recovers, or it
// fails with the given kind and codes (any of them).
struct FaultCase {
    const char* name;
    FaultSpec fault;
    std::uint32_t traits;
    int kind; // 0: recovers
    std::vector<int> codes;
    // Write replies carry no data: what breaks a read's data leaves a write
    // to recover by its time-out.
    bool writeRecovers = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase; without it a failure would print the raw bytes of the case.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class FaultInjection : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultInjection, TransferGivesTheExceptionOrRecoversAndTheNextIsClean)
{
    const FaultCase& c = GetParam();
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        kvrtest::PipeLink link;
        link.protocol.SetFlags(c.traits);
        auto& area = link.logger.Area(simlogger::kAreaLogging);
        std::vector<std::uint8_t> data(3000);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 13 + 5);
        std::vector<std::uint8_t> buffer(3000);
        // Replies count from 0, so this hits the second one. For the read that is the block of
        // bytes 1024 to 2047, with good blocks on both sides.
        link.logger.ScheduleFault(1, c.fault);
        const auto run = [&] {
            return write ? link.protocol.Write(data.data(), 3000, simlogger::kAreaLogging, 0)
                         : link.protocol.Read(buffer.data(), 3000, simlogger::kAreaLogging, 0);
        };
        const bool recovers = c.kind == 0 || (write && c.writeRecovers);
        try {
            EXPECT_EQ(run(), 3000);
            EXPECT_TRUE(recovers) << "recovered";
        } catch (const CCommsException& e) {
            EXPECT_FALSE(recovers) << e.Text();
            EXPECT_EQ(e.Kind(), c.kind) << e.Text();
            EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), e.Code()), c.codes.end()) << e.Code() << " " << e.Text();
        }
        // Whatever happened, the session goes on cleanly.
        std::fill(buffer.begin(), buffer.end(), 0);
        if (write) {
            EXPECT_EQ(link.protocol.Write(data.data(), 3000, simlogger::kAreaLogging, 0), 3000);
        }
        EXPECT_EQ(link.protocol.Read(buffer.data(), 3000, simlogger::kAreaLogging, 0), 3000);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), area.begin()));
        if (write) {
            // Comparing with the source data shows that what was stored is right, not just that
            // the device and the read agree.
            EXPECT_EQ(buffer, data);
        }
    }
}

// With kind 6 the code is the status the device sent. Status 68 fails at once without the retry
// traits and recovers with them, while 64 fails even with them. A short reply may fail with any of
// four codes. The names become part of the test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, FaultInjection,
    ::testing::Values(
        FaultCase{"Drop", {Fault::Drop}, 0, 0, {}},
        FaultCase{"Delay", {Fault::Delay, 1000}, 0, 0, {}},
        FaultCase{"Duplicate", {Fault::Duplicate}, 0, 0, {}},
        FaultCase{"Reorder", {Fault::Reorder}, 0, 0, {}},
        FaultCase{"BadHeaderCrc", {Fault::BadHeaderCrc}, 0, 2, {14}},
        FaultCase{"BadDataCrc", {Fault::BadDataCrc}, 0, 2, {17}, true},
        FaultCase{"GarbageValidCrc", {Fault::GarbageValidCrc}, 0, 2, {16}, true},
        FaultCase{"Short", {Fault::Short}, 0, 2, {13, 14, 16, 17}},
        FaultCase{"Busy", {Fault::Status, 32}, 0, 6, {32}},
        FaultCase{"MemorySetFailed", {Fault::Status, 68}, 0, 6, {68}},
        FaultCase{"MemorySetFailedRetried", {Fault::Status, 68}, GW_TRAIT_RETRY_SEND | GW_TRAIT_RETRY_READ, 0, {}},
        FaultCase{"PastEnd", {Fault::Status, 64}, GW_TRAIT_RETRY_SEND | GW_TRAIT_RETRY_READ, 6, {64}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A peer that sends well-formed replies nobody asked for cannot keep a
// transfer going: it ends as an unrecognised stream.
TEST(FaultInjectionBounds, UnaskedRepliesEndTheTransfer)
{
    kvrtest::PipeLink link;
    std::uint8_t byte;
    // Opens the handle first, because the frames injected below must carry the real one.
    link.protocol.Read(&byte, 1, 8, 0);
    link.logger.SetDropMemoryReplies(true);
    for (int i = 0; i < 600; ++i)
        link.logger.InjectOutput(simlogger::EncodeFrame({7, 0x14, link.protocol.GetHandle(), 0x30, 0, 0, 0}));
    try {
        link.protocol.Read(&byte, 1, 8, 0);
        FAIL() << "read";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Kind(), 2);
        EXPECT_EQ(e.Code(), 11);
    }
    link.logger.SetDropMemoryReplies(false);
    EXPECT_EQ(link.protocol.Read(&byte, 1, 8, 0), 1);
}

} // namespace
