/*
 * Exercises the timer list form and the timer detail form on a document whose channel list holds
 * twenty timer outputs and two with other resolutions. Tests write timers straight into the
 * document's section, open a form on it, click, and then compare the form's working section, the
 * document's section or the single record. The list form edits its own copy until OK, so many
 * checks look at both sides. Message boxes take answers queued in advance, while the dialog about
 * a channel in use is a real window closed by a driver. The document can also be told to refuse a
 * save for having too many channels.
 */
#include "setup/timers/timers.h"

#include "app/channels/kvr_channel_services.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "setup/conditions/condition_panels.h"
#include "setup/userconditions/user_conditions_section.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/channels/channel_test_support.h"
#include "tests/setup/overloaded_document.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int16_t kCompared = 5;
constexpr std::int16_t kFirstTimer = 7200; // milliseconds
constexpr std::int16_t kTenths = 7250;     // seconds with one decimal
constexpr std::int16_t kFine = 7251;       // a tenth of a millisecond

class TimerWindows : public ::testing::Test {
protected:
    // The channels go into the defaults first. The document's filer is built on them afterwards
    // and reset to its parent once the list is complete.
    TimerWindows()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        list.AddChannel(chantest::Entry(kCompared, "Water Temp"));
        // Adds an output channel with a given resolution. The exponent is what matters to the
        // timer detail: it decides how many milliseconds one count stands for.
        const auto time = [&list](std::int16_t id, const std::string& name, std::int16_t unit, std::int16_t exponent) {
            CHANNEL_LIST_ENTRY entry = chantest::Entry(id, name);
            entry.DataType = 2;
            entry.Units = unit;
            entry.DecimalExponent = exponent;
            list.AddChannel(entry);
        };
        // IDs run from 7200 to 7219 and names from "Timer 1" to "Timer 20", so a name's number is
        // one more than the ID's offset: 7207 is "Timer 8". Twenty outputs are enough to fill the
        // table.
        for (int i = 0; i < 20; ++i)
            time(static_cast<std::int16_t>(kFirstTimer + i), "Timer " + std::to_string(i + 1), 1, -3);
        time(kTenths, "Tenths", 2, -1);
        time(kFine, "Fine", 1, -4);
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    // Looks the section up in the image on each call and returns a reference into it, so tests
    // seed the document by plain assignment.
    TIMERS_SECTION& Section()
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetTimerSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<TIMERS_SECTION*>(found);
    }

    // Returns a copy of the bytes, which stays as it was while a form rewrites the section.
    std::vector<std::uint8_t> SectionBytes()
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Section());
        return {bytes, bytes + sizeof(TIMERS_SECTION)};
    }

    static COMPARISON Comparison(std::int16_t channel = kCompared)
    {
        COMPARISON c = NewComparison();
        c.Channel = channel;
        c.Operator = COMPARE_TRUE;
        return c;
    }

    // A timer in use, in saved form.
    static TIMER_SETUP Timer(std::int16_t output)
    {
        // Zeroing first gives unset fields and padding known values, so whole records and sections
        // can be compared byte by byte.
        TIMER_SETUP timer;
        std::memset(static_cast<void*>(&timer), 0, sizeof timer);
        timer.Output = output;
        timer.Start[0] = Comparison();
        timer.StartCount = 1;
        timer.Stop[0] = Comparison();
        timer.StopCount = 1;
        // Matches the millisecond channels from 7200 on. Tests that use another output, or want to
        // see the value computed, overwrite it.
        timer.MillisecondsPerCount = 1;
        timer.Limit = 1000;
        // A marker in a reserved byte, to show that the detail form passes it through unchanged.
        timer.Reserved[3] = 0x44;
        return timer;
    }

    // Writes slots 0 to count - 1 and sets the count, but leaves later slots alone. A test that
    // fills several times has to zero the section in between.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            Section().Timers[i] = Timer(static_cast<std::int16_t>(kFirstTimer + i));
        Section().Count = static_cast<std::int16_t>(count);
    }

    // A user condition that reads the channel.
    void ReadBy(std::int16_t channel)
    {
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            // ASSERT_TRUE returns from the function it stands in, here the lambda, so on failure
            // the condition is not written but the test itself runs on.
            ASSERT_TRUE(GetUserConditionSettings(written, block));
            auto& conditions = *reinterpret_cast<USER_CONDITIONS_SECTION*>(block);
            conditions.Slots[0].Comparisons[0] = Comparison(channel);
            conditions.Slots[0].Count = 1;
            conditions.Slots[0].Output = kCompared;
            conditions.Count = 1;
        });
    }

    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    // Declared above Document, so it is set up before the document is built and stays until the
    // document has been destroyed.
    KvrChannelWindowsScope m_windows;
    CChannelListFiler m_defaults {nullptr};
    // Behaves as an ordinary document until SetOverloaded(true), which one test uses to force the
    // channel limit to refuse a save.
    setuptest::OverloadedDocument Document;
};

