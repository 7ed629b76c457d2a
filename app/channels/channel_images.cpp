/*
 * Draws the picker's icons with QPainter, so no image file is needed. Each helper paints on a
 * transparent 16 by 16 pixmap, and MakeChannelSelectImages puts the results in index order.
 */
#include "app/channels/channel_images.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kSize = 16;

QPixmap Blank()
{
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined content, so it must be filled before it is painted on.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon Folder(const QColor& colour)
{
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(160));
    painter.setBrush(colour);
    painter.drawRect(1, 3, 6, 3);
    // Drawn after the tab, so that it covers the tab's lower edge.
    painter.drawRect(1, 5, 13, 9);
    return QIcon(pixmap);
}

QIcon Channel(const QColor& colour, bool crossed)
{
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(160));
    painter.setBrush(colour);
    painter.drawEllipse(3, 3, 10, 10);
    if (crossed) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(5, 8, 11, 8);
    }
    return QIcon(pixmap);
}

} // namespace

QList<QIcon> MakeChannelSelectImages()
{
    const QIcon empty(Blank());
    // Position is the index: the empty icons hold places 0, 3, 6 and 7.
    return {empty,
            Folder(QColor(0xF0, 0xC8, 0x40)),
            Folder(QColor(0x50, 0x90, 0xE0)),
            empty,
            Channel(QColor(0x30, 0xA0, 0x40), false),
            Channel(QColor(0xA0, 0xA0, 0xA0), true),
            empty,
            empty};
}
