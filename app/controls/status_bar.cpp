#include "app/controls/status_bar.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

// A panel whose face the owner paints inside the sunken frame.
class OwnerDrawnPanel : public QLabel {
public:
    OwnerDrawnPanel(QWidget* parent, int index, TStatusBar::PanelPainter painter)
        : QLabel(parent), m_index(index), m_painter(std::move(painter))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        if (m_painter)
            m_painter(painter, m_index, contentsRect());
    }

private:
    int m_index;
    TStatusBar::PanelPainter m_painter;
};

} // namespace

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

void TStatusBar::AddPanel(int width, Qt::Alignment alignment)
{
    AddOwnerDrawnPanel(width, alignment, nullptr);
}

void TStatusBar::AddOwnerDrawnPanel(int width, Qt::Alignment alignment, PanelPainter painter)
{
    // Placed by the bar itself: the status bar's own layout puts gaps between
    // its widgets and would push the last panel past the edge.
    QLabel* panel = painter ? new OwnerDrawnPanel(this, PanelCount(), std::move(painter)) : new QLabel(this);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(m_panels.size()));
    panel->setAlignment(alignment | Qt::AlignVCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedWidth(width);
    m_panels.push_back(panel);
    LayOutPanels();
    updateGeometry();
}

QSize TStatusBar::sizeHint() const
{
    int width = 0;
    int height = fontMetrics().height();
    for (const QLabel* panel : m_panels) {
        width += panel->width();
        height = std::max(height, panel->sizeHint().height());
    }
    return QSize(width, height + 2);
}

QSize TStatusBar::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

bool TStatusBar::IsOwnerDrawn(int index) const
{
    return dynamic_cast<const OwnerDrawnPanel*>(m_panels.at(index)) != nullptr;
}

QWidget* TStatusBar::PanelWidget(int index) const
{
    return m_panels.at(index);
}

int TStatusBar::PanelWidth(int index) const
{
    return m_panels.at(index)->width();
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    m_panels.at(index)->setFixedWidth(width);
    LayOutPanels();
}

QString TStatusBar::PanelText(int index) const
{
    return m_panels.at(index)->text();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    m_panels.at(index)->setText(text);
}

void TStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    LayOutPanels();
}

void TStatusBar::LayOutPanels()
{
    int left = 0;
    for (QLabel* panel : m_panels) {
        panel->setGeometry(left, 2, panel->width(), std::max(0, height() - 2));
        left += panel->width();
    }
}
