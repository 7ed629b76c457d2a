/*
 * Tests the speed and distance window from the outside: a test seeds the raw section in the
 * document image, opens the form, works its controls, clicks a button and reads the section back.
 * The form edits a working copy, reached through Section(), while Stored() reaches the bytes in
 * the document, so comparing the two shows whether a change has been committed. Message boxes are
 * answered by ScriptedPrompts, whose answers must be queued before the action that raises them.
 * Seeding has to come before Open(), since the form shows what the section held when it was
 * opened.
 */
#include "setup/calculations/form_calculated_speeds.h"

#include "config/tree/calc_sections.h"
#include "setup/conditions/condition_panels.h"
#include "setup/conditions/condition_scroll_box.h"
#include "tests/setup/calculations_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using calctest::Typed;

// Both the window title and the caption of the message boxes are compared with this text.
const QString kCaption = QStringLiteral("Speed and Distance Setup");
// The section with the 200 unused bytes the image keeps behind it.
constexpr std::int64_t kKeptBytes = 630;

// The fixture owns the document, so it outlives the forms, which are locals of the test bodies and
// hold a pointer to it.
class SpeedsWindow : public ::testing::Test {
protected:
    // The list has the channels the window offers as default outputs, some inputs, and 5000, which
    // is no method's default and so plays the channel a user picked. Channel 999 is left out on
    // purpose, because one test needs a reference that the list cannot name.
    SpeedsWindow()
        : m_world({Typed(121, "Ground Speed", 4), Typed(120, "Drive Speed", 4), Typed(123, "Slip Speed", 4),
                   Typed(7244, "Slip Percent", 0), Typed(125, "Lap Distance", 3), Typed(7428, "Trip Distance", 3),
                   Typed(7430, "Odometer", 3), Typed(16, "Lateral G", 0), Typed(50, "Wheel FL", 4),
                   Typed(51, "Wheel RL", 4), Typed(5000, "My Slip", 0)})
    {
    }

    CALCULATED_SPEEDS& Stored()
    {
        // The section address is carried out of the Edit callback, so the returned reference is
        // used after the edit has ended. The section is looked up afresh on each call; after OK
        // the tests call Stored() again instead of going on with a reference taken earlier.
        std::uint8_t* found = nullptr;
        Document().WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetCalculatedSpeedsConfig(written, block);
            found = block;
        });
        return *reinterpret_cast<CALCULATED_SPEEDS*>(found);
    }
    // Copies the bytes, so a snapshot taken before OK does not change along with the document.
    std::vector<std::uint8_t> StoredBytes() { return m_world.Bytes(calc_sections::kSpeedDistanceOffset, kKeptBytes); }
    calctest::OverloadableDocument& Document() { return m_world.Document; }
    std::unique_ptr<TFormCalculatedSpeeds> Open()
    {
        return std::make_unique<TFormCalculatedSpeeds>(&Document(), nullptr);
    }
    // Works by visible text, so a test doesn't depend on the order of the items. The ASSERT needs
    // a function returning void, and when it fails it leaves only this helper: the calling test
    // runs on with the old choice.
    static void Choose(QComboBox* chooser, const char* text)
    {
        const int item = chooser->findText(QString::fromUtf8(text));
        ASSERT_GE(item, 0) << text;
        // Qt signals a changed index only when it differs from the current one, so choosing the
        // item already shown would not make the form react.
        chooser->setCurrentIndex(item);
    }

    calctest::CalculationsDocument m_world;
};

