/*
 * Draws the logo at its own pixel size: the constructor turns the key colour into transparency and
 * keeps the result, and each paint lays that picture over the button colour.
 */
#include "service/ui/logo.h"

#include "service/ui/ui_images.h"

#include <QPainter>
#include <QPixmap>

namespace qrn {

CLogo::CLogo(QWidget* parent) : QWidget(parent)
{
    // The key colour becomes a mask once, at load.
    QPixmap picture = QPixmap::fromImage(LoadLogoBitmap());
    picture.setMask(picture.createMaskFromColor(QColor::fromRgb(kLogoTransparentColour), Qt::MaskInColor));
    m_bitmap = picture.toImage();
    setFixedSize(m_bitmap.size());
}

void CLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The fill has to come first: it is what shows through the masked pixels.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.drawImage(QPoint(0, 0), m_bitmap);
}

} // namespace qrn
