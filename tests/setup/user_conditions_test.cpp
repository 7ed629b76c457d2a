/*
 * Tests the user condition list form and its detail form on a document with one channel to compare
 * and fifty possible outputs. Slots are written straight into the document's section, then a form
 * is opened on it and its texts, working section and saved result are checked. Unlike a compacted
 * table, a condition keeps its slot number, so the tests look closely at gaps and at the count.
 * Message boxes are answered from a queued script, and a nested dialog is caught by a replacement
 * for the dialog seam.
 */
#include "setup/userconditions/user_conditions.h"

#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "setup/conditions/condition_panels.h"
#include "tests/channels/channel_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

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

// 5 Water Temp as the compared channel; outputs 7400 to 7449 listed.
class UserConditionWindows : public ::testing::Test {
protected:
    // Output 7400 + i is named "Cond " and i + 1, one for each of the 50 slots, so slot index 36
    // has output 7436, shown as "Cond 37". The list is complete before the document's filer is
    // built on it.
    UserConditionWindows()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        list.AddChannel(chantest::Entry(5, "Water Temp"));
        for (int i = 0; i < 50; ++i)
            list.AddChannel(chantest::Entry(static_cast<std::int16_t>(7400 + i), "Cond " + std::to_string(i + 1)));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    // Returns a reference into the document's own image, found again on each call, so assigning
    // through it changes what a form will load.
    USER_CONDITIONS_SECTION& Section()
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetUserConditionSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<USER_CONDITIONS_SECTION*>(found);
    }

    // newRow goes into the comparison's NewRow field; the default 0 keeps it on the row of the one
    // before.
    static COMPARISON Comparison(std::int16_t newRow = 0)
    {
        COMPARISON c = NewComparison();
        c.Channel = 5;
        c.Operator = COMPARE_TRUE;
        c.NewRow = newRow;
        return c;
    }

    // A momentary slot with one comparison, in saved form.
    static USER_CONDITION_SETUP Slot(int index)
    {
        // Zeroing sets the SetReset word to 0, which is how a momentary condition is saved, and
        // gives padding a known value for the byte comparisons.
        USER_CONDITION_SETUP slot;
        std::memset(static_cast<void*>(&slot), 0, sizeof slot);
        slot.Comparisons[0] = Comparison();
        slot.Count = 1;
        slot.Output = static_cast<std::int16_t>(7400 + index);
        // A marker in a reserved byte, checked after a save to show that the detail form keeps it.
        slot.Reserved2[0] = 0x11;
        return slot;
    }

    // Column first, then row, the reverse of the QTableWidget call. A missing item counts as an
    // empty text.
    static QString Cell(const QTableWidget* grid, int column, int row)
    {
        const QTableWidgetItem* item = grid->item(row, column);
        return item != nullptr ? item->text() : QString();
    }

    // Being the first member, this silences the filers before the two members below are
    // constructed.
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    // Declared before Document so that it outlives the document's filer, which is given a pointer
    // to it.
    CChannelListFiler m_defaults {nullptr};
    CDeviceConfigT<Dev_WFT> Document;
};

// Takes the place of the dialog seam while it exists and hands each dialog to a function instead
// of running it modally. The constructor keeps the previous seam and the destructor puts it back,
// so nested instances must end in reverse order, as local variables do.
class DialogSteps : public IDialogSeam {
public:
    explicit DialogSteps(std::function<int(QDialog&)> step) : m_previous(SetDialogSeam(this)), m_step(std::move(step)) {}
    ~DialogSteps() override { SetDialogSeam(m_previous); }
    // What the step returns is what the calling form sees as the dialog's result.
    int Exec(QDialog& dialog) override { return m_step(dialog); }

private:
    IDialogSeam* m_previous;
    std::function<int(QDialog&)> m_step;
};

TEST_F(UserConditionWindows, FiftyNumberedRowsAndTheSummaryOfAnEmptySection)
{
    TFormUserConditions form(&Document, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("User Conditions Setup"));
    // A header row plus 50 slots, so grid row n shows slot index n - 1.
    ASSERT_EQ(form.StringGridConditions->rowCount(), 51);
    EXPECT_EQ(Cell(form.StringGridConditions, 0, 0), QStringLiteral("Number"));
    EXPECT_EQ(Cell(form.StringGridConditions, 1, 0), QStringLiteral("Output Channel"));
    for (int row = 1; row <= 50; ++row)
        EXPECT_EQ(Cell(form.StringGridConditions, 0, row), QString::number(row));
    EXPECT_EQ(Cell(form.StringGridConditions, 1, 1), QString());
    EXPECT_EQ(form.SummaryLabel->text(), QStringLiteral("50 conditions available. "));
}

TEST_F(UserConditionWindows, Slot37AloneSavesCount37AndOkWithoutEditsKeepsTheBytes)
{
    // One used slot at index 36 gives a saved count of 37, one past the last used index. The
    // summary counts used slots instead, hence 1 configured and 49 available.
    Section().Slots[36] = Slot(36);
    Section().Count = 37;
    Section().Reserved[10] = 0x42;
    // Done before the bytes are copied, so any change made by the check itself is already in them.
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    std::vector<std::uint8_t> before(sizeof(USER_CONDITIONS_SECTION));
    std::memcpy(before.data(), &Section(), before.size());

    TFormUserConditions form(&Document, nullptr);
    EXPECT_EQ(form.SummaryLabel->text(), QStringLiteral("1 condition configured. 49 available. "));
    EXPECT_EQ(Cell(form.StringGridConditions, 1, 37), QStringLiteral("Cond 37"));
    form.adjustSize();
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("user-conditions-list.png"))));
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Section().Count, 37);
    const auto* after = reinterpret_cast<const std::uint8_t*>(&Section());
    // Stops at the first byte that differs and names its offset, which leads straight to the field
    // concerned.
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(before[i], after[i]) << "section byte " << i;
}

