/*
 * Checks helpers that treat a QTableWidget as a grid whose first rows and columns are fixed
 * titles, and also the label colours for enabled and disabled. MakeGrid writes each cell's own
 * column and row into it, so a cell that moved or was cleared shows at once. The helpers take the
 * column before the row, while QTableWidget's own calls take the row first. Tests that need real
 * viewport sizes show the grid and run pending events first, since layout and scroll bars settle
 * through them.
 */
#include "foundation/enabled_colour.h"
#include "foundation/grid_helpers.h"

#include "tests/support/test_support.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <numeric>

namespace {

// A grid as the setup windows use it: no Qt headers, the title row and
// column are cells.
std::unique_ptr<QTableWidget> MakeGrid(int columns, int rows, int fixedCols = 1, int fixedRows = 1)
{
    auto grid = std::make_unique<QTableWidget>(rows, columns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // Without this the style's own minimum could raise the small sizes the tests set, such as rows
    // 20 high.
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    SetGridFixedCols(*grid, fixedCols);
    SetGridFixedRows(*grid, fixedRows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            SetGridCell(*grid, c, r, QString("%1,%2").arg(c).arg(r));
    return grid;
}

int SumOfColumns(const QTableWidget& grid)
{
    int sum = 0;
    for (int c = 0; c < grid.columnCount(); ++c)
        sum += grid.columnWidth(c);
    return sum;
}

void ShowAndSettle(QTableWidget& grid)
{
    grid.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return grid.isVisible(); }));
    QCoreApplication::processEvents();
}

TEST(GridHelpers, FixedCountsAreGridProperties)
{
    QTableWidget grid(3, 3);
    EXPECT_EQ(GetGridFixedRows(grid), 0);
    EXPECT_EQ(GetGridFixedCols(grid), 0);
    SetGridFixedRows(grid, 2);
    // Setting the property by name must have the same effect as the setter, so the name FixedCols
    // is part of the contract.
    grid.setProperty("FixedCols", 1);
    EXPECT_EQ(GetGridFixedRows(grid), 2);
    EXPECT_EQ(GetGridFixedCols(grid), 1);
}

TEST(GridHelpers, ScaleToScreenResolution)
{
    auto grid = MakeGrid(3, 3);
    grid->setColumnWidth(0, 50);
    grid->setColumnWidth(1, 80);
    grid->setRowHeight(2, 20);
    const int defaultWidth = grid->horizontalHeader()->defaultSectionSize();

    ScaleGridToScreen(*grid, 96);
    EXPECT_EQ(grid->columnWidth(0), 50);
    EXPECT_EQ(grid->columnWidth(1), 80);
    EXPECT_EQ(grid->rowHeight(2), 20);

    ScaleGridToScreen(*grid, 120);
    // 96 is the base at which nothing changes. At 120, 50 * 120 / 96 is 62.5 and is cut to 62; 80
    // becomes 100 exactly.
    EXPECT_EQ(grid->columnWidth(0), 62);
    EXPECT_EQ(grid->columnWidth(1), 100);
    EXPECT_EQ(grid->rowHeight(2), 25);
    EXPECT_EQ(grid->horizontalHeader()->defaultSectionSize(), defaultWidth * 120 / 96);
}

TEST(GridHelpers, FitColumnWidthsSpreadsTheDifference)
{
    auto grid = MakeGrid(3, 2);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->resize(310, 100);
    std::vector<int> widths = {100, 100, 100};
    FitGridColumnWidths(*grid, widths);
    // The 10 pixels to spare give 10 / 3 = 3 to each column and the remaining 1 to the last. The
    // caller's vector is updated along with the grid.
    EXPECT_EQ(widths, std::vector<int>({103, 103, 104}));
    EXPECT_EQ(grid->columnWidth(0), 103);
    EXPECT_EQ(grid->columnWidth(2), 104);

    grid->resize(290, 100);
    widths = {100, 100, 100};
    FitGridColumnWidths(*grid, widths);
    // Shrinking works the same way: -10 / 3 is -3 each, and the last column also takes the
    // remaining -1.
    EXPECT_EQ(widths, std::vector<int>({97, 97, 96}));

    std::vector<int> none;
    FitGridColumnWidths(*grid, none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(grid->columnWidth(0), 97);
}

TEST(GridHelpers, FitColumnWidthsLeavesRoomForAVerticalScrollBar)
{
    auto grid = MakeGrid(2, 40);
    grid->resize(300, 100); // forty rows do not fit
    // The grid is not shown in this test, so the helper has to work out that a bar will be needed
    // and can't wait for a visible one. The bar's width comes from the style.
    const int bar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid.get());
    std::vector<int> widths = {100, 100};
    FitGridColumnWidths(*grid, widths);
    EXPECT_EQ(widths[0] + widths[1], 300 - bar);
}

