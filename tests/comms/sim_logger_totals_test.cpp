/*
 * Checks how the simulated logger consumes reset commands written into its running-total words,
 * and how an erase fills the reference lap area. The totals tests build a TotalsLink with a poll
 * count, write command words through the protocol, read them back and compare the result with the
 * logger's TotalsTaken counter. A read is not passive here: it is what moves a pending command
 * forward, so the order of reads and counter checks matters. The last test uses a plain PipeLink
 * and looks at the bytes of the area directly.
 */
#include "comms/command_words.h"
#include "comms/memory_areas.h"

#include "tests/comms/pipe_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using simlogger::SimLoggerOptions;

// The running-total command words and the reference lap area of the
// simulated logger, as the online windows rely on them.
struct TotalsLink : kvrtest::PipeLink {
    explicit TotalsLink(int polls) : kvrtest::PipeLink(Options(polls)) {}
    static SimLoggerOptions Options(int polls)
    {
        SimLoggerOptions options;
        // Number of reads that still return the command before it is taken. With 0 the first read
        // already takes it, and -1 is used for a logger that never does.
        options.totalPolls = polls;
        return options;
    }
    std::uint16_t ReadWord(std::uint32_t offset)
    {
        std::uint16_t word = 0;
        // The length check tells a real zero from a failed read, since word also starts at 0.
        EXPECT_EQ(protocol.ReadSwapped(reinterpret_cast<std::uint8_t*>(&word), 2, MemoryArea::Control, offset), 2);
        return word;
    }
    void WriteWord(std::uint32_t offset, std::uint16_t word)
    {
        EXPECT_EQ(protocol.WriteSwapped(reinterpret_cast<const std::uint8_t*>(&word), 2, MemoryArea::Control, offset),
                  2);
    }
};

TEST(SimLoggerTotals, ACommandIsTakenAfterItsPollsAndTheWordGoesBackToZero)
{
    for (const int polls : {0, 1, 3}) {
        TotalsLink link(polls);
        link.WriteWord(RunningTotalsControl::TripDistanceOffset, RunningTotalsControl::ResetTripDistance);
        // With 3 polls the first three reads return the command and the fourth returns 0. With 0
        // polls the loop does not run and the first read of all returns 0.
        for (int i = 0; i < polls; ++i)
            EXPECT_EQ(link.ReadWord(RunningTotalsControl::TripDistanceOffset), RunningTotalsControl::ResetTripDistance)
                << polls;
        // Checked before the next read, because that read takes the command and moves the counter
        // from 0 to 1.
        EXPECT_EQ(link.logger.TotalsTaken(RunningTotalsControl::TripDistanceOffset), 0) << polls;
        EXPECT_EQ(link.ReadWord(RunningTotalsControl::TripDistanceOffset), 0) << polls;
        EXPECT_EQ(link.logger.TotalsTaken(RunningTotalsControl::TripDistanceOffset), 1) << polls;
        // Taken once only.
        EXPECT_EQ(link.ReadWord(RunningTotalsControl::TripDistanceOffset), 0);
        EXPECT_EQ(link.logger.TotalsTaken(RunningTotalsControl::TripDistanceOffset), 1);
    }
}

TEST(SimLoggerTotals, EachWordTakesItsOwnCommandsAndKeepsOtherValues)
{
    namespace rtc = RunningTotalsControl;
    TotalsLink link(0);
    // One write covering the six words, each with its command.
    const std::vector<std::uint16_t> commands = {rtc::ResetTotalFuelUsed, rtc::ResetLapCounter, rtc::ResetLapCounter,
                                                 rtc::ResetDistance,      rtc::ResetTripDistance, rtc::ResetDistance};
    link.protocol.WriteSwapped(reinterpret_cast<const std::uint8_t*>(commands.data()), 12, MemoryArea::Control,
                               rtc::FuelUsedOffset);
    // Filled with 1, so the zeros expected below must come from the read and not from the vector's
    // initial contents.
    std::vector<std::uint16_t> read(6, 1);
    link.protocol.ReadSwapped(reinterpret_cast<std::uint8_t*>(read.data()), 12, MemoryArea::Control,
                              rtc::FuelUsedOffset);
    EXPECT_EQ(read, std::vector<std::uint16_t>(6, 0));
    for (std::uint32_t offset = 40; offset <= 50; offset += 2)
        EXPECT_EQ(link.logger.TotalsTaken(offset), 1) << offset;
    // Another word's command, and any other value, stay as memory.
    link.WriteWord(rtc::FuelUsedOffset, rtc::ResetLapCounter);
    link.WriteWord(rtc::OdometerOffset, 0x1234);
    // Offset 52 lies just past the six words, so even a reset command is kept there as plain
    // memory.
    link.WriteWord(52, rtc::ResetDistance);
    EXPECT_EQ(link.ReadWord(rtc::FuelUsedOffset), rtc::ResetLapCounter);
    EXPECT_EQ(link.ReadWord(rtc::OdometerOffset), 0x1234);
    EXPECT_EQ(link.ReadWord(52), rtc::ResetDistance);
    // Still 1 from the block write: the two values written since were not counted.
    EXPECT_EQ(link.logger.TotalsTaken(rtc::FuelUsedOffset), 1);
    EXPECT_EQ(link.logger.TotalsTaken(rtc::OdometerOffset), 1);
}

TEST(SimLoggerTotals, ALoggerThatNeverTakesKeepsTheCommand)
{
    TotalsLink link(-1);
    link.WriteWord(RunningTotalsControl::OdometerOffset, RunningTotalsControl::ResetDistance);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(link.ReadWord(RunningTotalsControl::OdometerOffset), RunningTotalsControl::ResetDistance);
    EXPECT_EQ(link.logger.TotalsTaken(RunningTotalsControl::OdometerOffset), 0);
}

TEST(SimLoggerTotals, AWithdrawnCommandIsNotTaken)
{
    TotalsLink link(2);
    link.WriteWord(RunningTotalsControl::FuelUsedOffset, RunningTotalsControl::ResetFuelUsed);
    // Writing 0 over the pending command cancels it. Four reads go beyond the poll count of 2, so
    // a command still pending would have been counted by then.
    link.WriteWord(RunningTotalsControl::FuelUsedOffset, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(link.ReadWord(RunningTotalsControl::FuelUsedOffset), 0);
    EXPECT_EQ(link.logger.TotalsTaken(RunningTotalsControl::FuelUsedOffset), 0);
}

TEST(SimLoggerReferenceLap, AnEraseFillsExactlyItsRangeOfAreaTwentySeven)
{
    kvrtest::PipeLink link;
    simlogger::Bytes& area = link.logger.Area(MemoryArea::ReferenceLap);
    ASSERT_GE(area.size(), 60224u);
    // A value other than 0xFF, so that erased bytes can be told from untouched ones.
    std::fill(area.begin(), area.end(), 0x11);
    ASSERT_NE(link.protocol.EraseFlash(MemoryArea::ReferenceLap, 0, 60224), 0);
    EXPECT_TRUE(std::all_of(area.begin(), area.begin() + 60224, [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(std::all_of(area.begin() + 60224, area.end(), [](std::uint8_t b) { return b == 0x11; }));
}

} // namespace
