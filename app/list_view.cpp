/*
 * Sets up a tree widget as a flat, read-only list that selects one whole row at a time. The
 * delegate it installs reads IndentRole from a row's data and shifts the caption in the first
 * column.
 */
#include "app/list_view.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace {

// Draws a row's caption moved right by its indent.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option is const, so a copy is narrowed from the left.
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(Indent(option, index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Widened by the same indent, or a column sized to its contents would cut the caption.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(option, index), 0);
    }

private:
    static int Indent(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        if (index.column() != 0)
            return 0;
        // Missing or negative data counts as 0; a value of 2 with decorations 16 wide gives 32.
        return qMax(0, index.data(TListView::IndentRole).toInt()) * option.decorationSize.width();
    }
};

} // namespace

TListView::TListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    setItemDelegate(new IndentDelegate(this));
}

int TListView::SubItemCount(const QTreeWidgetItem& item)
{
    // Column 0 is not counted: 3 columns give 2.
    return item.columnCount() > 1 ? item.columnCount() - 1 : 0;
}
