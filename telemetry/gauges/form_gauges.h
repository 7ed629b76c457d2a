#pragma once

#include "online/live_slot_map.h"
#include "telemetry/gauges/telemetry_gauge.h"
#include "online/live_view.h"
#include "telemetry/telemetry_warning_list.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CComponentReader;
class CConfigFileLayer;
class QAction;
class QFontDialog;
class QMenu;
class QTimer;
class RemoteController;
class TGaugeImage;
class TGaugeScrollBox;

// The window that holds a set of gauges on a scroll box over an optional
// background picture and feeds them live values: the simulation and monitor
// windows embed one per pane and hand it their session's slots and samples. It
// repaints the gauges that have something new every 50 ms, greys out gauges
// whose channel has no slot and marks gauges whose channel is in an active
// warning.
class TFormGauges : public QWidget, public ILiveView {
    Q_OBJECT
public:
    // controller: not owned, may be null. slotIds: the live slots the new
    // gauges list channels from until ShowSlots; may be null.
    TFormGauges(QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds);
    ~TFormGauges() override;

    TGaugeScrollBox* OutputScrollBox;
    TGaugeImage* ImageBackground;
    QMenu* GaugePopupMenu;
    QMenu* FormPopupMenu;
    QMenu* MenuItemAdd;
    QTimer* Timer1;
    // The default font's chooser, made when first asked for: making it lists
    // every font of the machine, which a pane that never changes its font
    // does not need.
    QFontDialog& FontDialog1();

    // The gauge popup menu's items.
    QAction* MenuItemProperties;
    QMenu* ChangeStyle1;
    QAction* MenuItemEnterValue;
    QAction* MenuItemCut;
    QAction* MenuItemCopy;
    QAction* MenuItemDelete;
    QAction* SeparatorMoveSize;
    QAction* MenuItemMove;
    QAction* MenuItemSize;
    QAction* MenuItemBringToFront;
    QAction* MenuItemSendToBack;
    // The window popup menu's items.
    QMenu* Add1;
    QAction* MenuItemPaste;
    QAction* MenuItemSetBackgroundImage;
    QAction* DefaultFont1;
    // Parent of the input gauges; OutputScrollBox's client unless the owner sets another.
    QWidget* InputGaugeParent;

    std::function<void(TTelemetryGauge* gauge)> OnInputGaugeAdded;
    std::function<void(TTelemetryGauge* gauge)> OnGaugeDeleting;
    TTelemetryEvent OnGaugeFocus;
    std::function<void(TTelemetryGauge* gauge, int tag)> OnChangeStyle;
    std::function<bool(std::int16_t channel)> OnQueryChannelExists;

    RemoteController* GetRemoteController() const { return m_remoteController; }
    // The live slots the window's gauges list channels from.
    const std::shared_ptr<const TelemetrySlotIds>& SlotIds() const { return m_slotIds; }

    // The gauges of OutputScrollBox in control order.
    std::vector<TTelemetryGauge*> Gauges() const;
    TTelemetryGauge* GetFocusedGauge() const;

