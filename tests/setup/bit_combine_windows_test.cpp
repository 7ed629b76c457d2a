/*
 * Tests the bit combine list window and its detail window against the block in a document's image.
 * Fill writes records to the image, the form works on its own copy reached by form.Block(), and OK
 * carries that copy back to the image read by Block(). DialogSteps takes the place of the nested
 * detail window and has to be in place before the click that opens it; ScriptedPrompts answers the
 * questions. While the list window is open the document is at ident level 1, where added and
 * removed outputs are noted, and closing brings it back to 0.
 */
#include "setup/bitcombine/bit_combine_detail.h"
#include "setup/bitcombine/form_bit_combine.h"

#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/channels/kvr_channel_services.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "foundation/grid_helpers.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/channels/channel_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/setup/table_windows_support.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// 5 Water Temp and 6 Engine Speed as inputs; 7500 to 7515 as outputs.
class BitCombineWindows : public ::testing::Test {
protected:
    BitCombineWindows()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        list.AddChannel(chantest::Entry(5, "Water Temp"));
        list.AddChannel(chantest::Entry(6, "Engine Speed"));
        // Output 7500 + i is named Combine i + 1, so 7501 shows as "Combine 2" in the lists.
        for (int i = 0; i < 16; ++i)
            list.AddChannel(chantest::Entry(static_cast<std::int16_t>(7500 + i), "Combine " + std::to_string(i + 1)));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    // Looks the block up in the document's image and returns a reference into it, so assigning
    // through Block() changes the document itself and not a copy.
    BIT_COMBINE_BLOCK& Block()
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetBitCombineSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<BIT_COMBINE_BLOCK*>(found);
    }

    std::vector<std::uint8_t> BlockBytes()
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Block());
        return std::vector<std::uint8_t>(bytes, bytes + sizeof(BIT_COMBINE_BLOCK));
    }

    // Records 0 to count - 1 with outputs 7500 upwards and input 5 on bit 0.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            BIT_COMBINE& record = Block().Records[i];
            record.Output.ID = static_cast<std::int16_t>(7500 + i);
            record.InputChannels[0].ID = 5;
            // Marks the record with its original index in a byte that the windows don't show, so a
            // test can see that the whole record has moved.
            record.Reserved[1] = static_cast<std::uint8_t>(0x40 + i);
        }
        // The count has to be set along with the records. Records beyond it are left as they are.
        Block().Count = static_cast<std::int16_t>(count);
    }

    static QStringList Column(const TFormBitCombine& form, int column)
    {
        QStringList texts;
        for (int row = 0; row < ListViewItemCount(form.ListViewBitCombine); ++row)
            texts << ListViewCellText(form.ListViewBitCombine, row, column);
        return texts;
    }

    // The order is Add, Edit, Remove, Remove All, Move Up, Move Down, and expected lists have to
    // keep to it.
    static std::vector<bool> Buttons(const TFormBitCombine& form)
    {
        return {form.ButtonAddBitCombine->isEnabled(), form.ButtonEditBitCombine->isEnabled(),
                form.ButtonRemoveBitCombine->isEnabled(), form.ButtonRemoveAll->isEnabled(),
                form.ButtonMoveUp->isEnabled(), form.ButtonMoveDown->isEnabled()};
    }

    static void Screenshot(QWidget& window, const QString& name)
    {
        // The window is never shown, so it needs to be given its size before the picture is taken.
        window.adjustSize();
        EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath(name)));
    }

    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    KvrChannelWindowsScope m_services;
    // Declared before Document, so it is destroyed after it. The document's filer is built on this
    // one and needs it for as long as it lives.
    CChannelListFiler m_defaults {nullptr};
    CDeviceConfigT<Dev_WFT> Document;
};

