/*
 * Follows help requests from ApplicationHelpContext and ApplicationHelpCommand through the one
 * current CQrnHtmlHelp object to a viewer. One fixture supplies a fake viewer that records its
 * calls, the other uses the program's own viewer over pages written to a temporary folder. The
 * help object outlives a single call and is replaced by Open, so both fixtures close it in
 * TearDown. Window placement and the system version record are tested on their own, without a help
 * object.
 */
#include "app/help/html_help.h"
#include "app/help/html_help_viewer.h"

#include "app/controls/help_key.h"
#include "foundation/os_version_info.h"
#include "platform/ansi_text.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace {

// One call the help object made of the viewer.
struct ViewerCall {
    std::string file;
    unsigned command;
    std::intptr_t data;
};

// Stands in for the viewer: records calls and answers as told.
struct FakeViewerState {
    std::vector<ViewerCall> calls;
    int closeAllCalls = 0;
    int destroyed = 0;
    // Makes HtmlHelp return null, which is how a viewer reports failure; the call is still
    // recorded.
    bool fail = false;
    HH_LAST_ERROR lastError;
    // Kept apart from fail, so a test can have a call fail with no error available.
    bool lastErrorKnown = true;
    // Never shown; its address merely serves as the non-null result of a successful call.
    QWidget window;
};

// Holds only a reference to the fixture's state, so the counts can still be read after the help
// object has destroyed the viewer. The state must outlive it, as the destructor writes there too.
class FakeViewer : public IHtmlHelpLibrary {
public:
    explicit FakeViewer(FakeViewerState& state)
        : m_state(state)
    {
    }
    ~FakeViewer() override { ++m_state.destroyed; }
    QWidget* HtmlHelp(QWidget* caller, const std::string& file, unsigned command,
                      std::intptr_t data) override
    {
        // Requests made through the application functions are expected to name no calling window.
        EXPECT_EQ(caller, nullptr);
        m_state.calls.push_back({file, command, data});
        return m_state.fail ? nullptr : &m_state.window;
    }
    bool GetLastError(HH_LAST_ERROR& error) override
    {
        // Filled in even when the result is false, so a caller that ignored the result would show
        // a description it should not.
        error = m_state.lastError;
        return m_state.lastErrorKnown;
    }
    void CloseAll() override { ++m_state.closeAllCalls; }

private:
    FakeViewerState& m_state;
};

class HtmlHelpTest : public ::testing::Test {
protected:
    // The fake viewer, counting its loads.
    HtmlHelpLoader Loader()
    {
        // The loader captures the fixture, so it must not run after the fixture is gone; closing
        // the help object in TearDown ensures that.
        return [this](QString& error) -> std::unique_ptr<IHtmlHelpLibrary> {
            ++loads;
            // Counts down the failures still to come, while loads counts every attempt. With
            // failLoads at 2, the first two calls return null with an error text and the third
            // returns a viewer.
            if (failLoads > 0) {
                --failLoads;
                error = QStringLiteral("The help viewer is missing.");
                return nullptr;
            }
            return std::make_unique<FakeViewer>(viewer);
        };
    }
    void TearDown() override { CQrnHtmlHelp::Close(); }

    FakeViewerState viewer;
    int loads = 0;
    int failLoads = 0;
};

