// The panes of the Simulate window: gauges made from the channel picker and
// the Add menus, the Create Object dialog and the picker's filter, the pages
// and their files, values entered by hand, the values sent again after a
// lost link, and the arrangement kept for the next window.
#include "app/channels/channel_select.h"
#include "app/controls/std_controls.h"
#include "app/files/file_dialogs.h"
#include "comms/form_no_comms_connection.h"
#include "comms/gateway_comms_protocol.h"
#include "comms/memory_areas.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "online/simulate/channel_select_can_simulate_filter.h"
#include "online/simulate/form_simulate_beacon_gauge_options.h"
#include "online/simulate/form_simulate_create_gauge.h"
#include "online/simulate/form_simulate_value.h"
#include "online/simulate/simulate_gauge_bar.h"
#include "online/simulate/simulate_gauge_button.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "telemetry/gauges/bar_gauge.h"
#include "telemetry/gauges/dial_gauge.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/numeric_display.h"
#include "tests/online/simulate/simulate_test_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace simtest;

// Drops the stored arrangement and position, so the next window opens with its defaults. Closing a
// window writes the arrangement again, so tests that clean up call this after close() and reset(),
// not before.
void ForgetSettings()
{
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.DeleteKey(QStringLiteral("Simulate Form Layout"));
    reg.DeleteKey(QStringLiteral("Simulate Form Position"));
}

// Activation can take effect after activateWindow() returns, hence the wait. The ASSERT here ends
// only this helper: the calling test goes on even when the window did not become active.
void Activate(QWidget& window)
{
    window.activateWindow();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window.isActiveWindow(); }));
}

// The common pane is kept in the home's shared views for the next window:
// it goes empty.
void EmptyCommonPane(TFormSimulateByFunction& window)
{
    for (TTelemetryGauge* gauge : window.Pane().CommonPane()->Gauges())
        window.Pane().CommonPane()->DeleteGauge(gauge, false);
}

// The window on its default pane, the picker on the channel.
TFormGauges* OnDefaultPane(TFormSimulateByFunction& window, std::int16_t channel)
{
    window.Pane().PageControl->setCurrentIndex(window.Pane().DefaultPaneIndex());
    // Zero leaves the picker as it is, for the tests that pass channel ids straight to the create
    // calls.
    if (channel != 0)
        window.Pane().ChannelPicker()->SelectChannel(channel, -1, false);
    // The first of the pane windows is taken as the default pane, so at least one has to exist by
    // now.
    return window.Pane().PaneWindows().front();
}

// Returns the first checked button found in the bar, or null when none is. Callers compare it with
// the button they expect, which fails cleanly on null.
QToolButton* Pressed(QToolBar* bar)
{
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        if (button->isChecked())
            return button;
    }
    return nullptr;
}

// Drives the whole path of a drop: the picker's channel, the Create Object dialog, the kind picked
// there, then the gauge on the pane. The reply has to be queued first, because the dialog comes up
// inside DragDropChannel.
TEST(SimulatePanes, ADroppedChannelMakesTheChosenGaugeAtTheOffsetDropPoint)
{
    SimulateRig rig;
    auto window = rig.Open();
    TFormGauges* pane = OnDefaultPane(*window, kFirstLive);
    ASSERT_EQ(window->Pane().ChannelPicker()->GetSelectedChannel(), kFirstLive);
    kvrtest::ScriptedDialogs dialogs;
    dialogs.ThenA<TFormSimulateCreateGauge>([](TFormSimulateCreateGauge& dialog) {
        // The dialog sets its buttons from its fields when shown, so the checks below would mean
        // nothing before this call.
        dialog.show();
        // A channel that can be simulated opens on the input choice.
        EXPECT_TRUE(dialog.InputRadioButton->isChecked());
        EXPECT_TRUE(dialog.ReasonLabel->isHidden());
        EXPECT_EQ(Pressed(dialog.InputToolBar), dialog.SimBarToolButton);
        dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_create_object_input.png")));
        // The output choice has to come first: its tool bar is disabled while the input choice is
        // on, and click() on a disabled button does nothing.
        dialog.OutputRadioButton->click();
        dialog.NumericToolButton->click();
        dialog.OkButton->click();
        return dialog.result();
    });
    window->Pane().DragDropChannel(pane->ImageBackground, 37, 12);
    ASSERT_EQ(pane->Gauges().size(), 1u);
    TTelemetryGauge* gauge = pane->Gauges().front();
    EXPECT_NE(dynamic_cast<TNumericDisplay*>(gauge), nullptr);
    // The drop at (37, 12) lands 7 to the right and 2 down. This shift is not general: a beacon
    // dropped at (20, 30) in the next test stays exactly there.
    EXPECT_EQ(gauge->pos(), QPoint(44, 14));
    EXPECT_EQ(gauge->size(), QSize(140, 40));
    EXPECT_EQ(gauge->GetChannelId(), kFirstLive);
    EXPECT_EQ(static_cast<TNumericDisplay*>(gauge)->GetText(), "Live 0");

    // Cancel makes nothing.
    dialogs.Then([](QDialog&) { return 2; });
    // The 2 returned by the reply above counts as a cancel, so the pane still holds just the gauge
    // from the first drop.
    window->Pane().DragDropChannel(pane->ImageBackground, 100, 100);
    EXPECT_EQ(pane->Gauges().size(), 1u);
}

