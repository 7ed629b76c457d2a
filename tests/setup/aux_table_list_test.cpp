/*
 * Presses the list window's buttons in code and compares two copies of the table section:
 * form.Section(), which the window works on, and Section(), which belongs to the document. Records
 * are put in the document's copy before a form is built, because the form takes its working copy
 * from there when it opens. Edits stay in the working copy until OK writes them back, and Cancel
 * has to leave the document as it was. Editors and message boxes open inside a click, so their
 * answers are set up beforehand. Once the window has closed, the document's ident level has to be
 * 0 again.
 */
#include "setup/tables/form_aux_table.h"

#include "app/controls/clip_string_grid.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "foundation/grid_helpers.h"
#include "setup/tables/form_aux_table_2d.h"
#include "setup/tables/form_aux_table_3d.h"
#include "tests/setup/table_windows_support.h"
#include "tests/support/scripted_prompts.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tabletest;

class TablesList : public TableWindows {
protected:
    // A 2D table in the slot with output 7000 + n and input 5.
    void Put2D(int slot, std::int16_t output)
    {
        AUX_TABLE_2D& table = Section().Tables2D[slot];
        // Clearing the whole record first keeps fields of an earlier table in this slot from
        // showing up in the new one.
        table = AUX_TABLE_2D {};
        table.Output.ID = output;
        table.Axis.Input.ID = 5;
        table.Axis.Count = 1;
        table.Axis.Points[0] = 10;
        // The value carries the slot number, so a test can tell where a record came from after it
        // has moved.
        table.Values[0] = static_cast<std::int16_t>(slot);
    }
    void Put3D(int slot, std::int16_t output)
    {
        AUX_TABLE_3D& table = Section().Tables3D[slot];
        table = AUX_TABLE_3D {};
        table.Output.ID = output;
        table.XAxis.Input.ID = 5;
        table.YAxis.Input.ID = 8;
        table.XAxis.Count = 1;
        table.YAxis.Count = 1;
    }

    static QStringList Column(const TListView* list, int column)
    {
        QStringList texts;
        for (int row = 0; row < ListViewItemCount(list); ++row)
            texts << ListViewCellText(list, row, column);
        return texts;
    }

    // Finds a button by its object name. The name has to match the form's exactly, since findChild
    // gives null for an unknown name and the tests use the result at once.
    static QPushButton* Button(QWidget& form, const char* name)
    {
        return form.findChild<QPushButton*>(QLatin1String(name));
    }
    static TListView* List2D(QWidget& form)
    {
        return form.findChild<TListView*>(QStringLiteral("ListView2DTables"));
    }
    static TListView* List3D(QWidget& form)
    {
        return form.findChild<TListView*>(QStringLiteral("ListView3DTables"));
    }
    static QString Summary2D(QWidget& form)
    {
        return form.findChild<QLabel*>(QStringLiteral("LabelTableSpace2D"))->text();
    }

    std::vector<std::uint8_t> SectionBytes()
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Section());
        return std::vector<std::uint8_t>(bytes, bytes + sizeof(AUX_TABLES));
    }
};

