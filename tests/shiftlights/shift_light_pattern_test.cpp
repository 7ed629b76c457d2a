/*
 * Tests the editor for a single pattern entry. The form gets the caller's entry, works on a copy
 * that WorkingCopy exposes, and writes the entry back when OK passes its checks; a refused OK
 * shows a prompt and leaves result at 0. Message boxes are answered by ScriptedPrompts and modal
 * windows by ModalDialogDriver, both of which must be loaded before the call that opens them. The
 * module type decides what is shown: eight or ten columns on two pages, or a single preset page.
 */
#include "shiftlights/shift_light_pattern.h"

#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "shiftlights/up_down.h"
#include "tests/app/channels/kvr_channel_config.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString kInvalidPattern = "Invalid Shift Light Pattern";

struct PatternEditorFixture : ::testing::Test {
    KvrChannelWindowsScope services;
    kvrchan::KvrChannelConfig config;
    // The form writes its result here on OK, so the tests check this member for what was saved and
    // WorkingCopy for what is still being edited.
    YRK_PATTERN entry;

    std::unique_ptr<TFormShiftLightPattern> Open(std::int16_t type)
    {
        auto form = std::make_unique<TFormShiftLightPattern>(nullptr, type, entry, &config.Document);
        // Stopped so that the preview moves one step per direct call to TimerRefreshTimer, which
        // keeps the flash timing exact.
        form->TimerRefresh->stop();
        return form;
    }
    template <class T> static T* Find(QWidget& form, const QString& name)
    {
        T* control = form.findChild<T*>(name);
        // ASSERT_NE needs a function returning void, so a missing control is reported here and
        // null still goes back to the caller.
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    static void Click(QWidget& form, const QString& name) { Find<QAbstractButton>(form, name)->click(); }
    static void Choose(QWidget& form, const QString& combo, const QString& text)
    {
        auto* box = Find<QComboBox>(form, combo);
        // A text that is not in the list gives -1 and clears the selection, so a misspelt name
        // shows up in the checks that follow.
        box->setCurrentIndex(box->findText(text));
    }
    // With both flash patterns left at 0 the editor opens it as Static, and a mask of 0xFFFF
    // counts as no mask.
    static YRK_PATTERN Steady(std::uint16_t lights)
    {
        YRK_PATTERN p;
        p.EnableChannel = 42;
        p.Enabled = 1;
        p.TrueLights = lights;
        p.Colour1 = 0xFFFF0000;
        p.BitMask = 0xFFFF;
        return p;
    }
    static void Screenshot(QWidget& form, const char* name)
    {
        form.show();
        form.grab().save(kvrtest::ArtefactPath(name));
        form.hide();
    }
};

TEST_F(PatternEditorFixture, AddOnAnEightLightModuleOpensNarrowWithTheDefaults)
{
    auto form = Open(kModuleTypeYrk);
    EXPECT_EQ(form->windowTitle(), "Shift Light Pattern Setup");
    // The width drops by 44 for each unused column out of sixteen: 8 * 44 = 352 here, and 6 * 44 =
    // 264 for a module with ten lights.
    EXPECT_EQ(form->width(), TFormShiftLightPattern::kDesignedWidth - 352);
    EXPECT_EQ(form->PageControl1->count(), 2);
    EXPECT_EQ(Find<QComboBox>(*form, "ComboBoxMode")->currentText(), "Static");
    EXPECT_EQ(form->LabelColour1->text(), "&Colour :");
    EXPECT_EQ(Find<QComboBox>(*form, "ComboBoxColour1")->currentText(), "Red");
    EXPECT_EQ(Find<QLineEdit>(*form, "EditBrightness1")->text(), "100");
    EXPECT_EQ(Find<QComboBox>(*form, "ComboBoxColour2")->currentText(), "Black (Off)");
    EXPECT_EQ(Find<QLineEdit>(*form, "EditBrightness2")->text(), "100");
    // Colour 2, the period and the false-case colour already show their defaults while disabled,
    // so they have sensible values once Flash or the false case is switched on.
    EXPECT_FALSE(Find<QComboBox>(*form, "ComboBoxColour2")->isEnabled());
    EXPECT_EQ(Find<QComboBox>(*form, "ComboBoxColourOff")->currentText(), "Red");
    EXPECT_FALSE(Find<QComboBox>(*form, "ComboBoxColourOff")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(*form, "EditPeriod1")->text(), "200");
    EXPECT_FALSE(Find<QLineEdit>(*form, "EditPeriod1")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(*form, "EditBitMask")->text(), "FFFF");
    EXPECT_FALSE(Find<QCheckBox>(*form, "CheckBoxApplyBitMask")->isChecked());
    EXPECT_FALSE(Find<QLineEdit>(*form, "EditBitMask")->isEnabled());
    // Needed before the isVisible checks, which are false for the children of a hidden window.
    form->show();
    EXPECT_TRUE(Find<QCheckBox>(*form, "CheckBoxPT7")->isVisible());
    EXPECT_FALSE(Find<QCheckBox>(*form, "CheckBoxPT8")->isVisible());
    EXPECT_FALSE(Find<QWidget>(*form, "ComboBoxP29")->isVisible());
    Screenshot(*form, "shift_light_pattern_basic.png");
    form->PageControl1->setCurrentIndex(1);
    Screenshot(*form, "shift_light_pattern_advanced.png");

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOkClick();
    EXPECT_EQ(prompts.Last().Caption, kInvalidPattern);
    EXPECT_EQ(prompts.Last().Text, "There is no enable condition channel selected for this pattern.\n\n"
                                   "Please select an enable channel to continue.");
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(entry, YRK_PATTERN{}) << "nothing reaches the caller's entry";
}

TEST_F(PatternEditorFixture, TenLightModulesShowTenColumns)
{
    auto form = Open(kModuleTypeF6xx);
    EXPECT_EQ(form->width(), TFormShiftLightPattern::kDesignedWidth - 264);
    form->show();
    EXPECT_TRUE(Find<QCheckBox>(*form, "CheckBoxPT9")->isVisible());
    EXPECT_FALSE(Find<QCheckBox>(*form, "CheckBoxPT10")->isVisible());
    entry = Steady(0);
    Click(*form, "CheckBoxPT9");
    form->TimerRefreshTimer();
    // The number in a check box name is the bit number: CheckBoxPT9 sets bit 9, which is 0x0200.
    EXPECT_EQ(form->WorkingCopy().TrueLights, 0x0200);
}

TEST_F(PatternEditorFixture, PeriodsRoundDownToTwentyWithinTheirRange)
{
    auto form = Open(kModuleTypeYrk);
    struct Case {
        const char* typed;
        int stored;
        const char* shown;
    };
    // Rounding goes down to a multiple of 20, so 1234 becomes 1220. Values outside the range are
    // moved to its ends, and 65520 is the highest multiple of 20 that fits in 16 bits. None of
    // these cases brings up a message.
    const Case cases[] = {{"35", 20, "20"}, {"0", 20, "20"}, {"70000", 65520, "65520"}, {"1234", 1220, "1220"},
                          {"-35", 20, "20"}};
    for (const Case& c : cases) {
        form->EditPeriod1->setText(c.typed);
        EXPECT_EQ(form->ValidatePeriodEdit(form->EditPeriod1, true), c.stored) << c.typed;
        EXPECT_EQ(form->EditPeriod1->text(), c.shown) << c.typed;
    }
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->EditPeriod1->setText("abc");
    // 0 marks a failed check and cannot be confused with a period, as valid ones start at 20. The
    // typed text stays for the user to correct.
    EXPECT_EQ(form->ValidatePeriodEdit(form->EditPeriod1, true), 0);
    EXPECT_EQ(prompts.Last().Caption, "Invalid Period");
    EXPECT_EQ(prompts.Last().Text, "'abc' is not a valid entry for period.\n\n"
                                   "Please enter a value between 20 and 65520 to continue.");
    EXPECT_EQ(form->EditPeriod1->text(), "abc");
    // The up-down steps by 20 and stops at 32760.
    form->EditPeriod1->setText("32750");
    form->UpDownPeriod1->StepUp();
    // 32760 is the highest multiple of 20 within a signed 16-bit number, so the arrows stop well
    // before the 65520 that can be typed.
    EXPECT_EQ(form->EditPeriod1->text(), "32760");
}

TEST_F(PatternEditorFixture, BitMaskIsCheckedAsFourHexDigits)
{
    entry = Steady(0x0001);
    entry.BitMask = 0;
    {
        auto form = Open(kModuleTypeYrk);
        EXPECT_FALSE(form->CheckBoxApplyBitMask->isChecked()) << "a stored 0 loads unticked";
        EXPECT_EQ(form->EditBitMask->text(), "FFFF");
        form->ButtonOkClick();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        // An unticked box is stored as FFFF, so a stored 0 does not survive OK.
        EXPECT_EQ(entry.BitMask, 0xFFFF);
    }
    // One refusal of each kind: below 0001, more than four digits, and not hexadecimal.
    for (const char* refused : {"0", "10000", "xyz"}) {
        auto form = Open(kModuleTypeYrk);
        Click(*form, "CheckBoxApplyBitMask");
        EXPECT_TRUE(form->EditBitMask->isEnabled());
        form->EditBitMask->setText(refused);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form->ButtonOkClick();
        EXPECT_EQ(form->result(), 0) << refused;
        EXPECT_EQ(prompts.Last().Caption, "Shift Light Pattern Setup");
        EXPECT_EQ(prompts.Last().Text, QString("'%1' is not a valid entry for bit mask.\n"
                                               "Please enter a hexadecimal value between 0001 and FFFF")
                                           .arg(refused));
    }
    auto form = Open(kModuleTypeYrk);
    Click(*form, "CheckBoxApplyBitMask");
    form->EditBitMask->setText("ff");
    form->ButtonOkClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(entry.BitMask, 0x00FF);
    // An accepted mask is written back as four upper-case digits.
    EXPECT_EQ(form->EditBitMask->text(), "00FF");
}

TEST_F(PatternEditorFixture, SwitchingASteadyPatternToFlashAlternatesTheColours)
{
    entry = Steady(0x000F);
    entry.Period1 = 0;
    auto form = Open(kModuleTypeYrk);
    EXPECT_EQ(form->EditPeriod1->text(), "200") << "a steady pattern's period shows 200";
    Choose(*form, "ComboBoxMode", "Flash");
    EXPECT_EQ(form->LabelColour1->text(), "&Colour 1 :");
    // Light 3 is part of 0x000F and light 4 is not; just the lights that are on in the true case
    // get a choice of flash colour.
    EXPECT_TRUE(Find<QWidget>(*form, "ComboBoxP13")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(*form, "ComboBoxP14")->isEnabled());
    // The lit lights take Colour 1 in phase 1 and Colour 2 in phase 2, so switching to Flash gives
    // a visible blink at once. The shown 200 replaces the stored period of 0.
    EXPECT_EQ(form->WorkingCopy().Pattern1, 0x000F);
    EXPECT_EQ(form->WorkingCopy().Pattern2, 0);
    EXPECT_EQ(form->WorkingCopy().Period1, 200);

    // The preview flashes: Colour 1 then, after 200 ms, Colour 2 (black off).
    form->TimerRefreshTimer();
    EXPECT_EQ(form->ShapePT[0]->Brush().color(), QColor(253, 0, 0));
    // With the call above this makes ten steps. At 20 ms each they reach the 200 ms of Period1,
    // where the second phase starts.
    for (int i = 0; i < 9; ++i)
        form->TimerRefreshTimer();
    EXPECT_EQ(form->ShapePT[0]->Brush().color(), QColor(0, 0, 0));
    EXPECT_EQ(form->ShapePT[4]->Brush().style(), Qt::BDiagPattern);

    // Same colours both phases: refused; the equal-pattern question comes first.
    Choose(*form, "ComboBoxColour2", "Red");
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form->ButtonOkClick();
        EXPECT_EQ(prompts.Last().Caption, "Invalid Shift Light Flash Pattern");
        // The patterns 0x000F and 0 differ, so the question about equal patterns is skipped and
        // this is the one message shown.
        EXPECT_TRUE(prompts.Last().Text.startsWith("Colour 1 and colour 2 are identical."));
        EXPECT_EQ(form->result(), 0);
    }
    // Brightness is part of the colour, so the same red at half brightness counts as different and
    // the entry is accepted.
    form->EditBrightness2->setText("50");
    form->ButtonOkClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(entry.Pattern1, 0x000F);
    EXPECT_EQ(entry.Pattern2, 0);
    EXPECT_EQ(entry.Colour1, 0xFFFF0000u);
    EXPECT_EQ(entry.Colour2, 0x80FF0000u);
}

