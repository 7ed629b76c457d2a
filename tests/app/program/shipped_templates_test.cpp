// The configuration templates the program is installed with: File › New
// offers them beside nothing else, and each opens as a configuration of the
// logger with its peripherals.
#include "app/channels/channel_config_services.h"
#include "app/channels/channel_multi_select.h"
#include "app/channels/channel_select.h"
#include "app/channels/kvr_channel_services.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/new_config.h"
#include "calibration/calibration_model.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/pins_manager.h"
#include "device/slave_devices_mgr.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "logging/logging_rates.h"
#include "logging/windows/form_logging.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "tests/logging/logging_windows_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <fstream>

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
    }
    SetFilerQuietMode(nullptr, nullptr);
}

namespace {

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

// A shipped template opened as File › New opens it, over the program's
// dictionary in use holding the shipped list while it lives.
struct OpenedTemplate {
    explicit OpenedTemplate(const QString& title)
    {
        inUse.Assign(*GetChannelListFiler()->GetChannelList());
        GetChannelListFiler()->SetChannelList(&ShippedChannels());
        document.SetChannelListFiler(new CChannelListFiler(GetChannelListFiler()), true);
        document.GetChannelListFiler()->ResetToParent();
        CDeviceConfigT<Dev_WFT> blank;
        const std::string file = QDir(QString::fromUtf8(KVR_TEMPLATES_PATH)).filePath(title).toStdString() + "."
            + blank.GetFiler()->GetVersionedName();
        loaded = document.GetFiler()->Load(file);
    }
    ~OpenedTemplate() { GetChannelListFiler()->SetChannelList(&inUse); }
    OpenedTemplate(const OpenedTemplate&) = delete;
    OpenedTemplate& operator=(const OpenedTemplate&) = delete;

    ChannelList inUse;
    CDeviceConfigT<Dev_WFT> document;
    bool loaded = false;
};

} // namespace

// A peripheral in a template comes with its own sensors' inputs, each with a
// channel and a calibration, so that the logging setup offers them; every
// template takes a channel to log and keeps its logging setup.
TEST(ShippedTemplates, EachLogsAChannelItsLoggingSetupKeeps)
{
    QTemporaryDir settings;
    CScopedRegistryHives hives({settings.filePath("user.db"), settings.filePath("machine.db")});
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    InstallCalibrationModel();
    KvrChannelWindowsScope services;
    for (const QString title : {QStringLiteral("Blank Configuration"), QStringLiteral("Logger with Display"),
                                QStringLiteral("Logger with Display and Expander")}) {
        SCOPED_TRACE(title.toStdString());
        OpenedTemplate opened(title);
        ASSERT_TRUE(opened.loaded);
        IdentSet generated;
        GetChannelConfigServices().GetOutputChannels(opened.document, generated);
        std::size_t calibrated = 0;
        const ISlaveDevicesMgr* slaves = InterfaceOf<ISlaveDevicesMgr>(opened.document.GetRootDevice());
        ASSERT_NE(slaves, nullptr);
        for (IQuarnDevice* slave : slaves->GetSlaves()) {
            std::vector<IInputPin*> pins;
            if (auto* manager = InterfaceOf<IPinsManager>(slave); manager != nullptr && manager->GetInputPins(pins)) {
                for (const IInputPin* pin : pins) {
                    if (pin->GetChannelId() <= 0 || !pin->IsCalibrated())
                        continue;
                    EXPECT_EQ(generated.count(pin->GetChannelId()), 1u)
                        << pin->GetPinName() << " of " << slave->GetName() << " is not offered";
                    ++calibrated;
                }
            }
        }
        if (title.endsWith(QStringLiteral("Expander")))
            EXPECT_GE(calibrated, 3u) << "the expander's own sensors";
        EXPECT_EQ(generated.empty(), calibrated == 0);

        // Add... offers what the configuration generates; a blank logger
        // generates nothing, and its unassigned channels are shown.
        TFormLogging form(&opened.document, nullptr);
        std::int16_t picked = 0;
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
                picked = *generated.begin();
                channels.SelectChannel(picked, -1, false);
            }
            EXPECT_TRUE(picker.ButtonAddChannel->isEnabled());
            picker.ButtonAddChannel->click();
            return int(QDialog::Accepted);
        });
        form.ButtonAddNormalChannel->click();
        ASSERT_NE(picked, 0);
        ASSERT_EQ(form.Channels().size(), 1u);
        EXPECT_EQ(form.Channels()[0].channelId, picked);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO); // no start condition: go on without one
        form.ButtonOk->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        for (const PromptRequest& asked : prompts.Asked())
            EXPECT_NE(asked.Caption.toStdString(), "Too much logging") << asked.Text.toStdString();
        EXPECT_EQ(ReadImageInt16(opened.document.GetConstImage(),
                                 logging_block::kImageOffset + logging_block::kNormalEntries),
                  picked);
    }
    SetFilerQuietMode(nullptr, nullptr);
}
