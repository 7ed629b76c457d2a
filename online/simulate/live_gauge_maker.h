#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

class ILiveChannelsHost;
class QAction;
class TFormGauges;
class TFormSimulateCreateGauge;
class TLiveChannelsPane;
class TSimulateGauge;
class TSimulateGaugeBeacon;
class TTelemetryGauge;

// Makes and restyles the gauges on a live channel pane's gauge panes: from
// the channel picker (drag and drop, double click), from the Add menus and
// from a gauge's Change Style menu. It knows which channels a simulate
// gauge may take on which pane and keeps the beacon gauges made among them.
class TLiveGaugeMaker : public QObject {
public:
    // Neither is owned; the pane owns the maker.
    TLiveGaugeMaker(TLiveChannelsPane& pane, ILiveChannelsHost& host);
    TLiveGaugeMaker(const TLiveGaugeMaker&) = delete;
    TLiveGaugeMaker& operator=(const TLiveGaugeMaker&) = delete;

    // The pane's handlers on a pane window's events.
    void WirePane(TFormGauges* pane);
    // The pane window's own Add items that make simulate gauges are taken over.
    void PreparePaneWindow(TFormGauges* pane);
    // Gives the pane and its simulate gauges the pane's current controller.
    void AttachPaneToController(TFormGauges* pane);

    void DragDropChannel(QObject* sender, int x, int y);
    bool DragOverChannel() const { return true; }
    void OnPickerDoubleClick();
    void CreateGaugeForSelectedChannel(TFormGauges* pane, int x, int y);
    void AddTelemetryGauge(QAction* item);
    void AddSimulateGauge(QAction* item);
    TTelemetryGauge* CreateTelemetryGauge(std::int16_t channel, int kind, TTelemetryGauge* old, TFormGauges* pane);
    TSimulateGauge* CreateSimulateGauge(std::int16_t channel, int kind, TFormGauges* pane);
    void GaugeChangeStyle(TTelemetryGauge* old, int kind);
    void ChangeActiveGaugeStyle(QAction* item);
    void UpdateChangeToolbar(TTelemetryGauge* gauge);
    bool QueryChannelExists(std::int16_t) const { return false; }
    int GetDefaultGaugeKind(std::int16_t channel) const;
    int GetDefaultSimulateGaugeKind(std::int16_t channel) const;
    TFormSimulateCreateGauge* CreateGaugeDialog() const { return m_createGauge; }

    // True when a simulate gauge of the channel must not be made on the pane.
    bool CanSimulateChannelOnPane(std::int16_t channel, TFormGauges* pane, TTelemetryGauge* ignore);
    static bool PaneSimulatesChannel(std::int16_t channel, TFormGauges* pane, TTelemetryGauge* ignore);

    // Simulate gauges on the panes.
    void InputGaugeAdded(TTelemetryGauge* gauge);
    void GaugeDeleting(TTelemetryGauge* gauge);
    void RefreshSimulateGauge(TSimulateGauge* gauge);
    // The simulate gauges of the page shown and of the common pane, each
    // with the value of its channel's slot.
    void ForEachSimulateGauge(const std::function<void(TSimulateGauge*, std::int32_t)>& operation);

    const std::vector<TSimulateGaugeBeacon*>& Beacons() const { return m_beacons; }
    void SetBeaconsActive(bool on);
    // The beacons under the widget are going with it.
    void ForgetBeaconsUnder(const QWidget* widget);
    void ForgetBeacons() { m_beacons.clear(); }

private:
    TLiveChannelsPane& m_pane;
    ILiveChannelsHost& m_host;
    TFormSimulateCreateGauge* m_createGauge = nullptr; // a child of the pane
    std::vector<TSimulateGaugeBeacon*> m_beacons; // not owned
};
