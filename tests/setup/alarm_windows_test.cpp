#include "setup/alarms/alarm_setup.h"
#include "setup/alarms/alarm_setup_detail.h"

#include "app/channels/kvr_channel_services.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "setup/conditions/condition_panels.h"
#include "setup/userconditions/user_conditions_section.h"
#include "tests/channels/channel_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::int16_t kCompared = 5;
constexpr std::int16_t kLapTime = 10; // milliseconds
constexpr std::int16_t kWarningLight = 6004;
constexpr std::int16_t kAcknowledge = 6015;
constexpr std::int16_t kStatus = 7300;

class AlarmWindows : public ::testing::Test {
protected:
    AlarmWindows()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        list.AddChannel(chantest::Entry(kCompared, "Water Temp"));
        CHANNEL_LIST_ENTRY lap = chantest::Entry(kLapTime, "Lap Time");
        lap.DataType = 2;
        lap.Units = 1;
        lap.DecimalExponent = -3;
        list.AddChannel(lap);
        list.AddChannel(chantest::Entry(kWarningLight, "Warning Light"));
        list.AddChannel(chantest::Entry(kAcknowledge, "Ack Button"));
        for (int i = 0; i < 48; ++i)
            list.AddChannel(chantest::Entry(static_cast<std::int16_t>(kStatus + i), "Status " + std::to_string(i + 1)));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    ALARM_SECTION& Section()
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetAlarmSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<ALARM_SECTION*>(found);
    }

    std::vector<std::uint8_t> SectionBytes()
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Section());
        return {bytes, bytes + sizeof(ALARM_SECTION)};
    }

    static COMPARISON Comparison()
    {
        COMPARISON c = NewComparison();
        c.Channel = kCompared;
        c.Operator = COMPARE_TRUE;
        return c;
    }

    // An alarm in use, in saved form.
    static ALARM_SETUP Alarm(const char* message, std::int16_t status = 0)
    {
        ALARM_SETUP alarm;
        std::memset(static_cast<void*>(&alarm), 0, sizeof alarm);
        alarm.Conditions[0] = Comparison();
        alarm.ConditionCount = 1;
        // A message of the whole width goes in without a terminator, as the record holds it.
        std::memcpy(alarm.Message, message, std::min(std::strlen(message), sizeof alarm.Message));
        alarm.StatusChannel = status;
        alarm.RaceMode = 1;
        alarm.WarningLight = 1;
        alarm.RedisplayTime = 60;
        alarm.Reserved3[0] = 0x5A;
        return alarm;
    }

    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            Section().Alarms[i] = Alarm(("Alarm " + std::to_string(i + 1)).c_str());
        Section().Count = static_cast<std::int16_t>(count);
    }

    static QString Cell(const TListView* list, int row, int column)
    {
        return ListViewCellText(list, row, column);
    }

    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    KvrChannelWindowsScope m_windows;
    CChannelListFiler m_defaults {nullptr};
    CDeviceConfigT<Dev_WFT> Document;
};

// Runs each nested window through the step given.
class DialogSteps : public IDialogSeam {
public:
    explicit DialogSteps(std::function<int(QDialog&)> step) : m_previous(SetDialogSeam(this)), m_step(std::move(step)) {}
    ~DialogSteps() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override { return m_step(dialog); }

private:
    IDialogSeam* m_previous;
    std::function<int(QDialog&)> m_step;
};

TEST_F(AlarmWindows, SummaryAndAddFollowTheCount)
{
    const struct {
        int Alarms;
        const char* Summary;
        bool AddEnabled;
    } cases[] = {
        {0, "48 alarms available.", true},
        {1, "1 alarm configured. 47 available.", true},
        {47, "47 alarms configured. 1 available.", true},
        {48, "48 alarms configured. 0 available.", false},
    };
    for (const auto& c : cases) {
        std::memset(static_cast<void*>(&Section()), 0, sizeof(ALARM_SECTION));
        Fill(c.Alarms);
        TFormAlarmSetup form(&Document, nullptr);
        EXPECT_EQ(form.LabelTableSpace->text(), QString::fromLatin1(c.Summary)) << c.Alarms;
        EXPECT_EQ(form.ButtonAddAlarm->isEnabled(), c.AddEnabled) << c.Alarms;
        EXPECT_EQ(form.ButtonRemoveAll->isEnabled(), c.Alarms > 0) << c.Alarms;
        if (c.Alarms == 0) {
            ASSERT_EQ(ListViewItemCount(form.ListViewAlarms), 1);
            EXPECT_EQ(Cell(form.ListViewAlarms, 0, 0), QString());
            EXPECT_EQ(Cell(form.ListViewAlarms, 0, 2), QStringLiteral("No alarms configured"));
        } else {
            EXPECT_EQ(ListViewItemCount(form.ListViewAlarms), c.Alarms);
        }
        form.ButtonCancel->click();
    }
}

