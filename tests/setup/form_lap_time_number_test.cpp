/*
 * Drives the lap time and number setup window against a test document and checks both directions:
 * what a stored record shows on screen, and what OK or Cancel leaves in the document. A typical
 * test fills the record through the fixture, opens the window, works its controls, then reads the
 * record again. Between opening and OK the edits live in the settings held by the form's helper,
 * so some tests look there instead. Messages are answered from a queue of scripted replies, which
 * has to be filled before the step that raises the message. Record contents likewise have to be in
 * place before the window is opened.
 */
#include "setup/calculations/form_lap_time_number.h"

#include "config/tree/calc_sections.h"
#include "device/device_pin.h"
#include "device/input_pin.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "setup/conditions/condition_panels.h"
#include "setup/conditions/condition_scroll_box.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/setup/calculations_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using calctest::Typed;

// Shared by the window title check and the prompt check, which ties the caption of a validation
// message to the title of the window.
const QString kCaption = QStringLiteral("Lap Time and Number Setup");

class LapWindow : public ::testing::Test {
protected:
    // The channels the window can name, such as 110 for the beacon and 6022 for lap time. Tests
    // rely on these IDs as defaults and on the data type after the name: 2 for times, 4 for speed,
    // 22 for counters. Lap Speed also carries -1 as a last argument, which the decimals test sees
    // stored as 1.
    LapWindow()
        : m_world({Typed(110, "Beacon", 0), Typed(6022, "Lap Time", 2), Typed(7231, "Running Lap Time", 2),
                   Typed(6023, "Split Lap Times", 2), Typed(7243, "Lap Speed", 4, -1),
                   Typed(7050, "Lap Counter 1", 22), Typed(7335, "Lap Counter 2", 22),
                   Typed(500, "Spare Time", 2)})
    {
    }

    // Gives direct access to the lap time block of the document's written image. The pointer is
    // carried out of the Edit callback, so an assignment through the result changes the record the
    // next window reads. The block is looked up again on each call, so a test that calls this
    // after OK sees the record as it is then.
    LAP_TIME_NUMBER_SETTINGS& Stored()
    {
        std::uint8_t* found = nullptr;
        Document().WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetLapTimeNumberSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<LAP_TIME_NUMBER_SETTINGS*>(found);
    }
    std::vector<std::uint8_t> StoredBytes()
    {
        return m_world.Bytes(calc_sections::kLapTimeNumberOffset, sizeof(LAP_TIME_NUMBER_SETTINGS));
    }
    calctest::OverloadableDocument& Document() { return m_world.Document; }

    // The window has no parent and works on the fixture's document. Call it after the record has
    // been prepared, since the tests expect the controls to show the stored values straight away.
    std::unique_ptr<TFormLapTimeNumber> Open() { return std::make_unique<TFormLapTimeNumber>(nullptr, &Document()); }

    // Looks the type up by its item data, so the tests do not depend on the order of the list.
    // Changing the index makes Qt emit the combo box's change signal, and selecting the type
    // already shown emits nothing.
    static void SelectType(TFormLapTimeNumber& form, int type)
    {
        form.ComboBeaconType->setCurrentIndex(form.ComboBeaconType->findData(type));
    }

    // A digital input pin of an expander below the main unit produces the
    // Beacon channel; the open level stands for the inputs being built.
    void FeedBeaconFromDigitalPin(TFormLapTimeNumber& form)
    {
        IQuarnDevice* root = Document().GetRootDevice();
        // The new device has to be added to the root's slave manager as well; the pins are then
        // taken from the expander itself.
        IQuarnDevice* expander = CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(4, root);
        InterfaceOf<ISlaveDevicesMgr>(root)->AddSlave(expander);
        for (IInputPin* pin : kvrdevtest::InputPinsOf(*expander)) {
            if (pin->IsDigital()) {
                // The first digital pin is enough. Assigning the channel changes the document, so
                // a test that compares against a saved clone takes the clone after this step.
                pin->SetChannelId(110);
                // The window is already open when the pin gets its channel, so its helper is told
                // separately that channel 110 is now generated.
                form.Helper().AddGeneratedChannel(110);
                return;
            }
        }
        // Reached when the loop found no digital pin. The failure is recorded without stopping the
        // calling test.
        ADD_FAILURE() << "no digital input pin";
    }

