/*
 * Exercises the display module's firmware options window and a whole update that passes through
 * it. The window test shows the real form and measures its layout. The end-to-end test builds a
 * simulated logger with a display module attached, writes a package file to disk and lets a slave
 * sender compare versions and update. Because the update opens the options window by itself, a
 * dialog seam answers in its place. Registry hives, display mode, firmware services and the
 * package file are state outside the test's own objects, so the test sets them up first and puts
 * them back at the end.
 */
#include "display/windows/form_hex_upgrade.h"

#include "app/dialogs/dialog_seam.h"
#include "display/display_module_firmware_services.h"
#include "comms/command_words.h"
#include "config/document/config_image.h"
#include "device/hardware_types.h"
#include "display/display_module_scripts.h"
#include "foundation/device_family.h"
#include "foundation/file_utils.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "tests/display/display_module_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/workflow/fake_firmware_loaders.h"
#include "workflow/slave_config_senders.h"
#include "workflow/slave_records.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLockFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A child widget counts as visible only once its window is shown, so the form is shown and waited
// for before any visibility check. Without that, the checks for hidden parts would pass for the
// wrong reason.
TEST(FormHexUpgrade, ShowsOnlyThePanelStudioChoice)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    TFormHexUpgrade form(&owner);
    form.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isVisible(); }));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Update Display Module Firmware"));
    EXPECT_TRUE(form.GroupBoxRSSConfig->isVisible());
    EXPECT_EQ(form.GroupBoxRSSConfig->y(), 8);
    EXPECT_EQ(form.GroupBoxRSSConfig->title(), QStringLiteral("Panel Studio Configuration"));
    EXPECT_EQ(form.LabelRSSConfig1->text(),
              QStringLiteral("The following option preserves any Panel Studio configuration already in the "
                             "device, or switches to"));
    EXPECT_EQ(form.LabelRSSConfig2->text(), QStringLiteral("using a static display."));
    EXPECT_FALSE(form.GroupBox2->isVisible());
    EXPECT_FALSE(form.GroupBoxAutoUpgrade->isVisible());
    EXPECT_FALSE(form.ButtonCancel->isVisible());
    EXPECT_TRUE(form.ButtonOK->isVisible());
    EXPECT_EQ(form.ButtonOK->text(), QStringLiteral("&Update"));
    EXPECT_EQ(form.ButtonOK->x(), 463);
    EXPECT_TRUE(form.ButtonOK->isDefault());
    EXPECT_EQ(form.CheckBoxPreserveRSSConfig->text(), QStringLiteral("Preserve Panel Studio configuration"));
    EXPECT_TRUE(form.CheckBoxPreserveRSSConfig->isChecked());
    // The group box starts at 8, so the extra 16 is a margin of 8 above it and 8 between it and
    // the panel.
    EXPECT_EQ(form.height(), form.GroupBoxRSSConfig->height() + form.Panel1->height() + 16);
    // Nothing cut off: the labels' texts fit their width, the button its panel.
    for (QLabel* label : {form.LabelRSSConfig1, form.LabelRSSConfig2})
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    EXPECT_LE(form.ButtonOK->geometry().right(), form.Panel1->width());
    EXPECT_LE(form.Panel1->geometry().bottom(), form.height());
    // Centred on its owner.
    EXPECT_LE(std::abs(form.frameGeometry().center().x() - owner.frameGeometry().center().x()), 2);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("update-display-module-firmware.png"))));

    // The click goes through the button's real handler, so this covers the way the window closes
    // as well as its look.
    form.ButtonOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Answers the options window in its place: OK with the choice given.
class OptionsAnswer : public IDialogSeam {
public:
    // Installs itself on construction and remembers the seam it displaced, which the destructor
    // puts back. Nested answers must therefore end in reverse order, as locals do.
    explicit OptionsAnswer(bool preserve) : m_preserve(preserve), m_previous(SetDialogSeam(this)) {}
    ~OptionsAnswer() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        // The caption is recorded before the type is checked, so a dialog that was not expected
        // still shows up in Captions, besides being rejected.
        Captions.push_back(dialog.windowTitle());
        auto* form = dynamic_cast<TFormHexUpgrade*>(&dialog);
        if (!form)
            return QDialog::Rejected;
        // The box is set directly and the dialog never runs its own loop; the caller then reads
        // the box as if a user had changed it.
        form->CheckBoxPreserveRSSConfig->setChecked(m_preserve);
        return QDialog::Accepted;
    }
    QStringList Captions;

private:
    bool m_preserve;
    IDialogSeam* m_previous;
};

// Builds a slave slot that is zero except for its type, serial number and bus. Each value is
// narrowed to 16 bits, so a serial number above 32767 would be stored as a negative one.
std::vector<std::uint8_t> SlotBytes(int hardwareType, int bus, int serial)
{
    std::vector<std::uint8_t> bytes(slave_block::kSlotBytes, 0);
    WriteImageInt16(bytes.data(), slave_block::kSlotHardwareType, static_cast<std::int16_t>(hardwareType));
    WriteImageInt16(bytes.data(), slave_block::kSlotSerialNumber, static_cast<std::int16_t>(serial));
    WriteImageInt16(bytes.data(), slave_block::kSlotCanBus, static_cast<std::int16_t>(bus));
    return bytes;
}

