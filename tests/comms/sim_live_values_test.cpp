// The simulated logger's live value areas: their size, the ramp on its own
// clock, the simulated inputs it keeps while in simulation mode, and the
// slots of the constants of its configuration.
#include "channels/references/image_sections.h"
#include "comms/command_words.h"
#include "comms/memory_areas.h"
#include "tests/comms/pipe_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using simlogger::SimLogger;
using simlogger::SimLoggerOptions;

struct LiveLink : kvrtest::PipeLink {
    explicit LiveLink(SimLoggerOptions options = {}) : PipeLink(options) {}

    std::vector<std::int16_t> Read16(int count)
    {
        std::vector<std::int16_t> values(static_cast<std::size_t>(count));
        EXPECT_EQ(protocol.ReadSwapped(reinterpret_cast<std::uint8_t*>(values.data()), 2 * count,
                                       MemoryArea::LiveValues16, 0),
                  2 * count);
        return values;
    }
    std::int32_t Read32(int slot)
    {
        std::uint16_t words[2] = {};
        protocol.ReadSwapped(reinterpret_cast<std::uint8_t*>(words), 4, MemoryArea::LiveValues32,
                             static_cast<std::uint32_t>(4 * slot));
        return static_cast<std::int32_t>((std::uint32_t(words[0]) << 16) | words[1]);
    }
    void WriteWord(int area, std::uint32_t offset, std::uint16_t word)
    {
        EXPECT_EQ(protocol.WriteSwapped(reinterpret_cast<const std::uint8_t*>(&word), 2, area, offset), 2);
    }
    void Simulate(bool on)
    {
        WriteWord(MemoryArea::Control, SimulationControl::ControlOffset, on ? SimulationControl::Enable : 0);
    }
    // The constants block of a configuration, sent as the program sends it:
    // entries of channel, live slot, value and initial value.
    struct Constant {
        std::int16_t channel, slot, value, initial;
    };
    void SendConstants(const std::vector<Constant>& constants)
    {
        std::vector<std::int16_t> block(40 * 6, 0);
        for (std::size_t i = 0; i < constants.size(); ++i) {
            block[6 * i] = constants[i].channel;
            block[6 * i + 1] = constants[i].slot;
            block[6 * i + 2] = constants[i].value;
            block[6 * i + 3] = constants[i].initial;
        }
        const int bytes = static_cast<int>(2 * block.size());
        EXPECT_EQ(protocol.WriteSwapped(reinterpret_cast<const std::uint8_t*>(block.data()), bytes,
                                        MemoryArea::Configuration, image_sections::kConstants),
                  bytes);
    }
    void Restart() { WriteWord(MemoryArea::Control, ControlWord::Command, ControlCommand::Restart); }
};

SimLoggerOptions RestartingInPlace()
{
    SimLoggerOptions options;
    options.gatewayKeepsHandles = true;
    options.restartSilenceMs = 0;
    return options;
}

TEST(SimLiveValues, TheAreasHoldEverySlotOfTheSlotCount)
{
    struct Case {
        int Slots;
        std::size_t Bytes16;
        std::size_t Bytes32;
    };
    for (const Case& c : {Case{1000, 2048, 4000}, Case{1200, 2400, 4800}, Case{10, 2048, 2048}}) {
        SimLoggerOptions options;
        options.liveSlots = c.Slots;
        SimLogger logger(options);
        EXPECT_EQ(logger.Area(MemoryArea::LiveValues16).size(), c.Bytes16) << c.Slots;
        EXPECT_EQ(logger.Area(MemoryArea::LiveValues32).size(), c.Bytes32) << c.Slots;
    }
    // The bytes the earlier areas held stay where they were.
    SimLogger logger;
    EXPECT_EQ(logger.Area(MemoryArea::LiveValues32)[2047], static_cast<std::uint8_t>((2047 * 7 + 42) & 0xFF));
}

TEST(SimLiveValues, WithoutTheRampTheAreasKeepWhatTheyHold)
{
    LiveLink link;
    const std::vector<std::int16_t> first = link.Read16(20);
    link.logger.AdvanceTime(5000);
    EXPECT_EQ(link.Read16(20), first);
    link.WriteWord(MemoryArea::LiveValues16, 2 * 7, 1234);
    EXPECT_EQ(link.Read16(20)[7], 1234);
}