// Runs each nested window through the given step instead of showing it.
class DialogSteps : public IDialogSeam {
public:
    // Installing the new seam hands back the old one, which is kept for the destructor.
    explicit DialogSteps(std::function<int(QDialog&)> step) : m_previous(SetDialogSeam(this)), m_step(std::move(step)) {}
    // Puts the earlier seam back. Objects of this class therefore have to end in the reverse order
    // of their making, as they do in nested blocks.
    ~DialogSteps() override { SetDialogSeam(m_previous); }
    // What the step returns is taken as the outcome of the dialog, so a step that presses OK
    // should return the dialog's own result.
    int Exec(QDialog& dialog) override { return m_step(dialog); }

private:
    IDialogSeam* m_previous;
    std::function<int(QDialog&)> m_step;
};

using tabletest::PickWith;

TEST_F(BitCombineWindows, AnEmptyBlockShowsOneRowAndOnlyAdd)
{
    TFormBitCombine form(&Document, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Bit Combine"));
    EXPECT_EQ(form.HelpContext, 1003);
    EXPECT_EQ(Column(form, 0), QStringList {QString()});
    EXPECT_EQ(Column(form, 1), QStringList {QStringLiteral("No items configured")});
    EXPECT_EQ(form.LabelTableSpace->text(), QStringLiteral("16 bit combines available."));
    // Selects the row that says there are no items. It stands for no record, so Edit, Remove and
    // the moves have to stay off.
    ListViewSelectIndex(form.ListViewBitCombine, 0);
    EXPECT_EQ(Buttons(form), (std::vector<bool> {true, false, false, false, false, false}));
    EXPECT_EQ(Document.GetIdentLevel(), 1);
    Screenshot(form, QStringLiteral("bit-combine-empty.png"));
    form.ButtonCancel->click();
    // The level is given up by the click itself, as the form object still exists here.
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

TEST_F(BitCombineWindows, TheSummaryCountsTheRecordsAndSixteenDisableAdd)
{
    const struct {
        int count;
        const char* summary;
        bool add;
    } cases[] = {{1, "1 bit combine configured. 15 available.", true},
                 {3, "3 bit combines configured. 13 available.", true},
                 {16, "16 bit combines configured. 0 available.", false}};
    // Fill doesn't clear records beyond its count, so the cases go upwards and each one overwrites
    // what the last one left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Fill(c.count);
        TFormBitCombine form(&Document, nullptr);
        EXPECT_EQ(form.LabelTableSpace->text(), QLatin1String(c.summary));
        EXPECT_EQ(ListViewItemCount(form.ListViewBitCombine), c.count);
        EXPECT_EQ(ListViewCellText(form.ListViewBitCombine, c.count - 1, 0), QString::number(c.count));
        EXPECT_EQ(form.ButtonAddBitCombine->isEnabled(), c.add);
        if (c.count == 16)
            Screenshot(form, QStringLiteral("bit-combine-full.png"));
    }
}

TEST_F(BitCombineWindows, AddCancelledOrWithoutAnOutputChangesNothing)
{
    TFormBitCombine form(&Document, nullptr);
    // Two ways of ending without a new record: the detail window is cancelled, or OK is pressed
    // with no output chosen.
    for (int result : {int {QDialog::Rejected}, int {QDialog::Accepted}}) {
        DialogSteps steps([&](QDialog& dialog) {
            auto& detail = dynamic_cast<TFormBitCombineDetail&>(dialog);
            // The result is spelled out as an int because both return statements of the lambda
            // must have the same type.
            if (result == QDialog::Rejected)
                return int {QDialog::Rejected};
            detail.ButtonOK->click();
            return detail.result();
        });
        form.ButtonAddBitCombine->click();
        EXPECT_EQ(form.Block().Count, 0);
        EXPECT_EQ(Column(form, 1), QStringList {QStringLiteral("No items configured")});
        EXPECT_EQ(form.LabelTableSpace->text(), QStringLiteral("16 bit combines available."));
    }
}

TEST_F(BitCombineWindows, AddingWithAnOutputAppendsTheRecordAndOkWritesIt)
{
    Fill(1);
    TFormBitCombine form(&Document, nullptr);
    DialogSteps steps([&](QDialog& dialog) {
        auto& detail = dynamic_cast<TFormBitCombineDetail&>(dialog);
        // The output comes first, because the input grid and its buttons stay disabled until there
        // is one.
        PickWith(detail.ButtonSelectOutput, 7501);
        EXPECT_EQ(detail.EditOutputChannel->text(), QStringLiteral("Combine 2"));
        // Qt takes row, then column, while GetGridCell takes column, then row. Both lines mean row
        // 3, which stands for bit 2 and ends up in InputChannels[2].
        detail.StringGrid1->setCurrentCell(3, 1);
        PickWith(detail.ButtonSelectChannel, 7500); // the first record generates it
        EXPECT_EQ(GetGridCell(*detail.StringGrid1, 1, 3), QStringLiteral("Combine 1"));
        detail.ButtonOK->click();
        return detail.result();
    });
    form.ButtonAddBitCombine->click();
    EXPECT_EQ(form.Block().Count, 2);
    EXPECT_EQ(Column(form, 1), (QStringList {QStringLiteral("Combine 1"), QStringLiteral("Combine 2")}));
    EXPECT_EQ(ListViewSelectedIndex(form.ListViewBitCombine), 1);
    EXPECT_EQ(form.LabelTableSpace->text(), QStringLiteral("2 bit combines configured. 14 available."));
    ASSERT_EQ(Document.GetIdentLevel(), 1);
    EXPECT_TRUE(Document.GetAddedIdents(0).count(7501));
    EXPECT_EQ(Document.GetAddedIdents(0), IdentSet {7501}) << "inputs are not recorded";
    EXPECT_EQ(Block().Count, 1) << "nothing reaches the image before OK";
    form.ButtonOK->click();
    EXPECT_EQ(Block().Count, 2);
    EXPECT_EQ(Block().Records[1].Output.ID, 7501);
    EXPECT_EQ(Block().Records[1].InputChannels[2].ID, 7500);
    EXPECT_EQ(Document.GetIdentLevel(), 0) << "every level goes when the window closes";
}

TEST_F(BitCombineWindows, TheDetailShowsTheMasksAndWaitsForAnOutput)
{
    BIT_COMBINE record;
    // A zeroed record has no output, which is the state in which the inputs are locked.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    {
        TFormBitCombineDetail detail(&record, &Document, nullptr);
        EXPECT_EQ(detail.windowTitle(), QStringLiteral("Bit Combine Channel"));
        EXPECT_EQ(detail.HelpContext, 1007);
        // One heading row and one row for each of the 16 bits.
        ASSERT_EQ(detail.StringGrid1->rowCount(), 17);
        EXPECT_EQ(GetGridCell(*detail.StringGrid1, 0, 0), QStringLiteral("Bit Mask (HEX)"));
        EXPECT_EQ(GetGridCell(*detail.StringGrid1, 1, 0), QStringLiteral("Input Channel"));
        EXPECT_EQ(GetGridCell(*detail.StringGrid1, 0, 1), QStringLiteral("0001"));
        // Row r shows 1 shifted left by r - 1, in hexadecimal: row 5 gives 0010 and row 16 gives
        // 8000.
        EXPECT_EQ(GetGridCell(*detail.StringGrid1, 0, 5), QStringLiteral("0010"));
        EXPECT_EQ(GetGridCell(*detail.StringGrid1, 0, 16), QStringLiteral("8000"));
        EXPECT_FALSE(detail.StringGrid1->isEnabled());
        EXPECT_FALSE(detail.ButtonSelectChannel->isEnabled());
        EXPECT_FALSE(detail.ButtonClear->isEnabled());
        EXPECT_FALSE(detail.ButtonClearAll->isEnabled());
        EXPECT_TRUE(detail.ButtonSelectOutput->isEnabled());
    }
    record.Output.ID = 7500;
    record.InputChannels[2].ID = 5;
    // 99 is not in the channel list, so its row has to show a substitute text instead of staying
    // blank.
    record.InputChannels[4].ID = 99;
    TFormBitCombineDetail detail(&record, &Document, nullptr);
    EXPECT_TRUE(detail.StringGrid1->isEnabled());
    EXPECT_EQ(GetGridCell(*detail.StringGrid1, 1, 3), QStringLiteral("Water Temp"));
    EXPECT_EQ(GetGridCell(*detail.StringGrid1, 1, 5), QStringLiteral("Channel Not Found"));
    // Row 1 is bit 0, which has no input here. Clear follows the selected row, while Select is
    // available for any row once there is an output.
    detail.StringGrid1->setCurrentCell(1, 1);
    EXPECT_TRUE(detail.ButtonSelectChannel->isEnabled());
    EXPECT_FALSE(detail.ButtonClear->isEnabled()) << "no input on bit 0";
    detail.StringGrid1->setCurrentCell(3, 1);
    EXPECT_TRUE(detail.ButtonClear->isEnabled());
    EXPECT_TRUE(detail.ButtonClearAll->isEnabled());
    Screenshot(detail, QStringLiteral("bit-combine-detail.png"));
    detail.ButtonClear->click();
    EXPECT_EQ(GetGridCell(*detail.StringGrid1, 1, 3), QString());
    EXPECT_FALSE(detail.ButtonClear->isEnabled());
    EXPECT_EQ(record.InputChannels[2].ID, 5) << "the record changes on OK only";
    detail.ButtonClearAll->click();
    // OK copies the cleared inputs to the record. Clear All is limited to the inputs, so the
    // output is still 7500 afterwards.
    detail.ButtonOK->click();
    EXPECT_EQ(record.InputChannels[2].ID, 0);
    EXPECT_EQ(record.InputChannels[4].ID, 0);
    EXPECT_EQ(record.Output.ID, 7500);
}

