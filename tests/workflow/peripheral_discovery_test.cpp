#include "tests/workflow/workflow_test_support.h"

#include "config/document/config_image.h"
#include "device/hardware_types.h"
#include "foundation/file_utils.h"
#include "tests/comms/discovery_test_support.h"
#include "tests/comms/fake_discovery.h"
#include "tests/simlogger/sim_net_server.h"
#include "tests/simlogger/sim_peripherals.h"
#include "tests/workflow/fake_firmware_loaders.h"
#include "tests/workflow/transfer_test_support.h"
#include "workflow/slave_config_senders.h"
#include "workflow/slave_records.h"

#include <chrono>

namespace {

using namespace workflowtest;
using transfertest::ConnectedLogger;

std::vector<std::uint8_t> SlotBytes(int hardwareType, int bus, int serial)
{
    std::vector<std::uint8_t> bytes(slave_block::kSlotBytes, 0);
    WriteImageInt16(bytes.data(), slave_block::kSlotHardwareType, static_cast<std::int16_t>(hardwareType));
    WriteImageInt16(bytes.data(), slave_block::kSlotSerialNumber, static_cast<std::int16_t>(serial));
    WriteImageInt16(bytes.data(), slave_block::kSlotCanBus, static_cast<std::int16_t>(bus));
    return bytes;
}

simlogger::SimLoggerOptions Options()
{
    auto options = ConnectedLogger::Options();
    options.messageMaskFreesBits = true;
    return options;
}

// The logger behind the USB-to-CAN interface with a GEX 417 and an RQV3 1234
// on bus 1, and an old RQV2 55 at the fixed address on bus 0 that also
// announces itself. The configuration lists the GEX and an RQV2 77 that is
// not there.
class PeripheralChecks : public WorkflowFixture {
protected:
    PeripheralChecks() : connected(Options()), clock(&connected.logger)
    {
        NewBlank();
        simlogger::AddRqv3AndGexScenario(connected.logger);
        for (auto* s : {&gexSlot, &rqv2Slot})
            senders.push_back(CreateSlaveConfigSender(s->data()));
        senders[0]->SetName("GEX 417");
        senders[1]->SetName("RQV2 77");
        for (auto& s : senders)
            raw.push_back(s.get());
        loaders.Loader.FileVersion = "2.02"; // the GEX runs 2.01
    }
    int Count() const { return static_cast<int>(raw.size()); }

    kvrtest::QuietReporter reporter;
    InstalledLoaders loaders;
    ConnectedLogger connected;
    kvrtest::CountedDiscoveryClock clock;
    std::vector<std::uint8_t> gexSlot = SlotBytes(1, 1, 417);
    std::vector<std::uint8_t> rqv2Slot = SlotBytes(0, 1, 77);
    std::vector<std::unique_ptr<CGEXNETConfigSender>> senders;
    std::vector<CGEXNETConfigSender*> raw;
};

TEST_F(PeripheralChecks, MissingSurplusAndAnOlderFirmwareUpdated)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES).Then(IDYES).Then(IDYES);
    ASSERT_TRUE(Helper->Send().DiscoverPeripherals(raw.data(), Count(), nullptr));
    ASSERT_EQ(prompts.Asked().size(), 3u);

    const PromptRequest& missing = prompts.Asked()[0];
    EXPECT_EQ(missing.Caption, QStringLiteral("Peripheral Device(s) Not Found"));
    EXPECT_TRUE(missing.Text.startsWith(QStringLiteral(
        "Not all peripheral devices were found. The following devices are missing:\n\nRQV2 77\n\n")));
    EXPECT_TRUE(missing.Text.endsWith(QStringLiteral("\r\n\r\nDo you want to continue ?")));
    EXPECT_TRUE(senders[1]->IsExcluded());

    const PromptRequest& surplus = prompts.Asked()[1];
    EXPECT_EQ(surplus.Caption, QStringLiteral("Surplus Peripheral Device(s) Found"));
    EXPECT_EQ(surplus.Text.count(QStringLiteral("RQV3 1234 on CAN bus 1\n")), 1);
    // Heard by discovery and by the probe at the fixed address: listed once.
    EXPECT_EQ(surplus.Text.count(QStringLiteral("RQV2 55 on CAN bus 0\n")), 1);

    const PromptRequest& firmware = prompts.Asked()[2];
    EXPECT_EQ(firmware.Caption, QStringLiteral("Firmware Change Recommended"));
    EXPECT_TRUE(firmware.Text.startsWith(
        QStringLiteral("The version of firmware that is in the device 'GEX 417' is older than\n")));

    ASSERT_EQ(loaders.Loader.Programmed.size(), 1u);
    EXPECT_EQ(loaders.Loader.Programmed[0], AppendPathName(GetApplicationDirectory(), "gex.hex"));
    // Found again and its state read again after the update.
    EXPECT_TRUE(senders[0]->IsIdentified());
    EXPECT_TRUE(senders[0]->IsFirmwareOk());
    EXPECT_FALSE(senders[0]->IsExcluded());
    EXPECT_EQ(loaders.Loader.FilesRead.size(), 2u);
    EXPECT_TRUE(Shell.Errors.empty());
}

