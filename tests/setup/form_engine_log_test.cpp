/*
 * Tests the engine log window on a document with a small channel list, comparing what the form
 * shows, what it asks and what it leaves in the section. Arrays in the form and in the section are
 * indexed from 0, while the texts count the logs from 1. A log counts as enabled when it has an
 * RPM channel, and that channel should be generated by something, which Generate() arranges by
 * making it the output of a timer. Edits stay in the form's own copy until an OK is accepted.
 */
#include "setup/enginelog/form_engine_log.h"

#include "app/channels/kvr_channel_services.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_helper.h"
#include "platform/exception.h"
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
constexpr std::int16_t kCompared = 5;
// The first of four consecutive channels: the default hours output of the log at index i is
// kHours1 + i.
constexpr std::int16_t kHours1 = TFormEngineLog::kFirstHoursChannel;

// The forms are locals of the tests, so the document and the channel list declared here outlive
// them.
class EngineLogWindow : public ::testing::Test {
protected:
    EngineLogWindow()
    {
        // The channels go into the default list first; the document's own filer then gets them
        // from this parent.
        ChannelList& list = *m_defaults.GetChannelList();
        list.AddChannel(chantest::Entry(1, "Channel One"));
        list.AddChannel(chantest::Entry(kCompared, "Water Temp"));
        list.AddChannel(chantest::Entry(kRpm, "Engine RPM"));
        for (int i = 0; i < 4; ++i)
            list.AddChannel(chantest::Entry(static_cast<std::int16_t>(kHours1 + i), "Engine Hours " + std::to_string(i + 1)));
        // The new filer has to be in place before the reset, because ResetToParent() is called on
        // whichever filer the document holds at that moment.
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    ENGINE_LOG_SECTION& Section()
    {
        // Only the address leaves the Edit callback. Callers may write through the returned
        // reference to seed the section, and they call Section() again to see what OK has stored.
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetEngineLogSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<ENGINE_LOG_SECTION*>(found);
    }

    std::vector<std::uint8_t> SectionBytes()
    {
        // Returns a copy of the whole struct, reserved bytes included, which can be compared after
        // the document has changed.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Section());
        return {bytes, bytes + sizeof(ENGINE_LOG_SECTION)};
    }

    static COMPARISON Comparison()
    {
        // A condition with a listed channel, so there is something to keep in an enabled log and
        // something to clear in a disabled one.
        COMPARISON c = NewComparison();
        c.Channel = kCompared;
        c.Operator = COMPARE_TRUE;
        return c;
    }

    // A timer whose output is the channel, so that a function generates it.
    void Generate(std::int16_t id, int slot = 0)
    {
        // The whole timer section is read, changed in one slot and written back, so timers made by
        // earlier calls survive.
        TIMERS_SECTION timers = timer_section::Read(&Document);
        timers.Timers[slot].Output = id;
        timers.Timers[slot].MillisecondsPerCount = 1;
        // The count only grows: slot 1 after slot 0 gives 2, and using slot 0 again would leave it
        // at 2.
        timers.Count = static_cast<std::int16_t>(std::max<int>(timers.Count, slot + 1));
        ASSERT_TRUE(timer_section::Write(&Document, timers));
    }

    // Engine log 1 enabled over a generated RPM channel, in saved form.
    void SavedLog()
    {
        // Without a generated RPM channel, OK would stop to ask about it.
        Generate(kRpm);
        ENGINE_LOG_SECTION& s = Section();
        s.Logs[0].Conditions[0] = Comparison();
        s.Logs[0].Count = 1;
        // This byte and the two reserved ones below are markers that show whether OK rewrites
        // parts of the section the window doesn't display.
        s.Logs[0].Reserved[1] = 0x31;
        s.Rpm[0] = {kRpm, 0x1234};
        s.Hours[0] = {kHours1, 0x0042};
        s.Reserved1[0] = 0x77;
        s.Reserved2[19] = 0x99;
    }

    // Turns on the filers' quiet mode and drops their messages. It is the first member, so this is
    // done before the filers below are built.
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    KvrChannelWindowsScope m_windows;
    // Declared before the document, and so destroyed after it, because the document's filer has
    // this one as its parent.
    CChannelListFiler m_defaults {nullptr};
    setuptest::OverloadedDocument Document;
};

// Opening the window and pressing OK with nothing changed must not alter a byte, neither in the
// references nor in the conditions nor in the reserved parts.
TEST_F(EngineLogWindow, OkWithoutEditsKeepsASavedSectionByteForByte)
{
    SavedLog();
    // Checked first, so that a failure of the timer setup is not mistaken for a fault of the
    // window.
    ASSERT_TRUE(Document.GetHelper()->IsChannelAvailable(kRpm));
    // Saved form: the channel count check has put the channel indices in.
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    // Taken only after the count check, which writes to the section itself; an earlier snapshot
    // would differ for reasons that have nothing to do with the form.
    const std::vector<std::uint8_t> before = SectionBytes();
    TFormEngineLog form(nullptr, &Document);
    EXPECT_TRUE(form.CheckBoxRPM[0]->isChecked());
    EXPECT_TRUE(form.CheckBoxCalc[0]->isChecked());
    EXPECT_EQ(form.EditRPM[0]->text(), QStringLiteral("Engine RPM"));
    EXPECT_EQ(form.EditHrs[0]->text(), QStringLiteral("Engine Hours 1"));
    EXPECT_FALSE(form.CheckBoxCalc[1]->isEnabled()) << "engine log 2 is disabled";
    EXPECT_FALSE(form.SelectRPMChan[1]->isEnabled());
    form.resize(640, 520);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("engine-log-setup.png"))));
    form.ButtonOk->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(SectionBytes() == before);
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

