// The main window over the real configuration helper: File > New, Save As,
// Open, the recent files and the close query.
#include "app/shell/app_config_workflow_shell.h"
#include "app/controls/status_bar.h"
#include "app/files/file_manager.h"
#include "app/dialogs/new_config.h"
#include "app/dialogs/progress_multi.h"
#include "config/document/config_image.h"
#include "config/file/device_config_filer.h"
#include "conversion/converter_chains.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "tests/comms/discovery_test_support.h"
#include "tests/simlogger/sim_peripherals.h"
#include "tests/workflow/fake_firmware_loaders.h"
#include "tests/workflow/send_test_support.h"
#include "workflow/slave_records.h"
#include "channels/dictionary/filer_messages.h"
#include "details/detail_confirm_options.h"
#include "details/event_details.h"
#include "details/windows/event_details_windows.h"
#include "details/windows/form_details.h"
#include "foundation/prompt.h"
#include "tests/app/shell/form_main_test_support.h"
#include "tests/support/modal_watchdog.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/workflow/transfer_test_support.h"
#include "workflow/kvr_main_form_device_config_helper.h"
#include "platform/registry.h"
#include "foundation/registry_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QMenu>
#include <QTreeWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>

namespace {

using namespace formmaintest;

// The shell as it ships, but for the channel file options: they are read
// once per process, and another test reads them first.
class WorkflowShell : public CAppConfigWorkflowShell {
public:
    bool MergeChannelsOnSave() override { return false; }
};

// The product as it ships, with the workflow's own helper over the shell.
class WorkflowProduct : public FakeProduct {
public:
    using FakeProduct::FakeProduct;
    std::unique_ptr<CMainFormDeviceConfigHelper> CreateDeviceConfigHelper(TFormMain& mainForm,
                                                                          IMainFormFirmwareHelper* firmware) override
    {
        auto helper = std::make_unique<CKVRMainFormDeviceConfigHelper>(mainForm, firmware, Shell);
        Helper = helper.get();
        return helper;
    }
    WorkflowShell Shell;
    CKVRMainFormDeviceConfigHelper* Helper = nullptr;
};

// Answers the file windows with the next scripted name and the new
// configuration window with a blank configuration; runs every other window.
class FileWindows : public IDialogSeam {
public:
    FileWindows() : m_previous(SetDialogSeam(this)) {}
    ~FileWindows() override
    {
        SetDialogSeam(m_previous);
        EXPECT_TRUE(Names.empty()) << "a scripted file window never came up";
    }
    int Exec(QDialog& dialog) override
    {
        Shown.push_back(dialog.metaObject()->className());
        if (qobject_cast<TFormNewConfig*>(&dialog))
            return QDialog::Accepted;
        if (auto* files = qobject_cast<TFormFileManager*>(&dialog)) {
            if (Names.empty()) {
                ADD_FAILURE() << "Unexpected file window";
                return QDialog::Rejected;
            }
            files->FileName = Names.front();
            Names.pop_front();
            return QDialog::Accepted;
        }
        if (Other)
            return Other(dialog);
        return dialog.exec();
    }

    // Answers the other windows when set.
    std::function<int(QDialog&)> Other;

    std::deque<std::string> Names;
    std::vector<std::string> Shown;

private:
    IDialogSeam* m_previous;
};

bool AlwaysQuiet()
{
    return true;
}

void DropMessage(const QString&) {}

// The details confirmation as the workflow meets it: answers as told and
// keeps the parts each confirmation showed.
class ScriptedConfirmations : public IEventDetails {
public:
    ScriptedConfirmations() : m_previous(SetEventDetails(this)) {}
    ~ScriptedConfirmations() override { SetEventDetails(m_previous); }
    bool EditVehicle(QWidget*, CVehicle&) override { return false; }
    bool EditVenue(QWidget*, CVenue&) override { return false; }
    void ShowDetails(QWidget*, int) override {}
    bool EditGpsCoordinates(QWidget*, std::int16_t, CVenue&) override { return false; }
    bool ConfirmDetails(QWidget*, int detailsMask, const ConfirmTexts&) override
    {
        Masks.push_back(detailsMask);
        return Answer;
    }

