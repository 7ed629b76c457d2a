/*
 * Drives the diagnostic log windows without showing them: tests set widgets, click buttons and
 * then compare the records byte for byte. The fixture supplies a channel list and a document whose
 * section is written directly through Section, Fill and GeneratedRpm, which must happen before a
 * form is built on it. The main form edits a section of its own that reaches the document on OK,
 * whereas the detail form works on one condition record handed to it by pointer. Replies to
 * message boxes are queued in ScriptedPrompts before the click that raises them.
 */
#include "setup/diaglogs/diagnostic_logs.h"

#include "app/channels/kvr_channel_services.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/config_tables.h"
#include "config/document/device_config_helper.h"
#include "setup/conditions/condition_panels.h"
#include "setup/timers/timer_section.h"
#include "tests/channels/channel_test_support.h"
#include "tests/setup/overloaded_document.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int16_t kRpm = 7300;
constexpr std::int16_t kHours = TFormDiagnosticLogs::kEngineHoursChannel;

class DiagnosticLogWindows : public ::testing::Test {
protected:
    DiagnosticLogWindows()
    {
        // The defaults must be filled before ResetToParent below, which takes the document's list
        // from them. Twenty inputs are enough to give each of the sixteen conditions a channel of
        // its own.
        ChannelList& list = *m_defaults.GetChannelList();
        for (int i = 1; i <= 20; ++i)
            list.AddChannel(chantest::Entry(static_cast<std::int16_t>(i), "Input " + std::to_string(i)));
        list.AddChannel(chantest::Entry(kRpm, "Engine RPM"));
        list.AddChannel(chantest::Entry(kHours, "Engine Hours"));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    // Finds the section inside the document's image and carries the pointer out of the edit
    // callback, so a test can read or set fields in place. Each call looks it up again.
    DIAG_LOG_SECTION& Section()
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetDiagnosticLogSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<DIAG_LOG_SECTION*>(found);
    }

    // Returns a copy, so a result taken before a form runs can be compared with one taken
    // afterwards.
    std::vector<std::uint8_t> SectionBytes()
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Section());
        return {bytes, bytes + sizeof(DIAG_LOG_SECTION)};
    }

    // Builds a condition with one "is true" comparison on the given input. The record is zeroed
    // first because tests compare it with memcmp, which also sees bytes no field assignment
    // reaches. The 0x3C in a reserved byte shows whether an edit carries such bytes along.
    static DIAG_LOG_CONDITION Condition(int input, std::int16_t delay = 5)
    {
        DIAG_LOG_CONDITION condition;
        std::memset(static_cast<void*>(&condition), 0, sizeof condition);
        condition.Comparisons[0] = NewComparison();
        condition.Comparisons[0].Channel = static_cast<std::int16_t>(input);
        condition.Comparisons[0].Operator = COMPARE_TRUE;
        condition.Count = 1;
        condition.SeparationDelay = delay;
        condition.Reserved[2] = 0x3C;
        return condition;
    }

    // Slot i gets input i + 1, so Fill(3) uses Input 1, Input 2 and Input 3. Slots from count
    // upwards keep what they held, which is why a test that refills a section clears it first.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            Section().Conditions[i] = Condition(i + 1);
        Section().Count = static_cast<std::int16_t>(count);
    }

    // The RPM input made by a timer, so that a function generates it.
    void GeneratedRpm()
    {
        TIMERS_SECTION timers = timer_section::Read(&Document);
        timers.Timers[0].Output = kRpm;
        timers.Timers[0].MillisecondsPerCount = 1;
        timers.Count = 1;
        // A failed assertion leaves only this helper, not the test that called it; the RPM input
        // then stays unset.
        ASSERT_TRUE(timer_section::Write(&Document, timers));
        Section().Rpm.ID = kRpm;
    }

    // Declared first so that the quiet mode is in force before the channel filers and the document
    // are built.
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    KvrChannelWindowsScope m_windows;
    // Must stay declared before Document, whose filer is given its address: members are destroyed
    // in reverse order, so the parent outlives the document.
    CChannelListFiler m_defaults {nullptr};
    setuptest::OverloadedDocument Document;
};

