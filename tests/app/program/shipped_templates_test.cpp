// The configuration templates the program is installed with: File › New
// offers them beside nothing else, and each opens as a configuration of the
// logger with its peripherals.
#include "app/channels/channel_config_services.h"
#include "app/channels/channel_multi_select.h"
#include "app/channels/channel_select.h"
#include "app/channels/kvr_channel_services.h"
#include "app/channels/no_source.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/new_config.h"
#include "app/shell/config_check_reporter.h"
#include "calibration/calibration_model.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/references/cfg_chan_desc_list.h"
#include "comms/memory_areas.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "connections/default_pins.h"
#include "connections/device_tree_image.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "foundation/device_family.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "logging/logging_rates.h"
#include "logging/windows/form_logging.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "workflow/config_open_save.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/discovery_test_support.h"
#include "tests/logging/logging_windows_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/workflow/fake_firmware_loaders.h"
#include "tests/workflow/send_fixture.h"
#include "tests/workflow/workflow_test_support.h"
#include "tests/app/program/program_run.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

TEST(ShippedTemplates, NewOffersThemAndEachOpensWithItsPeripherals)
{
    QTemporaryDir settings;
    CScopedRegistryHives hives({settings.filePath("user.db"), settings.filePath("machine.db")});
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    // As the program has it from its start: the peripherals' inputs carry calibrations.
    InstallCalibrationModel();
    const QString folder = QString::fromUtf8(KVR_TEMPLATES_PATH);
    ASSERT_TRUE(SetNamedDirectory(ConfigurationTemplatesDir, UnicodeToAnsi(folder)));
    CChannelListFiler defaults(nullptr);
    CDeviceConfigT<Dev_WFT> blank;
    const std::string pattern =
        QDir(folder).filePath(QStringLiteral("*.")).toStdString() + blank.GetFiler()->GetVersionedName();

    TFormNewConfig form(nullptr, pattern);
    QStringList offered;
    for (int i = 0; i < form.ListBoxFiles->count(); ++i)
        offered << form.ListBoxFiles->item(i)->text();
    // In byte order of the file names: " and" comes before ".K17". A blank
    // one stands in for the entry the folder's files replace.
    EXPECT_EQ(offered, (QStringList {QStringLiteral("Blank Configuration"),
                                     QStringLiteral("Logger with Display and Expander"),
                                     QStringLiteral("Logger with Display")}));
    for (int i = 0; i < form.ListBoxFiles->count(); ++i) {
        SCOPED_TRACE(offered[i].toStdString());
        form.ListBoxFiles->setCurrentRow(i);
        form.ButtonOkClick();
        ASSERT_FALSE(form.TemplateFileName().empty());
        CDeviceConfigT<Dev_WFT> opened;
        opened.SetChannelListFiler(new CChannelListFiler(&defaults), true);
        opened.GetChannelListFiler()->ResetToParent();
        ASSERT_TRUE(opened.GetFiler()->Load(form.TemplateFileName()));
        const ISlaveDevicesMgr* slaves = InterfaceOf<ISlaveDevicesMgr>(opened.GetRootDevice());
        ASSERT_NE(slaves, nullptr);
        const std::size_t peripherals = offered[i].startsWith(QStringLiteral("Blank")) ? 0u
            : offered[i].endsWith(QStringLiteral("Expander"))                         ? 2u
                                                                                      : 1u;
        EXPECT_EQ(slaves->GetSlaves().size(), peripherals);
        // As File › New leaves it: no name, never sent. Only the blank one
        // comes out untouched, so that nothing asks to save it.
        {
            opened.WriteImage().Edit([&](std::span<std::uint8_t> image) {
                std::memset(image.data() + 20, 0, 256);
                std::memset(image.data() + 2280, 0, 4);
            });
        }
        opened.UpdateImageCrc();
        EXPECT_EQ(CConfigOpenSave::IsBlankConfiguration(opened), peripherals == 0);
    }
    SetFilerQuietMode(nullptr, nullptr);
}