TEST_F(PatternEditorFixture, EqualFlashPatternsAskAndCancelKeepsTheWindowOpen)
{
    entry = Steady(0x0003);
    // Equal patterns give each light the same colour in both phases, so nothing would flash.
    // Unlike equal colours, this is a warning the user may override.
    entry.Pattern1 = 0x0001;
    entry.Pattern2 = 0x0001;
    entry.Colour2 = 0xFF00FF00;
    auto form = Open(kModuleTypeYrk);
    EXPECT_EQ(Find<QComboBox>(*form, "ComboBoxMode")->currentText(), "Flash");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    form->ButtonOkClick();
    EXPECT_EQ(prompts.Last().Caption, "Invalid Shift Light Flash Pattern");
    EXPECT_EQ(prompts.Last().Flags, MB_OKCANCEL | MB_ICONWARNING);
    // Cancel answers the question and not the editor: the window stays open for changes, and OK
    // can be pressed again.
    EXPECT_EQ(form->result(), 0);
    prompts.Then(IDOK);
    form->ButtonOkClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(entry.Pattern1, 0x0001);
}

TEST_F(PatternEditorFixture, FalseCaseLightsCountOnlyWhileControlled)
{
    // Neither case has a light, so the entry could never show anything and OK refuses it.
    entry = Steady(0);
    auto form = Open(kModuleTypeYrk);
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form->ButtonOkClick();
        EXPECT_EQ(prompts.Last().Caption, kInvalidPattern);
        EXPECT_TRUE(prompts.Last().Text.startsWith("There are no lights configured in both"));
    }
    Click(*form, "CheckBoxEnableFalseControl");
    Click(*form, "CheckBoxPF2");
    EXPECT_EQ(form->WorkingCopy().FalseLights, 0x0004);
    form->TimerRefreshTimer();
    // The two rows preview both cases side by side, so the false case shows without any change to
    // the enable condition.
    EXPECT_EQ(form->ShapePF[2]->Brush().color(), QColor(253, 0, 0)) << "the false case in ColourOff";
    EXPECT_EQ(form->ShapePT[2]->Brush().style(), Qt::BDiagPattern);
    Click(*form, "CheckBoxEnableFalseControl");
    // Unticking empties the mask in the copy, but the tick on light 2 is kept. Ticking the control
    // again brings back 0x0004, as the saved entry shows.
    EXPECT_EQ(form->WorkingCopy().FalseLights, 0);
    Click(*form, "CheckBoxEnableFalseControl");
    form->ButtonOkClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(entry.FalseLights, 0x0004);
    EXPECT_EQ(entry.Pattern1 | entry.Pattern2 | entry.Period1 | entry.Period2, 0) << "static stores no flash";
}