    // Google Test builds a new fixture for each test, so edits to this document do not carry over
    // from one test to the next.
    calctest::CalculationsDocument m_world;
};

// An all-zero record is shown with usable values where zero would be out of range: the ignore time
// reads 5 and the GPS radius is lifted to its least value. Outputs with channel ID 0 count as off,
// and the controls that depend on them are disabled.
TEST_F(LapWindow, ARecordOfZerosOpensAsASwitchedBeaconWithEverythingOff)
{
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), kCaption);
    EXPECT_EQ(form->HelpContext, 1019);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetBeacon);
    EXPECT_EQ(form->ComboBeaconType->currentText(), QStringLiteral("Switched Output Beacon / WNX"));
    EXPECT_EQ(form->EditIgnoreTime->text(), QStringLiteral("5"));
    EXPECT_EQ(form->EditBeaconId->text(), QStringLiteral("0"));
    // A plain switched beacon uses neither an ID nor a mode, so both entries are locked; the test
    // of the ID checks covers the types that unlock them.
    EXPECT_FALSE(form->EditBeaconId->isEnabled());
    EXPECT_FALSE(form->ComboMode->isEnabled());
    EXPECT_TRUE(form->PanelGpsBeaconModeEntry->isHidden());
    // The radius is held in metres and the unit affects the display: the least radius of 5 in unit
    // 0 reads 5 x 1000 = 5000.
    EXPECT_EQ(form->EditGPSLineLength->text(), QStringLiteral("5000")) << "5 metres in millimetres";
    // The controls are found by object name, so these strings have to match the names set in the
    // form. The name is streamed into the failure text to tell which control was wrong.
    for (const char* name : {"CheckBoxLapTime", "CheckBoxRunningLapTime", "CheckBoxSplitTime", "CheckBoxLapSpeed",
                             "CheckBoxLapCounter1", "CheckBoxLapCounter2"})
        EXPECT_FALSE(form->findChild<QCheckBox*>(QString::fromLatin1(name))->isChecked()) << name;
    for (const char* name : {"EditLapTimeChannel", "ButtonSelectLapTime", "RadioButtonPreviousBeacon",
                             "RadioButtonLapBeacon", "EditLap1Preset", "RadioButtonLap1CountUp",
                             "CheckBoxCountfirstBeaconLapCounter2", "EditLap2Preset"})
        EXPECT_FALSE(form->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(form->RadioButtonPreviousBeacon->isChecked());
    EXPECT_TRUE(form->RadioButtonLap1CountUp->isChecked());
    // With no output ticked, the condition editors are locked along with the edits they belong to.
    for (TFormConditionPanel* panel : {form->TimeConditions, form->Lap1PresetConditions, form->Lap2PresetConditions})
        EXPECT_FALSE(panel->Box->isEnabled());
    EXPECT_EQ(form->Lap1PresetConditions->Box->Capacity(), 6);
    EXPECT_EQ(form->TimeConditions->parentWidget(), form->PanelTimeConditions);
}

