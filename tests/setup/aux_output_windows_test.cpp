/*
 * Opens the auxiliary output settings dialog on a pin of a small output tree, acts on it through
 * its widgets and handlers, and checks both the dialog and the pin. The dialog works on the live
 * pin: a change of mode reaches it at once, the Enabled flag waits for OK, and Cancel has to put
 * back what was there at the opening. Message boxes are answered by ScriptedPrompts, so an answer
 * has to be queued before the step that raises the box. Modes are plain numbers, 0 for off and 1
 * to 7 for the others, and the mode list carries them as item data.
 */
#include "setup/outputs/aux_output_editors.h"
#include "setup/outputs/aux_outputs_settings.h"
#include "setup/outputs/auxiliary_modes.h"

#include "app/controls/std_controls.h"
#include "tests/setup/output_mode_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using setuptest::OutputModeTree;
using setuptest::SaveTree;

// GoogleTest builds a new fixture for every test, so a mode or flag set on a pin does not leak
// into the next test. It does carry over between the cases of a loop inside one test.
class AuxOutputWindows : public ::testing::Test {
protected:
    // at() throws on an index past the last output, which fails the test instead of handing out a
    // stray pointer.
    IOutputPin* Pin(std::size_t i) { return m_tree.Outputs.at(i); }

    // Returns the pin so that the call can stand in the dialog's constructor. FixedValueRanges
    // calls it repeatedly for pin 0 and counts on the newest mode being the one in force.
    IOutputPin* PinWithMode(std::size_t i, unsigned mode)
    {
        CAuxiliaryModeFactory::Instance()->CreateForOutputPin(Pin(i), mode);
        return Pin(i);
    }

    // Selects by mode number, not by row. setCurrentIndex does not emit activated, the signal of a
    // user's own choice, so the handler is called directly, after the index it reads is in place.
    static void Choose(TFormAuxOutputsSettings& form, int mode)
    {
        form.ComboBoxMode->setCurrentIndex(form.ComboBoxMode->findData(mode));
        form.ComboBoxModeChange();
    }

    static void Screenshot(QWidget& window, const QString& name)
    {
        // A window that was never shown has not been laid out to its contents yet. The size has to
        // be settled before the grab, which also works on a hidden window.
        window.adjustSize();
        EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath(name)));
    }

    // Owns the pins. It outlives the forms, which are locals of the test bodies, so their pin
    // pointers stay good until they close.
    OutputModeTree m_tree;
};

