/*
 * Builds a report list on QTreeWidget and keeps its columns readable. Two guard objects do the
 * width work for a QTreeView: one answers header signals at once and brings a narrow section back
 * up to its header's need, the other gathers row, model and viewport changes into a single queued
 * pass that hands spare width to cut columns. Both only widen, and a resize made by the second
 * runs through the first. Each is a child of the header or view it watches, and connects to the
 * model present at the call, so the model must be set before.
 */
#include "app/controls/list_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QMetaObject>
#include <QTreeView>

#include <algorithm>

namespace {

// Draws a row's caption moved right by its indent.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The left edge of the whole cell moves while the right edge stays, so icon, text and
    // selection background all start after the indent.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(Indent(option, index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    // Adds the same indent as paint, so the column widths that ContentWidthGuard works out leave
    // room for it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(option, index), 0);
    }

private:
    // The stored number counts image widths: an indent of 2 with 16-pixel images gives 32 pixels.
    // A cell without the role reads as 0, and a negative value counts as 0.
    static int Indent(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        if (index.column() != 0)
            return 0;
        return qMax(0, index.data(TListView::IndentRole).toInt()) * option.decorationSize.width();
    }
};

// Widens the header's sections to what their contents need.
class HeaderWidthGuard : public QObject {
public:
    explicit HeaderWidthGuard(QHeaderView* header) : QObject(header), m_header(header)
    {
        // Widen's own resize emits this signal again; the second call finds the section wide
        // enough and stops.
        connect(header, &QHeaderView::sectionResized, this, [this](int section) { Widen(section); });
        connect(header, &QHeaderView::sectionCountChanged, this, [this] { WidenAll(); });
        // The sort mark takes room in its section, so moving it changes what sections need.
        connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { WidenAll(); });
        header->installEventFilter(this);
        WidenAll();
    }

    // The model is the view's to change; the guard follows it.
    void Follow(QAbstractItemModel* model)
    {
        if (model)
            connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { WidenAll(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A new font or style changes the needed widths without any section being resized, so no
        // header signal would tell of it.
        if (watched == m_header && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
            WidenAll();
        return QObject::eventFilter(watched, event);
    }

private:
    void Widen(int section)
    {
        // A hidden section has size 0 and would look too narrow each time.
        if (m_header->isHidden() || m_header->isSectionHidden(section))
            return;
        const int least = m_header->sectionSizeHint(section);
        if (m_header->sectionSize(section) < least)
            m_header->resizeSection(section, least);
    }
    void WidenAll()
    {
        for (int section = 0; section < m_header->count(); ++section)
            Widen(section);
        // The view's least size follows its headers.
        if (QWidget* view = m_header->parentWidget())
            view->updateGeometry();
    }

    QHeaderView* m_header;
};

// Widens cut columns into the room the last column leaves, once the changes
// of one event round are in.
class ContentWidthGuard : public QObject {
public:
    // The last section stretches over the free space, which is why Fit treats it as the column
    // that gives up room.
    explicit ContentWidthGuard(QTreeView& view) : QObject(&view), m_view(view), m_viewport(view.viewport())
    {
        view.header()->setStretchLastSection(true);
        m_viewport->installEventFilter(this);
        Follow(view.model());
    }

    void Follow(QAbstractItemModel* model)
    {
        if (model == nullptr)
            return;
        // These two signals share one signature, so a single list can hold both; the others have
        // different types.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, [this] { Schedule(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { Schedule(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { Schedule(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { Schedule(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The viewport still sends events while the view is being destroyed,
        // when the view is no longer a view: compare with the pointer kept.
        if (watched == m_viewport && event->type() == QEvent::Resize)
            Schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    // The flag merges requests: filling a list with 500 rows in one go queues one Fit. The call is
    // bound to this object and is dropped if the guard is destroyed first.
    void Schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(this, [this] { Fit(); }, Qt::QueuedConnection);
    }

    void Fit()
    {
        // Cleared before any resizing, so a change that Fit itself causes can queue another pass.
        m_scheduled = false;
        QHeaderView* header = m_view.header();
        const int count = header->count();
        // Finds the last visible column. With none before it there is nothing to widen.
        int last = count - 1;
        while (last >= 0 && header->isSectionHidden(last))
            --last;
        if (last <= 0)
            return;
        int used = 0;
        for (int section = 0; section < last; ++section)
            if (!header->isSectionHidden(section))
                used += header->sectionSize(section);
        // Called through the base class because QTreeView makes sizeHintForColumn protected.
        const int lastNeeds = std::max(static_cast<QAbstractItemView&>(m_view).sizeHintForColumn(last), header->sectionSizeHint(last));
        // With a viewport of 400, 250 used by the other columns and 80 needed by the last, 70 is
        // left. A column short by 50 gets all of it, the next one short by 40 gets the remaining
        // 20.
        int room = m_view.viewport()->width() - used - lastNeeds;
        for (int section = 0; section < last && room > 0; ++section) {
            if (header->isSectionHidden(section))
                continue;
            const int needs = std::max(static_cast<QAbstractItemView&>(m_view).sizeHintForColumn(section), header->sectionSizeHint(section));
            const int short_ = needs - header->sectionSize(section);
            if (short_ <= 0)
                continue;
            const int grow = std::min(short_, room);
            header->resizeSection(section, header->sectionSize(section) + grow);
            room -= grow;
        }
    }

    QTreeView& m_view;
    QWidget* m_viewport;
    bool m_scheduled = false;
};

} // namespace

void FitColumnsToContents(QTreeView& view)
{
    new ContentWidthGuard(view);
}

void KeepColumnsWideAsHeaders(QTreeView& view)
{
    auto* guard = new HeaderWidthGuard(view.header());
    guard->Follow(view.model());
}

TListView::TListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(false);
    // The view does not take ownership of a delegate; the parent passed here deletes it.
    setItemDelegate(new IndentDelegate(this));
    KeepColumnsWideAsHeaders(*this);
    FitColumnsToContents(*this);
}

// Adds both frame edges, a scroll bar's width even when none shows, and each visible header's
// need: frame 1, bar 16 and three headers of 60 give 198. HeaderWidthGuard calls updateGeometry so
// that layouts ask again.
QSize TListView::minimumSizeHint() const
{
    const QSize least = QTreeWidget::minimumSizeHint();
    const QHeaderView* columns = header();
    if (columns->isHidden())
        return least;
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int column = 0; column < columns->count(); ++column) {
        if (!columns->isSectionHidden(column))
            width += columns->sectionSizeHint(column);
    }
    return QSize(std::max(least.width(), width), least.height());
}

// Counts the cells the item itself holds, not the list's columns. An item with no cells yet gives
// 0, not -1.
int TListView::SubItemCount(const QTreeWidgetItem& item)
{
    return item.columnCount() > 1 ? item.columnCount() - 1 : 0;
}