TEST_F(BitCombineWindows, RemovingMovesTheLaterRecordsUpAndRemoveAllRecordsNoRemovals)
{
    Fill(4);
    TFormBitCombine form(&Document, nullptr);
    // Index 1 is the second row, which the question calls bit combine 2.
    ListViewSelectIndex(form.ListViewBitCombine, 1);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form.ButtonRemoveBitCombine->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove bit combine 2 ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Bit Combine"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(Column(form, 0), (QStringList {"1", "2", "3"}));
    EXPECT_EQ(Column(form, 1), (QStringList {"Combine 1", "Combine 3", "Combine 4"}));
    EXPECT_EQ(form.Block().Count, 3);
    const BIT_COMBINE zero {};
    // The last record has moved up from index 3, and the place it leaves has to be zero in all its
    // bytes, including the reserved ones.
    EXPECT_EQ(std::memcmp(&form.Block().Records[3], &zero, sizeof zero), 0);
    // Fill gave the record at index 2 the mark 0x40 + 2, so finding 0x42 at index 1 shows that its
    // reserved bytes came along.
    EXPECT_EQ(form.Block().Records[1].Reserved[1], 0x42) << "whole records move";
    EXPECT_TRUE(Document.GetRemovedIdents(0).count(7501));

    prompts.Then(IDYES);
    form.ButtonRemoveAll->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove all bit combines ?"));
    EXPECT_EQ(form.Block().Count, 0);
    EXPECT_EQ(Column(form, 1), QStringList {QStringLiteral("No items configured")});
    // 7501 is still there from the single removal before. The three outputs cleared by Remove All
    // are not added to it.
    EXPECT_EQ(Document.GetRemovedIdents(0), IdentSet {7501}) << "Remove All records none";
}

