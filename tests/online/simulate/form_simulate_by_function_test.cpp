// The Simulate window itself: its controls and menus, the configuration it
// reads, where it first appears, and how it closes.
#include "online/simulate/form_simulate_by_function.h"

#include "app/channels/channel_select.h"
#include "app/controls/status_bar.h"
#include "app/controls/window_message.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/numeric_display.h"
#include "tests/online/simulate/simulate_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"
#include "workflow/transfer_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace simtest;

// Stands in for the main window: counts the windows' agreements to close and
// deletes the window from the event loop, as the main window does.
class MainStandIn : public QWidget {
public:
    // The connection is queued, so a close signal is counted only when events are next delivered.
    // A test has to pump events before it reads Closed, even when it expects zero.
    void Watch(ISimulationWindow& window)
    {
        connect(
            &window.Pane(), &TLiveChannelsPane::Closed, this,
            [this](ISimulationWindow* closed) {
                ++Closed;
                LastClosed = closed;
                // The cast turns the form pointer into the interface pointer that the signal
                // carries. Owned is emptied before deleteLater, so it never points at a window
                // that is due to go.
                if (Owned && closed == static_cast<ISimulationWindow*>(Owned))
                    std::exchange(Owned, nullptr)->deleteLater();
            },
            Qt::QueuedConnection);
    }
    int Closed = 0;
    // Meant for comparing addresses. Once an owned window has been deleted this still holds its
    // old address and must not be followed.
    ISimulationWindow* LastClosed = nullptr;
    // Null unless a test hands its window over. The test must release its own unique_ptr when it
    // sets this, or the window would have two owners.
    TFormSimulateByFunction* Owned = nullptr;
};

// Finds an action by object name at any depth below the window. A missing one is reported by name,
// but the null is still returned and the test goes on, so callers must ask for names that exist.
QAction* Item(QWidget& window, const char* name)
{
    auto* item = window.findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(item, nullptr) << name;
    return item;
}

