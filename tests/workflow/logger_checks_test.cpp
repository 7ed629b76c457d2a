// The checks of the connected logger before a send, against the simulated
// logger as the current connection.
#include "tests/workflow/workflow_test_support.h"

#include "config/document/config_image.h"
#include "platform/registry.h"
#include "tests/workflow/send_test_support.h"
#include "workflow/config_sender.h"

namespace {

using namespace workflowtest;
using transfertest::Bytes;
using transfertest::ConnectedLogger;

// The helper over the fakes with a firmware package on disk, the logging
// code's judgement of the log status installed, and the logger's
// configuration backups in a folder of the test's.
class LoggerChecks : public WorkflowFixture {
protected:
    explicit LoggerChecks(const std::string& loggerVersion = "1.23") : connected(LoggerRunning(loggerVersion))
    {
        Helper = std::make_unique<CKVRMainFormDeviceConfigHelper>(View, &Firmware, Shell);
        Firmware.Version = "1.23";
        NewBlank();
        sender = std::make_unique<CDeviceConfigSender>(Helper->GetDeviceConfig());
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.DeleteValue(QString::fromStdString(CDeviceConfigSender::SentConfigValueName(760)));
        // Nothing logged unless a test says so.
        connected.logger.Area(MemoryArea::LogStatus).assign(180, 0);
    }
    // The logger holds this configuration: the current one changed at one
    // byte of the given block and stamped by another installation.
    void LoggerHoldsChanged(std::int32_t offset)
    {
        KvrDocument inLogger;
        inLogger.WriteImage().Edit([&](std::span<std::uint8_t> image) { image.data()[offset] ^= 0x5A; });
        inLogger.UpdateImageCrc();
        transfertest::StoreSwapped(connected.logger, 0,
                                   Bytes(inLogger.GetImage(), inLogger.GetImage() + inLogger.GetImageSize()));
    }
    void LoggerHasLoggedData() { connected.logger.Area(MemoryArea::LogStatus)[4] = 7; }
    bool Check() { return Helper->Send().CheckConnectedDevice(nullptr, *sender); }

    kvrtest::QuietReporter reporter;
    DeviceBackupFolder backups;
    InstalledLogStatusCheck logStatus;
    FakeFirmware Firmware;
    ConnectedLogger connected;
    std::unique_ptr<CDeviceConfigSender> sender;
};

class OlderLogger : public LoggerChecks {
protected:
    OlderLogger() : LoggerChecks("1.9") { Firmware.Version = "1.10"; }
};

class NewerLogger : public LoggerChecks {
protected:
    NewerLogger() : LoggerChecks("1.10") { Firmware.Version = "1.9"; }
};

// The versions compare by their numbers, not character by character.
TEST_F(OlderLogger, FirmwareOneNineAgainstOneTenOnDiskIsOlder)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    EXPECT_FALSE(Check());
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The version of firmware that is in the KVR is OLDER than the kvr.pkg file that is on "
                             "disk.  The KVR contains version '1.9' and the kvr.pkg file on disk is version '1.10'."
                             "\r\n\r\nYou should use the 'Update Device Firmware' item in the 'Online' menu to ensure "
                             "that the firmware is up to date before proceeding.\r\n\r\nDo you want to send the "
                             "configuration anyway ?"));
    EXPECT_EQ(prompts.Last().Caption, View.Caption);
    EXPECT_EQ(sender->GetFirmwareVersion(), "1.9");
    // Nothing after the firmware check ran.
    EXPECT_TRUE(Shell.DetailSerials.empty());
    EXPECT_TRUE(Shell.PasswordFunctions.empty());
}

TEST_F(NewerLogger, FirmwareOneTenAgainstOneNineOnDiskIsNewer)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    EXPECT_FALSE(Check());
    EXPECT_TRUE(prompts.Last().Text.startsWith(
        QStringLiteral("The version of firmware that is in the KVR is NEWER than the kvr.pkg file")));
}

