/*
 * Drives the track map options dialog as a user would, by clicks and focus changes, and checks the
 * messages, the gauge and the loaded map afterwards. A test scripts the dialog, then calls
 * ShowOptions on the gauge; the script works on the dialog and hands back its result, which
 * decides whether changes are taken. Message boxes are answered from a script of their own. The
 * current track map is global and is reset after each test.
 */
#include "telemetry/gauges/form_track_map_options.h"

#include "app/controls/std_controls.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/track_map.h"
#include "telemetry/gauges/track_map_file.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"
#include "tests/telemetry/gauges/track_map_samples.h"

#include <QApplication>
#include <QColorDialog>
#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace {

using namespace gaugetest;

// A track map on a window, and the dialog brought up on it through the seam.
class TrackMapOptions : public GaugeTest {
protected:
    void SetUp() override
    {
        GaugeTest::SetUp();
        Window = std::make_unique<TFormGauges>(nullptr, nullptr, nullptr);
        // Stopped so that the window's periodic work does not run in the middle of a dialog test.
        Window->Timer1->stop();
        Window->show();
        Gauge = new TTrackMap2(Window->OutputScrollBox->Client(), nullptr);
        Gauge->Tag = kTagTrackMap2;
        Gauge->setGeometry(0, 0, 200, 200);
        Gauge->show();
    }
    void TearDown() override
    {
        // The window goes first and takes the gauge with it, while the global map and the base
        // fixture's setup still stand.
        Window.reset();
        CurrentTrackMap() = TrackMapFiler();
        GaugeTest::TearDown();
    }
    std::string SquareFile()
    {
        // The dialog shows the file by its base name, so tests expect "Silverbank" in the edit.
        const std::string path = Folder.File("Silverbank.mp1");
        trackmaptest::SquareTrack().WriteTo(path);
        return path;
    }
    // Runs the dialog; the step works on it while it is shown.
    bool Run(std::function<void(TFormTrackMapOptions&)> step)
    {
        ScriptedDialogs dialogs;
        dialogs.ThenA<TFormTrackMapOptions>([step](TFormTrackMapOptions& dialog) {
            dialog.show();
            // Focus moves only inside the active window, and the checks made on leaving an edit
            // depend on it.
            QApplication::setActiveWindow(&dialog);
            step(dialog);
            // The button the step clicked has set the result; passing it on makes ShowOptions see
            // OK or Cancel.
            return dialog.result();
        });
        return Gauge->ShowOptions();
    }
    static void Leave(QLineEdit* edit, QWidget* to)
    {
        // The edit must have the focus before it can lose it; the second call is what triggers the
        // check.
        edit->setFocus();
        to->setFocus();
    }

    TempFolder Folder;
    std::unique_ptr<TFormGauges> Window;
    TTrackMap2* Gauge = nullptr;
};

TEST_F(TrackMapOptions, OkWithoutAFileAsksForOneOnTheFirstTab)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(Run([](TFormTrackMapOptions& dialog) {
        EXPECT_EQ(dialog.EditFileName->text(), "");
        EXPECT_FALSE(dialog.findChild<QWidget*>("TabSheetBCast"));
        Shoot(dialog, "track_map_options_track_map.png");
        // Moves away from the first tab, so that finding it current after OK shows that the dialog
        // switched back.
        dialog.PageControl1->setCurrentWidget(dialog.TabSheetOptions);
        Shoot(dialog, "track_map_options_options.png");
        dialog.ButtonOk->click();
        EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheetTrackMap);
        EXPECT_EQ(QApplication::focusWidget(), dialog.ButtonSelectFile);
        // A refused OK leaves the dialog open, which is why Cancel is still needed to end it.
        EXPECT_TRUE(dialog.isVisible());
        dialog.ButtonCancel->click();
    }));
    EXPECT_EQ(prompts.Last().Text, "You should select a track map file to proceed");
    EXPECT_EQ(prompts.Last().Caption, "Track Map Options - Track Map : no file loaded");
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    // A gauge without a channel takes the lap distance, cancelled or not.
    EXPECT_EQ(Gauge->GetChannelId(), TTrackMap1::kLapDistanceChannel);
}

TEST_F(TrackMapOptions, RadiusAndWidthAreCheckedOnLeavingAndAtOk)
{
    kvrtest::ScriptedPrompts prompts;
    // One answer for each expected message: two for the bad radii and one for OK.
    prompts.Then(IDOK).Then(IDOK).Then(IDOK);
    EXPECT_FALSE(Run([&](TFormTrackMapOptions& dialog) {
        dialog.PageControl1->setCurrentWidget(dialog.TabSheetOptions);
        // Both 0 and 11 are refused, each with one message, which gives the count of 2 below.
        for (const char* bad : {"0", "11"}) {
            dialog.EditIndicatorRadius->setText(QString::fromLatin1(bad));
            Leave(dialog.EditIndicatorRadius, dialog.EditTrackWidth);
        }
        EXPECT_EQ(prompts.Asked().size(), 2u);
        // Leaving for Cancel is not checked; an emptied edit is not checked on leaving.
        dialog.EditIndicatorRadius->setText(QStringLiteral("4"));
        // The radius is valid again, so the message at OK can only concern the width. The gauge's
        // own width of 2 must survive the cancelled dialog.
        dialog.EditTrackWidth->setText(QStringLiteral("0"));
        Leave(dialog.EditTrackWidth, dialog.ButtonCancel);
        dialog.EditTrackWidth->setText(QString());
        Leave(dialog.EditTrackWidth, dialog.EditIndicatorRadius);
        EXPECT_EQ(prompts.Asked().size(), 2u);
        // OK checks the emptied edit that leaving let pass, and puts the focus on it.
        dialog.ButtonOk->click();
        EXPECT_EQ(prompts.Asked().size(), 3u);
        EXPECT_EQ(QApplication::focusWidget(), dialog.EditTrackWidth);
        dialog.ButtonCancel->click();
    }));
    for (const PromptRequest& asked : prompts.Asked())
        EXPECT_EQ(asked.Caption, "Track Map Options - Track Map : no file loaded");
    EXPECT_EQ(Gauge->GetTrackWidth(), 2);
}