namespace {

using namespace workflowtest;

// The master channel list the program ships, the dictionary a fresh
// installation opens its configurations over.
const ChannelList& ShippedChannels()
{
    static const ChannelList shipped = [] {
        ChannelList list;
        std::ifstream in(KVR_MASTER_CHANNEL_FILE, std::ios::in | std::ios::binary);
        EXPECT_TRUE(in.is_open()) << KVR_MASTER_CHANNEL_FILE;
        list.Read(in, ReadAllOverrides, nullptr);
        return list;
    }();
    return shipped;
}

// The program's dictionary in use holds the shipped list while it lives.
struct ShippedDictionary {
    ShippedDictionary()
    {
        inUse.Assign(*GetChannelListFiler()->GetChannelList());
        GetChannelListFiler()->SetChannelList(&ShippedChannels());
    }
    ~ShippedDictionary() { GetChannelListFiler()->SetChannelList(&inUse); }
    ShippedDictionary(const ShippedDictionary&) = delete;
    ShippedDictionary& operator=(const ShippedDictionary&) = delete;
    ChannelList inUse;
};

// The configuration checks report as the program has them report.
struct ShellCheckReporter {
    ShellCheckReporter() : previous(SetConfigCheckReporter(&reporter)) {}
    ~ShellCheckReporter() { SetConfigCheckReporter(previous); }
    ShellCheckReporter(const ShellCheckReporter&) = delete;
    ShellCheckReporter& operator=(const ShellCheckReporter&) = delete;
    CShellConfigCheckReporter reporter;
    IConfigCheckReporter* previous;
};

// File › New with a shipped template, then Send Configuration to the
// simulated logger as the current connection.
class ShippedTemplateSend : public SendFixture {
protected:
    ShippedTemplateSend() { InstallCalibrationModel(); }

    // Opens the template as File › New does; the folder is the build's.
    void NewFromTemplate(const QString& title)
    {
        CDeviceConfigT<Dev_WFT> blank;
        Shell.NewAnswers.push_back(QDir(QString::fromUtf8(KVR_TEMPLATES_PATH)).filePath(title).toStdString() + "."
                                   + blank.GetFiler()->GetVersionedName());
        Helper->NewConfiguration();
        ASSERT_NE(Helper->GetDeviceConfig(), nullptr);
    }

    ShippedDictionary dictionary;
    ShellCheckReporter checks;
    KvrChannelWindowsScope services;
};

} // namespace

