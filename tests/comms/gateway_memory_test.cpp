/*
 * Runs memory transfers against a simulated logger and checks both the data and the requests that
 * carried it. A transfer is cut into blocks, several of which may be in flight at once, so the
 * tests set the number in flight, damage or drop chosen replies and then look at the order,
 * offsets and sequence numbers of the requests. They cover short blocks, time-outs, retries,
 * cancelling, byte swapping, verifying and erasing. The first transfer on a link opens the handle,
 * so tests that count requests or set the sequence number open it beforehand where that matters.
 */
#include "comms/commsexception.h"
#include "comms/memory_areas.h"
#include "foundation/progress.h"

#include "tests/comms/pipe_fixture.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using simlogger::Fault;
using simlogger::FaultSpec;

// Repeatable test data that differs with the seed. With seed 1 it starts 0, 16, 31, 47, from 1,
// 32, 63 and 94 halved.
std::vector<std::uint8_t> Pattern(std::size_t size, int seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(seed)) >> 1);
    return bytes;
}

struct MemoryTest : kvrtest::PipeFixture {};

TEST_F(MemoryTest, ReadIsCutIntoBlocksOfTheReadBlockSize)
{
    std::vector<std::uint8_t> buffer(3000);
    EXPECT_EQ(protocol.Read(buffer.data(), 3000, simlogger::kAreaLogging, 100), 3000);
    const auto requests = MemoryRequests();
    ASSERT_EQ(requests.size(), 3u);
    // Each offset is the one before plus 1024, starting at 100. The last block carries what is
    // left: 3000 - 2048 = 952.
    const std::uint32_t offsets[] = {100, 1124, 2148};
    const std::uint32_t lengths[] = {1024, 1024, 952};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].offset, offsets[i]);
        EXPECT_EQ(requests[i].length, lengths[i]);
        EXPECT_EQ(requests[i].area, simlogger::kAreaLogging);
        EXPECT_FALSE(requests[i].noDataCrc);
    }
    const auto& area = logger.Area(simlogger::kAreaLogging);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), area.begin() + 100));
}

TEST_F(MemoryTest, ReadOfNothingSendsNoMemoryRequest)
{
    protocol.Read(nullptr, 0, 8, 0); // opens the handle
    // Forgets the requests of the opening, so that the check below sees only what the empty read
    // sends.
    logger.ClearRequests();
    EXPECT_EQ(protocol.Read(nullptr, 0, 8, 0), 0);
    EXPECT_TRUE(logger.Requests().empty());
}

TEST_F(MemoryTest, TrustedShortBlockEndsTheTransfer)
{
    protocol.SetFlags(GW_TRAIT_TRUST_READ_RESPONSE_LEN);
    // With one request in flight the third block is never sent.
    protocol.SetMaxOutstanding(1);
    logger.ScheduleFault(1, {Fault::ShortData, 100});
    std::vector<std::uint8_t> buffer(3000, 0xEE);
    // One full block and the 100 bytes of the short one: 1024 + 100 = 1124. The 0xEE that fills
    // the buffer shows that nothing was written beyond that.
    EXPECT_EQ(protocol.Read(buffer.data(), 3000, simlogger::kAreaLogging, 0), 1124);
    EXPECT_EQ(MemoryRequests().size(), 2u);
    EXPECT_EQ(buffer[1123], logger.Area(simlogger::kAreaLogging)[1123]);
    EXPECT_EQ(buffer[1124], 0xEE);
}

TEST_F(MemoryTest, DataForABlockAfterTheShortOneIsOutOfSequence)
{
    protocol.SetFlags(GW_TRAIT_TRUST_READ_RESPONSE_LEN);
    // The same short block as in the test before, but with the usual number in flight. The third
    // block has been asked for by then, and its data would leave a hole after byte 1124, so the
    // read fails and does not return a count.
    logger.ScheduleFault(1, {Fault::ShortData, 100});
    std::vector<std::uint8_t> buffer(3000);
    try {
        protocol.Read(buffer.data(), 3000, simlogger::kAreaLogging, 0);
        FAIL() << "accepted";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Kind(), 2);
        EXPECT_EQ(e.Code(), 5);
        EXPECT_EQ(e.Text(), "Error reading from device. Out of sequence short block.");
    }
    // The flush left the stream clean for the next operation.
    EXPECT_EQ(Count(gc_FLUSH), 1);
    EXPECT_EQ(protocol.Read(buffer.data(), 3000, simlogger::kAreaLogging, 0), 3000);
}

