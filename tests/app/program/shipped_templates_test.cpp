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
#include "tests/app/program/program_run.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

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
    }
    SetFilerQuietMode(nullptr, nullptr);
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
