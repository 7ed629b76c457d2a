/*
 * Builds a status bar from fixed-width sunken labels, kept in the order they were added so that a
 * panel's index counts from 0 at the left.
 */
#include "app/status_bar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

void TStatusBar::AddPanel(int width, Qt::Alignment alignment)
{
    auto* panel = new QLabel(this);
    // Numbered before the push below, so the first panel is StatusPanel0.
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(m_panels.size()));
    panel->setAlignment(alignment | Qt::AlignVCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedWidth(width);
    addWidget(panel);
    m_panels.push_back(panel);
}

int TStatusBar::PanelWidth(int index) const
{
    // at() throws std::out_of_range for an index without a panel.
    return m_panels.at(index)->width();
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    m_panels.at(index)->setFixedWidth(width);
}

QString TStatusBar::PanelText(int index) const
{
    return m_panels.at(index)->text();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    m_panels.at(index)->setText(text);
}
