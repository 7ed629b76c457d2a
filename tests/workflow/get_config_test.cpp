#include "tests/workflow/workflow_test_support.h"

#include "config/document/config_image.h"
#include "config/file/device_config_filer.h"
#include "device/hardware_types.h"
#include "workflow/config_send_recv.h"
#include "foundation/crc.h"
#include "foundation/prompt.h"
#include "platform/registry.h"
#include "tests/logging/logged_data_logger.h"
#include "tests/workflow/transfer_test_support.h"

#include <QDir>

namespace {

using namespace workflowtest;
using transfertest::Bytes;
using transfertest::ConnectedLogger;
using transfertest::StoreSwapped;
using transfertest::StoredDisplayMode;
using transfertest::kImageSize;

// The main window's Get Configuration and beacon reset against the
// simulated logger as the current connection.
class GetConfig : public WorkflowFixture {
protected:
    GetConfig()
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteInteger(QStringLiteral("ConfigConfirmOptions"), 0);
        NewBlank();
        Old = Helper->GetDeviceConfig();
    }

    // The logger holds a configuration named name whose image is marked,
    // without a customisation block.
    void LoggerHolds(const std::string& name, std::uint8_t marker)
    {
        KvrDocument source;
        source.WriteImage().SetByte(kMarkerOffset, marker);
        source.WriteImage().Edit([&](std::span<std::uint8_t> image) {
            std::copy(name.begin(), name.end(), image.data() + config_image::kNameOffset);
        });
        source.UpdateImageCrc();
        StoreSwapped(Connected.logger, 0, Bytes(source.GetImage(), source.GetImage() + kImageSize));
    }
    // A get looks for the logger's configuration on disk, and the logger holds
    // that of the file title.K17 of the personal folder, written marked; the
    // file's name.
    std::string LoggerHoldsAFileOnDisk(const std::string& title, std::uint8_t marker)
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteInteger(QStringLiteral("ConfigConfirmOptions"), 1);
        const std::string file = In(Personal, title + ".K17");
        WriteConfigFile(file, marker);
        KvrDocument saved;
        EXPECT_TRUE(saved.GetFiler()->Load(file));
        StoreSwapped(Connected.logger, 0, Bytes(saved.GetImage(), saved.GetImage() + kImageSize));
        return file;
    }

    ConnectedLogger Connected;
    CDeviceConfig* Old = nullptr;
};

} // namespace

TEST_F(GetConfig, TheConfigurationReadBecomesCurrentAndUnsaved)
{
    LoggerHolds("Spa", 0x61);
    Bytes& passwords = Connected.logger.Area(MemoryArea::FunctionPasswords);
    std::fill(passwords.begin(), passwords.end(), 0);
    passwords[1] = 0x42;
    // Work done in the unnamed configuration: it is offered for saving; discard it.
    Helper->SetModified(true);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO).Then(IDOK);
    const int refreshes = View.StateRefreshes;
    Helper->GetConfiguration();

    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Asked()[0].Text,
              "The currently loaded configuration has not been saved to a file.\n"
              "Before you can get the configuration from the KVR you must choose to save the configuration to a "
              "file or to discard the configuration.");
    EXPECT_EQ(prompts.Asked()[0].ButtonTexts[1], "&Discard");
    EXPECT_EQ(prompts.Asked()[1].Caption, "New configuration retrieved");
    EXPECT_EQ(prompts.Asked()[1].Text,
              "A configuration with the name 'Spa' has been retrieved from the KVR.\n"
              "There is no file on disk matching this configuration.\n\n"
              "The configuration retrieved from the KVR has been loaded as the current file.");
    // The password table came from the logger, swapped back.
    ASSERT_EQ(Shell.PasswordTables.size(), 1u);
    EXPECT_EQ(Shell.PasswordTables[0][0], 0x42);
    EXPECT_EQ(Shell.ProgressOperations, std::vector<std::string>{"Connecting..."});

    ASSERT_NE(Helper->GetDeviceConfig(), nullptr);
    EXPECT_NE(Helper->GetDeviceConfig(), Old);
    EXPECT_EQ(Marker(Helper->GetDeviceConfig()), 0x61);
    EXPECT_TRUE(Helper->IsModified());
    EXPECT_EQ(Helper->GetCurrentFileName(), In(Personal, "Spa.K17"));
    EXPECT_EQ(View.Caption, "Quarn KVR Manager - Spa");
    EXPECT_EQ(View.StateRefreshes, refreshes + 1);
}

