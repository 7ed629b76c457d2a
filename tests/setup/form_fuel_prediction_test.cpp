/*
 * Tests the fuel prediction window, including the vehicle and venue choosers that sit beside the
 * settings kept in the document. A test seeds the section, opens the form, drives its controls and
 * checks the section, the prompts and, where it matters, the current vehicle and venue. Those two
 * are not part of the document section, so they need checks of their own. Section() is the form's
 * working copy and Stored() the document's data; the two may differ until an OK is accepted.
 * Answers to prompts are queued before the click that raises them, in the order the checks run.
 */
#include "setup/calculations/form_fuel_prediction.h"

#include "config/tree/calc_sections.h"
#include "tests/setup/calculations_test_support.h"
#include "tests/setup/event_details_fakes.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using calctest::FakeDetails;
using calctest::Typed;

// Expected as the window title and again as the caption of the message boxes.
const QString kCaption = QStringLiteral("Fuel Prediction Setup");

// The document and the vehicle and venue details live in the fixture, so they are there before a
// form is opened and until after it is destroyed.
class FuelPredictionWindow : public ::testing::Test {
protected:
    // Holds the channels the window uses as default inputs and outputs. Being in the list does not
    // make a channel generated; a test that needs that calls ReceiveOnCan().
    FuelPredictionWindow()
        : m_world({Typed(7087, "Fuel Pulses", 22), Typed(7088, "Fuel Used", 13, -1), Typed(7336, "Fuel Usage", 14),
                   Typed(7410, "Fuel Per Lap", 13), Typed(6020, "Fuel Remaining", 13), Typed(6021, "Laps By Tank", 22),
                   Typed(7424, "Laps By Last Lap", 22), Typed(8910, "Total Fuel", 13, -2), Typed(6063, "Fuel Level", 13),
                   Typed(110, "Beacon", 22)})
    {
        // Puts the section into its default state, whatever the new document contained, so that a
        // test states only the fields it cares about.
        Stored() = FUEL_PREDICTION {};
    }

    FUEL_PREDICTION& Stored()
    {
        // The callback hands out the address of the section inside the image. Writing through the
        // result seeds the document directly and bypasses the form.
        std::uint8_t* found = nullptr;
        Document().WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetFuelPredictionSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<FUEL_PREDICTION*>(found);
    }
    std::vector<std::uint8_t> StoredBytes()
    {
        // A copy of the full struct, so padding and reserved bytes take part in the comparisons.
        const auto* at = reinterpret_cast<const std::uint8_t*>(&Stored());
        return {at, at + sizeof(FUEL_PREDICTION)};
    }
    calctest::OverloadableDocument& Document() { return m_world.Document; }
    std::unique_ptr<TFormFuelPrediction> Open()
    {
        auto form = std::make_unique<TFormFuelPrediction>(&Document(), nullptr);
        // The form is actually shown here, so the tests act on a visible window.
        form->show();
        return form;
    }
    // A failed ASSERT ends this helper only and not the calling test, so a misspelt item shows up
    // first as a failure here and then as later ones.
    static void Choose(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated() for a choice made by the user but not for setCurrentIndex(), so the
        // signal is raised by hand to make the form react as it would to a click.
        combo->activated(index);
    }
    // Keeps a picture of the window as a test artefact. Only the saving is checked, not what the
    // picture shows.
    static void Save(TFormFuelPrediction& form, const char* name)
    {
        form.adjustSize();
        EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QString::fromLatin1(name))));
    }

    calctest::CalculationsDocument m_world;
    // Supplies the vehicles Kart and Truck and the venues Track and Ring. Kart and Track are the
    // current ones at the start.
    FakeDetails m_details;
};

