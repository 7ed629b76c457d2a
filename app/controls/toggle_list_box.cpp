/*
 * Draws a list whose rows carry a tick box and turns clicks and the space bar into toggles,
 * storing no state itself. The view paints through the delegate, which hands the row to DrawItem,
 * and that asks OnGetState. Input is posted as an event; event() later runs UMToggleItem, which
 * asks OnStateChanging, reports through OnSetState and repaints the row. Drawing and hit test
 * share get_box_size, so box and clickable strip move together.
 */
#include "app/controls/toggle_list_box.h"

#include "platform/colour.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <array>
#include <cstdlib>

namespace {

// The system's check mark, 13 pixels square, one column narrower as the list
// uses it.
QBitmap MakeTickBitmap()
{
    static const char* const rows[] = {
        "............", "............", "..........#.", ".........##.", "........###.",
        ".#.....###..", ".##...###...", ".###.###....", "..#####.....", "...###......",
        "....#.......", "............", "............",
    };
    constexpr int width = 12;
    constexpr int height = 13;
    // fromData reads rows packed to whole bytes: 12 pixels need (12 + 7) / 8 = 2 bytes.
    constexpr int stride = (width + 7) / 8;
    std::array<uchar, stride * height> bits{};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Format_MonoLSB keeps the leftmost pixel in the lowest bit, so column 10 becomes bit
            // 2 of the row's second byte.
            if (rows[y][x] == '#')
                bits[y * stride + x / 8] |= uchar(1u << (x % 8));
        }
    }
    return QBitmap::fromData(QSize(width, height), bits.data(), QImage::Format_MonoLSB);
}

} // namespace

// Entries of the one fixed height, drawn by the list.
class CToggleListDelegate : public QStyledItemDelegate {
public:
    // As the list's child the delegate is deleted with it; setItemDelegate takes no ownership.
    explicit CToggleListDelegate(TToggleListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // DrawItem changes font, pen and background, which must not carry over to the next row.
        painter->save();
        m_list->DrawItem(index.row(), option.rect, option.state & QStyle::State_Selected,
                         *painter);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_list->ItemHeight());
    }

private:
    TToggleListBox* m_list;
};

TToggleListBox::TToggleListBox(QWidget* parent) : QListWidget(parent)
{
    m_tickColor = palette().color(QPalette::Text);
    m_tick = MakeTickBitmap();
    m_itemHeight = m_tick.height() * 3 / 2;
    setUniformItemSizes(true);
    setItemDelegate(new CToggleListDelegate(this));
}

TToggleListBox::~TToggleListBox() = default;

void TToggleListBox::SetShowTicks(bool value)
{
    m_showTicks = value;
    viewport()->update();
}

void TToggleListBox::SetTriState(bool value)
{
    m_triState = value;
    viewport()->update();
}

void TToggleListBox::SetTickColor(const QColor& colour)
{
    m_tickColor = colour;
    viewport()->update();
}

// With the 13-pixel-high mark the row height is 13 * 3 / 2 = 19, the indent 13 / 4 = 3 and the top
// offset (19 - 13) / 2 = 3. The width is 12 + 1, the extra column being the left border.
void TToggleListBox::get_box_size(int& indent, int& boxTop, int& bitmapHeight,
                                  int& boxWidth) const
{
    bitmapHeight = m_tick.height();
    boxWidth = m_tick.width() + 1;
    indent = bitmapHeight / 4;
    boxTop = (m_itemHeight - bitmapHeight) / 2;
}

QRect TToggleListBox::TickBoxRect(const QPoint& origin) const
{
    int indent, boxTop, h, w;
    get_box_size(indent, boxTop, h, w);
    return QRect(origin.x() + indent, origin.y() + boxTop, w, h);
}

int TToggleListBox::GetState(int item)
{
    int state = 0;
    if (OnGetState)
        OnGetState(this, item, state);
    return state;
}