// Opens a GPS record whose radius is below the minimum, then presses OK without touching a
// control. The correction made on opening therefore also reaches the document, while the trigger's
// channel reference has to survive unchanged.
TEST_F(LapWindow, AGpsRecordShowsItsTriggerAndTheLeastRadius)
{
    Stored().BeaconSource = 2;
    Stored().BeaconId = 1;
    // Below the least radius of 5 metres: the edit shows 5 and OK stores 5, as checked further
    // down.
    Stored().GpsDetectionRadius = 3;
    Stored().GpsRadiusUnits = 2; // metre
    // The second word is an arbitrary marker that shows whether the whole reference is kept or
    // rebuilt from the channel ID alone.
    Stored().GpsBeaconOutput = CHANX{110, 77};
    Stored().LapTimeOutput.ID = 6022;
    Document().Use(calctest::OverloadableDocument::List::Empty);
    auto form = Open();
    EXPECT_EQ(form->ComboBeaconType->currentText(), QStringLiteral("GPS"));
    EXPECT_FALSE(form->PanelGpsBeaconModeEntry->isHidden());
    EXPECT_TRUE(form->PanelBeaconModeEntry->isHidden());
    // No point generator channel is stored, so the window chooses entry by coordinates and
    // disables the push button channel field.
    EXPECT_TRUE(form->RadioCoordsEntry->isChecked());
    EXPECT_TRUE(form->StdButtonEditCoordinates->isEnabled());
    EXPECT_FALSE(form->ChannelFieldPushBttnChanHolder->isEnabled());
    EXPECT_EQ(form->ComboBoxUnitsSelector->currentText(), QStringLiteral("metre (m)"));
    EXPECT_EQ(form->EditGPSLineLength->text(), QStringLiteral("5"));
    EXPECT_TRUE(form->CheckBoxLapTime->isChecked());
    EXPECT_EQ(form->EditLapTimeChannel->text(), QStringLiteral("Lap Time"));
    EXPECT_TRUE(form->TimeConditions->Box->isEnabled());
    // Lets the window take the size of its contents before its pages are saved as pictures.
    form->adjustSize();
    EXPECT_TRUE(form->grab().save(kvrtest::ArtefactPath(QStringLiteral("lap-time-number-gps.png"))));
    form->PageControl1->setCurrentWidget(form->TabSheetLapCounter1);
    EXPECT_TRUE(form->grab().save(kvrtest::ArtefactPath(QStringLiteral("lap-time-number-counter.png"))));
    form->PageControl1->setCurrentWidget(form->TabSheetTime);
    EXPECT_TRUE(form->grab().save(kvrtest::ArtefactPath(QStringLiteral("lap-time-number-time.png"))));

    // No answer is queued, so this OK has to go through without a message: with GPS selected the
    // beacon channel has a source.
    kvrtest::ScriptedPrompts prompts;
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().GpsDetectionRadius, 5);
    EXPECT_EQ(Stored().GpsRadiusUnits, 2);
    EXPECT_EQ(Stored().GpsBeaconOutput, (CHANX{110, 77})) << "the trigger's reference keeps its X word";
    EXPECT_EQ(Stored().GpsPointGeneratorInput.ID, 0);
    EXPECT_EQ(Stored().BeaconId, 1);
}

// The accepted ID range depends on the beacon type and, for type WN2, on the mode as well. Each
// refused value costs one scripted answer, and the accepted ones have to pass silently.
TEST_F(LapWindow, BeaconIdAndPresetChecksFollowTheType)
{
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    SelectType(*form, kBeaconWnxSplits);
    EXPECT_TRUE(form->EditBeaconId->isEnabled());
    EXPECT_FALSE(form->ComboMode->isEnabled());
    form->EditBeaconId->setText(QStringLiteral("0"));
    // Queued before the call because ValidateFields shows its message and waits for the answer
    // before it returns false.
    prompts.Then(IDOK);
    EXPECT_FALSE(form->ValidateFields(form->EditBeaconId));
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("'0' is not a valid entry for lap beacon id.\nPlease enter a whole number between 1 "
                             "and 99."));
    EXPECT_EQ(prompts.Last().Caption, kCaption);

    SelectType(*form, kBeaconWn2);
    EXPECT_TRUE(form->ComboMode->isEnabled());
    // This mode narrows the range to 0 to 31, so 32 is the first value refused and 31 the last one
    // accepted.
    form->ComboMode->setCurrentIndex(form->ComboMode->findText(QStringLiteral("14 (PI 2)")));
    form->EditBeaconId->setText(QStringLiteral("32"));
    prompts.Then(IDOK);
    EXPECT_FALSE(form->ValidateFields(form->EditBeaconId));
    EXPECT_TRUE(prompts.Last().Text.endsWith(QStringLiteral("between 0 and 31.")));
    form->EditBeaconId->setText(QStringLiteral("31"));
    EXPECT_TRUE(form->ValidateFields(form->EditBeaconId));
    // A different mode with a wider range: 99 passes here, although it is far above the 31 allowed
    // just before.
    form->ComboMode->setCurrentIndex(13);
    form->EditBeaconId->setText(QStringLiteral("99"));
    EXPECT_TRUE(form->ValidateFields(form->EditBeaconId));
    // Two refusals, 0 and 32, gave two messages; 31 and 99 gave none.
    EXPECT_EQ(prompts.Asked().size(), 2U);
}