// The logger's configuration is all zeros, which no document takes: every
// area counts as changed, so every password is checked and the diagnostic
// log question and the preserved channels notice come, and neither the
// installation question nor a backup.
TEST_F(LoggerChecks, UnreadableLoggerConfigurationCountsAsChangedEverywhere)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    EXPECT_TRUE(Check());
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Diagnostic Log Configuration Changed"));
    EXPECT_EQ(Shell.PasswordFunctions, (std::vector<int>{0, 1, 6, 4, 3}));
    ASSERT_EQ(Shell.Errors.size(), 1u);
    EXPECT_EQ(Shell.Errors[0].Caption, QStringLiteral("Preserved Channels Configuration Changed"));
    EXPECT_EQ(Shell.DetailSerials, std::vector<std::uint32_t>{760});
    EXPECT_TRUE(QDir(backups.Folder.path()).isEmpty());
}

// A sound configuration from another installation whose logging setup
// identity differs: with logged data in the logger the warning comes first,
// without it the installation question.
TEST_F(LoggerChecks, ChangedLoggingSetupWarnsOfLoggedDataInTheLogger)
{
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged);
        if (logged)
            LoggerHasLoggedData();
        LoggerHoldsChanged(config_image::kLoggingOffset + 19812);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        EXPECT_FALSE(Check());
        ASSERT_EQ(prompts.Asked().size(), 1u);
        if (logged) {
            EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Logging Setup Changed"));
            EXPECT_EQ(prompts.Last().Text,
                      QStringLiteral("The logging setup has changed.\r\nWarning: There is logged data in the KVR which "
                                     "will be LOST if the new configuration is sent.\r\n\r\nAre you sure you want to "
                                     "send the new configuration ?"));
            EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
        } else {
            EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Manager Installation Mismatch"));
        }
    }
}

// The logger's configuration was sent from here and differs only in the
// display: only the send and display passwords, and the old one is backed up.
TEST_F(LoggerChecks, SoundConfigurationFromThisInstallationIsBackedUpAndAsksOnlyForChangedAreas)
{
    LoggerHoldsChanged(config_image::kDisplayOffset + 10);
    const Bytes stored = transfertest::Unswapped(connected.logger, 0, transfertest::kImageSize);
    KvrDocument inLogger;
    ASSERT_TRUE(inLogger.SetImage(stored.data(), static_cast<std::int32_t>(stored.size()), inLogger.GetImageVersion()));
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.WriteInteger(QString::fromStdString(CDeviceConfigSender::SentConfigValueName(760)),
                     static_cast<int>(inLogger.GetImageCrc()));
    kvrtest::ScriptedPrompts none;
    EXPECT_TRUE(Check());
    EXPECT_EQ(Shell.PasswordFunctions, (std::vector<int>{0, 3}));
    EXPECT_TRUE(Shell.Errors.empty());
    EXPECT_EQ(QDir(backups.Folder.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(LoggerChecks, ConfigurationLastSentToAnotherLoggerAsks)
{
    Helper->GetDeviceConfig()->WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        WriteImageInt16(image, config_image::kSerialStoredOffset, 1);
        WriteImageInt16(image, config_image::kSerialLowOffset, 555);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        EXPECT_FALSE(Check());
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Serial Number Mismatch"));
        const QString blanks(20, QLatin1Char(' '));
        EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("last sent to is :\n\n") + blanks + QStringLiteral("555\n\n")));
        EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("currently connected is :\n\n") + blanks + QStringLiteral("760\n\n")));
        // A stamp without a serial number is never compared.
        WriteImageInt16(image, config_image::kSerialLowOffset, 0);
        kvrtest::ScriptedPrompts next;
        next.Then(IDNO);
        EXPECT_FALSE(Check());
        EXPECT_EQ(next.Last().Caption, QStringLiteral("Diagnostic Log Configuration Changed"));
    });
}

} // namespace
