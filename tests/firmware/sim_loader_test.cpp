// The loaders against the simulated logger's CAN slaves, through the logger's
// gateway over TCP, as the slave senders run them.
#include "comms/connection_records.h"
#include "comms/memory_areas.h"
#include "config/document/config_image.h"
#include "foundation/device_family.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/fake_discovery.h"
#include "tests/firmware/loader_device.h"
#include "tests/firmware/program_folder_files.h"
#include "tests/simlogger/sim_net_server.h"
#include "tests/simlogger/sim_peripherals.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/srecord_writer.h"
#include "tests/comms/discovery_test_support.h"
#include "tests/workflow/transfer_test_support.h"
#include "tests/workflow/workflow_test_support.h"
#include "workflow/slave_config_senders.h"
#include "workflow/slave_records.h"

#include <gtest/gtest.h>

namespace {

using firmwaretest::CountingWaits;
using firmwaretest::ProgramFolderFiles;
using simlogger::SimCanDevice;
using simlogger::SimLoaderSession;

// These serials go into the simulated devices, the configuration slots and the discovery messages
// alike, so one constant keeps all three naming the same device.
constexpr std::uint16_t kRqv3Serial = 1234;
constexpr std::uint16_t kGexSerial = 417;

// Builds one slave slot as it lies in the configuration image. Only hardware type, serial and bus
// are filled in and the rest stays zero. Values are narrowed to a signed 16-bit field, which 1234
// and 417 fit.
std::vector<std::uint8_t> SlotBytes(int hardwareType, int bus, int serial)
{
    std::vector<std::uint8_t> bytes(slave_block::kSlotBytes, 0);
    WriteImageInt16(bytes.data(), slave_block::kSlotHardwareType, static_cast<std::int16_t>(hardwareType));
    WriteImageInt16(bytes.data(), slave_block::kSlotSerialNumber, static_cast<std::int16_t>(serial));
    WriteImageInt16(bytes.data(), slave_block::kSlotCanBus, static_cast<std::int16_t>(bus));
    return bytes;
}

// An RQV3 on bus 1 that runs 5.9 with bootloader 5.21, and a GEX beside it,
// both with their loaders; the logger is the current IP connection.
class SimLoaderTest : public workflowtest::WorkflowFixture {
protected:
    // Each device is completed before it is handed to the logger. The loader sessions are kept as
    // shared pointers, so a test can set faults and read counters on the same session the
    // simulator uses.
    SimLoaderTest()
    {
        SimCanDevice rqv3 = simlogger::SimXqvSlave(1, kRqv3Serial);
        rqv3Loader = simlogger::AddLoaderSession(rqv3, 0x210000);
        // Version 5.21 is stored in hundredths, hence 521.
        simlogger::SetDeviceWord(rqv3, 1, 0x27814, 521);
        // The config version comes from the family table, for the same hardware type 3 that
        // rqv3Slot holds.
        simlogger::SetDeviceWord(rqv3, MemoryArea::ConfigVersion, 0,
                                 static_cast<std::uint16_t>(GetDeviceFamilyInfo(3)->ConfigVersion * 10));
        // The text is worked out from the program bytes passed in, so after an upgrade
        // Identification reflects what was really programmed.
        rqv3Loader->runningText = [](const simlogger::Bytes& program) {
            return simlogger::VersionTextIn(program, "RQV3 V");
        };
        SimCanDevice gex = simlogger::SimGex(1, kGexSerial);
        // GexSender puts the same two identifiers, 0x300 and 0x220, in its discovery message.
        // Change them together.
        gex.requestId = 0x300;
        gex.responseId = 0x220;
        gexLoader = simlogger::AddLoaderSession(gex, 0x804000);
        gexLoader->loaderText = "GEX LOADER V1";
        gexLoader->runningText = [](const simlogger::Bytes& program) {
            return simlogger::VersionTextIn(program, "GEX V", true);
        };
        // The indexes leave through the captures. The 0 is merely a result for WithLogger to hand
        // back.
        server.WithLogger([&](simlogger::SimLogger& logger) {
            rqv3Index = logger.AddCanDevice(rqv3);
            gexIndex = logger.AddCanDevice(gex);
            return 0;
        });
        // Discovery answers with the local server's address and port, so the current connection
        // ends at the simulator.
        discovery.devices = {kvrtest::Ipv4Device("127.0.0.1", server.TcpPort())};
        auto ip = std::make_unique<CIPDeviceConnectionInfo>();
        ip->SetSerialNumber(4321);
        connections.Use(std::move(ip));
    }