// Checks the validation that runs when the focus leaves an edit. Moving to Cancel has to skip it,
// or a user with a bad entry could not leave without correcting it first.
TEST_F(LapWindow, LeavingAPresetChecksItUnlessCancelTakesTheFocus)
{
    // Gives counter 1 an output, which ticks it and enables its preset edit. A disabled edit could
    // not take the focus.
    Stored().LapCounters[0].Output.ID = 7050;
    auto form = Open();
    form->show();
    // QApplication reports a focus widget only for the active window, so the form is activated
    // before any focus check.
    QApplication::setActiveWindow(form.get());
    form->PageControl1->setCurrentWidget(form->TabSheetLapCounter1);
    form->EditLap1Preset->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), form->EditLap1Preset);
    // Too large for the 16-bit preset, whose upper limit is 32767.
    form->EditLap1Preset->setText(QStringLiteral("40000"));
    form->ButtonCancel->setFocus(Qt::MouseFocusReason);
    // No prompt was scripted: a message here would fail the test.
    EXPECT_EQ(QApplication::focusWidget(), form->ButtonCancel);

    form->EditLap1Preset->setFocus(Qt::TabFocusReason);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // The same bad text as before, but now the focus goes to OK, so the check runs and asks once.
    form->ButtonOk->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(prompts.Asked().size(), 1U);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("'40000' is not a valid entry for lap counter 1 preset.\nPlease enter a whole number "
                             "between -32768 and 32767."));
    EXPECT_EQ(QApplication::focusWidget(), form->EditLap1Preset) << "the focus comes back to the edit";
    // Closes the window with the invalid text still in the edit, without going through OK.
    form->reject();
}

// Ticking an output assigns its default channel and unticking it sets the ID back to 0. Split
// times differ in that the tick takes effect only after a confirmation. The document is not read
// here; the checks look at the window's working settings.
TEST_F(LapWindow, TickingOutputsGivesDefaultsAndSplitTimesAskFirst)
{
    auto form = Open();
    // A click is used rather than setChecked, so the clicked signal is emitted as it is for a
    // user.
    form->CheckBoxLapTime->click();
    EXPECT_EQ(form->Helper().Settings.LapTimeOutput.ID, 6022);
    EXPECT_EQ(form->EditLapTimeChannel->text(), QStringLiteral("Lap Time"));
    EXPECT_TRUE(form->ButtonSelectLapTime->isEnabled());
    EXPECT_TRUE(form->TimeConditions->Box->isEnabled());

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    form->CheckBoxSplitTime->click();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("Split Time generation requires careful setup of the beacon hardware.\nIncorrect setup "
                             "may result in incorrect lap times or no lap times.\n\nAre you sure you want to enable "
                             "Split Time generation ?"));
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter without reading does not enable
    // split times.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    // Answering No takes the tick back, and no channel is assigned in between that could be left
    // behind.
    EXPECT_FALSE(form->CheckBoxSplitTime->isChecked());
    EXPECT_EQ(form->Helper().Settings.SplitTimesOutput.ID, 0);
    EXPECT_FALSE(form->EditSplitTimesChannel->isEnabled());
    EXPECT_FALSE(form->RadioButtonLapBeacon->isEnabled());

    prompts.Then(IDYES);
    form->CheckBoxSplitTime->click();
    EXPECT_EQ(form->Helper().Settings.SplitTimesOutput.ID, 6023);
    EXPECT_TRUE(form->RadioButtonLapBeacon->isEnabled());
    EXPECT_TRUE(form->Helper().IsChannelGenerated(6023)) << "a ticked output counts as generated";

    // Lap time was ticked at the start of the test. Unticking it empties the name field and also
    // drops the channel from the generated ones, which frees it for other outputs.
    form->CheckBoxLapTime->click();
    EXPECT_EQ(form->Helper().Settings.LapTimeOutput.ID, 0);
    EXPECT_TRUE(form->EditLapTimeChannel->text().isEmpty());
    EXPECT_FALSE(form->Helper().IsChannelGenerated(6022));
}