TEST(GridHelpers, FitColumnWidthsFromAColumn)
{
    auto grid = MakeGrid(4, 2);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    struct Case {
        int width;
        int first;
        std::vector<int> expected;
    };
    // The widths add up to 350, and the difference is shared from the given column on. At 320,
    // columns 1 to 3 lose 10 each. A first column of -3 counts as 0, so at 390 all four gain 10; 9
    // counts as the last column, which takes the whole 10 at 360.
    const Case cases[] = {
        {320, 1, {50, 90, 90, 90}},
        {380, 1, {50, 110, 110, 110}},
        {390, -3, {60, 110, 110, 110}},
        {360, 9, {50, 100, 100, 110}},
    };
    for (const Case& c : cases) {
        grid->resize(c.width, 100);
        std::vector<int> widths = {50, 100, 100, 100};
        FitGridColumnWidthsFrom(*grid, widths, c.first);
        EXPECT_EQ(widths, c.expected) << c.width << " from " << c.first;
        EXPECT_EQ(grid->columnWidth(3), c.expected[3]);
    }
    // One width and a first column beyond it: the one column takes it all.
    auto single = MakeGrid(1, 2, 0, 0);
    single->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    single->resize(120, 100);
    std::vector<int> widths = {100};
    FitGridColumnWidthsFrom(*single, widths, 5);
    EXPECT_EQ(widths, std::vector<int>({120}));
}

TEST(GridHelpers, StretchLastColumnFillsTheGrid)
{
    // Three rows fit and sixty need a vertical scroll bar, so the fill is checked with and without
    // one; the viewport's width leaves the bar out.
    for (int rows : {3, 60}) {
        auto grid = MakeGrid(3, rows);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int c = 0; c < 3; ++c)
            grid->setColumnWidth(c, 50);
        grid->resize(300, 200);
        ShowAndSettle(*grid);
        StretchLastGridColumn(*grid);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->columnWidth(0), 50);
        EXPECT_EQ(SumOfColumns(*grid), grid->viewport()->width()) << rows << " rows";
    }
}

TEST(GridHelpers, StretchLeavesAGridThatScrollsSideways)
{
    auto grid = MakeGrid(3, 3);
    // Where the policy allows a horizontal scroll bar, the last column must keep its width.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->resize(300, 200);
    grid->setColumnWidth(2, 50);
    StretchLastGridColumn(*grid);
    EXPECT_EQ(grid->columnWidth(2), 50);
}

TEST(GridHelpers, FitHeightShowsTheRowsInViewExactly)
{
    auto grid = MakeGrid(2, 12);
    for (int r = 0; r < 12; ++r)
        grid->setRowHeight(r, 20);
    grid->setColumnWidth(0, 80);
    grid->setColumnWidth(1, 80);
    grid->resize(200, 130); // six rows wholly in view, the seventh cut
    ShowAndSettle(*grid);
    // Six whole rows of 20 are in view and one of them is fixed, which leaves 5. The fit then
    // brings the viewport down to 120, fixed row included.
    EXPECT_EQ(GetGridVisibleRowCount(*grid), 5) << "the fixed row is not counted";
    FitGridHeightToRows(*grid);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->viewport()->height(), 6 * 20);

    // Columns too wide for the grid bring a horizontal scroll bar, which
    // must not cut the last row.
    grid->setColumnWidth(1, 400);
    grid->resize(200, 130);
    QCoreApplication::processEvents();
    FitGridHeightToRows(*grid);
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid->horizontalScrollBar()->isVisible());
    // How much height the bar takes depends on the style, so the test asks for a whole number of
    // rows and at least four, not for one exact height.
    EXPECT_EQ(grid->viewport()->height() % 20, 0);
    EXPECT_GE(grid->viewport()->height(), 4 * 20);
}

