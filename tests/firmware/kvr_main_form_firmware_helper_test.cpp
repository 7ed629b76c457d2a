/*
 * Runs the firmware upgrade command against a simulated logger reached over ssh and checks the
 * prompts, the lines of the output window, the files on the logger and the log. The upgrade checks
 * the package, asks for confirmation and then goes through four steps: device, memory card, upload
 * and installer; a failed step ends it. Its windows are modal and block the call, so answers and
 * window steps are queued before UpgradeFirmware is called. UpgradeSetup prepares the package and
 * the logger, and QuietComms stands in for a run without a user.
 */
#include "firmware/kvr_main_form_firmware_helper.h"

#include "comms/comms_messages.h"
#include "firmware/kvr_putty_helper.h"
#include "firmware/ssh_settings.h"

#include "tests/firmware/maintenance_fixture.h"
#include "tests/firmware/zip_writer.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/modal_watchdog.h"
#include "tests/support/scripted_prompts.h"

#include <QFileDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The message texts are compared whole, so the mix of \\r\\n and \\n in them counts.
const char* kConfirm = "This operation will upgrade the KVR Firmware.\r\nAre you sure you want to continue ?";
const char* kInstallFailed = "An error occured while installing the KVR firmware.\nPlease attempt the upgrade "
                             "again.\r\n\r\nIf this fails, please forward the error log file \"kvrmanager.log\" to "
                             "your Quarn dealer.";
const char* kCardFailed = "This version of firmware is only compatible with Silicon Systems SiliconDrive compact "
                          "flash cards.\r\n\r\nPlease contact your local Quarn dealer to receive a free upgrade to "
                          "this card.";

// Ends each line with a line feed, the last one too. The log file is compared with this text, so
// it has to be written in the same form.
std::string Joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Looks for a whole line; a line that merely contains the text doesn't count.
bool Has(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the helper reads it. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The logger with a card of the right model, old firmware and a checksum
// file, and a package in the program's folder.
class UpgradeSetup : public kvrtest::MaintenanceSetup {
public:
    // Only the package is written here. Tests that must stop before any connection leave
    // StartLogger out.
    UpgradeSetup()
    {
        package = programFolder.filePath("kvr_hex.zip").toStdString();
        WriteBytes(package, kvrtest::SoundPackage());
    }
    bool StartLogger(int installerStatus)
    {
        if (!Start())
            return false;
        // The card's model is what step 2 reads. The old image and the checksum file are there to
        // be removed, so tests can tell by them whether the installer's command ran.
        logger.WriteFile("/proc/ide/hda/model", "SILICONSYSTEMS INC 4GB\n");
        logger.WriteFile("/mnt/ide0/wft.cramfs.old", "old image");
        logger.WriteFile("/etc/current.md5", "checksum");
        // The status is what the simulated installer returns; up to 2 counts as success.
        logger.SetUpgrade(installerStatus);
        return true;
    }
    // Confirms, answers the step's box and runs the window to its end.
    kvrtest::WindowRun Upgrade(kvrtest::ScriptedPrompts& prompts, CKVRMainFormFirmwareHelper& helper,
                               const QString& screenshot)
    {
        kvrtest::WindowRun run;
        kvrtest::ModalDialogDriver driver;
        // UpgradeFirmware returns only after its window has closed, so the driver has to know
        // beforehand what to do with that window.
        driver.Then(kvrtest::OutputWindowStep(run, screenshot));
        prompts.Then(IDYES).Then(IDOK);
        // The result is kept in a member because the function already returns what the window
        // showed.
        upgraded = helper.UpgradeFirmware(nullptr);
        return run;
    }

    QTemporaryDir programFolder;
    std::string package;
    bool upgraded = false;
};

// The comms reporter quiet, as in a run nobody watches: texts collected.
struct QuietComms {
    // Messages live in a static list that outlasts the object, so entries from an earlier test are
    // dropped first.
    QuietComms()
    {
        Messages().clear();
        CommsErrorReporter reporter;
        reporter.IsQuietErrors = [] { return true; };
        reporter.AddQuietMessage = [](const QString& text) { Messages().push_back(text.toStdString()); };
        // Texts meant for a message box are collected as well, and the OK returned keeps the
        // caller from waiting.
        reporter.ShowErrorMessage = [](const QString& text, const QString&, unsigned) {
            Messages().push_back(text.toStdString());
            return IDOK;
        };
        SetCommsErrorReporter(reporter);
    }
    // An empty reporter takes the place of this one, so later tests don't write to the list.
    ~QuietComms() { SetCommsErrorReporter({}); }
    static Lines& Messages()
    {
        static Lines messages;
        return messages;
    }
};

TEST(KVRMainFormFirmwareHelper, PackageVersionFromItsLastBytes)
{
    QTemporaryDir folder;
    CKVRMainFormFirmwareHelper helper(folder.path().toStdString());
    EXPECT_EQ(helper.GetUpgradeFileName(), "kvr_hex.zip");
    const std::string path = folder.filePath("kvr_hex.zip").toStdString();
    EXPECT_EQ(helper.GetPackageVersion(), "") << "no package";
    // The version is the last five bytes, and the four before them must be kvr_. So kvr_1.23 with
    // eight bytes is too short, and 1.234kvr_ has the parts in the wrong order. A zero byte ends
    // the version early: 1.2, zero, 4 gives 1.2. That case needs the explicit length 19, and its
    // literal is split so that the 4 isn't read as part of the escape.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"zip bytes kvr_1.234", "1.234"},
        {std::string("zip bytes kvr_1.2\0" "4", 19), "1.2"},
        {"kvr_1.234", "1.234"},
        {"kvr_1.23", ""},
        {"zip bytes xvr_1.234", ""},
        {"zip bytes 1.234kvr_", ""},
        {"", ""},
    };
    for (const auto& [bytes, version] : cases) {
        WriteBytes(path, bytes);
        EXPECT_EQ(helper.GetPackageVersion(), version) << bytes;
    }

    // A pipe of the package's name in the program folder is no package,
    // and the start that asks for its version is not held by it.
    kvrtest::FifoGuard pipe(QStringLiteral("kvr_hex.zip"));
    ASSERT_TRUE(pipe.Made());
    CKVRMainFormFirmwareHelper beside(pipe.Folder().toStdString());
    EXPECT_EQ(beside.GetPackageVersion(), "");
    // Opening a pipe that has no writer would block, so the helper must have recognised it without
    // such an open.
    EXPECT_FALSE(pipe.Blocked());
}

