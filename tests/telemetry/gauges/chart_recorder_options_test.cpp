/*
 * Drives the chart recorder options dialog the way a user would and checks what ends up in the
 * gauge. Most tests build the dialog around the fixture's chart, click or type in its controls,
 * and then compare the chart's getters with the text that was shown. Pickers, colour dialogs and
 * message boxes are answered from scripts, so a reply has to be queued before the click or focus
 * change that brings its dialog up. Edits stay in the dialog until OK accepts them; a refused OK
 * or a Cancel must leave the chart and its Modified flag alone. The dialog shows scaled text while
 * the chart holds integers, so 100.0 on screen is 1000 in the gauge.
 */
#include "telemetry/gauges/form_chart_recorder_options.h"

#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "app/controls/string_grid_owner_draw.h"
#include "telemetry/gauges/chart_recorder.h"
#include "telemetry/gauges/form_channel_gauge_options.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

using namespace gaugetest;

// A third channel in the throttle's units.
constexpr std::int16_t kBrakePressure = 11;

ScriptedDialogs::Step Pick(std::int16_t channel)
{
    // The channel is captured by value because the step runs later, when Pick has already returned
    // and its parameter is gone.
    return [channel](QDialog& dialog) {
        // The cast is to a reference, so a dialog of another type throws std::bad_cast here
        // instead of being answered by mistake.
        auto& picker = dynamic_cast<TFormChannelSelect&>(dialog);
        picker.ChannelSelect->SelectChannel(channel, -1, false);
        picker.ButtonOk->click();
        return picker.result();
    };
}

// Needed before checks on keyboard focus, since QApplication::focusWidget() gives null while the
// application has no active window. The function returns void because ASSERT_TRUE requires it; a
// failure leaves this function but does not by itself stop the calling test.
void ShowActive(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return dialog.isActiveWindow(); }));
}

// Starts from a chart with Throttle as main channel, a range of 0 to 1000 (shown as 0.0 to 100.0)
// and Heading as its first secondary channel. Secondary index 0 is grid row 1, because row 0 holds
// the headings.
class ChartOptions : public GaugeTest {
protected:
    void SetUp() override
    {
        GaugeTest::SetUp();
        // The base SetUp has to run first. Brake Pressure gives the tests a channel that may still
        // be added as a secondary, as Throttle and Heading are already taken.
        Filer.GetChannelList()->AddChannel(Channel(kBrakePressure, "Brake Pressure", 22, 0, -1));
        Chart.SetChannelId(kThrottle);
        Chart.SetMinValue(0);
        Chart.SetMaxValue(1000);
        Chart.SetExtraChannelId(0, kHeading);
        // Cleared last, since setting up the chart can raise the flag; a test that finds it raised
        // can then put it down to the dialog.
        Chart.Modified = false;
    }

    // The test framework builds a new fixture for each test, so changes to the chart do not carry
    // over. It is constructed before SetUp runs, which is why its channels are assigned there and
    // not here.
    TChartRecorder2 Chart{nullptr, nullptr};
};

