/*
 * Drives the option dialogs of the bar, dial and compass gauges the way a user would, then checks
 * the fields, the focus, the messages and the gauge behind the dialog. A dialog is either built
 * directly on a gauge and clicked, or opened by the window or the gauge itself, in which case a
 * ScriptedDialogs queue plays the user. Its steps are used up in the order in which dialogs open,
 * so a channel picker opened from within an options dialog takes the step after it. Message boxes
 * are answered by ScriptedPrompts, which must hold its answer before the click that raises the
 * message.
 */
#include "telemetry/gauges/form_bar_gauge_options.h"
#include "telemetry/gauges/form_compass_options.h"
#include "telemetry/gauges/form_dial_gauge_options.h"

#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "telemetry/gauges/bar_gauge.h"
#include "telemetry/gauges/compass_gauge.h"
#include "telemetry/gauges/dial_gauge.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <memory>

namespace {

using namespace gaugetest;

// The picker's turn: the channel chosen and OK.
ScriptedDialogs::Step Pick(std::int16_t channel)
{
    // The channel is captured by value because the step runs later, when the picker opens and Pick
    // has long returned.
    return [channel](QDialog& dialog) {
        // A cast to a reference throws on a dialog of another class, so a step that meets the
        // wrong dialog cannot pass unnoticed.
        auto& picker = dynamic_cast<TFormChannelSelect&>(dialog);
        picker.ChannelSelect->SelectChannel(channel, -1, false);
        picker.ButtonOk->click();
        // Returns what the click left behind, so a picker that did not close with OK is not
        // reported as accepted.
        return picker.result();
    };
}

// Shows the dialog and waits until it is active, so that the focus moves.
void ShowActive(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    // ASSERT_TRUE leaves only this helper when the wait fails; the calling test runs on from its
    // next line.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return dialog.isActiveWindow(); }));
}

class KindOptions : public GaugeTest {};

TEST_F(KindOptions, ABarOnAnUnlistedChannelCannotBeConfirmed)
{
    TBarGauge2 bar(nullptr, nullptr);
    bar.SetChannelId(kUnlisted);
    TFormBarGaugeOptions dialog(&bar, nullptr, nullptr);
    // With no channel name to show, the title carries the bare id, 1234 for kUnlisted.
    EXPECT_EQ(dialog.windowTitle(), "Bar Graph Options - Channel 1234 not found");
    EXPECT_EQ(dialog.EditChannel->text(), "Channel Not Found");
    EXPECT_EQ(dialog.EditMinValue->text(), "");
    EXPECT_EQ(dialog.EditMaxValue->text(), "");
    for (QWidget* control : std::initializer_list<QWidget*>{dialog.EditMinValue, dialog.EditMaxValue,
                                                           dialog.CheckBoxMarker1, dialog.CheckBoxMarker2,
                                                           dialog.EditMarker1, dialog.EditMarker2})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    ShowActive(dialog);
    // The dialog is moved to the other tab first, so that the check after OK proves that the
    // refusal brings the channel tab forward.
    dialog.PageControl1->setCurrentWidget(dialog.TabSheetOptions);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    dialog.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, "You should select a channel to proceed.");
    EXPECT_EQ(prompts.Last().Caption, dialog.windowTitle());
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheetChannel);
    EXPECT_EQ(dialog.focusWidget(), dialog.ButtonSelectChannel);
    // A dialog that has not been closed reports the same result as a rejected one, so the check
    // can only be that it was not accepted.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    Shoot(dialog, "bar_gauge_options.png");
}