TEST_F(TimerWindows, UsedSlotsOpenCompactedAndASavedSectionSurvivesOk)
{
    // Slots 0, 3 and 7 are used, so the saved count is 8, one past the last used index. Opening
    // the form moves them to slots 0, 1 and 2 in the same order and brings its count to 3.
    Section().Timers[0] = Timer(kFirstTimer);
    Section().Timers[3] = Timer(kFirstTimer + 3);
    Section().Timers[7] = Timer(kFirstTimer + 7);
    Section().Count = 8;
    {
        // The inner scope ends this form before the second one opens. Its OK stores the compacted
        // section that the second half starts from.
        TFormTimers form(&Document, nullptr);
        EXPECT_EQ(form.Section().Count, 3);
        const std::int16_t outputs[] = {kFirstTimer, kFirstTimer + 3, kFirstTimer + 7};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(form.Section().Timers[i].Output, outputs[i]);
            EXPECT_EQ(ListViewCellText(form.ListViewTimers, i, 0), QString::number(i + 1));
        }
        // Row 2 holds the timer that came from slot 7, whose output 7207 is named "Timer 8". The
        // number in column 0 is the new position, not the old slot.
        EXPECT_EQ(ListViewCellText(form.ListViewTimers, 2, 1), QStringLiteral("Timer 8"));
        EXPECT_EQ(form.Section().Timers[3].Output, 0);
        EXPECT_EQ(form.Section().Timers[7].Output, 0);
        EXPECT_EQ(form.LabelTableSpace->text(), QStringLiteral("3 timers configured. 17 available."));
        form.ButtonOk->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Section().Count, 3);

    // With the section already compacted, OK has nothing to move. The marker in a reserved byte
    // checks that the unused part is written back too.
    Section().Reserved[1999] = 0x66;
    // Runs before the bytes are taken, so anything the check changes in the document is not
    // mistaken for an effect of the form.
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    const std::vector<std::uint8_t> before = SectionBytes();
    TFormTimers form(&Document, nullptr);
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(SectionBytes() == before);
    // An open form holds one level on the document. Zero means it was given up when the form
    // closed.
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