TEST_F(UserConditionWindows, ClearingSlot5Of50LeavesTheOthersInPlaceAndCancelKeepsTheDocument)
{
    for (int i = 0; i < 50; ++i)
        Section().Slots[i] = Slot(i);
    Section().Count = 50;
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();

    TFormUserConditions form(&Document, nullptr);
    EXPECT_EQ(form.SummaryLabel->text(), QStringLiteral("50 conditions configured. 0 available. "));
    kvrtest::ScriptedPrompts prompts;
    // SelectSlot takes an index from 0, so 4 is the slot the message calls user condition 5.
    form.SelectSlot(4);
    prompts.Then(IDYES);
    form.ButtonClear->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove all settings for user condition 5 ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(form.Section().Slots[4].Output, 0);
    // Later slots must not move down to fill the gap: slot index 5 still has output 7405 after
    // index 4 is cleared.
    for (int i = 5; i < 50; ++i)
        EXPECT_EQ(form.Section().Slots[i].Output, 7400 + i);
    EXPECT_EQ(form.SummaryLabel->text(), QStringLiteral("49 conditions configured. 1 available. "));
    form.ButtonCancel->click();
    // The clearing happened in the form's working section, so Cancel leaves the document equal to
    // the clone taken before.
    EXPECT_TRUE(Document.IsEqual(*saved));
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

TEST_F(UserConditionWindows, ActivateDeactivateStoresBothListsAndTheWord)
{
    USER_CONDITION_SETUP record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    // Five comparisons, with the one at index 3 starting a new row, so the round trip also has a
    // row break to keep.
    for (int i = 0; i < 5; ++i)
        record.Comparisons[i] = Comparison(i == 3 ? 1 : 0);
    record.Count = 5;
    // The value is above 32767, so it needs a cast to fit the signed field, where it reads as
    // -32765. The check after the save casts back to unsigned for the same reason.
    record.SetReset = static_cast<std::int16_t>(0x8003);
    record.Output = 7400;
    {
        TFormUserConditionDetail detail(&record, nullptr, &Document);
        // A word other than 0 opens the detail in set/reset mode with that panel shown and the
        // momentary one hidden.
        EXPECT_TRUE(detail.RadioButtonSetReset->isChecked());
        EXPECT_TRUE(detail.PanelMomentaryGroup->isHidden());
        EXPECT_FALSE(detail.PanelSetReset->isHidden());
        detail.adjustSize();
        EXPECT_TRUE(detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("user-condition-detail.png"))));
        detail.ButtonOkClick();
        ASSERT_EQ(detail.result(), QDialog::Accepted);
    }
    EXPECT_EQ(record.Count, 5);
    EXPECT_EQ(static_cast<std::uint16_t>(record.SetReset), 0x8003);

    // Saved as momentary: the word 0 and only the momentary list.
    TFormUserConditionDetail detail(&record, nullptr, &Document);
    // The momentary panel has its own list. The five saved comparisons were loaded for set/reset,
    // so this list is empty, OK is refused, and the record keeps its count of 5.
    detail.RadioButtonMomentary->click();
    EXPECT_FALSE(detail.PanelMomentaryGroup->isHidden());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    detail.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must define at least one condition to proceed."));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(detail.result(), QDialog::Rejected) << "the momentary list is empty";
    EXPECT_EQ(record.Count, 5);

    // A record saved as momentary shows the accepted case: the word stays 0, and the single
    // comparison and the reserved marker survive.
    USER_CONDITION_SETUP momentary = Slot(2);
    momentary.SetReset = 0;
    TFormUserConditionDetail other(&momentary, nullptr, &Document);
    EXPECT_TRUE(other.RadioButtonMomentary->isChecked());
    other.ButtonOkClick();
    EXPECT_EQ(other.result(), QDialog::Accepted);
    EXPECT_EQ(momentary.SetReset, 0);
    EXPECT_EQ(momentary.Count, 1);
    EXPECT_EQ(momentary.Reserved2[0], 0x11);
}

TEST_F(UserConditionWindows, ADetailWithoutAnOutputAsksForOne)
{
    // Everything but the output is valid, so the missing channel is the one reason OK can be
    // refused.
    USER_CONDITION_SETUP record = Slot(0);
    record.Output = 0;
    TFormUserConditionDetail detail(&record, nullptr, &Document);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    detail.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must select an output channel to proceed."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Change User Condition"));
    EXPECT_EQ(detail.result(), QDialog::Rejected);
}

TEST_F(UserConditionWindows, ChangeRefillsTheRowWhateverTheResult)
{
    TFormUserConditions form(&Document, nullptr);
    DialogSteps steps([&](QDialog& dialog) {
        // The cast to a reference throws std::bad_cast if Change opens any other kind of dialog,
        // so the test fails instead of going on with the wrong window.
        auto& detail = dynamic_cast<TFormUserConditionDetail&>(dialog);
        EXPECT_EQ(detail.windowTitle(), QStringLiteral("Change User Condition"));
        // Rejected without edits, so slot index 2 stays unused and the summary must still offer
        // all 50.
        detail.reject();
        return detail.result();
    });
    form.SelectSlot(2);
    form.ButtonChange->click();
    EXPECT_EQ(form.SummaryLabel->text(), QStringLiteral("50 conditions available. "));
    // The list form is still open and holds this one level. A detail that had not given up its own
    // would leave 2.
    EXPECT_EQ(Document.GetIdentLevel(), 1) << "the detail's level is gone";
}

} // namespace
