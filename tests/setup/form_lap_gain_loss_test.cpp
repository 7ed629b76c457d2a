/*
 * Exercises the lap gain/loss dialog by clicking its check boxes and buttons over a document held
 * in memory, then compares the stored record with what was chosen. Tests write the record through
 * Stored() before Open(), script the answers to message boxes before the click that raises them,
 * and read the record again after OK. Together they cover which inputs an output needs, what is
 * asked when a channel is missing or not generated, and that Cancel or a refused OK leaves the
 * document as it was.
 */
#include "setup/calculations/form_lap_gain_loss.h"

#include "config/tree/calc_sections.h"
#include "tests/setup/calculations_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using calctest::Typed;

const QString kCaption = QStringLiteral("Lap Gain / Loss Setup");

// Builds the expected question from the form's own name for the input and the channel's name in
// the list, which may differ: "Lap Distance input" asks about "Lap Distance".
QString NotGeneratedText(const char* name, const char* channel)
{
    return QString::fromUtf8(name) + QStringLiteral(" uses the following channel:\n\n     ") + QString::fromUtf8(channel)
        + QStringLiteral("\n\nThis channel is not being generated.  Do you want to change your selection ?");
}

class LapGainLossWindow : public ::testing::Test {
protected:
    // These are the channels the form offers by itself when a box is checked. Predicted Speed is
    // the one entry typed with a fourth argument, -2; its output is later expected to be stored
    // with 2 decimals. The record itself is not reset here, so tests that need a zero record clear
    // it themselves.
    LapGainLossWindow()
        : m_world({Typed(125, "Lap Distance", 3), Typed(7231, "Running Lap Time", 0), Typed(6024, "Lap Gain", 0),
                   Typed(7415, "Final Gain", 0), Typed(7798, "Predicted Time", 0),
                   Typed(9073, "Predicted Speed", 4, -2), Typed(9147, "Reference Time", 0),
                   Typed(9307, "Reset Reference", 0)})
    {
    }

    // Gives direct access to the record inside the document's write image. Writing through it
    // bypasses the form, and each call finds the record anew.
    LAP_GAIN_LOSS& Stored()
    {
        std::uint8_t* found = nullptr;
        Document().WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            CDeviceConfigT<Dev_WFT>::GetLapGainLossSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<LAP_GAIN_LOSS*>(found);
    }
    calctest::OverloadableDocument& Document() { return m_world.Document; }
    // The form is never shown; clicks, enabled states and grab() work on a hidden widget as well.
    std::unique_ptr<TFormLapGainLoss> Open() { return std::make_unique<TFormLapGainLoss>(&Document(), nullptr); }

    calctest::CalculationsDocument m_world;
};

TEST_F(LapGainLossWindow, ANewConfigurationOpensWithNothingCheckedAndFinalDifferenceNeedsNoInputs)
{
    Stored() = LAP_GAIN_LOSS {};
    // This flag alone does not count as a checked output, so the form still opens with its boxes
    // clear.
    Stored().NegativeWhenAhead = 1; // as a new configuration has it
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), kCaption);
    EXPECT_EQ(form->HelpContext, 1018);
    for (QCheckBox* box : {form->CheckBoxRunningDifference, form->CheckBoxFinalDifference,
                           form->CheckBoxEstimatedLapTime, form->CheckBoxEstimatedLapSpeed,
                           form->CheckBoxReferenceLapTime, form->CheckBoxAutoRefLapUpdate,
                           form->CheckBoxLapTimeReset})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(form->RadioButtonNegativeAhead->isChecked());
    // Widgets are found by object name, so these strings must follow any renaming in the form.
    for (const char* name : {"EditLapDistanceChannel", "ButtonSelectLapDistanceChannel", "EditRunningLapTimeChannel",
                             "RadioButtonPositiveAhead", "RadioButtonNegativeAhead", "CheckBoxLapTimeReset",
                             "EditRunningDifferenceChannel"})
        EXPECT_FALSE(form->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) << name;
    form->adjustSize();
    EXPECT_TRUE(form->grab().save(kvrtest::ArtefactPath(QStringLiteral("lap-gain-loss.png"))));

    kvrtest::ScriptedPrompts prompts;
    // Final difference needs only the sign choice: the radio buttons become enabled while lap
    // distance stays empty and disabled. With no inputs to check, OK asks nothing.
    form->CheckBoxFinalDifference->click();
    EXPECT_EQ(form->EditFinalDifferenceChannel->text(), QStringLiteral("Final Gain"));
    EXPECT_FALSE(form->EditLapDistanceChannel->isEnabled());
    EXPECT_TRUE(form->EditLapDistanceChannel->text().isEmpty());
    EXPECT_TRUE(form->RadioButtonPositiveAhead->isEnabled());
    EXPECT_TRUE(form->RadioButtonNegativeAhead->isEnabled());
    form->ButtonOk->click();
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().FinalDifferenceChannel.ID, 7415);
    EXPECT_EQ(Stored().LapDistanceChannel.ID, 0);
    EXPECT_EQ(Stored().NegativeWhenAhead, 1);
    EXPECT_EQ(Document().GetIdentLevel(), 0);
}