// A section with everything off must come through opening and OK with the same bytes, including
// those behind it.
TEST_F(SpeedsWindow, AZeroSectionOpensWithEverythingOffAndSurvivesOk)
{
    Document().WriteImage().Edit([&](std::span<std::uint8_t> written) {
        // Offset 500 lies past the 430 bytes of the section but within the 630 compared, so the
        // marker is lost if OK clears or rewrites the space behind the section.
        std::uint8_t* behind = written.data() + calc_sections::kSpeedDistanceOffset + 500;
        *behind = 0x5A;
        // Must come after the marker is set and before the form is opened, or the comparison at
        // the end would prove nothing about either.
        const std::vector<std::uint8_t> before = StoredBytes();
        auto form = Open();
        EXPECT_EQ(form->windowTitle(), kCaption);
        EXPECT_EQ(form->HelpContext, 1024);
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetGround);
        for (QComboBox* chooser : {form->ComboBoxGroundMethod, form->ComboBoxDriveMethod, form->ComboBoxSlipMethod})
            EXPECT_EQ(chooser->currentText(), QStringLiteral("Off"));
        for (QCheckBox* box : {form->CheckBoxGroundGCorrection, form->CheckBoxLapDistance, form->CheckBoxTripDistance,
                               form->CheckBoxOdometer})
            EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        // The edits are looked up by object name so that a failure can print which one is wrong.
        // Each name has to match a child of the form, because findChild gives null for a name it
        // doesn't find.
        for (const char* name : {"EditGroundLeft", "EditGroundRight", "EditGroundOutput", "EditGroundGCorrection",
                                 "EditDriveLeft", "EditDriveRight", "EditDriveOutput", "EditSlipOutput",
                                 "EditLapDistance", "EditTripDistance", "EditOdometer", "ButtonSelectOdometer",
                                 "EditGroundPercent", "EditResetPercent", "CheckBoxGroundGCorrection"})
            EXPECT_FALSE(form->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) << name;
        // The box itself has to stay usable while its edit and button are disabled, since ticking
        // it is what switches the odometer on.
        EXPECT_TRUE(form->CheckBoxOdometer->isEnabled());
        for (TFormConditionPanel* panel : {form->LapConditions, form->TripConditions, form->BeaconConditions}) {
            EXPECT_FALSE(panel->Box->isEnabled());
            EXPECT_EQ(panel->Box->Capacity(), 3);
        }
        EXPECT_EQ(form->BeaconConditions->parentWidget(), form->PanelBeaconConditions);
        form->adjustSize();
        EXPECT_TRUE(form->grab().save(kvrtest::ArtefactPath(QStringLiteral("speed-distance-ground.png"))));
        form->PageControl1->setCurrentWidget(form->TabSheetLapDistance);
        EXPECT_TRUE(form->grab().save(kvrtest::ArtefactPath(QStringLiteral("speed-distance-lap.png"))));

        // No answers are queued: with everything off, OK is expected to accept without asking.
        kvrtest::ScriptedPrompts prompts;
        form->ButtonOk->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(StoredBytes(), before);
        EXPECT_EQ(Document().GetIdentLevel(), 0);
    });
}

// One ground speed method depends on another page of the window, so OK must refuse it while the
// drive method is still Off.
TEST_F(SpeedsWindow, FourWheelGroundSpeedNeedsADriveMethod)
{
    // Cloned before the form exists, so the comparison at the end covers opening, choosing and the
    // refused OK.
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    auto form = Open();
    Choose(form->ComboBoxGroundMethod, "4 Wheel (ABS)");
    // Choosing a method fills an empty output with its default channel, here in the working copy
    // only.
    EXPECT_EQ(form->Section().GroundOutput.ID, 121) << "the default output";
    EXPECT_EQ(form->EditGroundOutput->text(), QStringLiteral("Ground Speed"));
    EXPECT_TRUE(form->EditGroundLeft->isEnabled());
    EXPECT_TRUE(form->EditGroundRight->isEnabled());
    EXPECT_FALSE(form->EditGroundPercent->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 1U);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The ground speed method \"4 Wheel (ABS)\" requires a drive speed\nmethod to be "
                             "selected. Any drive speed method can be used."));
    EXPECT_EQ(prompts.Last().Caption, kCaption);
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    // The refusal turns to the page where the missing method can be chosen, not the one where the
    // method that caused it was set.
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetDrive);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Document().IsEqual(*saved));
}