    bool Answer = true;
    std::vector<int> Masks;

private:
    IEventDetails* m_previous;
};

class MainWindowWorkflow : public MainFormFixture {
protected:
    MainWindowWorkflow() : Workflow(Log)
    {
        Wiring.Product = &Workflow;
        SetFilerQuietMode(&AlwaysQuiet, &DropMessage);
        Folders.Set(KvrConfigFilesDir, Personal.path().toStdString());
        Folders.Set(KvrConfigSaveBackupsDir, Backups.path().toStdString());
        Folders.Set(ConfigurationTemplatesDir, Templates.path().toStdString());
        Folders.Set(UserChannelFilesDir, UserChannels.path().toStdString());
    }
    ~MainWindowWorkflow() override
    {
        Form.reset();
        SetFilerQuietMode(nullptr, nullptr);
    }

    std::string InPersonal(const std::string& name) const
    {
        return QDir(Personal.path()).filePath(QString::fromStdString(name)).toStdString();
    }
    QStringList HistoryItems() const
    {
        QStringList texts;
        const QList<QAction*> items = Form->SubMenuFile->actions();
        for (qsizetype i = items.indexOf(Form->MenuItemStartHistoryBar) + 1;
             i < items.indexOf(Form->MenuItemEndHistoryBar); ++i)
            texts << items[i]->text();
        return texts;
    }

    QTemporaryDir Personal, Backups, Templates, UserChannels;
    kvrtest::ScopedNamedDirectories Folders;
    WorkflowProduct Workflow;
    FileWindows Files;
    ScriptedConfirmations Confirmations;
};

TEST_F(MainWindowWorkflow, NewSaveAsAndOpenThroughTheFileMenu)
{
    TFormMain& form = Create();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager"));
    EXPECT_FALSE(form.MenuItemFileSave->isEnabled());

    form.MenuItemFileNewClick();
    ASSERT_NE(form.GetDeviceConfig(), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Untitled"));
    EXPECT_TRUE(form.MenuItemFileSave->isEnabled());

    const std::string first = InPersonal("Silverstone.K17");
    Files.Names.push_back(first);
    form.MenuItemFileSaveAsClick();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(first)));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Silverstone"));

    // A second file, then back to the first through Open.
    const std::string second = InPersonal("Spa.K17");
    Files.Names.push_back(second);
    form.MenuItemFileSaveAsClick();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Spa"));
    EXPECT_EQ(HistoryItems(), QStringList{QStringLiteral("&1 Silverstone")});

    // Unsaved changes show as a mark behind the caption until they are saved;
    // messages keep the caption without it.
    Workflow.Helper->SetModified(true);
    form.RefreshState();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Spa *"));
    EXPECT_EQ(form.GetCaption(), QStringLiteral("Quarn KVR Manager - Spa"));
    form.MenuItemFileSaveClick();
    EXPECT_FALSE(Workflow.Helper->IsModified());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Spa"));

    Files.Names.push_back(first);
    form.MenuItemFileOpenClick();
    EXPECT_EQ(Workflow.Helper->GetCurrentFileName(), first);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Silverstone"));
    EXPECT_EQ(HistoryItems(), QStringList{QStringLiteral("&1 Spa")});
    EXPECT_EQ(Files.Shown, (std::vector<std::string>{"TFormNewConfig", "CQrnSaveDialog", "CQrnSaveDialog",
                                                      "CQrnOpenDialog"}));
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("main_window_configuration_open.png"))));
}

TEST_F(MainWindowWorkflow, CloseOfAModifiedConfigurationAsksAndCancelKeepsTheWindow)
{
    TFormMain& form = Create();
    const std::string fileName = InPersonal("Monza.K17");
    form.MenuItemFileNewClick();
    Files.Names.push_back(fileName);
    form.MenuItemFileSaveAsClick();
    ASSERT_EQ(Workflow.Helper->GetCurrentFileName(), fileName);
    // As the channel options window marks it.
    form.DeviceConfigHelper->SetModified(true);

    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDCANCEL);
        EXPECT_FALSE(form.FormCloseQuery());
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("Changes have been made to the currently loaded configuration.\n"
                                                      "Do you want to save the changes ?"));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Quarn KVR Manager - Monza"));
    }
    EXPECT_NE(form.GetDeviceConfig(), nullptr);
    EXPECT_TRUE(Workflow.Helper->IsModified());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Monza *"));

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    EXPECT_TRUE(form.FormCloseQuery());
    // Closing leaves the file at the top of the recent files.
    EXPECT_EQ(Workflow.Helper->GetHistory()->GetNames().front(), fileName);
}

