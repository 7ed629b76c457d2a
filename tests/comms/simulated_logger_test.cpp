/*
 * Exercises the simulated logger through the gateway protocol: identity areas, versions, halt and
 * restart, loader state, scripted halts and the handle table. Most tests share LoggerTest, whose
 * helpers turn area transfers into words, longs and text. A restart drops the logger's open
 * handles and leaves it silent for a while, so a test that goes on talking to it has to call
 * Reconnect first. The last test builds its own logger and runs two protocol sessions against it.
 */
#include "comms/commsexception.h"
#include "comms/memory_areas.h"

#include "tests/comms/pipe_fixture.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using simlogger::SimLoggerOptions;

struct LoggerTest : kvrtest::PipeFixture {
    std::uint16_t ReadWord(int area, std::uint32_t offset)
    {
        std::uint16_t word = 0;
        EXPECT_EQ(protocol.ReadSwapped(reinterpret_cast<std::uint8_t*>(&word), 2, area, offset), 2);
        return word;
    }
    void WriteWord(int area, std::uint32_t offset, std::uint16_t word)
    {
        EXPECT_EQ(protocol.WriteSwapped(reinterpret_cast<const std::uint8_t*>(&word), 2, area, offset), 2);
    }
    std::string Identification()
    {
        char text[kIdentificationSize] = {};
        protocol.Read(reinterpret_cast<std::uint8_t*>(text), kIdentificationSize, MemoryArea::Identification, 0);
        // Ends the string inside the buffer even when the logger fills all of it.
        text[kIdentificationSize - 1] = 0;
        return text;
    }
    std::uint32_t ReadLong(int area)
    {
        std::uint16_t words[2] = {};
        protocol.ReadSwapped(reinterpret_cast<std::uint8_t*>(words), 4, area, 0);
        // The high word comes first: 0x0E00 followed by 0x0102 gives 0x0E000102.
        return (std::uint32_t(words[0]) << 16) | words[1];
    }
    // A fresh session after the logger's silent spell.
    void Reconnect()
    {
        // The silence has to pass on the logger's clock first. After that the protocol's side of
        // the old session is dropped, as the logger no longer holds its handle after a restart.
        logger.AdvanceTime(logger.Options().restartSilenceMs);
        protocol.OnDeviceReset();
        protocol.GWCloseHandle();
    }
};

TEST_F(LoggerTest, IdentityAreas)
{
    EXPECT_EQ(ReadWord(MemoryArea::ConfigVersion, 0), 170);
    EXPECT_EQ(Identification(), "KVR V1.23 build 4");
    EXPECT_EQ(ReadLong(MemoryArea::DeviceId) >> 24, 0x0Eu);
    // The area holds 2 * 4321 + 1362 = 10004, not 4321 itself.
    EXPECT_EQ(ReadLong(MemoryArea::SerialNumber), 2u * 4321u + 1362u);
    std::uint8_t presence[2];
    EXPECT_EQ(protocol.Read(presence, 2, MemoryArea::Presence, 0), 2);

    // The second option, 179, replaces the 170 seen above, which shows that the version word
    // follows the options.
    kvrtest::PipeLink other(SimLoggerOptions{77, 179});
    std::uint16_t version = 0;
    other.protocol.ReadSwapped(reinterpret_cast<std::uint8_t*>(&version), 2, MemoryArea::ConfigVersion, 0);
    EXPECT_EQ(version, 179);
}

TEST_F(LoggerTest, GatewayAndPhyVersionsAreAtLeastThree)
{
    protocol.Connect(false);
    protocol.RequireVersion(3, 3);
    std::uint8_t version[3];
    ASSERT_TRUE(protocol.QueryVersion(version));
    EXPECT_GE(version[1], 3);
    EXPECT_GE(version[2], 3);
}