void TToggleListBox::DrawItem(int index, const QRect& rect, bool selected, QPainter& painter)
{
    int indent, boxTop, h, w;
    get_box_size(indent, boxTop, h, w);
    const QFontMetrics metrics(font());
    const int textTop = rect.top() + (m_itemHeight - std::abs(metrics.height())) / 2;
    const QPalette& colours = palette();
    const QColor background = colours.color(QPalette::Base);

    painter.fillRect(rect, selected ? colours.highlight() : colours.base());
    painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.setFont(font());
    const QString text = item(index) ? item(index)->text() : QString();
    if (!m_showTicks) {
        painter.drawText(QPoint(rect.left() + 2, textTop + metrics.ascent()), text);
        return;
    }
    // One indent stands before the box and two after it: the text starts 3 * 3 + 13 = 22 pixels
    // in.
    painter.drawText(QPoint(rect.left() + 3 * indent + w, textTop + metrics.ascent()), text);

    const int state = GetState(index);
    const QRect box = TickBoxRect(rect.topLeft());
    // Without TriState a state of 2 ends in the last branch and shows a tick, as does any other
    // nonzero value.
    if (state == 0) {
        painter.fillRect(box, background);
    } else if (m_triState && state == 2) {
        painter.fillRect(box, ColorToQColor(clGrayText));
    } else {
        // The mark in the tick colour on the list's background.
        painter.setBackgroundMode(Qt::OpaqueMode);
        // In opaque mode a bitmap's clear pixels take this brush, so the box keeps the base colour
        // on a selected row too.
        painter.setBackground(background);
        painter.setPen(m_tickColor);
        painter.drawPixmap(box.left() + 1, box.top(), m_tick);
        painter.setBackgroundMode(Qt::TransparentMode);
    }
    painter.setPen(colours.color(QPalette::Text));
    painter.setBrush(Qt::NoBrush);
    // Drawn last, over the filling. A one-pixel pen outlines one pixel more than the given size,
    // hence the shrink by one.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

void TToggleListBox::PostToggle(int item)
{
    QApplication::postEvent(this, new CToggleItemEvent(item));
}

int TToggleListBox::UMToggleItem(int item)
{
    const int state = GetState(item);
    if (!OnSetState)
        return 0;
    // Clear becomes ticked; ticked and grey both become clear, so a toggle never yields grey.
    const bool newState = state <= 0;
    bool allow = true;
    if (OnStateChanging)
        OnStateChanging(this, item, newState, allow);
    if (!allow)
        return 0;
    OnSetState(this, item, newState);
    // Must follow OnSetState, since painting asks OnGetState again. item() is null if the row has
    // gone since the event was posted.
    if (QListWidgetItem* entry = this->item(item))
        viewport()->update(visualItemRect(entry));
    return 1;
}

bool TToggleListBox::event(QEvent* event)
{
    // The cast goes by the type number alone, so no other event class may reach this list under
    // that number.
    if (event->type() == static_cast<QEvent::Type>(UM_TOGGLE_ITEM)) {
        UMToggleItem(static_cast<CToggleItemEvent*>(event)->WParam);
        return true;
    }
    return QListWidget::event(event);
}

void TToggleListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const bool multiple = selectionMode() == QAbstractItemView::MultiSelection
        || selectionMode() == QAbstractItemView::ExtendedSelection;
    const Qt::KeyboardModifiers keys = event->modifiers();
    // Shift without Ctrl extends the selection instead and takes the ordinary path below. A drag
    // press posts no toggle.
    if (dragEnabled() && multiple && (!(keys & Qt::ShiftModifier) || (keys & Qt::ControlModifier))
        && index.isValid() && selectionModel()->isSelected(index)) {
        // A press on a selected entry begins a drag of the whole selection.
        QListWidget::mousePressEvent(event);
        return;
    }
    QListWidget::mousePressEvent(event);

    int indent, boxTop, h, w;
    get_box_size(indent, boxTop, h, w);
    // Only x counts: with an indent of 3 and a width of 13, columns 4 to 15 toggle at any height
    // within the row.
    if (pos.x() > indent && pos.x() < indent + w && index.isValid())
        PostToggle(index.row());
}

void TToggleListBox::keyPressEvent(QKeyEvent* event)
{
    // Space is kept from the base class, which would use it on the selection; currentRow() is -1
    // without a current entry.
    if (event->key() == Qt::Key_Space && currentRow() >= 0 && currentRow() < count()) {
        PostToggle(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}
