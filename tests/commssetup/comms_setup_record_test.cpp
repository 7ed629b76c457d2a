/*
 * Pins down the byte layout of the serial and CAN setup records and the rules for counting their
 * channels and deciding whether a template is in use. The layout tests write through a setter,
 * then look at the raw bytes at fixed offsets as well as the getter, so a matching mistake in both
 * accessors still shows. The in-use tests depend on two process-wide device type lists, which the
 * fixture replaces for the length of each test and then puts back.
 */
#include "commssetup/comms_setup_record.h"

#include "config/comms_device_type_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Device types of the fixture's lists.
constexpr std::int16_t kCanReceive = 1;
constexpr std::int16_t kCanTransmit = 2;
// CAN and serial types are numbered separately: 3 is an expander in the CAN list but telemetry in
// the serial one, so a value means nothing without its list.
constexpr std::int16_t kCanExpander = 3;
constexpr std::int16_t kCanTelemetry = 4;
constexpr std::int16_t kAsyncReceive = 1;
constexpr std::int16_t kAsyncTransmit = 2;
constexpr std::int16_t kAsyncTelemetry = 3;

class CommsSetupRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lists are saved before the fixture fills them; filled first, TearDown would restore
        // the fixture's own entries and leak them into later tests.
        m_async = std::exchange(GetAsyncDeviceTypeList(), CommsDeviceTypeList());
        m_can = std::exchange(GetCanDeviceTypeList(), CommsDeviceTypeList());
        GetAsyncDeviceTypeList().SetEntries({{.EnumValue = kAsyncReceive, .Name = {}},
                                             {.EnumValue = kAsyncTransmit, .IsTransmitMessage = true, .Name = {}},
                                             {.EnumValue = kAsyncTelemetry,
                                              .IsTransmitMessage = true,
                                              .IsTelemetry = true,
                                              .Name = {}}});
        // Unlike the serial telemetry type, the CAN one is not marked as transmitting, so
        // telemetry has to be recognised by its own flag.
        GetCanDeviceTypeList().SetEntries({{.EnumValue = kCanReceive, .Name = {}},
                                           {.EnumValue = kCanTransmit, .IsTransmitMessage = true, .Name = {}},
                                           {.EnumValue = kCanExpander, .IsAsyncExpander = true, .Name = {}},
                                           {.EnumValue = kCanTelemetry, .IsTelemetry = true, .Name = {}}});
    }
    void TearDown() override
    {
        GetAsyncDeviceTypeList() = std::move(m_async);
        GetCanDeviceTypeList() = std::move(m_can);
    }

private:
    CommsDeviceTypeList m_async;
    CommsDeviceTypeList m_can;
};

std::uint16_t WordAt(const std::uint8_t* bytes, std::size_t offset)
{
    // Joins the bytes low one first, whatever the host's byte order: 0x78, 0x56 gives 0x5678.
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

} // namespace

TEST(CommsSetupRecordLayout, SizesMatchTheImageTemplates)
{
    // The offsets follow from one another: 2 + 256 entries x 30 bytes = 7682 for the format, and
    // 7688 + 16 counts x 2 bytes = 7720 for the message identifiers.
    EXPECT_EQ(RS232_COMMS_SETUP::kBytes, 8052u);
    EXPECT_EQ(CAN_COMMS_SETUP::kBytes, 8044u);
    EXPECT_EQ(DATA_INFO::kBytes, 30u);
    EXPECT_EQ(COMMS_MESSAGE_ID::kBytes, 10u);
    EXPECT_EQ(CAN_COMMS_SETUP::kFormat, 7682u);
    EXPECT_EQ(CAN_COMMS_SETUP::kCounts, 7688u);
    EXPECT_EQ(CAN_COMMS_SETUP::kMessageIds, 7720u);
    EXPECT_EQ(CAN_COMMS_SETUP::MessageIdOffset(15) + 10, 7880u);
}

TEST(CommsSetupRecordLayout, MaskIsSplitIntoLowAndHighWords)
{
    DATA_INFO entry;
    // The halves lie 18 bytes apart in the entry, so the mask cannot be copied as one 32-bit
    // value.
    entry.SetMask(0x12345678);
    EXPECT_EQ(WordAt(entry.Bytes.data(), 8), 0x5678);
    EXPECT_EQ(WordAt(entry.Bytes.data(), 26), 0x1234);
    EXPECT_EQ(entry.GetMask(), 0x12345678u);

    CAN_COMMS_SETUP setup;
    setup.SetEntry(5, entry);
    const std::size_t at = CAN_COMMS_SETUP::EntryOffset(5);
    EXPECT_EQ(at, 2u + 5 * 30);
    EXPECT_EQ(WordAt(setup.Bytes.data(), at + 8), 0x5678);
    EXPECT_EQ(WordAt(setup.Bytes.data(), at + 26), 0x1234);
    EXPECT_EQ(setup.GetEntry(5).GetMask(), 0x12345678u);
}