TEST_F(AlarmWindows, FortyEightAlarmsInSavedFormSurviveOkByteForByte)
{
    Fill(48);
    Section().AcknowledgeChannel = kAcknowledge;
    Section().WarningChannel = kWarningLight;
    Section().Reserved1[0] = 0x11;
    Section().Reserved2[21] = 0x22;
    Section().Alarms[5].Value.Reserved2[1] = 0x33;
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    const std::vector<std::uint8_t> before = SectionBytes();

    TFormAlarmSetup form(&Document, nullptr);
    EXPECT_TRUE(form.CheckBoxChanWarning->isChecked());
    EXPECT_TRUE(form.CheckBoxChanAcknowledge->isChecked());
    EXPECT_EQ(form.EditChanWarning->text(), QStringLiteral("Warning Light"));
    EXPECT_EQ(Cell(form.ListViewAlarms, 47, 0), QStringLiteral("48"));
    EXPECT_EQ(Cell(form.ListViewAlarms, 47, 1), QStringLiteral("Alarm 48"));
    EXPECT_FALSE(Cell(form.ListViewAlarms, 0, 2).isEmpty()) << "the condition text";
    form.resize(760, 620);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("alarms-setup.png"))));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO); // the acknowledge channel is not generated
    form.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The Input channel for the Acknowledge Button is not being generated."
                                                  "\n\nDo you want to change your selection now ?"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(SectionBytes() == before);
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

TEST_F(AlarmWindows, AlarmsSpreadOverTheRecordsOpenPackedInOrder)
{
    Section().Alarms[3] = Alarm("First");
    Section().Alarms[17] = Alarm("Second");
    Section().Alarms[47] = Alarm("Third");
    Section().Count = 48;

    TFormAlarmSetup form(&Document, nullptr);
    EXPECT_EQ(form.Section().Count, 3);
    const char* messages[] = {"First", "Second", "Third"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(form.Section().Alarms[i].Message, messages[i]);
        EXPECT_EQ(Cell(form.ListViewAlarms, i, 0), QString::number(i + 1));
        EXPECT_EQ(Cell(form.ListViewAlarms, i, 1), QString::fromLatin1(messages[i]));
    }
    for (int i = 3; i < 48; ++i)
        EXPECT_EQ(form.Section().Alarms[i].ConditionCount, 0) << i;
    EXPECT_EQ(form.LabelTableSpace->text(), QStringLiteral("3 alarms configured. 45 available."));
}

TEST_F(AlarmWindows, RemovingAlarm3Of5RenumbersAndCancelKeepsTheDocument)
{
    Fill(5);
    Section().Alarms[2].StatusChannel = kStatus;
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();

    TFormAlarmSetup form(&Document, nullptr);
    form.SelectRow(0);
    EXPECT_FALSE(form.ButtonMoveUp->isEnabled());
    EXPECT_TRUE(form.ButtonMoveDown->isEnabled());
    form.SelectRow(4);
    EXPECT_TRUE(form.ButtonMoveUp->isEnabled());
    EXPECT_FALSE(form.ButtonMoveDown->isEnabled());

    form.SelectRow(2);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO).Then(IDYES);
    form.ButtonClearAlarm->click();
    EXPECT_EQ(form.Section().Count, 5) << "No keeps the alarm";
    form.ButtonClearAlarm->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove Alarm 3 ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    ASSERT_EQ(ListViewItemCount(form.ListViewAlarms), 4);
    const char* messages[] = {"Alarm 1", "Alarm 2", "Alarm 4", "Alarm 5"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Cell(form.ListViewAlarms, i, 0), QString::number(i + 1));
        EXPECT_EQ(Cell(form.ListViewAlarms, i, 1), QString::fromLatin1(messages[i]));
    }
    EXPECT_EQ(form.LabelTableSpace->text(), QStringLiteral("4 alarms configured. 44 available."));

    form.SelectRow(0);
    form.ButtonMoveDownClick();
    EXPECT_EQ(Cell(form.ListViewAlarms, 1, 1), QStringLiteral("Alarm 1"));
    EXPECT_EQ(ListViewSelectedIndex(form.ListViewAlarms), 1);
    form.ButtonCancel->click();
    EXPECT_TRUE(Document.IsEqual(*saved));
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