    // Static, because it is called while the fixture's members are still being initialised.
    static simlogger::SimLoggerOptions NetOptions()
    {
        simlogger::SimLoggerOptions options;
        options.messageMaskFreesBits = true;
        return options;
    }

    // Gives the sender a ready-made discovery message, so a test can go straight to the upgrader
    // without running a discovery. The slot bytes belong to the fixture and stay in place for the
    // whole test.
    std::unique_ptr<CGEXNETConfigSender> Rqv3Sender()
    {
        auto sender = CreateSlaveConfigSender(rqv3Slot.data());
        sender->SetName("RQV3 1234");
        sender->SetDiscoveryMessage(
            std::make_unique<CDeviceDiscoveryMessage>(18, kRqv3Serial, 1, 1, 0x280, 0x200, 0));
        return sender;
    }
    std::unique_ptr<CGEXNETConfigSender> GexSender()
    {
        auto sender = CreateSlaveConfigSender(gexSlot.data());
        sender->SetName("GEX 417");
        sender->SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(12, kGexSerial, 1, 1, 0x300, 0x220, 0));
        return sender;
    }
    // Copies the text up to its first NUL while inside WithLogger, so the caller holds nothing
    // that points into the logger's memory.
    std::string Identification(int index)
    {
        return server.WithLogger([index](simlogger::SimLogger& logger) {
            const auto& text = logger.CanDevice(index).areas[MemoryArea::Identification];
            return std::string(reinterpret_cast<const char*>(text.data()));
        });
    }
    // Running count of memory requests. Tests compare it before and after a step to see whether
    // the device was contacted.
    int DeviceCalls(int index)
    {
        return server.WithLogger([index](simlogger::SimLogger& logger) { return logger.CanDevice(index).memoryRequests; });
    }
    // The image starts at 0x100000 and carries the given version text. The fixture's file holder
    // removes it when the test ends.
    std::string Rqv3File(const std::string& version)
    {
        return files.Write("rqv3.hex", kvrtest::SRecordImage(0x100000, kvrtest::VersionedFirmware("RQV3 V", version)));
    }

    // Members are destroyed in reverse order: the server is gone before the files are removed and
    // their lock is released, so another test process cannot replace a file while this server
    // still runs.
    CountingWaits waits;
    ProgramFolderFiles files;
    kvrtest::QuietReporter reporter;
    kvrtest::FakeDiscovery discovery;
    simlogger::SimNetServer server{NetOptions()};
    kvrtest::InstalledConnections connections;
    std::shared_ptr<SimLoaderSession> rqv3Loader;
    std::shared_ptr<SimLoaderSession> gexLoader;
    int rqv3Index = 0;
    int gexIndex = 0;
    // Filled by an initialiser, so both slots are ready before the constructor body or a sender
    // uses them.
    std::vector<std::uint8_t> rqv3Slot = SlotBytes(3, 1, kRqv3Serial);
    std::vector<std::uint8_t> gexSlot = SlotBytes(1, 1, kGexSerial);
};