TEST(GridHelpers, SelectionClearedThenFirstCell)
{
    auto grid = MakeGrid(4, 4);
    grid->setCurrentCell(3, 3);
    // setCurrentCell also selects the cell, so both the selection and the current index have to
    // go.
    ClearGridSelection(*grid);
    EXPECT_TRUE(grid->selectedItems().isEmpty());
    EXPECT_FALSE(grid->currentIndex().isValid());

    SelectFirstGridCell(*grid);
    ASSERT_EQ(grid->selectedItems().size(), 1);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 1);
}

TEST(GridHelpers, ScrollBringsTheCellIntoView)
{
    auto grid = MakeGrid(3, 100);
    grid->resize(250, 150);
    ShowAndSettle(*grid);
    const auto inView = [&](int column, int row) {
        const QRect cell = grid->visualItemRect(grid->item(row, column));
        return grid->viewport()->rect().contains(cell);
    };
    // Without this check the scrolling below could pass by doing nothing.
    ASSERT_FALSE(inView(1, 80));
    ScrollGridToCell(*grid, 1, 80);
    EXPECT_TRUE(inView(1, 80));
    ScrollGridToCell(*grid, 1, 2);
    EXPECT_TRUE(inView(1, 2));
}

TEST(GridHelpers, EditingStartsAndEndsOnSelect)
{
    auto grid = MakeGrid(3, 5);
    grid->resize(300, 200);
    ShowAndSettle(*grid);
    grid->setCurrentCell(1, 1);
    EXPECT_EQ(GetGridInplaceEditor(*grid), nullptr);

    StartGridCellEdit(*grid);
    QLineEdit* editor = GetGridInplaceEditor(*grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), "1,1");
    editor->setText("42");

    // Moving to another cell ends the edit: the text has to reach cell 1,1 before the editor goes,
    // and the new cell alone is selected. Pending events are run so that closing is complete
    // before the checks.
    SelectGridCell(*grid, 2, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(GetGridInplaceEditor(*grid), nullptr);
    EXPECT_EQ(GetGridCell(*grid, 1, 1), "42") << "the edit is kept";
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->currentColumn(), 2);
    EXPECT_EQ(grid->selectedItems().size(), 1);
}

TEST(GridHelpers, NoEditorWhenTheGridIsReadOnly)
{
    auto grid = MakeGrid(3, 3);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShowAndSettle(*grid);
    grid->setCurrentCell(1, 1);
    StartGridCellEdit(*grid);
    EXPECT_EQ(GetGridInplaceEditor(*grid), nullptr);
}

TEST(GridHelpers, EmptyRowsAndColumnsIgnoreFixedCellsAndBlanks)
{
    auto grid = MakeGrid(4, 4);
    ClearStringGrid(*grid);
    for (int r = 1; r < 4; ++r)
        SetGridCell(*grid, 2, r, "x");
    SetGridCell(*grid, 2, 0, ""); // the only empty cell of column 2 is fixed
    // The second argument names the one column to look in, and a result of -1 means that nothing
    // was found. Column 1 was cleared, so its first row past the fixed one is the answer below.
    EXPECT_EQ(FindEmptyGridRow(*grid, 2), -1);
    EXPECT_EQ(FindEmptyGridRow(*grid, 1), 1);

    SetGridCell(*grid, 1, 1, "a");
    // Blanks count as empty, so only the x in column 2 keeps row 2 from being empty.
    SetGridCell(*grid, 3, 2, "  \t ");
    EXPECT_FALSE(IsGridRowEmpty(*grid, 1));
    EXPECT_FALSE(IsGridRowEmpty(*grid, 2)) << "column 2 holds x";
    SetGridCell(*grid, 2, 2, " ");
    EXPECT_TRUE(IsGridRowEmpty(*grid, 2));
    // An argument of -1 asks for a row that is empty all the way across: row 1 holds a, row 2 just
    // blanks.
    EXPECT_EQ(FindEmptyGridRow(*grid, -1), 2);
    EXPECT_EQ(FindEmptyGridColumn(*grid, 1), 3);
    EXPECT_EQ(FindEmptyGridColumn(*grid, -1), 3);
    SetGridCell(*grid, 3, 3, "y");
    EXPECT_EQ(FindEmptyGridColumn(*grid, -1), -1);
    SetGridCell(*grid, 3, 0, "title");
    EXPECT_FALSE(IsGridColumnEmpty(*grid, 1));
    SetGridCell(*grid, 1, 1, "");
    EXPECT_TRUE(IsGridColumnEmpty(*grid, 1)) << "its title in the fixed row does not count";
}