TEST(KVRMainFormFirmwareHelper, InstallCommandChain)
{
    // The && links let a command run only after the one before it succeeded, so a failed unzip
    // keeps the installer from starting. The bracket turns an installer status of 0, 1 or 2 into
    // success; 3 makes the test false, and the chain ends with 1 before the completion text.
    EXPECT_EQ(CKvrPuttyHelper::RemoteCommandText(KvrInstallCommand()),
              "rm -f /mnt/ide0/wft.cramfs* && unzip -o /tmp/firmware.zip -d /mnt/ide0 && rm -f /etc/current.md5 && "
              "echo && echo Running the KVR upgrade. && echo This may take a few minutes. &&echo && "
              "(upgrade 0 || [[ $? -le 2 ]]) && echo && echo Firmware upgrade completed.");
}

TEST(KVRMainFormFirmwareHelper, SuccessfulUpgradeUnpacksOnTheCard)
{
    UpgradeSetup setup;
    // 2 is the highest status that still counts as success.
    ASSERT_TRUE(setup.StartLogger(2));
    CKVRMainFormFirmwareHelper helper(setup.programFolder.path().toStdString());
    kvrtest::ScriptedPrompts prompts;
    const kvrtest::WindowRun run = setup.Upgrade(prompts, helper, "firmware_upgrade.png");
    // Checked before the entries are read by index. On failure the window's lines are printed,
    // which show the step that went wrong.
    ASSERT_EQ(prompts.Asked().size(), 2u) << Joined(run.lines);
    EXPECT_EQ(prompts.Asked()[0].Text.toStdString(), kConfirm);
    EXPECT_EQ(prompts.Asked()[0].Caption, "Upgrade Firmware");
    EXPECT_EQ(prompts.Last().Text, "Firmware upgrade successful.");
    EXPECT_EQ(prompts.Last().Caption, "Firmware Upgrade");
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(run.closedByItself);

    EXPECT_EQ(run.lines.front(), "Step 1 of 4: Checking Device");
    for (const char* line : {"Found Device", "Step 2 of 4: Checking Memory Card", "SILICONSYSTEMS INC 4GB",
                             "Running the KVR upgrade.", "Firmware upgrade completed."})
        EXPECT_TRUE(Has(run.lines, line)) << line << "\n" << Joined(run.lines);
    // The step-4 title took the empty line the upload left.
    const auto step4 = std::find(run.lines.begin(), run.lines.end(), "Step 4 of 4: Running Firmware Upgrade");
    // The lines next to the title are read through this iterator, so it must not be the end.
    ASSERT_NE(step4, run.lines.end());
    EXPECT_EQ(*(step4 - 1), "Step 3 of 4: Uploading Firmware");
    EXPECT_EQ(*(step4 + 1), "");

    // The new image has replaced the old one on the card, with the full length of the packed file.
    EXPECT_EQ(setup.logger.ReadFile("/mnt/ide0/wft.cramfs"), std::string(3000, 'w') + "image");
    EXPECT_EQ(setup.logger.ReadFile("/mnt/ide0/bin/README"), "installer notes\n");
    EXPECT_FALSE(setup.logger.Exists("/mnt/ide0/wft.cramfs.old"));
    EXPECT_FALSE(setup.logger.Exists("/etc/current.md5"));
    // A successful upgrade writes no log file.
    EXPECT_FALSE(kvrtest::FileExists(setup.LogFile("kvrmanager.log")));
    // Nothing the upgrade put in the runtime folder is left there.
    EXPECT_TRUE(setup.runtime.Files().isEmpty());
    EXPECT_TRUE(setup.upgraded);
}

