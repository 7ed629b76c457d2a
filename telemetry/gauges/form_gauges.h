#pragma once

#include "telemetry/gauges/gauge_slot_maps.h"
#include "telemetry/gauges/telemetry_gauge.h"
#include "telemetry/telemetry_slots.h"
#include "telemetry/telemetry_warning_list.h"

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QFontDialog;
class QMenu;
class QTimer;
class RemoteController;
class TGaugeImage;
class TGaugeScrollBox;

// The window that holds a set of gauges on a scroll box over an optional
// background picture and feeds them live values: the simulation and monitor
// windows embed one per pane and drive it with the telemetry messages. It
// repaints the gauges that have something new every 50 ms, greys out gauges
// whose channel has no slot and marks gauges whose channel is in an active
// warning.
class TFormGauges : public QWidget {
    Q_OBJECT
public:
    // controller, slotTableRef: not owned, may be null.
    TFormGauges(QWidget* owner, RemoteController* controller, TelemetrySlotIds** slotTableRef);
    ~TFormGauges() override;

    TGaugeScrollBox* OutputScrollBox;
    TGaugeImage* ImageBackground;
    QMenu* GaugePopupMenu;
    QMenu* FormPopupMenu;
    QMenu* MenuItemAdd;
    QTimer* Timer1;
    QFontDialog* FontDialog1;
    // Parent of the input gauges; OutputScrollBox's client unless the owner sets another.
    QWidget* InputGaugeParent;

    std::function<void(TTelemetryGauge* gauge)> OnInputGaugeAdded;
    std::function<void(TTelemetryGauge* gauge)> OnGaugeDeleting;
    TTelemetryEvent OnGaugeFocus;
    std::function<void(TTelemetryGauge* gauge, int tag)> OnChangeStyle;
    std::function<bool(std::int16_t channel)> OnQueryChannelExists;

    RemoteController* GetRemoteController() const { return m_remoteController; }
    TelemetrySlotIds** GetSlotTableRef() const { return m_slotTableRef; }

    // The gauges of OutputScrollBox in control order.
    std::vector<TTelemetryGauge*> Gauges() const;
    TTelemetryGauge* GetFocusedGauge() const;

    // Message handlers.
    void BuildSlotMaps(const TelemetrySlotIds* slotIds);
    void UpdateGaugeValues(const TelemetrySlotIds* slotIds, const TelemetryValueStore* store);
    void UpdateAlarmFlags(const CTelemetryWarningList* list);
    void ForwardToGauges(int message, std::uintptr_t wParam, std::intptr_t lParam);
    void ResetGauges();
    void WMSettingChange();
    const CGaugeSlotMaps& SlotMaps() const { return m_slotMaps; }
    const CTelemetryWarningList& WarningList() const { return m_warningList; }

    void Timer1Timer();
    // Stops the repaint of every gauge window while a deletion is confirmed.
    static void SetRepaintSuspended(bool suspended);
    static bool IsRepaintSuspended();

    // The form's font; gauges that follow their parent's font recompute
    // their geometry with it.
    void SetWindowFont(const QFont& font);
    const QFont& DefaultFont() const { return m_defaultFont; }

    void UpdateContentFlag();
    bool IsLayoutChanged() const;
    void ClearModified();
    bool IsClosed() const { return m_closed; }

    // The close query: asks to save a changed layout; false keeps the window.
    bool QuerySaveLayout();
    bool FormCloseQuery();
    void FormClose();

    bool HasLayoutFileName() const { return !m_layoutFileName.empty(); }
    const std::string& GetLayoutFileName() const { return m_layoutFileName; }
    // Saves under the name, asking for one when it is empty; false when not saved.
    bool SaveLayoutAs(const std::string& fileName);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void InitWindow();
    void BuildComponents();
    void FeedGauge(TTelemetryGauge& gauge, const TelemetryValueStore& store);
    std::vector<TTelemetryGauge*> GaugesOf(const QWidget* parent) const;

    bool m_customFontSet = false;
    QFont m_defaultFont;
    bool m_closed = false;
    std::string m_layoutFileName;
    bool m_upgradedGaugesLoaded = false;
    CGaugeSlotMaps m_slotMaps;
    RemoteController* m_remoteController;
    std::string m_backgroundImageFile;
    TelemetrySlotIds** m_slotTableRef;
    CTelemetryWarningList m_warningList;
    bool m_changed = false;
};
