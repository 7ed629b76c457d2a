/*
 * Builds the images for the main window's menus and tool bar and adds them to an image list. Two
 * come from the current Qt style, and Glyph paints the others in code on a 16 by 16 pixmap, from a
 * shape and a colour. FillMainMenuImages makes the calls in the order of the MainMenuImage
 * enumerators, since an image's place in the list is the index by which it is looked up.
 */
#include "app/shell/main_menu_images.h"

#include "app/shell/form_main.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

// Names drawings, not menu entries. The order here is free, because an image's index comes from
// the order of the Add calls and not from this enum.
enum class Shape { Question, Document, Tick, List, Chip, Chart, Screen, Bell, ArrowUp, ArrowDown, Gauge, Wave, Play, Pencil };

QIcon Glyph(Shape shape, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Outlines use a darker shade of the fill colour. Cases that need another pen or brush replace
    // these defaults for themselves.
    QPen pen(colour.darker(150), 1.2);
    p.setPen(pen);
    p.setBrush(colour);
    // Every enumerator has its own case; a new one without a case would give a blank, transparent
    // icon.
    switch (shape) {
    case Shape::Question: {
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // A pixel size keeps the character inside the 13 pixel circle whatever the screen
        // resolution.
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Shape::Document:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.drawLine(QPointF(5.5, 5), QPointF(10.5, 5));
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        p.drawLine(QPointF(5.5, 11), QPointF(9, 11));
        break;
    case Shape::Pencil: {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 3.5, 10, 11));
        // The page was filled white, so the glyph colour is put back for the slanted bar across
        // it.
        p.setBrush(colour);
        QPainterPath path;
        path.moveTo(6, 12);
        path.lineTo(14, 4);
        path.lineTo(15, 5);
        path.lineTo(7, 13);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Shape::Tick:
        // Lines are drawn by the pen alone, so the pen takes the full colour here. The round caps
        // close the joint at (6.5, 12.5).
        p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 9), QPointF(6.5, 12.5));
        p.drawLine(QPointF(6.5, 12.5), QPointF(13, 3.5));
        break;
    case Shape::List:
        for (int row = 0; row < 4; ++row) {
            p.drawRect(QRectF(1.5, 2.5 + row * 3.3, 2, 2));
            p.drawLine(QPointF(5.5, 3.5 + row * 3.3), QPointF(14.5, 3.5 + row * 3.3));
        }
        break;
    case Shape::Chip:
        p.drawRect(QRectF(4.5, 4.5, 7, 7));
        for (int i = 0; i < 3; ++i) {
            // The leads sit at 5.5, 8 and 10.5 on each of the four sides.
            const double at = 5.5 + i * 2.5;
            p.drawLine(QPointF(at, 1.5), QPointF(at, 4.5));
            p.drawLine(QPointF(at, 11.5), QPointF(at, 14.5));
            p.drawLine(QPointF(1.5, at), QPointF(4.5, at));
            p.drawLine(QPointF(11.5, at), QPointF(14.5, at));
        }
        break;
    case Shape::Chart:
        // Top and height add up to 14.5 in all three bars, which gives them a common base line.
        p.drawRect(QRectF(2.5, 9.5, 3, 5));
        p.drawRect(QRectF(6.5, 5.5, 3, 9));
        p.drawRect(QRectF(10.5, 2.5, 3, 12));
        break;
    case Shape::Screen:
        p.drawRect(QRectF(1.5, 2.5, 13, 9));
        p.drawLine(QPointF(8, 11.5), QPointF(8, 14));
        p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
        break;
    case Shape::Bell: {
        QPainterPath path;
        path.moveTo(3, 12);
        path.cubicTo(5, 10, 3, 2, 8, 2);
        // Mirrors the first curve about x = 8.
        path.cubicTo(13, 2, 11, 10, 13, 12);
        path.closeSubpath();
        p.drawPath(path);
        p.drawEllipse(QRectF(6.5, 12, 3, 3));
        break;
    }
    case Shape::ArrowUp:
    case Shape::ArrowDown: {
        const bool up = shape == Shape::ArrowUp;
        QPainterPath path;
        path.moveTo(8, up ? 1.5 : 14.5);
        path.lineTo(14, up ? 8 : 8);
        path.lineTo(10.5, 8);
        path.lineTo(10.5, up ? 14.5 : 1.5);
        path.lineTo(5.5, up ? 14.5 : 1.5);
        path.lineTo(5.5, 8);
        path.lineTo(2, 8);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Shape::Gauge:
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(12, 4.5));
        break;
    case Shape::Wave: {
        // An open path would still be filled, so the brush is switched off.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 1.8));
        QPainterPath path;
        path.moveTo(1, 8);
        path.cubicTo(3, 1, 5, 1, 6, 8);
        path.cubicTo(7, 15, 9, 15, 10.5, 8);
        path.cubicTo(12, 1, 14, 1, 15, 8);
        p.drawPath(path);
        break;
    }
    case Shape::Play: {
        QPainterPath path;
        path.moveTo(4, 2);
        path.lineTo(13, 8);
        path.lineTo(4, 14);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    }
    // Painting has to end before the pixmap is shared with the icon.
    p.end();
    return QIcon(pixmap);
}

} // namespace

// Any change here must be matched in MainMenuImage: the Tick is added fourth and so answers to
// ImageCheckChannels, which is 3.
void FillMainMenuImages(TImageList& images)
{
    QStyle* style = QApplication::style();
    images.Add(style->standardIcon(QStyle::SP_DialogOpenButton));
    images.Add(style->standardIcon(QStyle::SP_DialogSaveButton));
    images.Add(Glyph(Shape::Pencil, QColor(0x2b, 0x6c, 0xb0)));
    images.Add(Glyph(Shape::Tick, QColor(0x1f, 0x8a, 0x3b)));
    images.Add(Glyph(Shape::List, QColor(0x2b, 0x6c, 0xb0)));
    images.Add(Glyph(Shape::Chip, QColor(0x6b, 0x6b, 0x6b)));
    images.Add(Glyph(Shape::Chart, QColor(0x2b, 0x8c, 0xc0)));
    images.Add(Glyph(Shape::Screen, QColor(0x3a, 0x9a, 0xd9)));
    images.Add(Glyph(Shape::Bell, QColor(0xe0, 0xa0, 0x20)));
    images.Add(Glyph(Shape::ArrowUp, QColor(0xd0, 0x50, 0x30)));
    images.Add(Glyph(Shape::ArrowDown, QColor(0x30, 0x90, 0x50)));
    images.Add(Glyph(Shape::Gauge, QColor(0x80, 0x30, 0xa0)));
    images.Add(Glyph(Shape::Wave, QColor(0x20, 0x70, 0xc0)));
    images.Add(Glyph(Shape::Play, QColor(0x30, 0xa0, 0x60)));
    images.Add(Glyph(Shape::Question, QColor(0x2b, 0x6c, 0xb0)));
    images.Add(Glyph(Shape::Document, QColor(0x30, 0x90, 0x50)));
}