// The title follows the work a setup window does, as it closes: a window
// that changed the configuration marks it, one that changed nothing does not,
// and saving takes the mark away.
TEST_F(MainWindowWorkflow, TheTitleMarksChangesMadeInTheSetupWindows)
{
    TFormMain& form = Create();
    form.MenuItemFileNewClick();
    Files.Names.push_back(InPersonal("Imola.K17"));
    form.MenuItemFileSaveAsClick();
    ASSERT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Imola"));

    auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    const auto addDevice = [&] {
        IQuarnDevice* root = form.GetDeviceConfig()->GetRootDevice();
        IQuarnDevice* display = factory.CreateSlaveDevice(3, root);
        display->SetCanBus(1);
        InterfaceOf<ISlaveDevicesMgr>(root)->AddSlave(display);
    };
    struct Case {
        const char* Name;
        std::function<void()> Work;
        QString Title;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, QStringLiteral("Quarn KVR Manager - Imola")},
        {"a device added", addDevice, QStringLiteral("Quarn KVR Manager - Imola *")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Files.Other = [&](QDialog&) {
            c.Work();
            return QDialog::Accepted;
        };
        QDialog window;
        form.DeviceConfigHelper->RunSetupForm(&window, false);
        Files.Other = nullptr;
        EXPECT_EQ(form.windowTitle(), c.Title);
    }
    form.MenuItemFileSaveClick();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Imola"));
    // The channel options window marks its changes whatever closed it.
    form.DeviceConfigHelper->SetModified(true);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Imola *"));
}

} // namespace

// Online > Get Configuration with the shell as it ships against the
// simulated logger as the current connection. With the details to be
// confirmed the details window's stand-in says it is not there yet and the
// old configuration stays; without, the configuration read becomes current
// and unsaved.
TEST_F(MainWindowWorkflow, GetConfigurationThroughTheOnlineMenu)
{
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.WriteInteger(QStringLiteral("ConfigConfirmOptions"), 0);
    TFormMain& form = Create();
    // After the window, which installs the program's connection list.
    transfertest::ConnectedLogger connected;
    CDeviceConfigT<Dev_WFT> source;
    source.WriteImage().SetByte(300000, 0x66);
    source.SetConfigName("Spa.K17");
    transfertest::StoreSwapped(connected.logger, 0,
                               transfertest::Bytes(source.GetImage(), source.GetImage() + source.GetImageSize()));
    form.MenuItemFileNewClick();
    CDeviceConfig* old = form.GetDeviceConfig();
    ASSERT_NE(old, nullptr);
    const bool confirmBefore = DetailConfirmOptions::Instance().OnGetConfig;
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        DetailConfirmOptions::Instance().OnGetConfig = confirm;
        // A confirmation that is not given keeps the old configuration.
        Confirmations.Answer = false;
        Confirmations.Masks.clear();
        // The blank configuration nobody changed goes without a question.
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form.MenuItemGetDashConfigurationClick();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Asked()[0].Caption, "New configuration retrieved");
        EXPECT_EQ(Confirmations.Masks, confirm ? std::vector<int>{6} : std::vector<int>{});
        if (confirm) {
            EXPECT_EQ(form.GetDeviceConfig(), old);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Untitled"));
        } else {
            ASSERT_NE(form.GetDeviceConfig(), old);
            EXPECT_EQ(form.GetDeviceConfig()->GetImage()[300000], 0x66);
            EXPECT_TRUE(Workflow.Helper->IsModified());
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Spa *")) << "unsaved work";
        }
    }
    DetailConfirmOptions::Instance().OnGetConfig = confirmBefore;
}