TEST_F(AlarmWindows, RemoveAllRecordsTheRemovalOfTheStatusChannels)
{
    Fill(2);
    Section().Alarms[1].StatusChannel = kStatus;
    CDeviceConfigHelper* helper = Document.GetHelper();
    ASSERT_TRUE(helper->IsChannelAvailable(kStatus)) << "the image's alarm generates it";

    TFormAlarmSetup form(&Document, nullptr);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form.ButtonRemoveAll->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove all alarms ?"));
    EXPECT_EQ(form.Section().Count, 0);
    EXPECT_EQ(form.LabelTableSpace->text(), QStringLiteral("48 alarms available."));
    EXPECT_FALSE(helper->IsChannelAvailable(kStatus));
    form.ButtonCancel->click();
}

TEST_F(AlarmWindows, OkWithNoAlarmsClearsBothChannels)
{
    Section().WarningChannel = kWarningLight;
    Section().AcknowledgeChannel = kAcknowledge;
    TFormAlarmSetup form(&Document, nullptr);
    EXPECT_TRUE(form.CheckBoxChanWarning->isChecked());
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Section().WarningChannel, 0);
    EXPECT_EQ(Section().AcknowledgeChannel, 0);
}

TEST_F(AlarmWindows, WarningLightGeneratedElsewhereStaysUnsetAndOkAsksForIt)
{
    Fill(1);
    // A user condition already drives the warning light channel.
    Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* block = nullptr;
        ASSERT_TRUE(GetUserConditionSettings(written, block));
        auto& conditions = *reinterpret_cast<USER_CONDITIONS_SECTION*>(block);
        conditions.Slots[0].Comparisons[0] = Comparison();
        conditions.Slots[0].Count = 1;
        conditions.Slots[0].Output = kWarningLight;
        conditions.Count = 1;
        ASSERT_TRUE(Document.GetHelper()->IsChannelAvailable(kWarningLight));

        TFormAlarmSetup form(&Document, nullptr);
        form.CheckBoxChanWarning->click();
        EXPECT_TRUE(form.CheckBoxChanWarning->isChecked());
        EXPECT_EQ(form.Section().WarningChannel, 0);
        EXPECT_EQ(form.EditChanWarning->text(), QString());
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        form.ButtonOk->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("There is no Output channel selected for the Warning Light.\n\n"
                                                      "Do you want to select a channel now ?"));
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(Section().WarningChannel, 0);

        // Free, the channel is taken and recorded.
        conditions.Slots[0].Output = 0;
        TFormAlarmSetup again(&Document, nullptr);
        again.CheckBoxChanWarning->click();
        EXPECT_EQ(again.Section().WarningChannel, kWarningLight);
        EXPECT_EQ(again.EditChanWarning->text(), QStringLiteral("Warning Light"));
        EXPECT_TRUE(Document.GetHelper()->IsChannelAvailable(kWarningLight));
        again.ButtonCancel->click();
    });
}

TEST_F(AlarmWindows, AddedAlarmIsAppendedAndSelected)
{
    Fill(1);
    TFormAlarmSetup form(&Document, nullptr);
    DialogSteps steps([](QDialog& dialog) {
        auto& detail = dynamic_cast<TFormAlarmSetupDetail&>(dialog);
        COMPARISON conditions[alarm_section::kConditions] = {};
        conditions[0] = Comparison();
        detail.ConditionPanel->Box->LoadComparisons(conditions);
        detail.EditMessage->setText(QStringLiteral("Oil Low"));
        detail.ButtonOkClick();
        return dialog.result();
    });
    form.ButtonAddAlarm->click();
    EXPECT_EQ(form.Section().Count, 2);
    EXPECT_STREQ(form.Section().Alarms[1].Message, "Oil Low");
    EXPECT_EQ(Cell(form.ListViewAlarms, 1, 1), QStringLiteral("Oil Low"));
    EXPECT_EQ(ListViewSelectedIndex(form.ListViewAlarms), 1);
    EXPECT_EQ(form.LabelTableSpace->text(), QStringLiteral("2 alarms configured. 46 available."));
}

class AlarmDetail : public AlarmWindows {
protected:
    // A value alarm on the lap time in the given unit and places.
    ALARM_SETUP ValueAlarm(std::int16_t unit, std::int16_t places)
    {
        ALARM_SETUP alarm = Alarm("Lap");
        alarm.IncludeValue = 1;
        alarm.Value.Channel = kLapTime;
        alarm.Value.Units = unit;
        alarm.Value.DecimalPlaces = places;
        return alarm;
    }
};