TEST(KVRMainFormFirmwareHelper, InstallerStatusAboveTwoFailsTheLastStep)
{
    UpgradeSetup setup;
    // One above the accepted range. The window reports 1 and not 3, because the shell's test
    // replaces the installer's status with its own.
    ASSERT_TRUE(setup.StartLogger(3));
    CKVRMainFormFirmwareHelper helper(setup.programFolder.path().toStdString());
    kvrtest::ScriptedPrompts prompts;
    const kvrtest::WindowRun run = setup.Upgrade(prompts, helper, "firmware_upgrade_failed.png");
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Last().Text.toStdString(), kInstallFailed);
    EXPECT_EQ(prompts.Last().Caption, "Firmware Upgrade");
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    // After a failure the window stays open for the user to read, with its close button enabled.
    EXPECT_FALSE(run.closedByItself);
    EXPECT_TRUE(run.closeEnabled);
    // The last four lines are taken from the end, so there must be at least four.
    ASSERT_GE(run.lines.size(), 4u);
    EXPECT_EQ(Lines(run.lines.end() - 4, run.lines.end()),
              Lines({"ERROR: Return value was 1 expected 0.", "ERROR: ssh failed.", "",
                     "Writing log to kvrmanager.log"}))
        << Joined(run.lines);
    // The log repeats the window line by line, including the line that announces it.
    EXPECT_EQ(kvrtest::ReadWhole(setup.LogFile("kvrmanager.log")), Joined(run.lines));
    EXPECT_FALSE(setup.upgraded);
}

// The limit leaves room for a slow key exchange on a loaded machine: each
// ssh step is silent while it connects.
TEST(KVRMainFormFirmwareHelper, SilenceLimitSparesOnlyTheInstaller)
{
    {
        UpgradeSetup setup;
        ASSERT_TRUE(setup.StartLogger(0));
        // The installer is silent for 7 against a limit of 5 and must still be allowed to finish.
        setup.logger.SetUpgrade(0, 7);
        CKVRMainFormFirmwareHelper helper(setup.programFolder.path().toStdString());
        helper.SetSilenceLimit(5);
        kvrtest::ScriptedPrompts prompts;
        const kvrtest::WindowRun run = setup.Upgrade(prompts, helper, "firmware_upgrade_silent.png");
        EXPECT_EQ(prompts.Last().Text, "Firmware upgrade successful.") << Joined(run.lines);
        EXPECT_TRUE(run.closedByItself);
    }
    {
        UpgradeSetup setup;
        ASSERT_TRUE(setup.StartLogger(0));
        // Here the ordinary commands are held back for 8, so the limit ends the first step. The
        // user gets the same text as for a logger that can't be reached.
        setup.logger.SetCommandDelay(8);
        CKVRMainFormFirmwareHelper helper(setup.programFolder.path().toStdString());
        helper.SetSilenceLimit(5);
        kvrtest::ScriptedPrompts prompts;
        const kvrtest::WindowRun run = setup.Upgrade(prompts, helper, "firmware_upgrade_timeout.png");
        EXPECT_EQ(prompts.Last().Text.toStdString(),
                  "Unable to connect to the KVR.\r\n\r\nPlease check your ethernet connection.");
        EXPECT_TRUE(Has(run.lines, "ERROR: Timed out while waiting for child.")) << Joined(run.lines);
        EXPECT_FALSE(Has(run.lines, "Step 2 of 4: Checking Memory Card"));
    }
}

