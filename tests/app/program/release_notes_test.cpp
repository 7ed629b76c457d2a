// Help › Release Notes and the help pages come from the program's data folder.
#include "app/shell/form_main.h"
#include "app/help/html_help.h"
#include "app/help/html_help_viewer.h"
#include "foundation/file_utils.h"
#include "foundation/version_info.h"
#include "platform/ansi_text.h"
#include "platform/system_folders.h"
#include "tests/app/shell/form_main_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include <vector>

namespace {

class ReleaseNotes : public formmaintest::MainFormFixture {};

// The local files handed to the desktop to open while it lives.
class DesktopOpens : public QObject {
    Q_OBJECT
public:
    DesktopOpens() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~DesktopOpens() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    std::vector<QUrl> Opened;

public slots:
    void Open(const QUrl& url) { Opened.push_back(url); }
};

// The page the build puts in the built program's data folder.
QByteArray ShippedPage()
{
    const QString program = QFileInfo(QString::fromLocal8Bit(KVR_MANAGER_PATH)).absolutePath();
    QFile page(AnsiToUnicode(AppendPathName(ProgramDataFolderOf(UnicodeToAnsi(program)), "readme.htm")));
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
}

TEST_F(ReleaseNotes, TheMenuItemOpensTheShippedPage)
{
    const QByteArray shipped = ShippedPage();
    ASSERT_FALSE(shipped.isEmpty()) << "no readme.htm beside the built program";
    // The version the page names is the program's own.
    const std::string version = GetFileVersionText();
    EXPECT_TRUE(shipped.contains("<title>KVR Manager " + QByteArray::fromStdString(version).left(version.rfind('.'))
                                 + " Release Notes</title>"))
        << version;
    EXPECT_FALSE(shipped.contains('@')) << "a setting of the build was left unfilled";

    // Side by side test processes share the data folder; the fixture holds its lock.
    const std::string path = AppendPathName(ProgramDataFolder(), "readme.htm");
    QFile copy(AnsiToUnicode(path));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(shipped);
    copy.close();
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{copy.fileName()};

    // The notes open in the program's own help viewer: no outside browser.
    DesktopOpens desktop;

    TFormMain& form = Create();
    kvrtest::ScriptedPrompts prompts;
    form.MenuItemReadMe->trigger();
    EXPECT_TRUE(desktop.Opened.empty());
    EXPECT_TRUE(prompts.Asked().empty());
    THtmlHelpViewer* viewer = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* help = qobject_cast<THtmlHelpViewer*>(window); help && help->isVisible())
            viewer = help;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Browser->source(), QUrl::fromLocalFile(AnsiToUnicode(path)));
    EXPECT_TRUE(viewer->windowTitle().endsWith(QStringLiteral(" Release Notes"))) << viewer->windowTitle().toStdString();
    viewer->close();
}

TEST(DataFolder, HelpPagesAreInTheDataFolder)
{
    EXPECT_EQ(DefaultHelpFilePath(), AppendPathName(ProgramDataFolder(), "help"));
}

} // namespace

#include "release_notes_test.moc"