TEST_F(LapGainLossWindow, RunningDifferenceTakesTheOfferedChannelAndSetsTheInputs)
{
    Stored() = LAP_GAIN_LOSS {};
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    // One click sets three channels in the form's section: the offered output 6024 and the two
    // inputs it depends on, 125 and 7231.
    form->CheckBoxRunningDifference->click();
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(form->Section().RunningDifferenceChannel.ID, 6024);
    EXPECT_EQ(form->Section().LapDistanceChannel.ID, 125);
    EXPECT_EQ(form->Section().RunningLapTimeChannel.ID, 7231);
    EXPECT_EQ(form->EditLapDistanceChannel->text(), QStringLiteral("Lap Distance"));
    EXPECT_TRUE(form->EditLapDistanceChannel->isEnabled());
    EXPECT_TRUE(form->ButtonSelectRunningLapTimeChannel->isEnabled());
    form->CheckBoxEstimatedLapSpeed->click();
    EXPECT_EQ(form->Section().PredictedLapSpeedChannel.ID, 9073);

    // Nothing in this document generates the inputs: both are asked about.
    prompts.Then(IDNO).Then(IDNO);
    form->ButtonOk->click();
    // Two outputs are checked, yet each shared input is asked about once, lap distance before
    // running lap time.
    ASSERT_EQ(prompts.Asked().size(), 2U);
    EXPECT_EQ(prompts.Asked()[0].Text, NotGeneratedText("Lap Distance input", "Lap Distance"));
    EXPECT_EQ(prompts.Asked()[1].Text, NotGeneratedText("Running Lap Time input", "Running Lap Time"));
    EXPECT_EQ(prompts.Last().Caption, kCaption);
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().RunningDifferenceChannel.ID, 6024);
    EXPECT_EQ(Stored().LapDistanceChannel.ID, 125);
    EXPECT_EQ(Stored().RunningLapTimeChannel.ID, 7231);
    EXPECT_EQ(Stored().PredictedLapSpeedDecimals, 2);
}

TEST_F(LapGainLossWindow, AnOfferedChannelGeneratedElsewhereWarnsAndStaysEmpty)
{
    Stored() = LAP_GAIN_LOSS {};
    // Gives the offered output channel a generator on CAN, so the form can't take it over.
    m_world.ReceiveOnCan(6024);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    // The warning appears inside the click, so its answer has to be scripted first.
    prompts.Then(IDOK);
    form->CheckBoxRunningDifference->click();
    const QString warning = prompts.Last().Text;
    EXPECT_TRUE(warning.startsWith(QStringLiteral("The default channel for the Running Difference Output is \"Lap "
                                                  "Gain\".\nThis channel is already being generated")))
        << warning.toStdString();
    EXPECT_TRUE(warning.endsWith(QStringLiteral(
        "\n\nYou will need to manually select a different channel for this Output.")));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    // Unlike the gear detection method, which falls back to Off, the box stays checked and only
    // the channel is left empty for the user to pick.
    EXPECT_TRUE(form->CheckBoxRunningDifference->isChecked());
    EXPECT_TRUE(form->EditRunningDifferenceChannel->text().isEmpty());

    // Yes goes back; No lets the output be stored empty.
    prompts.Then(IDYES);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("No Output channel has been selected for the Running Difference "
                                                  "channel.\n\nDo you want to select a channel now ?"));
    EXPECT_NE(form->result(), QDialog::Accepted);
    // The first No accepts the empty output; the other two accept the inputs that nothing
    // generates.
    prompts.Then(IDNO).Then(IDNO).Then(IDNO);
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().RunningDifferenceChannel.ID, 0);
}