TEST_F(SimLoaderTest, OlderRqv3IsProgrammedAndShowsTheFilesVersion)
{
    Rqv3File("5.21");
    auto sender = Rqv3Sender();
    IFirmwareUpgrader* upgrader = sender->GetFirmwareUpgrader();
    ASSERT_NE(upgrader, nullptr);
    // Versions compare part by part, not as decimals: the device's 5.9 is older than the file's
    // 5.21 because 9 is less than 21.
    EXPECT_EQ(upgrader->GetFirmwareState(), IFirmwareUpgrader::kOlderThanFile);
    std::string reason;
    EXPECT_EQ(upgrader->UpgradeDeviceFirmware(&reason), IFirmwareUpgrader::kUpdated) << reason;
    EXPECT_TRUE(reporter.Collected.isEmpty()) << reporter.Collected.join("\n").toStdString();
    // One entry and no longer in the loader: the device was programmed in a single pass and runs
    // its program again.
    EXPECT_EQ(rqv3Loader->loaderEntries, 1);
    EXPECT_FALSE(rqv3Loader->inLoader);
    // rfind with position 0 matches only at the start of the text. The space after 5.21 keeps a
    // version such as 5.210 from passing.
    EXPECT_EQ(Identification(rqv3Index).rfind("RQV3 V5.21 ", 0), 0u) << Identification(rqv3Index);
    // Stands for the device being discovered again after its restart. The same upgrader now judges
    // 5.21 against 5.21.
    sender->SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(18, kRqv3Serial, 1, 1, 0x280, 0x200, 0));
    EXPECT_EQ(upgrader->GetFirmwareState(), IFirmwareUpgrader::kFirmwareAcceptable);
}

// The send's peripheral check: the user says Yes to the newer file.
TEST_F(SimLoaderTest, PeripheralCheckUpdatesAnOlderRqv3)
{
    kvrtest::CountedDiscoveryClock discoveryClock;
    Rqv3File("5.21");
    NewBlank();
    // This sender gets no discovery message, unlike the one from Rqv3Sender: DiscoverPeripherals
    // has to find the device itself.
    auto sender = CreateSlaveConfigSender(rqv3Slot.data());
    sender->SetName("RQV3 1234");
    // Plain pointers for the call only. The unique_ptr keeps ownership, so the sender can still be
    // examined afterwards.
    CGEXNETConfigSender* raw[] = {sender.get()};
    // The fixture's GEX is also on the bus but not in the list passed. With the surplus warning
    // off, the firmware question is the one prompt expected.
    Shell.WarnSurplus = false;
    kvrtest::ScriptedPrompts prompts;
    // The answer is queued beforehand because the question comes up inside DiscoverPeripherals.
    prompts.Then(IDYES);
    ASSERT_TRUE(Helper->Send().DiscoverPeripherals(raw, 1, nullptr));
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Firmware Change Recommended"));
    EXPECT_TRUE(Shell.Errors.empty());
    EXPECT_EQ(rqv3Loader->loaderEntries, 1);
    EXPECT_EQ(Identification(rqv3Index).rfind("RQV3 V5.21 ", 0), 0u) << Identification(rqv3Index);
    // Found again and read again: the file's version is now the device's.
    EXPECT_TRUE(sender->IsIdentified());
    EXPECT_TRUE(sender->IsFirmwareOk());
    EXPECT_FALSE(sender->IsExcluded());
}

TEST_F(SimLoaderTest, RefusedFileLeavesTheDeviceAlone)
{
    // The first record is well formed and the second stops after its type, with no count, address
    // or checksum. The refusal must come before the device is touched, even though good data was
    // read first.
    files.Write("rqv3.hex", kvrtest::SRecord(2, 0x100000, {1, 2}) + "S2\n");
    auto sender = Rqv3Sender();
    const int before = DeviceCalls(rqv3Index);
    std::string reason;
    EXPECT_EQ(sender->GetFirmwareUpgrader()->UpgradeDeviceFirmware(&reason), IFirmwareUpgrader::kLoaderFailed);
    EXPECT_EQ(reason, "Checksum error in HEX file") << reporter.Collected.join("\n").toStdString();
    // The sender's presence read when it connects, and nothing of the loader's.
    EXPECT_EQ(DeviceCalls(rqv3Index), before + 1);
    EXPECT_EQ(rqv3Loader->loaderEntries, 0);
}