TEST_F(BitCombineWindows, MovesAreDisabledAtTheEndsAndKeepTheMovedRecordSelected)
{
    Fill(3);
    TFormBitCombine form(&Document, nullptr);
    ListViewSelectIndex(form.ListViewBitCombine, 0);
    EXPECT_FALSE(form.ButtonMoveUp->isEnabled());
    EXPECT_TRUE(form.ButtonMoveDown->isEnabled());
    form.ButtonMoveDown->click();
    EXPECT_EQ(Column(form, 1), (QStringList {"Combine 2", "Combine 1", "Combine 3"}));
    EXPECT_EQ(ListViewSelectedIndex(form.ListViewBitCombine), 1);
    // The selection is now on row 1, so the last row is chosen anew to test the other end.
    ListViewSelectIndex(form.ListViewBitCombine, 2);
    EXPECT_FALSE(form.ButtonMoveDown->isEnabled());
    form.ButtonMoveUp->click();
    // Combine 3 goes from row 2 to row 1 and pushes Combine 1 down, and the selection goes with
    // it.
    EXPECT_EQ(Column(form, 1), (QStringList {"Combine 2", "Combine 3", "Combine 1"}));
    EXPECT_EQ(ListViewSelectedIndex(form.ListViewBitCombine), 1);
}

