/*
 * Binds a window to the pane that fills it: the base class starts the pane through a callback, and
 * main form and activation are passed on to it. TakePane must run before the window is shown,
 * because the callback uses m_pane without a test.
 */
#include "online/simulate/live_channels_window.h"

#include <QEvent>
#include <QVBoxLayout>

TLiveChannelsWindow::TLiveChannelsWindow(QWidget* owner) : TStartOnShowDialog(owner, [this] { m_pane->Start(); })
{
}

void TLiveChannelsWindow::TakePane(TLiveChannelsPane* pane)
{
    m_pane = pane;
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(280, 280);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);
}

void TLiveChannelsWindow::SetMainForm(QWidget* mainForm, CMainFormDeviceConfigHelper* helper)
{
    m_pane->SetMainForm(mainForm, helper);
}

void TLiveChannelsWindow::changeEvent(QEvent* event)
{
    TStartOnShowDialog::changeEvent(event);
    // Events can arrive before TakePane has set the pane, hence the null test.
    if (m_pane && event->type() == QEvent::ActivationChange)
        m_pane->WindowActivated();
}