// The default section must be shown as switched off and written back by OK without a changed byte.
TEST_F(FuelPredictionWindow, AZeroSectionShowsOffAndSurvivesOkByteForByte)
{
    // Taken before the form is opened, so that changes made by opening would be noticed too.
    const std::vector<std::uint8_t> before = StoredBytes();
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), kCaption);
    EXPECT_EQ(form->HelpContext, 1015);
    EXPECT_EQ(form->ComboBoxMethod->currentText(), QStringLiteral("Off"));
    // The way fuel remaining is worked out has no Off item; whether it is used at all depends on
    // the check box.
    EXPECT_EQ(form->ComboBoxFuelRemainMethod->currentText(), QStringLiteral("Tank Capacity minus Fuel Used"));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetCalculation);
    for (QCheckBox* box : {form->CheckBoxFuelUsed, form->CheckBoxFuelUsage, form->CheckBoxFuelUsedPerLap,
                           form->CheckBoxTotalFuelUsed, form->CheckBoxFuelRemaining, form->CheckBoxLapsByTank,
                           form->CheckBoxLapsByLastLap})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    for (QLineEdit* edit : {form->EditAdder, form->EditMultiplier, form->EditDivisor, form->EditRawFuelUsed}) {
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    }
    // The choosers start at the current vehicle and venue, which do not come from the fuel
    // section.
    EXPECT_EQ(form->ComboBoxVehicles->currentText(), QStringLiteral("Kart"));
    EXPECT_EQ(form->ComboBoxVenues->currentText(), QStringLiteral("Track"));
    EXPECT_EQ(form->EditLapsPerTank->text(), QStringLiteral("12.50"));
    EXPECT_TRUE(form->EditTankCapacity->text().isEmpty()) << "the kart's capacity is not set";
    Save(*form, "fuel-prediction.png");
    form->PageControl1->setCurrentWidget(form->TabSheetFuelRemaining);
    Save(*form, "fuel-prediction-remaining.png");

    kvrtest::ScriptedPrompts prompts;
    form->ButtonOk->click();
    // Nothing is switched on, so none of the checks for missing channels or capacity may ask.
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(StoredBytes(), before);
    EXPECT_EQ(Document().GetIdentLevel(), 0);
}

// The choice of method drives several controls at once: input channel, units, title and formula.
// Off has to empty what the others filled in.
TEST_F(FuelPredictionWindow, AFuelUsedMethodFillsTheInputAndTheFormulaAndOffEmptiesIt)
{
    // States the zero explicitly, because the expectation further down depends on it: a multiplier
    // of 0 would be refused by OK, so the window offers 1 instead.
    Stored().Multiplier = 0;
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    Choose(form->ComboBoxMethod, QStringLiteral("Fuel Used Pulse"));
    // The method brings its default input with it. Nothing generates 7087 here, yet no prompt
    // appears: that is asked at OK, not when choosing.
    EXPECT_EQ(form->Section().RawFuelUsed.ID, 7087);
    EXPECT_EQ(form->EditRawFuelUsed->text(), QStringLiteral("Fuel Pulses"));
    EXPECT_EQ(form->LabelFuelMathsUnits->text(), QStringLiteral("ml"));
    EXPECT_EQ(form->LabelFuelMathsTitle->text(), QStringLiteral("Fuel used"));
    EXPECT_EQ(form->EditMultiplier->text(), QStringLiteral("1")) << "a stored 0 shows as 1";
    EXPECT_EQ(form->EditDivisor->text(), QStringLiteral("1"));
    EXPECT_EQ(form->EditAdder->text(), QStringLiteral("0"));
    EXPECT_TRUE(form->EditMultiplier->isEnabled());
    // Ignoring zeros is offered for the incrementing value, tried next, and not for pulses.
    EXPECT_FALSE(form->CheckBoxIgnoreZero->isEnabled());
    Choose(form->ComboBoxMethod, QStringLiteral("Incrementing Fuel Used Value"));
    EXPECT_TRUE(form->CheckBoxIgnoreZero->isEnabled());
    Choose(form->ComboBoxMethod, QStringLiteral("Fuel Usage Value"));
    // The formula now yields a rate and not an amount, so its units change from ml to ul/s.
    EXPECT_EQ(form->LabelFuelMathsUnits->text(), QStringLiteral("ul/s"));
    EXPECT_EQ(form->LabelFuelMathsTitle->text(), QStringLiteral("Fuel usage"));

    // A typed formula is kept while other controls change.
    form->EditMultiplier->setText(QStringLiteral("7"));
    form->CheckBoxFuelUsed->click();
    EXPECT_EQ(form->EditMultiplier->text(), QStringLiteral("7"));

    Choose(form->ComboBoxMethod, QStringLiteral("Off"));
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(form->Section().RawFuelUsed.ID, 0);
    EXPECT_TRUE(form->EditRawFuelUsed->text().isEmpty());
    EXPECT_TRUE(form->EditMultiplier->text().isEmpty());
    form->ButtonCancel->click();
}