// A default output is not taken when something else already generates that channel. The method is
// still set, and the user has to pick an output by hand.
TEST_F(SpeedsWindow, AGroundSpeedGeneratedElsewhereLeavesTheOutputEmpty)
{
    // Has to precede the choice of method, because that is when the form checks whether the
    // default is free.
    m_world.ReceiveOnCan(121);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    // The warning comes up while the method is being chosen, so its answer must be waiting before
    // Choose().
    prompts.Then(IDOK);
    Choose(form->ComboBoxGroundMethod, "Left");
    const QString warning = prompts.Last().Text;
    // Only the start and the end are compared; the part between them names what generates the
    // channel.
    EXPECT_TRUE(warning.startsWith(QStringLiteral("The default channel for the Ground Speed Output is \"Ground "
                                                  "Speed\".\nThis channel is already being generated by\n\n\"")))
        << warning.toStdString();
    EXPECT_TRUE(warning.endsWith(QStringLiteral("\".\n\nYou will need to manually select a different channel for "
                                                "this Output.")));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    // The output stays 0 although the method is already 1, and the edit is enabled so that a
    // channel can still be chosen.
    EXPECT_EQ(form->Section().GroundOutput.ID, 0);
    EXPECT_EQ(form->Section().GroundMethod, 1);
    EXPECT_TRUE(form->EditGroundOutput->isEnabled());

    // The first answer leaves the left input empty and lets the checks go on to the output; the
    // second stops OK there. With the earlier warning that makes three prompts.
    prompts.Then(IDNO).Then(IDYES);
    form->ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 3U);
    EXPECT_EQ(prompts.Asked()[1].Text, QStringLiteral("A channel has not been entered for Ground Speed Left input.\n\n"
                                                      "Do you want to assign a channel now ?"));
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("A channel has not been entered for Ground Speed output.\n\nDo you "
                                                  "want to assign a channel now ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetGround);
    EXPECT_NE(form->result(), QDialog::Accepted);
}

// A change of slip method replaces the output only if it was the default of the old method. Here
// 7244 gives way to 123, while 5000 stays.
TEST_F(SpeedsWindow, TheSlipDefaultFollowsTheMethodButAPickedChannelStays)
{
    Stored().SlipMethod = 1;
    Stored().SlipOutput.ID = 7244;
    {
        auto form = Open();
        EXPECT_EQ(form->EditSlipOutput->text(), QStringLiteral("Slip Percent"));
        Choose(form->ComboBoxSlipMethod, "Speed Difference");
        EXPECT_EQ(form->Section().SlipOutput.ID, 123);
        EXPECT_EQ(form->EditSlipOutput->text(), QStringLiteral("Slip Speed"));
    }
    // The first form has gone out of scope without OK before the output is seeded again for the
    // second.
    Stored().SlipOutput.ID = 5000;
    auto form = Open();
    Choose(form->ComboBoxSlipMethod, "Speed Difference");
    EXPECT_EQ(form->Section().SlipOutput.ID, 5000);
    EXPECT_EQ(form->Section().SlipMethod, 2);
}

