// The main window: construction, display, the close sequence, the fatal-error
// handler and a second copy of the program.
#include "app/shell/form_main.h"
#include "app/dialogs/window_fit.h"

#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "app/controls/status_bar.h"
#include "app/shell/program_services.h"
#include "comms/ip_discovery.h"
#include "comms/windows/form_dash_connections.h"
#include "foundation/form_placement.h"
#include "foundation/version_info.h"
#include "platform/system_folders.h"
#include "platform/window_placement.h"
#include "tests/app/shell/form_main_test_support.h"
#include "tests/support/accessible_names.h"
#include "tests/support/scripted_dialogs.h"

#include <QPushButton>
#include <QTabWidget>
#include "tests/support/scripted_prompts.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <thread>

namespace {

using formmaintest::Contains;
using formmaintest::IndexOf;

class MainWindow : public formmaintest::MainFormFixture {};

TEST_F(MainWindow, ConstructionRunsItsStepsInOrderAndShowsOnlyAfterTheBatchDecision)
{
    kvrtest::ScriptedPrompts prompts; // construction asks nothing
    TFormMain& form = Create();

    EXPECT_EQ(FormMain, &form);
    EXPECT_TRUE(form.IsFirstInstance);
    EXPECT_EQ(form.SingleInstance.Name(), QStringLiteral("OneInstance-KvrmanagerExe"));
    // With this off, the application does not show the window by itself; the start-up work does so
    // once it has decided about batch use.
    EXPECT_FALSE(Application().ShowMainForm);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager"));
    ASSERT_NE(CQrnHtmlHelp::Instance(), nullptr);
    EXPECT_EQ(CQrnHtmlHelp::Instance()->HelpFile(), DefaultHelpFilePath());
    EXPECT_EQ(CQrnHtmlHelp::Instance()->WindowType(), "BHelp");

    const std::vector<std::string> order = {"create firmware helper", "create config helper with firmware helper",
                                            "current file ''", "load connections", "register discovery"};
    // Only neighbouring steps are compared, so other log entries may stand between them.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(IndexOf(Log, order[i - 1]), IndexOf(Log, order[i])) << order[i];
    EXPECT_FALSE(Started()) << "start-up work waits for the posted messages";

    ASSERT_TRUE(RunStartup());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(Started());
    EXPECT_FALSE(Application().Terminated());
}

// Discovery's worker finds no service: the main window says so where it says
// the program's state, not only the standard error.
TEST_F(MainWindow, SaysInItsStatusBarThatTheDiscoveryServiceCannotBeReached)
{
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    // Called from a thread of its own, as discovery's worker would. The join leaves only the
    // delivery to the window's thread to wait for.
    std::thread([] { SayDiscoveryUnreachable(); }).join();
    const QString text = QString::fromLatin1(kDiscoveryUnreachableText);
    EXPECT_TRUE(kvrtest::WaitFor([&] { return form.StatusBar->PanelText(0) == text; }))
        << form.StatusBar->PanelText(0).toStdString();
}

TEST_F(MainWindow, HasTheDesignedComponentsAndSizeAndLeavesScreenshots)
{
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    // The positions and visibility checked below are settled only once the window is on the
    // screen.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isVisible(); }));

    // The components are looked up by object name, so renaming one in the window has to be
    // followed here.
    for (const char* name :
         {"PanelToolAndBmpBar", "PanelToolBar", "PanelBmpBar", "ToolbarLogo", "StatusBar", "PanelCentreBitmap",
          "PanelBitmapBackground", "ImageCentreBitmap", "LabelCurrentConnection", "LabelNotForRelease", "LabelHexVersion",
          "LabelProgramVersion", "MainMenu", "SpeedButtonFileOpen", "SpeedButtonFileSave", "SpeedButtonEditDetails",
          "SpeedButtonCheckSourceChannels", "SpeedButtonChannelSummary", "SpeedButtonSetupInputPins",
          "SpeedButtonSetupLogging", "SpeedButtonSetupDisplay", "SpeedButtonSetupAlarms", "SpeedButtonSendConfigToDash",
          "SpeedButtonZeroSensors", "SpeedButtonMonitorActiveChannels", "SpeedButtonSimulate",
          "SpeedButtonLoggingRetrieve", "SpeedButtonGetConfig", "SpeedButtonHelpTopics", "BevelToolBarDiv1",
          "BevelToolBarDiv2", "BevelToolBarDiv3", "BevelToolBarDiv4", "BevelToolBarDiv5"})
        EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The image list is looked up by its own type, apart from the widgets above and the menus
    // below.
    EXPECT_NE(form.findChild<TImageList*>(QStringLiteral("ImageListMenu")), nullptr);
    for (const char* name : {"SubMenuFile", "SubMenuInputs", "SubMenuCalculations", "SubMenuFunctions", "SubMenuOnline",
                             "SubMenuOnlineView", "SubMenuOnlineRetrieve", "SubMenuOnlineTest", "SubMenuOnlineMisc",
                             "SubMenuTools", "SubMenuHelp"})
        EXPECT_NE(form.findChild<QMenu*>(QString::fromLatin1(name)), nullptr) << name;

    // 1024 by 720 centred on the work area, cut so that its frame stays
    // within the area too (this screen is narrower than the window), with
    // room for the frame a window manager may draw.
    const QRect work = PrimaryWorkArea();
    const QMargins frame = AssumedFrameMargins();
    EXPECT_TRUE(work.contains(form.frameGeometry())) << form.frameGeometry().x() << " + " << form.frameGeometry().width();
    // The smaller of the two widths wins. With a work area 800 wide and 4 assumed for the frame on
    // each side, the window would be 792 wide; with 1920 it keeps its 1024.
    EXPECT_EQ(form.width(), std::min(1024, work.width() - frame.left() - frame.right()));
    EXPECT_EQ(form.height(), std::min(720, work.height() - frame.top() - frame.bottom()));

    EXPECT_EQ(form.PanelToolAndBmpBar->height(), 28);
    EXPECT_EQ(form.PanelToolAndBmpBar->y(), 0);
    EXPECT_EQ(form.PanelBmpBar->width(), 88);
    // The branding panel ends exactly at the bar's right edge.
    EXPECT_EQ(form.PanelBmpBar->x() + 88, form.PanelToolAndBmpBar->width());
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the 1 taken from the client height.
    EXPECT_EQ(form.StatusBar->geometry().bottom(), form.ClientArea->height() - 1);
    ASSERT_EQ(form.StatusBar->PanelCount(), 3);

    // Tool bar: left to right from 8, 2 pixels apart, at top 3.
    const std::vector<QWidget*> order = {
        form.SpeedButtonFileOpen, form.SpeedButtonFileSave, form.SpeedButtonEditDetails,
        form.SpeedButtonCheckSourceChannels, form.SpeedButtonChannelSummary, form.BevelToolBarDiv1,
        form.SpeedButtonSetupInputPins, form.SpeedButtonSetupLogging, form.SpeedButtonSetupDisplay,
        form.SpeedButtonSetupAlarms, form.BevelToolBarDiv2, form.SpeedButtonSendConfigToDash, form.BevelToolBarDiv3,
        form.SpeedButtonZeroSensors, form.SpeedButtonMonitorActiveChannels, form.SpeedButtonSimulate,
        form.BevelToolBarDiv4, form.SpeedButtonLoggingRetrieve, form.SpeedButtonGetConfig, form.BevelToolBarDiv5,
        form.SpeedButtonHelpTopics};
    int left = 8;
    for (QWidget* widget : order) {
        EXPECT_EQ(widget->pos(), QPoint(left, 3)) << widget->objectName().toStdString();
        EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        // right() is the last column inside the button, so 1 leads to the first free column and 2
        // is the gap. A button at 8 that is 25 wide ends at 32, and the next one starts at 35.
        left = widget->geometry().right() + 1 + 2;
    }

    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("main_window.png"))));
    // popup() returns at once, unlike exec(), so the test can wait for the menu and take its
    // picture. The menu is placed just below the menu bar.
    form.SubMenuFile->popup(form.mapToGlobal(QPoint(0, form.MainMenu->height())));
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.SubMenuFile->isVisible(); }));
    EXPECT_TRUE(form.SubMenuFile->grab().save(kvrtest::ArtefactPath(QStringLiteral("main_window_file_menu.png"))));
    form.SubMenuOnline->popup(form.mapToGlobal(QPoint(200, form.MainMenu->height())));
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.SubMenuOnline->isVisible(); }));
    EXPECT_TRUE(form.SubMenuOnline->grab().save(kvrtest::ArtefactPath(QStringLiteral("main_window_online_menu.png"))));
    // Closed in reverse order of opening, the menu on top first.
    form.SubMenuOnline->close();
    form.SubMenuFile->close();
}