// Online > Send Configuration with the shell as it ships against the
// simulated logger with an RQV3 1234 on its bus, whose firmware is older than
// its file: Yes updates it through the fake loader while the progress window
// shows every stage, then the RQV3 and the logger are configured and the
// stamped configuration is saved.
// A details confirmation that is not given cancels the send before the
// logger is written to.
TEST_F(MainWindowWorkflow, UnconfirmedDetailsCancelTheSend)
{
    TFormMain& form = Create();
    workflowtest::DeviceBackupFolder backups;
    workflowtest::InstalledLogStatusCheck logStatus;
    workflowtest::InstalledLoaders loaders;
    transfertest::ConnectedLogger connected(workflowtest::LoggerRunning("1.23"));
    kvrtest::CountedDiscoveryClock clock(&connected.logger);
    connected.logger.Area(MemoryArea::LogStatus).assign(180, 0);
    form.MenuItemFileNewClick();
    CDeviceConfig* document = form.GetDeviceConfig();
    Files.Names.push_back(InPersonal("Zolder.K17"));
    form.MenuItemFileSaveAsClick();
    CDeviceConfigT<Dev_WFT> inLogger;
    inLogger.CopyFrom(*document);
    inLogger.WriteImage().SetWord(config_image::kInitialConfigOffset, 1);
    inLogger.WriteImage().SetByte(300000, 0x5A);
    inLogger.UpdateImageCrc();
    transfertest::StoreSwapped(connected.logger, 0,
                               transfertest::Bytes(inLogger.GetImage(), inLogger.GetImage() + inLogger.GetImageSize()));
    const transfertest::Bytes before = connected.logger.Area(0);

    const bool confirmBefore = DetailConfirmOptions::Instance().OnSendCfg;
    DetailConfirmOptions::Instance().OnSendCfg = true;
    Confirmations.Answer = false;
    kvrtest::ScriptedPrompts prompts;
    form.MenuItemSendConfigurationToDashClick();
    DetailConfirmOptions::Instance().OnSendCfg = confirmBefore;
    EXPECT_EQ(Confirmations.Masks, std::vector<int>{6});
    EXPECT_TRUE(connected.logger.Area(0) == before) << "the logger's configuration was written";
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.StatusBar->PanelText(0), QStringLiteral("The configuration was not sent."));
}

TEST_F(MainWindowWorkflow, SendConfigurationThroughTheOnlineMenu)
{
    TFormMain& form = Create();
    workflowtest::DeviceBackupFolder backups;
    workflowtest::InstalledLogStatusCheck logStatus;
    workflowtest::InstalledLoaders loaders;
    loaders.Loader.FileVersion = "6.0";
    transfertest::ConnectedLogger connected(workflowtest::LoggerRunning("1.23"));
    kvrtest::CountedDiscoveryClock clock(&connected.logger);
    simlogger::SimCanDevice device = simlogger::SimXqvSlave(1, 1234);
    device.areas[MemoryArea::ConfigVersion] = {0x02, 0x30};
    const int rqv3 = connected.logger.AddCanDevice(device);
    connected.logger.Area(MemoryArea::LogStatus).assign(180, 0);

    form.MenuItemFileNewClick();
    CDeviceConfig* document = form.GetDeviceConfig();
    auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    IQuarnDevice* display = factory.CreateSlaveDevice(3, document->GetRootDevice());
    display->SetSerialNumber(1234);
    display->SetCanBus(1);
    InterfaceOf<ISlaveDevicesMgr>(document->GetRootDevice())->AddSlave(display);
    const std::string fileName = InPersonal("Brands.K17");
    Files.Names.push_back(fileName);
    form.MenuItemFileSaveAsClick();
    // The logger holds this configuration as its first send left it.
    CDeviceConfigT<Dev_WFT> inLogger;
    inLogger.CopyFrom(*document);
    inLogger.WriteImage().SetWord(config_image::kInitialConfigOffset, 1);
    inLogger.UpdateImageCrc();
    transfertest::StoreSwapped(connected.logger, 0,
                               transfertest::Bytes(inLogger.GetImage(), inLogger.GetImage() + inLogger.GetImageSize()));

    QStringList rows;
    loaders.Loader.OnProgram = [&rows] {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* window = qobject_cast<TFormProgressMulti*>(widget);
            if (!window || !window->isVisible())
                continue;
            for (int i = 0; i < window->ListView1->topLevelItemCount(); ++i)
                rows << window->ListView1->topLevelItem(i)->text(0);
            EXPECT_TRUE(window->grab().save(kvrtest::ArtefactPath(QStringLiteral("send_configuration_progress.png"))));
        }
    };
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form.MenuItemSendConfigurationToDashClick();
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Firmware Change Recommended"));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Check KVR Configuration"), QStringLiteral("Halt System"),
                                 QStringLiteral("Configure RQV3 1234"), QStringLiteral("Configure KVR"),
                                 QStringLiteral("Restart System")}));
    EXPECT_EQ(loaders.Loader.Programmed.size(), 1u);
    // The default options ask for the venue and the vehicle first.
    EXPECT_EQ(Confirmations.Masks, std::vector<int>{6});

    // The slot carries the CRC of the block the RQV3 holds, and the file has it.
    const transfertest::Bytes& area = connected.logger.CanDevice(rqv3).areas[39];
    const std::uint8_t* slot = GetSlaveSlot(form.GetDeviceConfig()->GetImage(), 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(ReadImageInt16(slot, slave_block::kSlotBlockCrc), static_cast<std::int16_t>(area[1] | area[0] << 8));
    EXPECT_FALSE(Workflow.Helper->IsModified());
    CDeviceConfigT<Dev_WFT> saved;
    ASSERT_TRUE(saved.GetFiler()->Load(fileName, nullptr, nullptr));
    EXPECT_EQ(ReadImageInt16(GetSlaveSlot(saved.GetImage(), 0), slave_block::kSlotBlockCrc),
              ReadImageInt16(slot, slave_block::kSlotBlockCrc));
    // The main window works again, and says that the send worked.
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.StatusBar->PanelText(0), QStringLiteral("The configuration has been sent to the KVR."));
}