TEST_F(DiagnosticLogWindows, OkWithoutEditsKeepsASavedSectionByteForByte)
{
    Fill(3);
    GeneratedRpm();
    Section().EngineHours.ID = kHours;
    // A mark in a reserved byte, which the form has no control for; it has to survive OK.
    Section().Reserved[7] = 0x70;
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    // Taken after the last change to the section, as the comparison at the end covers each byte of
    // it.
    const std::vector<std::uint8_t> before = SectionBytes();
    TFormDiagnosticLogs form(nullptr, &Document);
    EXPECT_TRUE(form.CheckBoxEngHrs->isChecked());
    EXPECT_EQ(form.EditEngHours->text(), QStringLiteral("Engine Hours"));
    EXPECT_EQ(ListViewItemCount(form.ListView1), 3);
    EXPECT_EQ(ListViewCellText(form.ListView1, 2, 0), QStringLiteral("3"));
    EXPECT_TRUE(ListViewCellText(form.ListView1, 2, 1).contains(QStringLiteral("Input 3")));
    EXPECT_EQ(ListViewSelectedIndex(form.ListView1), 0);
    form.resize(560, 400);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("diagnostic-logs.png"))));
    form.PageControl1->setCurrentWidget(form.TabSheetChannels);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("diagnostic-logs-channels.png"))));
    form.ButtonOK->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(SectionBytes() == before);
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

TEST_F(DiagnosticLogWindows, TheButtonsFollowTheCount)
{
    // Covers both ends of the range. With 16 conditions Add goes off because the section is full,
    // and Change and Remove are expected to be off as well.
    const struct {
        int Count;
        bool Add;
        bool ChangeRemove;
    } cases[] = {{0, true, false}, {1, true, true}, {15, false, true}, {16, false, false}};
    for (const auto& c : cases) {
        // Without this the conditions and count of the previous case would remain in the shared
        // document.
        std::memset(static_cast<void*>(&Section()), 0, sizeof(DIAG_LOG_SECTION));
        Fill(c.Count);
        TFormDiagnosticLogs form(nullptr, &Document);
        EXPECT_EQ(form.ButtonAdd->isEnabled(), c.Add) << c.Count;
        EXPECT_EQ(form.ButtonChange->isEnabled(), c.ChangeRemove) << c.Count;
        EXPECT_EQ(form.ButtonRemove->isEnabled(), c.ChangeRemove) << c.Count;
        // An empty section still has one row, the placeholder text, hence the maximum with 1. That
        // row is not selected, so the index is -1.
        EXPECT_EQ(ListViewItemCount(form.ListView1), std::max(c.Count, 1)) << c.Count;
        if (c.Count == 0) {
            EXPECT_EQ(ListViewCellText(form.ListView1, 0, 1), QStringLiteral("No diagnostic logs configured"));
            EXPECT_EQ(ListViewSelectedIndex(form.ListView1), -1);
        }
        if (c.Count == 16) {
            EXPECT_EQ(ListViewCellText(form.ListView1, 15, 0), QStringLiteral("16"));
        }
        form.ButtonCancel->click();
    }
}

TEST_F(DiagnosticLogWindows, ADamagedCountShowsNoMoreThanSixteen)
{
    Fill(16);
    // Both counts are larger than their arrays. The list must stop at 16 rows instead of 400, and
    // building the text of the third row must cope with a comparison count of 90.
    Section().Count = 400;
    Section().Conditions[2].Count = 90;
    TFormDiagnosticLogs form(nullptr, &Document);
    EXPECT_EQ(ListViewItemCount(form.ListView1), 16);
    EXPECT_FALSE(form.ButtonAdd->isEnabled());
    form.ButtonCancel->click();
}