// The display logger's slave sender, as a send uses it once the user has
// answered Yes to updating an R480 whose display module is older than the
// package: the logger's own loader is the test's, the display module's
// update is the real one.
TEST(DisplayModuleEndToEnd, SlaveSenderUpdatesTheModuleOfAnOlderR480)
{
    // The folder is declared before the scope that uses its two database files, so the scope ends
    // first and the folder is removed after it.
    QTemporaryDir hives;
    CScopedRegistryHives scope({hives.filePath("user.db"), hives.filePath("machine.db")});
    {
        CMachineHiveWriter reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(AnsiToUnicode(GetAppKeyPath()), true));
        // This is the package's version as the update reads it: "2.20" counts as 220 in the
        // comparison with the module below.
        reg.WriteString(QStringLiteral("Display Module Version"), QStringLiteral("2.20"));
    }
    const QString packagePath = QString::fromStdString(AppendPathName(GetApplicationDirectory(), "dm.bin"));
    // The package lies in the application directory, which other test processes may share. The
    // lock is a file of its own, so the package can be written and removed while the lock is held,
    // and it is waited for up to 60 seconds.
    QLockFile lock(packagePath + ".lock");
    ASSERT_TRUE(lock.tryLock(60000));
    const dmtest::Bytes package = dmtest::FixturePackage();
    dmtest::WriteBytes(packagePath, package);

    const bool savedMode = DisplayModuleMode;
    DisplayModuleMode = true;
    {
        dmtest::ConnectedModule m;
        simlogger::SimCanDevice r480 = simlogger::SimXqvSlave(1, 1234, 35);
        simlogger::SetDeviceWord(r480, MemoryArea::ConfigVersion, 0,
                                 static_cast<std::uint16_t>(GetDeviceFamilyInfo(3)->ConfigVersion * 10));
        // The index is kept so that the checks after the update read the device as the logger
        // holds it.
        const int r480Index = m.connected.logger.AddCanDevice(r480);
        workflowtest::InstalledLoaders loaders;
        loaders.Loader.FileVersion = "5.9";
        InstallDisplayModuleFirmwareUpdate();
        // False unticks the preserve box, and this choice is what selects
        // DisplayModuleInstallationScript(false) further down.
        OptionsAnswer options(false);
        kvrtest::ScriptedPrompts prompts;

        // Type 3, bus 1 and serial number 1234 match the simulated R480 above, and the discovery
        // message repeats the serial number. The bytes are declared before the sender that is
        // given a pointer to them, so they outlive it.
        std::vector<std::uint8_t> slot = SlotBytes(3, 1, 1234);
        CGEXNETR480ConfigSender sender(GetHardwareInfo(3), slot.data());
        sender.SetName("R480 1234");
        sender.SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(35, 1234, 1, 1, 0x280, 0x200, 0));
        dmtest::StageRecorder progress;
        sender.SetProgress(&progress);

        // Module 210 against package 220: older.
        EXPECT_EQ(sender.GetFirmwareState(), IFirmwareUpgrader::kOlderThanFile);
        std::string reason;
        EXPECT_EQ(sender.UpgradeDeviceFirmware(&reason), IFirmwareUpgrader::kUpdated) << reason;

        // Exactly one entry: the options window was opened once and no other dialog came up.
        EXPECT_EQ(options.Captions, QStringList{QStringLiteral("Update Display Module Firmware")});
        EXPECT_EQ(progress.Title, "Updating Device Firmware");
        EXPECT_EQ(progress.Texts().back(), "Done");
        EXPECT_EQ(m.module->package, package);
        // Stops here on a wrong count, since the next two lines index the list. The order matters:
        // preparation first, then installation.
        ASSERT_EQ(m.Scripts().size(), 2u);
        EXPECT_EQ(m.Scripts()[0], DisplayModulePreparationScript());
        EXPECT_EQ(m.Scripts()[1], DisplayModuleInstallationScript(false));
        EXPECT_EQ(m.module->commandWords.back(), DisplayModuleControl::Restart);
        // The logger held its display during the update and let go after.
        const auto& control = m.connected.logger.CanDevice(r480Index).areas[MemoryArea::Control];
        // Guards the reads of words 52 and 53, which need at least 54 words.
        ASSERT_GE(control.size(), 54u);
        EXPECT_EQ(control[52], 0);
        EXPECT_EQ(control[53], 0);
        // Ordinary prompts go to a separate recorder, so this shows that nothing was asked beyond
        // the options window.
        EXPECT_TRUE(prompts.Asked().empty());
        // The services are global; cleared here so that later tests in the process do not find
        // them installed.
        SetDisplayModuleFirmwareServices(nullptr);
    }
    DisplayModuleMode = savedMode;
    // Removed while the lock is still held, so that a package written by another process is not
    // deleted.
    QFile::remove(packagePath);
}

} // namespace