// A channel reference is an ID together with its X word. The different X values (3, 4, 7, 9, 11)
// show whether a reference was copied whole or rebuilt from the ID alone.
TEST_F(SpeedsWindow, OutputReferencesTravelWholeAndUngeneratedInputsAreQuestioned)
{
    CALCULATED_SPEEDS& s = Stored();
    s.GroundMethod = 1;
    s.GroundLeft = CHANX{50, 3};
    s.GroundOutput = CHANX{121, 7};
    s.DriveMethod = 1;
    s.DriveLeft = CHANX{999, 4}; // not listed
    s.DriveOutput = CHANX{120, 9};
    s.SlipMethod = 1;
    s.SlipOutput = CHANX{7244, 11};
    s.Reserved356[39] = 0x66;
    // No channel references: nothing is generated and no X word is reassigned.
    Document().Use(calctest::OverloadableDocument::List::Empty);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    // Two No answers, one for each input that is questioned; No keeps the channel and lets OK go
    // on.
    prompts.Then(IDNO).Then(IDNO);
    form->ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 2U);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Ground Speed Left input uses the following channel:\n\n     Wheel FL\n\nThis channel "
                             "is not being generated.  Do you want to change your selection ?"));
    // Channel 999 has no entry in the list, so this wording does without a name, whereas channel
    // 50 above is shown as Wheel FL.
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("Drive Speed Left input uses a channel that\nis not being generated.\n\nDo you want to "
                             "change your selection ?"));
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // OK derives the source references from the outputs: the ground output {121, 7} feeds both
    // distance and slip, and the drive output {120, 9} feeds slip.
    EXPECT_EQ(Stored().DistanceGroundSource, (CHANX{121, 7}));
    EXPECT_EQ(Stored().SlipGroundSource, (CHANX{121, 7}));
    EXPECT_EQ(Stored().SlipDriveSource, (CHANX{120, 9}));
    EXPECT_EQ(Stored().SlipOutput, (CHANX{7244, 11}));
    EXPECT_EQ(Stored().GroundLeft, (CHANX{50, 3}));
    EXPECT_EQ(Stored().Reserved356[39], 0x66);
    // Reads the raw image instead of the struct, so the position in the section is pinned as well
    // as the value. Copying with memcpy avoids an unaligned or aliased read.
    std::int16_t at76 = 0;
    std::memcpy(&at76, Document().GetImage() + calc_sections::kSpeedDistanceOffset + 76, 2);
    EXPECT_EQ(at76, 121);
}

// Settings left over under a method that is Off must not be saved. OK clears the channels, limit,
// conditions and counts seeded here, and does so without asking.
TEST_F(SpeedsWindow, OffMethodsAndDisabledPanelsStoreNothing)
{
    CALCULATED_SPEEDS& s = Stored();
    s.GroundGCorrection.ID = 16;
    s.GroundOutput.ID = 121;
    s.LimitForAverage = 40;
    s.LapResetConditions[0].Channel = 121;
    s.LapResetCount = 1;
    // Only the third condition is filled, so clearing just the first entry would not be enough to
    // pass.
    s.MissedBeaconConditions[2].Channel = 121;
    s.MissedBeaconCount = 3;
    s.MissedBeaconPercent = 12;
    auto form = Open();
    // The tick follows the stored channel, whereas the edit follows the method, which is Off;
    // hence a ticked box beside a disabled edit.
    EXPECT_TRUE(form->CheckBoxGroundGCorrection->isChecked());
    EXPECT_FALSE(form->EditGroundGCorrection->isEnabled());
    // The text cannot be read as a number. As the edit is disabled, OK must neither complain nor
    // store 0, but keep the stored 12.
    form->EditResetPercent->setText(QStringLiteral("no number"));
    kvrtest::ScriptedPrompts prompts;
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().GroundGCorrection.ID, 0);
    EXPECT_EQ(Stored().GroundOutput.ID, 0);
    EXPECT_EQ(Stored().LimitForAverage, 0);
    EXPECT_EQ(Stored().LapResetCount, 0);
    EXPECT_EQ(Stored().LapResetConditions[0].Channel, 0);
    EXPECT_EQ(Stored().MissedBeaconCount, 0);
    EXPECT_EQ(Stored().MissedBeaconConditions[2].Channel, 0);
    EXPECT_EQ(Stored().MissedBeaconPercent, 12) << "a disabled edit without a whole number keeps the value";
}