    // The live slots of a (new) configuration, then each sample of them.
    void ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds) override;
    void ShowSample(const TelemetryValueStore& store) override;
    // Message handlers.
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

    // The disk layouts are saved through; none for the real one.
    CConfigFileLayer* LayoutFileLayer = nullptr;

    // Layout files. Save, save as and open report their failures under the
    // window's caption and answer false; the other operations raise them.
    bool HasLayoutFileName() const { return !m_layoutFileName.empty(); }
    const std::string& GetLayoutFileName() const { return m_layoutFileName; }
    bool SaveLayout();
    // Saves under the name, asking for one when it is empty; false when not saved.
    bool SaveLayoutAs(const std::string& fileName);
    bool OpenLayout(const std::string& fileName);
    // False when the user declined to save a layout of upgraded gauges.
    bool WriteLayout(const std::string& fileName);
    // False when the user declined a layout of a newer version.
    bool ReadLayout(const std::string& fileName);
    // The layout as the file holds it.
    std::string LayoutBytes();
    // Appends the gauge's item; false, with nothing appended, for a gauge of
    // a class without a kind tag.
    bool WriteGauge(std::string& bytes, const TTelemetryGauge& gauge) const;
    // One item: the gauge it makes (upgraded to its newer kind), or none for
    // the window's own items and for tags without a kind.
    std::unique_ptr<TTelemetryGauge> ReadGauge(CComponentReader& reader, QWidget* inputParent, QWidget* owner,
                                               bool& upgraded);
    std::unique_ptr<TTelemetryGauge> UpgradeGauge(TTelemetryGauge& gauge, QWidget* inputParent, QWidget* owner);
    void ReadBackgroundItem(CComponentReader& reader);
    void ReadFontItem(CComponentReader& reader);
    bool HasUpgradedGauges() const { return m_upgradedGaugesLoaded; }

    // Creation and editing commands.
    // Runs the new gauge's options; on OK places it, shows it and gives it
    // the focus. False when the options were cancelled (or failed).
    bool AddGauge(TTelemetryGauge* gauge);
    // A new gauge of the kind through its Add command; none when cancelled.
    TTelemetryGauge* AddGaugeOfKind(int tag);
    void PlaceNewGauge(TTelemetryGauge& gauge);
    bool IsFreeSpot(int left, int top, int width, int height) const;
    void DeleteGauge(TTelemetryGauge* gauge, bool confirm);
    void UpdateRemoteControlMenus();
    void SetRemoteController(RemoteController* controller);
    // Loads the picture of a new non-empty name (its failure raised, the
    // window as it was), clears it for an empty one.
    void SetBackgroundImage(const std::string& fileName);
    const std::string& GetBackgroundImage() const { return m_backgroundImageFile; }
    // The gauge whose popup menu is open, or none.
    TTelemetryGauge* PopupGauge() const;

    void GaugePopupMenuPopup();
    void FormPopupMenuPopup();
    void MenuItemPropertiesClick();
    void ChangeGaugeStyle(int tag);
    void EnterValueClick();
    void MenuItemCutClick();
    void MenuItemCopyClick();
    void MenuItemPasteClick();
    void MenuItemDeleteClick();
    void MenuItemMoveClick();
    void MenuItemSizeClick();
    void MenuItemBringToFrontClick();
    void MenuItemSendToBackClick();
    void MenuItemSetBackgroundImageClick();
    void DefaultFont1Click();
    void MenuItemBarGraphClick();
    void MenuItemChartRecorderClick();
    void MenuItemCompassClick();
    void MenuItemDialGaugeClick();
    void MenuItemLogoDisplayClick();
    void MenuItemNumericDisplayClick();
    void MenuItemNumericListClick();
    void MenuItemWarningLightClick();
    void MenuItemSteeringWheelClick();
    void MenuItemTrackMapClick();
    void MenuItemXYGraphClick();
    void MenuItemRemoteControlButtonClick();
    void MenuItemRemoteControlSliderClick();

    // The gauge clipboard.
    static QString GaugeClipboardFormat();
    void CopyGaugesToClipboard(const std::vector<TTelemetryGauge*>& gauges);
    void CopyGauge(TTelemetryGauge* gauge);
    void CutGauge(TTelemetryGauge* gauge);
    void PasteGauges();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void InitWindow();
    void BuildComponents();
    void BuildMenus();
    QAction* AddKindItem(QMenu* menu, const char* name, const QString& caption, int tag);
    // Runs a command's work; a failure is shown under the window's caption
    // and answers false.
    bool Guarded(const std::function<void()>& work);
    // The gauges of the scroll box and of a separate input parent.
    std::vector<TTelemetryGauge*> AllGauges() const;
    void ScrollHome();
    void SetDefaultFontRecord(const TFontRecord& record);
    // Puts a gauge read from a layout or the clipboard in its place.
    void AdoptGauge(std::unique_ptr<TTelemetryGauge> gauge, bool withFocusEvent);
    void FeedGauge(TTelemetryGauge& gauge, const TelemetryValueStore& store);
    std::vector<TTelemetryGauge*> GaugesOf(const QWidget* parent) const;

    bool m_customFontSet = false;
    QFont m_defaultFont;
    TFontRecord m_defaultFontRecord;
    QFontDialog* m_fontDialog = nullptr;
    bool m_closed = false;
    std::string m_layoutFileName;
    bool m_upgradedGaugesLoaded = false;
    CGaugeSlotMaps m_slotMaps;
    RemoteController* m_remoteController;
    std::string m_backgroundImageFile;
    std::shared_ptr<const TelemetrySlotIds> m_slotIds;
    // ShowSlots has given the slots: the slot maps are built from them again
    // after they were dropped.
    bool m_slotsShown = false;
    CTelemetryWarningList m_warningList;
    bool m_changed = false;
    // The popup gauge's own items in GaugePopupMenu, taken out at its next opening.
    std::vector<QPointer<QAction>> m_popupExtras;
};