// Both factors go through the same refusal, differing only in the text, so one loop covers them.
TEST_F(FuelPredictionWindow, ZeroMultiplierOrDivisorIsRefused)
{
    // Makes the input generated, so that the question about a missing input cannot come before the
    // message under test. Exactly one prompt is expected.
    m_world.ReceiveOnCan(7087);
    // The edit is given as a pointer to member because a new form is opened for each case; a plain
    // pointer would have to name a form that doesn't exist yet.
    struct Case {
        QLineEdit* TFormFuelPrediction::*Edit;
        const char* Text;
    };
    for (const Case& c : {Case {&TFormFuelPrediction::EditMultiplier,
                                "The multiplier must not be zero.\nEnter a new value for the multiplier."},
                          Case {&TFormFuelPrediction::EditDivisor,
                                "The divisor must not be zero.\nEnter a new value for the divisor."}}) {
        auto form = Open();
        Choose(form->ComboBoxMethod, QStringLiteral("Fuel Used Pulse"));
        // Leaves the page with the formula first, so that finding it in front afterwards shows
        // that the refusal turned back to it.
        form->PageControl1->setCurrentWidget(form->TabSheetSaveFuelUsed);
        ((*form).*c.Edit)->setText(QStringLiteral("0"));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form->ButtonOk->click();
        ASSERT_EQ(prompts.Asked().size(), 1U);
        EXPECT_EQ(prompts.Last().Text, QString::fromUtf8(c.Text));
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(prompts.Last().Caption, kCaption);
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetCalculation);
        // The method had already put 7087 into the working copy, so 0 in the document means that
        // the refused OK stored none of it.
        EXPECT_EQ(Stored().RawFuelUsed.ID, 0) << "nothing stored";
        form->ButtonCancel->click();
    }
}

// Follows an output without a channel through both stages: the warning when the box is ticked and
// the question at OK.
TEST_F(FuelPredictionWindow, ADefaultGeneratedElsewhereWarnsAndOkAsksForAChannel)
{
    // Must be done before the box is ticked, as that is the moment when the default output is
    // tested.
    m_world.ReceiveOnCan(7088);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->CheckBoxFuelUsed->click();
    const QString warning = prompts.Last().Text;
    // The text between the tested start and end names the generator and is not compared.
    EXPECT_TRUE(warning.startsWith(QStringLiteral(
        "The default channel for the Fuel Used Output is \"Fuel Used\".\nThis channel is already being generated")))
        << warning.toStdString();
    EXPECT_TRUE(warning.endsWith(
        QStringLiteral("\n\nYou will need to manually select a different channel for this Output.")));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    // The default has been rejected, but the edit is enabled so that the user can select something
    // else.
    EXPECT_TRUE(form->EditFuelUsed->text().isEmpty());
    EXPECT_TRUE(form->EditFuelUsed->isEnabled());

    prompts.Then(IDYES);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("There is no Output channel selected for the Fuel Used "
                                                  "channel.\n\nDo you want to select a channel now ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetFuelUsed);
    // No means to carry on without the output, so the section is saved with channel 0 for it.
    prompts.Then(IDNO);
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().FuelUsed.ID, 0);
}

// With the tank method, fuel remaining needs a raw fuel used input and the tank capacity of the
// vehicle. Both are missing here, and both may be declined.
TEST_F(FuelPredictionWindow, FuelRemainingByTankAsksForTheCapacityAndNoStores)
{
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    Choose(form->ComboBoxMethod, QStringLiteral("Fuel Used Pulse"));
    form->CheckBoxFuelRemaining->click();
    EXPECT_EQ(form->Section().FuelRemaining.ID, 6020);
    // The tank method needs the vehicle and its capacity, while the fuel level input belongs to
    // the other method and stays disabled.
    EXPECT_TRUE(form->ComboBoxVehicles->isEnabled());
    EXPECT_TRUE(form->EditTankCapacity->isEnabled());
    EXPECT_FALSE(form->EditFuelLevel->isEnabled());
    // First the input that is not generated, then the capacity, which the current vehicle, Kart,
    // doesn't have.
    prompts.Then(IDNO).Then(IDNO);
    form->ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 2U);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("The Raw Fuel Used input channel is not being generated.\n\n"
                                                      "Do you want to assign a different channel now ?"));
    EXPECT_EQ(prompts.Asked()[0].Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(prompts.Asked()[1].Text, QStringLiteral("The vehicle's Fuel Tank Capacity has not been set.\n\n"
                                                      "Do you want to set this now ?"));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().FuelRemaining.ID, 6020);
    EXPECT_EQ(Stored().RawFuelUsed.ID, 7087);
    // Saved from the choice in the window: Fuel Used Pulse is method 1, and the multiplier is the
    // 1 that was shown for it.
    EXPECT_EQ(Stored().FuelUsedMethod, 1);
    EXPECT_EQ(Stored().Multiplier, 1);
    EXPECT_EQ(Stored().FuelLevel.ID, 0);
}

