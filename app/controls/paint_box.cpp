/*
 * Passes paint events to the owner's OnPaint; without one, nothing is drawn.
 */
#include "app/controls/paint_box.h"

#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    OnPaint(painter);
}