TEST_F(GetConfig, ANameTakenOnDiskLoadsTheConfigurationUnnamed)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        const std::string name = hidden ? ".Spa" : "Spa";
        WriteConfigFile(In(Personal, name + ".K17"), 0x01);
        LoggerHolds(name, 0x62);
        kvrtest::ScriptedPrompts prompts;
        if (Helper->HasUnnamedConfiguration() && Helper->IsModified())
            prompts.Then(IDNO);
        prompts.Then(IDOK);
        Helper->GetConfiguration();
        ASSERT_FALSE(prompts.Asked().empty());
        EXPECT_EQ(prompts.Last().Caption, "File on disk has changed");
        EXPECT_EQ(prompts.Last().Text,
                  QString::fromStdString("The configuration retrieved from the KVR '" + name
                                         + "' has the same name as a " + (hidden ? "hidden " : "")
                                         + "file on disk but the contents do not match.\n\n"
                                           "The configuration retrieved from the KVR has been loaded as an unnamed "
                                           "file."));
        EXPECT_EQ(Marker(Helper->GetDeviceConfig()), 0x62);
        EXPECT_TRUE(Helper->HasUnnamedConfiguration());
        EXPECT_TRUE(Helper->IsModified());
    }
}

// A new logger holds a configuration that was never given a name: it is
// said so, and the configuration is unnamed, not one named by an extension.
TEST_F(GetConfig, AConfigurationWithoutANameIsLoadedUnnamed)
{
    LoggerHolds("", 0x66);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Helper->GetConfiguration();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, "New configuration retrieved");
    EXPECT_EQ(prompts.Last().Text, "A configuration without a name has been retrieved from the KVR.\n\n"
                                   "The configuration retrieved from the KVR has been loaded as an unnamed file.");
    EXPECT_EQ(Marker(Helper->GetDeviceConfig()), 0x66);
    EXPECT_TRUE(Helper->HasUnnamedConfiguration());
    EXPECT_TRUE(Helper->IsModified());
    EXPECT_EQ(View.Caption, "Quarn KVR Manager - Untitled");
}

TEST_F(GetConfig, DecliningTheDetailsKeepsTheOldConfiguration)
{
    LoggerHolds("Spa", 0x63);
    Shell.ConfirmDetails = true;
    Shell.DetailsConfirmed = false;
    kvrtest::ScriptedPrompts prompts;
    // The blank configuration nobody changed goes without a question.
    prompts.Then(IDOK);
    Helper->GetConfiguration();
    EXPECT_EQ(Shell.DetailsForms, 1);
    EXPECT_EQ(Helper->GetDeviceConfig(), Old);
    EXPECT_TRUE(Helper->HasUnnamedConfiguration());
    EXPECT_FALSE(Helper->IsModified());
}

TEST_F(GetConfig, CancelOrARefusedPasswordLeavesEverythingAsItWas)
{
    LoggerHolds("Spa", 0x64);
    Helper->SetModified(true);
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDCANCEL);
        Helper->GetConfiguration();
        EXPECT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(Connected.usb.Opens, 0);
    }
    Shell.PasswordAccepted = false;
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        Helper->GetConfiguration();
        EXPECT_EQ(prompts.Asked().size(), 1u);
    }
    EXPECT_EQ(Shell.PasswordTables.size(), 1u);
    EXPECT_TRUE(Shell.ProgressOperations.empty());
    EXPECT_EQ(Helper->GetDeviceConfig(), Old);
}