TEST_F(KindOptions, RangesComeFromTheChannelAndMustRise)
{
    TBarGauge2 bar(nullptr, nullptr);
    TFormBarGaugeOptions dialog(&bar, nullptr, nullptr);
    ShowActive(dialog);
    {
        // The script lives in a block of its own, so it is gone before the next pick sets up
        // another.
        ScriptedDialogs dialogs;
        dialogs.Then(Pick(kThrottle));
        dialog.ButtonSelectChannel->click();
    }
    EXPECT_EQ(dialog.EditMinValue->text(), "0.0");
    EXPECT_EQ(dialog.EditMaxValue->text(), "100.0");
    EXPECT_TRUE(dialog.EditMinValue->isEnabled());
    EXPECT_TRUE(dialog.CheckBoxMarker1->isEnabled());
    // Picking a channel frees the marker's check box, but not yet the field for its value.
    EXPECT_FALSE(dialog.EditMarker1->isEnabled());

    // Without a default range both fields are emptied; OK stops at the minimum.
    {
        ScriptedDialogs dialogs;
        dialogs.Then(Pick(kSpeed));
        dialog.ButtonSelectChannel->click();
    }
    EXPECT_EQ(dialog.EditMinValue->text(), "");
    EXPECT_EQ(dialog.EditMaxValue->text(), "");
    EXPECT_EQ(dialog.LabelMinValueUnits->text(), "( km/h )");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    dialog.ButtonOk->click();
    EXPECT_TRUE(prompts.Last().Text.startsWith("You should enter a value for minimum value.\nPlease enter a value"))
        << prompts.Last().Text.toStdString();
    EXPECT_EQ(dialog.focusWidget(), dialog.EditMinValue);

    // Equal limits are the edge case: 50 is not greater than 50, so a range of no width is refused
    // as well.
    dialog.EditMinValue->setText(QStringLiteral("50"));
    dialog.EditMaxValue->setText(QStringLiteral("50"));
    prompts.Then(IDOK);
    dialog.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, "The maximum value must be greater than the minimum value.");
    EXPECT_EQ(dialog.focusWidget(), dialog.EditMinValue);
    // The whole entry is selected, so that the next key typed replaces it.
    EXPECT_EQ(dialog.EditMinValue->selectedText(), dialog.EditMinValue->text());
    // Two channels were picked, yet the bar still has id 0: picks stay in the dialog until an OK
    // goes through.
    EXPECT_EQ(bar.GetChannelId(), 0);
}

TEST_F(KindOptions, ATypedBarLabelSurvivesAChangeOfStyle)
{
    TBarGauge2 bar(nullptr, nullptr);
    bar.SetChannelId(kSpeed);
    TFormBarGaugeOptions dialog(&bar, nullptr, nullptr);
    // The default label depends on the style: the full channel name for a horizontal bar, the
    // short "C5" for a vertical one, each followed by the units.
    EXPECT_EQ(dialog.EditLabel->text(), "Vehicle Speed (km/h)");
    EXPECT_TRUE(dialog.LabelIsDefault());
    dialog.RadioButtonVertical->click();
    EXPECT_EQ(dialog.EditLabel->text(), "C5 (km/h)");
    dialog.RadioButtonHorizontal->click();
    EXPECT_EQ(dialog.EditLabel->text(), "Vehicle Speed (km/h)");

    // As typing does: the text, then the change handler.
    dialog.EditLabel->setText(QStringLiteral("Road"));
    dialog.EditLabelChange();
    EXPECT_FALSE(dialog.LabelIsDefault());
    // A label still counted as default would turn into "C5 (km/h)" here.
    dialog.RadioButtonVertical->click();
    EXPECT_EQ(dialog.EditLabel->text(), "Road");
}

TEST_F(KindOptions, ANewVerticalBarConfirmedBeforeItIsPlacedStands)
{
    TFormGauges window(nullptr, nullptr, nullptr);
    // Stopped so that no timer tick runs in the middle of the test.
    window.Timer1->stop();
    window.show();
    ScriptedDialogs dialogs;
    // The first step answers the options dialog. Its click on ButtonSelectChannel opens the picker
    // while that step is still running, and the picker takes the second step.
    dialogs
        .Then([](QDialog& dialog) {
            auto& options = dynamic_cast<TFormBarGaugeOptions&>(dialog);
            options.ButtonSelectChannel->click();
            options.RadioButtonVertical->click();
            options.ButtonOk->click();
            return dialog.result();
        })
        .Then(Pick(kThrottle));
    TTelemetryGauge* bar = window.AddGaugeOfKind(kTagBarGauge2);
    ASSERT_NE(bar, nullptr);
    // Taller than wide, as suits the vertical style chosen in the dialog before the bar had its
    // place.
    EXPECT_EQ(bar->size(), QSize(60, 140));
    // The trailing blank is part of the caption: where "C5 (km/h)" has its units, nothing follows
    // here.
    EXPECT_EQ(bar->GetCaption(), "C9 ");
}

