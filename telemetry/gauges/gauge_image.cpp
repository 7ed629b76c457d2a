/*
 * Paints the background picture and passes drags and drops on to callbacks set by the owner. Enter
 * and move events share DragOver, which lets OnDragOver decide whether to accept; drops go through
 * DragDrop, the same entry that gauges can call. Event positions are first mapped to the parent's
 * coordinates.
 */
#include "telemetry/gauges/gauge_image.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>

TGaugeImage::TGaugeImage(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

void TGaugeImage::SetPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void TGaugeImage::DragDrop(QObject* source, const QMimeData* data, const QPoint& at)
{
    if (OnDragDrop)
        OnDragDrop(source, data, at);
}

void TGaugeImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // Stretch wins over Center; with neither set, the picture keeps its size at the top left.
    QRect target(QPoint(0, 0), m_picture.size());
    if (Stretch)
        target = rect();
    else if (Center)
        target.moveCenter(rect().center());
    painter.drawPixmap(target, m_picture);
}

void TGaugeImage::DragOver(QDragMoveEvent* event)
{
    const QPoint at = mapToParent(event->position().toPoint());
    // Without an OnDragOver callback the drag is refused.
    if (OnDragOver && OnDragOver(event->source(), event->mimeData(), at))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TGaugeImage::dragEnterEvent(QDragEnterEvent* event)
{
    // QDragEnterEvent derives from QDragMoveEvent, so one handler serves both.
    DragOver(event);
}

void TGaugeImage::dragMoveEvent(QDragMoveEvent* event)
{
    DragOver(event);
}

void TGaugeImage::dropEvent(QDropEvent* event)
{
    DragDrop(event->source(), event->mimeData(), mapToParent(event->position().toPoint()));
    event->acceptProposedAction();
}