TEST_F(TrackMapOptions, TheSwitchesShowTheirColours)
{
    // Set before the dialog opens, so it starts with the section colours shown and the reference
    // colour hidden.
    Gauge->SetShowSections(true);
    Run([](TFormTrackMapOptions& dialog) {
        // isHidden() tells the control's own state. isVisible() would be false for anything on a
        // tab that is not in front, whatever the switches say.
        EXPECT_FALSE(dialog.ButtonSectionEndColor->isHidden());
        EXPECT_TRUE(dialog.ButtonRefIndicatorColor->isHidden());
        dialog.CheckBoxShowSections->click();
        for (QWidget* control : {static_cast<QWidget*>(dialog.ButtonSectionEndColor),
                                 static_cast<QWidget*>(dialog.PanelSectionEndColor),
                                 static_cast<QWidget*>(dialog.ButtonSectionLineColor),
                                 static_cast<QWidget*>(dialog.PanelSectionLineColor)})
            EXPECT_TRUE(control->isHidden()) << control->objectName().toStdString();
        dialog.CheckBoxShowRefLap->click();
        EXPECT_FALSE(dialog.PanelRefIndicatorColor->isHidden());
        dialog.ButtonCancel->click();
    });
    EXPECT_TRUE(Gauge->GetShowSections());
    EXPECT_FALSE(Gauge->GetShowRefIndicator());
}

TEST_F(TrackMapOptions, OkLoadsTheFileAndSetsTheGaugeCancelChangesNothing)
{
    const std::string file = SquareFile();
    ASSERT_TRUE(LoadTrackMapFile(file));
    // With a channel of its own the gauge does not take the lap distance when the dialog opens, so
    // Modified can stay false through a Cancel.
    Gauge->SetChannelId(kSpeed);
    Gauge->Modified = false;

    // A colour chosen, then Cancel.
    {
        ScriptedDialogs dialogs;
        dialogs.ThenA<TFormTrackMapOptions>([](TFormTrackMapOptions& dialog) {
            dialog.ButtonTrackColor->click();
            EXPECT_EQ(TFormTrackMapOptions::PanelColour(dialog.PanelTrackColor), 0x0000FF00u);
            dialog.ButtonCancel->click();
            return dialog.result();
        });
        // The colour dialog opens from within the options dialog, so its script comes second and
        // runs while the first is still at work.
        dialogs.ThenA<QColorDialog>([](QColorDialog& colours) {
            colours.setCurrentColor(QColor(0, 255, 0));
            return int(QDialog::Accepted);
        });
        EXPECT_FALSE(Gauge->ShowOptions());
    }
    // The green reached the dialog's panel but not the gauge.
    EXPECT_EQ(Gauge->GetTrackColor(), clBlack);
    EXPECT_FALSE(Gauge->Modified);

    // Changes taken on OK, with the window's font for "Use Default Font".
    Gauge->SetGaugeFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    ScriptedDialogs dialogs;
    dialogs.ThenA<TFormTrackMapOptions>([](TFormTrackMapOptions& dialog) {
        EXPECT_EQ(dialog.EditFileName->text(), "Silverbank");
        EXPECT_FALSE(dialog.CheckBoxDefaultFont->isChecked());
        dialog.CheckBoxDefaultFont->click();
        dialog.EditIndicatorRadius->setText(QStringLiteral("7"));
        dialog.EditTrackWidth->setText(QStringLiteral("3"));
        dialog.CheckBoxShowSections->click();
        dialog.ButtonOk->click();
        return dialog.result();
    });
    // Spoiled by hand: the count of 4 found afterwards can only come from reading the file anew.
    CurrentTrackMap().SectionCount = 0; // OK reads the file again
    EXPECT_TRUE(Gauge->ShowOptions());
    EXPECT_EQ(CurrentTrackMap().SectionCount, 4);
    EXPECT_EQ(Gauge->GetIndicatorRadius(), 7);
    EXPECT_EQ(Gauge->GetTrackWidth(), 3);
    EXPECT_TRUE(Gauge->GetShowSections());
    EXPECT_TRUE(Gauge->GetParentFont());
    // Ticking the default font drops the serif font set above and takes over the window's family.
    EXPECT_EQ(Gauge->font().family(), Window->font().family());
    EXPECT_EQ(Gauge->GetChannelId(), kSpeed);
}

TEST_F(TrackMapOptions, AFileDeletedMeanwhileIsReported)
{
    const std::string file = SquareFile();
    ASSERT_TRUE(LoadTrackMapFile(file));
    // Removed after loading, so the dialog still offers the name of a file that is gone.
    std::filesystem::remove(file);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(Run([](TFormTrackMapOptions& dialog) {
        dialog.EditIndicatorRadius->setText(QStringLiteral("9"));
        dialog.ButtonOk->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.ButtonCancel->click();
    }));
    EXPECT_EQ(prompts.Last().Text, QString::fromStdString("The track map file " + file +
                                                          " does not exist\nYou should select a track map file to proceed"));
    // The 9 typed into the dialog must not reach the gauge when OK was refused. The map already in
    // memory stays in use, since it no longer needs the file.
    EXPECT_EQ(Gauge->GetIndicatorRadius(), 4);
    EXPECT_TRUE(CurrentTrackMap().Loaded);
}

} // namespace