TEST_F(TablesList, UsedSlotsArePackedAndTheCountsComputedFromThem)
{
    // The gaps between slots 0, 3 and 7 are the point here: packing has to bring 7003 from slot 3
    // to slot 1 and 7007 from slot 7 to slot 2.
    Put2D(0, 7000);
    Put2D(3, 7003);
    Put2D(7, 7007);
    Put3D(2, 7010);
    // Neither stored count fits the slots in use. The form has to arrive at 3 and 1 by looking at
    // the records, not by believing 9 and -4.
    Section().Count2D = 9;
    Section().Count3D = -4;
    // A different value per byte shows a shifted or cleared byte: index 195 holds 196, which is
    // looked for after OK.
    for (std::size_t i = 0; i < sizeof Section().Reserved; ++i)
        Section().Reserved[i] = static_cast<std::uint8_t>(i + 1);
    TFormAuxTable form(nullptr, &Document);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tables Setup"));
    EXPECT_EQ(form.HelpContext, 1025);
    EXPECT_EQ(form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentWidget(), form.TabSheet2D);
    EXPECT_EQ(Column(List2D(form), 0), (QStringList {"1", "2", "3"}));
    // Output 7000 + n is named Table Out n + 1, so 7003 reads "Table Out 4". The names follow the
    // outputs, while column 0 numbers the rows after packing.
    EXPECT_EQ(Column(List2D(form), 1), (QStringList {"Table Out 1", "Table Out 4", "Table Out 8"}));
    EXPECT_EQ(Summary2D(form), QStringLiteral("3 tables configured. 13 available."));
    EXPECT_EQ(form.Section().Count2D, 3);
    EXPECT_EQ(form.Section().Tables2D[2].Values[0], 7) << "the record moved whole";
    // The slot that a packed record leaves has to be emptied, or the table would be there twice.
    EXPECT_EQ(form.Section().Tables2D[7].Output.ID, 0);
    EXPECT_EQ(Column(List3D(form), 1), QStringList {"Table Out 11"});
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LabelTableSpace3D"))->text(),
              QStringLiteral("1 table configured. 15 available."));
    Screenshot(form, QStringLiteral("tables-list.png"));

    Button(form, "ButtonOk")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // From here the checks read the document's section, which has the packed records and computed
    // counts after OK.
    EXPECT_EQ(Section().Count2D, 3);
    EXPECT_EQ(Section().Count3D, 1);
    EXPECT_EQ(Section().Tables2D[1].Output.ID, 7003);
    EXPECT_EQ(Section().Reserved[195], 196) << "the carried bytes go back as they were";
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

TEST_F(TablesList, TheSummaryAndAddFollowTheCount)
{
    // The three wordings: with no table the configured part is left out, one table takes the
    // singular, and 16 tables use up the slots, which also turns Add off.
    const struct {
        int tables;
        const char* summary;
        bool add;
    } cases[] = {{0, "16 tables available.", true},
                 {1, "1 table configured. 15 available.", true},
                 {16, "16 tables configured. 0 available.", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tables);
        // Starts from an empty section, so that no table of the previous case is counted in this
        // one.
        Section() = AUX_TABLES {};
        for (int i = 0; i < c.tables; ++i)
            Put2D(i, static_cast<std::int16_t>(7000 + i));
        TFormAuxTable form(nullptr, &Document);
        EXPECT_EQ(Summary2D(form), QLatin1String(c.summary));
        EXPECT_EQ(Button(form, "ButtonAdd2D")->isEnabled(), c.add);
        EXPECT_EQ(Button(form, "ButtonRemoveAll2D")->isEnabled(), c.tables > 0);
        EXPECT_FALSE(Button(form, "ButtonEdit2D")->isEnabled()) << "nothing selected";
    }
}

TEST_F(TablesList, RemovingTheFirstMovesTheOthersUp)
{
    for (int i = 0; i < 3; ++i)
        Put2D(i, static_cast<std::int16_t>(7000 + i));
    TFormAuxTable form(nullptr, &Document);
    ListViewSelectIndex(List2D(form), 0);
    kvrtest::ScriptedPrompts prompts;
    // The answer has to be queued before the click, because the question comes up while click() is
    // still running.
    prompts.Then(IDYES);
    Button(form, "ButtonRemove2D")->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove the selected 2D table ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Tables Setup"));
    // MB_DEFBUTTON2 makes No the default answer, so pressing Enter by habit removes nothing.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    EXPECT_EQ(Column(List2D(form), 0), (QStringList {"1", "2"}));
    // Outputs 7001 and 7002 move to slots 0 and 1 and keep their names, while column 0 is numbered
    // from 1 again.
    EXPECT_EQ(Column(List2D(form), 1), (QStringList {"Table Out 2", "Table Out 3"}));
    EXPECT_EQ(form.Section().Count2D, 2);
    EXPECT_EQ(form.Section().Tables2D[2].Output.ID, 0);
    EXPECT_TRUE(Document.GetRemovedIdents(0).count(7000));
    EXPECT_EQ(Summary2D(form), QStringLiteral("2 tables configured. 14 available."));
}

