/*
 * Drives the tell-tale list form and its detail form against a device document held in memory, and
 * checks what they show, what they ask and what they write back. The fixture fills a small channel
 * list, hands it to the document and gives direct access to the section, so a test seeds records
 * first, opens a form second and compares the section or record last. Message boxes are answered
 * from a script that has to be queued before the click that raises them. The closing test needs no
 * document and covers setting a check box without running its handlers.
 */
#include "setup/minmax/form_min_max_list.h"
#include "setup/minmax/telltales_detail.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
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
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// 5 Water Temp, 8 Lap Marker and the output 7320 Water Peak; no function
// makes any of them.
class TellTaleWindows : public ::testing::Test {
protected:
    // The default list is filled before the document's filer is built on it, and ResetToParent
    // comes last, when the three channels are already in the parent.
    TellTaleWindows()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        list.AddChannel(chantest::Entry(5, "Water Temp"));
        CHANNEL_LIST_ENTRY marker = chantest::Entry(8, "Lap Marker");
        marker.DataType = 19;
        list.AddChannel(marker);
        list.AddChannel(chantest::Entry(7320, "Water Peak"));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    // Finds the section in the document's image again on each call and returns a reference into
    // that image, so an assignment through it edits the document itself. Tests call it afresh for
    // each access instead of keeping the reference while a form may write the image.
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

    // The record is zeroed first so that fields and padding not set here have known bytes, which
    // the byte-by-byte section comparison depends on.
    static TELLTALE_ENTRY TellTale(std::int16_t input, std::int16_t output, std::int16_t type, std::int16_t reset)
    {
        TELLTALE_ENTRY entry;
        std::memset(static_cast<void*>(&entry), 0, sizeof entry);
        entry.Input.ID = input;
        entry.Output.ID = output;
        entry.Type = type;
        entry.ResetMode = reset;
        // Reset mode 2 is the one that needs a channel: TellTale(5, 7320, 2, 2) gets reset channel
        // 8, TellTale(5, 7320, 0, 1) gets 0.
        entry.ResetChannel = reset == 2 ? 8 : 0;
        // A marker in a reserved byte. It shows whether a form carries over bytes it has no
        // control for.
        entry.Reserved2[1] = 0x3C;
        return entry;
    }

    // Takes the column before the row, the reverse of QTableWidget::item. A cell that has no item
    // reads as an empty string, so a cleared row can be compared with QString().
    static QString Cell(const QTableWidget* grid, int column, int row)
    {
        const QTableWidgetItem* item = grid->item(row, column);
        return item != nullptr ? item->text() : QString();
    }

    // Installing the quiet mode from a member's constructor gets it in place before m_defaults and
    // Document are built, because members are initialised in the order they are declared.
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    // Must stay declared above Document: the document's filer is given a pointer to it, and
    // members are destroyed in reverse order, so the parent outlives the document.
    CChannelListFiler m_defaults {nullptr};
    CDeviceConfigT<Dev_WFT> Document;
};

TEST_F(TellTaleWindows, TheListShowsFortyTellTalesAndOkWithoutEditsKeepsTheSectionBytes)
{
    // The first and last slots are used, with empty ones between. The count is therefore one more
    // than the last used index (39 + 1 = 40), not the number of tell-tales in use.
    Section().TellTales[0] = TellTale(5, 7320, 2, 2);
    Section().TellTales[39] = TellTale(5, 0, 1, 0);
    Section().TellTaleCount = 40;
    Section().Entries[0].Input.ID = 5; // the running min/max part rides along
    Section().Count = 1;
    // Called before the snapshot, so whatever the check does to the document is already in the
    // bytes compared later.
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    // A copy is needed because Section() refers to live bytes; comparing the section with itself
    // after OK would prove nothing.
    std::vector<std::uint8_t> before(sizeof(MIN_MAX_SECTION));
    std::memcpy(before.data(), &Section(), before.size());

    TFormSetupTelltales form(nullptr, &Document);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tell-tales Setup"));
    EXPECT_EQ(form.HelpContext, 1076);
    const QTableWidget* grid = form.StringGrid;
    // One header row plus 40 tell-tales, so grid row n shows TellTales[n - 1]: row 40 below is the
    // record at index 39, whose type 1 reads "Max".
    ASSERT_EQ(grid->rowCount(), 41);
    EXPECT_EQ(Cell(grid, 1, 1), QStringLiteral("Water Temp"));
    EXPECT_EQ(Cell(grid, 2, 1), QStringLiteral("Water Peak"));
    EXPECT_EQ(Cell(grid, 3, 1), QStringLiteral("Average"));
    EXPECT_EQ(Cell(grid, 3, 40), QStringLiteral("Max"));
    form.adjustSize();
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("telltales-list.png"))));

    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto* after = reinterpret_cast<const std::uint8_t*>(&Section());
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(before[i], after[i]) << "section byte " << i;
}