// A log without an RPM channel would still count as disabled, so ticking its box has to put some
// channel in at once. Unticking takes it out again.
TEST_F(EngineLogWindow, EnablingAnEmptyLogPutsChannel1InTheRpmField)
{
    TFormEngineLog form(nullptr, &Document);
    EXPECT_FALSE(form.EditRPM[2]->isEnabled());
    form.CheckBoxRPM[2]->click();
    EXPECT_EQ(form.Section().Rpm[2].ID, 1);
    EXPECT_EQ(form.EditRPM[2]->text(), QStringLiteral("Channel One"));
    EXPECT_TRUE(form.EditRPM[2]->isEnabled());
    EXPECT_TRUE(form.CheckBoxCalc[2]->isEnabled());
    EXPECT_FALSE(form.EditHrs[2]->isEnabled()) << "engine hours stays off";
    form.CheckBoxRPM[2]->click();
    EXPECT_EQ(form.Section().Rpm[2].ID, 0);
    form.ButtonCancel->click();
}

// Covers both ways of being disabled: index 0 is switched off in the window, and index 1 has hours
// and a condition but never had an RPM channel.
TEST_F(EngineLogWindow, ADisabledLogIsSavedWithoutChannelsOrConditions)
{
    SavedLog();
    ENGINE_LOG_SECTION& s = Section();
    s.Logs[1].Conditions[0] = Comparison();
    s.Logs[1].Count = 1;
    s.Hours[1] = {static_cast<std::int16_t>(kHours1 + 1), 7};
    TFormEngineLog form(nullptr, &Document);
    EXPECT_FALSE(form.CheckBoxRPM[1]->isChecked());
    EXPECT_TRUE(form.CheckBoxCalc[1]->isChecked()) << "the stored output is shown";
    form.CheckBoxRPM[0]->click(); // disable engine log 1 too
    form.ButtonOk->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    for (int i : {0, 1}) {
        // Compared with an empty reference, so the X word has to be cleared along with the ID.
        EXPECT_EQ(Section().Rpm[i], CHANX {}) << i;
        EXPECT_EQ(Section().Hours[i], CHANX {}) << i;
        EXPECT_EQ(Section().Logs[i].Count, 0) << i;
        EXPECT_EQ(Section().Logs[i].Conditions[0].Channel, 0) << i;
    }
    // Clearing a log stops at its settings: the reserved bytes inside it and in the section
    // remain.
    EXPECT_EQ(Section().Logs[0].Reserved[1], 0x31);
    EXPECT_EQ(Section().Reserved1[0], 0x77);
}