TEST_F(TimerWindows, SummaryAndButtonsFollowTheCount)
{
    // The summary has three wordings: nothing configured drops the first sentence, one timer is
    // singular, and the rest are plural. Add is disabled only in the full case of 20.
    const struct {
        int Timers;
        const char* Summary;
        bool Add;
    } cases[] = {
        {0, "20 timers available.", true},
        {1, "1 timer configured. 19 available.", true},
        {20, "20 timers configured. 0 available.", false},
    };
    for (const auto& c : cases) {
        // The document is shared by all cases, and Fill does not clear slots beyond its count, so
        // the section is wiped first.
        std::memset(static_cast<void*>(&Section()), 0, sizeof(TIMERS_SECTION));
        Fill(c.Timers);
        TFormTimers form(&Document, nullptr);
        EXPECT_EQ(form.LabelTableSpace->text(), QString::fromLatin1(c.Summary));
        EXPECT_EQ(form.ButtonAddTimer->isEnabled(), c.Add) << c.Timers;
        EXPECT_EQ(form.ButtonRemoveAll->isEnabled(), c.Timers > 0) << c.Timers;
        EXPECT_FALSE(form.ButtonEditTimer->isEnabled()) << "nothing selected";
        if (c.Timers == 20) {
            EXPECT_EQ(form.ButtonAddTimer->text(), QStringLiteral("A&dd..."));
            // The ends of the list: the first row cannot move up and the last, index 19, cannot
            // move down.
            form.SelectItem(0);
            EXPECT_FALSE(form.ButtonMoveUp->isEnabled());
            EXPECT_TRUE(form.ButtonMoveDown->isEnabled());
            form.SelectItem(19);
            EXPECT_TRUE(form.ButtonMoveUp->isEnabled());
            EXPECT_FALSE(form.ButtonMoveDown->isEnabled());
            form.resize(480, 420);
            EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("timers-list.png"))));
        }
        // Closes the form, and so ends its level on the document, before the next case rewrites
        // the section.
        form.ButtonCancel->click();
    }
}

TEST_F(TimerWindows, MillisecondsPerCountFollowTheOutputChannel)
{
    // The expected value follows from the channel's resolution: a count of 0.001 s is 1 ms and a
    // count of 0.1 s is 100 ms. A tenth of a millisecond is no whole number of milliseconds, so
    // that output is refused.
    const struct {
        std::int16_t Output;
        bool Accepted;
        std::uint16_t PerCount;
    } cases[] = {
        {kFirstTimer, true, 1},
        {kTenths, true, 100},
        {kFine, false, 0},
    };
    for (const auto& c : cases) {
        TIMER_SETUP record = Timer(c.Output);
        // Timer() stores 1, which would hide a missing calculation in the first case. Starting
        // from 0 means that a 1 or 100 must come from the detail form, and that a refusal leaves
        // 0.
        record.MillisecondsPerCount = 0;
        TFormTimerDetail detail(&record, nullptr, &Document);
        kvrtest::ScriptedPrompts prompts;
        if (!c.Accepted)
            prompts.Then(IDOK);
        detail.ButtonOkClick();
        EXPECT_EQ(detail.result() == QDialog::Accepted, c.Accepted) << c.Output;
        EXPECT_EQ(record.MillisecondsPerCount, c.PerCount) << c.Output;
        if (!c.Accepted) {
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("Channel data type is out of range for a timer.\n"
                                                          "You should choose a different channel to proceed."));
            EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
            // A refusal brings a fixed page to the front: the start/stop page for the output
            // channel, the settings page for a bad limit.
            EXPECT_EQ(detail.PageControl1->currentWidget(), detail.TabSheetStartStop);
        }
    }
}

TEST_F(TimerWindows, TheLimitMustBe1To32767)
{
    // Values on both sides of each bound. 32767 is the largest value a signed 16-bit limit can
    // hold, and a refused text leaves the 1000 already in the record.
    const struct {
        const char* Text;
        bool Accepted;
        std::int16_t Stored;
    } cases[] = {
        {"0", false, 1000},
        {"1", true, 1},
        {"32767", true, 32767},
        {"32768", false, 1000},
    };
    for (const auto& c : cases) {
        TIMER_SETUP record = Timer(kFirstTimer);
        TFormTimerDetail detail(&record, nullptr, &Document);
        EXPECT_EQ(detail.EditLimitValue->text(), QStringLiteral("1000 ms"));
        EXPECT_EQ(detail.LabelLimitValueUnits->text(), QStringLiteral("(ms)"));
        // The field is loaded with its unit, as "1000 ms", but bare digits are typed here. OK has
        // to accept either form, since saving without edits leaves the unit in the text.
        detail.EditLimitValue->setText(QString::fromLatin1(c.Text));
        kvrtest::ScriptedPrompts prompts;
        if (!c.Accepted)
            prompts.Then(IDOK);
        detail.ButtonOkClick();
        EXPECT_EQ(detail.result() == QDialog::Accepted, c.Accepted) << c.Text;
        EXPECT_EQ(record.Limit, c.Stored) << c.Text;
        if (!c.Accepted) {
            EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("limit value"))) << c.Text;
            EXPECT_EQ(detail.PageControl1->currentWidget(), detail.TabSheetSettings);
        }
    }
}