TEST_F(FuelPredictionWindow, TheVehicleEditorAndChooserShowTheCapacity)
{
    auto form = Open();
    // Comes first because the vehicle controls are enabled only when the tank calculation is in
    // use.
    form->CheckBoxFuelRemaining->click();
    Choose(form->ComboBoxVehicles, QStringLiteral("Truck"));
    // Choosing another vehicle replaces the capacity shown, from empty for Kart to 45.5 for Truck.
    EXPECT_EQ(form->EditTankCapacity->text(), QStringLiteral("45.5"));
    EXPECT_EQ(form->LabelTankCapacityUnits->text(), QStringLiteral("l"));
    EXPECT_TRUE(form->ButtonChangeTankCapacity->isEnabled());
    form->ButtonChangeTankCapacity->click();
    // The edit is filled again once the vehicle editor returns, so it goes from 45.5 to 60.0
    // without choosing the vehicle anew.
    EXPECT_EQ(form->EditTankCapacity->text(), QStringLiteral("60.0"));
    form->ButtonCancel->click();
}

// The last lap output depends on two other calculations, and each gets its own question. No skips
// a requirement; Yes switches it on and keeps the window open for the user to see the result.
TEST_F(FuelPredictionWindow, LastLapWithoutFuelUsedPerLapYesTicksIt)
{
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    form->CheckBoxLapsByLastLap->click();
    EXPECT_EQ(form->Section().LapsRemainingByLastLap.ID, 7424);
    // The answers differ on purpose: the first question is passed over so that the second one is
    // reached.
    prompts.Then(IDNO).Then(IDYES);
    form->ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 2U);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("The Laps Remaining (by Last Lap) Output channel requires the Fuel Remaining "
                             "calculation\nto be switched on.\n\nDo you want to switch it on now ?"));
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("The Laps Remaining (by Last Lap) Output channel requires that Fuel Used per "
                             "Lap\nis generated.\n\nDo you want to switch it on now ?"));
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(form->CheckBoxFuelUsedPerLap->isChecked());
    // Switching the calculation on from the question also assigns its default output, just as a
    // click on the box would.
    EXPECT_EQ(form->Section().FuelUsedPerLap.ID, 7410);
    EXPECT_EQ(form->EditFuelUsedPerLap->text(), QStringLiteral("Fuel Per Lap"));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetFuelUsed);
    EXPECT_EQ(Stored().LapsRemainingByLastLap.ID, 0) << "nothing stored yet";
    form->ButtonCancel->click();
}

// Fuel used per lap relies on the beacon. That it is not generated is worth a warning with OK as
// its one button, but it does not stop the saving.
TEST_F(FuelPredictionWindow, TheBeaconWarningStillStores)
{
    // Removes the question about the raw input, so the beacon warning is the only prompt left.
    m_world.ReceiveOnCan(7087);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    Choose(form->ComboBoxMethod, QStringLiteral("Fuel Used Pulse"));
    form->CheckBoxFuelUsedPerLap->click();
    prompts.Then(IDOK);
    form->ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 1U);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("There are output channels assigned that rely on the\nBeacon "
                                                  "channel.  The Beacon channel is not being generated."));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().FuelUsedPerLap.ID, 7410);
}

// The two ways of working out fuel remaining use different inputs. Changing from one to the other
// has to fill or clear the channel and enable the right controls.
TEST_F(FuelPredictionWindow, TheFuelLevelSensorFillsItsInputAndTheTankMethodClearsIt)
{
    // A value other than the default, so that it can be recognised in the edit and again after the
    // last OK.
    Stored().FuelLevelFilter = 250;
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    form->CheckBoxFuelRemaining->click();
    Choose(form->ComboBoxFuelRemainMethod, QStringLiteral("Fuel Level sensor"));
    EXPECT_EQ(form->Section().FuelLevel.ID, 6063);
    EXPECT_EQ(form->EditFuelLevel->text(), QStringLiteral("Fuel Level"));
    EXPECT_EQ(form->EditFilter->text(), QStringLiteral("250"));
    EXPECT_TRUE(form->EditFilter->isEnabled());
    EXPECT_FALSE(form->EditTankCapacity->isEnabled());
    EXPECT_FALSE(form->ComboBoxVehicles->isEnabled());

    // One more than an unsigned 16-bit number can hold (65535), so it has to be refused and not
    // wrapped round to 0.
    form->EditFilter->setText(QStringLiteral("65536"));
    // The question about the input comes before the check of the filter; No is needed to get that
    // far.
    prompts.Then(IDNO).Then(IDOK);
    form->ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 2U);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("The Fuel Level input channel is not being generated.\n\n"
                                                      "Do you want to assign a different channel now ?"));
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("filter"))) << prompts.Last().Text.toStdString();
    EXPECT_NE(form->result(), QDialog::Accepted);

    // Also takes the bad filter text away, so the next OK is no longer stopped by it.
    Choose(form->ComboBoxFuelRemainMethod, QStringLiteral("Tank Capacity minus Fuel Used"));
    EXPECT_TRUE(form->EditFilter->text().isEmpty());
    prompts.Then(IDNO).Then(IDNO);
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().FuelLevel.ID, 0);
    EXPECT_EQ(Stored().FuelRemaining.ID, 6020);
    // The sensor's channel is dropped, but its filter keeps the stored 250: neither the refused
    // 65536 nor the emptied edit replaces it.
    EXPECT_EQ(Stored().FuelLevelFilter, 250);
}