TEST_F(HtmlHelpTest, ContextHelpOpensTheFileOrTheFileWithItsWindowType)
{
    CQrnHtmlHelp::Open("/opt/kvr/help", Loader());
    EXPECT_TRUE(ApplicationHelpContext(1114));
    EXPECT_TRUE(ApplicationHelpCommand(HELP_CONTEXTPOPUP, 1081));
    // Takes effect for later calls only: the two requests above carry the bare file name.
    CQrnHtmlHelp::SetWindowName("BHelp");
    EXPECT_TRUE(ApplicationHelpContext(1077));

    ASSERT_EQ(viewer.calls.size(), 3u);
    EXPECT_EQ(viewer.calls[0].file, "/opt/kvr/help");
    EXPECT_EQ(viewer.calls[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(viewer.calls[0].data, 1114);
    EXPECT_EQ(viewer.calls[1].file, "/opt/kvr/help");
    EXPECT_EQ(viewer.calls[1].command, HH_HELP_CONTEXT);
    EXPECT_EQ(viewer.calls[1].data, 1081);
    // The window type is joined to the file name with ">", the HTML Help form for choosing a
    // window.
    EXPECT_EQ(viewer.calls[2].file, "/opt/kvr/help>BHelp");
    EXPECT_EQ(viewer.calls[2].data, 1077);
    // Three requests share one load, so the viewer is kept between calls.
    EXPECT_EQ(loads, 1);
}

TEST_F(HtmlHelpTest, HelpFinderShowsTheContentsWithoutTheContextWindowType)
{
    CQrnHtmlHelp::Open("/opt/kvr/help", Loader());
    CQrnHtmlHelp::SetWindowName("BHelp");
    EXPECT_TRUE(ApplicationHelpCommand(HELP_FINDER, 0));
    ASSERT_EQ(viewer.calls.size(), 1u);
    // The window type was set before the request, yet the contents call must leave it off.
    EXPECT_EQ(viewer.calls[0].file, "/opt/kvr/help");
    EXPECT_EQ(viewer.calls[0].command, HH_DISPLAY_TOC);
}

TEST_F(HtmlHelpTest, OtherCommandsDoNothingAndCountAsHandled)
{
    CQrnHtmlHelp::Open("/opt/kvr/help", Loader());
    for (unsigned command : {0u, 2u, 3u, 9u, 10u, 12u, 0x101u}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(ApplicationHelpCommand(command, 1114));
    }
    EXPECT_TRUE(viewer.calls.empty());
    // These commands are answered without even loading the viewer.
    EXPECT_EQ(loads, 0);
}

TEST_F(HtmlHelpTest, FailedLoadTellsTheUserAndTheNextRequestTriesAgain)
{
    // Two failures are lined up, so the first two requests each load in vain and prompt, and the
    // third succeeds.
    failLoads = 2;
    CQrnHtmlHelp::Open("/opt/kvr/help", Loader());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDOK);

    // A failed load still counts as handled, because the user has been told about it.
    EXPECT_TRUE(ApplicationHelpContext(1114));
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Error Initialising HTML Help"));
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The help viewer is missing."));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONWARNING);

    EXPECT_TRUE(ApplicationHelpContext(1114));
    EXPECT_EQ(prompts.Asked().size(), 2u);
    EXPECT_TRUE(viewer.calls.empty());

    EXPECT_TRUE(ApplicationHelpContext(1114));
    // Two failed attempts and one good one; the first two requests never reached a viewer, so only
    // one call is recorded.
    EXPECT_EQ(loads, 3);
    ASSERT_EQ(viewer.calls.size(), 1u);
    EXPECT_TRUE(ApplicationHelpContext(1082));
    EXPECT_EQ(loads, 3); // loaded once it worked
}

TEST_F(HtmlHelpTest, FailingCallShowsTheViewersDescription)
{
    CQrnHtmlHelp::Open("/opt/kvr/help", Loader());
    viewer.fail = true;
    // A prompt needs all three: a failing code, a description and a true result from GetLastError.
    // The next test takes them away one at a time.
    viewer.lastError = {-2147467259, QStringLiteral("There is no help for topic 4242.")};
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_TRUE(ApplicationHelpContext(4242));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("HTML Help Error"));
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("There is no help for topic 4242."));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONWARNING);
}

