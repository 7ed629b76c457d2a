/*
 * Paints a combo box through one callback: the list's delegate and the closed box's paint event
 * both end in PaintItem, which passes the rectangle, index and disabled state on to the owner's
 * function.
 */
#include "shiftlights/pattern_combo_box.h"

#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

// The list's items go to the same painter as the closed box.
class PatternItemDelegate : public QStyledItemDelegate {
public:
    PatternItemDelegate(TPatternComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_combo->PaintItem(*painter, option.rect.adjusted(2, 1, -2, -1), index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {24, 15}; }

private:
    TPatternComboBox* m_combo;
};

} // namespace

TPatternComboBox::TPatternComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new PatternItemDelegate(this));
}

void TPatternComboBox::PaintItem(QPainter& painter, const QRect& rect, int index) const
{
    // Without a callback the item stays blank; calling an empty std::function would throw.
    if (m_draw)
        m_draw(painter, rect, index, !isEnabled());
}

void TPatternComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style has drawn just the frame and arrow so far. With nothing selected the index is -1,
    // and the callback receives that -1 as well.
    PaintItem(painter, field.adjusted(1, 2, -1, -2), currentIndex());
}