// Distances are worked out from the ground speed output. If there is none, OK asks: Yes goes to
// the ground page and No saves without a source.
TEST_F(SpeedsWindow, LapDistanceWithoutAGroundSpeedOutputAsksAndNoStoresNoSource)
{
    auto form = Open();
    form->CheckBoxLapDistance->click();
    EXPECT_EQ(form->Section().LapDistanceOutput.ID, 125);
    EXPECT_TRUE(form->EditResetPercent->isEnabled());
    // Lap distance enables the lap and missed beacon conditions together; the trip conditions have
    // a box of their own and stay off.
    EXPECT_TRUE(form->LapConditions->Box->isEnabled());
    EXPECT_TRUE(form->BeaconConditions->Box->isEnabled());
    EXPECT_FALSE(form->TripConditions->Box->isEnabled());
    form->CheckBoxOdometer->click();
    EXPECT_EQ(form->Section().OdometerOutput.ID, 7430);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form->ButtonOk->click();
    // The text lists just the distances that are switched on, which is why the trip distance does
    // not appear in it.
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The Ground Speed output channel is required for calculation\nof Lap Distance and "
                             "Odometer.\n\nDo you want to assign the Ground Speed channel now ?"));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetGround);
    EXPECT_NE(form->result(), QDialog::Accepted);

    prompts.Then(IDNO);
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().DistanceGroundSource.ID, 0);
    EXPECT_EQ(Stored().LapDistanceOutput.ID, 125);
    EXPECT_EQ(Stored().OdometerOutput.ID, 7430);
}

// The check of a single edit is called directly, with no OK and no change of focus.
TEST_F(SpeedsWindow, PercentagesAreCheckedOnLeavingWithTheirOwnNames)
{
    // Method 3 is one for which the percentage edit is enabled; seeding it spares the test the
    // choice in the window.
    Stored().DriveMethod = 3;
    Stored().DriveOutput.ID = 120;
    auto form = Open();
    EXPECT_TRUE(form->EditDrivePercent->isEnabled());
    // 101 is the first value above the range and 100, tried below, the last one within it.
    form->EditDrivePercent->setText(QStringLiteral("101"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(form->ValidateSettings(form->EditDrivePercent));
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("'101' is not a valid entry for drive wheel balancee.\nPlease "
                                                  "enter a whole number between 0 and 100."));
    form->EditDrivePercent->setText(QStringLiteral("100"));
    EXPECT_TRUE(form->ValidateSettings(form->EditDrivePercent)) << "only the edit's own check runs";
}

// Neither way of not saving may leave a trace: Cancel after edits, and an OK that is turned down
// by the channel limit.
TEST_F(SpeedsWindow, CancelAndARefusedOkLeaveTheDocumentAsItWas)
{
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    {
        auto form = Open();
        form->CheckBoxTripDistance->click();
        Choose(form->ComboBoxDriveMethod, "Right");
        form->ButtonCancel->click();
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_TRUE(Document().IsEqual(*saved));
        EXPECT_EQ(Document().GetIdentLevel(), 0);
    }
    auto form = Open();
    form->CheckBoxTripDistance->click();
    // Set only after the form is open and edited, so that the limit is met by OK and not by
    // opening.
    Document().Overload(true);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO).Then(IDOK); // no ground speed output; then the channel limit
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QString::fromUtf8(calctest::kChannelLimitText));
    EXPECT_NE(form->result(), QDialog::Accepted);
    Document().Overload(false);
    EXPECT_TRUE(Document().IsEqual(*saved)) << "the refused OK wrote nothing that stays";
    form->ButtonCancel->click();
    EXPECT_TRUE(Document().IsEqual(*saved));
}

// With every byte 0xFF a signed field reads as -1, which is neither a known method nor a usable
// count. The window has to show Off, and OK has to replace such values with 0.
TEST_F(SpeedsWindow, ASectionOfFfBytesOpensOksAndCancels)
{
    // The cast to void pointer tells the compiler that overwriting the struct byte by byte is
    // intended.
    std::memset(static_cast<void*>(&Stored()), 0xFF, sizeof(CALCULATED_SPEEDS));
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    {
        auto form = Open();
        EXPECT_EQ(form->ComboBoxGroundMethod->currentText(), QStringLiteral("Off"));
        form->ButtonCancel->click();
        EXPECT_TRUE(Document().IsEqual(*saved));
    }
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().GroundMethod, 0);
    EXPECT_EQ(Stored().LapResetCount, 0);
    // Reserved bytes are not cleaned up with the rest; the last of them still has its 0xFF.
    EXPECT_EQ(Stored().Reserved410[19], 0xFF);
}

} // namespace
