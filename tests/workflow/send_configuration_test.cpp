// Send Configuration against the simulated logger as the current connection,
// with an RQV3 1234 on its CAN bus 1 listed as the configuration's slave.
#include "tests/workflow/workflow_test_support.h"

#include "config/document/config_image.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "tests/comms/discovery_test_support.h"
#include "tests/simlogger/sim_peripherals.h"
#include "tests/workflow/fake_firmware_loaders.h"
#include "tests/workflow/send_fixture.h"
#include "workflow/slave_records.h"

namespace {

using namespace workflowtest;
using transfertest::Bytes;

constexpr std::uint8_t kEraseCommand = 0x05;

class SendConfiguration : public SendFixture {
protected:
    SendConfiguration()
    {
        simlogger::SimCanDevice device = simlogger::SimXqvSlave(1, 1234);
        // The RQV3 family's configuration version, 56, times ten.
        device.areas[MemoryArea::ConfigVersion] = {0x02, 0x30};
        rqv3 = connected.logger.AddCanDevice(device);
        loaders.Loader.FileVersion = "5.9";
        NewBlank();
        auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
        IQuarnDevice* root = Helper->GetDeviceConfig()->GetRootDevice();
        IQuarnDevice* display = factory.CreateSlaveDevice(3, root);
        display->SetSerialNumber(1234);
        display->SetCanBus(1);
        InterfaceOf<ISlaveDevicesMgr>(root)->AddSlave(display);
        fileName = In(Personal, "Car.K17");
        EXPECT_TRUE(Helper->OpenSave().SaveToFile(fileName));
        LoggerHoldsTheConfiguration();
    }

    // The configuration as the logger got it at its first send, so that the
    // checks find nothing to ask about.
    void LoggerHoldsTheConfiguration() { HoldAsSentBefore(connected.logger, *Helper->GetDeviceConfig()); }
    // Erases of a configuration area, the logger's or a slave logger's.
    int ConfigurationErases() const
    {
        int erases = 0;
        for (const simlogger::RequestRecord& r : connected.logger.Requests())
            erases += r.command == kEraseCommand && r.area == MemoryArea::Configuration ? 1 : 0;
        return erases;
    }
    const std::uint8_t* Slot() { return GetSlaveSlot(Helper->GetDeviceConfig()->GetImage(), 0); }

    int rqv3 = 0;
    std::string fileName;
};

TEST_F(SendConfiguration, SendsTheLoggerAndItsRqv3AndSavesTheStampedDocument)
{
    kvrtest::ScriptedPrompts none;
    ASSERT_EQ(GetSlaveCount(Helper->GetDeviceConfig()->GetImage()), 0);
    EXPECT_TRUE(Helper->SendConfiguration());
    EXPECT_EQ(Shell.StageNames, (std::vector<std::string>{"Check KVR Configuration", "Halt System",
                                                           "Configure RQV3 1234", "Configure KVR", "Restart System"}));
    EXPECT_EQ(Shell.WindowsShown, 1);
    EXPECT_EQ(Shell.WindowOperations.front(), "Preparing...");
    EXPECT_EQ(Shell.WindowOperations.back(), "Done. The configuration has been sent to the KVR.");
    // The main window says so once the send's window is gone.
    EXPECT_EQ(View.SendOutcomes, std::vector<QString>{QStringLiteral("The configuration has been sent to the KVR.")});
    EXPECT_EQ(Shell.Stage("Halt System")->Operations.back(), "System Halted");
    EXPECT_TRUE(Shell.Errors.empty());

    // The slot's stamp is the GEXNET block the RQV3 now holds.
    ASSERT_EQ(GetSlaveCount(Helper->GetDeviceConfig()->GetImage()), 1);
    const Bytes& area = connected.logger.CanDevice(rqv3).areas[39];
    EXPECT_EQ(ReadImageInt16(Slot(), slave_block::kSlotBlockCrc), static_cast<std::int16_t>(area[1] | area[0] << 8));
    EXPECT_NE(ReadImageInt16(Slot(), slave_block::kSlotBlockSize), 0);
    // Saved with the stamp, the logger restarted.
    EXPECT_FALSE(Helper->IsModified());
    KvrDocument saved;
    ASSERT_TRUE(saved.GetFiler()->Load(fileName, nullptr, nullptr));
    EXPECT_EQ(ReadImageInt16(GetSlaveSlot(saved.GetImage(), 0), slave_block::kSlotBlockCrc),
              ReadImageInt16(Slot(), slave_block::kSlotBlockCrc));
    const Bytes stored = transfertest::Unswapped(connected.logger, 0, transfertest::kImageSize);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), saved.GetImage()));
    EXPECT_EQ(connected.logger.HaltReason(), 0);
    EXPECT_GT(ConfigurationErases(), 0);
}