TEST_F(TellTaleWindows, ClearingTheLastTellTaleLowersTheCountAndCancelKeepsTheDocument)
{
    // Indexes 2 and 6 are in use, so the count is 7. Once index 6 is cleared the last used index
    // is 2, and OK has to store 2 + 1 = 3.
    Section().TellTales[2] = TellTale(5, 0, 0, 0);
    Section().TellTales[6] = TellTale(5, 7320, 0, 1);
    Section().TellTaleCount = 7;
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    {
        // The first pass cancels and the second accepts the same edit. The inner scope destroys
        // this form and its prompt script before the second pair is created on the same document.
        TFormSetupTelltales form(nullptr, &Document);
        kvrtest::ScriptedPrompts prompts;
        // Grid row 7 is array index 6, the record the message calls entry 7.
        form.SelectRow(7);
        // The answer is queued first because the click raises the question and returns after it
        // has been answered.
        prompts.Then(IDYES);
        form.ButtonClear->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove all settings for entry 7 ?"));
        EXPECT_EQ(Cell(form.StringGrid, 1, 7), QString());
        form.ButtonCancel->click();
        EXPECT_TRUE(Document.IsEqual(*saved));
    }
    TFormSetupTelltales form(nullptr, &Document);
    kvrtest::ScriptedPrompts prompts;
    form.SelectRow(7);
    prompts.Then(IDYES);
    form.ButtonClear->click();
    form.ButtonOk->click();
    EXPECT_EQ(Section().TellTaleCount, 3);
    EXPECT_EQ(Section().TellTales[6].Output.ID, 0);
}

TEST_F(TellTaleWindows, TheDetailOpensWithoutRunningItsHandlers)
{
    TELLTALE_ENTRY record = TellTale(5, 7320, 2, 2);
    record.StartWithZero = 1;
    // The constructor fills the controls from the record. If that filling ran the click handlers,
    // they could change the working entry, so the test checks both the controls and Entry().
    TFormSetupTelltalesDetail detail(&record, nullptr, &Document);
    EXPECT_EQ(detail.windowTitle(), QStringLiteral("Change Tell-tale"));
    EXPECT_EQ(detail.HelpContext, 0);
    EXPECT_TRUE(detail.RadioButtonAverage->isChecked());
    EXPECT_TRUE(detail.OutPutCheckBox->isChecked());
    EXPECT_EQ(detail.EditOutput->text(), QStringLiteral("Water Peak"));
    EXPECT_TRUE(detail.RadioButtonOnChannelTrue->isChecked());
    EXPECT_TRUE(detail.EditResetChannel->isEnabled());
    EXPECT_EQ(detail.EditResetChannel->text(), QStringLiteral("Lap Marker"));
    EXPECT_TRUE(detail.StdCheckBoxChannelStart->isChecked());
    EXPECT_EQ(detail.Entry().ResetChannel, 8);
    detail.adjustSize();
    EXPECT_TRUE(detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("telltales-detail.png"))));

    // Reset mode 1 selects the lap button. The reset channel field is then disabled and empty,
    // unlike mode 2 above.
    TELLTALE_ENTRY lap = TellTale(5, 7320, 0, 1);
    TFormSetupTelltalesDetail other(&lap, nullptr, &Document);
    EXPECT_TRUE(other.RadioButtonResetOnLap->isChecked());
    EXPECT_FALSE(other.EditResetChannel->isEnabled());
    EXPECT_TRUE(other.EditResetChannel->text().isEmpty());
}