TEST_F(HtmlHelpTest, FailingCallWithoutAFailureToDescribeShowsNothing)
{
    CQrnHtmlHelp::Open("/opt/kvr/help", Loader());
    viewer.fail = true;
    kvrtest::ScriptedPrompts prompts; // nothing may be asked
    // Each row breaks one condition: a code of 0 is no failure, an empty description leaves
    // nothing to show, and the last row has GetLastError return false although the text is filled
    // in.
    const struct {
        int hr;
        const char* description;
        bool known;
    } cases[] = {{0, "fine", true}, {-1, "", true}, {-1, "unknown", false}};
    for (const auto& c : cases) {
        viewer.lastError = {c.hr, QString::fromLatin1(c.description)};
        viewer.lastErrorKnown = c.known;
        EXPECT_TRUE(ApplicationHelpContext(1114));
    }
    // Shows that all three requests reached the viewer, so the silence does not come from skipped
    // calls.
    EXPECT_EQ(viewer.calls.size(), 3u);
}

TEST_F(HtmlHelpTest, DestroyingTheHelpClosesItsWindowsUnloadsAndStopsHandling)
{
    CQrnHtmlHelp::Open("/opt/kvr/help", Loader());
    ApplicationHelpContext(1114);
    ASSERT_EQ(loads, 1);

    // Opening another help file destroys the first help object.
    CQrnHtmlHelp::Open("/opt/kvr/other", Loader());
    // Windows are closed by an explicit CloseAll as well as by destroying the viewer, hence one
    // count of each.
    EXPECT_EQ(viewer.closeAllCalls, 1);
    EXPECT_EQ(viewer.destroyed, 1);
    ApplicationHelpContext(1114);
    // The new help object loads its own viewer rather than taking over the old one.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(viewer.calls.back().file, "/opt/kvr/other");

    CQrnHtmlHelp::Close();
    EXPECT_EQ(CQrnHtmlHelp::Instance(), nullptr);
    EXPECT_EQ(viewer.destroyed, 2);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // False means that no help object exists at all. A failed load or a failed call returns true
    // instead.
    EXPECT_FALSE(ApplicationHelpContext(1114));
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("Help is not available")));
    // One call for each of the two files; the request after Close added none.
    EXPECT_EQ(viewer.calls.size(), 2u);
}

TEST_F(HtmlHelpTest, HelpObjectNotYetLoadedClosesNothing)
{
    CQrnHtmlHelp::Open("/opt/kvr/help", Loader());
    CQrnHtmlHelp::Close();
    // CloseAll belongs to a loaded viewer, and Close must not load one just to call it.
    EXPECT_EQ(viewer.closeAllCalls, 0);
    EXPECT_EQ(loads, 0);
}

// The program's own viewer over a help folder made for the test.
class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("help"));
        ASSERT_TRUE(QDir().mkpath(folder));
        WritePage(QStringLiteral("1114.html"), QStringLiteral("Options"));
        WritePage(QStringLiteral("index.html"), QStringLiteral("Contents"));
        // No loader is passed here, which selects the program's own viewer.
        CQrnHtmlHelp::Open(UnicodeToAnsi(folder));
        CQrnHtmlHelp::SetWindowName("BHelp");
    }
    void TearDown() override { CQrnHtmlHelp::Close(); }

    void WritePage(const QString& name, const QString& title)
    {
        QFile page(QDir(folder).filePath(name));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        // Both %1 places take the same title, so a single arg call fills the title element and the
        // heading.
        page.write(QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1>"
                                  "<p>Page text.</p></body></html>")
                       .arg(title)
                       .toUtf8());
    }

    // Finds a viewer by object name, which is the window type, or "HelpViewer" for a window opened
    // without one. Null means that no such window exists, so tests also use it to check that one
    // is gone.
    static THtmlHelpViewer* Viewer(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<THtmlHelpViewer*>(w); viewer && viewer->objectName() == name)
                return viewer;
        return nullptr;
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(HelpViewerTest, TopicOpensItsPageInTheWindowOfTheWindowType)
{
    ASSERT_TRUE(ApplicationHelpContext(1114));
    THtmlHelpViewer* viewer = Viewer(QStringLiteral("BHelp"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    // A topic is found by its number: 1114 maps to 1114.html in the help folder.
    EXPECT_EQ(viewer->Browser->source(),
              QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("1114.html"))));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Options"));
    EXPECT_TRUE(viewer->Browser->toPlainText().contains(QStringLiteral("Page text.")));
    viewer->resize(480, 240);
    EXPECT_TRUE(viewer->grab().save(kvrtest::ArtefactPath(QStringLiteral("help_viewer.png"))));

    // Contents go to a window without a type; the typed one stays as it was.
    ASSERT_TRUE(ApplicationHelpCommand(HELP_FINDER, 0));
    THtmlHelpViewer* contents = Viewer(QStringLiteral("HelpViewer"));
    ASSERT_NE(contents, nullptr);
    EXPECT_NE(contents, viewer);
    EXPECT_EQ(contents->windowTitle(), QStringLiteral("Contents"));

    // Closing the help object closes its windows.
    QPointer<THtmlHelpViewer> watched(viewer);
    CQrnHtmlHelp::Close();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(Viewer(QStringLiteral("HelpViewer")), nullptr);
}

