/*
 * Runs COnlineDeviceAccess against a simulated logger: CRC reads, word order, the life of a
 * connection, refusal of another device type, retries and polling. The fixture injects a comms
 * maker that builds a transport over the logger, and pauses that advance the logger's clock, so
 * waits cost no real time. The counters made and waited record how often a connection was built
 * and how long the access itself paused.
 */
#include "online/online_device_access.h"

#include "comms/dash_comms.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class DeviceAccess : public ::testing::Test {
protected:
    explicit DeviceAccess(simlogger::SimLoggerOptions options = {}) : logger(options)
    {
        access.SetCommsMaker([this](const std::set<eHALT_REASON>& tolerated) {
            ++made;
            auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
            // The transport's own pauses move the clock but are not added to waited, which the
            // polling test compares exactly.
            transport->SetPause([this](int ms) { logger.AdvanceTime(ms); });
            return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
        });
        access.SetPause([this](int ms) {
            waited += ms;
            logger.AdvanceTime(ms);
        });
    }
    void Put(int area, std::uint32_t offset, const std::vector<std::uint8_t>& bytes)
    {
        std::memcpy(logger.Area(area).data() + offset, bytes.data(), bytes.size());
    }

    // Declared before access, so it is destroyed after the access and the connection that refer to
    // it.
    simlogger::SimLogger logger;
    COnlineDeviceAccess access {"Zero Sensors"};
    int made = 0;
    int waited = 0;
};

TEST_F(DeviceAccess, ReadsTheConfigurationCrcUnlessHaltedForTheConfiguration)
{
    // The device holds the image's first word as a send wrote it.
    Put(MemoryArea::Configuration, 0, {0x34, 0x12, 0x78, 0x56});
    std::uint32_t crc = 0;
    ASSERT_TRUE(access.ReadConfigCrc(crc));
    // Each 16-bit word has its bytes swapped: 34 12 78 56 on the device is 12 34 56 78 in the
    // image. The memcpy keeps the expectation in the host's own byte order.
    const std::uint8_t image[4] = {0x12, 0x34, 0x56, 0x78};
    std::uint32_t expected = 0;
    std::memcpy(&expected, image, 4);
    EXPECT_EQ(crc, expected);

    for (const int reason : {CFG_CRC_ERROR, WRONG_CFG_VER, BAD_CFG}) {
        SCOPED_TRACE(reason);
        logger.ScriptHalt(reason);
        // The 7 is a marker: a refused read must leave the caller's value alone.
        crc = 7;
        EXPECT_FALSE(access.ReadConfigCrc(crc));
        EXPECT_EQ(crc, 7u);
        // Only the CRC check tolerates the halt.
        std::vector<std::int16_t> values(4);
        EXPECT_THROW(access.Read16(MemoryArea::LiveValues16, 0, values), CCommsException);
    }
    // One connection serves the first read and all three halts; a halt does not cause a new one.
    EXPECT_EQ(made, 1);
}

TEST_F(DeviceAccess, ReadingsComeHighWordFirstAndValuesWordForWord)
{
    Put(MemoryArea::LiveInputs, 0, {0x00, 0x01, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xFE});
    // The offset is in bytes, so 14 is value 7 at two bytes each. FF F6 reads as -10 and 01 00 as
    // 256.
    Put(MemoryArea::LiveValues16, 14, {0xFF, 0xF6, 0x01, 0x00});
    std::vector<std::int32_t> raw(2);
    access.Read32(MemoryArea::LiveInputs, 0, raw);
    EXPECT_EQ(raw, (std::vector<std::int32_t> {0x00010002, -2}));
    std::vector<std::int16_t> values(9);
    access.Read16(MemoryArea::LiveValues16, 0, values);
    EXPECT_EQ(values[7], -10);
    EXPECT_EQ(values[8], 256);
}

TEST_F(DeviceAccess, OneConnectionIsKeptUntilReleased)
{
    CDashComms* first = &access.Comms();
    EXPECT_TRUE(access.IsDeviceChecked());
    EXPECT_EQ(&access.Comms(), first);
    access.Release();
    EXPECT_FALSE(access.HasComms());
    EXPECT_FALSE(access.IsDeviceChecked());
    access.Comms();
    // The count proves the rebuild; a new object could sit at the old address, so comparing
    // pointers would not.
    EXPECT_EQ(made, 2);
}

class OtherDevice : public DeviceAccess {
protected:
    // Static because the base constructor needs the result before this object's own part exists.
    static simlogger::SimLoggerOptions Options()
    {
        simlogger::SimLoggerOptions options;
        options.deviceId = 0x0F000102;
        return options;
    }
    OtherDevice() : DeviceAccess(Options()) {}
};

TEST_F(OtherDevice, ADeviceOfAnotherTypeIsRefusedAndCheckedAgain)
{
    EXPECT_THROW(access.Comms(), CCommsBadDeviceException);
    EXPECT_FALSE(access.IsDeviceChecked());
    EXPECT_THROW(access.Comms(), CCommsBadDeviceException);
    // The second refusal comes from checking the device again over the connection already built,
    // not from a new one.
    EXPECT_EQ(made, 1);
}

TEST_F(DeviceAccess, FailuresAreRetriedUnderTheCaptionUntilGivenUp)
{
    // Connecting first makes the fault below hit the read and not the device check.
    access.Comms();
    std::vector<std::int16_t> values(4);
    int runs = 0;
    auto read = [&] {
        ++runs;
        access.Read16(MemoryArea::LiveValues16, 0, values);
    };
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDRETRY);
        logger.ScheduleFault(0, {simlogger::Fault::Status, 3});
        EXPECT_TRUE(access.Retry(read));
        EXPECT_EQ(runs, 2);
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Zero Sensors"));
        EXPECT_TRUE(access.IsDeviceChecked());
    }
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    logger.SetSilent(true);
    runs = 0;
    // Cancel ends Retry after a single run, and the device then has to be checked again.
    EXPECT_FALSE(access.Retry(read));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(access.IsDeviceChecked());
}

TEST_F(DeviceAccess, PollingWaitsOnTheInjectedClockWithinItsLimit)
{
    int asked = 0;
    EXPECT_TRUE(access.PollUntil([&] { return ++asked == 3; }, 250, 1000));
    EXPECT_EQ(waited, 500);
    waited = 0;
    asked = 0;
    EXPECT_FALSE(access.PollUntil([&] { return ++asked > 100; }, 250, 1000));
    // Asked at 0, 250, 500, 750 and 1000 ms: five questions with four waits between them.
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(waited, 1000);
}

} // namespace
