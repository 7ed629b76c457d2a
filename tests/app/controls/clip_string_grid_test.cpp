/*
 * Pastes and copies blocks of text through a TClipStringGrid and compares the cells, the clipboard
 * and the number of paste notifications. Most pastes take the user's path: a cell editor is
 * opened, receives Ctrl+V, and the grid either spreads the text over its cells or leaves it to the
 * editor. The deciding factor is whether the text holds a delimiter before its end. All tests
 * share the system clipboard, so each sets the text it depends on first.
 */
#include "app/controls/clip_string_grid.h"

#include "tests/support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A grid with one fixed title row and column, as the table editors place it.
class ClipGrid : public ::testing::Test {
protected:
    ClipGrid()
    {
        // Both counts include the fixed cells, which leaves columns 1 to 4 and rows 1 to 3 for
        // data.
        grid.setColumnCount(5);
        grid.setRowCount(4);
        grid.SetFixedRows(1);
        grid.SetFixedCols(1);
        grid.OnTablePasted = [this](TClipStringGrid* sender) {
            EXPECT_EQ(sender, &grid);
            ++pasted;
        };
        grid.resize(420, 160);
    }

    // The user's paste command in the editor of the cell.
    void PasteInEditor(int column, int row, const QString& clipboard)
    {
        // Qt's setCurrentCell and index take the row first, while Cells and SetCell take the
        // column first. The editor must be open before the key is sent, since the key event goes
        // to the editor and not to the grid.
        QGuiApplication::clipboard()->setText(clipboard);
        grid.setCurrentCell(row, column);
        grid.edit(grid.model()->index(row, column));
        ASSERT_NE(grid.Editor(), nullptr);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16");
        QApplication::sendEvent(grid.Editor(), &paste);
    }

    std::vector<QString> Row(int row) const
    {
        std::vector<QString> cells;
        for (int column = 0; column < grid.columnCount(); ++column)
            cells.push_back(grid.Cells(column, row));
        return cells;
    }

    TClipStringGrid grid;
    int pasted = 0;
};

using Cells = std::vector<QString>;

} // namespace

TEST_F(ClipGrid, SpreadsheetBlockFillsThreeColumnsOfTwoRowsFromTheSelectedCell)
{
    // Titles are filled in so that a paste reaching into the fixed row would show up.
    for (int column = 0; column < 5; ++column)
        grid.SetCell(column, 0, QString("H%1").arg(column));
    // The line end after 6.5 closes the second row without starting a third, so row 3 stays empty.
    PasteInEditor(1, 1, "1.5\t2.5\t3.5\r\n4.5\t5.5\t6.5\r\n");
    EXPECT_EQ(pasted, 1);
    EXPECT_EQ(Row(0), (Cells{"H0", "H1", "H2", "H3", "H4"}));
    EXPECT_EQ(Row(1), (Cells{"", "1.5", "2.5", "3.5", ""}));
    EXPECT_EQ(Row(2), (Cells{"", "4.5", "5.5", "6.5", ""}));
    EXPECT_EQ(Row(3), (Cells{"", "", "", "", ""}));

    // The open editor shows the pasted value, so ending the edit keeps it.
    ASSERT_NE(grid.Editor(), nullptr);
    EXPECT_EQ(grid.Editor()->text(), "1.5");
    grid.show();
    grid.grab().save(kvrtest::ArtefactPath("clip_string_grid.png"));
    // Moving away ends the edit and writes the editor's text to the cell. An editor still holding
    // the old empty text would wipe out the 1.5 here.
    grid.setCurrentCell(3, 3);
    EXPECT_EQ(grid.Cells(1, 1), "1.5");
}

TEST_F(ClipGrid, PastePastTheEdgesFillsWhatFits)
{
    // Starting at column 3, row 2, only two columns and two rows are left. So c and f fall off the
    // right edge and the line g, h, i off the bottom.
    PasteInEditor(3, 2, "a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\n");
    EXPECT_EQ(pasted, 1) << "raised although cells were dropped";
    EXPECT_EQ(Row(2), (Cells{"", "", "", "a", "b"}));
    EXPECT_EQ(Row(3), (Cells{"", "", "", "d", "e"}));
}