TEST(SimulateWindow, ControlsMenusAndTagsAreTheFormsOwn)
{
    // The window is made but no configuration is read and nothing is shown, so the checks below
    // describe the state straight after construction.
    SimulateRig rig;
    auto window = rig.Make();
    for (const char* name : {"ButtonDetails", "ChannelsButton", "ActionPanel", "ViewButton", "AddButton",
                             "UtilitesButton", "CloseB", "HelpB", "Panel", "ChannelPanel", "DockTarget", "Label1",
                             "SplitterV", "TelemPanel", "TabbedPanel", "PageControl", "SplitterH",
                             "CommonOuterPanel", "CommonPanel", "RealTimeTab", "RealTimePanel", "WarningsTab",
                             "WarningPanel", "StatusBar"})
        EXPECT_NE(window->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Simulate"));
    EXPECT_EQ(window->Pane().ChannelsButton->text(), QStringLiteral("Hide &Channels"));
    EXPECT_EQ(window->Pane().ViewButton->text(), QStringLiteral("&View"));
    EXPECT_FALSE(window->Pane().AddButton->isEnabled());
    EXPECT_EQ(window->Pane().CloseB->text(), QStringLiteral("Close"));
    EXPECT_EQ(window->Pane().Label1->text(),
              QStringLiteral("To create an object, drag and drop a channel onto a view."));
    EXPECT_EQ(window->Pane().PageControl->tabText(0), QStringLiteral("All"));
    EXPECT_EQ(window->Pane().PageControl->tabText(1), QStringLiteral("Warnings"));
    // The Warnings page is hidden, not removed: it keeps index 1, which is why the first gauge
    // pane of an opened window gets index 2.
    EXPECT_FALSE(window->Pane().PageControl->isTabVisible(1));
    EXPECT_EQ(window->Pane().StatusBar->PanelCount(), 2);
    EXPECT_EQ(window->Pane().StatusBar->PanelWidth(0), 300);
    EXPECT_EQ(window->Pane().StatusBar->PanelWidth(1), 360);
    EXPECT_EQ(window->Pane().Timer->interval(), 200);
    // Neither timer runs yet. The first show starts Timer, and other tests wait for that as the
    // sign that the window is ready.
    EXPECT_FALSE(window->Pane().Timer->isActive());
    EXPECT_FALSE(window->Pane().BeaconTimer->isActive());
    EXPECT_EQ(window->GetTitleText(), "Simulate");
    EXPECT_EQ(window->Pane().CommonLayoutFileName(), "Common Simulation.tvw2");
    EXPECT_EQ(window->Pane().ModeWord(), SimulationControl::Enable);

    // The tag ties a style item to the add item for the same gauge: StyleMenuBar and
    // MenuAddBarChart both carry 13. A changed tag has to change in both places. The beacon,
    // button and slider items have tags from 201 to 203 and no style item in this table.
    const std::vector<std::pair<const char*, int>> tags = {
        {"StyleMenuBar", 13}, {"StyleMenuChart", 11}, {"StyleMenuCompass", 10}, {"StyleMenuDial", 14},
        {"StyleMenuNumeric", 5}, {"StyleMenuWarningLight", 7}, {"StyleMenuSteeringWheel", 9},
        {"StyleMenuTrack", 12}, {"StyleMenuXYGraph", 6}, {"MenuAddBarChart", 13}, {"MenuAddChartRecorder", 11},
        {"MenuAddCompass", 10}, {"MenuAddDialGauge", 14}, {"MenuAddNumeric", 5}, {"MenuAddWarningLight", 7},
        {"MenuAddSteeringWheel", 9}, {"MenuAddTrackMap", 12}, {"MenuAddXYGraph", 6}, {"MenuAddBeacon", 203},
        {"MenuAddButton", 202}, {"MenuAddSlider", 201}};
    for (const auto& [name, tag] : tags)
        EXPECT_EQ(TLiveChannelsPane::Tag(Item(*window, name)), tag) << name;
    EXPECT_EQ(Item(*window, "MenuItemCommon")->text(), QStringLiteral("Co&mmon"));
    EXPECT_TRUE(Item(*window, "MenuItemCommon")->isChecked());
    EXPECT_FALSE(Item(*window, "ScopeMenuItem")->isVisible());
    EXPECT_FALSE(Item(*window, "WarningsMenuItem")->isVisible());
    EXPECT_FALSE(Item(*window, "MenuItemOscilloscope")->isVisible());
    // Hidden until a configuration has been read. After that the item is shown, and the
    // configuration decides whether it is enabled.
    EXPECT_FALSE(Item(*window, "MenuAddBeacon")->isVisible());
    EXPECT_TRUE(Item(*window, "MenuItemSortName")->isChecked());
    EXPECT_EQ(Item(*window, "RCMenuItem")->text(), QStringLiteral("&Remote Control..."));
}

TEST(SimulateWindow, TheConfigurationNamesTheWindowAndSetsItsMenus)
{
    struct Case {
        const char* Name;
        ConfigShape Shape;
        bool BeaconEnabled;
        bool RemoteControl;
        QString Button;
    };
    // Each shape changes one thing from the default, so a failing case points at the one property
    // that caused it.
    ConfigShape beacon;
    beacon.beacon = true;
    beacon.name = "Silverstone";
    ConfigShape constants;
    constants.constants = true;
    // A logger never sent a configuration holds one without a name.
    ConfigShape nameless;
    nameless.name.clear();
    // The columns after the shape are what the menus should then show: whether the beacon item is
    // enabled, whether remote control is enabled, and the text of the button item.
    const std::vector<Case> cases = {
        {"plain", {}, false, false, QStringLiteral("Simulate B&utton...")},
        {"nameless", nameless, false, false, QStringLiteral("Simulate B&utton...")},
        {"beacon", beacon, true, false, QStringLiteral("Simulate B&utton...")},
        {"constants", constants, false, true, QStringLiteral("Remote/Simulate B&utton...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own rig and window, so no menu state is carried over from the case
        // before.
        SimulateRig rig(c.Shape);
        auto window = rig.Make();
        ASSERT_TRUE(window->ReadDeviceConfiguration());
        // A name is added after a dash, so the beacon case reads "Simulate - Silverstone". With an
        // empty name the title stays plain "Simulate", with no dash left hanging.
        EXPECT_EQ(window->windowTitle(), c.Shape.name.empty()
                                             ? QStringLiteral("Simulate")
                                             : QStringLiteral("Simulate - ") + QString::fromStdString(c.Shape.name));
        // Reading any of these configurations shows the beacon item; only one with a beacon
        // enables it.
        EXPECT_TRUE(window->Pane().MenuAddBeacon->isVisible());
        EXPECT_EQ(window->Pane().MenuAddBeacon->isEnabled(), c.BeaconEnabled);
        EXPECT_EQ(window->Pane().RCMenuItem->isEnabled(), c.RemoteControl);
        EXPECT_EQ(window->Pane().MenuAddButton->text(), c.Button);
        // Constants in the configuration bring the "Remote/" prefix to the slider and button items
        // together with the enabled remote control item, so the three have to change together.
        EXPECT_EQ(window->Pane().MenuAddSlider->text(),
                  (c.RemoteControl ? QStringLiteral("Remote/") : QString()) + QStringLiteral("Simulate Sl&ider..."));
        // The slot table comes from the configuration.
        EXPECT_EQ((*window->Pane().SlotIds())[kFirstLiveSlot], kFirstLive);
        EXPECT_EQ((*window->Pane().SlotIds())[kLapDistanceSlot], kLapDistance);
        // FindChannelSlot is the reverse of the slot table: the second live channel sits one slot
        // after the first. An id that has no slot, such as 999, gives -1 and not 0.
        EXPECT_EQ(window->FindChannelSlot(kFirstLive + 1), kFirstLiveSlot + 1);
        EXPECT_EQ(window->FindChannelSlot(999), -1);
        // A slot without a channel holds 0, so the beacon slot keeps its place even when the
        // configuration has no beacon.
        EXPECT_EQ((*window->Pane().SlotIds())[kBeaconSlot], c.BeaconEnabled ? kBeacon : 0);
        ASSERT_NE(window->Pane().ChannelPicker(), nullptr);
        EXPECT_FALSE(window->Pane().ChannelPicker()->AllowUnusedPage);
        EXPECT_FALSE(window->Pane().ChannelPicker()->AllowIncompletePage);
    }
}

TEST(SimulateWindow, AnUnreadableConfigurationSaysSoAndAbortsSilently)
{
    SimulateRig rig;
    rig.ConfigReadable = false;
    auto window = rig.Make();
    kvrtest::ScriptedPrompts prompts;
    // The answer has to be queued before the call, because the message is put up and answered
    // inside ReadDeviceConfiguration.
    prompts.Then(IDOK);
    // EAbort is the exception that ends an operation without a further message, so the prompt
    // checked below is all the user sees.
    EXPECT_THROW(window->ReadDeviceConfiguration(), EAbort);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The configuration in the KVR is not valid.\nSimulate cannot operate without a valid "
                             "configuration in the KVR.\n\nPlease send a valid configuration to the KVR and try again."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Simulate"));
    // A failed read leaves no configuration behind, so a null DeviceConfig is how other code can
    // tell that nothing usable was read.
    EXPECT_EQ(window->Pane().DeviceConfig(), nullptr);
}

TEST(SimulateWindow, TheFirstShowMakesTheDefaultPaneAndStartsTheTimer)
{
    SimulateRig rig;
    auto window = rig.Open();
    EXPECT_FALSE(window->Pane().IsFirstShowPending());
    // The three pages are All at 0, the hidden Warnings at 1 and the default pane at 2. The hidden
    // page counts too.
    ASSERT_EQ(window->Pane().PageControl->count(), 3);
    EXPECT_EQ(window->Pane().PageControl->tabText(2), QStringLiteral("Untitled 1"));
    EXPECT_EQ(window->Pane().DefaultPaneIndex(), 2);
    EXPECT_EQ(window->Pane().PageControl->currentIndex(), 0) << "the All page stays in front";
    // The All page is backed by the channel grid and not by a gauge pane, so CurrentPane can
    // return either kind.
    EXPECT_EQ(window->Pane().CurrentPane(), window->Pane().ChannelGrid());
    ASSERT_NE(window->Pane().CommonPane(), nullptr);
    EXPECT_TRUE(window->Pane().Timer->isActive());
    // The default pane: Save disabled, Save As and Close enabled.
    window->Pane().PageControl->setCurrentIndex(2);
    // Bringing page 2 to the front makes the first entry of PaneWindows current: the list of panes
    // starts after the two fixed pages, so page index and list index differ by 2.
    EXPECT_EQ(window->Pane().CurrentPane(), window->Pane().PaneWindows().front());
    EXPECT_FALSE(window->Pane().SavePaneMenuItem->isEnabled());
    EXPECT_TRUE(window->Pane().SaveAsPaneMenuItem->isEnabled());
    EXPECT_TRUE(window->Pane().ClosePaneMenuItem->isEnabled());
    EXPECT_TRUE(window->Pane().AddButton->isEnabled());
    // A further pane takes the next untitled number. Save is available after this, so being
    // untitled is not what disables it on the default pane.
    window->Pane().NewPane();
    EXPECT_EQ(window->Pane().PageControl->tabText(3), QStringLiteral("Untitled 2"));
    EXPECT_TRUE(window->Pane().SavePaneMenuItem->isEnabled());
    window->Pane().PageControl->setCurrentIndex(0);
    // Add follows the page in front: it is enabled on a gauge pane and disabled again on the All
    // page.
    EXPECT_FALSE(window->Pane().AddButton->isEnabled());
    rig.Tick(*window);
    rig.Tick(*window);
    // Nothing is checked from here on; the picture is kept as an artefact to be looked at.
    window->grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_window.png")));
}

// Removes the placement and the arrangement that windows keep under the user's key. Tests that
// depend on them call this first, because an earlier run that stopped halfway may have left some,
// and last, so that later tests start without any.
void ForgetSettings()
{
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.DeleteKey(QStringLiteral("Simulate Form Position"));
    reg.DeleteKey(QStringLiteral("Simulate Form Layout"));
}

TEST(SimulateWindow, PlacementIsRestoredUnlessShiftIsHeldAndIsCentredOnTheMainWindowWithoutOne)
{
    ForgetSettings();
    // Declared before any rig or window, so it outlives each window that is given a pointer to it.
    MainStandIn main;
    main.setGeometry(100, 80, 900, 700);
    main.show();
    // Opens a window by hand instead of through rig.Open, because the main window has to be set
    // before the first show, when the placement is chosen.
    const auto open = [&](SimulateRig& rig, QRect* before = nullptr) {
        auto window = rig.Make();
        window->SetMainForm(&main, nullptr);
        if (before)
            *before = window->geometry();
        EXPECT_TRUE(window->ReadDeviceConfiguration());
        window->show();
        // The first show finishes its work through the event loop. The running timer marks its
        // end, so positions are not compared too early.
        EXPECT_TRUE(kvrtest::WaitFor([&] { return window->Pane().Timer->isActive(); }));
        return window;
    };
    QRect kept;
    {
        SimulateRig rig;
        auto window = open(rig);
        // The distance is the horizontal and vertical offsets added together. One pixel of
        // rounding on each axis gives 2 and passes; a window that was not centred is much further
        // off.
        EXPECT_LE((window->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
        // Moved well away from the centre, so that a restored placement cannot be mistaken for a
        // centred one.
        window->move(40, 50);
        // Taken from the window and not written as 40, 50: move places the frame, while geometry
        // leaves the frame out, so the numbers can differ.
        kept = window->geometry();
        window->close();
    } // the placement is kept as the window goes
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        SimulateRig rig;
        // The modifier is given through the rig and set before the window is made, so the result
        // does not depend on the real keyboard.
        rig.Keys = shift ? Qt::ShiftModifier : Qt::NoModifier;
        auto window = open(rig);
        // The kept placement still exists in this round. Holding Shift makes the window pass over
        // it.
        if (shift)
            EXPECT_NE(window->geometry().topLeft(), kept.topLeft());
        else
            EXPECT_EQ(window->geometry().topLeft(), kept.topLeft());
        EXPECT_FALSE(window->Pane().IsFirstShowPending());
    }
    ForgetSettings();
}

TEST(SimulateWindow, TheArrangementIsKeptForTheNextWindow)
{
    ForgetSettings();
    {
        // The first window lives in its own scope, so it has been closed and destroyed before the
        // second one reads the settings.
        SimulateRig rig;
        auto window = rig.Open();
        window->Pane().ChannelsButton->click();
        EXPECT_TRUE(window->Pane().ChannelPanel->isHidden());
        EXPECT_EQ(window->Pane().ChannelsButton->text(), QStringLiteral("Show &Channels"));
        window->Pane().MenuItemCommon->trigger();
        EXPECT_FALSE(window->Pane().MenuItemCommon->isChecked());
        EXPECT_TRUE(window->Pane().CommonOuterPanel->isHidden());
        window->Pane().MenuItemSortAbbreviation->trigger();
        // Sort order 1 is by abbreviation. Since name order is ticked on a new window, finding 1
        // again later shows that the order was restored and is not the default.
        EXPECT_EQ(window->Pane().ChannelGrid()->GetSortOrder(), 1);
        window->close();
    }
    SimulateRig rig;
    auto window = rig.Open();
    // Nothing has been clicked in this second window, so everything checked up to the next click
    // comes from the kept settings.
    EXPECT_TRUE(window->Pane().ChannelPanel->isHidden());
    EXPECT_EQ(window->Pane().ChannelsButton->text(), QStringLiteral("Show &Channels"));
    EXPECT_FALSE(window->Pane().MenuItemCommon->isChecked());
    EXPECT_TRUE(window->Pane().CommonOuterPanel->isHidden());
    EXPECT_EQ(window->Pane().ChannelGrid()->GetSortOrder(), 1);
    EXPECT_TRUE(window->Pane().MenuItemSortAbbreviation->isChecked());
    // And back.
    window->Pane().ChannelsButton->click();
    window->Pane().MenuItemCommon->trigger();
    EXPECT_FALSE(window->Pane().ChannelPanel->isHidden());
    EXPECT_EQ(window->Pane().ChannelsButton->text(), QStringLiteral("Hide &Channels"));
    EXPECT_FALSE(window->Pane().CommonOuterPanel->isHidden());
    window->close();
    // Destroyed before the settings are removed. The placement is kept as the window goes, so a
    // window that outlived the clean-up would write it back.
    window.reset();
    ForgetSettings();
}

TEST(SimulateWindow, TheCommonPaneIsKeptInItsLayoutFile)
{
    ForgetSettings();
    KeepSharedViewsInHome();
    const QString common = AnsiToUnicode(AppendPathName(GetNamedDirectory(17, true), "Common Simulation.tvw2"));
    // A layout file left from an earlier run would fill the common pane of the first window, which
    // has to start empty.
    QFile::remove(common);
    {
        SimulateRig rig;
        auto window = rig.Open();
        EXPECT_TRUE(window->Pane().CommonPane()->Gauges().empty());
        // Made on the client of the pane's scroll box, which is where Gauges() finds it; the
        // single gauge expected in the second window rests on this.
        auto* gauge = new TNumericDisplay(window->Pane().CommonPane()->OutputScrollBox->Client(), nullptr);
        gauge->SetChannelId(kFirstLive + 2);
        gauge->show();
        // No prompt is scripted: the common pane is written on close without a question, whereas a
        // changed pane of its own asks before it is saved.
        window->close();
    }
    EXPECT_TRUE(QFile::exists(common));
    SimulateRig rig;
    auto window = rig.Open();
    const std::vector<TTelemetryGauge*> gauges = window->Pane().CommonPane()->Gauges();
    // An assertion and not an expectation, because front() on an empty list would be undefined.
    ASSERT_EQ(gauges.size(), 1u);
    EXPECT_EQ(gauges.front()->GetChannelId(), kFirstLive + 2);
    window->close();
    window.reset();
    QFile::remove(common);
    ForgetSettings();
}

TEST(SimulateWindow, PanesComeBackFromTheirLayoutFiles)
{
    ForgetSettings();
    QTemporaryDir folder;
    // The full name ends in "tvw2". The registry entry below drops the last character, so the
    // window is given "Laps.tvw" and has to find "Laps.tvw2".
    const std::string laps = UnicodeToAnsi(folder.filePath(QStringLiteral("Laps.tvw2")));
    {
        SimulateRig rig;
        // A gauge form without a window serves as the writer, so the file has the format that the
        // panes themselves read.
        TFormGauges layout(nullptr, nullptr, nullptr);
        auto* gauge = new TNumericDisplay(layout.OutputScrollBox->Client(), nullptr);
        gauge->SetChannelId(kFirstLive);
        ASSERT_TRUE(layout.WriteLayout(laps));
    }
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Simulate Form Layout"), true));
        // The count covers numbers File1 to File3, but File2 is not written. The gap is skipped,
        // so three numbers yield two panes.
        reg.WriteInteger(QStringLiteral("FileCount"), 3);
        // An older layout name opens with the new extension.
        reg.WriteString(QStringLiteral("File1"), AnsiToUnicode(laps.substr(0, laps.size() - 1)));
        // This file does not exist. The entry still gets a pane, but an empty one.
        reg.WriteString(QStringLiteral("File3"), folder.filePath(QStringLiteral("Gone.tvw2")));
        // The active page is recorded by the name of its entry and not by a path or a page index.
        reg.WriteString(QStringLiteral("ActivePage"), QStringLiteral("File1"));
    }
    SimulateRig rig;
    auto window = rig.Open();
    // No default pane: the two named panes, the missing one empty.
    ASSERT_EQ(window->Pane().PageControl->count(), 4);
    // Panes that come back replace the default one, and -1 says there is none.
    EXPECT_EQ(window->Pane().DefaultPaneIndex(), -1);
    EXPECT_EQ(window->Pane().PageControl->tabText(2), QStringLiteral("Laps"));
    // File1 is the first pane after the two fixed pages, so the active page is index 2.
    EXPECT_EQ(window->Pane().PageControl->currentIndex(), 2);
    ASSERT_EQ(window->Pane().PaneWindows().size(), 2u);
    ASSERT_EQ(window->Pane().PaneWindows()[0]->Gauges().size(), 1u);
    EXPECT_EQ(window->Pane().PaneWindows()[0]->Gauges().front()->GetChannelId(), kFirstLive);
    EXPECT_TRUE(window->Pane().PaneWindows()[1]->Gauges().empty());
    window->close();
    // The window has to be gone before the registry is read, so that all it keeps has been
    // written.
    window.reset();
    // Kept again under its name, the pane without a file left out.
    TRegistry reg;
    OpenAppUserKey(reg);
    // Passing false does not create the key, so the assertion fails if the window kept nothing.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Simulate Form Layout"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FileCount")), 1);
    // Written back with the new extension: the entry went in as "Laps.tvw" and is now "Laps.tvw2".
    EXPECT_EQ(reg.ReadString(QStringLiteral("File1")), AnsiToUnicode(laps));
    EXPECT_EQ(reg.ReadString(QStringLiteral("ActivePage")), QStringLiteral("File1"));
    ForgetSettings();
}

TEST(SimulateWindow, APaneThatRefusesKeepsTheWindowAndAgreementPostsOneCloseMessage)
{
    MainStandIn main;
    SimulateRig rig;
    auto window = rig.Make();
    window->SetMainForm(&main, nullptr);
    main.Watch(*window);
    ASSERT_TRUE(window->ReadDeviceConfiguration());
    window->show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->Pane().Timer->isActive(); }));
    // A gauge on the default pane: its layout has changed.
    auto* gauge = new TNumericDisplay(window->Pane().PaneWindows().front()->OutputScrollBox->Client(), nullptr);
    gauge->SetChannelId(kFirstLive);
    gauge->show();

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    // Cancel at the question refuses the close. The checks that follow make sure the window goes
    // on as before, with its timer running and no closing state left set.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Pane().Timer->isActive());
    EXPECT_FALSE(window->Pane().IsClosing());
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The screen layout has changed.\nDo you want to save the current layout ?"));
    // The signal is queued, so without this the count would be zero even if a close had been
    // posted.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(main.Closed, 0);

    // No discards the changed layout and lets the close go ahead.
    prompts.Then(IDNO);
    window->Pane().CloseB->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->Pane().IsClosing());
    EXPECT_FALSE(window->Pane().Timer->isActive());
    // Escape after the close asks nothing more and posts nothing more.
    window->reject();
    // A window that is already closing agrees at once. No answer is left in the script for another
    // question.
    EXPECT_TRUE(window->CloseQuery());
    QCoreApplication::sendPostedEvents();
    // The click, the reject and the query together lead to a single signal, which matters because
    // the main window deletes the window on receiving it.
    EXPECT_EQ(main.Closed, 1);
    EXPECT_EQ(main.LastClosed, static_cast<ISimulationWindow*>(window.get()));
}

