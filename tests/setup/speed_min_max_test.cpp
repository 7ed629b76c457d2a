/*
 * Drives the speed min / max window against a real document and looks at the section bytes it
 * leaves there. The fixture builds the channel names and the document, a test then prepares the
 * section and constructs the form, which shows the stored values. Clicks and exit handlers change
 * the form's own settings, and OK carries them to the document while Cancel drops them. Message
 * boxes are answered from a script, so an answer has to be queued before the action that asks for
 * it. Hysteresis is stored in tenths, so a raw 150 shows as 15.0.
 */
#include "setup/minmax/speed_min_max.h"

#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "tests/channels/channel_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// 121 Ground Speed at 0.1 of the speed unit and the two default outputs;
// no function makes the ground speed.
class SpeedMinMaxWindow : public ::testing::Test {
protected:
    // Order matters: the channels go into the default list first, then the document gets a filer
    // with that list as parent, and ResetToParent comes last, when the parent is complete.
    SpeedMinMaxWindow()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        CHANNEL_LIST_ENTRY ground = chantest::Entry(121, "Ground Speed");
        ground.DataType = 4;
        ground.Units = 2;
        ground.DecimalExponent = -1;
        list.AddChannel(ground);
        CHANNEL_LIST_ENTRY corner = chantest::Entry(7305, "Min Corner Speed");
        corner.DataType = 4;
        list.AddChannel(corner);
        CHANNEL_LIST_ENTRY straight = chantest::Entry(7304, "Max Straight Speed");
        straight.DataType = 4;
        list.AddChannel(straight);
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    // Gets the section's address through the writable span of Edit and returns it after the
    // callback has ended. It refers to the document's own bytes, so a test that needs the earlier
    // state must copy it, and the tests ask for it again after the form has run.
    MIN_MAX_SECTION& Section()
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetMinMaxSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<MIN_MAX_SECTION*>(found);
    }

    // Both outputs on with their hysteresis, in saved form.
    void SetBoth()
    {
        SPEED_MIN_MAX& speed = Section().Speed;
        speed.MinimumOutput.ID = 7305;
        speed.MaximumOutput.ID = 7304;
        speed.Input.ID = 121;
        speed.MinimumHysteresis = 150;
        speed.MaximumHysteresis = 40;
        // A marker in a byte the window does not show; tests look for it afterwards to see that OK
        // kept it.
        speed.Reserved[5] = 0x77;
        Section().Entries[4].Input.ID = 121; // another window's part rides along
        // A failing ASSERT in a helper leaves just the helper, not the test that called it.
        ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    }

    static const QString& GroundSpeedWarning()
    {
        static const QString text = QStringLiteral(
            "The input channel is not being generated.\n\nYou should configure the Ground Speed calculation in the "
            "\"Calculations|Speed and Distance\" dialog.");
        return text;
    }

    // Must stay the first data member: members are constructed in order of declaration, so quiet
    // mode is on before m_defaults and Document are built.
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    // Declared before Document, whose filer points to it, so it is destroyed after it.
    CChannelListFiler m_defaults {nullptr};
    CDeviceConfigT<Dev_WFT> Document;
};

TEST_F(SpeedMinMaxWindow, OkWithoutEditsKeepsTheSectionBytesAndWarnsOnceAboutTheGroundSpeed)
{
    SetBoth();
    // A byte copy is needed because Section() gives the live section, which OK writes to.
    std::vector<std::uint8_t> before(sizeof(MIN_MAX_SECTION));
    std::memcpy(before.data(), &Section(), before.size());

    TFormSpeedMinMax form(nullptr, &Document);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Min / Max Speed"));
    EXPECT_EQ(form.HelpContext, 1020);
    EXPECT_TRUE(form.findChild<QCheckBox*>(QStringLiteral("CheckBoxMinHysteresis"))->isChecked());
    EXPECT_EQ(form.EditInput->text(), QStringLiteral("Ground Speed"));
    EXPECT_EQ(form.EditMinOutput->text(), QStringLiteral("Min Corner Speed"));
    EXPECT_EQ(form.EditMaxOutput->text(), QStringLiteral("Max Straight Speed"));
    const QString minText = form.EditHysteresisMinUnits->text();
    // The trailing space in the pattern shows that the number ends after one decimal and that more
    // text follows it.
    EXPECT_TRUE(minText.startsWith(QStringLiteral("15.0 "))) << minText.toStdString();
    EXPECT_TRUE(form.EditHysteresisMaxUnits->text().startsWith(QStringLiteral("4.0 ")));
    EXPECT_EQ(form.LabelMinUnits->text(), QStringLiteral("(km/h)"));
    EXPECT_FALSE(form.EditHysteresisMinUnits->isReadOnly());
    form.adjustSize();
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("speed-min-max.png"))));

    kvrtest::ScriptedPrompts prompts;
    // Queued before the click, since the box is asked for and answered inside click().
    prompts.Then(IDOK);
    form.ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, GroundSpeedWarning());
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Min / Max Speed"));
    EXPECT_EQ(form.result(), QDialog::Accepted) << "the warning never blocks OK";
    // Compares the whole section, so the marker byte and the other window's entry are covered too.
    const auto* after = reinterpret_cast<const std::uint8_t*>(&Section());
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(before[i], after[i]) << "section byte " << i;
}

