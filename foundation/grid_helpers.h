#pragma once

#include <QString>
#include <QVariant>

#include <vector>

class QLineEdit;
class QTableWidget;

// A table widget stands in for the string grid. Its fixed (title) rows and
// columns are ordinary cells at its top and left, counted in its row and
// column numbers; their number is kept in the grid's "FixedRows" and
// "FixedCols" properties (0 when never set), so a grid class may declare
// them as properties of its own.
int GetGridFixedRows(const QTableWidget& grid);
int GetGridFixedCols(const QTableWidget& grid);
void SetGridFixedRows(QTableWidget& grid, int count);
void SetGridFixedCols(QTableWidget& grid, int count);

// Cell texts and the object attached to each cell (kept in kGridObjectRole).
constexpr int kGridObjectRole = Qt::UserRole;
QString GetGridCell(const QTableWidget& grid, int column, int row);
void SetGridCell(QTableWidget& grid, int column, int row, const QString& text);
QVariant GetGridObject(const QTableWidget& grid, int column, int row);
void SetGridObject(QTableWidget& grid, int column, int row, const QVariant& object);

// Non-fixed rows wholly in view from the top row.
int GetGridVisibleRowCount(const QTableWidget& grid);

void ScaleAndFitGrid(QTableWidget& grid, bool fitHeight);
void FitGridColumns(QTableWidget& grid, bool fitHeight);
// Widths and heights designed at 96 pixels per inch, scaled to the screen's
// (or the given) resolution.
void ScaleGridToScreen(QTableWidget& grid);
void ScaleGridToScreen(QTableWidget& grid, int pixelsPerInch);
// Widens or narrows the last column so the columns fill the grid; nothing
// when the grid may scroll horizontally.
void StretchLastGridColumn(QTableWidget& grid);
// Makes the grid exactly as high as the rows now wholly in view.
void FitGridHeightToRows(QTableWidget& grid);
// Spreads the difference between the widths and the grid's width over the
// columns (from first on), applies them and leaves them in widths. An empty
// list changes nothing.
void FitGridColumnWidths(QTableWidget& grid, std::vector<int>& widths);
void FitGridColumnWidthsFrom(QTableWidget& grid, std::vector<int>& widths, int first);

void ClearGridSelection(QTableWidget& grid);
void SelectFirstGridCell(QTableWidget& grid);
void ScrollGridToCell(QTableWidget& grid, int column, int row);
// Ends any cell editing, brings the cell into view and selects it alone.
void SelectGridCell(QTableWidget& grid, int column, int row);
// Starts editing the current cell as F2 does (when the grid allows editing)
// and selects the editor's whole text.
void StartGridCellEdit(QTableWidget& grid);
// The editor of the cell being edited, or null.
QLineEdit* GetGridInplaceEditor(const QTableWidget& grid);

// Emptiness ignores blanks around a text and the fixed cells.
bool IsGridRowEmpty(const QTableWidget& grid, int row);
bool IsGridColumnEmpty(const QTableWidget& grid, int column);
// The first non-fixed row whose cell in the column is empty, or with a column
// below 0 the first empty row; -1 when none.
int FindEmptyGridRow(const QTableWidget& grid, int column);
int FindEmptyGridColumn(const QTableWidget& grid, int row);
// Exchanges texts and objects of two rows in the non-fixed columns.
void ExchangeGridRows(QTableWidget& grid, int rowA, int rowB);
// Empties the non-fixed cells and drops their objects.
void ClearStringGrid(QTableWidget& grid);
// Drops every cell's object, fixed cells included; texts stay.
void ClearGridObjects(QTableWidget& grid);