TEST_F(ChartOptions, TheAddCommandMakesAChartThroughTheDialog)
{
    TFormGauges window(nullptr, nullptr, nullptr);
    window.Timer1->stop();
    window.resize(450, 300);
    window.show();
    auto* add = window.findChild<QAction*>(QStringLiteral("MenuItemChartRecorder"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    ScriptedDialogs dialogs;
    // This step runs while the options dialog is open. Without a main channel there are no units,
    // so the range field, the secondary grid and its Select button start disabled and come alive
    // once a channel is picked.
    dialogs.ThenA<TFormChartRecorderOptions>([](TFormChartRecorderOptions& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Chart Recorder Options");
        EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheetChannels);
        EXPECT_FALSE(dialog.EditMinValue->isEnabled());
        EXPECT_FALSE(dialog.StringGridSecChannels->isEnabled());
        EXPECT_FALSE(dialog.ButtonExtraChannelSelect->isEnabled());
        EXPECT_EQ(dialog.EditDuration->text(), "10.0 s");
        EXPECT_EQ(dialog.LabelDuration->text(), "Duratio&n :");
        EXPECT_EQ(dialog.LabelDurationUnits->text(), "(s)");
        EXPECT_EQ(dialog.EditHorizDivisions->text(), "4");
        // Cells takes the column first, then the row: (1, 0) is a heading and (0, 3) the number of
        // the third row.
        EXPECT_EQ(dialog.StringGridSecChannels->Cells(1, 0), "Channel Name");
        EXPECT_EQ(dialog.StringGridSecChannels->Cells(0, 3), "3");
        dialog.ButtonSelectChannel->click();
        EXPECT_EQ(dialog.EditMinValue->text(), "0.0");
        EXPECT_EQ(dialog.EditMaxValue->text(), "100.0");
        EXPECT_TRUE(dialog.StringGridSecChannels->isEnabled());
        EXPECT_TRUE(dialog.ButtonExtraChannelSelect->isEnabled());
        dialog.ButtonOk->click();
        return dialog.result();
    });
    // Queued second but used while the first step is still running: that step's click on
    // ButtonSelectChannel opens the picker. Both must be in place before the command is triggered.
    dialogs.Then(Pick(kThrottle));
    add->trigger();
    // Must stop the test on failure, because the next line reads element 0.
    ASSERT_EQ(window.Gauges().size(), 1u);
    auto* chart = dynamic_cast<TChartRecorder2*>(window.Gauges()[0]);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->size(), QSize(280, 240));
    EXPECT_EQ(chart->GetChannelId(), kThrottle);
    EXPECT_EQ(chart->GetMaxValue(), 1000);
    // The untouched "10.0 s" is stored as 10000 milliseconds.
    EXPECT_EQ(chart->GetHistoryLength(), 10000u);
    EXPECT_EQ(chart->TraceName(0), "Throttle Position");
}

