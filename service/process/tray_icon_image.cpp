#include "service/process/tray_icon_image.h"

#include <QPainter>
#include <QPixmap>

namespace qrn {

QIcon MakeDiscoveryIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(size / 2.0, size / 2.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
        painter.drawEllipse(centre, size * 0.14, size * 0.14);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x1f, 0x5f, 0xa8), std::max(1.0, size / 12.0)));
        for (const double radius : {0.28, 0.44})
            painter.drawEllipse(centre, size * radius, size * radius);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace qrn