TEST_F(SimLoaderTest, GexImageGoesToBothRegionsSwapped)
{
    // The version text goes to the region at 0 and is checked through Identification. The second
    // region is checked by its bytes.
    std::string text = kvrtest::SRecordImage(0x0, kvrtest::VersionedFirmware("GEX V", "2.05"));
    // Record type 3 carries a four-byte address, which 0x04003000 needs. The data must arrive at
    // 0x803000, keeping its offset of 0x3000 in the region, with the bytes of each pair exchanged:
    // 12 34 56 78 becomes 34 12 78 56.
    text += kvrtest::SRecord(3, 0x04003000, {0x12, 0x34, 0x56, 0x78});
    files.Write("gex.hex", text);
    auto sender = GexSender();
    std::string reason;
    EXPECT_EQ(sender->GetFirmwareUpgrader()->UpgradeDeviceFirmware(&reason), IFirmwareUpgrader::kUpdated) << reason;
    const auto bytes = server.WithLogger([this](simlogger::SimLogger& logger) {
        const auto& program = logger.CanDevice(gexIndex).areas[0];
        return std::vector<std::uint8_t>(program.begin() + 0x803000, program.begin() + 0x803004);
    });
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x34, 0x12, 0x78, 0x56}));
    EXPECT_EQ(Identification(gexIndex).rfind("GEX V2.05 ", 0), 0u) << Identification(gexIndex);
}

TEST_F(SimLoaderTest, FaultsGiveTheirCodeOrExceptionAndLeaveTheDeviceHeld)
{
    Rqv3File("5.21");
    struct Case {
        const char* name;
        // A pointer to the session's fault flag lets one loop body switch on a different fault for
        // each case.
        bool SimLoaderSession::*fault;
        int upgrade;
        const char* reason;
        bool neverEnters;
    };
    const Case cases[] = {
        {"never enters the loader", &SimLoaderSession::neverEntersLoader, IFirmwareUpgrader::kLoaderFailed,
         "Unable to put the device into loader", true},
        {"erase not done", &SimLoaderSession::eraseNotDone, IFirmwareUpgrader::kCommsFailureReported, "", false},
        {"verify mismatch", &SimLoaderSession::verifyMismatch, IFirmwareUpgrader::kCommsFailureReported, "", false},
    };
    reporter.Quiet = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.WithLogger([&](simlogger::SimLogger&) {
            // All three flags are cleared first, so a fault from the previous case cannot hide the
            // one under test.
            rqv3Loader->neverEntersLoader = rqv3Loader->eraseNotDone = rqv3Loader->verifyMismatch = false;
            (*rqv3Loader).*c.fault = true;
            return 0;
        });
        auto sender = Rqv3Sender();
        reporter.Collected.clear();
        // Cleared after the sender is made, so the counts below cover the upgrade alone.
        server.WithLogger([](simlogger::SimLogger& logger) {
            logger.ClearRequests();
            return 0;
        });
        std::string reason;
        EXPECT_EQ(sender->GetFirmwareUpgrader()->UpgradeDeviceFirmware(&reason), c.upgrade);
        EXPECT_EQ(reason, c.reason);
        // The two kinds of failure report differently: a loader failure returns its reason and
        // leaves the reporter empty, while a communication failure returns an empty reason and has
        // already gone to the reporter.
        EXPECT_EQ(reporter.Collected.isEmpty(), c.upgrade != IFirmwareUpgrader::kCommsFailureReported)
            << reporter.Collected.join("\n").toStdString();
        // Held as the restart left it: no stay cleared, no reset.
        const auto [clears, controlWrites] = server.WithLogger([](simlogger::SimLogger& logger) {
            int clearRequests = 0;
            int writes = 0;
            for (const auto& r : logger.Requests()) {
                // A comparison adds 1 when true and 0 when false. The next sum counts a request
                // only if both its command and its area match.
                clearRequests += r.command == 10;
                writes += r.command == 3 && r.area == MemoryArea::Control;
            }
            logger.ClearRequests();
            return std::pair<int, int>(clearRequests, writes);
        });
        EXPECT_EQ(clears, 0);
        EXPECT_EQ(controlWrites, 1) << "the restart only";
        // Even the device that never enters the loader has received the restart; the other two
        // must still be in the loader after their failure.
        EXPECT_EQ(rqv3Loader->inLoader, !c.neverEnters);
        // Out of the loader again for the next case.
        server.WithLogger([&](simlogger::SimLogger& logger) {
            SimCanDevice& device = logger.CanDevice(rqv3Index);
            // The running program's area is put back only when the loader had taken its place;
            // otherwise there is no saved copy from this case to restore.
            if (rqv3Loader->inLoader)
                device.areas[MemoryArea::LoaderVersion] = rqv3Loader->runningArea2;
            rqv3Loader->inLoader = false;
            // The text names 5.9 again, so the next case also starts from a device older than the
            // 5.21 file.
            simlogger::PutInLoader(device, "RQV3 V5.9 build 1");
            return 0;
        });
    }
}

} // namespace

