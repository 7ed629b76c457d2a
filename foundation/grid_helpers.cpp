#include "foundation/grid_helpers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace {

int FrameWidths(const QTableWidget& grid)
{
    return grid.frameShape() == QFrame::NoFrame ? 0 : 2 * grid.frameWidth();
}

int HeaderHeight(const QTableWidget& grid)
{
    const QHeaderView* header = grid.horizontalHeader();
    return header->isHidden() ? 0 : header->sizeHint().height();
}

int HeaderWidth(const QTableWidget& grid)
{
    const QHeaderView* header = grid.verticalHeader();
    return header->isHidden() ? 0 : header->sizeHint().width();
}

bool NeedsHorizontalScrollBar(const QTableWidget& grid)
{
    switch (grid.horizontalScrollBarPolicy()) {
    case Qt::ScrollBarAlwaysOff: return false;
    case Qt::ScrollBarAlwaysOn: return true;
    default: break;
    }
    int sum = 0;
    for (int column = 0; column < grid.columnCount(); ++column)
        sum += grid.columnWidth(column);
    return sum > grid.width() - FrameWidths(grid) - HeaderWidth(grid);
}

int HorizontalScrollBarHeight(const QTableWidget& grid)
{
    return NeedsHorizontalScrollBar(grid)
        ? grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid)
        : 0;
}

// The height rows get inside the frame, under the column header and above a
// horizontal scroll bar.
int RowAreaHeight(const QTableWidget& grid)
{
    return grid.height() - FrameWidths(grid) - HeaderHeight(grid) - HorizontalScrollBarHeight(grid);
}

int RowsHeight(const QTableWidget& grid, int count)
{
    int sum = 0;
    for (int row = 0; row < count; ++row)
        sum += grid.rowHeight(row);
    return sum;
}

bool NeedsVerticalScrollBar(const QTableWidget& grid)
{
    switch (grid.verticalScrollBarPolicy()) {
    case Qt::ScrollBarAlwaysOff: return false;
    case Qt::ScrollBarAlwaysOn: return true;
    default: return RowsHeight(grid, grid.rowCount()) > RowAreaHeight(grid);
    }
}

int VerticalScrollBarWidth(const QTableWidget& grid)
{
    return grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
}

// Rows wholly in view from the top one, fixed rows included.
int RowsInView(const QTableWidget& grid)
{
    const int area = RowAreaHeight(grid);
    const int top = std::max(0, grid.rowAt(0));
    int used = 0;
    int count = top;
    for (int row = top; row < grid.rowCount(); ++row) {
        used += grid.rowHeight(row);
        if (used > area)
            break;
        count = row + 1;
    }
    return count;
}

QTableWidgetItem* EnsureItem(QTableWidget& grid, int column, int row)
{
    QTableWidgetItem* item = grid.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid.setItem(row, column, item);
    }
    return item;
}

void LeaveEditMode(QTableWidget& grid)
{
    // Moving the current cell away commits and closes the open editor.
    if (GetGridInplaceEditor(grid))
        grid.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void SpreadDifference(std::vector<int>& widths, std::size_t first, int total, int width)
{
    const int k = static_cast<int>(widths.size() - first);
    const bool shrink = width < total;
    const int d = shrink ? total - width : width - total;
    const int step = d / k;
    const int rest = d % k;
    for (std::size_t i = first; i < widths.size(); ++i) {
        const int change = i + 1 == widths.size() ? step + rest : step;
        widths[i] += shrink ? -change : change;
    }
}

int TotalWithScrollBar(const QTableWidget& grid, const std::vector<int>& widths)
{
    int total = 0;
    for (int w : widths)
        total += w;
    if (NeedsVerticalScrollBar(grid))
        total += VerticalScrollBarWidth(grid);
    return total;
}

void ApplyWidths(QTableWidget& grid, const std::vector<int>& widths)
{
    const int n = std::min(static_cast<int>(widths.size()), grid.columnCount());
    for (int i = 0; i < n; ++i)
        grid.setColumnWidth(i, widths[i]);
}

} // namespace

int GetGridFixedRows(const QTableWidget& grid)
{
    return std::max(0, grid.property("FixedRows").toInt());
}

int GetGridFixedCols(const QTableWidget& grid)
{
    return std::max(0, grid.property("FixedCols").toInt());
}

void SetGridFixedRows(QTableWidget& grid, int count)
{
    grid.setProperty("FixedRows", std::max(0, count));
}