TEST_F(SpeedMinMaxWindow, TickingAnOutputOnAnEmptySectionSetsTheDefaults)
{
    TFormSpeedMinMax form(nullptr, &Document);
    EXPECT_FALSE(form.EditInput->isEnabled());
    EXPECT_FALSE(form.EditHysteresisMinUnits->isEnabled());
    // The first output ticked also brings in the shared input channel and a hysteresis of 200,
    // shown as 20.0. The maximum side stays untouched and disabled.
    form.CheckBoxMinHysteresis->click();
    EXPECT_EQ(form.Settings().MinimumOutput.ID, 7305);
    EXPECT_EQ(form.Settings().Input.ID, 121);
    EXPECT_EQ(form.Settings().MinimumHysteresis, 200);
    EXPECT_EQ(form.Settings().MaximumOutput.ID, 0);
    EXPECT_TRUE(form.EditInput->isEnabled());
    EXPECT_EQ(form.EditInput->text(), QStringLiteral("Ground Speed"));
    EXPECT_TRUE(form.EditHysteresisMinUnits->text().startsWith(QStringLiteral("20.0 ")));
    EXPECT_FALSE(form.EditHysteresisMaxUnits->isEnabled());
    EXPECT_TRUE(form.EditHysteresisMaxUnits->text().isEmpty());
}

TEST_F(SpeedMinMaxWindow, UntickingBothAndOkClearsTheInputAndBothOutputs)
{
    SetBoth();
    TFormSpeedMinMax form(nullptr, &Document);
    form.CheckBoxMinHysteresis->click();
    form.CheckBoxMaxHysteresis->click();
    // The input belongs to both outputs, so it goes once the second one is unticked.
    EXPECT_TRUE(form.EditInput->text().isEmpty());
    kvrtest::ScriptedPrompts prompts; // no output set: no ground speed warning
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const SPEED_MIN_MAX& speed = Section().Speed;
    EXPECT_EQ(speed.MinimumOutput.ID, 0);
    EXPECT_EQ(speed.MaximumOutput.ID, 0);
    EXPECT_EQ(speed.Input.ID, 0);
    EXPECT_EQ(speed.MinimumHysteresis, 0);
    EXPECT_EQ(speed.MaximumHysteresis, 0);
    // Clearing covers the speed fields alone: the reserved byte and the other window's entry stay.
    EXPECT_EQ(speed.Reserved[5], 0x77);
    EXPECT_EQ(Section().Entries[4].Input.ID, 121);
}

TEST_F(SpeedMinMaxWindow, ATypedHysteresisSurvivesARefreshOnlyOnceTheEditWasLeft)
{
    SetBoth();
    TFormSpeedMinMax form(nullptr, &Document);
    const QString stored = form.EditHysteresisMinUnits->text();
    form.EditHysteresisMinUnits->setText(QStringLiteral("12.5"));
    // Setting the text does not store it. Refresh fills the edit from the settings, so the typed
    // number is lost until the exit handler has taken it over.
    form.Refresh();
    EXPECT_EQ(form.EditHysteresisMinUnits->text(), stored) << "not left yet: the stored value again";

    form.EditHysteresisMinUnits->setText(QStringLiteral("12.5"));
    // Called directly, since setText moves no focus and so triggers no exit.
    form.EditHysteresisMinUnitsExit();
    const QString typed = form.EditHysteresisMinUnits->text();
    EXPECT_TRUE(typed.startsWith(QStringLiteral("12.5"))) << typed.toStdString();
    form.Refresh();
    EXPECT_EQ(form.EditHysteresisMinUnits->text(), typed);

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonOk->click();
    // 12.5 at a resolution of 0.1 is stored as 125.
    EXPECT_EQ(Section().Speed.MinimumHysteresis, 125);
}

TEST_F(SpeedMinMaxWindow, AHysteresisAbove32767RawIsRefusedOnLeavingAndOnOk)
{
    SetBoth();
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    TFormSpeedMinMax form(nullptr, &Document);
    kvrtest::ScriptedPrompts prompts;
    // One step too far: 3276.8 is 32768 raw, while 3276.7 further down is 32767 and just fits.
    form.EditHysteresisMaxUnits->setText(QStringLiteral("3276.8"));
    prompts.Then(IDOK);
    form.EditHysteresisMaxUnitsExit();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_NE(prompts.Last().Text, GroundSpeedWarning());

    // OK asks twice here: first the ground speed warning, then a further box for the value that
    // does not fit. With the one from leaving the edit that makes three.
    prompts.Then(IDOK).Then(IDOK);
    form.ButtonOk->click();
    EXPECT_EQ(prompts.Asked().size(), 3u);
    EXPECT_EQ(prompts.Asked().at(1).Text, GroundSpeedWarning());
    // Rejected is also the result of a dialog that has not been finished, so this shows that OK
    // did not accept.
    EXPECT_EQ(form.result(), QDialog::Rejected) << "the window stays open";
    EXPECT_TRUE(Document.IsEqual(*saved));

    form.EditHysteresisMaxUnits->setText(QStringLiteral("3276.7"));
    // Leaves a changed setting in the form, so that Cancel has something to discard.
    form.CheckBoxMinHysteresis->click();
    form.ButtonCancel->click();
    EXPECT_TRUE(Document.IsEqual(*saved)) << "Cancel writes nothing";
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

} // namespace
