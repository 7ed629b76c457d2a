// The configuration templates the program is installed with: File › New
// offers them beside nothing else, and each opens as a configuration of the
// logger with its peripherals.
#include "app/dialogs/new_config.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/slave_devices_mgr.h"
#include "foundation/named_directories.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "workflow/config_open_save.h"

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

TEST(ShippedTemplates, NewOffersThemAndEachOpensWithItsPeripherals)
{
    QTemporaryDir settings;
    CScopedRegistryHives hives({settings.filePath("user.db"), settings.filePath("machine.db")});
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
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
        std::memset(opened.GetImage() + 20, 0, 256);
        std::memset(opened.GetImage() + 2280, 0, 4);
        opened.UpdateImageCrc();
        EXPECT_EQ(CConfigOpenSave::IsBlankConfiguration(opened), peripherals == 0);
    }
    SetFilerQuietMode(nullptr, nullptr);
}