TEST_F(MemoryTest, ShortReadAtTheEndOfAnArea)
{
    protocol.SetFlags(GW_TRAIT_TRUST_READ_RESPONSE_LEN);
    std::vector<std::uint8_t> buffer(400);
    // 400 bytes fit in one request, so no later block can follow the short one and the read
    // returns what the area had to give.
    EXPECT_EQ(protocol.Read(buffer.data(), 400, MemoryArea::LogStatus, 0), kLogStatusSize);
}

// Time-outs put every block in flight back in the order first sent, even
// when the numbers wrapped past 255.
TEST_F(MemoryTest, TimeOutRequeuesInTheOrderFirstSent)
{
    protocol.Read(nullptr, 0, 8, 0);
    // Leaves the number at 0xFD, so the four blocks go out as 0xFE, 0xFF, 0x00 and 0x01. Sorting
    // them by number would put the last two first.
    while (protocol.GetSequence() != 0xFD)
        protocol.NextSequence();
    protocol.SetMaxOutstanding(4);
    for (int i = 0; i < 4; ++i)
        logger.ScheduleFault(i, {Fault::Drop});
    std::vector<std::uint8_t> buffer(4096);
    EXPECT_EQ(protocol.Read(buffer.data(), 4096, simlogger::kAreaLogging, 0), 4096);
    const auto requests = MemoryRequests();
    // Four blocks of 1024 bytes, each sent twice. The second sending takes new numbers, so a late
    // reply to the first cannot be taken for an answer to it.
    ASSERT_EQ(requests.size(), 8u);
    const std::uint8_t firstNumbers[] = {0xFE, 0xFF, 0x00, 0x01};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].sequence, firstNumbers[i]);
        EXPECT_EQ(requests[4 + i].offset, requests[i].offset) << i;
        EXPECT_NE(requests[4 + i].sequence, requests[i].sequence) << i;
    }
    EXPECT_EQ(Count(gc_FLUSH), 1);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), logger.Area(simlogger::kAreaLogging).begin()));
}

// With a gap in the numbers ({01, 03}) the blocks still go again as first sent.
TEST_F(MemoryTest, TimeOutWithAGapRequeuesInTheOrderFirstSent)
{
    protocol.Read(nullptr, 0, 8, 0);
    // The three blocks take the numbers 01, 02 and 03, and only 02 is answered. That reply looks
    // two numbers back, at 00, where nothing is in flight, so the lost blocks wait for the
    // time-out.
    while (protocol.GetSequence() != 0x00)
        protocol.NextSequence();
    protocol.SetMaxOutstanding(3);
    logger.ScheduleFault(0, {Fault::Drop});
    logger.ScheduleFault(2, {Fault::Drop});
    std::vector<std::uint8_t> buffer(3072);
    EXPECT_EQ(protocol.Read(buffer.data(), 3072, simlogger::kAreaLogging, 0), 3072);
    const auto requests = MemoryRequests();
    // Three first sendings and two repeats. The block at offset 1024 had arrived and is not asked
    // for again.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].sequence, 0x01);
    EXPECT_EQ(requests[2].sequence, 0x03);
    EXPECT_EQ(requests[3].offset, 0u);
    EXPECT_EQ(requests[4].offset, 2048u);
}

TEST_F(MemoryTest, LostReplyIsResentWhenALaterReplyOvertakesIt)
{
    logger.ScheduleFault(0, {Fault::Drop});
    std::vector<std::uint8_t> buffer(4096);
    EXPECT_EQ(protocol.Read(buffer.data(), 4096, simlogger::kAreaLogging, 0), 4096);
    const auto requests = MemoryRequests();
    // Four blocks and one repeat. The repeat is at index 3, so it goes out ahead of the fourth
    // block.
    ASSERT_EQ(requests.size(), 5u);
    // The third reply (S) finds S - 2 still in flight: sent again at once, same number.
    EXPECT_EQ(requests[3].sequence, requests[0].sequence);
    EXPECT_EQ(requests[3].offset, 0u);
    // No flush, because the loss was noticed from the later reply and not by a time-out.
    EXPECT_EQ(Count(gc_FLUSH), 0);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), logger.Area(simlogger::kAreaLogging).begin()));
}