TEST(SimulateWindow, ACloseDuringASlowReplyEndsThePassCleanly)
{
    MainStandIn main;
    SimulateRig rig;
    auto owned = rig.Make();
    // A plain pointer is kept because the unique_ptr gives up the window further down.
    TFormSimulateByFunction* window = owned.get();
    window->SetMainForm(&main, nullptr);
    main.Watch(*window);
    ASSERT_TRUE(window->ReadDeviceConfiguration());
    window->show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->Pane().Timer->isActive(); }));
    // A day between ticks, 86400000 ms, keeps the timer from starting a pass of its own; the test
    // runs each pass itself.
    window->Pane().Timer->setInterval(24 * 3600 * 1000);
    rig.Tick(*window);
    main.Owned = owned.release();
    // Becomes null when the window is destroyed, which gives the test its signal and lets the
    // callback see that the window is gone.
    QPointer<TFormSimulateByFunction> watched = window;
    // While the reply is awaited the user asks the window to close; the
    // request is taken when the pass pumps events, and the main window
    // deletes the window from the event loop.
    rig.OnPipeRead = [&] {
        // The callback may run for many reads in one pass. Checking IsClosing stops further
        // requests once the close is under way.
        if (watched && !watched->Pane().IsClosing())
            watched->Pane().PostCloseRequest();
    };
    rig.Logger.ScheduleFault(0, {simlogger::Fault::Delay, 5000});
    rig.Logger.AdvanceTime(200);
    // The pass has to return normally although the window closes in the middle of it. After this
    // line the window may be gone, so only watched is used.
    window->UpdateTelemetry();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return watched.isNull(); }));
    // The callback refers to watched, which is destroyed before the rig. Clearing it keeps a later
    // read from reaching a local that no longer exists.
    rig.OnPipeRead = nullptr;
    EXPECT_EQ(main.Closed, 1);
    EXPECT_EQ(rig.ControlWord(SimulationControl::ControlOffset), 0) << "switched off as it went";
}

TEST(SimulateWindow, TheChannelGridShowsWhichChannelsCanBeSimulated)
{
    ConfigShape shape;
    // Without a beacon in the configuration its slot holds 0, so the check on kBeacon needs this
    // shape.
    shape.beacon = true;
    SimulateRig rig(shape);
    auto window = rig.Open();
    // CheckChannelSimulation gives three different answers: 1 for id 0 and for 4321, 2 for the
    // beacon, and 0 for a channel that already has a source.
    EXPECT_EQ(window->Pane().CheckChannelSimulation(0), 1);
    EXPECT_EQ(window->Pane().CheckChannelSimulation(kBeacon), 2);
    // Channels received over CAN have a source in the configuration.
    EXPECT_EQ(window->Pane().CheckChannelSimulation(kFirstLive), 0);
    EXPECT_EQ(window->Pane().CheckChannelSimulation(4321), 1);
    EXPECT_EQ(window->Pane().ChannelGrid()->NormalImageIndex, 4);
    EXPECT_EQ(window->Pane().ChannelGrid()->StateImageIndex, 5);
    EXPECT_EQ(window->Pane().ChannelGrid()->GetColumnCount(), 4);
}

} // namespace