TEST(SimulatePanes, TheBeaconChannelMakesABeaconWithoutAskingAndHasNoValueToEnter)
{
    ConfigShape shape;
    // The beacon channel has to be in the shape before the rig is built, since the rig takes the
    // shape in its constructor.
    shape.beacon = true;
    SimulateRig rig(shape);
    auto window = rig.Open();
    TFormGauges* pane = OnDefaultPane(*window, kBeacon);
    {
        kvrtest::ScriptedDialogs dialogs;
        dialogs.ThenA<TFormSimulateBeaconGaugeOptions>([](TFormSimulateBeaconGaugeOptions& dialog) {
            dialog.show();
            dialog.ButtonOk->click();
            return dialog.result();
        });
        window->Pane().DragDropChannel(pane->ImageBackground, 20, 30);
        // One dialog in all: the beacon's options came up directly, with no Create Object dialog
        // before them.
        EXPECT_EQ(dialogs.Shown, 1);
    }
    ASSERT_EQ(pane->Gauges().size(), 1u);
    auto* beacon = dynamic_cast<TSimulateGaugeBeacon*>(pane->Gauges().front());
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(beacon->pos(), QPoint(20, 30));
    // The window keeps its own list of beacons beside the pane's gauges, so both have to be
    // updated when a beacon comes or goes.
    ASSERT_EQ(window->Pane().Beacons().size(), 1u);

    kvrtest::ScriptedPrompts prompts;
    // One OK for each of the two EnterChannelValue calls below. Both end in a message, and no
    // value dialog is scripted for either.
    prompts.Then(IDOK).Then(IDOK);
    window->Pane().EnterChannelValue(kBeacon);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The beacon channel can only be simulated with a simulation object.\nSelect a view, then "
                             "click the \"Add\" button to create a beacon simulation object."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Channel requires simulation object"));
    // A channel that cannot be simulated at all gets a different text from the beacon, which can
    // be simulated but only through a gauge.
    window->Pane().EnterChannelValue(999);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("This channel cannot be simulated.\nPlease select another channel."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Channel cannot be simulated"));

    // Cut, it leaves the window's list before it goes.
    pane->CutGauge(beacon);
    EXPECT_TRUE(window->Pane().Beacons().empty());
    // Runs the beacon timer's handler by hand once the list is empty. An entry left behind by the
    // cut would have it work on a gauge that is no longer on the pane.
    window->BeaconTimerTimer();
}

TEST(SimulatePanes, AnEnteredChannelValueIsWrittenToItsSlot)
{
    SimulateRig rig;
    auto window = rig.Open();
    // A first tick before the entry, so the window has already exchanged data with the logger when
    // the value is sent.
    rig.Tick(*window);
    kvrtest::ScriptedDialogs dialogs;
    dialogs.ThenA<TFormSimulateValue>([](TFormSimulateValue& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.LabelPrompt->text(), QStringLiteral("Enter a value for the Live 2 channel."));
        dialog.EditValue->setText(QStringLiteral("321"));
        dialog.OkButton->click();
        return dialog.result();
    });
    window->Pane().EnterChannelValue(kFirstLive + 2);
    // Slots are 16 bits wide and the area is addressed in bytes, so slot n starts at offset 2 * n.
    // Exactly one write is expected for one entered value.
    EXPECT_EQ(rig.Writes(MemoryArea::LiveValues16, 2 * (kFirstLiveSlot + 2)), 1);
    // The store is checked only after another tick, when the window has read the area again.
    rig.Tick(*window);
    EXPECT_EQ(GetSlotValue(window->Pane().ValueStore(), kFirstLiveSlot + 2), 321);
}