TEST(MemorySendLimit, RaisedAfterTheSendsOfTheLink)
{
    for (const int sends : {3, 5}) {
        // The second argument is the number of sendings allowed for a block, the first one
        // included: with 3 the device sees three requests, not four.
        kvrtest::PipeLink link({}, sends);
        link.logger.SetDropMemoryReplies(true);
        std::vector<std::uint8_t> buffer(100);
        try {
            link.protocol.Read(buffer.data(), 100, 8, 0);
            FAIL() << "read";
        } catch (const CGatewayCommsException& e) {
            EXPECT_EQ(e.Code(), 20);
            EXPECT_EQ(e.Text(), "Error reading from device. Maximum datagram retries exceeded. "
                                "Connection is slow, unreliable or broken.");
        }
        EXPECT_EQ(static_cast<int>(link.MemoryRequests().size()), sends);
        link.logger.SetDropMemoryReplies(false);
        // Giving up on one read does not spoil the link: the same protocol object reads again once
        // replies come back.
        EXPECT_EQ(link.protocol.Read(buffer.data(), 100, 8, 0), 100);
    }
}

TEST_F(MemoryTest, ErrorRepliesAreRetriedOnlyWithTheTrait)
{
    const std::vector<std::uint8_t> data = Pattern(200, 1);
    // Without the trait the first error reply ends the write, so a single request is seen although
    // three faults are set.
    for (int i = 0; i < 3; ++i)
        logger.ScheduleFault(i, {Fault::Status, 2});
    try {
        protocol.Write(data.data(), 200, 8, 0);
        FAIL() << "written";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Kind(), 6);
        EXPECT_EQ(e.Code(), 2);
        EXPECT_EQ(e.Text(), "Error writing to device Memory operation failed Bad packet");
    }
    EXPECT_EQ(MemoryRequests().size(), 1u);

    logger.ClearRequests();
    protocol.SetFlags(GW_TRAIT_RETRY_SEND);
    for (int i = 0; i < 3; ++i)
        logger.ScheduleFault(i, {Fault::Status, 2});
    EXPECT_THROW(protocol.Write(data.data(), 200, 8, 0), CGatewayCommsException);
    EXPECT_EQ(MemoryRequests().size(), 3u);

    logger.ClearRequests();
    // Two refusals leave one sending of the three, and that one succeeds. Together with the part
    // above this fixes the limit: the third error in a row throws, the second does not.
    for (int i = 0; i < 2; ++i)
        logger.ScheduleFault(i, {Fault::Status, 2});
    EXPECT_EQ(protocol.Write(data.data(), 200, 8, 0), 200);
    EXPECT_EQ(MemoryRequests().size(), 3u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), logger.Area(8).begin()));
}

// A progress callback that returns false asks for the transfer to be cancelled.
bool CancelAtOnce(void*, int)
{
    return false;
}

// Keeps each reported value in the vector passed as context. The values are totals so far, not the
// size of each step.
bool CountSteps(void* context, int done)
{
    static_cast<std::vector<int>*>(context)->push_back(done);
    return true;
}

TEST_F(MemoryTest, ProgressIsToldAndCanCancel)
{
    std::vector<std::uint8_t> buffer(3000, 0xEE);
    std::vector<int> steps;
    protocol.Read(buffer.data(), 3000, 8, 0, CountSteps, &steps);
    EXPECT_EQ(steps, (std::vector<int>{1024, 2048, 3000}));
    // The usual callback without a sink never cancels.
    EXPECT_EQ(protocol.Read(buffer.data(), 3000, 8, 0, StageStepCallback, nullptr), 3000);

    std::fill(buffer.begin(), buffer.end(), 0xEE);
    // With one block in flight, the cancel after the first block comes before the second is
    // requested, so the buffer from byte 1024 on must keep its filling.
    protocol.SetMaxOutstanding(1);
    try {
        protocol.Read(buffer.data(), 3000, 8, 0, CancelAtOnce, nullptr);
        FAIL() << "not cancelled";
    } catch (const CCommsAbortException& e) {
        EXPECT_STREQ(e.what(), "Operation cancelled by user");
    }
    EXPECT_EQ(buffer[1024], 0xEE);
    EXPECT_EQ(buffer[2999], 0xEE);
}