// The window system's plugin adds a display name set apart from the
// application's name to every title ("Quarn KVR Manager - Untitled — Quarn KVR
// Manager", "Error — Quarn KVR Manager" cut short in a small box). With the
// title as the application's name there is none to add.
TEST_F(MainWindow, TitlesReachTheWindowSystemAsTheCaptionsAlone)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    TFormMain& form = Create();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Quarn KVR Manager"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // Qt gives the application name as the display name while none is set. A title that follows
    // this change therefore shows that no separate one exists.
    QCoreApplication::setApplicationName(QStringLiteral("Other"));
    EXPECT_EQ(Application().Title(), QStringLiteral("Other")) << "no display name of its own";
    // The name belongs to the whole application, so it is put back for the checks below and for
    // later tests.
    Application().SetTitle(QStringLiteral("Quarn KVR Manager"));

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quarn KVR Manager"));
    Application().ShowException(Exception(QStringLiteral("Broken")));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Quarn KVR Manager"));
}

TEST_F(MainWindow, ResizeLaysOutTheBrandingPanelAndStatusPanels)
{
    TFormMain& form = Create();
    struct Case {
        int clientWidth;
        int panel0;
    };
    // The first panel takes what the fixed 110 and 55 leave: 1008 - 165 = 843 and 700 - 165 = 535.
    // Below 480 it stops shrinking, so 479 gives the same 315 as 480.
    for (const Case c : {Case{479, 315}, Case{480, 315}, Case{1008, 843}, Case{700, 535}}) {
        form.resize(c.clientWidth, 600);
        // The client area follows the window's new size through events, so its width is waited for
        // before anything is measured.
        ASSERT_TRUE(kvrtest::WaitFor([&] { return form.ClientArea->width() == c.clientWidth; }));
        // Called directly, so the layout measured below is worked out from the width just reached.
        form.FormResize();
        EXPECT_EQ(form.StatusBar->PanelWidth(0), c.panel0) << c.clientWidth;
        EXPECT_EQ(form.StatusBar->PanelWidth(1), 110);
        EXPECT_EQ(form.StatusBar->PanelWidth(2), 55);
        // Side by side without gaps: from 480 on the last one ends at the window's edge.
        int left = 0;
        // Each panel has to start where the one before it ended, which finds gaps and overlaps
        // alike.
        for (int index = 0; index < form.StatusBar->PanelCount(); ++index) {
            const auto* panel = form.StatusBar->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(index));
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->x(), left) << c.clientWidth << " panel " << index;
            left = panel->geometry().right() + 1;
        }
        // At 479 the panels add up to 480, one pixel more than the bar, so the right edge is not
        // compared there.
        if (c.clientWidth >= 480) {
            EXPECT_EQ(left, form.StatusBar->width()) << c.clientWidth;
        }

        const int clientHeight = form.ClientArea->height();
        // The picture panel leaves 4 pixels at the left and right, starts 4 below the 28 pixel bar
        // and ends 2 above the status bar. At a width of 700 it is 692 wide.
        EXPECT_EQ(form.PanelCentreBitmap->geometry(),
                  QRect(4, 32, c.clientWidth - 8, clientHeight - 32 - form.StatusBar->height() - 2));
        const QSize background = form.PanelBitmapBackground->size();
        // Centred with whole-number division, as the expected value must round the same way as the
        // layout.
        EXPECT_EQ(form.ImageCentreBitmap->pos(), QPoint((background.width() - form.ImageCentreBitmap->width()) / 2,
                                                        (background.height() - form.ImageCentreBitmap->height()) / 2));
        const QRect hex = form.LabelHexVersion->geometry();
        // The HEX label is the anchor, 12 from the right and 8 from the bottom. The program
        // version sits 12 to its left and the release warning 4 above it, so a change in its size
        // moves both.
        EXPECT_EQ(hex.topLeft(), QPoint(background.width() - hex.width() - 12, background.height() - hex.height() - 8));
        EXPECT_EQ(form.LabelProgramVersion->pos(), QPoint(hex.x() - form.LabelProgramVersion->width() - 12, hex.y()));
        EXPECT_EQ(form.LabelCurrentConnection->pos(), QPoint(12, background.height() - hex.height() - 8));
        EXPECT_EQ(form.LabelNotForRelease->pos(),
                  QPoint(background.width() - form.LabelNotForRelease->width() - 12,
                         hex.y() - form.LabelNotForRelease->height() - 4));
    }
}