TEST_F(AuxOutputWindows, APinWithoutAModeShowsTheOffLayout)
{
    TFormAuxOutputsSettings form(Pin(0), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Auxiliary Output Settings"));
    // Off plus the seven modes. This one is an ASSERT because the next check reads an item by its
    // row.
    ASSERT_EQ(form.ComboBoxMode->count(), 8);
    EXPECT_EQ(form.ComboBoxMode->itemText(5), QStringLiteral("Duty Cycle & Frequency Control"));
    EXPECT_EQ(form.ComboBoxMode->currentText(), QStringLiteral("Off"));
    // isHidden() is used because the form is never shown: isVisible() would be false for every
    // child, while isHidden() tells which panel was hidden on purpose.
    EXPECT_FALSE(form.GroupBoxOff->isHidden());
    EXPECT_TRUE(form.PanelMode->isHidden());
    EXPECT_EQ(form.LabelOffMsg->text(), QStringLiteral("Select a Mode to activate this Output."));
    EXPECT_EQ(form.CheckBoxEnabled->text(), QStringLiteral("&Enabled"));
    EXPECT_FALSE(form.CheckBoxEnabled->isChecked());
    EXPECT_FALSE(form.CheckBoxEnabled->isEnabled());
    EXPECT_EQ(form.Editor(), nullptr);
    Screenshot(form, QStringLiteral("aux-output-settings-off.png"));
}

TEST_F(AuxOutputWindows, ChoosingAModeOnAnOffPinAsksNothingAndShowsItsEditor)
{
    // One row per mode: its number, the class of the editor it must bring up, that editor's title,
    // and the name of the picture.
    const struct {
        int mode;
        const char* editor;
        const char* caption;
        const char* png;
    } cases[] = {
        {1, "TFormAuxOutputOnOff", "On/Off Output", "aux-output-on-off.png"},
        {2, "TFormAuxOutputLight", "Light Output", "aux-output-light.png"},
        {3, "TFormAuxOutputDuty", "Duty Cycle Output", "aux-output-duty.png"},
        {4, "TFormAuxOutputFreq", "Frequency Output", "aux-output-frequency.png"},
        {5, "TFormAuxOutputDutyFreq", "Duty Cycle & Frequency Output", "aux-output-duty-frequency.png"},
        {6, "TFormAuxOutputVideoSync", "Video Sync Output", "aux-output-video-sync.png"},
        {7, "TFormAuxOutputTimedEvents", "Timed Events Output", "aux-output-timed-events.png"},
    };
    for (const auto& c : cases) {
        // The mode number doubles as the pin index, so each case starts from a pin that no earlier
        // case has touched.
        IOutputPin* pin = Pin(c.mode);
        // Turned off first, so that the ticked box further down can only come from the choice of a
        // mode.
        pin->SetEnabled(false);
        TFormAuxOutputsSettings form(pin, nullptr);
        // No prompt is scripted: a pin that is off has no settings to lose, so a question here
        // would fail the test.
        Choose(form, c.mode);
        ASSERT_NE(pin->GetAuxiliaryMode(), nullptr) << c.mode;
        EXPECT_EQ(pin->GetAuxiliaryMode()->GetMode(), c.mode);
        ASSERT_NE(form.Editor(), nullptr) << c.mode;
        // The class name comes from the meta-object, so it names the real class of the editor
        // behind the base pointer. EXPECT_STREQ compares the characters, not the addresses.
        EXPECT_STREQ(form.Editor()->metaObject()->className(), c.editor);
        EXPECT_EQ(form.Editor()->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(form.CheckBoxEnabled->isEnabled());
        EXPECT_TRUE(form.CheckBoxEnabled->isChecked()) << "a new mode enables the pin";
        EXPECT_TRUE(form.GroupBoxOff->isHidden());
        Screenshot(form, QString::fromLatin1(c.png));
    }
}

TEST_F(AuxOutputWindows, NewModesOpenWithTheirDefaults)
{
    {
        TFormAuxOutputsSettings form(PinWithMode(0, 3), nullptr);
        auto* duty = dynamic_cast<TFormAuxOutputChannelValues*>(form.Editor());
        ASSERT_NE(duty, nullptr);
        // The fixed value of a duty cycle output is its frequency, hence the frequency units. The
        // expected text is built by the same units helper, so the test pins the default of 100 and
        // not its formatting.
        EXPECT_EQ(duty->FixedValue->text().toStdString(), AuxFrequencyUnits().Raw16ToText(100, true));
        EXPECT_FALSE(duty->Duty.Value1->isEnabled()) << "no channel, no units";
    }
    {
        TFormAuxOutputsSettings form(PinWithMode(1, 4), nullptr);
        auto* freq = dynamic_cast<TFormAuxOutputChannelValues*>(form.Editor());
        ASSERT_NE(freq, nullptr);
        // The reverse of the case above: a frequency output has a fixed duty cycle, 50 by default,
        // shown in duty units.
        EXPECT_EQ(freq->FixedValue->text().toStdString(), AuxDutyUnits().Raw16ToText(50, true));
    }
    {
        TFormAuxOutputsSettings form(PinWithMode(2, 2), nullptr);
        auto* light = dynamic_cast<TFormAuxOutputLight*>(form.Editor());
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->EditBrightnessValue->text(), QStringLiteral("100"));
        EXPECT_TRUE(light->RadioButtonBrightnessValue->isChecked());
        // Brightness starts as a fixed value, so the button that picks a channel for it has
        // nothing to do yet.
        EXPECT_FALSE(light->ButtonSelectBrightnessChannel->isEnabled());
    }
}

TEST_F(AuxOutputWindows, NoToTheModeChangeKeepsTheModeAndTheItem)
{
    IOutputPin* pin = PinWithMode(0, 3);
    IAuxiliaryMode* mode = pin->GetAuxiliaryMode();
    TFormAuxOutputsSettings form(pin, nullptr);
    // Kept to show that No leaves the very same editor in place, and not a new one of the same
    // kind.
    CAuxOutputModeEditorForm* editor = form.Editor();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    Choose(form, 2);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Changing the mode will clear all settings for this output.\n"
                                                  "Are you sure you want to change the mode ?"));
    EXPECT_EQ(prompts.Last().Caption, form.windowTitle());
    // MB_DEFBUTTON2 makes No the default, so a hasty Enter keeps the settings.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    // Choose had already moved the list to 2 before the question came, so the dialog has to move
    // it back to 3 itself.
    EXPECT_EQ(form.ComboBoxMode->currentData().toInt(), 3);
    EXPECT_EQ(pin->GetAuxiliaryMode(), mode);
    EXPECT_EQ(form.Editor(), editor);

    // Switching to Off also discards the settings, so it needs an answer of its own.
    prompts.Then(IDYES);
    Choose(form, 0);
    EXPECT_EQ(pin->GetAuxiliaryMode(), nullptr);
    EXPECT_FALSE(form.GroupBoxOff->isHidden());
    EXPECT_FALSE(form.CheckBoxEnabled->isEnabled());
}