TEST_F(TimerWindows, OkWithoutEditsKeepsASavedTimerByteForByte)
{
    // The start value, its enable flag and the roll-over flag are set so that the settings page
    // has more than defaults to carry from the record to the controls and back.
    TIMER_SETUP record = Timer(kFirstTimer);
    record.StartEnabled = 1;
    record.StartValue = 250;
    record.RollOver = 1;
    const TIMER_SETUP before = record;
    TFormTimerDetail detail(&record, nullptr, &Document);
    detail.ButtonOkClick();
    ASSERT_EQ(detail.result(), QDialog::Accepted);
    // The comparison covers the whole record, including the reserved marker and the milliseconds
    // per count, which must come out as the 1 already stored.
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
}

TEST_F(TimerWindows, ADisabledStartSettingStores0)
{
    TIMER_SETUP record = Timer(kFirstTimer);
    record.StartEnabled = 1;
    record.StartValue = 500;
    record.StopEnabled = 1;
    record.StopValue = 700;
    TFormTimerDetail detail(&record, nullptr, &Document);
    EXPECT_TRUE(detail.EditStartSet->isEnabled());
    EXPECT_EQ(detail.EditStartSet->text(), QStringLiteral("500 ms"));
    // The box starts ticked from StartEnabled, so this click unticks it and disables the field
    // with its label.
    detail.CheckBoxEnableStartSet->click();
    EXPECT_FALSE(detail.EditStartSet->isEnabled());
    EXPECT_FALSE(detail.LabelStartSetValue->isEnabled());
    detail.RadioButtonCountDown->click();
    detail.resize(620, 520);
    // A grab shows the current page alone, so each page is brought to the front before its picture
    // is saved.
    detail.PageControl1->setCurrentWidget(detail.TabSheetSettings);
    EXPECT_TRUE(detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("timer-detail-settings.png"))));
    detail.PageControl1->setCurrentWidget(detail.TabSheetStartStop);
    EXPECT_TRUE(detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("timer-detail-start-stop.png"))));
    detail.ButtonOkClick();
    ASSERT_EQ(detail.result(), QDialog::Accepted);
    EXPECT_EQ(record.StartEnabled, 0);
    // The 500 is dropped along with its enable flag instead of being kept for later. The stop
    // value, whose box stays ticked, keeps its 700.
    EXPECT_EQ(record.StartValue, 0);
    EXPECT_EQ(record.StopValue, 700);
    EXPECT_EQ(record.Direction, 1);
    EXPECT_EQ(record.StartCount, 1);
    EXPECT_EQ(record.Reserved[3], 0x44);
}

