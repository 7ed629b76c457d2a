/*
 * Exercises the owner-drawn string grid with mouse, wheel and key events and judges it by scroll
 * position, focus, current cell and painted pixels. All but the focus test share a fixture with
 * fixed sizes, so that a pixel position stands for a known row and one row is cut by the
 * viewport's edge. ClickScroll, AllowFocus and DefaultDrawText are tried both ways on one grid,
 * which shows that the setting makes the difference. The custom editor is followed from its owner
 * into the grid and back.
 */
#include "app/controls/string_grid_owner_draw.h"

#include "platform/colour.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Ten rows of 20 pixels in a viewport 90 pixels high: rows 0 to 3 wholly in
// view, row 4 half.
class OwnerDrawGrid : public ::testing::Test {
protected:
    OwnerDrawGrid()
    {
        grid.setColumnCount(2);
        grid.setRowCount(10);
        for (int row = 0; row < 10; ++row) {
            grid.setRowHeight(row, 20);
            // SetCell takes the column first and then the row, the reverse of setCurrentCell and
            // of the model's index.
            grid.SetCell(0, row, QString("Channel %1").arg(row));
            grid.SetCell(1, row, QString::number(row * 10));
        }
        grid.setColumnWidth(0, 100);
        grid.setColumnWidth(1, 60);
        // Fixed policies keep the viewport's size independent of the content.
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.show();
        grid.resize(200, 90 + 2 * grid.frameWidth());
        // Waits for the layout to settle. ASSERT macros return from their function and cannot
        // stand in a constructor, so the first test asserts the 90 instead.
        kvrtest::WaitFor([&] { return grid.viewport()->height() == 90; });
    }

    // buttons is what is held once the event has happened: Left for a press or a drag, none for a
    // release. A move has no button that caused it, so it passes NoButton as button.
    void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent event(type, pos, grid.viewport()->mapToGlobal(pos), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
    }
    void Click(QPoint pos)
    {
        Mouse(QEvent::MouseButtonPress, pos);
        Mouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    }
    QImage Cells() { return grid.viewport()->grab().toImage(); }

    TStringGridOwnerDraw grid;
};

} // namespace

TEST_F(OwnerDrawGrid, StartsWithoutDefaultTextAndWithFocusAndScrolling)
{
    EXPECT_FALSE(grid.DefaultDrawText());
    EXPECT_TRUE(grid.AllowFocus());
    EXPECT_TRUE(grid.ClickScroll());
    EXPECT_EQ(grid.CustomEditor(), nullptr);
    EXPECT_EQ(grid.InplaceEditor(), nullptr);
    ASSERT_EQ(grid.viewport()->height(), 90);
    EXPECT_EQ(grid.TopRow(), 0);
    // 90 / 20 gives four whole rows; the half row does not count.
    EXPECT_EQ(grid.VisibleRowCount(), 4);
}

TEST_F(OwnerDrawGrid, WithoutClickScrollAHalfVisibleRowCannotBeClicked)
{
    grid.SetClickScroll(false);
    grid.setCurrentCell(0, 0);
    // y is 85, inside row 4, which runs from 80 to 99 and is cut off at 90. The later click at 65
    // falls in row 3, wholly in view.
    Click(QPoint(30, 4 * 20 + 5));
    EXPECT_EQ(grid.currentRow(), 0) << "the half-visible row is not selected";
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    Click(QPoint(30, 3 * 20 + 5));
    EXPECT_EQ(grid.currentRow(), 3) << "a wholly visible row is";
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);

    // With ClickScroll the half-visible row takes the click.
    grid.SetClickScroll(true);
    Click(QPoint(30, 4 * 20 + 5));
    EXPECT_EQ(grid.currentRow(), 4);
}