// The logger goes away just as it is told to restart, after it took its
// configuration: the restart's failure is told, and the status bar says
// what the send did.
TEST_F(MainWindowWorkflow, ALoggerThatDoesNotComeBackFromTheRestartIsNoSentConfiguration)
{
    TFormMain& form = Create();
    workflowtest::DeviceBackupFolder backups;
    workflowtest::InstalledLogStatusCheck logStatus;
    transfertest::ConnectedLogger connected(workflowtest::LoggerRunning("1.23"));
    kvrtest::CountedDiscoveryClock clock(&connected.logger);
    connected.logger.Area(MemoryArea::LogStatus).assign(180, 0);
    form.MenuItemFileNewClick();
    Files.Names.push_back(InPersonal("Oulton.K17"));
    form.MenuItemFileSaveAsClick();
    // The logger holds this configuration as its first send left it.
    CDeviceConfigT<Dev_WFT> inLogger;
    inLogger.CopyFrom(*form.GetDeviceConfig());
    inLogger.WriteImage().SetWord(config_image::kInitialConfigOffset, 1);
    inLogger.WriteImage().SetByte(300000, 0x5A);
    inLogger.UpdateImageCrc();
    transfertest::StoreSwapped(connected.logger, 0,
                               transfertest::Bytes(inLogger.GetImage(), inLogger.GetImage() + inLogger.GetImageSize()));
    // The halt word is written twice: the halt, then the restart.
    int haltWrites = 0;
    const transfertest::Bytes before = connected.logger.Area(MemoryArea::Configuration);
    connected.logger.WatchRequests([&](const simlogger::RequestRecord& request) {
        if (request.area == MemoryArea::Control && request.offset == ControlWord::HaltRequest && ++haltWrites == 2)
            connected.logger.SetSilent(true);
    });
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.MenuItemSendConfigurationToDashClick();
    connected.logger.WatchRequests(nullptr);
    EXPECT_FALSE(connected.logger.Area(MemoryArea::Configuration) == before) << "the logger never took the configuration";
    EXPECT_EQ(haltWrites, 2);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Reset Device")) << "the restart's failure is told";
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.StatusBar->PanelText(0),
              QStringLiteral("The configuration has been sent to the KVR, but the KVR did not restart."));
}