TEST_F(TablesList, RemoveAllWithARefusedClearingRemovesNothing)
{
    for (int i = 0; i < 5; ++i)
        Put2D(i, static_cast<std::int16_t>(7000 + i));
    // A bit combine reads the third table's output.
    Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* block = nullptr;
        GetBitCombineSettings(written, block);
        // 7002 is the output that the loop above gave slot 2, so removing the 2D tables would
        // leave this input without its source.
        reinterpret_cast<BIT_COMBINE_BLOCK*>(block)->Records[0].InputChannels[3].ID = 7002;
        TFormAuxTable form(nullptr, &Document);
        // Copied after the form has been built, so the counts it computes on opening are already
        // in the copy and just the effect of the click is compared.
        const AUX_TABLES before = form.Section();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        kvrtest::ModalDialogDriver driver;
        // Two questions follow each other: the scripted prompt confirms the removal with Yes, then
        // the warning about the channel in use is a dialog of its own, closed here with No.
        driver.Then([](QWidget& warning) { static_cast<QDialog&>(warning).done(IDNO); });
        Button(form, "ButtonRemoveAll2D")->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove all 2D tables ?"));
        // Clearing is all or nothing. Although 7002 is the one output in use, the other four
        // tables have to stay too, and no removal may be noted.
        EXPECT_TRUE(SameBytes(form.Section(), before));
        EXPECT_EQ(ListViewItemCount(List2D(form)), 5);
        EXPECT_TRUE(Document.GetRemovedIdents(0).empty());
    });
}

TEST_F(TablesList, MovesAreDisabledAtTheEndsAndAnUnlistedOutputIsNamedSo)
{
    Put3D(0, 7010);
    // 999 is not in the channel list. The table still counts as used, gets a row with a substitute
    // name and can be moved like the others.
    Put3D(1, 999);
    Put3D(2, 7012);
    TFormAuxTable form(nullptr, &Document);
    EXPECT_EQ(Column(List3D(form), 1), (QStringList {"Table Out 11", "Channel Not Found", "Table Out 13"}));
    ListViewSelectIndex(List3D(form), 0);
    EXPECT_FALSE(Button(form, "ButtonMoveUp3D")->isEnabled());
    EXPECT_TRUE(Button(form, "ButtonMoveDown3D")->isEnabled());
    Button(form, "ButtonMoveDown3D")->click();
    EXPECT_EQ(Column(List3D(form), 1), (QStringList {"Channel Not Found", "Table Out 11", "Table Out 13"}));
    // The selection goes with the moved table from row 0 to row 1, so pressing the button again
    // would move the same table.
    EXPECT_EQ(ListViewSelectedIndex(List3D(form)), 1);
    ListViewSelectIndex(List3D(form), 2);
    EXPECT_FALSE(Button(form, "ButtonMoveDown3D")->isEnabled());
    EXPECT_TRUE(Button(form, "ButtonMoveUp3D")->isEnabled());
    EXPECT_TRUE(Document.GetRemovedIdents(0).empty()) << "moves change no bookkeeping";
}

TEST_F(TablesList, CancelAfterAddsAndRemovesLeavesTheDocumentAsItWas)
{
    Put2D(0, 7000);
    Put3D(0, 7010);
    // The check runs before the copy is made, so anything it leaves in the document is on both
    // sides of the comparison at the end.
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    TFormAuxTable form(nullptr, &Document);
    {
        DialogSteps steps([](QDialog& dialog) {
            // Casting to a reference throws if some other dialog opens, so the step can't go on
            // with the wrong window.
            auto& editor = dynamic_cast<TFormAuxTable2D&>(dialog);
            PickWith(editor.ButtonSelectSourceChannel, 5);
            PickWith(editor.ButtonSelectOutputChannel, 7005);
            // A single point is entered, which is why the added table is expected with an axis
            // count of 1.
            SetGridCell(*editor.StringGridPoints, 1, 1, QStringLiteral("1"));
            SetGridCell(*editor.StringGridPoints, 2, 1, QStringLiteral("2"));
            editor.ButtonOk->click();
            return editor.result();
        });
        Button(form, "ButtonAdd2D")->click();
    }
    // Add puts the new table behind the existing one, in slot 1, and selects it. Its output 7005
    // reads "Table Out 6".
    EXPECT_EQ(Column(List2D(form), 1), (QStringList {"Table Out 1", "Table Out 6"}));
    EXPECT_EQ(ListViewSelectedIndex(List2D(form)), 1);
    EXPECT_EQ(form.Section().Tables2D[1].Axis.Count, 1);
    EXPECT_TRUE(Document.GetAddedIdents(0).count(7005)) << "the editor's level went into the list's";
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        ListViewSelectIndex(List3D(form), 0);
        Button(form, "ButtonRemove3D")->click();
    }
    EXPECT_EQ(ListViewItemCount(List3D(form)), 0);
    Button(form, "ButtonCancel")->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Compares the whole document, so both the added 2D table and the removed 3D table have to be
    // without effect on it.
    EXPECT_TRUE(Document.IsEqual(*saved));
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