TEST_F(OwnerDrawGrid, WithoutClickScrollDragsWheelsAndScrollBarsDoNotScroll)
{
    grid.SetClickScroll(false);
    // Extended selection lets a drag select rows, so a drag that got through would show in the
    // selection as well as in the scroll position.
    grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    Mouse(QEvent::MouseButtonPress, QPoint(30, 5));
    // 150 is 60 pixels below the viewport's end, where an item view normally starts to scroll by a
    // timer. Processing events afterwards gives such a scroll its chance to happen.
    Mouse(QEvent::MouseMove, QPoint(30, 150), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    EXPECT_FALSE(grid.hasAutoScroll()) << "no timer scrolls while the mouse is past the edge";
    Mouse(QEvent::MouseButtonRelease, QPoint(30, 150), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_FALSE(grid.selectionModel()->isRowSelected(4, QModelIndex()));

    // -120 is one notch of an ordinary wheel turned towards the user, which scrolls down. The grid
    // starts at 0, so a turn the other way would prove nothing.
    QWheelEvent wheel(QPointF(30, 30), grid.viewport()->mapToGlobal(QPointF(30, 30)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &wheel);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);

    QScrollBar* bar = grid.verticalScrollBar();
    // With the value at 0 the handle is at the top, so a press near the bottom hits the lower
    // arrow or the free track, and either would normally raise the value.
    const QPoint nearBottom(bar->width() / 2, bar->height() - 3);
    QMouseEvent press(QEvent::MouseButtonPress, nearBottom, bar->mapToGlobal(nearBottom),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, nearBottom, bar->mapToGlobal(nearBottom),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    EXPECT_EQ(bar->value(), 0);

    // The same wheel turn scrolls a grid that allows it.
    grid.SetClickScroll(true);
    QApplication::sendEvent(grid.viewport(), &wheel);
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
}

TEST(OwnerDrawGridFocus, WithoutAllowFocusTabAndClicksSkipTheGrid)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* grid = new TStringGridOwnerDraw(&window);
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    grid->setColumnCount(2);
    grid->setRowCount(3);
    grid->SetAllowFocus(false);
    EXPECT_FALSE(grid->CanFocus());
    window.show();
    window.activateWindow();
    // hasFocus is true only in the active window, so activation is awaited before the focus is
    // set.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window.isActiveWindow(); }));
    before->setFocus();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return before->hasFocus(); }));

    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The line edit holding the focus gets the key, and QWidget's handling passes the focus on to
    // the next widget that accepts Tab.
    QApplication::sendEvent(before, &tab);
    EXPECT_TRUE(after->hasFocus()) << "Tab skips the grid";

    const QPoint cell = grid->visualRect(grid->model()->index(1, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, cell, grid->viewport()->mapToGlobal(cell),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, cell, grid->viewport()->mapToGlobal(cell),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &release);
    EXPECT_TRUE(after->hasFocus()) << "a click does not take the focus";
    EXPECT_FALSE(grid->hasFocus());

    grid->SetAllowFocus(true);
    before->setFocus();
    // The same key from the same starting point now stops at the grid, so the setting and not the
    // tab order made it skip before.
    QApplication::sendEvent(before, &tab);
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(OwnerDrawGrid, WithoutDefaultDrawTextOnlyTheCellDrawEventDraws)
{
    // A twin without text gives the picture of bare cells. Its columns, row heights, scroll bars
    // and size must match the fixture's, or the images would differ for reasons other than text.
    TStringGridOwnerDraw empty;
    empty.setColumnCount(2);
    empty.setRowCount(10);
    for (int row = 0; row < 10; ++row)
        empty.setRowHeight(row, 20);
    empty.setColumnWidth(0, 100);
    empty.setColumnWidth(1, 60);
    empty.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    empty.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    empty.resize(grid.size());
    empty.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return empty.viewport()->size() == grid.viewport()->size(); }));
    const QImage blank = empty.viewport()->grab().toImage();

    EXPECT_EQ(Cells(), blank) << "cells holding text stay empty";
    grid.SetDefaultDrawText(true);
    EXPECT_NE(Cells(), blank);
    grid.grab().save(kvrtest::ArtefactPath("string_grid_owner_draw.png"));

    grid.SetDefaultDrawText(false);
    grid.SetFixedRows(1);
    // Makes row 2, column 1 the selected cell, while the fixed row above makes row 0 a fixed one,
    // so the handler sees one cell of either kind.
    grid.setCurrentCell(2, 1);
    int drawn = 0;
    TGridDrawState fixedState = 0, currentState = 0;
    // The handler gets the column before the row.
    grid.OnDrawCell = [&](TStringGridOwnerDraw* sender, int col, int row, const QRect& rect,
                          TGridDrawState state, QPainter& canvas) {
        EXPECT_EQ(sender, &grid);
        ++drawn;
        if (row == 0 && col == 0)
            fixedState = state;
        if (row == 2 && col == 1) {
            currentState = state;
            canvas.fillRect(rect, Qt::red);
        }
    };
    // The grab paints the cells and so runs the handler; drawn and the two states have no meaning
    // before this line.
    const QImage custom = Cells();
    // Four whole rows of two columns make at least 8 calls. The half row, or a second painting,
    // may add more.
    EXPECT_GE(drawn, 8);
    EXPECT_TRUE(fixedState & gdFixed);
    EXPECT_TRUE(currentState & gdSelected);
    EXPECT_FALSE(currentState & gdFixed);
    const QPoint centre = grid.visualRect(grid.model()->index(2, 1)).center();
    EXPECT_EQ(custom.pixelColor(centre), QColor(Qt::red));
}

TEST_F(OwnerDrawGrid, CustomEditorIsTheOneShownForEditing)
{
    // Stands for the window the editor belongs to; the editor must return to this parent when
    // editing ends.
    QWidget owner;
    auto* editor = new QLineEdit(&owner);
    editor->setObjectName("ChannelEditor");
    editor->hide();
    grid.SetCustomEditor(editor);
    const QModelIndex cell = grid.model()->index(1, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    EXPECT_EQ(grid.InplaceEditor(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), grid.viewport());
    EXPECT_EQ(editor->text(), "10") << "it edits the cell's text";

    editor->setText("15");
    // Moving to another cell ends the editing, and that stores 15 in the cell.
    grid.setCurrentCell(3, 0);
    EXPECT_EQ(grid.InplaceEditor(), nullptr);
    EXPECT_EQ(grid.Cells(1, 1), "15");
    // InplaceEditor is already null here, but the return to the old parent is awaited, as it may
    // need the event loop to run.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return editor->parentWidget() == &owner; }))
        << "the window's editor is handed back, not destroyed";
    EXPECT_FALSE(editor->isVisible());

    grid.SetCustomEditor(nullptr);
    // With no custom editor set, the grid must supply one of its own for the same cell.
    grid.edit(cell);
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    EXPECT_NE(grid.InplaceEditor(), editor);
}

TEST_F(OwnerDrawGrid, DisablingTurnsTheBackgroundButtonFaceColoured)
{
    grid.setRowCount(2);
    // Two rows of 20 end at y = 40, so y = 70 lies in the empty background below them.
    const QPoint empty(20, 70);
    EXPECT_EQ(Cells().pixelColor(empty), ColorToQColor(clWindow));
    grid.setEnabled(false);
    EXPECT_EQ(grid.palette().color(QPalette::Base), ColorToQColor(clBtnFace));
    EXPECT_EQ(Cells().pixelColor(empty), ColorToQColor(clBtnFace));
    grid.setEnabled(true);
    EXPECT_EQ(Cells().pixelColor(empty), ColorToQColor(clWindow));
}