void SetGridFixedCols(QTableWidget& grid, int count)
{
    grid.setProperty("FixedCols", std::max(0, count));
}

QString GetGridCell(const QTableWidget& grid, int column, int row)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

void SetGridCell(QTableWidget& grid, int column, int row, const QString& text)
{
    if (column < 0 || row < 0 || column >= grid.columnCount() || row >= grid.rowCount())
        return;
    EnsureItem(grid, column, row)->setText(text);
}

QVariant GetGridObject(const QTableWidget& grid, int column, int row)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->data(kGridObjectRole) : QVariant();
}

void SetGridObject(QTableWidget& grid, int column, int row, const QVariant& object)
{
    if (column < 0 || row < 0 || column >= grid.columnCount() || row >= grid.rowCount())
        return;
    QTableWidgetItem* item = grid.item(row, column);
    if (!item && !object.isValid())
        return;
    EnsureItem(grid, column, row)->setData(kGridObjectRole, object);
}

int GetGridVisibleRowCount(const QTableWidget& grid)
{
    const int top = std::max(0, grid.rowAt(0));
    const int fixed = GetGridFixedRows(grid);
    const int inView = RowsInView(grid);
    return std::max(0, inView - std::max(top, fixed));
}

void ScaleAndFitGrid(QTableWidget& grid, bool fitHeight)
{
    ScaleGridToScreen(grid);
    FitGridColumns(grid, fitHeight);
}

void FitGridColumns(QTableWidget& grid, bool fitHeight)
{
    if (fitHeight)
        FitGridHeightToRows(grid);
    StretchLastGridColumn(grid);
}

void ScaleGridToScreen(QTableWidget& grid)
{
    int ppi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        ppi = static_cast<int>(screen->logicalDotsPerInch());
    ScaleGridToScreen(grid, ppi);
}

void ScaleGridToScreen(QTableWidget& grid, int pixelsPerInch)
{
    std::vector<int> widths(static_cast<std::size_t>(grid.columnCount()));
    std::vector<int> heights(static_cast<std::size_t>(grid.rowCount()));
    for (int i = 0; i < grid.columnCount(); ++i)
        widths[i] = grid.columnWidth(i) * pixelsPerInch / 96;
    for (int i = 0; i < grid.rowCount(); ++i)
        heights[i] = grid.rowHeight(i) * pixelsPerInch / 96;
    // Changing a default size resets every section to it, hence the notes.
    QHeaderView* columns = grid.horizontalHeader();
    QHeaderView* rows = grid.verticalHeader();
    columns->setDefaultSectionSize(columns->defaultSectionSize() * pixelsPerInch / 96);
    rows->setDefaultSectionSize(rows->defaultSectionSize() * pixelsPerInch / 96);
    for (int i = 0; i < grid.columnCount(); ++i)
        grid.setColumnWidth(i, widths[i]);
    for (int i = 0; i < grid.rowCount(); ++i)
        grid.setRowHeight(i, heights[i]);
}

void StretchLastGridColumn(QTableWidget& grid)
{
    if (grid.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff || grid.columnCount() == 0)
        return;
    // Qt draws grid lines inside the cells, so they take no width of their own.
    int sum = FrameWidths(grid) + HeaderWidth(grid);
    for (int i = 0; i < grid.columnCount(); ++i)
        sum += grid.columnWidth(i);
    if (NeedsVerticalScrollBar(grid))
        sum += VerticalScrollBarWidth(grid);
    const int last = grid.columnCount() - 1;
    grid.setColumnWidth(last, std::max(0, grid.columnWidth(last) + grid.width() - sum));
}

void FitGridHeightToRows(QTableWidget& grid)
{
    const int rows = RowsInView(grid);
    grid.resize(grid.width(), RowsHeight(grid, rows) + FrameWidths(grid) + HeaderHeight(grid)
                                  + HorizontalScrollBarHeight(grid));
}

void FitGridColumnWidths(QTableWidget& grid, std::vector<int>& widths)
{
    if (widths.empty())
        return;
    SpreadDifference(widths, 0, TotalWithScrollBar(grid, widths), grid.width());
    ApplyWidths(grid, widths);
}

