#include "online/simulate/live_channels_window.h"

#include <QEvent>

TLiveChannelsWindow::TLiveChannelsWindow(QWidget* owner) : TStartOnShowDialog(owner, [this] { m_pane->Start(); })
{
}

void TLiveChannelsWindow::SetMainForm(QWidget* mainForm, CMainFormDeviceConfigHelper* helper)
{
    m_pane->SetMainForm(mainForm, helper);
}

bool TLiveChannelsWindow::event(QEvent* event)
{
    return (m_pane && m_pane->HandleMessage(event)) || TStartOnShowDialog::event(event);
}

void TLiveChannelsWindow::changeEvent(QEvent* event)
{
    TStartOnShowDialog::changeEvent(event);
    if (m_pane && event->type() == QEvent::ActivationChange)
        m_pane->WindowActivated();
}