// A configuration file of an older version opened through the recent files
// and through File > Open goes through the KVR chain: it becomes current,
// unsaved, under the current version's name, the old name leaves the recent
// files and the old file itself is never rewritten.
TEST_F(MainWindowWorkflow, OpeningAnOlderFileConvertsItUnderTheCurrentName)
{
    InstallConverterChains();
    const std::string oldName = InPersonal("car.K12");
    const std::string newName = InPersonal("car.K17");
    std::string oldBytes(473988, '\0');
    oldBytes[4] = 120;
    {
        QFile file(QString::fromStdString(oldName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(oldBytes.data(), static_cast<qint64>(oldBytes.size())),
                  static_cast<qint64>(oldBytes.size()));
    }
    TFormMain& form = Create();
    THistoryList* history = Workflow.Helper->GetHistory();
    for (const std::string& name : std::vector<std::string>(history->GetNames()))
        history->Remove(name, false);

    for (const bool throughHistory : {true, false}) {
        SCOPED_TRACE(throughHistory);
        history->Add(oldName, true);
        form.RebuildHistoryMenu();
        ASSERT_EQ(HistoryItems().first(), QStringLiteral("&1 car"));
        kvrtest::ScriptedPrompts prompts;
        if (throughHistory) {
            const QList<QAction*> items = form.SubMenuFile->actions();
            items[items.indexOf(form.MenuItemStartHistoryBar) + 1]->trigger();
        } else {
            // The configuration converted before is unsaved: not kept.
            prompts.Then(IDNO);
            Files.Names.push_back(oldName);
            form.MenuItemFileOpenClick();
        }
        ASSERT_NE(form.GetDeviceConfig(), nullptr);
        EXPECT_EQ(form.GetDeviceConfig()->GetImageVersion(), 170);
        EXPECT_EQ(form.GetDeviceConfig()->GetImageSize(), 811352);
        EXPECT_TRUE(Workflow.Helper->IsModified());
        EXPECT_EQ(Workflow.Helper->GetCurrentFileName(), newName);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - car *")) << "converted, not saved";
        const std::vector<std::string>& names = history->GetNames();
        EXPECT_EQ(std::find(names.begin(), names.end(), oldName), names.end());
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(newName)));
        QFile file(QString::fromStdString(oldName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), oldBytes);
    }
    SetCfgConvertVectFactory(nullptr);
}

// A file handed over by a second copy opens as File › Open opens it: over an
// unsaved new configuration the question is the one asked before a file is
// opened, not the one before the program exits (nothing exits); Discard
// opens the file.
TEST_F(MainWindowWorkflow, AFileHandedOverAsksTheQuestionOfFileOpen)
{
    const std::string file = InPersonal("Imola.K17");
    {
        CDeviceConfigT<Dev_WFT> saved;
        saved.WriteImage().SetByte(300000, 0x5C);
        saved.GetFiler()->Save(file);
    }
    TFormMain& form = Create();
    form.MenuItemFileNewClick();
    // Work done in the new configuration.
    Workflow.Helper->SetModified(true);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    form.TakeHandedOverCommandLine({file});
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The currently loaded configuration has not been saved to a file.\n"
                                                  "Before you can open a file you must choose to save the "
                                                  "configuration to a file or to discard the changes."));
    EXPECT_EQ(prompts.Last().ButtonTexts[1], QStringLiteral("&Discard"));
    EXPECT_EQ(Workflow.Helper->GetCurrentFileName(), file);
    ASSERT_NE(form.GetDeviceConfig(), nullptr);
    EXPECT_EQ(form.GetDeviceConfig()->GetImage()[300000], 0x5C);
}