TEST_F(GetConfig, TheBeaconResetClearsExactlyTheBeaconBytes)
{
    simlogger::SimLogger& logger = Connected.logger;
    std::map<int, Bytes> before;
    for (int area = 0; area < 64; ++area)
        before[area] = logger.Area(area);
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        Helper->ResetPushButtonBeacons();
        EXPECT_EQ(Connected.usb.Opens, 0);
    }
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES).Then(IDOK);
    Helper->ResetPushButtonBeacons();
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Asked()[0].Text, "Are you sure you want to reset all push-button beacon coordinates in the dash ?");
    EXPECT_EQ(prompts.Asked()[0].Caption, "Reset Push-Button Beacons");
    EXPECT_EQ(prompts.Asked()[0].Flags, unsigned{MB_YESNO | MB_ICONWARNING});
    EXPECT_EQ(prompts.Asked()[1].Text, "All push-button beacon coordinates in the dash have been reset.");
    EXPECT_EQ(prompts.Asked()[1].Caption, "Reset Push-Button Beacons");
    EXPECT_EQ(prompts.Asked()[1].Flags, unsigned{MB_OK | MB_ICONINFORMATION});

    std::fill(before[MemoryArea::Records].begin() + kBeaconOffset,
              before[MemoryArea::Records].begin() + kBeaconOffset + kBeaconSize, 0);
    for (int area = 0; area < 64; ++area)
        EXPECT_EQ(logger.Area(area), before[area]) << "area " << area;
}

TEST_F(GetConfig, AnIdenticalFileOnDiskBecomesCurrentUnmodified)
{
    const std::string file = LoggerHoldsAFileOnDisk("Monza", 0x65);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Helper->GetConfiguration();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, "Matching configuration file found on disk");
    EXPECT_EQ(prompts.Last().Text, "A configuration with the name 'Monza' exists on disk.\n"
                                   "This configuration file exactly matches the configuration in the KVR.\n\n"
                                   "'Monza' has been loaded from the file on disk.");
    EXPECT_EQ(Marker(Helper->GetDeviceConfig()), 0x65);
    EXPECT_FALSE(Helper->IsModified());
    EXPECT_EQ(Helper->GetCurrentFileName(), file);
}

// Whether the logger's configuration is found in its file on disk or read
// from the logger, it waits for the details to be confirmed: confirmed, it
// becomes current with its name and modified state; declined, the one
// before stays as it was.
TEST_F(GetConfig, EveryGetWaitsForTheDetailsAndDecliningKeepsTheOldConfiguration)
{
    Shell.ConfirmDetails = true;
    const struct {
        bool onDisk;
        bool confirmed;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    int forms = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.onDisk ? "on disk" : "read") + (c.confirmed ? ", confirmed" : ", declined"));
        CDeviceConfig* before = Helper->GetDeviceConfig();
        const std::string nameBefore = Helper->GetCurrentFileName();
        const bool modifiedBefore = Helper->IsModified();
        std::string file = In(Personal, "Spa.K17");
        if (c.onDisk)
            file = LoggerHoldsAFileOnDisk("Monza", 0x65);
        else
            LoggerHolds("Spa", 0x63);
        Shell.DetailsConfirmed = c.confirmed;
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Helper->GetConfiguration();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Caption,
                  c.onDisk ? "Matching configuration file found on disk" : "New configuration retrieved");
        EXPECT_EQ(Shell.DetailsForms, ++forms);
        if (!c.confirmed) {
            EXPECT_EQ(Helper->GetDeviceConfig(), before);
            EXPECT_EQ(Helper->GetCurrentFileName(), nameBefore);
            EXPECT_EQ(Helper->IsModified(), modifiedBefore);
            continue;
        }
        ASSERT_NE(Helper->GetDeviceConfig(), before);
        EXPECT_EQ(Marker(Helper->GetDeviceConfig()), c.onDisk ? 0x65 : 0x63);
        EXPECT_EQ(Helper->GetCurrentFileName(), file);
        EXPECT_EQ(Helper->IsModified(), !c.onDisk) << "only a configuration read from the logger is unsaved work";
    }
}