TEST_F(ChartOptions, ThreePagesShowTheGauge)
{
    // Index 2 is filled while index 1 stays empty, so the grid must keep the gap: rows 1 and 3
    // carry names and row 2 shows a single space.
    Chart.SetExtraChannelId(2, kBrakePressure);
    Chart.SetExtraChannelColor(2, clFuchsia);
    Chart.SetShowZeroLine(true);
    Chart.SetShowMaxLine(true);
    Chart.SetMaxLineValue(750);
    TFormChartRecorderOptions dialog(&Chart, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Chart Recorder Options - " + Chart.GetCaption());
    EXPECT_EQ(Chart.GetCaption().rfind("Throttle Position", 0), 0u);
    EXPECT_EQ(dialog.StringGridSecChannels->Cells(1, 1), "Heading");
    EXPECT_EQ(dialog.StringGridSecChannels->Cells(1, 2), " ");
    EXPECT_EQ(dialog.StringGridSecChannels->Cells(1, 3), "Brake Pressure");
    EXPECT_EQ(dialog.EditMaxLineVal->text(), "75.0");
    EXPECT_EQ(dialog.EditMinLineVal->text(), "0.0");
    EXPECT_TRUE(dialog.EditMaxLineVal->isEnabled());
    // A marker's value can be edited only while its line is switched on. The minimum line is off,
    // so its field shows 0.0 but is disabled.
    EXPECT_FALSE(dialog.EditMinLineVal->isEnabled());
    EXPECT_TRUE(dialog.ButtonZeroLineColor->isEnabled());
    dialog.resize(480, 420);
    ShowActive(dialog);
    Shoot(dialog, "chart_recorder_options_channels.png");
    dialog.PageControl1->setCurrentWidget(dialog.TabSheetOptions);
    Shoot(dialog, "chart_recorder_options_options.png");
    dialog.PageControl1->setCurrentWidget(dialog.TabSheetMarkers);
    Shoot(dialog, "chart_recorder_options_markers.png");
}

TEST_F(ChartOptions, SecondaryChannelsShareTheMainUnitsAndNeverRepeat)
{
    TFormChartRecorderOptions dialog(&Chart, nullptr, nullptr);
    EXPECT_EQ(dialog.SecondaryChannel(0), kHeading);
    // Here the row comes first, unlike in Cells. Row 2 is secondary index 1, still empty, so a
    // channel can be selected but there is nothing to clear or colour.
    dialog.StringGridSecChannels->setCurrentCell(2, 1);
    EXPECT_TRUE(dialog.ButtonExtraChannelSelect->isEnabled());
    EXPECT_FALSE(dialog.ButtonExtraChannelClear->isEnabled());
    EXPECT_FALSE(dialog.ButtonExtraChannelColor->isEnabled());
    {
        ScriptedDialogs dialogs;
        kvrtest::ScriptedPrompts prompts;
        dialogs.ThenA<TFormChannelSelect>([&](TFormChannelSelect& picker) {
            EXPECT_EQ(picker.windowTitle(), "Select from Similar Channels");
            EXPECT_FALSE(picker.ButtonHelp->isVisible());
            const ChannelList* list = GetMasterChannelList();
            CHANNEL_LIST_ENTRY entry;
            // These channels are measured in other units than Throttle, so the picker must not
            // offer them for a chart with one shared value axis.
            for (std::int16_t id : {kSpeed, kRpm, kLapTime}) {
                EXPECT_TRUE(list->TryGetChannel(id, entry));
                EXPECT_FALSE(picker.ChannelSelect->IsSelectable(id, entry)) << id;
            }
            EXPECT_TRUE(list->TryGetChannel(kBrakePressure, entry));
            EXPECT_TRUE(picker.ChannelSelect->IsSelectable(kBrakePressure, entry));
            // The main channel and the other secondary are refused.
            for (std::int16_t refused : {kThrottle, kHeading}) {
                // The reply is queued before the click because the refusal shows a message. The
                // picker stays unaccepted afterwards, which lets the same one go on to the next
                // channel.
                prompts.Then(IDOK);
                picker.ChannelSelect->SelectChannel(refused, -1, false);
                picker.ButtonOk->click();
                EXPECT_NE(picker.result(), QDialog::Accepted);
                EXPECT_TRUE(prompts.Last().Text.endsWith("\nSelect a different channel.")) << refused;
            }
            picker.ChannelSelect->SelectChannel(kBrakePressure, -1, false);
            picker.ButtonOk->click();
            return picker.result();
        });
        dialog.ButtonExtraChannelSelect->click();
    }
    EXPECT_EQ(dialog.SecondaryChannel(1), kBrakePressure);
    EXPECT_EQ(dialog.StringGridSecChannels->Cells(1, 2), "Brake Pressure");
    EXPECT_TRUE(dialog.ButtonExtraChannelClear->isEnabled());

    // Another main channel empties all three.
    {
        ScriptedDialogs dialogs;
        // Engine speed has other units than the old main channel, so the secondaries chosen to
        // match Throttle can't stay; 0 stands for no channel.
        dialogs.Then(Pick(kRpm));
        dialog.ButtonSelectChannel->click();
    }
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(dialog.SecondaryChannel(index), 0) << index;
    EXPECT_EQ(dialog.StringGridSecChannels->Cells(1, 1), " ");
    EXPECT_EQ(dialog.LabelMinValueUnits->text(), "");
}

TEST_F(ChartOptions, ClearingASecondaryChannelAsksFirst)
{
    TFormChartRecorderOptions dialog(&Chart, nullptr, nullptr);
    dialog.StringGridSecChannels->setCurrentCell(1, 1);
    ASSERT_TRUE(dialog.ButtonExtraChannelClear->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    dialog.ButtonExtraChannelClear->click();
    EXPECT_EQ(prompts.Last().Text, "Are you sure you want to clear the selected channel ?");
    EXPECT_EQ(prompts.Last().Caption, dialog.windowTitle());
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter by reflex keeps the channel.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    EXPECT_EQ(dialog.SecondaryChannel(0), kHeading);
    prompts.Then(IDYES);
    dialog.ButtonExtraChannelClear->click();
    EXPECT_EQ(dialog.SecondaryChannel(0), 0);
    EXPECT_FALSE(dialog.ButtonExtraChannelClear->isEnabled());
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The Yes emptied just the dialog's copy; it is the OK that carries the 0 into the chart.
    EXPECT_EQ(Chart.GetExtraChannelId(0), 0);
}

TEST_F(ChartOptions, EachAxisModeKeepsItsOwnSpanText)
{
    Chart.SetHistoryLength(5000);
    TFormChartRecorderOptions dialog(&Chart, nullptr, nullptr);
    EXPECT_EQ(dialog.EditDuration->text(), "5.0 s");
    // Typed without a unit, and it comes back later exactly as "10.0", not reformatted as "10.0
    // s": the dialog keeps the text itself for the mode being left.
    dialog.EditDuration->setText(QStringLiteral("10.0"));
    dialog.CheckBoxUseReferenceLap->click();
    // The first switch shows an empty span, which OK refuses.
    EXPECT_EQ(dialog.EditDuration->text(), "");
    EXPECT_EQ(dialog.LabelDuration->text(), "&Length :");
    EXPECT_EQ(dialog.LabelDurationUnits->text(), "(km)");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    dialog.ButtonOk->click();
    EXPECT_TRUE(prompts.Last().Text.startsWith("You should enter a value for duration.\nPlease enter a value between "))
        << prompts.Last().Text.toStdString();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.EditDuration->setText(QStringLiteral("2.5"));
    // Switching back and forth swaps two remembered texts: "2.5" is put away for distance and
    // "10.0" returns for time, then the other way round.
    dialog.CheckBoxUseReferenceLap->click();
    EXPECT_EQ(dialog.EditDuration->text(), "10.0");
    EXPECT_EQ(dialog.LabelDuration->text(), "Duratio&n :");
    dialog.CheckBoxUseReferenceLap->click();
    EXPECT_EQ(dialog.EditDuration->text(), "2.5");

    // A distance beyond 10 km is refused in the axis units.
    dialog.EditDuration->setText(QStringLiteral("10.001"));
    prompts.Then(IDOK);
    dialog.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text,
              "'10.001' is not a valid entry for duration.\nPlease enter a value between 0.001 km and 10.000 km.");
    dialog.EditDuration->setText(QStringLiteral("2.5"));
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Chart.GetUseReferenceLap());
    // The same field holds metres in distance mode and milliseconds in time mode, so 2.5 km
    // becomes 2500 here and 10.0 s becomes 10000 below.
    EXPECT_EQ(Chart.GetHistoryLength(), 2500u);

    // And back to time: 10.0 s are 10000 ms.
    TFormChartRecorderOptions again(&Chart, nullptr, nullptr);
    // A new dialog formats the stored 2500 afresh, with three decimals and the unit, where the
    // first one showed the text as typed.
    EXPECT_EQ(again.EditDuration->text(), "2.500 km");
    again.CheckBoxUseReferenceLap->click();
    again.EditDuration->setText(QStringLiteral("10.0"));
    again.ButtonOk->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_FALSE(Chart.GetUseReferenceLap());
    EXPECT_EQ(Chart.GetHistoryLength(), 10000u);
}