// Follows the page menu through new, close and new again, then checks which items are enabled on
// the default pane and on page 0. Stored files would change the page count, so the settings are
// dropped first.
TEST(SimulatePanes, PagesAreNumberedOnceAndTheDefaultPaneCannotBeSaved)
{
    ForgetSettings();
    SimulateRig rig;
    auto window = rig.Open();
    // Without stored files there are three pages: page 0, the default pane and one untitled page
    // at index 2.
    ASSERT_EQ(window->Pane().PageControl->count(), 3);
    EXPECT_EQ(window->Pane().PageControl->tabText(2), QStringLiteral("Untitled 1"));
    window->Pane().NewPaneMenuItem->trigger();
    EXPECT_EQ(window->Pane().PageControl->tabText(3), QStringLiteral("Untitled 2"));
    EXPECT_TRUE(window->Pane().SavePaneMenuItem->isEnabled());
    EXPECT_TRUE(window->Pane().AddButton->isEnabled());
    window->Pane().ClosePaneMenuItem->trigger();
    ASSERT_EQ(window->Pane().PageControl->count(), 3);
    window->Pane().NewPaneMenuItem->trigger();
    // Numbers are not reused: "Untitled 2" was closed, yet the next page is 3 although it takes
    // the same tab position.
    EXPECT_EQ(window->Pane().PageControl->tabText(3), QStringLiteral("Untitled 3"));
    // The default pane refuses a plain save but may be saved under another name or closed.
    window->Pane().PageControl->setCurrentIndex(window->Pane().DefaultPaneIndex());
    EXPECT_FALSE(window->Pane().SavePaneMenuItem->isEnabled());
    EXPECT_TRUE(window->Pane().SaveAsPaneMenuItem->isEnabled());
    EXPECT_TRUE(window->Pane().ClosePaneMenuItem->isEnabled());
    // Page 0 holds no gauge pane that could be added to or saved, so both items go off with it.
    window->Pane().PageControl->setCurrentIndex(0);
    EXPECT_FALSE(window->Pane().AddButton->isEnabled());
    EXPECT_FALSE(window->Pane().SaveAsPaneMenuItem->isEnabled());
}

// Looks the items up by object name on the common pane and on the default pane, so renaming an
// action breaks this test even if the menu looks the same. The ampersands in the captions are part
// of the comparison.
TEST(SimulatePanes, APanesOwnAddMenuMakesTheSimulateGauges)
{
    ConfigShape shape;
    shape.beacon = true;
    SimulateRig rig(shape);
    auto window = rig.Open();
    for (TFormGauges* pane : {window->Pane().CommonPane(), window->Pane().PaneWindows().front()}) {
        for (const auto& [name, caption] : {std::pair<const char*, const char*>{"MenuAddRemoteControlButton",
                                                                                  "Simulate B&utton..."},
                                            std::pair<const char*, const char*>{"MenuAddRemoteControlSlider",
                                                                                  "Simulate Sl&ider..."}}) {
            QAction* item = pane->findChild<QAction*>(QLatin1String(name));
            ASSERT_NE(item, nullptr) << name;
            EXPECT_EQ(item->text(), QLatin1String(caption));
            EXPECT_TRUE(item->isVisible());
        }
        QAction* beacon = pane->findChild<QAction*>(QStringLiteral("MenuAddBeaconButton"));
        ASSERT_NE(beacon, nullptr);
        EXPECT_TRUE(beacon->isVisible());
        EXPECT_TRUE(beacon->isEnabled());
    }
    // The pane's slider item makes a slider on that pane, after its options.
    TFormGauges* pane = OnDefaultPane(*window, 0);
    kvrtest::ScriptedDialogs dialogs;
    // Then takes whatever dialog comes, so the object name is what proves that the slider's
    // options were opened.
    dialogs.Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("FormSimulateBarGaugeOptions"));
        return int(QDialog::Rejected);
    });
    pane->findChild<QAction*>(QStringLiteral("MenuAddRemoteControlSlider"))->trigger();
    // The options were rejected, so no slider may be left on the pane.
    EXPECT_TRUE(pane->Gauges().empty());
}