// The hours output follows the same rule as other defaults: a channel generated elsewhere is
// reported and not taken.
TEST_F(EngineLogWindow, AnEngineHoursDefaultGeneratedElsewhereWarnsAndStaysEmpty)
{
    // Two different slots, or the second timer would replace the first and the RPM channel would
    // no longer be generated.
    Generate(kRpm, 0);
    Generate(kHours1, 1);
    // Enables the log before the form is opened, as the hours box is disabled for a log without an
    // RPM channel.
    Section().Rpm[0].ID = kRpm;
    TFormEngineLog form(nullptr, &Document);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.CheckBoxCalc[0]->click();
    EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral(
        "The default channel for the Engine Hours 1 Output is \"Engine Hours 1\".\nThis channel is already being "
        "generated")))
        << prompts.Last().Text.toStdString();
    EXPECT_TRUE(prompts.Last().Text.endsWith(
        QStringLiteral("\n\nYou will need to manually select a different channel for this Output.")));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Engine Log Setup"));
    // The output remains empty, but its edit is enabled so that another channel can be selected.
    EXPECT_EQ(form.Section().Hours[0].ID, 0);
    EXPECT_EQ(form.EditHrs[0]->text(), QString());
    EXPECT_TRUE(form.EditHrs[0]->isEnabled());

    // OK asks for the missing output; Yes keeps the window open on its button.
    prompts.Then(IDYES);
    form.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("There is no Output channel selected for the Engine Log 1 Engine "
                                                  "Hours channel.\n\nDo you want to select a channel now ?"));
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet[0]);
    form.ButtonCancel->click();
}

// An input that nothing generates is questioned, not forbidden: Yes returns to the page of that
// log, and No saves it as it is.
TEST_F(EngineLogWindow, TheRpmChecksAskAndNoAcceptsTheSetting)
{
    // Index 3 is Engine Log 4 in the text. The channel is in the list, so it has a name, but no
    // timer was made for it.
    Section().Rpm[3].ID = kRpm; // not generated by anything
    TFormEngineLog form(nullptr, &Document);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The Input channel for Engine Log 4 Engine RPM channel is not being "
                                                  "generated.\n\nDo you want to change your selection now ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet[3]);
    EXPECT_NE(form.result(), QDialog::Accepted);
    prompts.Then(IDNO);
    form.ButtonOk->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Section().Rpm[3].ID, kRpm);
}

// The channel limit is checked as part of OK, so a refusal has to undo whatever had been written
// by then.
TEST_F(EngineLogWindow, CancelAfterEditsAndARefusedChannelLimitLeaveTheDocumentEqual)
{
    SavedLog();
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    const std::vector<std::uint8_t> before = SectionBytes();
    {
        TFormEngineLog form(nullptr, &Document);
        form.CheckBoxRPM[1]->click();
        form.CheckBoxRPM[0]->click();
        form.ButtonCancel->click();
        EXPECT_TRUE(Document.IsEqual(*saved));
        EXPECT_EQ(Document.GetIdentLevel(), 0);
    }
    TFormEngineLog form(nullptr, &Document);
    form.CheckBoxRPM[0]->click();
    // Switched on after the edit, so the limit is met by OK and not by opening the form.
    Document.SetOverloaded(true);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                                  "You should clear some channels and try again."));
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Compared while the window is still open, which shows that the refusal itself restores the
    // section and doesn't leave that to Cancel.
    EXPECT_TRUE(SectionBytes() == before);
    Document.SetOverloaded(false);
    form.ButtonCancel->click();
    EXPECT_TRUE(Document.IsEqual(*saved));
}

// A control is mapped to the index of its log. One that belongs to no log is a programming error
// and raises an exception instead of giving some default index.
TEST_F(EngineLogWindow, AControlOfNoEngineLogRaisesWithItsSourcePosition)
{
    TFormEngineLog form(nullptr, &Document);
    EXPECT_EQ(form.LogOf(form.EditHrs[2]), 2);
    try {
        form.LogOf(form.ButtonOk);
        // Reached only when the call above did not throw.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unrecognised TObject*\nFile:"))) << e.what();
        // The file named is this test, so the position reported is that of the caller and not of
        // the place where the exception is raised.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("form_engine_log_test.cpp, Line:"))) << e.what();
    }
    try {
        // Valid numbers are 0 to 3, which makes 4 the first one out of range.
        TFormEngineLog::CheckLogNumber(4);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Bad engine log number\nFile:"))) << e.what();
    }
    form.ButtonCancel->click();
}

} // namespace
