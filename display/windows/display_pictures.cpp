/*
 * Paints a small dash panel in code, with the area of the requested part in orange and the others
 * in grey-green.
 */
#include "display/windows/display_pictures.h"

#include <QPainter>

QPixmap DisplayPicture(DisplayPart part)
{
    QPixmap picture(168, 96);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.setBrush(QColor(70, 78, 70));
    painter.drawRoundedRect(QRectF(1, 1, 166, 94), 10, 10);
    // None has no entry here, so asking for it highlights nothing.
    const struct {
        DisplayPart Part;
        QRectF Area;
    } areas[] = {
        {DisplayPart::BarGraph, {12, 8, 144, 12}}, {DisplayPart::Top, {64, 24, 40, 14}},
        {DisplayPart::Left, {10, 42, 48, 22}},     {DisplayPart::Centre, {70, 42, 28, 22}},
        {DisplayPart::Right, {110, 42, 48, 22}},   {DisplayPart::Bottom, {10, 70, 148, 16}},
    };
    // Drops the outline pen, so that only the panel itself has a dark border.
    painter.setPen(Qt::NoPen);
    for (const auto& area : areas) {
        painter.setBrush(area.Part == part ? QColor(255, 170, 40) : QColor(150, 165, 150));
        painter.drawRect(area.Area);
    }
    return picture;
}
