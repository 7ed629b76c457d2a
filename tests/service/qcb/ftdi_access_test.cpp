// The interface access layer over the fake USB library: loading, listing,
// opening, and reads and writes that a close ends.
#include "service/qcb/ftdi_device_access.h"
#include "tests/service/qcb/support/fake_usb.h"
#include "tests/service/support/wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace USB::FTDI;
using qrntest::qcb::CFakeUsb;
using qrntest::qcb::FakeUsbDevice;

// GoogleTest builds a new fixture for every test, so each one starts with a fake of its own. Its
// fields steer what the access layer meets, such as a missing library, and count what the layer
// did, such as opens and closes.
class FtdiAccessTest : public ::testing::Test {
protected:
    CFakeUsb usb;
};

TEST_F(FtdiAccessTest, LoadFailsWithoutALibraryOrAnEntryPointAndLeavesNothingLoaded)
{
    struct Case {
        const char* missingLibrary;
        const char* missingSymbol;
    };
    // Two cases take a whole library away and three take one entry point. The entry points belong
    // to both libraries, so a lookup that fails after both are open is covered too.
    for (const Case c : {Case{kFtdiLibrary, ""}, Case{kUsbLibrary, ""}, Case{"", "ftdi_usb_find_all"},
                         Case{"", "ftdi_read_data"}, Case{"", "libusb_get_port_numbers"}}) {
        SCOPED_TRACE(std::string(c.missingLibrary) + c.missingSymbol);
        usb.missingLibraries = {c.missingLibrary};
        usb.missingSymbol = c.missingSymbol;
        // The counts run on from round to round, so they are cleared to compare only this round's
        // opens with its closes.
        usb.libraryOpens.clear();
        usb.libraryCloses.clear();
        EXPECT_FALSE(Load());
        EXPECT_EQ(usb.libraryOpens, usb.libraryCloses) << "every library opened is closed again";
        // A failed Load must count as no load at all: Unload has nothing to undo, listing gives an
        // error, and Open gives null.
        EXPECT_FALSE(Unload());
        EXPECT_LT(RefreshDeviceList(), 0);
        EXPECT_EQ(Open(0x01010000), nullptr);
    }
    usb.missingLibraries.clear();
    usb.missingSymbol.clear();
    // The earlier failures must leave no state behind that keeps a later Load from working.
    EXPECT_TRUE(Load());
}

TEST_F(FtdiAccessTest, ASecondLoadLoadsNothingAgain)
{
    ASSERT_TRUE(Load());
    ASSERT_TRUE(Load());
    EXPECT_EQ(usb.libraryOpens[kFtdiLibrary], 1);
    EXPECT_EQ(usb.libraryOpens[kUsbLibrary], 1);
    // Loads are not counted: one Unload undoes both, and the next one finds nothing loaded.
    EXPECT_TRUE(Unload());
    EXPECT_EQ(usb.libraryCloses[kFtdiLibrary], 1);
    EXPECT_FALSE(Unload());
}