TEST_F(ChartOptions, TheRangeComesFromTheChannelAndMustRise)
{
    TFormChartRecorderOptions dialog(&Chart, nullptr, nullptr);
    ShowActive(dialog);
    EXPECT_EQ(dialog.EditMinValue->text(), "0.0");
    {
        ScriptedDialogs dialogs;
        dialogs.Then(Pick(kHeading));
        dialog.ButtonSelectChannel->click();
    }
    // Heading has no default range.
    EXPECT_EQ(dialog.EditMinValue->text(), "");
    EXPECT_EQ(dialog.EditMaxValue->text(), "");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // OK is pressed from another page on purpose: the refusal has to lead back to the field at
    // fault, which lies on the Channels page.
    dialog.PageControl1->setCurrentWidget(dialog.TabSheetMarkers);
    dialog.ButtonOk->click();
    EXPECT_TRUE(prompts.Last().Text.startsWith("You should enter a value for minimum value.\nPlease enter a value"))
        << prompts.Last().Text.toStdString();
    EXPECT_EQ(dialog.focusWidget(), dialog.EditMinValue);

    // Equal limits are the boundary case: 20 to 20 is refused because the maximum must be strictly
    // greater.
    dialog.EditMinValue->setText(QStringLiteral("20"));
    dialog.EditMaxValue->setText(QStringLiteral("20"));
    prompts.Then(IDOK);
    dialog.PageControl1->setCurrentWidget(dialog.TabSheetOptions);
    dialog.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, "The maximum value must be greater than the minimum value.");
    EXPECT_EQ(prompts.Last().Caption, dialog.windowTitle());
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheetChannels);
    EXPECT_EQ(dialog.focusWidget(), dialog.EditMinValue);
    // The whole text is selected, so that typing replaces the rejected value.
    EXPECT_EQ(dialog.EditMinValue->selectedText(), dialog.EditMinValue->text());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Heading was picked in the dialog, yet the chart still has Throttle, as neither refused OK
    // wrote anything.
    EXPECT_EQ(Chart.GetChannelId(), kThrottle);
    EXPECT_FALSE(Chart.Modified);
}