TEST_F(ClipGrid, DelimitersAndTrimmingDecideTheCells)
{
    struct Case {
        QString clipboard;
        Cells row1, row2;
    };
    // A run of delimiters counts as one step, and its first character decides the direction: in
    // "1\t\r\n2" the tab comes first, so 2 lands in column 2 of the same row. Trimming removes
    // control characters as well as spaces. The literal before the 8 is split because a hex escape
    // would otherwise take the 8 as a further digit.
    const Case cases[] = {
        // The comma separates columns.
        {"3,14", {"", "3", "14", "", ""}, {"", "", "", "", ""}},
        // An empty source cell: the cells after it shift left.
        {"1\t\t2\t3", {"", "1", "2", "3", ""}, {"", "", "", "", ""}},
        {"  7 \t\x01" "8\x02", {"", "7", "8", "", ""}, {"", "", "", "", ""}},
        // A tab just before a line end moves right on the same row.
        {"1\t\r\n2", {"", "1", "2", "", ""}, {"", "", "", "", ""}},
        {"1\n2\r3", {"", "1", "", "", ""}, {"", "2", "", "", ""}},
        {"\t5", {"", "", "5", "", ""}, {"", "", "", "", ""}},
        // Read as 8-bit text: what the code page lacks becomes '?'.
        {QString::fromUtf8("\xE2\x82\xAC" "5\t\xCE\xA9"), {"", QString::fromUtf8("\xE2\x82\xAC" "5"), "?", "", ""}, {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        // The cases share one grid, so cells filled by the previous case are emptied and the
        // counter starts again.
        for (int row = 1; row < 4; ++row)
            for (int column = 1; column < 5; ++column)
                grid.SetCell(column, row, "");
        pasted = 0;
        PasteInEditor(1, 1, c.clipboard);
        EXPECT_EQ(pasted, 1) << c.clipboard.toStdString();
        EXPECT_EQ(Row(1), c.row1) << c.clipboard.toStdString();
        EXPECT_EQ(Row(2), c.row2) << c.clipboard.toStdString();
    }
}

TEST_F(ClipGrid, TextWithoutDelimiterIsPastedIntoTheCellEditor)
{
    grid.SetCell(2, 1, "old");
    // With no delimiter the text is no table, so the line edit handles the paste itself and
    // OnTablePasted is not raised.
    PasteInEditor(2, 1, "12.5");
    EXPECT_EQ(pasted, 0);
    ASSERT_NE(grid.Editor(), nullptr);
    EXPECT_EQ(grid.Editor()->text(), "12.5") << "the editor's selected text is replaced";
    EXPECT_EQ(grid.Cells(2, 1), "old") << "until the edit ends";
    grid.setCurrentCell(3, 3);
    EXPECT_EQ(grid.Cells(2, 1), "12.5");
    QGuiApplication::clipboard()->setText("12.5");
    EXPECT_FALSE(grid.PasteTableFromClipboard());
}

TEST_F(ClipGrid, CopyOfEmptyCellsLeavesTheClipboardAlone)
{
    // Text in the title row, text in the fixed column and a cell of blanks do not count as
    // content, so nothing is left to copy.
    for (int column = 0; column < 5; ++column)
        grid.SetCell(column, 0, "title");
    grid.SetCell(0, 2, "fixed");
    grid.SetCell(2, 2, "  ");
    QGuiApplication::clipboard()->setText("unchanged");
    grid.CopyTableToClipboard(false, false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "unchanged");
}

TEST_F(ClipGrid, CopyTakesTheTitleRowAndLeavesOutFixedColumnsAndEmptyRows)
{
    const char* titles[] = {"", "0", "1000", "2000", "3000"};
    for (int column = 0; column < 5; ++column)
        grid.SetCell(column, 0, titles[column]);
    grid.SetCell(0, 1, "Volts");
    grid.SetCell(1, 1, "0.5");
    grid.SetCell(4, 1, "4.5");
    grid.SetCell(0, 2, "Unused");
    grid.SetCell(2, 3, " 7 ");
    // The first flag adds the title row, the second the fixed columns. Row 2 has text only in its
    // fixed column, so it is dropped here and appears in the second copy as "Unused". Blanks
    // around the 7 are copied as they are.
    grid.CopyTableToClipboard(true, false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "0\t1000\t2000\t3000\r\n0.5\t\t\t4.5\r\n\t 7 \t\t\r\n");
    grid.CopyTableToClipboard(false, true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Volts\t0.5\t\t\t4.5\r\nUnused\t\t\t\t\r\n\t\t 7 \t\t\r\n");

    // Pasted back, runs of delimiters step once: empty cells close up.
    TClipStringGrid other;
    other.setColumnCount(5);
    other.setRowCount(4);
    other.setCurrentCell(0, 1);
    grid.CopyTableToClipboard(true, false);
    // Row 1 arrives as 0.5, three tabs, 4.5; the tabs make one step, so 4.5 moves from column 4 to
    // column 2. In the last row the leading tab belongs to the run begun by the line end before
    // it, so 7 lands in column 1, trimmed.
    ASSERT_TRUE(other.PasteTableFromClipboard());
    EXPECT_EQ(other.Cells(4, 0), "3000");
    EXPECT_EQ(other.Cells(1, 1), "0.5");
    EXPECT_EQ(other.Cells(2, 1), "4.5");
    EXPECT_EQ(other.Cells(1, 2), "7");
}

TEST_F(ClipGrid, AlwaysShownEditorFollowsTheCurrentCell)
{
    grid.show();
    grid.SetAlwaysShowEditor(true);
    // No edit call is made here: changing the current cell alone has to open the editor.
    grid.setCurrentCell(2, 3);
    ASSERT_NE(grid.Editor(), nullptr) << "the paste command always finds the editor";
    grid.SetCell(1, 1, "9");
    grid.setCurrentCell(1, 1);
    ASSERT_NE(grid.Editor(), nullptr);
    EXPECT_EQ(grid.Editor()->text(), "9");
    grid.setCurrentCell(0, 1);
    EXPECT_EQ(grid.Editor(), nullptr) << "title cells are not edited";
}

TEST(ClipGridText, DelimiterTests)
{
    struct Case { char c; bool col, row, end; };
    const Case cases[] = {
        {'\t', true, false, false}, {',', true, false, false}, {'\r', false, true, false},
        {'\n', false, true, false}, {'\0', false, false, true}, {' ', false, false, false},
        {';', false, false, false}, {'.', false, false, false},
    };
    // A character belongs to at most one of the three kinds, and IsDelimiter is true for exactly
    // their union.
    for (const Case& c : cases) {
        EXPECT_EQ(TClipStringGrid::IsColDelimiter(c.c), c.col) << int(c.c);
        EXPECT_EQ(TClipStringGrid::IsRowDelimiter(c.c), c.row) << int(c.c);
        EXPECT_EQ(TClipStringGrid::IsStringDelimiter(c.c), c.end) << int(c.c);
        EXPECT_EQ(TClipStringGrid::IsDelimiter(c.c), c.col || c.row || c.end) << int(c.c);
    }
    EXPECT_TRUE(TClipStringGrid::IsTable("1\t2"));
    EXPECT_TRUE(TClipStringGrid::IsTable("1\n"));
    EXPECT_FALSE(TClipStringGrid::IsTable("12.5"));
    EXPECT_FALSE(TClipStringGrid::IsTable(""));
    // The explicit length of 5 keeps the NUL and the tab behind it in the string; without it the
    // constructor would stop after "12" and the case would test nothing new.
    EXPECT_FALSE(TClipStringGrid::IsTable(std::string("12\0\t3", 5))) << "the text ends at NUL";
}