TEST_F(HelpViewerTest, OpensBesideTheProgramWindowAndEscapeClosesIt)
{
    QWidget program;
    program.setObjectName(QStringLiteral("FormMain"));
    program.setGeometry(10, 20, 40, 300);
    program.show();
    program.activateWindow();
    // The window manager adds the frame some time after show. Until the two rectangles differ, the
    // frame's size is unknown and the positions below cannot be compared.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return program.frameGeometry() != program.geometry(); }));

    ASSERT_TRUE(ApplicationHelpContext(1114));
    QPointer<THtmlHelpViewer> viewer = Viewer(QStringLiteral("BHelp"));
    ASSERT_FALSE(viewer.isNull());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return viewer->frameGeometry() != viewer->geometry(); }));
    const QRect area = program.screen()->availableGeometry();
    // Without this room the viewer would be placed elsewhere and the checks below would fail for a
    // reason outside the code.
    ASSERT_GE(area.width(), program.frameGeometry().width() + viewer->frameGeometry().width())
        << "the screen has room beside the window";
    // QRect::right() is left + width - 1, so the next free pixel column is one further on.
    EXPECT_EQ(viewer->frameGeometry().left(), program.frameGeometry().right() + 1);
    EXPECT_EQ(viewer->frameGeometry().top(), program.frameGeometry().top());
    EXPECT_TRUE(area.contains(viewer->frameGeometry()));

    // The browser leaves Escape to its window.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the browser rather than the window, to prove that the browser passes the key up to
    // its parent.
    QApplication::sendEvent(viewer->Browser, &escape);
    EXPECT_TRUE(kvrtest::WaitFor([&] { return viewer.isNull(); }));
}