TEST_F(ChartOptions, AMarkerLinesColourOrValueAloneMarksTheGaugeChanged)
{
    Chart.SetShowMinLine(true);
    // Showing the line is preparation, needed to enable its colour button; the flag is cleared so
    // that the colour alone can raise it.
    Chart.Modified = false;
    {
        TFormChartRecorderOptions dialog(&Chart, nullptr, nullptr);
        ASSERT_TRUE(dialog.ButtonMinLineColor->isEnabled());
        ScriptedDialogs dialogs;
        dialogs.ThenA<QColorDialog>([](QColorDialog& colours) {
            colours.setCurrentColor(ColorToQColor(clTeal));
            return int(QDialog::Accepted);
        });
        dialog.ButtonMinLineColor->click();
        EXPECT_EQ(dialog.PanelMinLineColor->Colour(), clTeal);
        dialog.ButtonOk->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Chart.GetMinLineColor(), clTeal);
    EXPECT_TRUE(Chart.Modified);

    // Cleared again so the second dialog, which changes nothing but the value, is judged on its
    // own. "12.5" is stored as 125.
    Chart.Modified = false;
    TFormChartRecorderOptions dialog(&Chart, nullptr, nullptr);
    dialog.EditMinLineVal->setText(QStringLiteral("12.5"));
    dialog.ButtonOk->click();
    EXPECT_EQ(Chart.GetMinLineValue(), 125);
    EXPECT_TRUE(Chart.Modified);
}

TEST_F(ChartOptions, CancelLeavesTheGaugeAsItWasEvenFromAFailingField)
{
    TFormChartRecorderOptions dialog(&Chart, nullptr, nullptr);
    ShowActive(dialog);
    // The field must hold the focus first, because its check runs when the focus leaves it.
    dialog.EditMinValue->setFocus();
    dialog.EditMinValue->setText(QStringLiteral("abc"));
    // Leaving for another field checks it.
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        dialog.EditMaxValue->setFocus();
        EXPECT_TRUE(prompts.Last().Text.startsWith("'abc' is not a valid entry for minimum value."))
            << prompts.Last().Text.toStdString();
    }
    // The failed check sends the focus back, so the user can't move on to another field with "abc"
    // left behind.
    EXPECT_EQ(QApplication::focusWidget(), dialog.EditMinValue);
    // Leaving for Cancel does not; no prompt may come.
    dialog.EditDuration->setText(QStringLiteral("0"));
    // Focus is moved by hand because click() called from code does not move it, and the change of
    // focus is what could set off the check.
    dialog.ButtonCancel->setFocus();
    dialog.ButtonCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Chart.GetMinValue(), 0);
    EXPECT_EQ(Chart.GetHistoryLength(), 10000u);
    EXPECT_FALSE(Chart.Modified);
}

} // namespace