// Reading the logger's configuration finds its file on disk and loads it:
// the display-module mode that file was saved with (it names an RQV3 an R480
// in every message) comes with it only when the file becomes current, not
// when Simulate or an online window reads the logger for itself.
TEST_F(GetConfig, AMatchingFileBringsItsDisplayModeOnlyWhenItBecomesCurrent)
{
    const bool before = DisplayModuleMode;
    DisplayModuleMode = false;
    const std::string file = LoggerHoldsAFileOnDisk("Monza", 0x65);

    DisplayModuleMode = true;
    {
        KvrDocument read;
        CxQVDeviceConfigSendRecv reader(&read);
        EXPECT_NE(reader.GetConfiguration(nullptr, nullptr) & kConfigFromMatchingFile, 0);
        EXPECT_EQ(reader.LoadedDisplayModuleMode(), std::optional<bool>(false));
        EXPECT_TRUE(DisplayModuleMode) << "a read for a window changed the current configuration's mode";
        EXPECT_STREQ(GetHardwareTypeName(3), "R480");
    }
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Helper->GetConfiguration();
    EXPECT_EQ(prompts.Last().Caption, "Matching configuration file found on disk");
    EXPECT_EQ(Helper->GetCurrentFileName(), file);
    EXPECT_FALSE(DisplayModuleMode) << "the file made current brings its own mode";
    EXPECT_STREQ(GetHardwareTypeName(3), "RQV3");
    DisplayModuleMode = before;
}

// The logger's configuration read from its memory brings the display-module
// mode its customisation block carries only when it becomes current: a read
// for a window and a Get whose details are declined leave the process's
// mode; a Get confirmed takes it, and from then on the configuration's
// blocks carry the process's mode, as a change in Connections leaves it.
TEST_F(GetConfig, ALoggersConfigurationBringsItsDisplayModeOnlyWhenItBecomesCurrent)
{
    const bool before = DisplayModuleMode;
    for (const bool loggerMode : {false, true}) {
        SCOPED_TRACE(loggerMode);
        DisplayModuleMode = loggerMode;
        {
            KvrDocument sent;
            loggedtest::StoreLoggingConfiguration(Connected.logger, sent, Connected.logger.Options().serial);
        }
        DisplayModuleMode = !loggerMode;
        {
            KvrDocument read;
            CxQVDeviceConfigSendRecv reader(&read);
            EXPECT_EQ(reader.GetConfiguration(nullptr, nullptr), kConfigFromDevice);
            EXPECT_EQ(reader.LoadedDisplayModuleMode(), std::optional<bool>(loggerMode));
            EXPECT_EQ(DisplayModuleMode, !loggerMode) << "a read for a window changed the current configuration's mode";
            EXPECT_EQ(StoredDisplayMode(read.GetFiler()->BuildCustomisationBlock()), std::optional<bool>(loggerMode))
                << "the configuration read keeps the logger's mode";
        }

        // A blank configuration is current; the last round's is discarded.
        kvrtest::ScriptedPrompts prompts;
        if (Helper->IsModified())
            prompts.Then(IDNO);
        NewBlank();
        // Each Get says the configuration has no name.
        prompts.Then(IDOK).Then(IDOK);
        Shell.ConfirmDetails = true;
        Shell.DetailsConfirmed = false;
        CDeviceConfig* const current = Helper->GetDeviceConfig();
        Helper->GetConfiguration();
        EXPECT_EQ(Helper->GetDeviceConfig(), current);
        EXPECT_EQ(DisplayModuleMode, !loggerMode) << "a declined Get changed the current configuration's mode";

        Shell.DetailsConfirmed = true;
        Helper->GetConfiguration();
        ASSERT_NE(Helper->GetDeviceConfig(), current);
        EXPECT_EQ(DisplayModuleMode, loggerMode) << "the configuration made current brings its own mode";
        DisplayModuleMode = !loggerMode;
        EXPECT_EQ(StoredDisplayMode(Helper->GetDeviceConfig()->GetFiler()->BuildCustomisationBlock()),
                  std::optional<bool>(!loggerMode));
    }
    DisplayModuleMode = before;
}