TEST_F(FuelPredictionWindow, OkMakesTheChosenVehicleAndVenueCurrentAndCancelDoesNot)
{
    // Cancel goes first: after a successful OK the current vehicle and venue would already be
    // Truck and Ring, and the Cancel pass could not expect Kart and Track.
    for (const bool ok : {false, true}) {
        auto form = Open();
        Choose(form->ComboBoxVehicles, QStringLiteral("Truck"));
        Choose(form->ComboBoxVenues, QStringLiteral("Ring"));
        kvrtest::ScriptedPrompts prompts;
        (ok ? form->ButtonOk : form->ButtonCancel)->click();
        EXPECT_EQ(GetCurrentVehicle(), ok ? m_details.Truck : m_details.Kart) << ok;
        EXPECT_EQ(GetCurrentVenue(), ok ? m_details.Ring : m_details.Track) << ok;
    }
}

// Besides the document, the current vehicle must stay as it was when the form is cancelled or its
// OK refused.
TEST_F(FuelPredictionWindow, CancelAndARefusedOkLeaveTheDocumentAndTheDetailsUnchanged)
{
    // One clone serves both halves, so the second also starts from a document that the cancelled
    // form has left equal.
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    {
        auto form = Open();
        kvrtest::ScriptedPrompts prompts;
        Choose(form->ComboBoxMethod, QStringLiteral("Fuel Used Pulse"));
        form->CheckBoxTotalFuelUsed->click();
        form->CheckBoxFuelUsage->click();
        form->ButtonCancel->click();
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_TRUE(Document().IsEqual(*saved));
        EXPECT_EQ(Document().GetIdentLevel(), 0);
    }
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    form->CheckBoxTotalFuelUsed->click();
    // The choice is made but must not take effect, as the channel limit stops the OK that would
    // make it current.
    Choose(form->ComboBoxVehicles, QStringLiteral("Truck"));
    // Raised after the edits, so it is the check at OK that meets the limit.
    Document().Overload(true);
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QString::fromUtf8(calctest::kChannelLimitText));
    EXPECT_NE(form->result(), QDialog::Accepted);
    Document().Overload(false);
    EXPECT_TRUE(Document().IsEqual(*saved)) << "the refused OK wrote nothing that stays";
    EXPECT_EQ(GetCurrentVehicle(), m_details.Kart);
    form->ButtonCancel->click();
    EXPECT_TRUE(Document().IsEqual(*saved));
}

TEST_F(FuelPredictionWindow, ASectionOfFfBytesOpensOksAndCancels)
{
    // Each signed field now reads -1, so the window has to cope with a method, channels and counts
    // that are all out of range.
    std::memset(static_cast<void*>(&Stored()), 0xFF, sizeof(FUEL_PREDICTION));
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    {
        auto form = Open();
        form->ButtonCancel->click();
        EXPECT_TRUE(Document().IsEqual(*saved));
    }
    auto form = Open();
    EXPECT_EQ(form->ComboBoxMethod->currentText(), QStringLiteral("Off"));
    kvrtest::ScriptedPrompts prompts;
    form->ButtonOk->click();
    // Since -1 is treated as Off or as no channel, no check finds anything to ask about.
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().FuelUsed.ID, 0) << "-1 is no channel";
    // A count of -1 becomes 0, so the saved section no longer holds a negative number of
    // conditions.
    EXPECT_EQ(Stored().FuelUsedResetCount, 0);
    EXPECT_EQ(Stored().Reserved394[0], 0xFF) << "reserved bytes are kept";
}

} // namespace