TEST(CommsSetupRecordLayout, WordSwappedValuesStoreTheHighWordFirst)
{
    RS232_COMMS_SETUP serial;
    serial.SetBaudRate(115200);
    // 115200 is 0x0001C200: the high word 0x0001 comes first as 01 00, then the low word 0xC200 as
    // 00 C2, each word low byte first.
    const std::uint8_t expected[] = {0x01, 0x00, 0x00, 0xC2};
    EXPECT_EQ(0, std::memcmp(serial.Bytes.data() + 7884, expected, 4));
    EXPECT_EQ(serial.GetBaudRate(), 115200u);
    serial.SetCarrierRate(115200);
    EXPECT_EQ(0, std::memcmp(serial.Bytes.data() + 7888, expected, 4));

    CAN_COMMS_SETUP can;
    can.SetCarrierRate(115200);
    EXPECT_EQ(0, std::memcmp(can.Bytes.data() + 8036, expected, 4));
    EXPECT_EQ(can.GetCarrierRate(), 115200u);
}

TEST(CommsSetupRecordLayout, BaseAddressUsesTheHighWordOnlyWhenExtended)
{
    CAN_COMMS_SETUP can;
    can.SetExtended(true);
    can.SetBaseAddress(0x1D2200C7);
    EXPECT_EQ(WordAt(can.Bytes.data(), 7886), 0x1D22);
    EXPECT_EQ(WordAt(can.Bytes.data(), 7888), 0x00C7);
    EXPECT_EQ(can.GetBaseAddress(), 0x1D2200C7u);
    // The getter consults the flag on each read, so the address written above now reads as its low
    // word alone.
    can.SetExtended(false);
    EXPECT_EQ(can.GetBaseAddress(), 0x00C7u);
    can.SetBaseAddress(0x300);
    // The earlier high word 0x1D22 must be gone after this write, or it would return once the flag
    // is set again.
    EXPECT_EQ(WordAt(can.Bytes.data(), 7886), 0);
    EXPECT_EQ(can.GetBaseAddress(), 0x300u);
}

TEST(CommsSetupRecordLayout, NameKeepsItsTerminatorAndIsReadWithoutOne)
{
    CAN_COMMS_SETUP can;
    can.SetName(std::string(127, 'n'));
    EXPECT_EQ(can.Bytes[7894 + 126], 'n');
    EXPECT_EQ(can.Bytes[7894 + 127], 0);
    EXPECT_EQ(can.GetName(), std::string(127, 'n'));
    can.SetName(std::string(200, 'x'));
    EXPECT_EQ(can.GetName(), std::string(127, 'x'));

    // A record from outside may fill the whole field and the byte after it.
    RS232_COMMS_SETUP serial;
    // 129 bytes leave no terminator in the 128-byte field or just after it, so the getter has to
    // stop at 127 characters by itself.
    std::memset(serial.Bytes.data() + 7908, 'a', 129);
    EXPECT_EQ(serial.GetName(), std::string(127, 'a'));
    serial.SetName("Logger");
    EXPECT_EQ(serial.GetName(), "Logger");
    EXPECT_EQ(serial.Bytes[7908 + 6], 0);
    // The last byte held 'a' before, so this shows that the setter restores the final terminator
    // even for a short name.
    EXPECT_EQ(serial.Bytes[7908 + 127], 0);
}

TEST(CommsSetupRecordLayout, CountsAreHeldToTheRoomOfTheirMessage)
{
    // A compound record splits its 256 entries into 16 messages of 16, so a count is capped at 16
    // there and at 256 otherwise; negative counts read as 0.
    struct Case {
        bool compound;
        std::int16_t stored;
        int expected;
    };
    const Case cases[] = {
        {false, 256, 256}, {false, 257, 256}, {false, -1, 0}, {false, 12, 12},
        {true, 16, 16},    {true, 17, 16},    {true, -32768, 0}, {true, 3, 3},
    };
    for (const Case& c : cases) {
        CAN_COMMS_SETUP can;
        can.SetCompound(c.compound);
        can.SetChannelCount(2, c.stored);
        // The setter stores the count unchanged and the limit applies on reading: 17 in a compound
        // record stays 17 in the bytes but reads as 16.
        EXPECT_EQ(WordAt(can.Bytes.data(), 7688 + 4), static_cast<std::uint16_t>(c.stored));
        EXPECT_EQ(can.GetChannelCount(2), c.expected) << c.compound << " " << c.stored;
    }
}

