#pragma once

#include <QString>
#include <QStringList>

class QTreeWidgetItem;
class QWidget;
class TListView;

// Small helpers on a report-style list. Column 0 is an item's caption and
// column c above 0 its sub-item c - 1. Every helper accepts a missing list
// (doing nothing and giving the neutral value) and ignores indices out of
// range.

// A report list of whole rows, one selected at a time, not edited in place,
// its last column taking the room left; named as windows and tests find it,
// and for screen readers by the title of the box it is made in.
TListView* MakeReportListView(QWidget* parent, const char* name, const QStringList& headers, int firstColumnWidth);

int ListViewItemCount(const TListView* listView);
int ListViewColumnCount(const TListView* listView);
int ListViewSelectedCount(const TListView* listView);
// Rows that fit in the visible part of the list.
int ListViewVisibleRowCount(const TListView* listView);
// The first selected item's index; -1 when none is selected.
int ListViewSelectedIndex(const TListView* listView);
QTreeWidgetItem* ListViewItemAt(const TListView* listView, int index);
bool ListViewIsItemSelected(const TListView* listView, int index);
void* ListViewItemData(const TListView* listView, int index);
QString ListViewCellText(const TListView* listView, int index, int column);
// Column 0 writes the caption and data pointer of item `index`, appending an
// item when index is the count. Column c above 0 writes sub-item c - 1 of an
// existing item, appending it when it would be the next one; the data pointer
// stays. Returns the item written, or null when nothing was.
QTreeWidgetItem* ListViewSetCell(TListView* listView, int index, int column, const QString& text, void* data);
void ListViewSelectIndex(TListView* listView, int index);
// Selects the item alone without taking the keyboard focus from the control
// (by default the window's focused control).
void ListViewSelectItem(TListView* listView, QTreeWidgetItem* item, QWidget* keepFocused = nullptr);
void ListViewDeleteItem(TListView* listView, int index);
void ListViewClear(TListView* listView);
void ListViewSetColumnWidth(TListView* listView, int column, int width);
// Shares the width out equally over the columns; a column whose header needs
// more than its share gets what it needs and the others share the rest.
void ListViewSpreadColumns(TListView* listView, int width);
// An image index of the list's small images, or -1 for none.
void ListViewSetCellImage(TListView* listView, int index, int column, int imageIndex);
void ListViewSetItemIndent(TListView* listView, int index, int indent);