TEST_F(FtdiAccessTest, ListsOnlyQcbInterfacesByTheirPorts)
{
    ASSERT_TRUE(Load());
    // An empty bus is a success with no entries, not an error.
    EXPECT_EQ(RefreshDeviceList(), 0);
    EXPECT_EQ(GetDeviceCount(), 0);

    FakeUsbDevice other;
    // Only the product differs from the fake's default, which is enough to keep this device out of
    // the list.
    other.product = 0x6001;
    usb.Attach(other);
    FakeUsbDevice first;
    first.bus = 3;
    first.ports = {1, 4, 2, 7};
    first.description = "QCB one";
    const auto one = usb.Attach(first);
    FakeUsbDevice second;
    second.bus = 1;
    second.ports = {2};
    second.description = "QCB two";
    const auto two = usb.Attach(second);

    ASSERT_EQ(RefreshDeviceList(), 0);
    ASSERT_EQ(GetDeviceCount(), 2);
    DeviceListEntry entry;
    ASSERT_EQ(GetDeviceInfo(0, entry), 0);
    // Each part takes one byte from the top: bus 3, then ports 1, 4 and 2 give 0x03010402. The
    // fourth port, 7, has no place in it.
    EXPECT_EQ(entry.locationId, 0x03010402u) << "bus, then the first three ports";
    EXPECT_EQ(entry.usbId, kQcbUsbId);
    EXPECT_EQ(entry.description, "QCB one");
    EXPECT_FALSE(entry.opened);
    ASSERT_EQ(GetDeviceInfo(1, entry), 0);
    // Bus 1 and its single port 2 fill the two upper bytes, and the ports that are not there stay
    // zero.
    EXPECT_EQ(entry.locationId, 0x01020000u);

    DeviceListEntry untouched;
    untouched.description = "kept";
    // With two entries, index 2 is the first one out of range. The call reports that and must
    // leave the caller's entry as it was.
    EXPECT_EQ(GetDeviceInfo(2, untouched), kInvalidParameter);
    EXPECT_EQ(untouched.description, "kept");

    usb.Detach(one);
    usb.Detach(two);
    EXPECT_EQ(RefreshDeviceList(), 0);
    EXPECT_EQ(GetDeviceCount(), 0) << "the list empties when the interfaces go";
}

TEST_F(FtdiAccessTest, AnOpenInterfaceIsListedAsOpenedAndOneHeldElsewhereCannotBeOpened)
{
    ASSERT_TRUE(Load());
    FakeUsbDevice held;
    held.ports = {5};
    held.heldElsewhere = true;
    usb.Attach(held);
    const auto free = usb.Attach();
    ASSERT_EQ(RefreshDeviceList(), 0);
    ASSERT_EQ(GetDeviceCount(), 2);
    DeviceListEntry entry;
    ASSERT_EQ(GetDeviceInfo(0, entry), 0);
    EXPECT_FALSE(entry.opened) << "the listing never claims";
    EXPECT_EQ(Open(entry.locationId), nullptr);

    ASSERT_EQ(GetDeviceInfo(1, entry), 0);
    IHandle* handle = Open(entry.locationId);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetLocationId(), entry.locationId);
    EXPECT_EQ(Open(entry.locationId), nullptr) << "one claim at a time";
    // The list is refreshed before each look at the flag, since the open and the close came after
    // the previous listing.
    ASSERT_EQ(RefreshDeviceList(), 0);
    ASSERT_EQ(GetDeviceInfo(1, entry), 0);
    EXPECT_TRUE(entry.opened);

    handle->Close();
    handle->Release();
    ASSERT_EQ(RefreshDeviceList(), 0);
    ASSERT_EQ(GetDeviceInfo(1, entry), 0);
    EXPECT_FALSE(entry.opened);
    // The two refused opens and the Release after Close add no close of their own.
    EXPECT_EQ(usb.closes, 1);
}

TEST_F(FtdiAccessTest, ReadGathersTheWholeLengthOverSeveralTransfers)
{
    ASSERT_TRUE(Load());
    const auto device = usb.Attach();
    IHandle* handle = Open(0x01010000);
    ASSERT_NE(handle, nullptr);
    std::int32_t got = 0;
    std::uint8_t buffer[6] = {};
    std::thread reader([&] { got = handle->Read(buffer, 6); });
    usb.With(device, [](qrntest::qcb::CQcbDevice& side) {
        side.Inject({1, 2, 3});
        return 0;
    });
    usb.Notify();
    // The second half is injected only once the first is taken. Otherwise one transfer could bring
    // all six bytes, and the gathering would not be tested.
    ASSERT_TRUE(qrntest::WaitUntil([&] { return usb.With(device, [](auto& side) { return !side.HasOutput(); }); }));
    usb.With(device, [](qrntest::qcb::CQcbDevice& side) {
        side.Inject({4, 5, 6});
        return 0;
    });
    usb.Notify();
    reader.join();
    // The join comes first because the reader thread writes the count and the buffer without a
    // lock.
    EXPECT_EQ(got, 6);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 6), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_LE(usb.lastReadTimeout, 100) << "bulk reads wait briefly, so a close is seen";
    handle->Close();
    handle->Release();
}