TEST(MainWindowColours, ContrastTextIsWhiteOnlyNearerToBlack)
{
    struct Case {
        QColor colour;
        QColor text;
    };
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // The nearer end decides. Red differs from black by 255 in one channel and from white by 255
    // in two, so it counts as dark and gets white text; yellow is the reverse. Grey 127 is 127
    // from black and 128 from white, which makes it the last grey with white text.
    for (const Case& c : {Case{white, black}, Case{black, white}, Case{QColor(0, 0, 128), white},
                          Case{QColor(127, 127, 127), white}, Case{QColor(128, 128, 128), black},
                          Case{QColor(255, 255, 0), black}, Case{QColor(255, 0, 0), white}})
        EXPECT_EQ(TFormMain::ContrastTextColour(c.colour), c.text) << c.colour.name().toStdString();
}

TEST_F(MainWindow, BrandingShowsVersionsInTheColoursOfThePicture)
{
    TFormMain& form = Create();
    EXPECT_EQ(form.LabelProgramVersion->text(), QStringLiteral("Version ") + QString::fromStdString(GetFileVersionText()));
    EXPECT_EQ(form.LabelHexVersion->text(), QStringLiteral("(HEX not found)"));
    EXPECT_TRUE(form.LabelHexVersion->toolTip().contains(QStringLiteral("firmware package was found")))
        << "what the missing HEX means is said";
    // isVisibleTo() tells whether the label would show if the window did. The window is not shown
    // in this test, so isVisible() would be false for every label.
    EXPECT_FALSE(form.LabelNotForRelease->isVisibleTo(&form));
    EXPECT_FALSE(form.LabelCurrentConnection->isVisibleTo(&form));
    EXPECT_TRUE(form.LabelHexVersion->isVisibleTo(&form));

    // The picture's top left pixel gives the colour for the panel around it and for the labels on
    // it, so they run into each other without an edge.
    const QColor background = TFormMain::BrandLogoMain().pixelColor(0, 0);
    for (QWidget* widget : {static_cast<QWidget*>(form.PanelBitmapBackground), static_cast<QWidget*>(form.LabelHexVersion),
                            static_cast<QWidget*>(form.LabelProgramVersion)})
        EXPECT_EQ(widget->palette().color(QPalette::Window), background) << widget->objectName().toStdString();
    EXPECT_EQ(form.LabelHexVersion->palette().color(QPalette::WindowText), TFormMain::ContrastTextColour(background));

    // The label is filled during construction, so the old window goes and the new version is set
    // before another one is created.
    Form.reset();
    Product.PackageVersion = "2.3.4";
    EXPECT_EQ(Create().LabelHexVersion->text(), QStringLiteral("(HEX 2.3.4)"));
}