// Opening a layout file is tried twice: the common view's own file is refused with a message and
// adds no page, while an ordinary layout gets a page of its own at the end.
TEST(SimulatePanes, TheCommonFileCannotBeOpenedIntoAPage)
{
    ForgetSettings();
    KeepSharedViewsInHome();
    SimulateRig rig;
    auto window = rig.Open();
    const std::string common = AppendPathName(GetNamedDirectory(17, true), "Common Simulation.tvw2");
    {
        // The file is created empty, so the refusal can rest only on which file it is and not on
        // anything read from it.
        QFile file(AnsiToUnicode(common));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Kept for comparison: the refused file must leave this count alone, the accepted one must
    // raise it by one, with the new page at index `pages`.
    const int pages = window->Pane().PageControl->count();
    kvrtest::ScriptedDialogs dialogs;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // Setting FileName and returning Accepted stands in for the user's pick. The path is captured
    // by reference, so it has to live until the reply has run.
    dialogs.ThenA<CQrnOpenDialog>([&common](CQrnOpenDialog& dialog) {
        dialog.FileName = common;
        return int(QDialog::Accepted);
    });
    window->Pane().OpenPaneMenuItem->trigger();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The common view file is already in use.\nPlease select a different file to open."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Cannot open common view file"));
    EXPECT_EQ(window->Pane().PageControl->count(), pages);

    // Another layout opens into a new page captioned with its name.
    QTemporaryDir folder;
    const std::string laps = UnicodeToAnsi(folder.filePath(QStringLiteral("Laps.tvw2")));
    {
        // A form of its own, with no window behind it, serves only to write a real layout file
        // with one gauge. It is gone again before the window reads the file.
        TFormGauges layout(nullptr, nullptr, nullptr);
        auto* gauge = new TNumericDisplay(layout.OutputScrollBox->Client(), nullptr);
        gauge->SetChannelId(kFirstLive);
        ASSERT_TRUE(layout.WriteLayout(laps));
    }
    dialogs.ThenA<CQrnOpenDialog>([&laps](CQrnOpenDialog& dialog) {
        dialog.FileName = laps;
        return int(QDialog::Accepted);
    });
    window->Pane().OpenPaneMenuItem->trigger();
    ASSERT_EQ(window->Pane().PageControl->count(), pages + 1);
    EXPECT_EQ(window->Pane().PageControl->tabText(pages), QStringLiteral("Laps"));
    // The one gauge written above came back with the page.
    EXPECT_EQ(window->Pane().PaneWindows().back()->Gauges().size(), 1u);
    // Closing stores the arrangement, which now names Laps.tvw2 in a folder that vanishes with
    // this test. The settings are therefore deleted last, and the common file is removed so that
    // later windows do not find it.
    window->close();
    window.reset();
    QFile::remove(AnsiToUnicode(common));
    ForgetSettings();
}

// A style change replaces the gauge by an object of another class and has to carry over what the
// user set. The second half checks that a create call returns null, and adds nothing, when its
// dialog is cancelled.
TEST(SimulatePanes, AStyleChangeKeepsPlaceSizeAndRangeAndACancelledGaugeIsNotAdded)
{
    SimulateRig rig;
    auto window = rig.Open();
    TFormGauges* pane = OnDefaultPane(*window, 0);
    // Kind 13 gives a bar gauge and kind 14, used below, a dial.
    auto* bar = dynamic_cast<TBarGauge2*>(window->Pane().CreateTelemetryGauge(kFirstLive, 13, nullptr, pane));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetBarColor(), clRed);
    bar->setGeometry(30, 40, 200, 180);
    bar->SetMinValue(-3);
    bar->SetMaxValue(77);
    // The pane ends up with a new gauge in place of the old one, so `bar` must not be used after
    // this call.
    window->Pane().GaugeChangeStyle(bar, 14);
    ASSERT_EQ(pane->Gauges().size(), 1u);
    auto* dial = dynamic_cast<TDialGauge2*>(pane->Gauges().front());
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->geometry(), QRect(30, 40, 200, 180));
    EXPECT_EQ(dial->GetMinValue(), -3);
    EXPECT_EQ(dial->GetMaxValue(), 77);
    EXPECT_EQ(dial->GetMarkerStyle(), TDialGauge2::MARKER_BAR);
    EXPECT_TRUE(window->Pane().StyleMenuDial->isChecked());
    EXPECT_TRUE(window->Pane().StyleMenuBar->isEnabled());

    kvrtest::ScriptedDialogs dialogs;
    // One rejection for each of the two create calls below, which are given channel 0 and so have
    // to ask.
    dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(window->Pane().CreateTelemetryGauge(0, 5, nullptr, pane), nullptr);
    EXPECT_EQ(window->Pane().CreateSimulateGauge(0, 201, pane), nullptr);
    // The single gauge is still the dial from the style change.
    EXPECT_EQ(pane->Gauges().size(), 1u);
}

