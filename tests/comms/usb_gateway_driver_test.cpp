/*
 * Runs the USB gateway driver against a fake D2XX library and checks which device it picks, the
 * codes and texts of its failures and the timeouts it sets. The fixture owns the fake: a test
 * fills in its devices and failure switches before opening the driver, then reads back what the
 * fake recorded. Two tests go through the gateway-to-local protocol instead, which opens the
 * driver on demand and turns its errors into longer texts. The library binding outlives a driver,
 * so the fixture unloads it after each of its tests.
 */
#include "comms/commsexception.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/usb_gateway_driver.h"

#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"

#include <gtest/gtest.h>

namespace {

using simlogger::FakeUsbDevice;

struct UsbDriverTest : ::testing::Test {
    // A destructor body runs before the members are destroyed, so the fake still exists while the
    // library is unloaded.
    ~UsbDriverTest() override
    {
        // The binding is process-wide: the next test starts unloaded.
        CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary();
    }

    // Opens a driver accepting the numbers and returns the failure's code, or 0.
    int OpenCode(CGatewayDriver_FT_Win32_Persist& driver, std::string* text = nullptr)
    {
        // Other exception types pass through and fail the test. An Open that returns false without
        // throwing also gives 0, and text then keeps its earlier content.
        try {
            driver.Open();
        } catch (const CCommsException& e) {
            EXPECT_EQ(e.Kind(), 3);
            if (text)
                *text = e.Text();
            return e.Code();
        }
        return 0;
    }