TEST_F(MemoryTest, SwappedTransfersExchangeTheBytesOfEachWord)
{
    auto& id = logger.Area(MemoryArea::DeviceId);
    id = {0x12, 0x34, 0x56, 0x78};
    std::uint16_t words[2] = {};
    EXPECT_EQ(protocol.ReadSwapped(reinterpret_cast<std::uint8_t*>(words), 4, MemoryArea::DeviceId, 0), 4);
    // The device holds the high byte first. The bytes 12 34 arrive swapped as 34 12, which a
    // little-endian host reads as 0x1234.
    EXPECT_EQ(words[0], 0x1234);
    EXPECT_EQ(words[1], 0x5678);
    // The words themselves keep their order, so a 32-bit value has to be put together with the
    // first word on top.
    EXPECT_EQ((std::uint32_t(words[0]) << 16) | words[1], 0x12345678u);

    // An odd last byte is not carried either way.
    const std::uint8_t five[5] = {1, 2, 3, 4, 5};
    logger.ClearRequests();
    EXPECT_EQ(protocol.WriteSwapped(five, 5, 8, 0), 4);
    // The length is rounded down to whole words before sending: 5 becomes 4, and that is also the
    // count returned.
    EXPECT_EQ(MemoryRequests().at(0).length, 4u);
    const auto& area = logger.Area(8);
    EXPECT_EQ((std::vector<std::uint8_t>(area.begin(), area.begin() + 5)),
              (std::vector<std::uint8_t>{2, 1, 4, 3, area[4]}));
    std::uint8_t back[5] = {0, 0, 0, 0, 0xEE};
    EXPECT_EQ(protocol.ReadSwapped(back, 5, 8, 0), 4);
    EXPECT_EQ((std::vector<std::uint8_t>(back, back + 5)), (std::vector<std::uint8_t>{1, 2, 3, 4, 0xEE}));
    EXPECT_EQ(protocol.VerifySwapped(five, 5, 8, 0), 4);
}

TEST_F(MemoryTest, VerifyFindsADifference)
{
    std::vector<std::uint8_t> expected(logger.Area(8).begin(), logger.Area(8).begin() + 2500);
    EXPECT_EQ(protocol.Verify(expected.data(), 2500, 8, 0), 2500);
    // Byte 2100 lies beyond the first two blocks of 1024, so a check of the start alone would miss
    // the change. Flipping the same bit again below restores the data, and the last call shows
    // that verifying still works after the exception.
    expected[2100] ^= 0x10;
    try {
        protocol.Verify(expected.data(), 2500, 8, 0);
        FAIL() << "no difference found";
    } catch (const CCommsVerifyException& e) {
        EXPECT_EQ(e.Text(), "Error while verifying device content Verify operation failed");
    }
    expected[2100] ^= 0x10;
    EXPECT_EQ(protocol.Verify(expected.data(), 2500, 8, 0), 2500);
}

TEST_F(MemoryTest, ReadWithoutDataCrc)
{
    protocol.SetDataCrcRequired(false);
    std::vector<std::uint8_t> buffer(1024);
    EXPECT_EQ(protocol.Read(buffer.data(), 1024, simlogger::kAreaNoDataCrc, 0), 1024);
    // The setting has to reach the device as a flag in the request, because the device decides
    // whether data checksums follow.
    EXPECT_TRUE(MemoryRequests().at(0).noDataCrc);
    const auto& area = logger.Area(simlogger::kAreaNoDataCrc);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), area.begin()));
    EXPECT_EQ(protocol.Verify(buffer.data(), 1024, simlogger::kAreaNoDataCrc, 0), 1024);
}

TEST_F(MemoryTest, SlowAreaNeedsTheLongerTimeout)
{
    std::vector<std::uint8_t> buffer(64);
    EXPECT_THROW(protocol.ReadSwapped(buffer.data(), 64, MemoryArea::Slow, 0), CGatewayCommsException);
    // Needs a name: it holds the longer time-out until the end of the test, while an unnamed
    // temporary would be gone before the read.
    CGatewayDriverTimeoutOverride longer(protocol.GetDriver(), 5000);
    EXPECT_EQ(protocol.ReadSwapped(buffer.data(), 64, MemoryArea::Slow, 0), 64);
}