TEST(GridHelpers, ExchangeRowsKeepsTheFixedColumn)
{
    auto grid = MakeGrid(3, 4);
    SetGridObject(*grid, 1, 1, 11);
    SetGridObject(*grid, 2, 3, 23);
    SetGridObject(*grid, 0, 1, 99);
    // Texts and objects change places together, and so does the lack of an object: cell 1,1 had 11
    // and has none afterwards. The 99 in the fixed column stays in row 1.
    ExchangeGridRows(*grid, 1, 3);
    EXPECT_EQ(GetGridCell(*grid, 0, 1), "0,1");
    EXPECT_EQ(GetGridCell(*grid, 0, 3), "0,3");
    EXPECT_EQ(GetGridObject(*grid, 0, 1).toInt(), 99);
    EXPECT_EQ(GetGridCell(*grid, 1, 1), "1,3");
    EXPECT_EQ(GetGridCell(*grid, 2, 3), "2,1");
    EXPECT_EQ(GetGridObject(*grid, 1, 3).toInt(), 11);
    EXPECT_FALSE(GetGridObject(*grid, 1, 1).isValid());
    EXPECT_EQ(GetGridObject(*grid, 2, 1).toInt(), 23);
}

TEST(GridHelpers, ClearingCellsAndObjects)
{
    auto grid = MakeGrid(3, 3);
    SetGridObject(*grid, 0, 0, 1);
    SetGridObject(*grid, 1, 1, 2);
    // This clears the objects of fixed cells too, while ClearStringGrid below clears texts and
    // objects but leaves the fixed cells alone.
    ClearGridObjects(*grid);
    EXPECT_FALSE(GetGridObject(*grid, 0, 0).isValid());
    EXPECT_FALSE(GetGridObject(*grid, 1, 1).isValid());
    EXPECT_EQ(GetGridCell(*grid, 1, 1), "1,1") << "texts stay";

    SetGridObject(*grid, 0, 2, 5);
    SetGridObject(*grid, 2, 2, 6);
    ClearStringGrid(*grid);
    EXPECT_EQ(GetGridCell(*grid, 0, 2), "0,2");
    EXPECT_EQ(GetGridCell(*grid, 2, 0), "2,0");
    EXPECT_EQ(GetGridObject(*grid, 0, 2).toInt(), 5);
    EXPECT_EQ(GetGridCell(*grid, 2, 2), "");
    EXPECT_FALSE(GetGridObject(*grid, 2, 2).isValid());
}

TEST(EnabledColour, GreyWhenDisabledWhateverTheControlsState)
{
    const QPalette system = QGuiApplication::palette();
    const QColor normal = system.color(QPalette::Active, QPalette::WindowText);
    const QColor grey = system.color(QPalette::Disabled, QPalette::WindowText);
    // If the theme used one colour for both, the checks below would prove nothing.
    ASSERT_NE(normal, grey);

    QLabel label("Units");
    SetEnabledColour(label, false);
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText), grey);
    SetEnabledColour(label, true);
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText), normal);

    QWidget panel;
    auto* inner = new QLabel("Offset", &panel);
    // Qt now reports the inner label as disabled because of its parent, so ShowEnabledState can't
    // simply go by isEnabled().
    panel.setEnabled(false);
    ShowEnabledState(*inner);
    EXPECT_EQ(inner->palette().color(QPalette::Active, QPalette::WindowText), normal)
        << "its own setting counts, not its parent's";
    inner->setEnabled(false);
    ShowEnabledState(*inner);
    EXPECT_EQ(inner->palette().color(QPalette::Disabled, QPalette::WindowText), grey);
    EXPECT_EQ(inner->palette().color(QPalette::Active, QPalette::WindowText), grey);
}

} // namespace