TEST(KVRMainFormFirmwareHelper, WrongCardStopsBeforeAnyCopy)
{
    UpgradeSetup setup;
    ASSERT_TRUE(setup.StartLogger(0));
    // Replaces the model written by StartLogger, so the first step passes and the second one
    // fails.
    setup.logger.WriteFile("/proc/ide/hda/model", "OTHER MAKER 4GB\n");
    CKVRMainFormFirmwareHelper helper(setup.programFolder.path().toStdString());
    kvrtest::ScriptedPrompts prompts;
    const kvrtest::WindowRun run = setup.Upgrade(prompts, helper, "firmware_upgrade_card.png");
    EXPECT_EQ(prompts.Last().Text.toStdString(), kCardFailed);
    EXPECT_FALSE(Has(run.lines, "Step 3 of 4: Uploading Firmware"));
    EXPECT_FALSE(setup.logger.Exists("/tmp/firmware.zip"));
    // The old image is still there, so a refused card leaves the logger as it was.
    EXPECT_TRUE(setup.logger.Exists("/mnt/ide0/wft.cramfs.old"));
}

TEST(KVRMainFormFirmwareHelper, WrongHostKeyFailsTheFirstStep)
{
    UpgradeSetup setup;
    ASSERT_TRUE(setup.StartLogger(0));
    // Starts from the logger's working settings and changes only the host key, so the refusal
    // can't have another cause.
    CKvrSshSettings settings = setup.logger.Settings();
    settings.HostKey = "0x10001,0x80ff";
    WriteKvrSshSettings(settings);
    CKVRMainFormFirmwareHelper helper(setup.programFolder.path().toStdString());
    kvrtest::ScriptedPrompts prompts;
    const kvrtest::WindowRun run = setup.Upgrade(prompts, helper, "firmware_upgrade_host_key.png");
    EXPECT_EQ(prompts.Last().Text.toStdString(),
              "Unable to connect to the KVR.\r\n\r\nPlease check your ethernet connection.");
    // 255 is the status ssh itself returns when the connection fails, as opposed to the status of
    // a remote command.
    EXPECT_TRUE(Has(run.lines, "ERROR: Return value was 255 expected 0.")) << Joined(run.lines);
    EXPECT_FALSE(setup.logger.Exists("/tmp/firmware.zip"));
}

TEST(KVRMainFormFirmwareHelper, UnsoundPackageIsRefusedBeforeAsking)
{
    // The logger isn't started: the package has to be refused before any connection is tried.
    UpgradeSetup setup;
    CKVRMainFormFirmwareHelper helper(setup.programFolder.path().toStdString());
    // Each package ends in a proper version, so a readable version isn't enough to be accepted. An
    // entry with ../ would be unpacked outside the target folder, and a link could lead other
    // entries there.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"../x", kvrtest::WriteZip({{"../x", "1", false}}, "kvr_1.234")},
        {"symbolic link", kvrtest::WriteZip({{"l", "/etc", false, true}}, "kvr_1.234")},
        {"bytes after the comment", kvrtest::SoundPackage() + "kvr_1.234"},
    };
    for (const auto& [what, bytes] : cases) {
        WriteBytes(setup.package, bytes);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        kvrtest::ModalDialogDriver driver; // no window may come up
        helper.UpgradeFirmware(nullptr);
        EXPECT_EQ(prompts.Last().Text.toStdString(), "The file " + setup.package + " is not a valid upgrade package.")
            << what;
        EXPECT_EQ(prompts.Last().Caption, "Upgrade Device");
        // The one prompt is the refusal, so the confirmation was not asked.
        EXPECT_EQ(prompts.Asked().size(), 1u) << what;
    }
}