// Works on the dialog alone, without a drop: its fields are set by hand, then each of its states
// is checked. The dialog is given the window's pane and is declared after the window, so it is
// destroyed first.
TEST(SimulateCreateObject, ItOffersWhatTheChannelAllows)
{
    SimulateRig rig;
    auto window = rig.Open();
    TFormSimulateCreateGauge dialog(&window->Pane());
    // The fields have to be set before show(), which turns them into the dialog's state.
    dialog.ChannelId = kFirstLive;
    dialog.CanSimulate = false;
    dialog.show();
    // isVisibleTo asks whether the label would show if the dialog did, so the answer does not
    // depend on the dialog really being on screen.
    EXPECT_TRUE(dialog.ReasonLabel->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.ReasonLabel->text(), QStringLiteral("The channel cannot be simulated."));
    EXPECT_FALSE(dialog.InputPanel->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.InputRadioButton->isEnabled());
    EXPECT_TRUE(dialog.OutputRadioButton->isChecked());
    // A speed shows as a dial by default.
    EXPECT_EQ(Pressed(dialog.OutputToolBar), dialog.DialToolButton);
    dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_create_object_output.png")));
    dialog.hide();

    // Hidden, changed and shown again, so that the new fields are applied. With CannotSimulateHere
    // the dialog merely opens on the output choice: the input choice stays enabled and no reason
    // is given.
    dialog.CanSimulate = true;
    dialog.CannotSimulateHere = true;
    dialog.show();
    EXPECT_TRUE(dialog.OutputRadioButton->isChecked());
    EXPECT_TRUE(dialog.InputRadioButton->isEnabled());
    EXPECT_FALSE(dialog.ReasonLabel->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.InputToolBar->isEnabled());
    EXPECT_TRUE(dialog.OutputToolBar->isEnabled());

    // Switching keeps what is pressed on both bars.
    dialog.InputRadioButton->click();
    // Only the chosen side's bar is enabled, and the check box for the default follows its bar.
    EXPECT_TRUE(dialog.InputToolBar->isEnabled());
    EXPECT_FALSE(dialog.OutputToolBar->isEnabled());
    EXPECT_FALSE(dialog.AutoOutputCheckBox->isEnabled());
    EXPECT_EQ(Pressed(dialog.InputToolBar), dialog.SimBarToolButton);
    EXPECT_EQ(Pressed(dialog.OutputToolBar), dialog.DialToolButton);

    // A pick of one's own unchecks the default, checking it again presses it.
    dialog.SimButtonToolButton->click();
    EXPECT_FALSE(dialog.AutoInputCheckBox->isChecked());
    // The kind comes from the pressed button of the chosen bar and uses the numbers that
    // CreateSimulateGauge takes: 201 for the slider bar, 202 for the button.
    EXPECT_EQ(dialog.GetChosenKind(), 202);
    EXPECT_FALSE(dialog.OutputChosen);
    dialog.AutoInputCheckBox->click();
    EXPECT_TRUE(dialog.AutoInputCheckBox->isChecked());
    EXPECT_EQ(Pressed(dialog.InputToolBar), dialog.SimBarToolButton);
    EXPECT_EQ(dialog.GetChosenKind(), 201);

    // Nothing pressed on the chosen bar: 0.
    dialog.OutputRadioButton->click();
    QToolButton* dial = Pressed(dialog.OutputToolBar);
    ASSERT_NE(dial, nullptr);
    // Qt refuses to uncheck the checked button of an exclusive group, so the group is opened for a
    // moment to reach the state with nothing pressed.
    dial->group()->setExclusive(false);
    dial->setChecked(false);
    dial->group()->setExclusive(true);
    EXPECT_EQ(dialog.GetChosenKind(), 0);
    EXPECT_TRUE(dialog.OutputChosen);
    dialog.OkButton->click();
    // OK is accepted even with nothing pressed, so whoever uses the dialog has to be ready for
    // kind 0.
    EXPECT_EQ(dialog.result(), 1);
}

TEST(SimulateCreateObject, AChannelSimulatedOnAnotherPaneOpensOnTheOutputChoice)
{
    SimulateRig rig;
    auto window = rig.Open();
    // The common pane gets the slider first, so kFirstLive is already simulated elsewhere when the
    // drop on the default pane comes.
    ASSERT_NE(window->Pane().CreateSimulateGauge(kFirstLive, 201, window->Pane().CommonPane()), nullptr);
    TFormGauges* pane = OnDefaultPane(*window, kFirstLive);
    // Despite its name, this answers true when the channel is already simulated on another pane:
    // kFirstLive has its slider on the common pane, kFirstLive + 1 has none anywhere.
    EXPECT_TRUE(window->Pane().CanSimulateChannelOnPane(kFirstLive, pane, nullptr));
    EXPECT_FALSE(window->Pane().CanSimulateChannelOnPane(kFirstLive + 1, pane, nullptr));
    kvrtest::ScriptedDialogs dialogs;
    dialogs.ThenA<TFormSimulateCreateGauge>([](TFormSimulateCreateGauge& dialog) {
        dialog.show();
        EXPECT_TRUE(dialog.OutputRadioButton->isChecked());
        EXPECT_TRUE(dialog.InputRadioButton->isEnabled());
        dialog.CancelButton->click();
        return dialog.result();
    });
    window->Pane().DragDropChannel(pane->ImageBackground, 0, 0);
    EXPECT_TRUE(pane->Gauges().empty());
    // The slider on the common pane would otherwise be kept and turn up in the next test's window.
    EmptyCommonPane(*window);
}