// Walks through the questions OK asks in turn. Yes stops the saving and shows the page to correct,
// while No moves on to the next question. The same window is used throughout, so the prompt count
// keeps growing across the presses.
TEST_F(LapWindow, OkAsksAboutClashingCountersAndOutputsWithoutAChannel)
{
    Stored().LapCounters[0].Output.ID = 7050;
    Stored().LapCounters[1].Output.ID = 7050;
    // Taken before the window opens, as the reference for checking that the interrupted OK wrote
    // nothing.
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The output channels assigned to Lap Counter 1 and Lap Counter 2 are identical.\n\nDo "
                             "you want to assign different channels now ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetLapCounter1);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Document().IsEqual(*saved));

    // A checked output left without a channel: Yes goes to its page.
    form->Helper().Settings.LapCounters[1].Output.ID = 0;
    // Marks the default lap time channel as taken, so ticking the box below cannot assign it and
    // has to explain why.
    form->Helper().AddGeneratedChannel(6022);
    prompts.Then(IDOK);
    form->CheckBoxLapTime->click(); // the default is taken: the output stays empty
    ASSERT_EQ(prompts.Asked().size(), 2U);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The default channel for the Lap Time Output is \"Lap Time\".This channel is already "
                             "being generated.\n\nYou will need to manually select a different channel for this "
                             "Output."));
    // Yes interrupts the second OK at the lap time question, so counter 2, which is also without a
    // channel by now, is not asked about yet.
    prompts.Then(IDYES);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("No output channel has been selected for the Lap Time channel.\n\nDo you want to select "
                             "a channel now ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetTime);
    EXPECT_NE(form->result(), QDialog::Accepted);

    // No to every question stores the outputs as they are, the beacon warning last.
    prompts.Then(IDNO).Then(IDNO).Then(IDOK);
    form->ButtonOk->click();
    // Counting from 0, the earlier messages are the clash, the taken default and the lap time
    // question asked twice, which puts counter 2 at index 4.
    EXPECT_EQ(prompts.Asked().at(4).Text,
              QStringLiteral("No output channel has been selected for the Lap Counter 2 channel.\n\nDo you want to "
                             "select a channel now ?"));
    EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("Functions have been configured")));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Answering No accepts an output without a channel, which is stored as ID 0.
    EXPECT_EQ(Stored().LapTimeOutput.ID, 0);
    EXPECT_EQ(Stored().LapCounters[0].Output.ID, 7050);
    EXPECT_EQ(Stored().LapCounters[1].Output.ID, 0);
}

// Starts each round from the same GPS record, switches to one beacon type and compares what OK
// stores. Fields that belong to GPS are reset when another type is chosen, while unrelated fields
// and reserved bytes have to come through unchanged.
TEST_F(LapWindow, StoredBytesFollowTheBeaconType)
{
    // One beacon type with the values expected in the record after OK.
    struct Case {
        int Type;
        std::int16_t Source, BeaconId, PointGenerator, BeaconOutput;
    };
    // Type and ID are stored together. WN2 packs its mode into the ID: index 3 and ID 7 give 3 x
    // 100 + 7 = 307. The switched output and WNX with splits share source 0 and differ by their
    // ID, 0 against 42. The push button puts the beacon channel in the point generator field, and
    // GPS puts it in the beacon output.
    const Case cases[] = {
        {kBeaconWn2, 1, 307, 0, 0},
        {kBeaconButton, 3, 0, 110, 0},
        {kBeaconSwitchedOutput, 0, 0, 0, 0},
        {kBeaconWnxSplits, 0, 42, 0, 0},
        {kBeaconGps, 2, 1, 0, 110},
    };
    for (const Case& c : cases) {
        // Adds the type to any failure below, since the rounds run through the same checks.
        SCOPED_TRACE(c.Type);
        // A GPS record with every field the store resets or keeps.
        LAP_TIME_NUMBER_SETTINGS& record = Stored();
        // The document is shared by all rounds, so what the previous round stored is wiped before
        // the fields are filled.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.BeaconSource = 2;
        record.BeaconId = 1;
        record.GpsDetectionRadius = 40;
        record.GpsRadiusUnits = 2;
        // The second word differs from 0 so that a cleared reference can be told from one that
        // only lost its ID.
        record.GpsBeaconOutput = CHANX{110, 9};
        record.GpsPointGeneratorInput = CHANX{0, 8};
        record.LapTimeOutput = CHANX{6022, 33};
        // Marker bytes in the reserved areas, which show whether OK updates the record in place or
        // writes those areas over.
        record.Reserved0[1] = 0x11;
        record.Reserved116[3] = 0x22;
        record.LapCounters[1].Reserved[17] = 0x33;
        record.Reserved544[187] = 0x44;
        record.IgnoreTime = 12;
        auto form = Open();
        // No channel references: the channel limit check leaves the X words.
        Document().Use(calctest::OverloadableDocument::List::Empty);
        kvrtest::ScriptedPrompts prompts;
        // GPS produces the beacon channel itself, so that round runs without a queued answer.
        if (c.Type != kBeaconGps)
            prompts.Then(IDOK); // nothing generates the beacon channel
        SelectType(*form, c.Type);
        if (c.Type == kBeaconWn2) {
            form->ComboMode->setCurrentIndex(3);
            form->EditBeaconId->setText(QStringLiteral("7"));
        } else if (c.Type == kBeaconWnxSplits) {
            form->EditBeaconId->setText(QStringLiteral("42"));
        }
        form->ButtonOk->click();
        ASSERT_EQ(form->result(), QDialog::Accepted);
        const LAP_TIME_NUMBER_SETTINGS& stored = Stored();
        EXPECT_EQ(stored.BeaconSource, c.Source);
        EXPECT_EQ(stored.BeaconId, c.BeaconId);
        EXPECT_EQ(stored.GpsPointGeneratorInput.ID, c.PointGenerator);
        EXPECT_EQ(stored.GpsBeaconOutput.ID, c.BeaconOutput);
        // GPS keeps its radius, unit and reference words. The other types go back to a radius of 5
        // and unit 0, with the second words of both references cleared.
        if (c.Type == kBeaconGps) {
            EXPECT_EQ(stored.GpsDetectionRadius, 40);
            EXPECT_EQ(stored.GpsRadiusUnits, 2);
            EXPECT_EQ(stored.GpsBeaconOutput.X, 9);
        } else {
            EXPECT_EQ(stored.GpsDetectionRadius, 5);
            EXPECT_EQ(stored.GpsRadiusUnits, 0);
            EXPECT_EQ(stored.GpsBeaconOutput.X, 0);
            EXPECT_EQ(stored.GpsPointGeneratorInput.X, 0);
        }
        EXPECT_EQ(stored.IgnoreTime, 12);
        EXPECT_EQ(stored.LapTimeOutput, (CHANX{6022, 33}));
        EXPECT_EQ(stored.Reserved0[1], 0x11);
        EXPECT_EQ(stored.Reserved116[3], 0x22);
        EXPECT_EQ(stored.LapCounters[1].Reserved[17], 0x33);
        EXPECT_EQ(stored.Reserved544[187], 0x44);
    }
}