// A peripheral in a template comes with its own sensors' inputs, each with a
// channel and a calibration, so that the logging setup offers them; every
// template takes a channel to log, keeps its logging setup and is sent.
TEST_F(ShippedTemplateSend, EachLogsAChannelKeepsItsLoggingSetupAndIsSent)
{
    for (const QString& title : {QStringLiteral("Blank Configuration"), QStringLiteral("Logger with Display"),
                                QStringLiteral("Logger with Display and Expander")}) {
        SCOPED_TRACE(title.toStdString());
        {
            kvrtest::ScriptedPrompts prompts;
            if (Helper->GetDeviceConfig() != nullptr && Helper->IsModified())
                prompts.Then(IDNO); // the last one's changes are not kept
            NewFromTemplate(title);
        }
        CDeviceConfig& document = *Helper->GetDeviceConfig();
        IdentSet generated;
        GetChannelConfigServices().GetOutputChannels(document, generated);
        const ISlaveDevicesMgr* slaves = InterfaceOf<ISlaveDevicesMgr>(document.GetRootDevice());
        ASSERT_NE(slaves, nullptr);
        // The last peripheral's first sensor is the one logged: the expander's
        // where the template has one.
        std::int16_t sensor = 0;
        for (IQuarnDevice* slave : slaves->GetSlaves()) {
            std::size_t calibrated = 0;
            std::vector<IInputPin*> pins;
            if (auto* manager = InterfaceOf<IPinsManager>(slave); manager != nullptr && manager->GetInputPins(pins)) {
                for (const IInputPin* pin : pins) {
                    if (pin->GetChannelId() <= 0 || !pin->IsCalibrated())
                        continue;
                    EXPECT_EQ(generated.count(pin->GetChannelId()), 1u)
                        << pin->GetPinName() << " of " << slave->GetName() << " is not offered";
                    if (calibrated++ == 0)
                        sensor = pin->GetChannelId();
                }
            }
            // A display's own sensors; the sensors an expander's name promises.
            EXPECT_GE(calibrated, 3u) << slave->GetName() << "'s sensors";
        }
        EXPECT_EQ(generated.empty(), slaves->GetSlaves().empty());

        // Add... offers what the configuration generates; a blank logger
        // generates nothing, and its unassigned channels are shown.
        TFormLogging form(&document, nullptr);
        std::int16_t picked = 0;
        {
            logwin::DialogSteps steps;
            steps.Then([&](QDialog& dialog) {
                auto& picker = dynamic_cast<TFormChannelMultiSelect&>(dialog);
                TChannelSelect& channels = *picker.ChannelSelect;
                channels.PageControl1->setCurrentWidget(channels.CategoryTabSheet);
                if (generated.empty()) {
                    channels.CheckBoxShowUnassignedCat->click();
                    for (QTreeWidgetItemIterator it(channels.TreeViewChannels); *it != nullptr && picked <= 0; ++it) {
                        if ((*it)->data(0, TChannelSelect::NodeDataRole).toUInt() & TChannelSelect::CHANNEL_NODE_FLAG) {
                            channels.TreeViewChannels->setCurrentItem(*it);
                            picked = channels.GetSelectedChannel();
                        }
                    }
                } else {
                    picked = sensor;
                    channels.SelectChannel(picked, -1, false);
                }
                EXPECT_TRUE(picker.ButtonAddChannel->isEnabled());
                picker.ButtonAddChannel->click();
                return int(QDialog::Accepted);
            });
            form.ButtonAddNormalChannel->click();
        }
        ASSERT_NE(picked, 0);
        ASSERT_EQ(form.Channels().size(), 1u);
        EXPECT_EQ(form.Channels()[0].channelId, picked);
        {
            kvrtest::ScriptedPrompts prompts;
            prompts.Then(IDNO); // no start condition: go on without one
            form.ButtonOk->click();
            for (const PromptRequest& asked : prompts.Asked())
                EXPECT_NE(asked.Caption.toStdString(), "Too much logging") << asked.Text.toStdString();
        }
        ASSERT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(ReadImageInt16(document.GetConstImage(), logging_block::kImageOffset + logging_block::kNormalEntries),
                  picked);

        const std::string file = In(Personal, title.toStdString() + ".K17");
        ASSERT_TRUE(Helper->OpenSave().SaveToFile(file));
        HoldAsSentBefore(connected.logger, *Helper->GetDeviceConfig());
        if (generated.empty()) {
            // Nothing generates the channel: the send says so with the
            // channels without a source, and leaves the logger as it was.
            const transfertest::Bytes before =
                transfertest::Unswapped(connected.logger, 0, transfertest::kImageSize);
            bool listed = false;
            logwin::DialogSteps steps;
            steps.Then([&](QDialog& dialog) {
                listed = dynamic_cast<TFormNoSource*>(&dialog) != nullptr;
                return int(QDialog::Accepted);
            });
            EXPECT_FALSE(Helper->SendConfiguration());
            EXPECT_TRUE(listed);
            EXPECT_TRUE(transfertest::Unswapped(connected.logger, 0, transfertest::kImageSize) == before);
            continue;
        }
        {
            // The template's peripherals are not on the simulated logger's
            // bus: the send goes on with the logger, as a user may choose.
            kvrtest::ScriptedPrompts prompts;
            prompts.Then([](const PromptRequest& asked) {
                EXPECT_EQ(asked.Caption, QStringLiteral("Peripheral Device(s) Not Found"));
                return IDYES;
            });
            EXPECT_TRUE(Helper->SendConfiguration());
            EXPECT_TRUE(Shell.Errors.empty()) << Shell.Errors.front().Text.toStdString();
        }
        const transfertest::Bytes stored =
            transfertest::Unswapped(connected.logger, 0, transfertest::kImageSize);
        KvrDocument saved;
        ASSERT_TRUE(saved.GetFiler()->Load(file, nullptr, nullptr));
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), saved.GetImage()));
        EXPECT_EQ(ReadImageInt16(stored.data(), logging_block::kImageOffset + logging_block::kNormalEntries), picked);
    }
}

