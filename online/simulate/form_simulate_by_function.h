#pragma once

#include "online/live_session.h"
#include "online/simulate/live_channels_window.h"
#include "online/simulate/simulate_device.h"

#include <cstdint>
#include <functional>
#include <string>

class QPainter;
class QRect;

// "Simulate": reads the connected logger's configuration, shows its live
// channels in a grid and in tabbed panes of gauges, and overrides the
// logger's inputs with simulated values while the logger is in simulation
// mode. Its live session reads every live value five times a second and
// its pane hands each sample to what is shown; its device writes stop the
// passes while they run. The main window shows it modeless and deletes it
// once its pane tells Closed.
class TFormSimulateByFunction : public TLiveChannelsWindow {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1103;
    static constexpr int kTimerInterval = TLiveChannelsPane::kTimerInterval;
    static constexpr int kRetryLimit = TLiveChannelsPane::kRetryLimit;
    static constexpr int kBeaconChannel = TLiveChannelsPane::kBeaconChannel;

    // The device's empty members are the connected logger's.
    explicit TFormSimulateByFunction(QWidget* owner = nullptr, SimulateDevice device = {});
    ~TFormSimulateByFunction() override;


    // Collaborators from outside the program, in place of the device's.
    void SetConfigReader(OnlineConfigReader reader) { m_session->SetConfigReader(std::move(reader)); }
    COnlineDeviceAccess& DeviceAccess() { return m_session->Access(); }
    void SetTickClock(std::function<std::uint32_t()> clock) { m_session->SetTickClock(std::move(clock)); }
    void SetKeyState(std::function<Qt::KeyboardModifiers()> keys) { m_pane->SetKeyState(std::move(keys)); }
    CLiveSession& Session() const { return *m_session; }

    // ILiveChannelsHost
    std::string GetPositionKey() const override { return "Simulate Form Position"; }
    std::string GetLayoutKey() const override { return "Simulate Form Layout"; }
    void SetupForConfiguration(bool first) override { m_pane->SetupForConfiguration(first); }
    void PeriodicRefresh() override {}
    void UpdateActivePane() override { m_pane->UpdateActivePane(); }
    void ActivePaneChanging(int) override {}
    void SaveLayoutSettings(TRegistry& reg) override { m_pane->SaveLayoutSettings(reg); }
    void PreparePaneWindow(TFormGauges* pane) override { m_pane->PreparePaneWindow(pane); }
    void UpdateSimulateGaugeAccess(TSimulateGauge* gauge) override { m_pane->UpdateSimulateGaugeAccess(gauge); }
    // Sends every remembered simulated value again.
    void ReapplySimulatedValues() override;
    // Remembers the value of every active simulate gauge.
    void CollectSimulatedValues() override;
    bool GridKeyDown(int key) override { return m_pane->GridKeyDown(key); }
    // An owner-drawn panel of the status bar is painted.
    void DrawStatusPanel(TStatusBar*, int, const QRect&, QPainter&) {}
    TTelemetryGauge* GetSelectedGauge() const { return m_pane->GetSelectedGauge(); }

    // Device side, through the session.
    // One pass of the session, as its timer runs it.
    void UpdateTelemetry() { m_session->Poll(); }
    void SetSimulationMode(bool on) { m_pane->SetSimulationMode(on); }
    void WriteSimulatedValue(std::int32_t value, int slot) { m_session->WriteSlot(value, slot); }
    void SendBeacon(std::int16_t beaconId) { m_session->SendBeacon(beaconId); }
    // A device write of another window, with the update timer stopped.
    void RunDeviceWrite(const std::function<void()>& write) { m_session->Run(write); }
    void BeaconTimerTimer() { m_session->EndBeaconWait(); }
    CDashComms* GetComms(bool create) { return m_session->GetComms(create); }
    void ReleaseComms() { m_session->ReleaseComms(); }
    void RequestConfigurationReload() { m_session->RequestReload(); }
    int FindChannelSlot(std::int16_t channel) const { return m_session->FindChannelSlot(channel); }
    void HandleRefreshMessage() { m_pane->HandleRefreshMessage(); }
    void CheckConfigurationMatch() { m_pane->CheckConfigurationMatch(); }
    // Closing for good: no timer starts again.
    void ShutDownForm() { m_pane->ShutDownForm(); }
    const std::string& GetTitleText() const { return m_pane->GetTitleText(); }


protected:

private:
    // A child of the window: the logger's live values and the device writes.
    CLiveSession* m_session;
};