void FitGridColumnWidthsFrom(QTableWidget& grid, std::vector<int>& widths, int first)
{
    if (widths.empty())
        return;
    const int n = static_cast<int>(widths.size());
    first = std::clamp(first, 0, n - 1);
    SpreadDifference(widths, static_cast<std::size_t>(first), TotalWithScrollBar(grid, widths),
                     grid.width());
    ApplyWidths(grid, widths);
}

void ClearGridSelection(QTableWidget& grid)
{
    grid.selectionModel()->clear();
}

void SelectFirstGridCell(QTableWidget& grid)
{
    const int row = GetGridFixedRows(grid);
    const int column = GetGridFixedCols(grid);
    if (row < grid.rowCount() && column < grid.columnCount())
        grid.setCurrentCell(row, column, QItemSelectionModel::ClearAndSelect);
}

void ScrollGridToCell(QTableWidget& grid, int column, int row)
{
    const QModelIndex index = grid.model()->index(row, column);
    if (index.isValid())
        grid.scrollTo(index, QAbstractItemView::EnsureVisible);
}

void SelectGridCell(QTableWidget& grid, int column, int row)
{
    LeaveEditMode(grid);
    ScrollGridToCell(grid, column, row);
    grid.setCurrentCell(row, column, QItemSelectionModel::ClearAndSelect);
}

void StartGridCellEdit(QTableWidget& grid)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &press);
    if (QLineEdit* editor = GetGridInplaceEditor(grid))
        editor->selectAll();
}

QLineEdit* GetGridInplaceEditor(const QTableWidget& grid)
{
    // Cell editors live on the viewport, as the grid's only line edits.
    for (QObject* child : grid.viewport()->children()) {
        auto* editor = qobject_cast<QLineEdit*>(child);
        if (editor && !editor->isHidden())
            return editor;
    }
    return nullptr;
}

bool IsGridRowEmpty(const QTableWidget& grid, int row)
{
    for (int column = GetGridFixedCols(grid); column < grid.columnCount(); ++column) {
        if (!GetGridCell(grid, column, row).trimmed().isEmpty())
            return false;
    }
    return true;
}

bool IsGridColumnEmpty(const QTableWidget& grid, int column)
{
    for (int row = GetGridFixedRows(grid); row < grid.rowCount(); ++row) {
        if (!GetGridCell(grid, column, row).trimmed().isEmpty())
            return false;
    }
    return true;
}

int FindEmptyGridRow(const QTableWidget& grid, int column)
{
    for (int row = GetGridFixedRows(grid); row < grid.rowCount(); ++row) {
        const bool empty = column < 0 ? IsGridRowEmpty(grid, row)
                                      : GetGridCell(grid, column, row).trimmed().isEmpty();
        if (empty)
            return row;
    }
    return -1;
}

int FindEmptyGridColumn(const QTableWidget& grid, int row)
{
    for (int column = GetGridFixedCols(grid); column < grid.columnCount(); ++column) {
        const bool empty = row < 0 ? IsGridColumnEmpty(grid, column)
                                   : GetGridCell(grid, column, row).trimmed().isEmpty();
        if (empty)
            return column;
    }
    return -1;
}

void ExchangeGridRows(QTableWidget& grid, int rowA, int rowB)
{
    if (rowA == rowB || rowA < 0 || rowB < 0 || rowA >= grid.rowCount() || rowB >= grid.rowCount())
        return;
    for (int column = GetGridFixedCols(grid); column < grid.columnCount(); ++column) {
        const QString textA = GetGridCell(grid, column, rowA);
        const QVariant objectA = GetGridObject(grid, column, rowA);
        SetGridCell(grid, column, rowA, GetGridCell(grid, column, rowB));
        SetGridObject(grid, column, rowA, GetGridObject(grid, column, rowB));
        SetGridCell(grid, column, rowB, textA);
        SetGridObject(grid, column, rowB, objectA);
    }
}

void ClearStringGrid(QTableWidget& grid)
{
    for (int row = GetGridFixedRows(grid); row < grid.rowCount(); ++row) {
        for (int column = GetGridFixedCols(grid); column < grid.columnCount(); ++column) {
            if (QTableWidgetItem* item = grid.item(row, column)) {
                item->setText(QString());
                item->setData(kGridObjectRole, QVariant());
            }
        }
    }
}

void ClearGridObjects(QTableWidget& grid)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int column = 0; column < grid.columnCount(); ++column) {
            if (QTableWidgetItem* item = grid.item(row, column))
                item->setData(kGridObjectRole, QVariant());
        }
    }
}