// Two builds of the same source, in other folders, time zones, locales and
// umasks, write the very same templates: the packages made of them are
// reproducible.
TEST(ShippedTemplates, EveryBuildWritesTheSameFiles)
{
    struct Build { const char* umask; const char* zone; const char* locale; };
    const Build builds[] = {{"022", "UTC", "C"}, {"077", "Pacific/Chatham", "C.UTF-8"}};
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    std::vector<QString> folders;
    for (const Build& build : builds) {
        const QString folder = root.filePath(QStringLiteral("build-%1/Templates").arg(folders.size()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QString::fromLatin1(build.zone));
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(build.locale));
        environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1798675200"));
        const kvrtest::ToolRun run = kvrtest::RunTool(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("umask \"$1\" && cd \"$2\" && exec \"$3\" Templates"),
             QStringLiteral("sh"), QString::fromLatin1(build.umask), QFileInfo(folder).path(),
             QStringLiteral(KVR_WRITE_TEMPLATES_PROGRAM)},
            environment);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        folders.push_back(folder);
    }
    const QStringList names = QDir(folders[0]).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 3);
    ASSERT_EQ(QDir(folders[1]).entryList(QDir::Files, QDir::Name), names);
    for (const QString& name : names) {
        QFile first(QDir(folders[0]).filePath(name));
        QFile second(QDir(folders[1]).filePath(name));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(first.readAll() == second.readAll()) << name.toStdString();
    }
}

namespace {

// The channels a configuration names that the dictionary lacks, each with
// where it is named: the references of its image (the display's items, the
// comms templates, the functions), the live slots Simulate and Monitor
// Channels list once it is sent, and its devices' pins and diagnostic
// channels. Empty when the dictionary has them all.
std::string UnknownChannels(CDeviceConfig& config, const ChannelList& dictionary)
{
    std::vector<std::pair<std::int16_t, std::string>> named;
    // As the logger holds it once sent: the send gives the channels their
    // live slots.
    if (config.GetHelper() == nullptr || !config.GetHelper()->CheckChannelCount(false))
        return "no live slots";
    const CCfgChanDescList* references = config.GetChanDescList();
    const DEVICE_FAMILY_INFO* family = config.GetFamilyInfo();
    if (references == nullptr || family == nullptr)
        return "no references";
    for (const CCfgChanDesc& reference : references->GetDescs()) {
        if (reference.IsEnabled() && reference.GetIdent() > 0)
            named.emplace_back(reference.GetIdent(), reference.GetDescription());
    }
    std::vector<std::int16_t> live(static_cast<std::uint16_t>(family->ChannelCount), 0);
    references->BuildXMap(live.data(), static_cast<std::int16_t>(std::min<std::size_t>(live.size(), 32767)));
    for (std::size_t slot = 0; slot < live.size(); ++slot) {
        if (live[slot] != 0)
            named.emplace_back(live[slot], "live slot " + std::to_string(slot));
    }
    std::vector<IQuarnDevice*> devices {config.GetRootDevice()};
    if (const ISlaveDevicesMgr* slaves = InterfaceOf<ISlaveDevicesMgr>(config.GetRootDevice()))
        devices.insert(devices.end(), slaves->GetSlaves().begin(), slaves->GetSlaves().end());
    for (IQuarnDevice* device : devices) {
        if (device->GetDiagnosticChannel() != 0)
            named.emplace_back(device->GetDiagnosticChannel(), device->GetName() + " diagnostic channel");
        std::vector<IInputPin*> pins;
        if (auto* manager = InterfaceOf<IPinsManager>(device); manager != nullptr && manager->GetInputPins(pins)) {
            for (const IInputPin* pin : pins) {
                if (pin->GetChannelId() != 0)
                    named.emplace_back(pin->GetChannelId(), device->GetName() + " " + pin->GetPinName());
            }
        }
    }
    std::string unknown;
    for (const auto& [id, where] : named) {
        if (!dictionary.HasChannel(id))
            unknown += "channel " + std::to_string(id) + " (" + where + "); ";
    }
    return unknown;
}

// The shipped dictionary under a configuration, as a fresh installation has it.
struct ShippedDefaults {
    ShippedDefaults() : hives({settings.filePath("user.db"), settings.filePath("machine.db")}), filer(nullptr)
    {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        InstallCalibrationModel();
        filer.SetChannelList(&ShippedChannels());
    }
    ~ShippedDefaults() { SetFilerQuietMode(nullptr, nullptr); }
    ShippedDefaults(const ShippedDefaults&) = delete;
    ShippedDefaults& operator=(const ShippedDefaults&) = delete;

