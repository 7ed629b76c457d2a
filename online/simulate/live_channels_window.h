#pragma once

#include "online/simulate/simulation_window.h"
#include "online/simulate/live_channels_pane.h"
#include "online/windows/start_on_show_dialog.h"

// A window filled with a TLiveChannelsPane, as Simulate and Monitor Channels
// are: the pane starts once the window is on screen and places it, handles
// the window's activation, and answers whether it may close,
// whichever way the close comes.
class TLiveChannelsWindow : public TStartOnShowDialog, public ISimulationWindow, public ILiveChannelsHost {
public:
    // ISimulationWindow
    QWidget* Window() override { return this; }
    void SetMainForm(QWidget* mainForm, CMainFormDeviceConfigHelper* helper) override;
    // True once the configuration is in place; a configuration that cannot
    // be used raises EAbort, after the message when it could not be read.
    bool ReadDeviceConfiguration() override { return m_pane->ReadDeviceConfiguration(); }
    // Asks the panes; when all agree, the pane tells Closed, once.
    bool CloseQuery() override { return m_pane->CloseQuery(this); }
    // The window's body: its controls, panes and gauges.
    TLiveChannelsPane& Pane() const override { return *m_pane; }

    // Handlers.
    void HelpBClick() { m_pane->HelpBClick(); }
    void CloseBClick() { close(); }

protected:
    explicit TLiveChannelsWindow(QWidget* owner);
    // Fills the window with its pane (owned by the window from here on).
    void TakePane(TLiveChannelsPane* pane);

    int LiveSlotCount() const override { return m_pane->LiveSlotCount(); }
    void PlaceOnFirstShow() override { m_pane->PlaceOnFirstShow(); }
    bool MayClose() override { return CloseQuery(); }
    void changeEvent(QEvent* event) override;

    // Null until made: the window has events while its children are made.
    TLiveChannelsPane* m_pane = nullptr;
};
