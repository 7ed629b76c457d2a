#pragma once

#include <QComboBox>

#include <functional>

// A combo box whose items, in the list and in the closed box, are painted by
// its owner: the painter, the item's rectangle, its index and whether the box
// is disabled.
class TPatternComboBox : public QComboBox {
    Q_OBJECT
public:
    using DrawItem = std::function<void(QPainter&, const QRect&, int index, bool disabled)>;

    explicit TPatternComboBox(QWidget* parent = nullptr);
    void SetDrawItem(DrawItem draw) { m_draw = std::move(draw); }
    void PaintItem(QPainter& painter, const QRect& rect, int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawItem m_draw;
};