TEST_F(LoggerTest, HaltRequestAndReleaseRestart)
{
    WriteWord(MemoryArea::Control, ControlWord::HaltRequest, 1);
    // The request alone gives a halt reason and no restart. The restart comes when the request
    // word goes back to 0.
    EXPECT_EQ(ReadWord(MemoryArea::Control, ControlWord::HaltReason), PC_REQUEST);
    EXPECT_EQ(logger.Restarts(), 0);

    WriteWord(MemoryArea::Control, ControlWord::HaltRequest, 0);
    EXPECT_EQ(logger.Restarts(), 1);
    EXPECT_EQ(logger.HaltReason(), 0);
    EXPECT_EQ(logger.OpenHandles(), 0);
    // Silent while it starts again: nothing answers, and that is bounded.
    std::uint8_t byte;
    EXPECT_THROW(protocol.Read(&byte, 1, 8, 0), CGatewayCommsException);
    Reconnect();
    EXPECT_EQ(ReadWord(MemoryArea::Control, ControlWord::HaltReason), 0);
}

TEST_F(LoggerTest, LoaderStateLastsUntilAReset)
{
    logger.SetInLoader(true);
    EXPECT_NE(Identification().find("LOADER"), std::string::npos);
    // Halt and release restart the logger but keep the loader state, while the Reset command
    // further down clears it. Each of the two ways counts one restart, hence 2 in all.
    WriteWord(MemoryArea::Control, ControlWord::HaltRequest, 1);
    WriteWord(MemoryArea::Control, ControlWord::HaltRequest, 0);
    Reconnect();
    EXPECT_NE(Identification().find("LOADER"), std::string::npos);
    WriteWord(MemoryArea::Control, ControlWord::Command, ControlCommand::Reset);
    EXPECT_EQ(logger.Restarts(), 2);
    Reconnect();
    EXPECT_EQ(Identification(), "KVR V1.23 build 4");
}

TEST_F(LoggerTest, ScriptedHaltsWithLocation)
{
    for (const int reason : {CFG_CRC_ERROR, GEXCFG_CAN_BUS, BAD_CFG}) {
        const std::uint32_t location = reason == BAD_CFG ? 0x0012ABCDu : 0;
        logger.ScriptHalt(reason, location);
        // One read of 10 bytes takes five words: the reason in word 0, the high half of the
        // location in word 1 and the low half in word 3. For 0x0012ABCD these halves are 0x0012
        // and 0xABCD, with a zero word between them.
        std::uint16_t words[5] = {};
        ASSERT_EQ(protocol.ReadSwapped(reinterpret_cast<std::uint8_t*>(words), 10, MemoryArea::Control,
                                       ControlWord::HaltReason),
                  10);
        EXPECT_EQ(words[0], reason);
        EXPECT_EQ((std::uint32_t(words[1]) << 16) | words[3], location);
        EXPECT_EQ(words[2], 0);
    }
}

// Two sessions on a logger with a single handle.
TEST(LoggerHandles, FullTableAndHandleReset)
{
    simlogger::SimLogger logger(SimLoggerOptions{4321, 170, "KVR V1.23 build 4", 0x0E000102, 1});
    CGatewayToLocalCommsProtocol first(new simlogger::SimPipeDriver(logger), 3);
    CGatewayToLocalCommsProtocol second(new simlogger::SimPipeDriver(logger), 3);
    // Pauses move the logger's clock instead of sleeping, and both sessions share that one clock.
    for (auto* protocol : {&first, &second})
        protocol->SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    std::uint8_t byte;
    // This read opens the first session and so occupies the only handle.
    first.Read(&byte, 1, 8, 0);
    {
        kvrtest::ScriptedPrompts prompts;
        // With false as its first argument and IDNO as the scripted answer, the open ends in an
        // exception on the full table. With true, further down, the same call succeeds with no
        // script in place.
        prompts.Then(IDNO);
        try {
            second.OpenWithHandleReset(false, 0, 0);
            FAIL() << "opened";
        } catch (const CGatewayCommsException& e) {
            EXPECT_EQ(e.Text(), "Could not connect to Gateway - No Gateway handles available");
        }
    }
    second.OpenWithHandleReset(true, 0, 0);
    EXPECT_EQ(second.Read(&byte, 1, 8, 0), 1);
    // The reset took the first session's handle: its read is refused, and
    // so is the flush after it, which is what the caller hears.
    try {
        first.Read(&byte, 1, 8, 0);
        FAIL() << "read";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Kind(), 2);
        EXPECT_EQ(e.Code(), 9);
        EXPECT_EQ(e.Text(), "Error reading from device. Flush operation failed");
    }
    EXPECT_EQ(logger.Requests().back().command, gc_FLUSH);
}

} // namespace