TEST_F(BitCombineWindows, OkCarriesTheReservedBytesAndCancelWritesNothing)
{
    Fill(2);
    // Multiples of 7 cut to a byte: index 37 gives 259, stored as 3. Neighbouring bytes differ, so
    // a shift would show.
    for (std::size_t i = 0; i < sizeof Block().Reserved; ++i)
        Block().Reserved[i] = static_cast<std::uint8_t>(i * 7);
    // The X word has no field in the windows, so an edit could lose it without anyone seeing.
    Block().Records[1].Output.X = 0x1234;
    const std::vector<std::uint8_t> before = BlockBytes();
    {
        TFormBitCombine form(&Document, nullptr);
        ListViewSelectIndex(form.ListViewBitCombine, 0);
        // Opens the detail window and presses OK with nothing changed, so the block written back
        // has to match byte for byte.
        DialogSteps steps([](QDialog& dialog) {
            auto& detail = dynamic_cast<TFormBitCombineDetail&>(dialog);
            detail.ButtonOK->click();
            return detail.result();
        });
        form.ButtonEditBitCombine->click();
        form.ButtonOK->click();
    }
    EXPECT_EQ(BlockBytes(), before);
    {
        TFormBitCombine form(&Document, nullptr);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        // Empties the window's copy, so the Cancel that follows has something to throw away.
        form.ButtonRemoveAll->click();
        form.ButtonCancel->click();
    }
    EXPECT_EQ(BlockBytes(), before);
}

TEST_F(BitCombineWindows, DamagedCountsAndBlocksOpenAndCloseSafely)
{
    for (std::int16_t count : {std::int16_t {200}, std::int16_t {-3}}) {
        SCOPED_TRACE(count);
        // Filled anew in each pass, since the pass before removed a record and wrote the result
        // with OK. The count is set afterwards, because Fill sets it too.
        Fill(16);
        Block().Count = count;
        TFormBitCombine form(&Document, nullptr);
        EXPECT_LE(ListViewItemCount(form.ListViewBitCombine), 16);
        // Takes the last row, whatever number of rows the form has made of the damaged count.
        ListViewSelectIndex(form.ListViewBitCombine, ListViewItemCount(form.ListViewBitCombine) - 1);
        form.ButtonMoveDown->click();
        kvrtest::ScriptedPrompts prompts;
        // With the negative count no question is expected, so no answer is queued; with 200 the
        // removal does ask.
        if (count > 0)
            prompts.Then(IDYES);
        form.ButtonRemoveBitCombine->click();
        form.ButtonOK->click();
    }
    // The count now reads -1 and the records are full of 0xFF bytes. The form has to show the
    // empty list rather than rows made from them.
    std::memset(static_cast<void*>(&Block()), 0xFF, sizeof(BIT_COMBINE_BLOCK));
    {
        TFormBitCombine form(&Document, nullptr);
        EXPECT_EQ(Column(form, 1), QStringList {QStringLiteral("No items configured")});
        form.ButtonOK->click();
    }
    // Opens once more on the block that OK has just written, selects the placeholder row and
    // cancels, after which no ident level may be left open.
    TFormBitCombine form(&Document, nullptr);
    ListViewSelectIndex(form.ListViewBitCombine, 0);
    form.ButtonCancel->click();
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

} // namespace