TEST_F(AlarmDetail, ANewAlarmOpensWithItsDefaultsAndNeedsACondition)
{
    ALARM_SETUP record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    TFormAlarmSetupDetail detail(&record, nullptr, &Document);
    EXPECT_EQ(detail.windowTitle(), QStringLiteral("Change Alarm"));
    EXPECT_EQ(detail.PageControl->currentWidget(), detail.TabSheetConditions);
    EXPECT_TRUE(detail.CheckBoxShowModeRace->isChecked());
    EXPECT_TRUE(detail.CheckBoxShowModePractice->isChecked());
    EXPECT_TRUE(detail.CheckBoxShowModeWarmup->isChecked());
    EXPECT_TRUE(detail.RadioButtonLightOn->isChecked());
    EXPECT_EQ(detail.RadioButtonLightOn->text(), QStringLiteral("Ac&tivate light"));
    EXPECT_EQ(detail.EditRedisplayTime->text(), QStringLiteral("60"));
    EXPECT_FALSE(detail.EditValueChannel->isEnabled());
    EXPECT_FALSE(detail.EditAckTime->isEnabled());
    detail.resize(640, 480);
    for (int page = 0; page < detail.PageControl->count(); ++page) {
        detail.PageControl->setCurrentIndex(page);
        EXPECT_TRUE(detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("alarm-detail-%1.png").arg(page))));
    }
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    detail.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must assign at least one condition for this Alarm."));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    EXPECT_NE(detail.result(), QDialog::Accepted);
    EXPECT_EQ(record.ConditionCount, 0) << "nothing written";
}

TEST_F(AlarmDetail, OkWithoutEditsKeepsASavedRecordByteForByte)
{
    ALARM_SETUP value = ValueAlarm(2, 2);
    ASSERT_TRUE(Document.GetHelperT()->SetChannelScaling(reinterpret_cast<std::uint8_t*>(&value.Value), 2, 2));
    value.Value.Reserved1[0] = 0x77;
    value.AcknowledgeTime = -1;
    value.ShowCurrentValue = 1;
    for (ALARM_SETUP record : {Alarm("Oil", kStatus), value}) {
        const ALARM_SETUP before = record;
        TFormAlarmSetupDetail detail(&record, nullptr, &Document);
        kvrtest::ScriptedPrompts prompts;
        if (record.IncludeValue == 1)
            prompts.Then(IDNO); // the value channel is not generated
        detail.ButtonOkClick();
        ASSERT_EQ(detail.result(), QDialog::Accepted);
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << before.Message;
    }
}

TEST_F(AlarmDetail, AnAutomaticAcknowledgeOf0IsStoredAsMinus1AndReopensAs0)
{
    ALARM_SETUP record = Alarm("Oil");
    {
        TFormAlarmSetupDetail detail(&record, nullptr, &Document);
        EXPECT_FALSE(detail.CheckBoxAckAuto->isChecked());
        detail.CheckBoxAckAuto->click();
        EXPECT_TRUE(detail.EditAckTime->isEnabled());
        detail.EditAckTime->setText(QStringLiteral("0"));
        detail.ButtonOkClick();
        ASSERT_EQ(detail.result(), QDialog::Accepted);
    }
    EXPECT_EQ(record.AcknowledgeTime, -1);
    EXPECT_EQ(record.Reserved3[0], 0x5A) << "reserved bytes stay";
    {
        TFormAlarmSetupDetail detail(&record, nullptr, &Document);
        EXPECT_TRUE(detail.CheckBoxAckAuto->isChecked());
        EXPECT_EQ(detail.EditAckTime->text(), QStringLiteral("0"));
        detail.CheckBoxAckAuto->click();
        detail.ButtonOkClick();
    }
    EXPECT_EQ(record.AcknowledgeTime, 0);
}

TEST_F(AlarmDetail, IncludingAValueCutsTheMessageTo7)
{
    ALARM_SETUP record = Alarm("Twelve chars");
    TFormAlarmSetupDetail detail(&record, nullptr, &Document);
    EXPECT_EQ(detail.EditMessage->maxLength(), 13);
    detail.CheckBoxIncludeValue->click();
    EXPECT_EQ(detail.EditMessage->text(), QStringLiteral("Twelve "));
    EXPECT_EQ(detail.EditMessage->maxLength(), 7);
    EXPECT_TRUE(detail.RadioButtonShowCurrentValue->isChecked());
    EXPECT_TRUE(detail.EditValueChannel->isEnabled());
    EXPECT_FALSE(detail.ComboBoxUnits->isEnabled()) << "no value channel yet";
    detail.CheckBoxIncludeValue->click();
    EXPECT_EQ(detail.EditMessage->maxLength(), 13);
    EXPECT_EQ(detail.EditMessage->text(), QStringLiteral("Twelve ")) << "cut characters stay cut";
}