TEST(KVRMainFormFirmwareHelper, WithoutAPackageTheUserPicksOne)
{
    UpgradeSetup setup;
    // Removes the package the setup has written, which makes the helper ask for a file.
    std::remove(setup.package.c_str());
    const std::string chosen = setup.programFolder.filePath("picked.zip").toStdString();
    WriteBytes(chosen, kvrtest::SoundPackage());
    CKVRMainFormFirmwareHelper helper(setup.programFolder.path().toStdString());
    {
        // Cancel ends the command.
        kvrtest::ScriptedPrompts prompts;
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) {
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Find Upgrade File");
            EXPECT_EQ(dialog->nameFilters(), QStringList({"Upgrade Files (*.zip)"}));
            dialog->reject();
        });
        helper.UpgradeFirmware(nullptr);
        // Cancel is silent: no message follows and the upgrade isn't offered.
        EXPECT_TRUE(prompts.Asked().empty());
    }
    {
        // The chosen package is checked and confirmed; No ends the command.
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        kvrtest::ModalDialogDriver driver;
        driver.Then([&](QWidget& window) {
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            ASSERT_NE(dialog, nullptr);
            dialog->grab().save(kvrtest::ArtefactPath("find_upgrade_file.png"));
            // This is the object name inside Qt's own file dialog, so the test depends on that
            // dialog being used and not the platform's.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(chosen));
            // Queued, so the dialog accepts only after this callback has returned and not while
            // the driver is still using the window.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        helper.UpgradeFirmware(nullptr);
        // The only prompt is the confirmation, so the chosen package passed the check that comes
        // before it.
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text.toStdString(), kConfirm);
    }
}

TEST(KVRMainFormFirmwareHelper, OnlyOnAnIpConnection)
{
    UpgradeSetup setup;
    setup.connection.UseSerial();
    CKVRMainFormFirmwareHelper helper(setup.programFolder.path().toStdString());
    kvrtest::ScriptedPrompts prompts;
    kvrtest::WindowRun run;
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then(kvrtest::OutputWindowStep(run, "firmware_upgrade_not_ip.png"));
        // The confirmation comes before the connection is looked at, so Yes is needed to reach the
        // refusal in the window.
        prompts.Then(IDYES);
        helper.UpgradeFirmware(nullptr);
    }
    EXPECT_EQ(run.lines, Lines({"This operation can only be performed on an IP connection."}));
    EXPECT_TRUE(run.closeEnabled);
    EXPECT_EQ(prompts.Asked().size(), 1u);
    // The refusal comes before any step has run, and no log is written for it.
    EXPECT_FALSE(kvrtest::FileExists(setup.LogFile("kvrmanager.log")));
}

// Nobody watches: no package is asked for, and a failed step leaves no
// window open; the reasons go to the error reporter.
TEST(KVRMainFormFirmwareHelper, UnattendedUpgradeWaitsForNobody)
{
    UpgradeSetup setup;
    CKVRMainFormFirmwareHelper helper(setup.programFolder.path().toStdString());
    // Declared after the setup, so it is destroyed first and the reporter is reset while the setup
    // still exists.
    QuietComms quiet;
    {
        std::remove(setup.package.c_str());
        kvrtest::ScriptedPrompts prompts;
        kvrtest::ModalDialogDriver driver; // no file dialog may come up
        EXPECT_FALSE(helper.UpgradeFirmware(nullptr));
        EXPECT_TRUE(prompts.Asked().empty());
        // Exactly one message, naming the full path, since nobody sees a dialog that would explain
        // the failure.
        ASSERT_EQ(QuietComms::Messages().size(), 1u);
        EXPECT_EQ(QuietComms::Messages().front(), "Cannot find the file " + setup.package
                                                       + ". This file is required to upgrade the KVR.");
    }
    {
        // No host key configured: the session cannot open, the window closes.
        setup.connection.UseIp();
        WriteBytes(setup.package, kvrtest::SoundPackage());
        CKvrSshSettings settings = ReadKvrSshSettings();
        // Only the key is emptied; the other settings stay as they were read, so the reported
        // reason must be the missing key.
        settings.HostKey.clear();
        WriteKvrSshSettings(settings);
        // The list still holds the message from the block above.
        QuietComms::Messages().clear();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        kvrtest::ModalWatchdog watchdog;
        EXPECT_FALSE(helper.UpgradeFirmware(nullptr));
        // Shows that the window closed without help; a failed step in an attended run would have
        // left it open.
        EXPECT_FALSE(watchdog.Fired());
        EXPECT_TRUE(Has(QuietComms::Messages(), "The logger's SSH host key is not configured."))
            << Joined(QuietComms::Messages());
    }
}

} // namespace