TEST(SimLiveValues, TheRampMovesEachSlotWithTheClock)
{
    LiveLink link;
    link.logger.SetLiveRamp(true);
    link.logger.AdvanceTime(700);
    std::vector<std::int16_t> values = link.Read16(20);
    const std::int64_t at = link.logger.Now();
    for (int slot = 0; slot < 20; ++slot)
        EXPECT_EQ(values[static_cast<std::size_t>(slot)], SimLogger::RampValue16(slot, at)) << slot;
    EXPECT_EQ(link.Read32(3), SimLogger::RampValue32(3, link.logger.Now()));
    link.logger.AdvanceTime(1000);
    EXPECT_NE(link.Read16(20)[5], values[5]);
}

TEST(SimLiveValues, AValueWrittenInSimulationModeStaysUntilTheModeEnds)
{
    LiveLink link;
    link.logger.SetLiveRamp(true);
    // Outside simulation mode the ramp overwrites a write.
    link.WriteWord(MemoryArea::LiveValues16, 2 * 4, 999);
    link.logger.AdvanceTime(200);
    EXPECT_EQ(link.Read16(10)[4], SimLogger::RampValue16(4, link.logger.Now()));

    link.Simulate(true);
    link.WriteWord(MemoryArea::LiveValues16, 2 * 4, 999);
    link.WriteWord(MemoryArea::LiveValues32, 4 * 6, 0x0001);
    link.WriteWord(MemoryArea::LiveValues32, 4 * 6 + 2, 0x86A0);
    link.logger.AdvanceTime(5000);
    std::vector<std::int16_t> values = link.Read16(10);
    EXPECT_EQ(values[4], 999);
    EXPECT_EQ(values[5], SimLogger::RampValue16(5, link.logger.Now())) << "only the written slot is held";
    EXPECT_EQ(link.Read32(6), 100000);
    EXPECT_EQ(link.logger.LiveValue16(4), 999);
    EXPECT_EQ(link.logger.LiveValue32(6), 100000);

    link.Simulate(false);
    link.logger.AdvanceTime(200);
    EXPECT_EQ(link.Read16(10)[4], SimLogger::RampValue16(4, link.logger.Now()));
    EXPECT_EQ(link.Read32(6), SimLogger::RampValue32(6, link.logger.Now()));
}

// A constant's slot holds the constant, ramp or not: its initial value from
// the configuration until something is written to it, and that value after.
TEST(SimLiveValues, AConstantsSlotHoldsItsInitialValueAndWhatIsWrittenToIt)
{
    for (const bool ramp : {true, false}) {
        SCOPED_TRACE(ramp ? "ramp" : "no ramp");
        LiveLink link(RestartingInPlace());
        link.logger.SetLiveRamp(ramp);
        const std::vector<std::int16_t> before = link.Read16(20);
        // Two constants, an unused entry and one past the logger's slots.
        link.SendConstants({{2078, 5, 7, 50}, {2079, 9, 0, -3}, {0, 7, 1, 1}, {2080, 1000, 1, 1}});
        link.Restart();
        link.logger.AdvanceTime(700);
        std::vector<std::int16_t> values = link.Read16(20);
        EXPECT_EQ(values[5], 50);
        EXPECT_EQ(values[9], -3);
        const auto unheld = [&](int slot) {
            return ramp ? SimLogger::RampValue16(slot, link.logger.Now()) : before[static_cast<std::size_t>(slot)];
        };
        EXPECT_EQ(values[7], unheld(7)) << "an unused entry names no slot";
        EXPECT_EQ(values[6], unheld(6));
        EXPECT_EQ(link.logger.LiveValue16(5), 50);

        // Written outside simulation mode, the value stays.
        link.WriteWord(MemoryArea::LiveValues16, 2 * 5, 75);
        link.logger.AdvanceTime(5000);
        values = link.Read16(20);
        EXPECT_EQ(values[5], 75);
        EXPECT_EQ(values[9], -3);
        EXPECT_EQ(values[6], unheld(6));

        // A restart takes the configuration afresh.
        link.Restart();
        EXPECT_EQ(link.Read16(20)[5], 50);

        // A write that comes before any read is not overwritten by the start value.
        link.Restart();
        link.WriteWord(MemoryArea::LiveValues16, 2 * 9, 12);
        EXPECT_EQ(link.Read16(20)[9], 12);

        // A configuration without the constant gives the slot back to the ramp.
        link.SendConstants({{2079, 9, 0, -3}});
        link.Restart();
        link.logger.AdvanceTime(300);
        values = link.Read16(20);
        if (ramp) {
            EXPECT_EQ(values[5], SimLogger::RampValue16(5, link.logger.Now()));
        }
        EXPECT_EQ(values[9], -3);
    }
}

} // namespace