TEST_F(PatternEditorFixture, BrightnessEditsAreCheckedOnLeavingAndOnOk)
{
    entry = Steady(0x0001);
    auto form = Open(kModuleTypeYrk);
    form->EditBrightnessOff->setText("150");
    // The same exit handler serves the brightness edits as well as the periods. It corrects
    // numbers out of range at once but stays silent about text, which is reported on OK.
    form->EditPeriodExit(form->EditBrightnessOff);
    EXPECT_EQ(form->EditBrightnessOff->text(), "100");
    form->EditBrightnessOff->setText("abc");
    form->EditPeriodExit(form->EditBrightnessOff); // nothing shown yet
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOkClick();
    // The false case is not in use here, yet its brightness is still checked before anything is
    // saved.
    EXPECT_EQ(prompts.Last().Caption, "Invalid Brightness");
    EXPECT_EQ(form->result(), 0);
}

TEST_F(PatternEditorFixture, PresetPageForYrkCModules)
{
    entry = YRK_PRESET_PATTERNS[2];
    // The preset is recognised although its channel differs, so the enable channel is left out of
    // the comparison. Index 2 belongs to the third radio button.
    entry.EnableChannel = 0;
    auto form = Open(kModuleTypeYrkC);
    ASSERT_EQ(form->PageControl1->count(), 1);
    EXPECT_EQ(form->PageControl1->widget(0), form->TabSheetQFX);
    EXPECT_TRUE(Find<QRadioButton>(*form, "RadioButtonPattern3")->isChecked());
    Screenshot(*form, "shift_light_pattern_preset.png");
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form->ButtonOkClick();
        EXPECT_EQ(prompts.Last().Caption, kInvalidPattern);
    }

    kvrtest::ModalDialogDriver driver;
    // Queued first because the picker is modal and ButtonSelectEnableChanClick does not return
    // until it is closed.
    driver.Then([](QWidget& window) {
        auto& picker = dynamic_cast<TFormChannelSelect&>(window);
        picker.SelectChannel(42, -1);
        picker.ButtonOk->click();
    });
    form->ButtonSelectEnableChanClick();
    EXPECT_EQ(form->EditChanEnableQFX->text(), "Gear");
    form->ButtonOkClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Everything but the channel must come from the preset table.
    YRK_PATTERN expected = YRK_PRESET_PATTERNS[2];
    expected.EnableChannel = 42;
    EXPECT_EQ(entry, expected);
}