TEST_F(TablesList, EditingA3DTableWritesItBackThroughTheEditor)
{
    Put3D(0, 7010);
    TFormAuxTable form(nullptr, &Document);
    // The form opens on the 2D page, so the 3D page is brought to the front before its list is
    // used.
    form.PageControl1->setCurrentWidget(form.TabSheet3D);
    ListViewSelectIndex(List3D(form), 0);
    DialogSteps steps([](QDialog& dialog) {
        auto& editor = dynamic_cast<TFormAuxTable3D&>(dialog);
        PickWith(editor.ButtonSelectOutputChannel, 7011);
        editor.ButtonOk->click();
        return editor.result();
    });
    Button(form, "ButtonEdit3D")->click();
    EXPECT_EQ(form.Section().Tables3D[0].Output.ID, 7011);
    EXPECT_EQ(Column(List3D(form), 1), QStringList {"Table Out 12"});
    EXPECT_EQ(Section().Tables3D[0].Output.ID, 7010) << "the image waits for OK";
}

TEST_F(TablesList, ARefusedOkPutsTheSectionBackSoCancelChangesNothing)
{
    Put2D(0, 7000);
    // The overloaded flag makes the channel count check fail, as the next line confirms, and that
    // failure is what makes the form refuse OK later.
    Document.SetOverloaded(true);
    EXPECT_FALSE(Document.GetHelper()->CheckChannelCount(false));
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    TFormAuxTable form(nullptr, &Document);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    ListViewSelectIndex(List2D(form), 0);
    Button(form, "ButtonRemove2D")->click();
    // The second answer is for the message box that the refused OK brings up. The Yes queued
    // before it was used by the removal.
    prompts.Then(IDOK);
    Button(form, "ButtonOk")->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                                  "You should clear some channels and try again."));
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The table had been removed in the window, yet after the refused OK the document has to hold
    // output 7000 again. Otherwise the Cancel below would leave a half-finished change behind.
    EXPECT_EQ(Section().Tables2D[0].Output.ID, 7000);
    Button(form, "ButtonCancel")->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(Document.IsEqual(*saved));
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

TEST_F(TablesList, ASectionOfFFBytesOpensOksAndCancels)
{
    // Signed 16-bit fields now read -1. An output ID of -1 is not 0, so the 16 slots count as
    // used, whatever the stored counts say.
    std::memset(static_cast<void*>(&Section()), 0xFF, sizeof(AUX_TABLES));
    {
        TFormAuxTable form(nullptr, &Document);
        EXPECT_EQ(ListViewItemCount(List2D(form)), 16);
        EXPECT_EQ(Summary2D(form), QStringLiteral("16 tables configured. 0 available."));
        // Row 15 is the last one, so Move Up swaps it with row 14, another record full of 0xFF
        // bytes.
        ListViewSelectIndex(List2D(form), 15);
        Button(form, "ButtonMoveUp2D")->click();
        Button(form, "ButtonOk")->click();
    }
    EXPECT_EQ(Section().Count2D, 16);
    EXPECT_EQ(Section().Reserved[0], 0xFF);
    // Opens a second time on what OK has just written, to show that the result can be read and
    // cancelled as well.
    TFormAuxTable form(nullptr, &Document);
    ListViewSelectIndex(List3D(form), 0);
    Button(form, "ButtonCancel")->click();
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

} // namespace