// F1 in a modal box shows the box's page in a help window the user can work
// in while the box runs: keys typed into the help window reach it, and it
// stays open after the box is gone. A help window already open from the main
// window is brought to the box in the same way.
TEST_F(HelpViewerTest, HelpFromAModalBoxIsInFrontOfItAndUsable)
{
    InstallHelpKey(*QCoreApplication::instance());
    for (const bool openBefore : {false, true}) {
        SCOPED_TRACE(openBefore ? "help already open" : "no help open");
        QWidget program;
        program.setObjectName(QStringLiteral("FormMain"));
        program.show();
        QPointer<THtmlHelpViewer> viewer;
        // In this pass the pointer is set before the box exists and is not looked up again after
        // the first F1, so the checks require this very window to come forward.
        if (openBefore) {
            ASSERT_TRUE(ApplicationHelpCommand(HELP_FINDER, 0));
            viewer = Viewer(QStringLiteral("HelpViewer"));
            ASSERT_FALSE(viewer.isNull());
        }

        // Owned by the pointer and also a child of program. It is reset before program goes out of
        // scope, which takes it off the parent's list and avoids a second delete.
        auto box = std::make_unique<QDialog>(&program);
        box->setObjectName(QStringLiteral("FormConnectionSettings"));
        auto* field = new QLineEdit(box.get());
        auto* help = new QPushButton(QStringLiteral("&Help"), box.get());
        help->setObjectName(QStringLiteral("ButtonHelp"));
        auto* layout = new QVBoxLayout(box.get());
        layout->addWidget(field);
        layout->addWidget(help);
        QObject::connect(help, &QPushButton::clicked, [openBefore] {
            // Picks the request whose window the pass looks for: the contents in "HelpViewer" or
            // topic 1114 in "BHelp".
            if (openBefore)
                ApplicationHelpCommand(HELP_FINDER, 0);
            else
                ApplicationHelpContext(1114);
        });

        // Shows after exec that the step really ran; otherwise its checks could be skipped
        // unnoticed.
        bool ran = false;
        kvrtest::ModalDialogDriver driver;
        // Runs while exec below is blocking, so capturing the locals by reference is sound.
        driver.Then([&](QWidget& window) {
            ran = true;
            field->setFocus();
            QTest::keyClick(field, Qt::Key_F1);
            if (!openBefore)
                viewer = Viewer(QStringLiteral("BHelp"));
            ASSERT_FALSE(viewer.isNull()) << "F1 opened no help window";
            EXPECT_TRUE(viewer->isVisible());
            // Activation is up to the window system and arrives later, so it is waited for.
            EXPECT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == viewer; }))
                << "the help window is not in front";
            EXPECT_EQ(QApplication::activeModalWidget(), &window) << "the box still runs";
            // A key typed as the user does, through the window system, which
            // holds back input from windows a modal box blocks.
            ASSERT_NE(viewer->windowHandle(), nullptr);
            QTest::keyClick(viewer->windowHandle(), Qt::Key_Escape);
            EXPECT_TRUE(kvrtest::WaitFor([&] { return viewer.isNull() || !viewer->isVisible(); }))
                << "the help window takes no keys while the box runs";
            // Opened again, it outlives the box.
            QTest::keyClick(field, Qt::Key_F1);
            // Looked up afresh, since closing the first window may have deleted it and cleared the
            // pointer.
            viewer = Viewer(openBefore ? QStringLiteral("HelpViewer") : QStringLiteral("BHelp"));
            ASSERT_FALSE(viewer.isNull());
            // Ends exec; without it the box would keep running.
            static_cast<QDialog&>(window).accept();
        });
        box->exec();
        EXPECT_TRUE(ran);
        box.reset();
        // The viewer must not be a child of the box, or the reset above would have deleted it.
        ASSERT_FALSE(viewer.isNull()) << "the help window closed with the box";
        EXPECT_TRUE(viewer->isVisible());
        ASSERT_NE(viewer->windowHandle(), nullptr);
        // Closes the window so that the next pass starts without a help window.
        QTest::keyClick(viewer->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(kvrtest::WaitFor([&] { return viewer.isNull(); }));
    }
}

TEST(HelpWindowPlacement, BesideTheReferenceWithinTheWorkArea)
{
    // Covers x from 0 to 999 and y from 30 to 729.
    const QRect area(0, 30, 1000, 700);
    const QSize size(400, 300);
    struct Case {
        const char* what;
        QRect reference;
        QSize size;
        QRect expected;
    };
    // Right is tried first: 50 + 500 = 550 leaves room for 400, and 0 + 600 + 400 = 1000 just
    // fits. From 450 the right side would end at 1350, so the window goes left to 450 - 400 = 50.
    // With the reference from 100 to 900 neither side has room, and the window is set against the
    // right edge at 1000 - 400 = 600, over the reference.
    const Case cases[] = {
        {"room on the right", QRect(50, 100, 500, 400), size, QRect(550, 100, 400, 300)},
        {"just fits on the right", QRect(0, 100, 600, 400), size, QRect(600, 100, 400, 300)},
        {"room only on the left", QRect(450, 100, 500, 400), size, QRect(50, 100, 400, 300)},
        {"room on neither side", QRect(100, 100, 800, 400), size, QRect(600, 100, 400, 300)},
        {"reference above the area", QRect(50, 0, 500, 400), size, QRect(550, 30, 400, 300)},
        {"reference low on the screen", QRect(50, 600, 500, 100), size, QRect(550, 430, 400, 300)},
        {"larger than the area", QRect(50, 100, 500, 400), QSize(1200, 800), QRect(0, 30, 1000, 700)},
    };
    // The top follows the reference but stays in the area: 0 is raised to 30, and 600 is lowered
    // to 30 + 700 - 300 = 430. A window of 1200 by 800 is cut to the area's own 1000 by 700.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HelpWindowBeside(c.size, c.reference, area), c.expected);
    }
}