TEST_F(MemoryTest, ErasePastTheEndAndWithoutHandle)
{
    try {
        protocol.EraseFlash(MemoryArea::Configuration, 14 * simlogger::kEraseBlock, 10);
        FAIL() << "erased";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Kind(), 6);
        EXPECT_EQ(e.Text(), "Error while erasing Flash Operation failed Past end of memory, or sector size mismatch");
    }
    // The extra time for erasing is taken back even when the erase throws.
    EXPECT_EQ(driver->GetExtraTimeout(), 0);
}

// Every area of the logger: write, read back, verify, erase, in both forms.
TEST_F(MemoryTest, EveryAreaRoundTrips)
{
    protocol.SetFlags(GW_TRAIT_TRUST_READ_RESPONSE_LEN);
    const int areas[] = {0, 2, 3, 4, 5, 6, 8, 11, 13, 16, 17, 23, 31, 42, 47};
    for (const int area : areas) {
        SCOPED_TRACE(area);
        // The cap keeps large areas short but stays above 65536, so transfers there still pass
        // that offset.
        const int size = std::min<int>(static_cast<int>(logger.Area(area).size()), 70000);
        // Area 6 words would restart the logger: keep the command and halt words.
        const std::uint32_t offset = area == MemoryArea::Control ? 12 : 0;
        const int length = size - static_cast<int>(offset);
        const auto data = Pattern(static_cast<std::size_t>(length), area);
        ASSERT_EQ(protocol.Write(data.data(), length, area, offset), length);
        std::vector<std::uint8_t> back(static_cast<std::size_t>(length));
        ASSERT_EQ(protocol.Read(back.data(), length, area, offset), length);
        EXPECT_EQ(back, data);
        EXPECT_EQ(protocol.Verify(data.data(), length, area, offset), length);
        // Clears the lowest bit, so 4095 becomes 4094. Swapped transfers carry whole words only
        // and would return less than an odd length.
        const int even = length & ~1;
        ASSERT_EQ(protocol.WriteSwapped(data.data(), even, area, offset), even);
        // Looks at the device's own memory: if neither direction swapped, writing and reading back
        // would still agree, and only this line would notice.
        EXPECT_EQ(logger.Area(area)[offset], data[1]);
        std::vector<std::uint8_t> swapped(static_cast<std::size_t>(even));
        ASSERT_EQ(protocol.ReadSwapped(swapped.data(), even, area, offset), even);
        EXPECT_TRUE(std::equal(swapped.begin(), swapped.end(), data.begin()));
        EXPECT_EQ(protocol.VerifySwapped(data.data(), even, area, offset), even);
        EXPECT_EQ(protocol.EraseFlash(area, offset, length), length);
        ASSERT_EQ(protocol.Read(back.data(), length, area, offset), length);
        // Erased memory reads as 0xFF. The erase comes last in each round because it destroys the
        // data that the earlier checks need.
        EXPECT_EQ(back, std::vector<std::uint8_t>(static_cast<std::size_t>(length), 0xFF));
    }
}

TEST_F(MemoryTest, ConfigurationEraseClearsWholeBlocks)
{
    auto& area = logger.Area(MemoryArea::Configuration);
    std::fill(area.begin(), area.end(), 0);
    // Bytes 70000 to 70099 lie in the block from 65536 to 131071, and all of that block is cleared
    // while its neighbours keep their zeros. The result is the length asked for, 100, not the
    // number of bytes cleared, so a caller must save whatever else the block holds.
    EXPECT_EQ(protocol.EraseFlash(MemoryArea::Configuration, 70000, 100), 100);
    EXPECT_EQ(area[65535], 0);
    EXPECT_EQ(area[65536], 0xFF);
    EXPECT_EQ(area[131071], 0xFF);
    EXPECT_EQ(area[131072], 0);
    ASSERT_GE(area.size(), simlogger::kConfigurationSize + simlogger::kCustomisationSize);
}

} // namespace