TEST_F(LapGainLossWindow, UncheckingAutoUpdateStoresNoResetChannel)
{
    Stored() = LAP_GAIN_LOSS {};
    Stored().RunningDifferenceChannel.ID = 6024;
    Stored().LapDistanceChannel.ID = 125;
    Stored().RunningLapTimeChannel.ID = 7231;
    Stored().AutoUpdateReferenceLap = 1;
    // There is no separate flag for this box: a stored channel other than 0 is what shows it as
    // checked.
    Stored().LapTimeResetChannel = 9307;
    auto form = Open();
    EXPECT_TRUE(form->CheckBoxLapTimeReset->isChecked());
    EXPECT_TRUE(form->EditResetReferenceLapChannel->isEnabled());
    EXPECT_EQ(form->EditResetReferenceLapChannel->text(), QStringLiteral("Reset Reference"));
    // The box starts checked, so this click clears it. The reset channel depends on it and is
    // disabled along with it.
    form->CheckBoxAutoRefLapUpdate->click();
    EXPECT_FALSE(form->CheckBoxLapTimeReset->isEnabled());
    EXPECT_FALSE(form->EditResetReferenceLapChannel->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    // The running difference is still on, so its two inputs are asked about.
    prompts.Then(IDNO).Then(IDNO);
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // OK drops the reset channel because its controls are disabled, although 9307 was stored and
    // never cleared by hand.
    EXPECT_EQ(Stored().LapTimeResetChannel, 0);
    EXPECT_EQ(Stored().AutoUpdateReferenceLap, 0);
    EXPECT_EQ(Stored().RunningDifferenceChannel.ID, 6024);
}

TEST_F(LapGainLossWindow, CancelAndARefusedOkLeaveTheDocumentUnchanged)
{
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    {
        auto form = Open();
        kvrtest::ScriptedPrompts prompts;
        // Neither of these choices may reach the document before OK.
        form->CheckBoxFinalDifference->click();
        form->CheckBoxReferenceLapTime->click();
        form->ButtonCancel->click();
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_TRUE(Document().IsEqual(*saved));
        EXPECT_EQ(Document().GetIdentLevel(), 0);
    }
    auto form = Open();
    // This output needs no inputs, so the channel limit is the only message to expect.
    form->CheckBoxFinalDifference->click();
    Document().Overload(true);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QString::fromUtf8(calctest::kChannelLimitText));
    EXPECT_NE(form->result(), QDialog::Accepted);
    // The overload is lifted before comparing, because the snapshot was taken without it.
    Document().Overload(false);
    EXPECT_TRUE(Document().IsEqual(*saved)) << "the refused OK wrote nothing that stays";
    form->ButtonCancel->click();
    EXPECT_TRUE(Document().IsEqual(*saved));
}

TEST_F(LapGainLossWindow, ARecordOfFfBytesOpensOksAndCancels)
{
    // Channel IDs read as -1 and flags as nonzero, a record no form would write.
    std::memset(static_cast<void*>(&Stored()), 0xFF, sizeof(LAP_GAIN_LOSS));
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    {
        auto form = Open();
        form->ButtonCancel->click();
        EXPECT_TRUE(Document().IsEqual(*saved));
    }
    auto form = Open();
    kvrtest::ScriptedPrompts prompts; // nothing is checked, so nothing is asked
    form->ButtonOk->click();
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // OK writes a clean 1 in place of the 0xFF flag, and 0 in place of the -1 channels.
    EXPECT_EQ(Stored().NegativeWhenAhead, 1);
    EXPECT_EQ(Stored().LapTimeResetChannel, 0);
    EXPECT_EQ(Stored().RunningDifferenceChannel.ID, 0) << "-1 is no channel";
}

} // namespace