TEST_F(TellTaleWindows, UntickingTheOutputAfterResetOnChannelTrueClearsBothChannelsAndKeepsTheMode)
{
    TELLTALE_ENTRY record = TellTale(5, 7320, 1, 2);
    TFormSetupTelltalesDetail detail(&record, nullptr, &Document);
    detail.OutPutCheckBox->click();
    // Unticking the output also moves the reset choice to "no reset" and locks it there, which
    // empties and disables the reset channel field.
    EXPECT_TRUE(detail.RadioButtonNoReset->isChecked());
    EXPECT_FALSE(detail.RadioButtonNoReset->isEnabled());
    EXPECT_TRUE(detail.EditOutput->text().isEmpty());
    EXPECT_FALSE(detail.EditResetChannel->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    // No function makes channel 5, so OK asks whether to change the input selection. Answering no
    // lets the save go on.
    prompts.Then(IDNO);
    detail.ButtonOkClick();
    ASSERT_EQ(detail.result(), QDialog::Accepted);
    EXPECT_EQ(record.Output.ID, 0);
    EXPECT_EQ(record.ResetChannel, 0);
    // The stored mode stays 2 although the "no reset" button is checked: the untick clears both
    // channels but leaves the mode in the record.
    EXPECT_EQ(record.ResetMode, 2);
    EXPECT_EQ(record.Type, 1);
    EXPECT_EQ(record.Reserved2[1], 0x3C);
}

TEST_F(TellTaleWindows, OkAsksForEachMissingChannel)
{
    // The answers of a case are the prompts OK is expected to raise, in order, and the text is
    // that of the last one. A case with two answers passes the input question first.
    const struct {
        TELLTALE_ENTRY record;
        std::vector<int> answers;
        const char* text;
    } cases[] = {
        {TellTale(0, 0, 0, 0), {IDOK}, "You should select an input channel to proceed"},
        {TellTale(5, 0, 0, 0), {IDYES}, "The input channel is not being generated.\n\nDo you want to change your selection now ?"},
        {[] {
             // TellTale fills in channel 8 for mode 2, so it is cleared here to leave the reset
             // channel as the one thing missing.
             TELLTALE_ENTRY e = TellTale(5, 7320, 0, 2);
             e.ResetChannel = 0;
             return e;
         }(),
         {IDNO, IDOK},
         "You should select an reset channel to proceed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TELLTALE_ENTRY record = c.record;
        TFormSetupTelltalesDetail detail(&record, nullptr, &Document);
        kvrtest::ScriptedPrompts prompts;
        for (int answer : c.answers)
            prompts.Then(answer);
        detail.ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text, QString::fromLatin1(c.text));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Change Tell-tale"));
        // Rejected is 0, which is also what a QDialog reports before it is finished, so this shows
        // that OK did not accept.
        EXPECT_EQ(detail.result(), QDialog::Rejected);
    }

    // "Channel :" ticked with no output channel.
    TELLTALE_ENTRY record = TellTale(5, 0, 0, 0);
    TFormSetupTelltalesDetail detail(&record, nullptr, &Document);
    // The record has no output, so the box starts unticked and this click ticks it. OK then asks
    // about the input, answered no, and after that finds the output channel missing.
    detail.OutPutCheckBox->click();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO).Then(IDOK);
    detail.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You should select an output channel to proceed"));
}

// Both signals are counted because they differ: clicked comes from a click, while toggled also
// follows a plain setChecked. Without the suppression the two calls below would each raise the
// count through toggled.
TEST(SetCheckedNoClick, ChangesTheStateWithoutRunningHandlers)
{
    QCheckBox box;
    int calls = 0;
    QObject::connect(&box, &QCheckBox::clicked, [&] { ++calls; });
    QObject::connect(&box, &QCheckBox::toggled, [&] { ++calls; });
    SetCheckedNoClick(&box, true);
    EXPECT_TRUE(box.isChecked());
    SetCheckedNoClick(&box, false);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(calls, 0);
    // The box is unchecked at this point, so one click emits toggled and clicked, giving 2. It
    // also shows that the signals are not left blocked afterwards.
    box.click();
    EXPECT_EQ(calls, 2) << "a real click still runs both";
}

} // namespace