    simlogger::FakeD2xx fake;
};

TEST_F(UsbDriverTest, EarliestAcceptedNumberWins)
{
    // The accepted order decides, not the listing order: in the first layout 56536 is listed first
    // and 12 still wins. In the third both serials read as 12, leading zeros and trailing letters
    // being ignored, so "0012A" is chosen.
    const std::vector<std::vector<std::string>> layouts = {{"56536", "12"}, {"12", "56536"}, {"0012A", "12B"}};
    for (const auto& serials : layouts) {
        fake.Devices.clear();
        for (const auto& serial : serials)
            fake.Devices.push_back({serial});
        CGatewayDriver_FT_Win32_Persist driver;
        driver.SetAcceptedNumbers({12, 56536});
        EXPECT_TRUE(driver.Open());
        EXPECT_EQ(driver.GetSelectedDeviceNumber(), 12);
        // Among equal numbers the first listed.
        EXPECT_EQ(std::string(driver.GetSerialText()), serials[0] == "56536" ? "12" : serials[0]);
        EXPECT_EQ(driver.GetDescription(), "USB to KVR Gateway");
        driver.Close();
    }
}

TEST_F(UsbDriverTest, ChoiceFailures)
{
    CGatewayDriver_FT_Win32_Persist driver;
    driver.SetAcceptedNumbers({12});
    std::string text;
    EXPECT_EQ(OpenCode(driver, &text), 6);
    EXPECT_EQ(text, "No Quarn USB devices found");

    // None of these gives 12: "X12" does not begin with a digit, 56536 is a number but not
    // accepted here, and the last serial is empty.
    fake.Devices = {{"X12"}, {"56536"}, {""}};
    EXPECT_EQ(OpenCode(driver, &text), 8);
    EXPECT_EQ(text, "Could not find a Quarn USB device supported by this product");
    EXPECT_EQ(driver.GetSelectedDeviceNumber(), 0);

    // The last field makes reading the description fail. The device matches, so the error names it
    // by its index 0 and its number in hex, 12 being 0x000C.
    fake.Devices = {{"12", "KVR Gateway", nullptr, true}};
    EXPECT_EQ(OpenCode(driver, &text), 7);
    EXPECT_EQ(text, "Error getting Description for Quarn USB device 0 serial 0x000C (IO Error)");

    // With no accepted numbers Open returns false instead of throwing, even though a device is
    // listed.
    CGatewayDriver_FT_Win32_Persist none;
    EXPECT_FALSE(none.Open());
    EXPECT_FALSE(none.IsOpen());
}

TEST_F(UsbDriverTest, MissingLibraryGivesItsCodesAndIsLoadedOnlyAtOpen)
{
    fake.LoadFails = true;
    CGatewayDriver_FT_Win32_Persist driver;
    driver.SetAcceptedNumbers({12});
    // Neither constructing the driver nor setting its numbers touches the library.
    EXPECT_EQ(fake.Loads, 0);
    std::string text;
    EXPECT_EQ(OpenCode(driver, &text), 5);
    EXPECT_EQ(text, "Could not load libftdi1.so.2.");
    EXPECT_FALSE(CGatewayDriver_FT_Win32::IsLibraryLoaded());

    fake.LoadFails = false;
    // The library now loads but lacks one function. It must not stay bound, or the later Open
    // would not load it afresh.
    fake.Missing = "FT_W32_GetCommModemStatus";
    EXPECT_EQ(OpenCode(driver, &text), 4);
    EXPECT_EQ(text, "Incorrect version of libftdi1.so.2 found.");
    EXPECT_FALSE(CGatewayDriver_FT_Win32::IsLibraryLoaded());

    fake.Missing.clear();
    fake.Devices = {{"12"}};
    EXPECT_TRUE(driver.Open());
    // Failed attempts count too: one load that failed, one with the function missing and one that
    // worked.
    EXPECT_EQ(fake.Loads, 3);
}

TEST_F(UsbDriverTest, TimeoutsFollowTheInnermostExtra)
{
    fake.Devices = {{"12"}};
    CGatewayDriver_FT_Win32_Persist driver;
    driver.SetAcceptedNumbers({12});
    ASSERT_TRUE(driver.Open());
    ASSERT_EQ(fake.TimeoutsSet.size(), 1u);
    // This refers into the fake's own list, so it is read before PushTimeout adds further entries.
    const auto& first = fake.TimeoutsSet[0];
    EXPECT_EQ(first.ReadIntervalTimeout, 500u);
    EXPECT_EQ(first.ReadTotalTimeoutMultiplier, 1u);
    EXPECT_EQ(first.ReadTotalTimeoutConstant, 500u);
    EXPECT_EQ(first.WriteTotalTimeoutMultiplier, 1u);
    EXPECT_EQ(first.WriteTotalTimeoutConstant, 500u);
    driver.PushTimeout(2000);
    driver.PushTimeout(5000);
    // Extras do not add up: 500 + 5000 gives 5500, not 7500. Popping the inner one brings back 500
    // + 2000 = 2500.
    EXPECT_EQ(fake.TimeoutsSet.back().ReadTotalTimeoutConstant, 5500u);
    driver.PopTimeout();
    EXPECT_EQ(fake.TimeoutsSet.back().ReadTotalTimeoutConstant, 2500u);
    driver.ClearTimeouts();
    EXPECT_EQ(fake.TimeoutsSet.back().ReadTotalTimeoutConstant, 500u);
    driver.SetReadTimeout(800);
    EXPECT_EQ(fake.TimeoutsSet.back().ReadTotalTimeoutConstant, 800u);
    driver.Close();
}

TEST_F(UsbDriverTest, PulledCableCostsOneReadAndTheDeviceIsReopened)
{
    simlogger::SimLogger logger;
    fake.Devices = {{"56536"}, {"12", "KVR Gateway", &logger}};
    auto* driver = new CGatewayDriver_FT_Win32_Persist;
    driver->SetAcceptedNumbers({12, 56536});
    CGatewayToLocalCommsProtocol protocol(driver, 3);
    // Pauses move the simulated clock on, so the test does not wait in real time.
    protocol.SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    std::vector<std::uint8_t> buffer(3000);
    EXPECT_EQ(protocol.Read(buffer.data(), 3000, simlogger::kAreaLogging, 0), 3000);
    EXPECT_EQ(protocol.GetDescription(), "Local Device via USB to KVR Gateway");
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), logger.Area(simlogger::kAreaLogging).begin()));

    // The switch is not cleared below, yet the later Write succeeds: it spoils one read only.
    fake.FailNextRead = true;
    try {
        protocol.Read(buffer.data(), 3000, simlogger::kAreaLogging, 0);
        FAIL() << "read";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Kind(), 3);
        // Code() returns an int and this value has the top bit set, so it is compared as unsigned.
        EXPECT_EQ(static_cast<unsigned>(e.Code()), 0x80000002u);
        EXPECT_EQ(e.Text(), "Error reading from device. Unable to read data from the USB device");
    }
    EXPECT_FALSE(driver->IsOpen());
    // The failed read closes the driver, and the Write below has to connect again by itself.
    EXPECT_EQ(protocol.GetState(), GWS_NO_HANDLE);
    const std::vector<std::uint8_t> data(2000, 0x5A);
    EXPECT_EQ(protocol.Write(data.data(), 2000, simlogger::kAreaLogging, 0), 2000);
    // One entry is the first connect and the other the reopening; 56536 is never opened although
    // it is listed first.
    EXPECT_EQ(fake.OpenedSerials, (std::vector<std::string>{"12", "12"}));
    EXPECT_EQ(logger.Area(simlogger::kAreaLogging)[1999], 0x5A);
}

TEST_F(UsbDriverTest, MissingLibraryFailsTheConnect)
{
    fake.LoadFails = true;
    auto* driver = new CGatewayDriver_FT_Win32_Persist;
    driver->SetAcceptedNumbers({12});
    CGatewayToLocalCommsProtocol protocol(driver, 3);
    protocol.SetPause([](int) {});
    std::uint8_t byte;
    try {
        protocol.Read(&byte, 1, 8, 0);
        FAIL() << "read";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Kind(), 3);
        EXPECT_EQ(e.Code(), 5);
        // The protocol puts its own two phrases before the driver's text but passes on the
        // driver's kind and code.
        EXPECT_EQ(e.Text(), "Error reading from device. Could not connect to Gateway Could not load libftdi1.so.2.");
    }
}

TEST(UsbStatusText, Table)
{
    EXPECT_EQ(CGatewayDriver_FT_Win32::StatusText(1), "Invalid device handle");
    EXPECT_EQ(CGatewayDriver_FT_Win32::StatusText(4), "IO Error");
    EXPECT_EQ(CGatewayDriver_FT_Win32::StatusText(17), "Not supported");
    // 0 and 18 lie just outside the range whose ends, 1 and 17, are checked above.
    EXPECT_EQ(CGatewayDriver_FT_Win32::StatusText(0), "Unrecognised error");
    EXPECT_EQ(CGatewayDriver_FT_Win32::StatusText(18), "Unrecognised error");
}

} // namespace
