/*
 * Checks the layout of the slave records in the configuration image, the device codes under the
 * display module option, and the reading of the logger's serial number. The layout tests write
 * words at literal offsets into a zeroed image and read them through the accessors, or the other
 * way round. The serial number tests go through a simulated logger and count how often its
 * connection is opened.
 */
#include "tests/workflow/workflow_test_support.h"

#include "config/document/config_image.h"
#include "device/hardware_types.h"
#include "tests/workflow/transfer_test_support.h"
#include "workflow/slave_records.h"

namespace {

using namespace workflowtest;
using transfertest::ConnectedLogger;

// Eight slots of 12768 bytes start here, and the slave count follows them at 8 * 12768 = 102144.
constexpr std::int32_t kBlock = 704404;

TEST(SlaveRecords, CountIsKeptWithinTheBlock)
{
    std::vector<std::uint8_t> image(transfertest::kImageSize, 0);
    // A stored count outside 0 to 8 is brought to the nearer limit: 9 gives 8 and -1 gives 0.
    for (const auto& [stored, count] : std::vector<std::pair<int, int>>{{0, 0}, {3, 3}, {8, 8}, {9, 8}, {-1, 0}}) {
        WriteImageInt16(image.data(), kBlock + 102144, static_cast<std::int16_t>(stored));
        EXPECT_EQ(GetSlaveCount(image.data()), count) << stored;
    }
}

TEST(SlaveRecords, SlotFieldsAndStamp)
{
    std::vector<std::uint8_t> image(transfertest::kImageSize, 0);
    const std::int32_t slot5 = kBlock + 12768 * 5;
    WriteImageInt16(image.data(), slot5 + 4, 7);
    WriteImageInt16(image.data(), slot5 + 6, 417);
    // A bus of -1 marks a local slave.
    WriteImageInt16(image.data(), slot5 + 14, -1);
    const SlaveSlotInfo info = ReadSlaveSlot(image.data(), 5);
    EXPECT_EQ(info.hardwareType, 7);
    EXPECT_EQ(info.serialNumber, 417);
    EXPECT_EQ(info.canBus, slave_block::kLocalSlave);
    StoreSlaveBlockStamp(image.data(), 5, 0xBEEF, 0x1234);
    // 0xBEEF reads back as a negative signed word, so it is cast before comparing; 0x1234 needs no
    // cast.
    EXPECT_EQ(static_cast<std::uint16_t>(ReadImageInt16(image.data(), slot5)), 0xBEEF);
    EXPECT_EQ(ReadImageInt16(image.data(), slot5 + 2), 0x1234);
    EXPECT_EQ(ReadImageInt16(image.data(), kBlock + 12768 * 4), 0) << "the slot before is untouched";
    // Valid indexes are 0 to 7; either side of them gives null.
    EXPECT_EQ(GetSlaveSlot(image.data(), 8), nullptr);
    EXPECT_EQ(GetSlaveSlot(image.data(), -1), nullptr);
}

TEST(SlaveRecords, EffectiveDeviceCodeFollowsTheDisplayModuleOption)
{
    const bool saved = DisplayModuleMode;
    DisplayModuleMode = false;
    EXPECT_EQ(GetEffectiveDeviceCode(18), 18);
    EXPECT_EQ(GetEffectiveDeviceCode(28), 28);
    DisplayModuleMode = true;
    // With the option on, 18 becomes 35 and 28 becomes 34, while 12 has no counterpart and stays.
    EXPECT_EQ(GetEffectiveDeviceCode(18), 35);
    EXPECT_EQ(GetEffectiveDeviceCode(28), 34);
    EXPECT_EQ(GetEffectiveDeviceCode(12), 12);
    // The option is global and must be restored for later tests.
    DisplayModuleMode = saved;
}

// The logger's serial number before a send, over the current connection.
class LoggerSerialNumber : public WorkflowFixture {
protected:
    LoggerSerialNumber() { NewBlank(); }
};

TEST_F(LoggerSerialNumber, OneConnectionForASuccessfulRead)
{
    ConnectedLogger connected;
    kvrtest::ScriptedPrompts prompts;
    EXPECT_EQ(Helper->Send().ReadLoggerSerialNumber(), 760u);
    // A single open shows that checking the device and reading its number share one connection.
    EXPECT_EQ(connected.usb.Opens, 1);
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(LoggerSerialNumber, AnotherKindOfDeviceCancelledGivesZero)
{
    simlogger::SimLoggerOptions options = ConnectedLogger::Options();
    options.deviceId = 0x12000102;
    ConnectedLogger connected(options);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    EXPECT_EQ(Helper->Send().ReadLoggerSerialNumber(), 0u);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Check Device"));
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("the device hardware is incompatible")));
    // Cancelling ends the attempt without connecting again.
    EXPECT_EQ(connected.usb.Opens, 1);
}

} // namespace