TEST_F(FtdiAccessTest, ReadWithinGivesWhatIsThereAndNothingOnceItsWaitIsOut)
{
    ASSERT_TRUE(Load());
    const auto device = usb.Attach();
    IHandle* handle = Open(0x01010000);
    ASSERT_NE(handle, nullptr);
    std::uint8_t buffer[8] = {};
    // Silence gives 0, while a closed handle gives a negative number further down, so a caller can
    // tell the two apart.
    EXPECT_EQ(handle->ReadWithin(buffer, 8, std::chrono::milliseconds(1)), 0) << "a silent device";
    EXPECT_EQ(usb.lastReadTimeout, 1);
    usb.With(device, [](qrntest::qcb::CQcbDevice& side) {
        side.Inject({1, 2, 3, 4, 5});
        return 0;
    });
    // Five bytes are waiting and three are asked for. The other two must stay for the next call,
    // which asks for five and returns with two.
    EXPECT_EQ(handle->ReadWithin(buffer, 3, std::chrono::milliseconds(1)), 3) << "never more than asked";
    EXPECT_EQ(handle->ReadWithin(buffer + 3, 5, std::chrono::milliseconds(1)), 2) << "what is there, at once";
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 5), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    // A plain read has its usual time-out again.
    std::thread reader([&] { handle->Read(buffer, 1); });
    // A time-out above one millisecond shows that the wait ReadWithin used has not stuck to the
    // handle. Only then is the reader's blocked read ended by Close.
    ASSERT_TRUE(qrntest::WaitUntil([&] { return usb.With(device, [&](auto&) { return usb.lastReadTimeout > 1; }); }));
    handle->Close();
    reader.join();
    EXPECT_LT(handle->ReadWithin(buffer, 8, std::chrono::milliseconds(1)), 0) << "closed";
    handle->Release();
}

TEST_F(FtdiAccessTest, CloseEndsAReadBlockedOnASilentDevice)
{
    ASSERT_TRUE(Load());
    usb.Attach();
    IHandle* handle = Open(0x01010000);
    ASSERT_NE(handle, nullptr);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::int32_t got = 0;
    std::thread reader([&] {
        std::uint8_t buffer[8];
        started = true;
        got = handle->Read(buffer, 8);
        done = true;
    });
    ASSERT_TRUE(qrntest::WaitUntil([&] { return started.load(); }));
    handle->Close();
    // The bound turns a read that Close did not end into a failed expectation here, before the
    // join waits on it.
    EXPECT_TRUE(qrntest::WaitUntil([&] { return done.load(); }, std::chrono::seconds(2)));
    reader.join();
    EXPECT_NE(got, 8);
    EXPECT_GE(usb.purges, 1);
    handle->Release();
}

TEST_F(FtdiAccessTest, AFailedWriteIsNegativeAndTheHandleClosesOnce)
{
    ASSERT_TRUE(Load());
    FakeUsbDevice failing;
    failing.failWrites = true;
    const auto device = usb.Attach(failing);
    IHandle* handle = Open(0x01010000);
    ASSERT_NE(handle, nullptr);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_LT(handle->Write(bytes, 4), 0);
    {
        // The fake's lock covers the change, as the fields of an attached device are shared with
        // the fake.
        std::lock_guard hold(usb.lock);
        device->failWrites = false;
    }
    // The device would take this write, so the failure comes from the handle, which remembers the
    // first one.
    EXPECT_LT(handle->Write(bytes, 4), 0) << "a failed write loses the link";
    handle->Close();
    handle->Close();
    handle->Release();
    EXPECT_EQ(usb.closes, 1);
    // Each USB context that was made has been freed by now, and the second Close freed nothing
    // twice.
    EXPECT_EQ(usb.frees, usb.contexts);
    EXPECT_FALSE(device->claimed);
}

} // namespace
