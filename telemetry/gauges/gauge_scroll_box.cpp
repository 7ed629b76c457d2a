/*
 * Keeps an inner client widget as large as the viewport or the farthest edges of its shown
 * controls, whichever is greater, so that the scroll area offers just the range needed. Resizes of
 * the box and layout or child events of the client both lead to UpdateScrollRange, which also
 * stretches the background over the client.
 */
#include "telemetry/gauges/gauge_scroll_box.h"

#include "telemetry/gauges/gauge_image.h"

#include <QEvent>

#include <algorithm>

TGaugeScrollBox::TGaugeScrollBox(QWidget* parent) : QScrollArea(parent), m_client(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    // UpdateScrollRange sets the client's size by hand; a resizable widget would be sized by the
    // scroll area instead.
    setWidgetResizable(false);
    m_client->setObjectName(QStringLiteral("OutputScrollBoxClient"));
    setWidget(m_client);
    // Gauges that move or size tell their parent with a layout request.
    m_client->installEventFilter(this);
}

QList<QWidget*> TGaugeScrollBox::Controls() const
{
    return m_client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

void TGaugeScrollBox::UpdateScrollRange()
{
    QSize extent = viewport()->size();
    for (const QWidget* control : Controls()) {
        // The background has the size of the last extent, so counting it would keep the range from
        // ever shrinking.
        if (control == m_background || control->isHidden())
            continue;
        extent = extent.expandedTo(QSize(control->x() + control->width(), control->y() + control->height()));
    }
    if (m_client->size() != extent)
        m_client->resize(extent);
    if (m_background != nullptr)
        m_background->setGeometry(0, 0, extent.width(), extent.height());
}

void TGaugeScrollBox::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

bool TGaugeScrollBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded))
        UpdateScrollRange();
    return QScrollArea::eventFilter(watched, event);
}