// Covers values that OK derives or drops rather than copies. Settings of an output that is
// switched off are not kept, even if the stored record had them.
TEST_F(LapWindow, OkStoresLapSpeedDecimalsCountersAndConditions)
{
    Stored().LapSpeedOutput.ID = 7243;
    Stored().LapCounters[0].Output.ID = 7050;
    Stored().LapCounters[0].IncrementOnFirstBeacon = 1;
    // The flag is set without an output channel, so the box opens unticked and OK stores 0.
    // Counter 1 has the same flag with an output and keeps it.
    Stored().LapCounters[1].IncrementOnFirstBeacon = 1; // counter 2 is not generated
    // A preset condition for the same switched-off counter: both the count and the condition
    // itself have to be cleared.
    Stored().LapCounters[1].PresetConditions[0].Channel = 6022;
    Stored().LapCounters[1].PresetConditionCount = 1;
    Stored().ResetConditions[0].Channel = 6022;
    Stored().ResetConditions[0].Operator = COMPARE_TRUE;
    Stored().ResetConditionCount = 1;
    auto form = Open();
    EXPECT_TRUE(form->CheckBoxCountfirstBeaconLapCounter1->isChecked());
    EXPECT_FALSE(form->CheckBoxCountfirstBeaconLapCounter2->isChecked());
    form->RadioButtonLap1CountDown->click();
    form->EditLap1Preset->setText(QStringLiteral("-12"));
    form->EditLapCountHoldoff->setText(QStringLiteral("30"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // Taken from the Lap Speed entry of the channel list, not from a control.
    EXPECT_EQ(Stored().LapSpeedDecimals, 1);
    EXPECT_EQ(Stored().LapCounters[0].IncrementOnFirstBeacon, 1);
    EXPECT_EQ(Stored().LapCounters[1].IncrementOnFirstBeacon, 0);
    EXPECT_EQ(Stored().LapCounters[0].CountDown, 1);
    EXPECT_EQ(Stored().LapCounters[0].Preset, -12);
    EXPECT_EQ(Stored().LapCountHoldoff, 30);
    EXPECT_EQ(Stored().ResetConditionCount, 1);
    EXPECT_EQ(Stored().ResetConditions[0].Channel, 6022);
    EXPECT_EQ(Stored().LapCounters[1].PresetConditionCount, 0) << "a disabled panel stores nothing";
    EXPECT_EQ(Stored().LapCounters[1].PresetConditions[0].Channel, 0);

    // Without a list entry there is nothing to take the decimals from, so the value of 1 stored
    // before has to go back to 0.
    Stored().LapSpeedOutput.ID = 999; // not listed
    auto again = Open();
    prompts.Then(IDOK);
    again->ButtonOk->click();
    EXPECT_EQ(Stored().LapSpeedDecimals, 0);
}

// Follows the two ways of triggering a GPS beacon point and the conversion of the radius when the
// unit changes, all within one open window and its working settings.
TEST_F(LapWindow, LeavingGpsClearsThePushButtonAndUnitsKeepTheDistance)
{
    Stored().BeaconSource = 2;
    Stored().BeaconId = 1;
    // A point generator channel in the record is what makes the window open with push button entry
    // selected.
    Stored().GpsPointGeneratorInput.ID = 110;
    Stored().GpsDetectionRadius = 100;
    Stored().GpsRadiusUnits = 2;
    auto form = Open();
    EXPECT_TRUE(form->RadioPushBttnEntry->isChecked());
    EXPECT_EQ(form->ChannelFieldPushBttnChanHolder->text(), QStringLiteral("Beacon"));
    EXPECT_FALSE(form->StdButtonEditCoordinates->isEnabled());
    EXPECT_EQ(form->EditGPSLineLength->text(), QStringLiteral("100"));
    form->ComboBoxUnitsSelector->setCurrentIndex(form->ComboBoxUnitsSelector->findText(QStringLiteral("foot (ft)")));
    // 100 metres are 328.08 feet, shown as the whole number 328.
    EXPECT_EQ(form->EditGPSLineLength->text(), QStringLiteral("328"));
    form->EditGPSLineLength->setText(QStringLiteral("far"));
    form->ComboBoxUnitsSelector->setCurrentIndex(0);
    EXPECT_EQ(form->EditGPSLineLength->text(), QStringLiteral("far")) << "an unparsable text stays";

    form->RadioCoordsEntry->click();
    EXPECT_FALSE(form->Helper().IsPushButtonTrigger());
    EXPECT_TRUE(form->StdButtonEditCoordinates->isEnabled());
    // Going back to the push button assigns the beacon channel again, although choosing
    // coordinates had cleared the trigger.
    form->RadioPushBttnEntry->click();
    EXPECT_EQ(form->Helper().Settings.GpsPointGeneratorInput.ID, 110);

    SelectType(*form, kBeaconWn2);
    EXPECT_TRUE(form->PanelGpsBeaconModeEntry->isHidden());
    EXPECT_FALSE(form->PanelBeaconModeEntry->isHidden());
    // The channel has to be removed with the type, or a WN2 record would still name a push button.
    EXPECT_EQ(form->Helper().Settings.GpsPointGeneratorInput.ID, 0);
}

// With GPS coordinates the beacon channel comes from the GPS itself, so receiving it on CAN as
// well makes a second source. The window warns about it but stores the choice.
TEST_F(LapWindow, GpsCoordinatesWithTheBeaconReceivedOnCanWarnAndOkStillCommits)
{
    m_world.ReceiveOnCan(110);
    auto form = Open();
    SelectType(*form, kBeaconGps);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Multiple Beacon Channels Sources"));
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("by an incorrect Can Input pin.")));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().BeaconSource, 2);
}