TEST_F(MainWindow, SplashFileInTheDataFolderReplacesThePicture)
{
    // The window picks its picture while it is being built, so the file has to be in place before
    // Create().
    const QString splash = QFile::decodeName(NativePath(AppendPathName(ProgramDataFolder(), "splash.bmp")));
    QImage white(40, 30, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(splash, "BMP"));
    // Deletes the file however the test ends, including by a failed assertion, so later windows
    // get the built-in picture again.
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{splash};

    TFormMain& form = Create();
    EXPECT_EQ(form.ImageCentreBitmap->size(), QSize(40, 30));
    // The splash is white at its corner pixel, so the background turns white and the version text
    // black.
    EXPECT_EQ(form.PanelBitmapBackground->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form.LabelProgramVersion->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(MainWindow, ConnectionLabelNamesTheCurrentConnection)
{
    TFormMain& form = Create();
    // With no connection in the list the label stays hidden.
    form.ShowActiveConnection();
    EXPECT_FALSE(form.LabelCurrentConnection->isVisibleTo(&form));

    Connections.AddCan("Bench");
    Connections.SetCurrentIndex(0);
    form.ShowActiveConnection();
    EXPECT_TRUE(form.LabelCurrentConnection->isVisibleTo(&form));
    // A single connection is named without a position; "n of m" appears only when there is a
    // choice, as below.
    EXPECT_EQ(form.LabelCurrentConnection->text(), QStringLiteral("Connection : Bench (USB/CAN 0x340,0x210)"));

    Connections.AddIp("PitWall", 1234);
    Connections.AddCan("Spare");
    // The index counts from 0 and the label from 1, so index 1 of three connections reads "2 of
    // 3".
    Connections.SetCurrentIndex(1);
    form.show();
    form.ShowActiveConnection();
    EXPECT_EQ(form.LabelCurrentConnection->text(),
              QStringLiteral("Connection 2 of 3 : PitWall (IP to Device 1234)"));
    form.grab().save(kvrtest::ArtefactPath(QStringLiteral("main_window_connection.png")));
}

// Tools > Connection Settings opens the connections window through the
// program's connection windows; the label shows the connection made active.
TEST_F(MainWindow, ConnectionSettingsWindowChoosesTheConnectionTheLabelShows)
{
    // Stands in for the user in the connections window. The constructor takes the seam and the
    // destructor gives it back, so it lasts for this test only.
    struct ChooseSecond : IDialogSeam {
        ChooseSecond() : previous(SetDialogSeam(this)) {}
        ~ChooseSecond() override { SetDialogSeam(previous); }
        int Exec(QDialog& dialog) override
        {
            auto* form = dynamic_cast<TFormDashConnections*>(&dialog);
            // Another window is reported as a failure and rejected, so the test ends instead of
            // waiting in a modal loop.
            if (form == nullptr) {
                ADD_FAILURE() << "Unexpected window " << dialog.windowTitle().toStdString();
                return QDialog::Rejected;
            }
            ++Shown;
            form->ListViewConnections->setCurrentItem(form->ListViewConnections->topLevelItem(1));
            // The selected row is made active first and OK then accepts it. The handlers are
            // called without a modal loop, so the answer is read from result().
            form->ButtonMakeActiveClick();
            form->ButtonOkClick();
            return form->result();
        }
        IDialogSeam* previous;
        int Shown = 0;
    } choose;
    Connections.AddCan("Bench");
    Connections.AddIp("PitWall", 1234);
    Connections.SetCurrentIndex(0);
    TFormMain& form = Create();
    form.ShowActiveConnection();
    EXPECT_EQ(form.LabelCurrentConnection->text(), QStringLiteral("Connection 1 of 2 : Bench (USB/CAN 0x340,0x210)"));
    form.MenuItemConnectionSettingsClick();
    EXPECT_EQ(choose.Shown, 1);
    EXPECT_EQ(form.LabelCurrentConnection->text(), QStringLiteral("Connection 2 of 2 : PitWall (IP to Device 1234)"));
    // The saved index counts from 0, so this is the second connection.
    EXPECT_TRUE(Contains(Log, "save connections 1"));
}

TEST_F(MainWindow, DigitKeysChooseTheConnectionAndOtherKeysDoNothing)
{
    TFormMain& form = Create();
    Connections.AddCan("Bench");
    Connections.AddIp("Car", 7);
    Connections.SetCurrentIndex(0);

    auto press = [&](const QString& text) {
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, text);
        // A new event counts as accepted. It is ignored first so that isAccepted() afterwards
        // tells whether the window took the key.
        event.ignore();
        QCoreApplication::sendEvent(&form, &event);
        return event.isAccepted();
    };
    const std::size_t calls = Log.size();
    // With two connections "3" is past the end, and "0" stands before the first, which is "1".
    // Neither changes the index or saves anything.
    press(QStringLiteral("3"));
    press(QStringLiteral("0"));
    EXPECT_EQ(Connections.GetCurrentIndex(), 0);
    EXPECT_EQ(Log.size(), calls) << "nothing saved";

    // Digit 2 selects index 1, saves the choice at once and brings the label up to date.
    EXPECT_TRUE(press(QStringLiteral("2")));
    EXPECT_EQ(Connections.GetCurrentIndex(), 1);
    EXPECT_EQ(Log.back(), "save connections 1");
    EXPECT_EQ(form.LabelCurrentConnection->text(), QStringLiteral("Connection 2 of 2 : Car (IP to Device 7)"));

    EXPECT_TRUE(press(QStringLiteral("a"))) << "letters are swallowed";
    EXPECT_EQ(Connections.GetCurrentIndex(), 1);
}

TEST_F(MainWindow, HintsOfTheActiveApplicationGoToTheFirstStatusPanel)
{
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    form.activateWindow();
    // The window system grants activation in its own time, so the test waits for it before sending
    // the hint.
    ASSERT_TRUE(kvrtest::WaitFor([] { return Application().Active(); }));
    QStatusTipEvent tip(QStringLiteral("Saves to the current file"));
    // The tip is sent to the menu bar, as Qt does when the mouse passes over a menu item, and must
    // end up in the status bar's first panel.
    QCoreApplication::sendEvent(form.MainMenu, &tip);
    EXPECT_EQ(form.StatusBar->PanelText(0), QStringLiteral("Saves to the current file"));
    EXPECT_EQ(form.SpeedButtonFileSave->toolTip(), QStringLiteral("Save File"));
    EXPECT_EQ(form.SpeedButtonFileSave->statusTip(), QStringLiteral("Saves to the current file"));
}

TEST_F(MainWindow, CancelInTheSavePromptKeepsTheProgramRunning)
{
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    // A false answer from the helper stands for Cancel in the save prompt.
    Helper().CloseAnswer = false;
    Log.clear();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.DeviceConfigHelper, nullptr);
    EXPECT_FALSE(Application().Terminated());
    EXPECT_FALSE(Contains(Log, "current file ''")) << "the history is written only when the close goes on";

    // Set before the close, because a close that goes on destroys the helper.
    Helper().CloseAnswer = true;
    Log.clear();
    EXPECT_TRUE(form.close());
    // The whole log is compared: the question comes first and the current file is cleared only
    // after it was answered.
    EXPECT_EQ(Log, (formmaintest::CallLog{"query close", "current file ''"}));
    EXPECT_EQ(form.DeviceConfigHelper, nullptr);
    EXPECT_EQ(form.FirmwareHelper, nullptr);
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(MainWindow, ClosingRestoresAMinimisedSimulationAndHonoursItsRefusal)
{
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    form.MenuItemSimulate->trigger();
    // A QPointer turns null when the window is destroyed, which is how the end of this test sees
    // it go.
    QPointer<TFormSimulateByFunction> simulation = formmaintest::FakeSimulations::Window(form);
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return simulation->Pane().Timer->isActive(); }));
    // The changed layout gives the pane something to ask about when it is closed.
    formmaintest::FakeSimulations::ChangeLayout(*simulation);
    simulation->showMinimized();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return simulation->isMinimized(); }));

    // The pane's question comes with the window restored; Cancel keeps it.
    kvrtest::ScriptedPrompts prompts;
    // Starts as true, so the check below passes only if the question was really asked and the
    // window was no longer minimised at that moment.
    bool minimisedWhenAsked = true;
    prompts.Then([&](const PromptRequest&) {
        minimisedWhenAsked = simulation->isMinimized();
        return int(IDCANCEL);
    });
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(minimisedWhenAsked) << "restored before it was asked";
    EXPECT_FALSE(Application().Terminated());
    EXPECT_NE(form.DeviceConfigHelper, nullptr);
    // After Cancel the simulation goes on running as before, and the main window keeps its helper.
    EXPECT_TRUE(simulation->Pane().Timer->isActive());

    // No gives up the layout change and lets the close go on.
    prompts.Then(IDNO);
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(Application().Terminated());
    // The queued Closed arrives after the close and only destroys the window.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return simulation.isNull(); }));
    EXPECT_FALSE(form.SimulateForm);
}