TEST_F(HelpViewerTest, MissingPageGivesAClearMessage)
{
    kvrtest::ScriptedPrompts prompts;
    // One answer for the missing topic and one for the missing contents page.
    prompts.Then(IDOK).Then(IDOK);
    ApplicationHelpContext(9999);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("HTML Help Error"));
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("There is no help for topic 9999")));
    EXPECT_TRUE(prompts.Last().Text.contains(QDir(folder).filePath(QStringLiteral("9999.html"))));
    // A failed request must not leave an empty window behind.
    EXPECT_EQ(Viewer(QStringLiteral("BHelp")), nullptr);

    // Removed after Open and a first request, so the page has to be looked for when the contents
    // are asked for.
    QFile::remove(QDir(folder).filePath(QStringLiteral("index.html")));
    ApplicationHelpCommand(HELP_FINDER, 0);
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("help contents were not found")));
}

TEST(OSVersionInfoTest, ReportsTheRunningSystem)
{
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    // A release such as 6.8.0-45-generic splits into "6", "8" and "0-45-generic"; the first two
    // parts are read below.
    const QStringList release = QString::fromLocal8Bit(names.release).split(QLatin1Char('.'));
    ASSERT_GE(release.size(), 2);

    const OSVersionInfoC& info = GetOSVersionInfo();
    // Equal addresses mean that every call hands out the same record.
    EXPECT_EQ(&info, &GetOSVersionInfo());
    EXPECT_TRUE(info.IsWinNT());
    EXPECT_EQ(info.GetPlatformId(), VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.GetMajorVersion(), release[0].toUInt());
    // Cuts at the first character that is not a digit, so a part like "8-rc1" still gives 8.
    EXPECT_EQ(info.GetMinorVersion(), release[1].section(QRegularExpression(QStringLiteral("\\D")), 0, 0).toUInt());
    // Five 32-bit fields and 128 UTF-16 units: 20 + 256 = 276 bytes.
    EXPECT_EQ(info.Record().dwOSVersionInfoSize, 276u);
    EXPECT_EQ(info.Record().dwMajorVersion, info.GetMajorVersion());
    const QString text = QString::fromUtf16(info.Record().szCSDVersion);
    EXPECT_TRUE(text.startsWith(QString::fromLocal8Bit(names.sysname) + QLatin1Char(' ')));
    // The last unit must stay zero, as fromUtf16 above reads up to a terminator.
    EXPECT_EQ(info.Record().szCSDVersion[127], u'\0');
}

TEST(OSVersionInfoTest, QueryRefusesARecordOfAnotherSize)
{
    OSVERSIONINFOW record{};
    record.dwOSVersionInfoSize = 148;
    // A marker value: finding 77 afterwards shows that the refused call left the record alone, as
    // does the platform id still at its initial zero.
    record.dwMajorVersion = 77;
    EXPECT_FALSE(GetVersionEx(record));
    EXPECT_EQ(record.dwMajorVersion, 77u);
    EXPECT_EQ(record.dwPlatformId, 0u);
}

} // namespace