TEST(SimulateChannelFilter, AcceptsExactlyTheChannelsThatCanBeSimulated)
{
    // One entry serves for all calls, so the differing answers below can come only from the id.
    const CHANNEL_LIST_ENTRY entry;
    // Without a check function the filter lets these ids through, even -1 and 0.
    ChannelSelectCanSimulateFilter open;
    for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(110), std::int16_t(200)})
        EXPECT_TRUE(open.Accept(id, entry)) << id;

    SimulateRig rig;
    auto window = rig.Open();
    // The filter asks the window through the function it is given. The lambda holds the window by
    // reference, so the filter must not outlive it.
    ChannelSelectCanSimulateFilter filter(
        [&window](std::int16_t channel) { return window->Pane().CheckChannelSimulation(channel); });
    // 0 and 110 passed the filter without a check function above and are refused here, which shows
    // that the window's answer decides.
    const std::pair<std::int16_t, bool> cases[] = {
        {kFirstLive, true}, {kFirstLive + 3, true}, {110, false}, {0, false}, {-4, false}, {999, false}};
    for (const auto& [id, accepted] : cases)
        EXPECT_EQ(filter.Accept(id, entry), accepted) << id;
}

// Breaks the link during one tick and examines the requests of the next. The order matters: a read
// has to succeed first, then the simulated values are written, and the panes must get those values
// rather than what the logger held after coming back.
TEST(SimulateResend, AfterALostLinkTheFirstGoodReadSendsTheSimulatedValuesBeforeThePanesSeeThem)
{
    SimulateRig rig;
    auto window = rig.Open();
    rig.Tick(*window);
    TFormGauges* pane = OnDefaultPane(*window, 0);
    // Two sliders on one channel, on different panes, and a third on the next channel. The numeric
    // display added below only shows the first channel and sends nothing itself.
    auto* common =
        dynamic_cast<TSimulateGaugeBar*>(window->Pane().CreateSimulateGauge(kFirstLive, 201, window->Pane().CommonPane()));
    auto* onPane = dynamic_cast<TSimulateGaugeBar*>(window->Pane().CreateSimulateGauge(kFirstLive, 201, pane));
    auto* other = dynamic_cast<TSimulateGaugeBar*>(window->Pane().CreateSimulateGauge(kFirstLive + 1, 201, pane));
    ASSERT_TRUE(common && onPane && other);
    auto* shown = new TNumericDisplay(pane->OutputScrollBox->Client(), pane->SlotIds());
    shown->SetChannelId(kFirstLive);
    shown->show();
    // Two different values in neighbouring slots, so a value sent to the wrong slot would show.
    window->WriteSimulatedValue(55, kFirstLiveSlot);
    window->WriteSimulatedValue(66, kFirstLiveSlot + 1);
    rig.Tick(*window);
    ASSERT_EQ(GetSlotValue(window->Pane().ValueStore(), kFirstLiveSlot), 55);

    Activate(*window);
    kvrtest::ScriptedPrompts prompts;
    rig.OnWait = [&](int) {
        // The logger came back without its simulated inputs.
        rig.Logger.Area(6)[SimulationControl::ControlOffset] = 0;
        rig.Logger.Area(6)[SimulationControl::ControlOffset + 1] = 0;
    };
    // The first two pipe reads of the tick break the link (2, then 1, is above zero) and later
    // ones pass.
    int outFor = 2;
    rig.OnPipeRead = [&] {
        if (outFor-- > 0)
            rig.Pipe->BreakLink();
    };
    rig.Tick(*window);
    // Both hooks are taken off before the next tick, so that the link holds and the control bytes
    // are left alone.
    rig.OnPipeRead = nullptr;
    rig.OnWait = nullptr;
    // The broken tick had no good read, so the resend is still owed.
    EXPECT_TRUE(window->Pane().IsResyncPending());
    rig.Logger.AdvanceTime(5000);
    // Clears the record so that only the requests of the recovering tick are searched below.
    rig.Logger.ClearRequests();
    rig.Tick(*window);
    EXPECT_FALSE(window->Pane().IsResyncPending());
    // Each channel's value the gauges last saw goes right after the read.
    const std::vector<simlogger::RequestRecord> requests = rig.RequestsTo(MemoryArea::LiveValues16);
    // Finds the first write. An index above 0 proves that at least one read went before it, and
    // the size check makes sure that a second request follows.
    std::size_t firstWrite = 0;
    while (firstWrite < requests.size() && requests[firstWrite].command != gc_WRITE)
        ++firstWrite;
    ASSERT_GT(firstWrite, 0u);
    ASSERT_GE(requests.size(), firstWrite + 2);
    EXPECT_EQ(requests[firstWrite].offset, 2u * kFirstLiveSlot);
    EXPECT_EQ(requests[firstWrite + 1].command, gc_WRITE);
    // The second write is already for the next slot: kFirstLive has two sliders, yet its value is
    // sent once.
    EXPECT_EQ(requests[firstWrite + 1].offset, 2u * (kFirstLiveSlot + 1));
    // Already 55 after this same tick, though the read came before the write: the store holds the
    // simulated value and not the one just read.
    EXPECT_EQ(GetSlotValue(window->Pane().ValueStore(), kFirstLiveSlot), 55);
    const simlogger::Bytes& area = rig.Logger.Area(MemoryArea::LiveValues16);
    // The logger keeps the high byte first: 55 is stored as 0 and 55, and (0 << 8) | 55 gives 55
    // again.
    EXPECT_EQ((area[2 * kFirstLiveSlot] << 8) | area[2 * kFirstLiveSlot + 1], 55);
    // Delivers events still queued, so the gauges have taken the new value before they are
    // checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown->GetValue(), 55);
    EXPECT_EQ(common->GetInputValue(), 55);
    rig.Tick(*window);
    EXPECT_EQ(GetSlotValue(window->Pane().ValueStore(), kFirstLiveSlot + 1), 66);
    // No reply was queued, since the recovery has to run without asking the user anything.
    EXPECT_TRUE(prompts.Asked().empty());
    EmptyCommonPane(*window);
}