TEST_F(PeripheralChecks, LoaderFailureExcludesWithTheLoadersText)
{
    loaders.Loader.ProgramResult = 7;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES).Then(IDYES).Then(IDYES);
    ASSERT_TRUE(Helper->Send().DiscoverPeripherals(raw.data(), Count(), nullptr));
    ASSERT_EQ(Shell.Errors.size(), 1u);
    EXPECT_EQ(Shell.Errors[0].Caption, QStringLiteral("Error During Firmware Update"));
    EXPECT_EQ(Shell.Errors[0].Text,
              QStringLiteral("An error occurred while updating the firmware for the device 'GEX 417'\n\nLoader "
                             "result 7\n\nThis device will be excluded from the configuration."));
    EXPECT_TRUE(senders[0]->IsExcluded());
}

TEST_F(PeripheralChecks, NoToTheMissingDevicesEndsIt)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    EXPECT_FALSE(Helper->Send().DiscoverPeripherals(raw.data(), Count(), nullptr));
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(loaders.Loader.Programmed.empty());
}

TEST_F(PeripheralChecks, QuietModeKeepsAnOlderFirmware)
{
    Shell.Quiet = true;
    // Only the GEX listed, and no surplus warning.
    raw.pop_back();
    Shell.WarnSurplus = false;
    kvrtest::ScriptedPrompts none;
    EXPECT_TRUE(Helper->Send().DiscoverPeripherals(raw.data(), Count(), nullptr));
    EXPECT_TRUE(none.Asked().empty());
    EXPECT_TRUE(senders[0]->IsFirmwareOk());
    EXPECT_TRUE(loaders.Loader.Programmed.empty());
}

// The logger on the network, reached over TCP as its announcement offers it,
// with two CAN buses and nothing on them; the configuration lists an R480.
// The search listens on each bus for its window (2000 ms) and gives the
// device at the fixed address 200 ms to answer on each, whatever the
// connection's own read limit (5000 ms over TCP).
class PeripheralSearch : public WorkflowFixture {};

TEST_F(PeripheralSearch, AnAbsentPeripheralIsLookedForWithinTheListeningAndPresenceTimes)
{
    NewBlank();
    kvrtest::QuietReporter reporter;
    kvrtest::FakeDiscovery discovery;
    simlogger::SimLoggerOptions options;
    options.serial = 4321;
    options.canBuses = 2;
    simlogger::SimNetServer server(options);
    discovery.devices = {kvrtest::Ipv4Device("127.0.0.1", server.TcpPort())};
    kvrtest::InstalledConnections connections;
    auto ip = std::make_unique<CIPDeviceConnectionInfo>();
    ip->SetSerialNumber(4321);
    connections.Use(std::move(ip));
    auto slot = SlotBytes(3, 0, 4322);
    CGEXNETR480ConfigSender r480(GetHardwareInfo(3), slot.data());
    r480.SetName("R480 4322");
    CGEXNETConfigSender* senders[] = {&r480};

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Helper->Send().DiscoverPeripherals(senders, 1, nullptr));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Peripheral Device(s) Not Found"));
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("R480 4322\n")));
    // Two windows and two presence checks, with room for a slow machine.
    constexpr auto kBound = std::chrono::milliseconds(2 * 2000 + 2 * 200);
    EXPECT_LT(took, kBound + std::chrono::seconds(3))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

// Without any connection.
class NoPeripherals : public WorkflowFixture {};

TEST_F(NoPeripherals, NothingOrOnlyALocalSlaveAsksNothing)
{
    kvrtest::ScriptedPrompts none;
    EXPECT_TRUE(Helper->Send().DiscoverPeripherals(nullptr, 0, nullptr));
    auto slot = SlotBytes(3, -1, 1);
    auto local = CreateSlaveConfigSender(slot.data());
    CGEXNETConfigSender* senders[] = {local.get()};
    EXPECT_TRUE(Helper->Send().DiscoverPeripherals(senders, 1, nullptr));
    EXPECT_TRUE(none.Asked().empty());
}

} // namespace
