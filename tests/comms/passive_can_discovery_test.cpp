/*
 * Tests finding CAN devices by listening for the announcements they send. The first two tests take
 * the parts alone: decoding one announcement into a record, and searching a linked chain of
 * records. The fixture then puts a fake USB library and a simulated logger under the real
 * discovery code, with a counted clock in place of waiting, so the length of the listening window
 * can be checked exactly.
 */
#include "comms/commsexception.h"
#include "comms/passive_can_discovery.h"
#include "comms/usb_gateway_driver.h"

#include "tests/comms/discovery_test_support.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_peripherals.h"

#include <gtest/gtest.h>

namespace {

using kvrtest::Announcer;
using kvrtest::ChainSerials;
using simlogger::Bytes;

TEST(DeviceAnnouncement, DecodingAndRejection)
{
    struct Case {
        const char* name;
        Bytes data;
        bool badCrc;
        bool valid;
        int type, serial, comms, request, response, extra;
    };
    // General layout: comms version, type, serial number high and low, request and response
    // identifiers without their low four bits, extra byte. So 0x01 0xA1 is 417 and 0x34 is 0x340.
    // In the other layout the extra byte comes first and the comms version is byte 4, which moves
    // both identifiers one place on.
    const Case cases[] = {
        {"general layout", {2, 12, 0x01, 0xA1, 0x34, 0x21, 9}, false, true, 12, 417, 2, 0x340, 0x210, 9},
        {"type 5, other layout", {7, 5, 0x00, 0x0C, 1, 0x28, 0x20}, false, true, 5, 12, 1, 0x280, 0x200, 7},
        {"type 26, other layout", {3, 26, 0x00, 0x0D, 1, 0x30, 0x31}, false, true, 26, 13, 1, 0x300, 0x310, 3},
        // Byte 4 is not 1: the general layout even for type 5.
        {"type 5, general layout", {1, 5, 0x00, 0x0C, 0x28, 0x20, 4}, false, true, 5, 12, 1, 0x280, 0x200, 4},
        {"eight bytes", {2, 12, 0x01, 0xA1, 0x34, 0x21, 9, 0}, false, false, 0, 0, 0, 0, 0, 0},
        {"bad CRC", {2, 12, 0x01, 0xA1, 0x34, 0x21, 9}, true, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The identifier carries a CRC over the first seven bytes. For the eight-byte case it is
        // therefore correct, and the length alone causes the rejection.
        Bytes seven(c.data.begin(), c.data.begin() + 7);
        std::uint32_t id = simlogger::AnnouncementIdWord(seven);
        // One flipped bit is enough to make the identifier disagree with the data.
        if (c.badCrc)
            id ^= 1;
        CDeviceDiscoveryMessage record;
        // The bus number 3 is no part of the message: the caller passes it and it comes back in
        // the record.
        ASSERT_EQ(DecodeDeviceAnnouncement(id, c.data.data(), static_cast<int>(c.data.size()), 3, record), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(record.GetDeviceType(), c.type);
        EXPECT_EQ(record.GetSerialNumber(), c.serial);
        EXPECT_EQ(record.GetCommsVersion(), c.comms);
        EXPECT_EQ(record.GetRequestId(), c.request);
        EXPECT_EQ(record.GetResponseId(), c.response);
        EXPECT_EQ(record.GetExtraByte(), c.extra);
        EXPECT_EQ(record.GetCanBus(), 3);
    }
}

TEST(DeviceDiscoveryChain, FindCopyAndFree)
{
    auto* first = new CDeviceDiscoveryMessage(12, 400, 1, 0, 0x280, 0x200, 0);
    first->SetNext(new CDeviceDiscoveryMessage(12, 37, 1, 0, 0x290, 0x210, 0));
    first->GetNext()->SetNext(new CDeviceDiscoveryMessage(18, 400, 1, 0, 0x2A0, 0x220, 0));
    DiscoveryChain chain(first);
    // Type and serial number make the match; the zeros in the other fields of the probe do not
    // matter. The first record has serial number 400 too, but type 12, so the third is found.
    EXPECT_EQ(FindDeviceDiscoveryMessage(chain.get(), CDeviceDiscoveryMessage(18, 400, 0, 0, 0, 0, 0)),
              first->GetNext()->GetNext());
    // Type 18 and serial number 37 both occur in the chain, but not in the same record.
    EXPECT_EQ(FindDeviceDiscoveryMessage(chain.get(), CDeviceDiscoveryMessage(18, 37, 0, 0, 0, 0, 0)), nullptr);
    // Copies take the values, never the link.
    const CDeviceDiscoveryMessage copy(*first);
    EXPECT_EQ(copy.GetNext(), nullptr);
    EXPECT_TRUE(copy.IsSameDevice(*first));
}

// Listening through the USB-to-CAN interface in front of the simulated
// logger's buses.
struct PassiveDiscoveryTest : ::testing::Test {
    // The clock takes the logger's address, so the logger must stay declared before it.
    PassiveDiscoveryTest() : logger(Options()), clock(&logger)
    {
        usb.Devices = {{"56536", "KVR Gateway", &logger}};
    }
    // Runs before the members are destroyed, so the persistent driver lets go of the library while
    // the fake one and the logger still exist.
    ~PassiveDiscoveryTest() override { CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary(); }

    static simlogger::SimLoggerOptions Options()
    {
        simlogger::SimLoggerOptions options;
        options.usbToCan = true;
        options.messageMaskFreesBits = true;
        return options;
    }

    simlogger::FakeD2xx usb;
    simlogger::SimLogger logger;
    kvrtest::CountedDiscoveryClock clock;
};

TEST_F(PassiveDiscoveryTest, CollectsOneRecordPerDeviceOverTheWindow)
{
    logger.AddCanDevice(Announcer(1, 12, 417, 0x340, 0x210));
    logger.AddCanDevice(Announcer(1, 12, 418, 0x350, 0x220));
    logger.AddCanDevice(Announcer(0, 18, 1234)); // another bus
    // Not announcements: eight bytes, and a CRC that is not the identifier's.
    const Bytes eight = {2, 9, 0, 1, 0x28, 0x20, 0, 0};
    // The identifier matches the first seven bytes, so the length is the only thing wrong with
    // this message.
    logger.QueueCanMessage(1, simlogger::AnnouncementIdWord(Bytes(eight.begin(), eight.begin() + 7)), eight);
    const Bytes seven = {2, 9, 0, 2, 0x28, 0x20, 0};
    // Right length, but an identifier with one bit changed.
    logger.QueueCanMessage(1, simlogger::AnnouncementIdWord(seven) ^ 0x10, seven);

    CCANPassiveDiscoveryComms discovery(1);
    ASSERT_TRUE(discovery.Open(false, {}));
    CDeviceDiscoveryMessage* found = nullptr;
    ASSERT_TRUE(discovery.CollectDevices(&found));
    // Takes over the chain before the checks, so the records are freed however the test ends.
    const DiscoveryChain chain(found);
    // Each announced in every read of the window, each listed once.
    EXPECT_EQ(ChainSerials(chain.get()), (std::vector<int>{417, 418}));
    EXPECT_EQ(chain->GetRequestId(), 0x340);
    EXPECT_EQ(chain->GetResponseId(), 0x210);
    EXPECT_EQ(chain->GetCanBus(), 1);
    // Twenty pauses of 100 ms fill the window of 2000 ms; listening does not stop early once
    // devices are found.
    EXPECT_EQ(clock.Now, 2000);
    EXPECT_EQ(clock.Pauses, 20);
}

TEST_F(PassiveDiscoveryTest, FindDeviceOfTypeStopsAtTheFirstMatch)
{
    // A device of another type on the same bus, which the search for type 18 must pass over.
    logger.AddCanDevice(Announcer(1, 12, 417));
    logger.AddCanDevice(Announcer(1, 18, 1234, 0x360, 0x230));
    CDeviceDiscoveryMessage record;
    ASSERT_TRUE(DiscoverCanDevicesPassively(18, 1, false, nullptr, record));
    EXPECT_EQ(record.GetSerialNumber(), 1234);
    EXPECT_EQ(record.GetRequestId(), 0x360);
    // The caller gets a record on its own, with no link to a chain it would have to free.
    EXPECT_EQ(record.GetNext(), nullptr);
    // The match ends the search after one pause instead of the full window's twenty.
    EXPECT_EQ(clock.Pauses, 1);
    // None of the type: the whole window, and no record.
    clock.Pauses = 0;
    EXPECT_FALSE(DiscoverCanDevicesPassively(22, 1, false, nullptr, record));
    EXPECT_EQ(clock.Pauses, 20);
}

TEST_F(PassiveDiscoveryTest, OpenPassesOnTheUsbFailure)
{
    // With no USB device the opening throws, and the driver's own message must arrive unchanged.
    usb.Devices.clear();
    CCANPassiveDiscoveryComms discovery(0);
    try {
        discovery.Open(false, {});
        FAIL() << "opened";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Text(), "No Quarn USB devices found");
    }
}

} // namespace