// Online › Get Configuration chosen from the menu, its result box, then the
// Confirm Details window answered with OK: the main window is the active
// window again, so the next menu command chosen with the mouse runs (with no
// window active, the click that opens the menu only activates the window).
TEST_F(MainWindowWorkflow, AfterGetConfigurationAndItsDetailsTheNextMenuCommandRuns)
{
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.WriteInteger(QStringLiteral("ConfigConfirmOptions"), 0);
    TFormMain& form = Create();
    transfertest::ConnectedLogger connected;
    CDeviceConfigT<Dev_WFT> source;
    source.SetConfigName("Spa.K17");
    transfertest::StoreSwapped(connected.logger, 0,
                               transfertest::Bytes(source.GetImage(), source.GetImage() + source.GetImageSize()));
    form.MenuItemFileNewClick();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &form; }));
    const bool confirmBefore = DetailConfirmOptions::Instance().OnGetConfig;
    DetailConfirmOptions::Instance().OnGetConfig = true;
    // The program's own details window, answered with its OK button.
    InstallEventDetailsWindows();
    std::vector<std::string> shown;
    Files.Other = [&](QDialog& dialog) {
        shown.push_back(dialog.metaObject()->className());
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ButtonOk")))
                ok->click();
        });
        return dialog.exec();
    };
    const auto choose = [&](QMenu* menu, QAction* item) {
        QTest::mouseClick(form.MainMenu, Qt::LeftButton, {}, form.MainMenu->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(kvrtest::WaitFor([&] { return menu->isVisible(); })) << "the menu did not open";
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    };
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    choose(form.SubMenuOnline, form.MenuItemGetDashConfiguration);
    EXPECT_EQ(prompts.Last().Caption, "New configuration retrieved");
    EXPECT_EQ(shown, std::vector<std::string>{"TFormDetails"});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Spa *"));
    EXPECT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &form; }))
        << "no window is active after the Get";

    int chosen = 0;
    QObject::connect(form.MenuItemReferenceLap, &QAction::triggered, [&] { ++chosen; });
    Files.Other = [](QDialog&) { return int(QDialog::Rejected); };
    choose(form.SubMenuOnline, form.MenuItemReferenceLap);
    EXPECT_EQ(chosen, 1);
    SetEventDetails(&Confirmations);
    DetailConfirmOptions::Instance().OnGetConfig = confirmBefore;
}

namespace {

// Keys as a user types them while the program is busy: queued with the
// window system's input, they go to whichever window has the focus when the
// program reads them.
void TypeAhead(QKeyCombination key)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            nullptr, type, key.key(), key.keyboardModifiers());
}

// Online › Get Configuration over the shown main window with the program's
// own Confirm Details window and "after getting a configuration file" on.
class GetConfigurationDetails : public MainWindowWorkflow {
protected:
    GetConfigurationDetails()
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        // The reader looks for the logger's configuration among the files on disk.
        reg.WriteInteger(QStringLiteral("ConfigConfirmOptions"), 1);
        m_confirmBefore = DetailConfirmOptions::Instance().OnGetConfig;
        DetailConfirmOptions::Instance().OnGetConfig = true;
        InstallEventDetailsWindows();
    }
    ~GetConfigurationDetails() override
    {
        SetEventDetails(&Confirmations);
        DetailConfirmOptions::Instance().OnGetConfig = m_confirmBefore;
    }

    TFormMain& ShowActive()
    {
        TFormMain& form = Create();
        // After the window, which installs the program's connection list.
        Connected.emplace();
        form.MenuItemFileNewClick();
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        EXPECT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &form; }));
        return form;
    }
    // The logger holds the configuration of the file Monza.K17 of the
    // personal folder, or one named Spa that no file holds; the name the
    // configuration then has.
    std::string LoggerHolds(bool onDisk, std::uint8_t marker)
    {
        CDeviceConfigT<Dev_WFT> source;
        source.WriteImage().SetByte(300000, marker);
        std::string name = InPersonal("Spa.K17");
        if (onDisk) {
            name = InPersonal("Monza.K17");
            source.GetFiler()->Save(name);
            EXPECT_TRUE(source.GetFiler()->Load(name, nullptr, nullptr));
        } else {
            source.SetConfigName("Spa.K17");
        }
        transfertest::StoreSwapped(Connected->logger, 0,
                                   transfertest::Bytes(source.GetImage(), source.GetImage() + source.GetImageSize()));
        return name;
    }

    std::optional<transfertest::ConnectedLogger> Connected;

private:
    bool m_confirmBefore = true;
};

} // namespace