TEST_F(AlarmDetail, AFourteenCharacterMessageWithoutANulOpensCut)
{
    ALARM_SETUP record = Alarm("");
    std::memcpy(record.Message, "ABCDEFGHIJKLMN", 14);
    TFormAlarmSetupDetail detail(&record, nullptr, &Document);
    EXPECT_EQ(detail.EditMessage->text(), QStringLiteral("ABCDEFGHIJKLM"));
}

TEST_F(AlarmDetail, ChangingTheUnitKeepsTheResolution)
{
    ALARM_SETUP record = ValueAlarm(1, 0); // ms, 0 places
    TFormAlarmSetupDetail detail(&record, nullptr, &Document);
    EXPECT_EQ(detail.EditValueChannel->text(), QStringLiteral("Lap Time"));
    ASSERT_TRUE(detail.ComboBoxUnits->isEnabled());
    EXPECT_EQ(detail.EditDecimalPlaces->text(), QStringLiteral("0"));
    const int seconds = detail.ComboBoxUnits->findData(2);
    ASSERT_GE(seconds, 0);
    detail.ComboBoxUnits->setCurrentIndex(seconds);
    detail.ComboBoxUnitsChange();
    EXPECT_EQ(detail.EditDecimalPlaces->text(), QStringLiteral("3"));
    detail.ComboBoxUnits->setCurrentIndex(detail.ComboBoxUnits->findData(1));
    detail.ComboBoxUnitsChange();
    EXPECT_EQ(detail.EditDecimalPlaces->text(), QStringLiteral("0"));
}

TEST_F(AlarmDetail, TheValueFormatIsComputedOnOk)
{
    const QString notGenerated = QStringLiteral("The value channel for this message is not being generated.\n\n"
                                                "Do you want to change your selection now ?");
    const struct {
        const char* Places;
        bool Accepted;
        bool RangeRefused; // before anything else is asked
    } cases[] = {
        {"2", true, false},
        {"13", false, true},
        {"-13", false, true},
        {"12", false, false}, // 10^12 does not fit
    };
    for (const auto& c : cases) {
        ALARM_SETUP record = ValueAlarm(2, 3); // s, 3 places
        TFormAlarmSetupDetail detail(&record, nullptr, &Document);
        detail.EditDecimalPlaces->setText(QString::fromLatin1(c.Places));
        kvrtest::ScriptedPrompts prompts;
        if (c.RangeRefused) {
            prompts.Then(IDOK);
        } else {
            prompts.Then(IDNO);
            if (!c.Accepted)
                prompts.Then(IDOK);
        }
        detail.ButtonOkClick();
        EXPECT_EQ(detail.result() == QDialog::Accepted, c.Accepted) << c.Places;
        if (c.RangeRefused) {
            ASSERT_EQ(prompts.Asked().size(), 1u) << c.Places;
            EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("decimal places"))) << c.Places;
        } else {
            EXPECT_EQ(prompts.Asked().front().Text, notGenerated) << c.Places;
        }
        if (c.Accepted) {
            EXPECT_EQ(record.Value.Multiplier, 1);
            EXPECT_EQ(record.Value.Divisor, 10);
            EXPECT_EQ(record.Value.Offset, 0);
            EXPECT_EQ(record.Value.DecimalPlaces, 2);
            EXPECT_EQ(record.Value.Valid, 1);
            EXPECT_EQ(record.ShowCurrentValue, 0);
        } else {
            EXPECT_EQ(record.Value.DecimalPlaces, 3) << c.Places << ": nothing written";
        }
        if (!c.Accepted && !c.RangeRefused) {
            EXPECT_EQ(prompts.Last().Text,
                      QStringLiteral("The number of decimal places is outside the range for the Value channel."));
        }
    }
}

TEST_F(AlarmDetail, UnsettingTheStatusChannelClearsIt)
{
    ALARM_SETUP record = Alarm("Oil", kStatus);
    TFormAlarmSetupDetail detail(&record, nullptr, &Document);
    EXPECT_TRUE(detail.CheckBoxOutputChannel->isChecked());
    EXPECT_EQ(detail.EditOutputChannel->text(), QStringLiteral("Status 1"));
    detail.CheckBoxOutputChannel->click();
    EXPECT_FALSE(detail.EditOutputChannel->isEnabled());
    EXPECT_EQ(detail.EditOutputChannel->text(), QString());
    detail.ButtonOkClick();
    ASSERT_EQ(detail.result(), QDialog::Accepted);
    EXPECT_EQ(record.StatusChannel, 0);
}

} // namespace