TEST_F(DiagnosticLogWindows, RemovingTheFirstOfThreeMovesTheOthersUp)
{
    Fill(3);
    // Copied before the form exists, to compare with the records after they move: slot 1 goes to
    // slot 0 and slot 2 to slot 1.
    const DIAG_LOG_CONDITION second = Section().Conditions[1];
    const DIAG_LOG_CONDITION third = Section().Conditions[2];
    TFormDiagnosticLogs form(nullptr, &Document);
    form.SelectRow(0);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form.ButtonRemove->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to delete this entry ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Diagnostic Log Setup"));
    // This is the form's own section; the document is not changed by a removal until OK.
    const DIAG_LOG_SECTION& s = form.Section();
    EXPECT_EQ(s.Count, 2);
    EXPECT_EQ(std::memcmp(&s.Conditions[0], &second, sizeof second), 0);
    EXPECT_EQ(std::memcmp(&s.Conditions[1], &third, sizeof third), 0);
    // The slots freed at the end must be all zero, so no stale copy of the third condition stays
    // behind the count.
    const DIAG_LOG_CONDITION zero {};
    for (int slot = 2; slot < diag_log::kSlots; ++slot)
        EXPECT_EQ(std::memcmp(&s.Conditions[slot], &zero, sizeof zero), 0) << "slot " << slot + 1;
    // The row number comes from the position, so the former second condition is now row 1 while
    // its text still names Input 2.
    EXPECT_EQ(ListViewCellText(form.ListView1, 0, 0), QStringLiteral("1"));
    EXPECT_TRUE(ListViewCellText(form.ListView1, 0, 1).contains(QStringLiteral("Input 2")));
    form.ButtonCancel->click();
}

TEST_F(DiagnosticLogWindows, TheSeparationDelayIsAWholeNumberFrom0To999)
{
    const struct {
        const char* Text;
        bool Accepted;
        // Stored is the delay expected in the record afterwards. A refused text leaves the 5 it
        // started with; 0 and 999 are the accepted limits, and 1000 is the first value beyond
        // them.
        std::int16_t Stored;
    } cases[] = {{"1000", false, 5}, {"1.5", false, 5}, {"0", true, 0}, {"999", true, 999}};
    for (const auto& c : cases) {
        DIAG_LOG_CONDITION record = Condition(1);
        TFormDiagnosticLogsDetail detail(nullptr, &Document, false, &record);
        EXPECT_EQ(detail.EditSepDelay->text(), QStringLiteral("5"));
        detail.EditSepDelay->setText(QString::fromLatin1(c.Text));
        kvrtest::ScriptedPrompts prompts;
        // Only a refused text gets a reply queued, so a message on an accepted one fails the test.
        if (!c.Accepted)
            prompts.Then(IDOK);
        detail.ButtonOK->click();
        EXPECT_EQ(detail.result() == QDialog::Accepted, c.Accepted) << c.Text;
        EXPECT_EQ(record.SeparationDelay, c.Stored) << c.Text;
        if (!c.Accepted) {
            EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("Separation Delay"))) << c.Text;
        }
    }
}

TEST_F(DiagnosticLogWindows, TheDetailNeedsOneConditionAndKeepsASavedRecord)
{
    DIAG_LOG_CONDITION empty;
    std::memset(static_cast<void*>(&empty), 0, sizeof empty);
    {
        TFormDiagnosticLogsDetail detail(nullptr, &Document, false, &empty);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        detail.ButtonOK->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must enter at least one diagnostic condition to proceed."));
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
        EXPECT_NE(detail.result(), QDialog::Accepted);
    }
    // A delay other than the default 5, together with the reserved mark from Condition, must come
    // back unchanged from an OK without edits.
    DIAG_LOG_CONDITION record = Condition(4, 12);
    const DIAG_LOG_CONDITION before = record;
    TFormDiagnosticLogsDetail detail(nullptr, &Document, false, &record);
    detail.resize(600, 320);
    EXPECT_TRUE(detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("diagnostic-log-detail.png"))));
    detail.ButtonOK->click();
    ASSERT_EQ(detail.result(), QDialog::Accepted);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
}