TEST_F(AuxOutputWindows, CancelPutsBackTheModeAndTheFlagOfTheOpening)
{
    IOutputPin* pin = PinWithMode(0, 3);
    // Values set by hand, so that a mode merely created again with its defaults would not pass for
    // the restored one.
    auto* duty = InterfaceOf<IDutyAuxiliaryMode>(pin->GetAuxiliaryMode());
    duty->SetDutyChannel({15, 0});
    duty->SetFixedFrequency(250);
    pin->SetEnabled(false);
    // Copied as a string because the mode object may be gone once the mode has changed.
    const std::string id = pin->GetAuxiliaryMode()->GetId();
    // A detached copy, tied to no pin, to compare with after Cancel. It is released through
    // Destroy(), so the unique_ptr needs a deleter of its own.
    std::unique_ptr<IAuxiliaryMode, void (*)(IAuxiliaryMode*)> before(pin->GetAuxiliaryMode()->Clone(nullptr),
                                                                      [](IAuxiliaryMode* m) { m->Destroy(); });
    // The saved form of the whole tree also catches changes that IsEqual or the separate checks
    // would not see.
    const std::string file = SaveTree(m_tree.Root.get());

    {   // a confirmed change of mode
        TFormAuxOutputsSettings form(pin, nullptr);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        Choose(form, 2);
        // Makes sure the mode really was replaced; otherwise Cancel would have nothing to undo and
        // the test would prove nothing.
        ASSERT_EQ(pin->GetAuxiliaryMode()->GetMode(), 2);
        form.ButtonCancel->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    // The mode is asked from the pin again, as Cancel may have put a different object there; the
    // earlier duty pointer is not used past this point.
    ASSERT_NE(pin->GetAuxiliaryMode(), nullptr);
    EXPECT_TRUE(pin->GetAuxiliaryMode()->IsEqual(before.get()));
    EXPECT_EQ(pin->GetAuxiliaryMode()->GetId(), id);
    EXPECT_EQ(pin->GetAuxiliaryMode()->GetOutputPin(), pin);
    EXPECT_FALSE(pin->IsEnabled());
    EXPECT_EQ(SaveTree(m_tree.Root.get()), file);

    {   // a channel pick writes into the mode at once
        TFormAuxOutputsSettings form(pin, nullptr);
        // Does by hand what a pick does: the channel goes from 15 to 44 directly in the live mode,
        // with the form unaware of it. reject() still has to bring back 15.
        InterfaceOf<IDutyAuxiliaryMode>(pin->GetAuxiliaryMode())->GetDutyChannelRef().ID = 44;
        form.reject();
    }
    EXPECT_TRUE(pin->GetAuxiliaryMode()->IsEqual(before.get()));
    EXPECT_EQ(SaveTree(m_tree.Root.get()), file);
}

TEST_F(AuxOutputWindows, ARefusedOkLeavesTheEnabledFlag)
{
    IOutputPin* pin = PinWithMode(0, 3);
    TFormAuxOutputsSettings form(pin, nullptr);
    ASSERT_TRUE(form.CheckBoxEnabled->isChecked());
    // Only the box changes here. The pin keeps its flag until an OK goes through.
    form.CheckBoxEnabled->setChecked(false);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // The new mode 3 has no duty cycle channel, so the check fails before anything is written.
    form.ButtonOKClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You should select a duty cycle channel to proceed."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Duty Cycle Output"));
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(pin->IsEnabled());

    // With a channel the same OK goes through and writes the flag.
    InterfaceOf<IDutyAuxiliaryMode>(pin->GetAuxiliaryMode())->SetDutyChannel({3, 0});
    // The one scripted answer is used up, so this OK has to pass without a message.
    form.ButtonOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(pin->IsEnabled());
}