TEST(CommsSetupRecordLayout, MessageIdentifiersSitAfterTheCounts)
{
    RS232_COMMS_SETUP serial;
    COMMS_MESSAGE_ID id;
    EXPECT_FALSE(id.IsDefined());
    // 65535 is the largest 16-bit value; handled as signed it would come back as -1.
    id.SetOffset(65535);
    id.SetIdentifier(0xABCD);
    id.SetIdentifierMask(0xFFFF);
    serial.SetMessageId(15, id);
    EXPECT_EQ(WordAt(serial.Bytes.data(), 7720 + 150), 65535);
    EXPECT_EQ(WordAt(serial.Bytes.data(), 7720 + 152), 0xABCD);
    EXPECT_EQ(WordAt(serial.Bytes.data(), 7720 + 154), 0xFFFF);
    EXPECT_TRUE(serial.GetMessageId(15).IsDefined());
    EXPECT_EQ(serial.GetMessageId(15), id);
}

TEST_F(CommsSetupRecordTest, DeviceTypeZeroIsNeverInUse)
{
    CAN_COMMS_SETUP can;
    DATA_INFO entry;
    entry.SetReceivedChannel(100);
    // The entry carries a channel, so only the device type can make the template unused.
    can.SetEntry(0, entry);
    EXPECT_FALSE(IsCommsTemplateInUse(can));
    can.SetDeviceType(kCanReceive);
    EXPECT_TRUE(IsCommsTemplateInUse(can));
}

TEST_F(CommsSetupRecordTest, TelemetryTemplateIsInUseWithoutChannels)
{
    CAN_COMMS_SETUP can;
    can.SetDeviceType(kCanTelemetry);
    EXPECT_EQ(CountCommsChannels(can), 0);
    EXPECT_TRUE(IsCommsTemplateInUse(can));

    // An expander takes its telemetry flag from the serial type, so changing that type alone turns
    // the result around while the record stays without channels.
    can.SetDeviceType(kCanExpander);
    can.SetAsyncDeviceType(kAsyncTelemetry);
    EXPECT_TRUE(IsCommsTemplateInUse(can));
    can.SetAsyncDeviceType(kAsyncReceive);
    EXPECT_FALSE(IsCommsTemplateInUse(can));
    can.SetDeviceType(kCanReceive);
    EXPECT_FALSE(IsCommsTemplateInUse(can));
}

TEST_F(CommsSetupRecordTest, ChannelsAreCountedInTheDeviceTypesDirection)
{
    CAN_COMMS_SETUP can;
    can.SetCompound(true);
    // Fills message 3, entries 48 to 63. No channel count is set, so the total has to come from
    // the entries themselves.
    for (int i = 0; i < 16; ++i) {
        DATA_INFO entry;
        entry.SetReceivedChannel(static_cast<std::int16_t>(200 + i));
        can.SetEntry(3 * 16 + i, entry);
    }
    // The very last entry sends channel 300 while its received channel is negative, which must not
    // count: receiving gives 16, not 17, and transmitting gives 1.
    DATA_INFO sent;
    sent.SetTransmittedChannel(300);
    sent.SetReceivedChannel(-5);
    can.SetEntry(255, sent);

    struct Case {
        std::int16_t type;
        std::int16_t async;
        int expected;
    };
    const Case cases[] = {
        {kCanReceive, 0, 16},
        {kCanTransmit, 0, 1},
        {kCanExpander, kAsyncReceive, 16},
        {kCanExpander, kAsyncTransmit, 1},
        // Only an expander looks at its serial device type.
        {kCanReceive, kAsyncTransmit, 16},
    };
    for (const Case& c : cases) {
        can.SetDeviceType(c.type);
        can.SetAsyncDeviceType(c.async);
        EXPECT_EQ(CountCommsChannels(can), c.expected) << c.type << " " << c.async;
        EXPECT_TRUE(IsCommsTemplateInUse(can));
    }
}