TEST_F(MainWindow, MonitorChannelsRunsModallyAndItsCloseMessageIsIgnored)
{
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    Simulations.RealMonitor = true;
    QPointer<QWidget> monitor;
    kvrtest::ScriptedDialogs dialogs;
    // The command runs the monitor modally; this script takes the place of that loop, presses the
    // window's own close button and returns its result.
    dialogs.ThenA<TFormTelemetryByFunction>([&](TFormTelemetryByFunction& window) {
        monitor = &window;
        EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Monitor Channels")));
        EXPECT_EQ(window.parentWidget(), &form);
        EXPECT_TRUE(window.Pane().PageControl->isTabVisible(1));
        window.show();
        window.Pane().CloseB->click();
        return window.result();
    });
    form.MenuItemMonitorChannels->trigger();
    EXPECT_TRUE(Contains(Log, "create monitor"));
    // Freed by the command; its Closed arrives afterwards and is not the Simulate window's.
    EXPECT_TRUE(monitor.isNull());
    // Delivers the queued Closed message while the test watches. The monitor is already freed, and
    // the message must not be taken for the end of a simulation.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(form.SimulateForm);
    EXPECT_TRUE(form.MenuItemSimulate->isVisible());
    EXPECT_TRUE(form.MenuItemMonitorChannels->isEnabled());
    EXPECT_FALSE(Application().Terminated());
}