TEST_F(AuxOutputWindows, FixedValueRanges)
{
    // Tries the values at the limits and just outside them: 23 to 10000 for mode 3, 0 to 100 for
    // mode 4 and 0 to 32767 for mode 2.
    const struct {
        unsigned mode;
        const char* text;
        bool refused;
        const char* nextMessage; // asked once the value passed: the channel is missing
    } cases[] = {
        {3, "22", true, nullptr},
        {3, "10001", true, nullptr},
        {3, "23", false, "You should select a duty cycle channel to proceed."},
        {3, "10000", false, "You should select a duty cycle channel to proceed."},
        {4, "101", true, nullptr},
        {4, "0", false, "You should select a frequency channel to proceed."},
        {4, "100", false, "You should select a frequency channel to proceed."},
        {2, "-1", true, nullptr},
        {2, "32768", true, nullptr},
        {2, "0", false, "You should select a light channel to proceed."},
        {2, "32767", false, "You should select a light channel to proceed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " value " + c.text);
        TFormAuxOutputsSettings form(PinWithMode(0, c.mode), nullptr);
        QLineEdit* field = nullptr;
        // Modes 3 and 4 share one editor class with a FixedValue field, while the light editor has
        // a field of its own.
        if (auto* values = dynamic_cast<TFormAuxOutputChannelValues*>(form.Editor()))
            field = values->FixedValue;
        else if (auto* light = dynamic_cast<TFormAuxOutputLight*>(form.Editor()))
            field = light->EditBrightnessValue;
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromLatin1(c.text));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        // False in both kinds of case, since no channel is set either. Only the message tells them
        // apart: "22" is named in a range message, while "23" passes and the check goes on to the
        // missing channel.
        EXPECT_FALSE(form.Editor()->ValidateAndStore());
        if (c.refused) {
            EXPECT_TRUE(prompts.Last().Text.contains(QString::fromLatin1(c.text))) << prompts.Last().Text.toStdString();
            EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("between"))) << prompts.Last().Text.toStdString();
        } else {
            EXPECT_EQ(prompts.Last().Text, QString::fromLatin1(c.nextMessage));
        }
    }
}

TEST_F(AuxOutputWindows, VideoSyncOkWritesItsFixedSettings)
{
    IOutputPin* pin = PinWithMode(0, 6);
    auto* sync = InterfaceOf<IVideoSyncAuxiliaryMode>(pin->GetAuxiliaryMode());
    // Starts from values that differ from those OK writes (1000, 2 and 60), so the checks cannot
    // pass unless OK wrote them.
    sync->SetFrequency(1);
    sync->SetBaudDiv(1);
    sync->SetPeriod(1);
    TFormAuxOutputsSettings form(pin, nullptr);
    form.ButtonOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(sync->GetFrequency(), 1000);
    EXPECT_EQ(sync->GetBaudDiv(), 2);
    EXPECT_EQ(sync->GetPeriod(), 60);
}

TEST_F(AuxOutputWindows, LeavingAFieldForCancelShowsNoMessage)
{
    TFormAuxOutputsSettings form(PinWithMode(0, 3), nullptr);
    // Keyboard focus needs a shown and active window, so this test cannot work on a hidden form
    // like the others.
    form.show();
    QApplication::setActiveWindow(&form);
    auto* duty = dynamic_cast<TFormAuxOutputChannelValues*>(form.Editor());
    ASSERT_NE(duty, nullptr);
    duty->FixedValue->setFocus(Qt::TabFocusReason);
    // Without real focus in the field there would be no leaving it, and the silence checked below
    // would mean nothing.
    ASSERT_EQ(QApplication::focusWidget(), duty->FixedValue);
    // Below the lowest allowed frequency of 23, so a check of the field would have to complain.
    duty->FixedValue->setText(QStringLiteral("5"));
    form.ButtonCancel->setFocus(Qt::MouseFocusReason);
    // No prompt was scripted: any message would fail the test here.
    EXPECT_EQ(QApplication::focusWidget(), form.ButtonCancel);

    // Back into the field, which still holds the bad 5. The answer is queued only now, so that the
    // Cancel half ran without one.
    duty->FixedValue->setFocus(Qt::TabFocusReason);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonOK->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("fixed frequency"))) << "leaving for OK checks the field";
    form.hide();
}

} // namespace