    void Under(CDeviceConfig& config)
    {
        config.SetChannelListFiler(new CChannelListFiler(&filer), true);
        config.GetChannelListFiler()->ResetToParent();
    }

    QTemporaryDir settings;
    CScopedRegistryHives hives;
    CChannelListFiler filer;
};

} // namespace

// A channel a shipped template names that the shipped dictionary lacks
// shows as "Channel N not found" on a fresh installation.
TEST(ShippedTemplates, EveryChannelTheyNameIsInTheShippedDictionary)
{
    ShippedDefaults defaults;
    const QDir folder(QString::fromUtf8(KVR_TEMPLATES_PATH));
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        CDeviceConfigT<Dev_WFT> opened;
        defaults.Under(opened);
        ASSERT_TRUE(opened.GetFiler()->Load(folder.filePath(name).toStdString()));
        EXPECT_EQ(UnknownChannels(opened, ShippedChannels()), "");
    }
}

// The same for the messages of a second expander, which no template has: a
// logger with two, added as the Connections window adds them.
TEST(ShippedTemplates, TwoExpandersMessagesNameChannelsOfTheShippedDictionary)
{
    ShippedDefaults defaults;
    CDeviceConfigT<Dev_WFT> config;
    defaults.Under(config);
    CQuarnDevicesFactory<Dev_WFT>& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    IQuarnDevice* root = config.GetRootDevice();
    ISlaveDevicesMgr* slaves = InterfaceOf<ISlaveDevicesMgr>(root);
    ASSERT_NE(slaves, nullptr);
    for (const std::uint32_t base : {244u, 248u}) {
        IQuarnDevice* expander = factory.CreateSlaveDevice(4, root);
        ASSERT_NE(expander, nullptr);
        expander->SetName("Expander at " + std::to_string(base));
        expander->SetBaseAddress(base);
        slaves->AddSlave(expander);
        ApplyDefaultPins(*expander, config);
    }
    BuildDeviceTreeIntoImage(config, root->GetSerialNumber());
    // Both expanders' input and output messages are there to be checked.
    const CCfgChanDescList* references = config.GetChanDescList();
    ASSERT_NE(references, nullptr);
    std::size_t messageDiagnostics = 0;
    for (const CCfgChanDesc& reference : references->GetDescs()) {
        if (reference.IsActiveOutput() && reference.GetDescription().ends_with(" diagnostic channel")
            && reference.GetDescription().starts_with("can comms "))
            ++messageDiagnostics;
    }
    EXPECT_EQ(messageDiagnostics, 4u);
    EXPECT_EQ(UnknownChannels(config, ShippedChannels()), "");
}