// Puts the three kinds of simulate gauge on one pane, saves a picture of them and checks that the
// slider takes the live value.
TEST(SimulatePanes, APaneWithASliderAButtonAndABeaconFollowsTheLiveValues)
{
    ForgetSettings();
    ConfigShape shape;
    shape.beacon = true;
    SimulateRig rig(shape);
    auto window = rig.Open();
    // A fixed size, so the saved picture does not depend on a stored one.
    window->resize(900, 600);
    // The gauges start from the logger's values.
    for (int i = 0; i < 5; ++i)
        rig.Tick(*window);
    TFormGauges* pane = OnDefaultPane(*window, 0);
    auto* bar = window->Pane().CreateSimulateGauge(kFirstLive, 201, pane);
    auto* button = window->Pane().CreateSimulateGauge(kFirstLive + 1, 202, pane);
    // Declared outside the block so that the scripted reply ends with the block while the gauge
    // stays in reach.
    TSimulateGauge* beacon = nullptr;
    {
        kvrtest::ScriptedDialogs dialogs;
        dialogs.ThenA<TFormSimulateBeaconGaugeOptions>([](TFormSimulateBeaconGaugeOptions& dialog) {
            dialog.BeaconEdit->setText(QStringLiteral("3"));
            dialog.ButtonOk->click();
            return dialog.result();
        });
        beacon = window->Pane().CreateSimulateGauge(kBeacon, 203, pane);
    }
    ASSERT_TRUE(bar && button && beacon);
    // Placed side by side without overlap: x runs from 10 to 210, 230 to 340 and 360 to 450.
    bar->setGeometry(10, 10, 200, 90);
    button->setGeometry(230, 10, 110, 70);
    beacon->setGeometry(360, 10, 90, 70);
    for (int i = 0; i < 5; ++i)
        rig.Tick(*window);
    QCoreApplication::processEvents();
    const std::int32_t live = GetSlotValue(window->Pane().ValueStore(), kFirstLiveSlot);
    // The slider cannot show more than its range, so a live value above its maximum is expected as
    // the maximum and one below its minimum as the minimum.
    EXPECT_EQ(static_cast<TSimulateGaugeBar*>(bar)->GetInputValue(),
              std::clamp<std::int32_t>(live, static_cast<TSimulateGaugeBar*>(bar)->GetMinValue(),
                                       static_cast<TSimulateGaugeBar*>(bar)->GetMaxValue()));
    window->grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_pane_inputs.png")));
}