namespace {

// Behind the USB gateway the device cannot be seen coming back: the send's
// peripheral check answered Yes tells the loader's reason, and the loader
// sent nothing to the GEX.
class UsbLoaderTest : public workflowtest::WorkflowFixture {
protected:
    static simlogger::SimLoggerOptions Options()
    {
        auto options = transfertest::ConnectedLogger::Options();
        options.messageMaskFreesBits = true;
        return options;
    }
    // The clock holds a pointer to the connected logger, so the logger must be declared before it:
    // it is then built first and destroyed last.
    UsbLoaderTest() : connected(Options()), clock(&connected.logger) {}

    CountingWaits waits;
    ProgramFolderFiles files;
    kvrtest::QuietReporter reporter;
    transfertest::ConnectedLogger connected;
    kvrtest::CountedDiscoveryClock clock;
};

TEST_F(UsbLoaderTest, NoReconnectionTimeGivesSevenAndSendsNothing)
{
    files.Write("gex.hex", kvrtest::SRecordImage(0x0, kvrtest::VersionedFirmware("GEX V", "2.05")));
    NewBlank();
    SimCanDevice gex = simlogger::SimGex(1, kGexSerial);
    auto loader = simlogger::AddLoaderSession(gex, 0x804000);
    // The logger is used directly here, with no network server between the test and the device.
    const int index = connected.logger.AddCanDevice(gex);
    auto slot = SlotBytes(1, 1, kGexSerial);
    auto sender = CreateSlaveConfigSender(slot.data());
    sender->SetName("GEX 417");
    CGEXNETConfigSender* raw[] = {sender.get()};
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    // The check still succeeds as a whole when one update fails: the error is shown and that
    // device is excluded.
    EXPECT_TRUE(Helper->Send().DiscoverPeripherals(raw, 1, nullptr));
    // An assertion rather than an expectation, since the next line reads the first prompt.
    ASSERT_FALSE(prompts.Asked().empty());
    EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Firmware Change Recommended"));
    ASSERT_EQ(Shell.Errors.size(), 1u);
    EXPECT_EQ(Shell.Errors[0].Text,
              QStringLiteral("An error occurred while updating the firmware for the device 'GEX 417'\n\nUnable to "
                             "put the device into loader\n\nThis device will be excluded from the configuration."));
    // No loader entry alone could also mean a refused restart, so the request list is searched as
    // well for a write to the control area.
    EXPECT_EQ(loader->loaderEntries, 0);
    for (const auto& r : connected.logger.Requests())
        EXPECT_FALSE(r.command == 3 && r.area == MemoryArea::Control) << "no restart";
    EXPECT_GT(connected.logger.CanDevice(index).memoryRequests, 0) << "the firmware check did read it";
}

} // namespace