// The same double source as in the CAN test, here from a digital input, which the message names
// instead.
TEST_F(LapWindow, GpsCoordinatesWithADigitalBeaconPinWarnAndOkStillCommits)
{
    auto form = Open();
    FeedBeaconFromDigitalPin(*form);
    SelectType(*form, kBeaconGps);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Multiple Beacon Channels Sources"));
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("by an incorrect Digital Input pin.")));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The record began without a beacon output, so 110 was filled in by choosing GPS.
    EXPECT_EQ(Stored().GpsBeaconOutput.ID, 110);
}

// For WN2 a digital input is the wrong source, and this warning offers Cancel. Cancelling ends the
// OK but not the window, so a second press can still store the settings.
TEST_F(LapWindow, CancellingAWrongSourceWarningKeepsTheWindowOpenWithNothingWritten)
{
    auto form = Open();
    FeedBeaconFromDigitalPin(*form);
    // Cloned after the expander was added, so the comparison below covers just what the window
    // itself writes.
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    SelectType(*form, kBeaconWn2);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Flags, MB_OKCANCEL | MB_ICONWARNING);
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("by a Digital Input, which is incorrect")));
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Document().IsEqual(*saved));
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().BeaconSource, 1);
}

TEST_F(LapWindow, TheOutputPickerOffersTheOutputsOwnDataTypeOnly)
{
    auto form = Open();
    // Assigns the default channel 7243 and enables the select button, which stays disabled while
    // the output is off.
    form->CheckBoxLapSpeed->click();
    kvrtest::ModalDialogDriver driver;
    // Queued before the button is pressed, because the picker is modal and the click below returns
    // only after it has been closed. The cast to a reference throws if some other window turns up.
    driver.Then([](QWidget& window) {
        auto& picker = dynamic_cast<TFormChannelSelect&>(window);
        EXPECT_EQ(picker.ChannelSelect->ExcludedDataTypes().count(4), 0U) << "speed is offered";
        EXPECT_EQ(picker.ChannelSelect->ExcludedDataTypes().count(2), 1U) << "time is not";
        picker.ButtonCancel->click();
    });
    form->ButtonSelectLapSpeed->click();
    // Confirms that the picker did open; without this the checks inside the callback could be
    // skipped unnoticed.
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(form->Helper().Settings.LapSpeedOutput.ID, 7243) << "a cancelled pick keeps the channel";
}