// Settings written by hand open the first window, that window's own settings are read back after
// its close, and a second window opens from them. The inner block ends the first rig before the
// second starts.
TEST(SimulateSettings, TheArrangementRoundTripsAndTheLimitsHold)
{
    ForgetSettings();
    QTemporaryDir folder;
    const std::string laps = UnicodeToAnsi(folder.filePath(QStringLiteral("Laps.tvw2")));
    {
        TFormGauges layout(nullptr, nullptr, nullptr);
        ASSERT_TRUE(layout.WriteLayout(laps));
    }
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Simulate Form Layout"), true));
        // FileCount is the highest number to look for, not the number of files present: File2 is
        // left out on purpose.
        reg.WriteInteger(QStringLiteral("FileCount"), 3);
        reg.WriteString(QStringLiteral("File1"), AnsiToUnicode(laps));
        reg.WriteString(QStringLiteral("File3"), AnsiToUnicode(laps));
        // Names a pane that is not there: the first page.
        reg.WriteString(QStringLiteral("ActivePage"), QStringLiteral("File2"));
        reg.WriteInteger(QStringLiteral("RealTimeSort"), 2);
    }
    {
        SimulateRig rig;
        auto window = rig.Open();
        // Page 0, the default pane, File1 and File3. The missing File2 is skipped, and the same
        // file named twice gives two pages.
        EXPECT_EQ(window->Pane().PageControl->count(), 4);
        EXPECT_EQ(window->Pane().PageControl->currentIndex(), 0);
        EXPECT_EQ(window->Pane().ChannelGrid()->GetSortOrder(), 2);
        EXPECT_TRUE(window->Pane().MenuItemSortDataType->isChecked());

        // Hidden channels take the splitter with them.
        window->Pane().ChannelsButton->click();
        // Handle 1 lies between the splitter's first two widgets. Qt keeps handle 0 hidden, so it
        // would tell nothing.
        EXPECT_FALSE(window->Pane().SplitterV->handle(1)->isVisible());
        window->Pane().ChannelsButton->click();
        EXPECT_TRUE(window->Pane().SplitterV->handle(1)->isVisible());
        EXPECT_LT(window->Pane().SplitterV->handle(1)->x(), window->Pane().TelemPanel->x());

        // A channel width is refused once the buttons would reach Close.
        const TLiveChannelsPane& body = window->Pane();
        // The first refused width. With Close at x 800, a handle of 5 and an action panel of 300,
        // the limit is 800 - 5 - 300 - 12 = 483: 482 is accepted, 483 is not.
        const int limit = body.CloseB->x() - body.SplitterV->handleWidth() - body.ActionPanel->width() - 12;
        EXPECT_TRUE(window->Pane().CanSpliiterVResize(limit - 1));
        EXPECT_FALSE(window->Pane().CanSpliiterVResize(limit));

        // Common unchecked at close: the whole tab area's height is kept.
        window->Pane().MenuItemCommon->trigger();
        window->close();
        // Read between close() and reset(), as the splitter goes with the window.
        const int tabArea = window->Pane().SplitterH->height();
        window.reset();
        TRegistry reg;
        OpenAppUserKey(reg);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Simulate Form Layout"), false));
        EXPECT_FALSE(reg.ReadBool(QStringLiteral("ShowCommonPanel")));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("TelemetryHeight")), tabArea);
        // The 3 from above is now 2: only the pages with files count, and the gap is gone.
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("FileCount")), 2);
        // Page 0 has no file, so a marker is stored in place of a file name.
        EXPECT_EQ(reg.ReadString(QStringLiteral("ActivePage")), QStringLiteral("<REAL_TIME>"));
        EXPECT_TRUE(reg.ReadBool(QStringLiteral("RealTimeVisible")));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("RealTimeSort")), 2);
    }
    SimulateRig rig;
    auto window = rig.Open();
    // The same four pages as before, now from what the first window stored.
    EXPECT_EQ(window->Pane().PageControl->count(), 4);
    EXPECT_FALSE(window->Pane().MenuItemCommon->isChecked());
    EXPECT_EQ(window->Pane().ChannelGrid()->GetSortOrder(), 2);
    // Closing stores the arrangement once more, so the settings can be dropped only afterwards.
    window->close();
    window.reset();
    ForgetSettings();
}

} // namespace

// The picker beside the panes shows its pages' tabs whole, with no scroll
// arrows, as the window opens, also over a narrower width a window kept.
TEST(SimulatePanes, ThePickersTabsFitWithoutScrollArrows)
{
    // 0 stands for no stored width, 194 for a narrow one left by an earlier window.
    for (const int kept : {0, 194}) {
        SCOPED_TRACE(kept);
        // Needed in each round, since the window of the round before stored its arrangement when
        // it closed.
        ForgetSettings();
        if (kept > 0) {
            TRegistry reg;
            OpenAppUserKey(reg);
            // The width has to be stored before the window opens.
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("Simulate Form Layout"), true));
            reg.WriteInteger(QStringLiteral("ChannelWidth"), kept);
        }
        SimulateRig rig;
        auto window = rig.Open();
        window->show();
        // Lets the pending layout work finish, so the widths measured below are the real ones.
        QApplication::processEvents();
        QTabBar* bar = window->Pane().ChannelPicker()->PageControl1->tabBar();
        int tabs = 0;
        for (int i = 0; i < bar->count(); ++i)
            tabs += bar->isTabVisible(i) ? 1 : 0;
        // With a single visible tab the checks below would pass too easily.
        ASSERT_GE(tabs, 2);
        // The size hint is the width the tabs need. A narrower bar would make Qt show its scroll
        // arrows, which are buttons inside the bar and are looked for next.
        EXPECT_GE(bar->width(), bar->sizeHint().width()) << tabs << " tabs";
        for (const QAbstractButton* arrow : bar->findChildren<QAbstractButton*>())
            EXPECT_FALSE(arrow->isVisibleTo(bar));
        window->close();
    }
}