// A configuration the logger does not take whole is no send done: the
// caller learns it, whatever the restart after it.
TEST_F(SendConfiguration, ALoggerThatDoesNotTakeTheConfigurationIsNoSendDone)
{
    connected.logger.SetStuckByte(MemoryArea::Configuration, 4000, 0x5A);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK); // the verify's failure
    EXPECT_FALSE(Helper->SendConfiguration());
    EXPECT_EQ(connected.logger.HaltReason(), 0) << "restarted all the same";
}

TEST_F(SendConfiguration, OlderRqv3FirmwareIsUpdatedBeforeTheRqv3IsConfigured)
{
    loaders.Loader.FileVersion = "6.0";
    std::vector<std::string> configureOperationsAtUpdate;
    loaders.Loader.OnProgram = [&] { configureOperationsAtUpdate = Shell.Stage("Configure RQV3 1234")->Operations; };
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    EXPECT_TRUE(Helper->SendConfiguration());
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Firmware Change Recommended"));
    ASSERT_EQ(loaders.Loader.Programmed.size(), 1u);
    // Its row showed the firmware check, and the configuration came after.
    const std::string connecting = "Connecting to RQV3 1234";
    EXPECT_FALSE(configureOperationsAtUpdate.empty());
    EXPECT_EQ(std::count(configureOperationsAtUpdate.begin(), configureOperationsAtUpdate.end(), connecting), 0);
    const std::vector<std::string>& after = Shell.Stage("Configure RQV3 1234")->Operations;
    EXPECT_EQ(std::count(after.begin(), after.end(), connecting), 1);
    EXPECT_EQ(after.back(), "OK");
}

// The RQV3 cannot be halted: No sends nothing, and the logger stays as it was.
TEST_F(SendConfiguration, NoAfterAFailedPeripheralHaltSendsNothing)
{
    connected.logger.CanDevice(rqv3).areas.erase(MemoryArea::Control);
    connected.logger.ClearRequests();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDNO);
    EXPECT_FALSE(Helper->SendConfiguration());
    ASSERT_EQ(prompts.Asked().size(), 2u);
    // The failed halt reported by the RQV3's sender, then the question.
    EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Halt Device"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Peripheral Device(s) Error"));
    EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral(
        "Not all peripheral devices were successfully halted. The following devices could not be halted :\n\n"
        "RQV3 1234\n\n")));
    EXPECT_EQ(ConfigurationErases(), 0);
    EXPECT_EQ(Shell.Stage("Halt System")->Operations.back(), "System Halt failed");
    EXPECT_EQ(Shell.WindowOperations.back(), "Done. The configuration was not sent.");
    EXPECT_EQ(View.SendOutcomes, std::vector<QString>{QStringLiteral("The configuration was not sent.")});
}

// The logger check stops the send: nothing is halted or written, and the
// restart stage runs with nothing to restart.
TEST_F(SendConfiguration, FailedLoggerCheckHaltsAndWritesNothing)
{
    Shell.SendDetailsOk = false;
    connected.logger.ClearRequests();
    kvrtest::ScriptedPrompts none;
    EXPECT_FALSE(Helper->SendConfiguration());
    EXPECT_TRUE(Shell.Stage("Halt System")->Operations.empty());
    EXPECT_TRUE(Shell.Stage("Configure RQV3 1234")->Operations.empty());
    EXPECT_TRUE(Shell.Stage("Restart System")->Operations.empty());
    EXPECT_EQ(Shell.WindowOperations.back(), "Done. The configuration was not sent.");
    EXPECT_EQ(View.SendOutcomes, std::vector<QString>{QStringLiteral("The configuration was not sent.")});
    EXPECT_EQ(ConfigurationErases(), 0);
    EXPECT_EQ(connected.logger.HaltReason(), 0);
    EXPECT_EQ(connected.logger.Restarts(), 0);
}

TEST_F(SendConfiguration, ASendInsideASendReturnsFalseSilently)
{
    bool inner = true;
    Shell.OnDetails = [&] { inner = Helper->SendConfiguration(); };
    kvrtest::ScriptedPrompts none;
    EXPECT_TRUE(Helper->SendConfiguration());
    EXPECT_FALSE(inner);
    EXPECT_EQ(Shell.DetailSerials.size(), 1u);
    EXPECT_TRUE(Shell.Errors.empty());
}

} // namespace