// Cancel and an OK refused by the channel limit both have to leave the document equal to the
// clone, even though the second one gets as far as storing.
TEST_F(LapWindow, CancelAndARefusedOkLeaveTheDocumentAsItWas)
{
    Stored().LapTimeOutput.ID = 6022;
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    {
        auto form = Open();
        form->CheckBoxLapSpeed->click();
        form->EditIgnoreTime->setText(QStringLiteral("9"));
        SelectType(*form, kBeaconButton);
        form->ButtonCancel->click();
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_TRUE(Document().IsEqual(*saved));
    }
    // Checked after the first window has been destroyed: the edit level it opened on the document
    // is closed again.
    EXPECT_EQ(Document().GetIdentLevel(), 0);

    auto form = Open();
    SelectType(*form, kBeaconButton);
    form->EditIgnoreTime->setText(QStringLiteral("9"));
    kvrtest::ScriptedPrompts prompts;
    // The beacon warning comes after the checks have read the channels.
    prompts.Then([this](const PromptRequest&) {
        // Switches the overload on while the beacon warning is showing. The earlier checks thus
        // run on a normal document, and only the step after them meets the limit.
        Document().Overload(true);
        return IDOK;
    });
    // Answers the channel limit message, which follows the beacon warning within the same OK.
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QString::fromUtf8(calctest::kChannelLimitText));
    EXPECT_NE(form->result(), QDialog::Accepted);
    // Switched off again before the comparison, so the document is compared in its normal state.
    Document().Overload(false);
    EXPECT_TRUE(Document().IsEqual(*saved)) << "the refused OK wrote nothing that stays";
    form->ButtonCancel->click();
    EXPECT_TRUE(Document().IsEqual(*saved));
}

// Fills the record with values no window would store. It must open and cancel without changing
// anything, and OK must ask for corrections until the entries are within range.
TEST_F(LapWindow, ASectionOfFfBytesOpensOksAndCancels)
{
    std::memset(static_cast<void*>(&Stored()), 0xFF, sizeof(LAP_TIME_NUMBER_SETTINGS));
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    {
        auto form = Open();
        form->ButtonCancel->click();
        EXPECT_TRUE(Document().IsEqual(*saved));
    }
    auto form = Open();
    // The source field matches none of 1, 2 or 3 and the ID is not 0, which the window shows as
    // WNX with splits.
    EXPECT_EQ(form->ComboBeaconType->currentText(), QStringLiteral("WNX with Splits"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("lap beacon id"))) << "an ID of -1 is refused";
    // Within the 1 to 99 allowed for this type, so the next OK gets past the ID and stops at the
    // holdoff instead. The fields are corrected one at a time for this reason.
    form->EditBeaconId->setText(QStringLiteral("3"));
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("lap count holdoff")));
    form->EditLapCountHoldoff->setText(QStringLiteral("0"));
    prompts.Then(IDOK); // the beacon channel is not generated
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().BeaconId, 3);
}

} // namespace