TEST_F(KindOptions, OkSetsTheBarAndKeepsItsEndOfLap)
{
    TBarGauge2 bar(nullptr, nullptr);
    bar.SetChannelId(kThrottle);
    bar.SetEndOfLap(true);
    TFormBarGaugeOptions dialog(&bar, nullptr, nullptr);
    // The dialog opens with the range that the bar holds. Picking the same channel by button would
    // have filled in 100.0 instead.
    EXPECT_EQ(dialog.EditMaxValue->text(), "10.0");
    dialog.EditMinValue->setText(QStringLiteral("-10"));
    dialog.EditMaxValue->setText(QStringLiteral("90"));
    dialog.CheckBoxMarker2->click();
    dialog.EditMarker2->setText(QStringLiteral("75"));
    dialog.PanelMarker2Colour->SetColour(clPurple);
    dialog.PanelIndicatorColor->SetColour(clNavy);
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // This channel is shown with one decimal and stored in tenths, so -10 becomes -100, 90 becomes
    // 900 and the marker's 75 becomes 750.
    EXPECT_EQ(bar.GetMinValue(), -100);
    EXPECT_EQ(bar.GetMaxValue(), 900);
    // The controls count markers from 1 and the gauge from 0, so CheckBoxMarker2 belongs to index
    // 1 and index 0 stays off.
    EXPECT_FALSE(bar.GetMarkerShown(0));
    EXPECT_TRUE(bar.GetMarkerShown(1));
    EXPECT_EQ(bar.GetMarkerPoint(1), 750);
    EXPECT_EQ(bar.GetMarkerColor(1), clPurple);
    EXPECT_EQ(bar.GetBarColor(), clNavy);
    // No step of the test touches this flag in the dialog, so it is lost if OK sets the bar from
    // the visible fields alone.
    EXPECT_TRUE(bar.GetEndOfLap());
}

TEST_F(KindOptions, CancelFromAFailingFieldShowsNothingAndChangesNothing)
{
    TBarGauge2 bar(nullptr, nullptr);
    bar.SetChannelId(kThrottle);
    // Cleared after the set-up, so that a true value at the end can only come from the dialog.
    bar.Modified = false;
    TFormBarGaugeOptions dialog(&bar, nullptr, nullptr);
    // The entry is checked when the focus leaves its field, which needs a window that really has
    // the focus.
    ShowActive(dialog);
    dialog.EditMinValue->setFocus();
    dialog.EditMinValue->setText(QStringLiteral("abc"));
    // No prompt is scripted: any message would fail the test.
    dialog.ButtonCancel->setFocus();
    dialog.ButtonCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(bar.GetMinValue(), 0);
    EXPECT_FALSE(bar.Modified);

    // Toward any other control the field is checked as the focus leaves it.
    TFormBarGaugeOptions again(&bar, nullptr, nullptr);
    ShowActive(again);
    again.EditMinValue->setFocus();
    again.EditMinValue->setText(QStringLiteral("abc"));
    kvrtest::ScriptedPrompts prompts;
    // The message comes up inside the setFocus call below, so the answer has to be queued before
    // it.
    prompts.Then(IDOK);
    again.EditMaxValue->setFocus();
    EXPECT_TRUE(prompts.Last().Text.startsWith("'abc' is not a valid entry for minimum value."));
}

TEST_F(KindOptions, ABarIndicatorHasNoBarMarkers)
{
    TDialGauge2 dial(nullptr, nullptr);
    dial.SetChannelId(kThrottle);
    // Starts with the one marker style that the bar indicator does not offer, which forces the
    // dialog to choose another.
    dial.SetMarkerStyle(TDialGauge2::MARKER_BAR);
    dial.SetEndOfLap(true);
    TFormDialGaugeOptions dialog(&dial, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Dial Gauge Options - Throttle Position ");
    ASSERT_EQ(dialog.ComboBoxMarkerStyle->count(), 3);
    EXPECT_EQ(dialog.ComboBoxMarkerStyle->currentText(), "Bar");
    EXPECT_FALSE(dialog.PanelDialColor->isHidden());
    EXPECT_EQ(dialog.LabelIndColorHelp->text(), "Color of the pointer :");
    EXPECT_EQ(dialog.ComboBoxIndicatorStyle->itemText(1), "Bar that is always the same color");
    dialog.ComboBoxIndicatorStyle->setCurrentIndex(2);
    // The handler is called directly, so the test does not depend on whether a change of index
    // from code reaches it.
    dialog.ComboBoxIndicatorStyleChange();
    ASSERT_EQ(dialog.ComboBoxMarkerStyle->count(), 2);
    // "Bar" has gone from the list and the selection falls to "Line"; OK then writes that
    // replacement to the dial.
    EXPECT_EQ(dialog.ComboBoxMarkerStyle->currentText(), "Line");
    EXPECT_TRUE(dialog.PanelDialColor->isHidden());
    EXPECT_EQ(dialog.LabelIndColorHelp->text(), "Bar color when channel is below the first marker :");
    EXPECT_EQ(dialog.LabelMarkerHelp1->text(),
              "Marker Lines will be drawn at the value of the marker, the lines will be drawn");
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dial.GetIndicatorStyle(), TDialGauge1::IS_BAR);
    EXPECT_EQ(dial.GetMarkerStyle(), TDialGauge2::MARKER_LINE);
    EXPECT_TRUE(dial.GetEndOfLap());
    Shoot(dialog, "dial_gauge_options.png");
}

