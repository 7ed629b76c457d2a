#pragma once

#include "online/live_session.h"
#include "online/simulate/live_channels_window.h"
#include "online/simulate/simulate_device.h"
#include "telemetry/telemetry_warning_list.h"
#include "telemetry/warnings/form_warnings_active.h"

#include <QColor>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class QPainter;
class QRect;

class TFormWarningsActive;

// "Monitor Channels": a monitor of the connected logger, on the same pane
// as the Simulate window. It simulates only when Ctrl is held while it is
// made; it evaluates the warnings of a warnings file against the live
// values, lists them on the "Warnings" page and signals them in a blinking
// status panel, and opens the oscilloscope for a channel. The main window
// shows it modally.
class TFormTelemetryByFunction : public TLiveChannelsWindow {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1094;
    static constexpr int kWarningsPage = 1;
    static constexpr int kWarningsPanelWidth = 120;
    static constexpr std::uint32_t kBlinkInterval = 250;

    // The device's empty members are the connected logger's.
    explicit TFormTelemetryByFunction(QWidget* owner = nullptr, SimulateDevice device = {});
    ~TFormTelemetryByFunction() override;


    // The keyboard in place of the device's; the session has the rest.
    void SetKeyState(std::function<Qt::KeyboardModifiers()> keys) { m_pane->SetKeyState(std::move(keys)); }
    CLiveSession& Session() const { return *m_session; }

    // ILiveChannelsHost
    std::string GetPositionKey() const override { return "Telemetry View Form Position"; }
    std::string GetLayoutKey() const override { return "Telemetry View Layout"; }
    void SetupForConfiguration(bool first) override;
    void PeriodicRefresh() override;
    void UpdateActivePane() override;
    void ActivePaneChanging(int leavingIndex) override;
    void SaveLayoutSettings(TRegistry& reg) override;
    void PreparePaneWindow(TFormGauges* pane) override;
    void UpdateSimulateGaugeAccess(TSimulateGauge* gauge) override;
    void ReapplySimulatedValues() override {}
    void CollectSimulatedValues() override {}
    bool GridKeyDown(int key) override;
    // The owner-drawn warnings panel of the status bar is painted.
    void DrawStatusPanel(TStatusBar* bar, int panel, const QRect& rect, QPainter& painter);

    // One pass of the session, as its timer runs it.
    void UpdateTelemetry() { m_session->Poll(); }

    void LoadWarnings();
    void EditWarnings();
    void ShowOscilloscope();
    void UtilityMenuClick(QAction* sender);
    void StatusBarResize();
    void AcknowledgeAllWarnings();
    void ClearInactiveWarnings();
    void ListActiveWarnings();

    // The warnings file when none is stored: in the master channel files folder.
    static std::string DefaultWarningsFile();

    // State the tests read.
    TFormWarningsActive* WarningsActive() const { return m_warningsActive; }
    CTelemetryWarningList& Warnings() { return m_warnings; }
    const std::string& WarningsFileName() const { return m_warningsFileName; }
    bool WarningsTextVisible() const { return m_warningsTextVisible; }
    QColor WarningsPanelColor() const { return m_warningsPanelColor; }
    int LastActiveCount() const { return m_lastActiveCount; }
    int LastListedCount() const { return m_lastListedCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RepaintWarningsPanel();
    void RouteGrid();

    // A child of the window: the logger's live values and the device writes.
    CLiveSession* m_session;
    ScopeClock m_scopeClock;
    QPointer<TFormWarningsActive> m_warningsActive; // a child of WarningPanel
    CTelemetryWarningList m_warnings;
    std::int32_t m_lastActiveCount = -1;
    std::int32_t m_lastListedCount = -1;
    std::string m_warningsFileName;
    std::uint32_t m_lastStatusDrawTick = 0;
    bool m_warningsTextVisible = false;
    QColor m_warningsPanelColor = QColor(255, 0, 0);
};