TEST_F(MainWindow, SimulationClosedMessageForAnotherWindowChangesNothing)
{
    TFormMain& form = Create();
    form.MenuItemSimulate->trigger();
    ASSERT_TRUE(form.SimulateForm);
    // Kept apart from SimulateForm, which is emptied before the window itself is deleted.
    QPointer<QWidget> window = form.SimulateForm->Window();
    TFormSimulateByFunction other(nullptr, Simulations.Device);
    // The signal comes from the right pane but carries another window's address, and the main
    // window must go by that address.
    emit form.SimulateForm->Pane().Closed(&other);
    // Delivers only the queued slot calls waiting for the main window. Deferred deletions are a
    // different event type and stay where they are.
    QCoreApplication::sendPostedEvents(&form, QEvent::MetaCall);
    EXPECT_TRUE(form.SimulateForm);
    EXPECT_FALSE(window.isNull());

    // Its own: forgotten at once, deleted from the event loop.
    emit form.SimulateForm->Pane().Closed(form.SimulateForm.get());
    QCoreApplication::sendPostedEvents(&form, QEvent::MetaCall);
    EXPECT_FALSE(form.SimulateForm);
    EXPECT_TRUE(form.MenuItemSimulate->isVisible());
    // The deletion waits for the event loop, so the window outlives the reset of SimulateForm for
    // a moment.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window.isNull(); }));
}