TEST_F(KindOptions, TickCountsKeepToTheirLimits)
{
    TDialGauge2 dial(nullptr, nullptr);
    dial.SetChannelId(kThrottle);
    TFormDialGaugeOptions dialog(&dial, nullptr, nullptr);
    EXPECT_EQ(dialog.EditMajorTicks->text(), "5");
    EXPECT_EQ(dialog.UpDownMajorTicks->minimum(), 2);
    EXPECT_EQ(dialog.UpDownMajorTicks->maximum(), 11);
    EXPECT_EQ(dialog.UpDownMinorTicks->minimum(), 0);
    EXPECT_EQ(dialog.UpDownMinorTicks->maximum(), 9);
    // Checks the way from the up-down control to the edit field; the cases below put their text in
    // the field itself.
    dialog.UpDownMinorTicks->setValue(9);
    EXPECT_EQ(dialog.EditMinorTicks->text(), "9");
    struct Case {
        const char* major;
        const char* minor;
        const char* message;
    };
    // Each row has one bad value just past a limit, with a valid one beside it: 12 is above 11, 1
    // is below 2 and 10 is above 9. The message can therefore only concern that field.
    const Case cases[] = {
        {"12", "4", "'12' is not a valid entry for number of major ticks.\nPlease enter a whole number between 2 and 11."},
        {"1", "4", "'1' is not a valid entry for number of major ticks.\nPlease enter a whole number between 2 and 11."},
        {"5", "10", "'10' is not a valid entry for number of minor ticks.\nPlease enter a whole number between 0 and 9."},
    };
    for (const Case& c : cases) {
        dialog.EditMajorTicks->setText(QString::fromLatin1(c.major));
        dialog.EditMinorTicks->setText(QString::fromLatin1(c.minor));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        dialog.ButtonOk->click();
        EXPECT_EQ(prompts.Last().Text, c.message);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // The limits themselves are allowed: the highest number of major ticks and the lowest number
    // of minor ones go through without a message.
    dialog.EditMajorTicks->setText(QStringLiteral("11"));
    dialog.EditMinorTicks->setText(QStringLiteral("0"));
    dialog.ButtonOk->click();
    EXPECT_EQ(dial.GetMajorTicks(), 11);
    EXPECT_EQ(dial.GetMinorTicks(), 0);
}

TEST_F(KindOptions, TheCompassLabelFollowsTheChannelAndOkChecksNothing)
{
    TCompass compass(nullptr, nullptr);
    compass.SetEndOfLap(true);
    ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog& dialog) {
            auto& options = dynamic_cast<TFormCompassOptions&>(dialog);
            // A compass starts out with channel 7751, which the channel list does not have here,
            // so title and label both say so.
            EXPECT_EQ(options.windowTitle(), "Compass Options - Channel 7751 not found");
            EXPECT_EQ(options.EditLabel->text(), "Channel 7751 not found");
            EXPECT_EQ(options.ComboBoxPoints->currentText(), "8");
            EXPECT_EQ(options.ComboBoxLabels->currentText(), "4");
            // Unlike the bar's label, one typed here does not survive: picking a channel replaces
            // "Mine" with the channel's name.
            options.EditLabel->setText(QStringLiteral("Mine"));
            options.ButtonSelectChannel->click();
            EXPECT_EQ(options.EditLabel->text(), "Heading");
            // The fourth entry of the list stands for CM_16THS, as the check after the dialog
            // shows.
            options.ComboBoxPoints->setCurrentIndex(3);
            options.CheckBoxShowCurrentValue->click();
            Shoot(options, "compass_options.png");
            options.ButtonOk->click();
            return dialog.result();
        })
        .Then(Pick(kHeading));
    EXPECT_TRUE(compass.ShowOptions());
    EXPECT_EQ(compass.GetChannelId(), kHeading);
    EXPECT_EQ(compass.GetCaption(), "Heading");
    EXPECT_EQ(compass.GetPointOptions(), TCompass::CM_16THS);
    EXPECT_FALSE(compass.GetShowCurrentValue());
    EXPECT_TRUE(compass.GetEndOfLap());

    // An unlisted channel is no reason to refuse.
    TCompass other(nullptr, nullptr);
    other.SetChannelId(kUnlisted);
    TFormCompassOptions dialog(&other, nullptr, nullptr);
    // No prompt is scripted, since the compass accepts the channel for which the bar dialog shows
    // a message and stays open.
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
