/*
 * Draws one light as a centred circle. The setters store a value and ask for a repaint only if it
 * changed, so a renderer can set its lights on each step at little cost.
 */
#include "shiftlights/light_shape.h"

#include <QPainter>

TLightShape::TLightShape(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TLightShape::SetPenColour(const QColor& colour)
{
    if (m_penColour == colour)
        return;
    m_penColour = colour;
    update();
}

void TLightShape::SetBrushColour(const QColor& colour)
{
    if (m_brush.color() == colour)
        return;
    m_brush.setColor(colour);
    update();
}

void TLightShape::SetBrushStyle(Qt::BrushStyle style)
{
    if (m_brush.style() == style)
        return;
    m_brush.setStyle(style);
    update();
}

void TLightShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_penColour, 1));
    painter.setBrush(m_brush);
    // One less leaves room for the outline: 20 by 30 gives a circle of 19 at (0, 5).
    const int side = qMin(width(), height()) - 1;
    painter.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}
