/*
 * Reads, fills, selects and sizes the rows of a TListView by index. Row indices go through
 * ListViewItemAt, whose null for a bad index makes the callers do nothing or give a neutral value;
 * only ListViewSetCell accepts an index one past the end, to append. A row is built caption first,
 * then its sub-items from left to right, and after that its images and indent, which need cells or
 * a row that already exist. Images also need the list's small images to be set beforehand.
 */
#include "app/controls/list_view_helpers.h"

#include "app/controls/list_view.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QWidget>

#include <algorithm>
#include <vector>

TListView* MakeReportListView(QWidget* parent, const char* name, const QStringList& headers, int firstColumnWidth)
{
    auto* view = new TListView(parent);
    view->setObjectName(QString::fromLatin1(name));
    // In a titled box the title says what the list holds; elsewhere the
    // caller names it.
    if (const auto* box = qobject_cast<const QGroupBox*>(parent); box && !box->title().isEmpty())
        view->setAccessibleName(QString(box->title()).remove(QLatin1Char('&')));
    // The columns must exist before the width of the first one can be set.
    view->setColumnCount(static_cast<int>(headers.size()));
    view->setHeaderLabels(headers);
    // A width smaller than the header needs is raised again by the list's header guard.
    view->setColumnWidth(0, firstColumnWidth);
    view->header()->setStretchLastSection(true);
    view->setRootIsDecorated(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

int ListViewItemCount(const TListView* listView)
{
    return listView ? listView->topLevelItemCount() : 0;
}

int ListViewColumnCount(const TListView* listView)
{
    return listView ? listView->columnCount() : 0;
}

int ListViewSelectedCount(const TListView* listView)
{
    return listView ? static_cast<int>(listView->selectedItems().size()) : 0;
}

int ListViewVisibleRowCount(const TListView* listView)
{
    if (!listView)
        return 0;
    // The first row stands for all, since the list uses uniform row heights. An empty list falls
    // back on the font height plus 2, which also keeps the divisor above zero. A viewport of 200
    // with rows of 18 gives 11; a row cut at the bottom is not counted.
    int rowHeight = 0;
    if (listView->topLevelItemCount() > 0)
        rowHeight = listView->visualItemRect(listView->topLevelItem(0)).height();
    if (rowHeight <= 0)
        rowHeight = listView->fontMetrics().height() + 2;
    return listView->viewport()->height() / rowHeight;
}

int ListViewSelectedIndex(const TListView* listView)
{
    if (!listView)
        return -1;
    // Goes by selection, not by the current item, which may be unselected.
    for (int i = 0; i < listView->topLevelItemCount(); ++i) {
        if (listView->topLevelItem(i)->isSelected())
            return i;
    }
    return -1;
}

QTreeWidgetItem* ListViewItemAt(const TListView* listView, int index)
{
    if (!listView || index < 0 || index >= listView->topLevelItemCount())
        return nullptr;
    return listView->topLevelItem(index);
}

bool ListViewIsItemSelected(const TListView* listView, int index)
{
    const QTreeWidgetItem* item = ListViewItemAt(listView, index);
    return item && item->isSelected();
}

// An item that had no pointer stored gives null, the same answer as a missing item.
void* ListViewItemData(const TListView* listView, int index)
{
    const QTreeWidgetItem* item = ListViewItemAt(listView, index);
    return item ? item->data(0, TListView::DataRole).value<void*>() : nullptr;
}

QString ListViewCellText(const TListView* listView, int index, int column)
{
    const QTreeWidgetItem* item = ListViewItemAt(listView, index);
    if (!item || column < 0)
        return {};
    if (column == 0)
        return item->text(0);
    // A row with a caption and two sub-items answers for columns 0 to 2; beyond that the text is
    // empty, even if the list has more columns.
    if (column <= TListView::SubItemCount(*item))
        return item->text(column);
    return {};
}

QTreeWidgetItem* ListViewSetCell(TListView* listView, int index, int column, const QString& text, void* data)
{
    if (!listView || column < 0)
        return nullptr;
    if (column == 0) {
        QTreeWidgetItem* item = nullptr;
        // Creating the item with the list as parent appends it, so no separate insert follows.
        if (index == listView->topLevelItemCount()) {
            item = new QTreeWidgetItem(listView);
        } else {
            item = ListViewItemAt(listView, index);
            if (!item)
                return nullptr;
        }
        item->setText(0, text);
        // Rewriting a caption replaces the pointer too, so callers must pass the current one again
        // each time.
        item->setData(0, TListView::DataRole, QVariant::fromValue(data));
        return item;
    }
    QTreeWidgetItem* item = ListViewItemAt(listView, index);
    if (!item)
        return nullptr;
    // Rows are filled from left to right: a sub-item may be appended, but no
    // gap is left before it.
    if (column - 1 > TListView::SubItemCount(*item))
        return nullptr;
    // With a caption and one sub-item, column 1 is overwritten and column 2 appended, while column
    // 3 was refused above.
    item->setText(column, text);
    return item;
}

// A bad index leaves the present selection as it is, because ListViewSelectItem returns before
// clearing anything.
void ListViewSelectIndex(TListView* listView, int index)
{
    ListViewSelectItem(listView, ListViewItemAt(listView, index), nullptr);
}

void ListViewSelectItem(TListView* listView, QTreeWidgetItem* item, QWidget* keepFocused)
{
    if (!listView || !item)
        return;
    // The focused control is looked up before the selection changes, as code run by that change
    // may move the focus.
    QWidget* form = listView->window();
    if (!keepFocused && form)
        keepFocused = form->focusWidget();
    listView->clearSelection();
    // Making the item current selects it in a single-selection list; the
    // current item of a multi-selection list is selected as well.
    listView->setCurrentItem(item);
    item->setSelected(true);
    // Focus is not handed back to a control that is disabled or hidden, nor to the list itself.
    if (form && keepFocused && keepFocused != listView && keepFocused->isEnabled() && keepFocused->isVisible())
        keepFocused->setFocus();
}

// Deleting an item takes it out of the list, and later rows move up by one, so several rows should
// be deleted from the highest index down. The object behind the data pointer is left alone.
void ListViewDeleteItem(TListView* listView, int index)
{
    delete ListViewItemAt(listView, index);
}

void ListViewClear(TListView* listView)
{
    // Clearing resets the model, which is spared for a list that is already empty.
    if (listView && listView->topLevelItemCount() > 0)
        listView->clear();
}

void ListViewSetColumnWidth(TListView* listView, int column, int width)
{
    if (listView && column >= 0 && column < listView->columnCount() && width > 0)
        listView->setColumnWidth(column, width);
}

// Width 300 over headers needing 150, 80 and 60: the share is 100, so the first takes 150. The
// other two then share 150, and 80 is more than 75, so the second takes 80. The third gets the
// last 70.
void ListViewSpreadColumns(TListView* listView, int width)
{
    if (!listView || listView->columnCount() == 0)
        return;
    const int columns = listView->columnCount();
    std::vector<bool> fixed(static_cast<std::size_t>(columns), false);
    int remaining = width;
    int shared = columns;
    // Columns that need more than an equal share take it, until none is left.
    for (bool changed = true; changed && shared > 0;) {
        changed = false;
        // One share holds for a whole pass; columns fixed in it change the share of the next. Each
        // repeat needs a newly fixed column, so the loop ends.
        const int share = remaining / shared;
        for (int column = 0; column < columns; ++column) {
            const int need = listView->header()->sectionSizeHint(column);
            if (!fixed[static_cast<std::size_t>(column)] && need > share) {
                fixed[static_cast<std::size_t>(column)] = true;
                listView->setColumnWidth(column, need);
                remaining -= need;
                --shared;
                changed = true;
            }
        }
    }
    // Whole-number division may leave a few pixels over. When every column is fixed, shared is 0
    // and the loop must not divide.
    for (int column = 0; column < columns && shared > 0; ++column) {
        if (!fixed[static_cast<std::size_t>(column)])
            listView->setColumnWidth(column, std::max(0, remaining / shared));
    }
}

void ListViewSetCellImage(TListView* listView, int index, int column, int imageIndex)
{
    if (!listView || column < 0 || column >= listView->columnCount())
        return;
    const QList<QIcon>* images = listView->SmallImages();
    // A negative index passes this check on purpose: it removes the icon further down.
    if (!images || imageIndex >= images->size())
        return;
    QTreeWidgetItem* item = ListViewItemAt(listView, index);
    // The caption cell can take an image in any row, a sub-item only once it has been written.
    if (!item || (column > 0 && column > TListView::SubItemCount(*item)))
        return;
    item->setData(column, TListView::ImageIndexRole, imageIndex);
    item->setIcon(column, imageIndex >= 0 ? images->at(imageIndex) : QIcon());
}

void ListViewSetItemIndent(TListView* listView, int index, int indent)
{
    QTreeWidgetItem* item = ListViewItemAt(listView, index);
    if (!item)
        return;
    // Stored as a count, not in pixels; IndentDelegate multiplies it by the image width when
    // drawing and measuring.
    item->setData(0, TListView::IndentRole, indent);
}