// Whether the logger's configuration is found in its file on disk or read
// from the logger, Confirm Details comes up once the report has closed, with
// the main window active again, and is itself the active window with the
// focus from its first moment. OK makes the configuration current with its
// name and modified state; Cancel keeps the one before.
TEST_F(GetConfigurationDetails, EveryGetConfirmsTheDetailsOnceItsReportHasClosed)
{
    TFormMain& form = ShowActive();
    const struct {
        bool onDisk;
        bool ok;
        QString title;
    } cases[] = {
        {true, false, QStringLiteral("Quarn KVR Manager - Untitled")},
        {true, true, QStringLiteral("Quarn KVR Manager - Monza")},
        {false, false, QStringLiteral("Quarn KVR Manager - Monza")},
        {false, true, QStringLiteral("Quarn KVR Manager - Spa *")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.onDisk ? "on disk" : "read") + (c.ok ? ", OK" : ", Cancel"));
        ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &form; }));
        const std::string name = LoggerHolds(c.onDisk, c.ok ? 0x71 : 0x70);
        CDeviceConfig* before = form.GetDeviceConfig();
        const std::string nameBefore = Workflow.Helper->GetCurrentFileName();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        int shown = 0;
        bool afterReport = false;
        bool activeAtOnce = false;
        Files.Other = [&](QDialog& dialog) {
            if (!qobject_cast<TFormDetails*>(&dialog))
                return dialog.exec();
            ++shown;
            afterReport = prompts.Asked().size() == 1 && QApplication::activeModalWidget() == nullptr
                          && QApplication::activeWindow() == &form;
            // The window's first moment: before anything else runs in it.
            QTimer::singleShot(0, &dialog, [&] {
                activeAtOnce = QApplication::activeWindow() == &dialog
                               && dialog.isAncestorOf(QApplication::focusWidget());
                dialog.findChild<QPushButton*>(c.ok ? QStringLiteral("ButtonOk") : QStringLiteral("ButtonCancel"))
                    ->click();
            });
            return dialog.exec();
        };
        form.MenuItemGetDashConfigurationClick();
        Files.Other = nullptr;
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Caption,
                  c.onDisk ? "Matching configuration file found on disk" : "New configuration retrieved");
        EXPECT_EQ(shown, 1) << "no Confirm Details after the Get";
        EXPECT_TRUE(afterReport) << "shown before the report closed or the main window was active again";
        EXPECT_TRUE(activeAtOnce) << "the window had to wait for the activation";
        EXPECT_EQ(form.windowTitle(), c.title);
        if (c.ok) {
            ASSERT_NE(form.GetDeviceConfig(), before);
            EXPECT_EQ(form.GetDeviceConfig()->GetImage()[300000], 0x71);
            EXPECT_EQ(Workflow.Helper->GetCurrentFileName(), name);
            EXPECT_EQ(Workflow.Helper->IsModified(), !c.onDisk);
        } else {
            EXPECT_EQ(form.GetDeviceConfig(), before);
            EXPECT_EQ(Workflow.Helper->GetCurrentFileName(), nameBefore);
        }
    }
}

// Keys typed right after the report's OK, while the program is still busy
// bringing Confirm Details up, are for that window: File › Open's shortcut
// among them opens nothing in the main window behind, and Escape cancels the
// details, which keeps the configuration as it was.
TEST_F(GetConfigurationDetails, KeysTypedRightAfterTheReportGoToTheDetailsWindow)
{
    TFormMain& form = ShowActive();
    const QKeyCombination open = QKeySequence(QKeySequence::Open)[0];
    for (const bool onDisk : {true, false}) {
        SCOPED_TRACE(onDisk ? "on disk" : "read");
        ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &form; }));
        LoggerHolds(onDisk, 0x72);
        CDeviceConfig* before = form.GetDeviceConfig();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then([&](const PromptRequest&) {
            TypeAhead(open);
            TypeAhead(QKeyCombination(Qt::Key_Escape));
            return IDOK;
        });
        int shown = 0;
        int result = -1;
        kvrtest::ModalWatchdog watchdog;
        Files.Other = [&](QDialog& dialog) {
            shown += qobject_cast<TFormDetails*>(&dialog) != nullptr;
            result = dialog.exec();
            return result;
        };
        form.MenuItemGetDashConfigurationClick();
        // Whatever the window behind would take of the keys, it takes now.
        QCoreApplication::processEvents();
        Files.Other = nullptr;
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(watchdog.Fired()) << "the details window never had the Escape typed for it";
        EXPECT_EQ(result, 2) << "closed otherwise than by the Escape";
        EXPECT_EQ(std::count(Files.Shown.begin(), Files.Shown.end(), "CQrnOpenDialog"), 0)
            << "the main window took the shortcut";
        EXPECT_EQ(form.GetDeviceConfig(), before);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager - Untitled"));
    }
}