TEST_F(DiagnosticLogWindows, TheViewOnlyDetailWritesNothing)
{
    DIAG_LOG_CONDITION record = Condition(2, 30);
    const DIAG_LOG_CONDITION before = record;
    TFormDiagnosticLogsDetail detail(nullptr, &Document, true, &record);
    EXPECT_EQ(detail.windowTitle(), QStringLiteral("View Change Diagnostic Log"));
    EXPECT_EQ(detail.ButtonOK->text(), QStringLiteral("&Close"));
    // The window is never shown, so isVisible would be false for its other widgets too; isHidden
    // tells that this button itself was hidden.
    EXPECT_TRUE(detail.ButtonCancel->isHidden());
    EXPECT_TRUE(detail.EditSepDelay->isReadOnly());
    EXPECT_FALSE(detail.ConditionPanel->AddButton->isEnabled());
    // A read-only edit refuses typing but still takes setText. The changed text therefore tests
    // that closing does not write 77 over the stored 30.
    detail.EditSepDelay->setText(QStringLiteral("77"));
    detail.resize(600, 320);
    EXPECT_TRUE(detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("diagnostic-log-view.png"))));
    detail.ButtonOK->click();
    EXPECT_EQ(detail.result(), QDialog::Accepted);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
}

TEST_F(DiagnosticLogWindows, OkWithNoConditionsClearsBothChannelsWithoutAsking)
{
    // Both channels carry a second value besides the ID, so the comparison with CHANX {} shows
    // that the whole entry is cleared and not just its ID.
    Section().Rpm = {kRpm, 3};
    Section().EngineHours = {kHours, 4};
    TFormDiagnosticLogs form(nullptr, &Document);
    form.ButtonOK->click(); // an unscripted question fails the test
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Section().Rpm, CHANX {});
    EXPECT_EQ(Section().EngineHours, CHANX {});
}

TEST_F(DiagnosticLogWindows, WithConditionsOkAsksForTheRpmInput)
{
    Fill(1);
    TFormDiagnosticLogs form(nullptr, &Document);
    kvrtest::ScriptedPrompts prompts;
    // Yes means the user wants to pick a channel: the form turns to the channels tab and stays
    // open.
    prompts.Then(IDYES);
    form.ButtonOK->click();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("There is no Input channel selected for the Engine RPM input.\nYou must select an Engine "
                             "RPM channel for diagnostic logging to work\n\nDo you want to select a channel now ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetChannels);
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The same question comes again, as no channel was chosen. No accepts the section without an
    // RPM input.
    prompts.Then(IDNO);
    form.ButtonOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(DiagnosticLogWindows, CancelAfterEditsAndARefusedChannelLimitLeaveTheDocumentEqual)
{
    Fill(2);
    GeneratedRpm();
    // The clone covers the whole document, while the bytes cover only the section; the second form
    // needs both checks.
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    const std::vector<std::uint8_t> before = SectionBytes();
    {
        TFormDiagnosticLogs form(nullptr, &Document);
        form.CheckBoxEngHrs->click();
        form.SelectRow(1);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        form.ButtonRemove->click();
        form.ButtonCancel->click();
        EXPECT_TRUE(Document.IsEqual(*saved));
        EXPECT_EQ(Document.GetIdentLevel(), 0);
    }
    TFormDiagnosticLogs form(nullptr, &Document);
    form.SelectRow(0);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form.ButtonRemove->click();
    // Switched on only after the removal, so that OK is the step that meets the channel limit.
    Document.SetOverloaded(true);
    prompts.Then(IDNO); // the overloaded list generates no RPM channel
    prompts.Then(IDOK);
    form.ButtonOK->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                                  "You should clear some channels and try again."));
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Checked while the form is still open: a refused OK must itself leave the old section in the
    // document, not rely on Cancel to bring it back.
    EXPECT_TRUE(SectionBytes() == before);
    // The limit has to be lifted again before the document is compared with the clone.
    Document.SetOverloaded(false);
    form.ButtonCancel->click();
    EXPECT_TRUE(Document.IsEqual(*saved));
}

TEST(DiagnosticLogRates, Entry10NamesItsThreeRates)
{
    // The second argument picks one of the three rates held in a single table entry, counted from
    // 0.
    EXPECT_EQ(GetRateText(LOG_RATE_NAMES[10], 0), "25 times/second");
    EXPECT_EQ(GetRateText(LOG_RATE_NAMES[10], 1), "2.5 times/second");
    EXPECT_EQ(GetRateText(LOG_RATE_NAMES[10], 2), "once/4 seconds");
    EXPECT_EQ(GetRateText(LOG_RATE_NAMES[15], 2), "40 times/second");
}

} // namespace