TEST_F(PatternEditorFixture, CancellingThePickerStillEnablesTheCopyOnly)
{
    auto form = Open(kModuleTypeYrk);
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) { dynamic_cast<TFormChannelSelect&>(window).ButtonCancel->click(); });
    form->ButtonSelectEnableChanClick();
    // Opening the picker sets Enabled in the copy even when no channel is chosen. Cancelling the
    // editor afterwards keeps that from the caller's entry.
    EXPECT_EQ(form->WorkingCopy().Enabled, 1);
    EXPECT_EQ(form->WorkingCopy().EnableChannel, 0);
    Click(*form, "ButtonCancel");
    EXPECT_EQ(entry, YRK_PATTERN{});
}

} // namespace

namespace {

TEST_F(PatternEditorFixture, AnEntryOfOnesOpensOksAndCancels)
{
    const std::vector<std::uint8_t> bytes(kShiftLightModulesRecordBytes, 0xFF);
    entry = ReadShiftLightModules(bytes.data()).Modules[0].Patterns[0];
    const YRK_PATTERN ones = entry;
    // The entry stays as it was after each pass, so the three types, among them the unknown -1,
    // start from the same data.
    for (const std::int16_t type : std::initializer_list<std::int16_t>{kModuleTypeYrk, kModuleTypeF6xx, -1}) {
        auto form = Open(type);
        form->TimerRefreshTimer();
        EXPECT_EQ(Find<QComboBox>(*form, "ComboBoxColour1")->currentText(), "White");
        // Both patterns and both colours are equal: asked, then refused.
        kvrtest::ScriptedPrompts prompts;
        // The first OK accepts the warning about equal patterns, the second closes the refusal of
        // equal colours, so the editor remains open.
        prompts.Then(IDOK).Then(IDOK);
        form->ButtonOkClick();
        EXPECT_EQ(form->result(), 0);
        EXPECT_EQ(prompts.Asked().size(), 2u);
        form->ButtonCancel->click();
        EXPECT_EQ(entry, ones);
    }
    auto form = Open(kModuleTypeYrkC);
    form->ButtonOkClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    YRK_PATTERN expected = YRK_PRESET_PATTERNS[0];
    // An enable channel of -1 passes as selected, whereas 0 is refused. An entry that matches no
    // preset is saved as the first one and keeps its channel.
    expected.EnableChannel = -1;
    EXPECT_EQ(entry, expected);
}

} // namespace