TEST_F(TimerWindows, ANewTimerNeedsAnOutputChannel)
{
    // All zeros is an unused slot, and output 0 means no channel. Without an output there is no
    // unit either, so the limit field is disabled and the start value reads "0" with no suffix.
    TIMER_SETUP record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    TFormTimerDetail detail(&record, nullptr, &Document);
    EXPECT_FALSE(detail.EditLimitValue->isEnabled());
    EXPECT_EQ(detail.EditStartSet->text(), QStringLiteral("0"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    detail.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must select an output channel to proceed."));
    EXPECT_NE(detail.result(), QDialog::Accepted);
}

TEST_F(TimerWindows, RemoveAllChangesNothingWhenOneClearingIsDeclined)
{
    Fill(3);
    ReadBy(kFirstTimer + 1);
    // Confirms the setup before the form is used: if nothing read timer 2's channel, removing it
    // would raise no second question and the test would prove nothing.
    std::map<std::int16_t, std::string> users;
    Document.GetHelper()->GetChannelReference(kFirstTimer + 1, users);
    ASSERT_FALSE(users.empty()) << "the user condition reads timer 2";

    TFormTimers form(&Document, nullptr);
    // Taken by value, because form.Section() goes on showing the form's live working section.
    const TIMERS_SECTION before = form.Section();
    kvrtest::ScriptedPrompts prompts;
    // Answers the general "remove all" question. The question about the channel still in use is a
    // separate modal window, which the driver below closes.
    prompts.Then(IDYES);
    {
        kvrtest::ModalDialogDriver driver;
        // Rejecting the window declines the clearing of timer 2's output. The step is set up
        // before the click, since the click does not return while the window is open.
        driver.Then([](QWidget& window) { static_cast<QDialog&>(window).reject(); });
        form.ButtonRemoveAll->click();
    }
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove all timers ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON3);
    // All three timers must still be there, including 1 and 3, which nothing reads: one refusal
    // cancels the whole removal.
    EXPECT_EQ(std::memcmp(&form.Section(), &before, sizeof before), 0);
    EXPECT_EQ(ListViewItemCount(form.ListViewTimers), 3);

    prompts.Then(IDYES);
    {
        kvrtest::ModalDialogDriver driver;
        // The same path with the window answered yes, after which the form's table is empty.
        driver.Then([](QWidget& window) { static_cast<QDialog&>(window).done(IDYES); });
        form.ButtonRemoveAll->click();
    }
    EXPECT_EQ(form.Section().Count, 0);
    EXPECT_EQ(form.LabelTableSpace->text(), QStringLiteral("20 timers available."));
    EXPECT_FALSE(Document.GetHelper()->IsChannelAvailable(kFirstTimer)) << "the removals are recorded";
    form.ButtonCancel->click();
}

TEST_F(TimerWindows, CancelAfterEditsLeavesTheDocumentEqual)
{
    Fill(3);
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    TFormTimers form(&Document, nullptr);
    form.SelectItem(0);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form.ButtonRemoveTimer->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove the selected timer ?"));
    EXPECT_EQ(ListViewCellText(form.ListViewTimers, 0, 1), QStringLiteral("Timer 2"));
    // With timer 1 removed the rows are Timer 2 and Timer 3. Moving row 1 up puts Timer 3 first,
    // and the selection follows it to row 0.
    form.SelectItem(1);
    form.ButtonMoveUpClick();
    EXPECT_EQ(ListViewCellText(form.ListViewTimers, 0, 1), QStringLiteral("Timer 3"));
    EXPECT_EQ(ListViewSelectedIndex(form.ListViewTimers), 0);
    form.ButtonCancel->click();
    // The removal and the move were made in the form's working section, so cancelling leaves
    // nothing to undo in the saved timers.
    EXPECT_TRUE(Document.IsEqual(*saved));
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

// A close refused by the channel limit puts the image back as it was before
// OK, so a later Cancel leaves the document as it was.
TEST_F(TimerWindows, ARefusedChannelLimitPutsTheImageBack)
{
    Fill(3);
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    const std::vector<std::uint8_t> before = SectionBytes();
    TFormTimers form(&Document, nullptr);
    form.SelectItem(2);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form.ButtonRemoveTimer->click();
    // The form now has two timers while the document still has three, so a save that was not
    // rolled back would show in the bytes.
    ASSERT_EQ(form.Section().Count, 2);

    Document.SetOverloaded(true);
    prompts.Then(IDOK);
    form.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                                  "You should clear some channels and try again."));
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The image holds the three original timers again, although the form stays open with its two.
    EXPECT_TRUE(SectionBytes() == before);

    Document.SetOverloaded(false);
    form.ButtonCancel->click();
    EXPECT_TRUE(Document.IsEqual(*saved));
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

} // namespace