TEST_F(MainWindow, ASimulationClosedWhileItWaitsForTheLoggerGoesCleanly)
{
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    form.MenuItemSimulate->trigger();
    QPointer<TFormSimulateByFunction> simulation = formmaintest::FakeSimulations::Window(form);
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return simulation->Pane().Timer->isActive(); }));
    simulation->activateWindow();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return simulation->isActiveWindow(); }));
    // The cable is pulled and stays out; while the window waits for the
    // logger the user closes it from the main window's menu.
    bool asked = false;
    // Replaces the pane's real waiting. Each pause moves the fake logger's clock on, and the first
    // one also closes the window, so the close arrives in the middle of the pane's own wait.
    simulation->DeviceAccess().SetPause([&](int ms) {
        Simulations.Logger.AdvanceTime(ms);
        // The close is triggered once only, however many pauses follow.
        if (!asked) {
            asked = true;
            form.MenuItemCloseSimulate->trigger();
        }
    });
    // The connection has to be up before the cable is pulled, so that the pane loses a logger it
    // was talking to.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return simulation->Pane().StatusText(0) == QStringLiteral("Connection OK"); }));
    Simulations.Unplugged = true;
    ASSERT_TRUE(kvrtest::WaitFor([&] { return simulation.isNull(); }));
    Simulations.Unplugged = false;
    // Shows that the window was closed from inside the wait and did not go for some other reason.
    EXPECT_TRUE(asked);
    EXPECT_FALSE(form.SimulateForm);
    EXPECT_TRUE(form.MenuItemSimulate->isVisible());
}

TEST_F(MainWindow, UncaughtExceptionShowsTheFatalErrorAndEndsTheLoopWithoutTheSavePrompt)
{
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    // Makes the File New command throw, with a configuration loaded that would otherwise give a
    // reason for a save prompt.
    Helper().ThrowOnNew = true;
    Helper().Loaded = true;
    Log.clear();

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    bool stuck = false;
    // The command is triggered from inside the message loop, so the exception travels through
    // event handling as it would after a user's click.
    QTimer::singleShot(0, &form, [&] { form.MenuItemFileNew->trigger(); });
    QTimer guard; // goes with the test
    guard.setSingleShot(true);
    // If the loop does not end by itself within 10 seconds it is stopped from here, so that the
    // test fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        QCoreApplication::exit(99);
    });
    guard.start(10000);
    Application().Run();
    guard.stop();
    EXPECT_FALSE(stuck) << "the message loop did not end";

    // Exactly one box: the fatal error, with no save question before or after it.
    ASSERT_EQ(prompts.Asked().size(), 1u);
    const PromptRequest& box = prompts.Asked().front();
    EXPECT_EQ(box.Caption, QStringLiteral("Quarn KVR Manager ") + QString::fromStdString(GetFileVersionText()));
    EXPECT_EQ(box.Text, QStringLiteral("A fatal error has occurred, the application will be terminated.\r\n"
                                       "Please contact Quarn for assistance.\r\n\r\n"
                                       "----- Error Details -----\r\n\r\nNobody expected this"));
    EXPECT_EQ(box.Flags, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(Application().ExitCode, kFatalErrorExitCode) << "a script could not tell the end from success";
    // The helper was not asked whether it may close, so the end did not go through the normal
    // close sequence.
    EXPECT_FALSE(Contains(Log, "query close"));

    // What the program entry does next: hide and destroy, asking nothing.
    form.hide();
    Form.reset();
    EXPECT_FALSE(Contains(Log, "query close"));
}

TEST_F(MainWindow, AScreenReaderHasANameForEveryToolBarButtonAndView)
{
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isVisible(); }));
    // The helper lists the controls that have no accessible name, so an empty text means that none
    // was found.
    EXPECT_EQ(kvrtest::UnnamedControls(form), "");
    // The tool tip's words, with the longer hint as the description.
    EXPECT_EQ(form.SpeedButtonFileOpen->accessibleName(), QStringLiteral("Open File"));
    EXPECT_EQ(form.SpeedButtonFileOpen->accessibleDescription(), QStringLiteral("Opens an existing file"));
}

TEST_F(MainWindow, SecondCopyBuildsItsWindowQuietlyAndDoesNoWorkOfItsOwn)
{
    TFormMain& first = Create();
    ASSERT_TRUE(RunStartup());
    ASSERT_TRUE(first.IsFirstInstance);
    // Cleared so that the first copy's own start-up steps are not mistaken for the second one's.
    Log.clear();

    // Construction asks nothing. In one process the first copy's channel is
    // this process's own, so the hand-over cannot be made and the copy says so.
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // The second window gets a product of its own and so a helper of its own, while both write to
    // the same log.
    formmaintest::FakeProduct secondProduct(Log);
    MainFormWiring secondWiring = Wiring;
    secondWiring.Product = &secondProduct;
    // Built directly and not through Create(), because the fixture's window is the first copy and
    // has to stay alive beside this one.
    auto second = std::make_unique<TFormMain>(nullptr, secondWiring);
    // Set after construction but before the posted start-up messages run, which is when the
    // command line is handed over.
    second->Arguments = {QStringLiteral("car.K16"), QStringLiteral("/s"), QStringLiteral("/u"), QStringLiteral("/t")};
    EXPECT_FALSE(second->IsFirstInstance);
    for (const char* step : {"create firmware helper", "create config helper with firmware helper", "current file ''",
                             "load connections"})
        EXPECT_TRUE(Contains(Log, step)) << step;
    EXPECT_TRUE(prompts.Asked().empty());

    // With a configuration loaded, a missing "send" below cannot be put down to there being
    // nothing to send.
    secondProduct.LastHelper->Loaded = true; // p and s would have a configuration to work on
    ASSERT_TRUE(kvrtest::WaitFor([] { return Application().Terminated(); }));
    EXPECT_FALSE(second->isVisible()) << "a second copy never shows its window";
    // None of the steps reserved for the first copy may appear, neither the start-up work nor what
    // the arguments ask for.
    for (const char* firstOnly : {"dictionary", "device types", "run 4 mode 0 with progress", "open car.K16", "send",
                                  "upgrade firmware", "upgrade FilesUpgraded elsewhere",
                                  "upgrade FilesUpgraded in the configuration folder", "event settings",
                                  "register discovery"})
        EXPECT_FALSE(Contains(Log, firstOnly)) << firstOnly;
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("could not be reached"))) << prompts.Last().Text.toStdString();
    // The failed hand-over is also told to a calling script, through an exit code other than zero.
    EXPECT_EQ(Application().ExitCode, 4);
    // Destroyed while its product, wiring and prompts still exist.
    second.reset();
}

TEST_F(MainWindow, AHandedOverCommandLineOpensItsFileAsFileOpenDoesAndRunsItsSwitches)
{
    // Each row gives the answer to the question asked before opening, the arguments, the steps
    // expected in this order and those that must be missing. In the first row a yes leads to
    // "query open", then the file, then the send, and the question for closing the program is not
    // used.
    const struct {
        bool openAnswer;
        std::vector<std::string> arguments;
        std::vector<std::string> done;
        std::vector<std::string> notDone;
    } cases[] = {
        {true, {"/tmp/car.K16", "/s"}, {"query open", "open /tmp/car.K16", "send"}, {"query close"}},
        // Kept after all: nothing is opened and nothing sent from the old one.
        {false, {"/tmp/car.K16", "/s"}, {"query open"}, {"open /tmp/car.K16", "send"}},
        // Switches alone leave the current configuration as it is.
        {true, {"/s"}, {"send"}, {"query open"}},
    };
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    for (const auto& c : cases) {
        // No answers are scripted, so a message box in any of the passes counts as a failure.
        kvrtest::ScriptedPrompts prompts;
        Helper().Loaded = true;
        Helper().OpenAnswer = c.openAnswer;
        // One window serves all the rows, so the log is emptied to keep the steps of the previous
        // row out.
        Log.clear();
        form.TakeHandedOverCommandLine(c.arguments);
        for (const std::string& step : c.done)
            EXPECT_TRUE(Contains(Log, step)) << step;
        // Starts at the second step; a row with a single step is checked only for its presence.
        for (std::size_t i = 1; i < c.done.size(); ++i)
            EXPECT_LT(IndexOf(Log, c.done[i - 1]), IndexOf(Log, c.done[i])) << c.done[i];
        for (const std::string& step : c.notDone)
            EXPECT_FALSE(Contains(Log, step)) << step;
        EXPECT_FALSE(Application().Terminated()) << "the first copy goes on";
    }
}

} // namespace
