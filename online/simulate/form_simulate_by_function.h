#pragma once

#include "app/dialogs/simulation_windows.h"
#include "online/live_session.h"
#include "online/simulate/simulate_device.h"
#include "online/windows/start_on_show_dialog.h"
#include "online/live_values.h"

#include <QIcon>
#include <QList>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CConfigTreeBase;
class CDashComms;
class CDeviceConfig;
class CMainFormDeviceConfigHelper;
class QAction;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class QRect;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class TChannelSelect;
class TFormChannelGrid;
class TFormGauges;
class TStatusBar;
class TRegistry;
class TTelemetryGauge;
class TSimulateGauge;
class TSimulateGaugeBeacon;
class TFormSimulateCreateGauge;
class TFormRemoteControlChannel;
class ChannelSelectCanSimulateFilter;
class RemoteController;
class SimulateRemoteController;
class QMimeData;
template <class Dev>
class CDeviceConfigTree;
struct Dev_WFT;

// Messages of the simulation windows.
inline constexpr int WM_SIMULATE_CHECK_CONFIGURATION = 2031;
inline constexpr int WM_SIMULATE_REFRESH = 5043;

// "Simulate": reads the connected logger's configuration, shows its live
// channels in a grid and in tabbed panes of gauges, and overrides the
// logger's inputs with simulated values while the logger is in simulation
// mode. Its live session reads every live value five times a second and
// hands each sample to the panes; its device writes stop the passes while
// they run. The main window shows it modeless and
// deletes it after message 2030; the Monitor Channels window derives from it.
class TFormSimulateByFunction : public TStartOnShowDialog, public ISimulationWindow {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1103;
    static constexpr int kTimerInterval = 200;
    static constexpr int kRetryLimit = 4;
    static constexpr int kBeaconChannel = 110;

    explicit TFormSimulateByFunction(QWidget* owner = nullptr);
    ~TFormSimulateByFunction() override;

    // ISimulationWindow
    QWidget* Window() override { return this; }
    void SetMainForm(QWidget* mainForm, CMainFormDeviceConfigHelper* helper) override;
    // True once the configuration is in place; a configuration that cannot
    // be used raises EAbort, after the message when it could not be read.
    bool ReadDeviceConfiguration() override;
    // Asks the panes; when all agree, flushes the queue and posts 2030 to the
    // main window, once.
    bool CloseQuery() override;

    // Collaborators from outside the program, as CurrentSimulateDevice gave them.
    void SetConfigReader(OnlineConfigReader reader) { m_session->SetConfigReader(std::move(reader)); }
    COnlineDeviceAccess& DeviceAccess() { return m_session->Access(); }
    void SetTickClock(std::function<std::uint32_t()> clock) { m_session->SetTickClock(std::move(clock)); }
    CLiveSession& Session() const { return *m_session; }
    void SetKeyState(std::function<Qt::KeyboardModifiers()> keys) { m_keyState = std::move(keys); }

    // Controls, as the form names them.
    QWidget* ButtonDetails;
    QPushButton* ChannelsButton;
    QWidget* ActionPanel;
    QToolButton* ViewButton;
    QToolButton* AddButton;
    QToolButton* UtilitesButton;
    QPushButton* CloseB;
    QPushButton* HelpB;
    QWidget* Panel;
    QSplitter* SplitterV;
    QWidget* ChannelPanel;
    QWidget* DockTarget;
    QLabel* Label1;
    QWidget* TelemPanel;
    QSplitter* SplitterH;
    QWidget* TabbedPanel;
    QTabWidget* PageControl;
    QWidget* RealTimeTab;
    QWidget* RealTimePanel;
    QWidget* WarningsTab;
    QWidget* WarningPanel;
    QWidget* CommonOuterPanel;
    QWidget* CommonPanel;
    TStatusBar* StatusBar;
    QTimer* Timer;
    QTimer* BeaconTimer;

    QMenu* TabMenu;
    QAction* NewPaneMenuItem;
    QAction* OpenPaneMenuItem;
    QAction* SavePaneMenuItem;
    QAction* SaveAsPaneMenuItem;
    QAction* ClosePaneMenuItem;
    QAction* MenuItemCommon;
    QMenu* RealTimeMenu;
    QAction* MenuItemEnterValue;
    QAction* MenuItemOscilloscope;
    QMenu* SortBy1;
    QAction* MenuItemSortName;
    QAction* MenuItemSortAbbreviation;
    QAction* MenuItemSortDataType;
    QMenu* StylePopupMenu;
    QAction* StyleMenuBar;
    QAction* StyleMenuChart;
    QAction* StyleMenuCompass;
    QAction* StyleMenuDial;
    QAction* StyleMenuNumeric;
    QAction* StyleMenuWarningLight;
    QAction* StyleMenuSteeringWheel;
    QAction* StyleMenuTrack;
    QAction* StyleMenuXYGraph;
    QMenu* AddGaugePopupMenu;
    QAction* MenuAddBarChart;
    QAction* MenuAddChartRecorder;
    QAction* MenuAddCompass;
    QAction* MenuAddDialGauge;
    QAction* MenuAddNumeric;
    QAction* MenuAddWarningLight;
    QAction* MenuAddSteeringWheel;
    QAction* MenuAddTrackMap;
    QAction* MenuAddXYGraph;
    QAction* MenuAddBeacon;
    QAction* MenuAddButton;
    QAction* MenuAddSlider;
    QMenu* UtilityPopupMenu;
    QAction* EnterValueMenuItem;
    QAction* ScopeMenuItem;
    QAction* RCMenuItem;
    QAction* WarningsMenuItem;
    QList<QIcon> ImageList2;

    // The gauge kind a menu item makes or changes to.
    static int Tag(const QAction* item);

    // State the tests and the collaborators read.
    TFormChannelGrid* ChannelGrid() const { return m_channelGrid.get(); }
    TFormGauges* CommonPane() const { return m_commonPane; }
    QObject* CurrentPane() const { return m_currentPane; }
    TChannelSelect* ChannelPicker() const { return m_channelSelect; }
    // The pane window of each page, in page order (none for "All" and "Warnings").
    std::vector<TFormGauges*> PaneWindows() const;
    CDeviceConfig* DeviceConfig() const { return m_config.get(); }
    const TelemetrySlotIds& SlotIds() const { return m_slotIds; }
    const TelemetryValueStore& ValueStore() const { return m_session->Store(); }
    bool IsSimulationOn() const { return m_session->IsSimulationOn(); }
    bool IsResyncPending() const { return m_session->IsResyncPending(); }
    bool IsReloadRequested() const { return m_session->IsReloadRequested(); }
    bool IsClosing() const { return m_session->IsClosing(); }
    bool IsFirstShowPending() const { return m_firstShowPending; }
    bool IsRefreshPosted() const { return m_refreshPosted; }
    int DefaultPaneIndex() const { return m_defaultPaneIndex; }
    int SlotCount() const { return m_session->SlotCount(); }
    std::uint16_t ModeWord() const { return static_cast<std::uint16_t>(m_modeWord); }
    // The window is simulating when its mode word is the enable word.
    bool IsSimulating() const;
    const std::string& GetTitleText() const { return m_title; }
    QWidget* MainForm() const { return m_mainForm; }
    const std::string& CommonLayoutFileName() const { return m_commonLayoutFileName; }

    // Virtual operations, in the order the Monitor Channels window overrides them.
    virtual std::string GetPositionKey() const { return "Simulate Form Position"; }
    virtual std::string GetLayoutKey() const { return "Simulate Form Layout"; }
    virtual void SetupForConfiguration(bool first);
    virtual void PeriodicRefresh() {}
    // An owner-drawn panel of the status bar is painted.
    virtual void DrawStatusPanel(TStatusBar*, int, const QRect&, QPainter&) {}
    virtual void UpdateActivePane();
    // The page of that index is being left for the current one.
    virtual void ActivePaneChanging(int) {}
    virtual void LoadLayoutSettings(TRegistry& reg);
    virtual void SaveLayoutSettings(TRegistry& reg);
    virtual void PreparePaneWindow(TFormGauges* pane);
    virtual void ReapplySimulatedValues();
    virtual void CollectSimulatedValues();
    virtual TTelemetryGauge* GetSelectedGauge() const;
    // A key pressed in the channel grid; true when it was handled.
    virtual bool GridKeyDown(int key);

    // Device side, through the session.
    // One pass of the session, as its timer runs it.
    void UpdateTelemetry() { m_session->Poll(); }
    void SetSimulationMode(bool on);
    void WriteSimulatedValue(std::int32_t value, int slot) { m_session->WriteSlot(value, slot); }
    void SendBeacon(std::int16_t beaconId) { m_session->SendBeacon(beaconId); }
    // A device write of another window, with the update timer stopped.
    void RunDeviceWrite(const std::function<void()>& write) { m_session->Run(write); }
    void BeaconTimerTimer() { m_session->EndBeaconWait(); }
    void SetBeaconsActive(bool on);
    void HandleRefreshMessage();
    // The comms object, made when create is set and none is held; none otherwise.
    CDashComms* GetComms(bool create) { return m_session->GetComms(create); }
    void ReleaseComms() { m_session->ReleaseComms(); }
    void ReleaseConfiguration();
    void RequestConfigurationReload() { m_session->RequestReload(); }
    // The first slot 1 to n - 1 that carries the channel, else -1.
    int FindChannelSlot(std::int16_t channel) const { return m_session->FindChannelSlot(channel); }
    // Pending timer ticks and configuration checks are dropped.
    void FlushMessageQueue();
    // Closing for good: no timer starts again.
    void ShutDownForm();
    // Closes the window through its close query, from the event loop.
    void PostCloseRequest();
    void CheckConfigurationMatch();
    // 0 the channel can be simulated, 1 it cannot, 2 the beacon channel.
    int CheckChannelSimulation(std::int16_t channel);
    // Status bar panels: 0 the connection, 1 the configuration.
    void ShowStatus(int panel, const QString& text);
    QString StatusText(int panel) const;

    // Panes.
    void NewPane();
    void DeletePane(int pageIndex);
    void UpdatePaneMenus();
    void OpenTab();
    void SaveTab();
    void SaveAsTab();
    void CloseTab();
    void AttachPaneToController(TFormGauges* pane);
    // The window's handlers on a pane window's events.
    void WirePane(TFormGauges* pane);

    // Gauge creation.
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
    // "Set Constant Channel" while it runs, else none.
    TFormRemoteControlChannel* RemoteControlChannel() const { return m_remoteControlChannel; }

    // Channel checks.
    bool IsSimulatableInput(std::int16_t channel) const;
    bool IsConstantChannel(std::int16_t channel) const;
    // True when a simulate gauge of the channel must not be made on the pane.
    bool CanSimulateChannelOnPane(std::int16_t channel, TFormGauges* pane, TTelemetryGauge* ignore);
    static bool PaneSimulatesChannel(std::int16_t channel, TFormGauges* pane, TTelemetryGauge* ignore);
    bool IsChannelConfigured(std::int16_t channel) const;

    // Simulate gauges on the panes.
    void InputGaugeAdded(TTelemetryGauge* gauge);
    void GaugeDeleting(TTelemetryGauge* gauge);
    virtual void UpdateSimulateGaugeAccess(TSimulateGauge* gauge);
    void RefreshSimulateGauge(TSimulateGauge* gauge);
    void ForEachSimulateGauge(const std::function<void(TSimulateGauge*, std::int32_t)>& operation);
    const std::vector<TSimulateGaugeBeacon*>& Beacons() const { return m_beacons; }
    RemoteController* GetRemoteController() const;

    // Values.
    void EnterChannelValue(std::int16_t channel);
    void RealTimeDblClick();
    void RemoteControlClick();

    // Handlers.
    void FormCreate();
    void HelpBClick();
    void CloseBClick();
    void TabChangedCB();
    void NotYetAvailable(const QString& what);
    void HideShowChannels();
    void MenuItemCommonClick();
    void SetActionPanelPos();
    void ButtonPopup(QToolButton* button);
    // A channel panel width w is accepted while the buttons still fit.
    bool CanSpliiterVResize(int width) const;
    // Fits the first form on a pane's host panel.
    void FormPanelResize(QWidget* panel);

protected:
    // The address of the slot-id pointer the panes and the warning setup read.
    TelemetrySlotIds** SlotIdsRef() { return &m_slotIdsRef; }
    std::uint32_t TickNow() const { return m_session->TickNow(); }
    Qt::KeyboardModifiers KeysHeld() const { return m_keyState ? m_keyState() : Qt::KeyboardModifiers(); }
    void SetCurrentPane(QObject* pane) { m_currentPane = pane; }
    // Placement and layout under the window's keys, once; a derived window
    // calls it from its own destructor, while its keys are still its own.
    void SaveFormSettings();
    // Posts the refresh request unless one is pending.
    void RequestRefresh();
    // The live slots of the configuration's device kind; 0 without one.
    virtual int LiveSlotCount() const;
    void PlaceOnFirstShow() override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The Monitor Channels window sets its own title and mode word.
    std::string m_title = "Simulate";
    std::uint32_t m_modeWord;
    std::string m_commonLayoutFileName = "Common Simulation.tvw2";
    int m_helpContext = kHelpContext;

private:
    using KvrTree = CDeviceConfigTree<Dev_WFT>;

    void BuildControls();
    void BuildMenus();
    void Start();
    void CentreOnMainWindow();
    // The session's signals.
    void WireSession();
    void ShowSlotsOn(QObject* view);
    void ShowSample(const TelemetryValueStore& sample);
    void PostRefresh(std::uint32_t tick);
    void ReloadConfiguration();
    // The common pane's layout file: the layout folder and its name.
    std::string CommonLayoutPath() const;
    void LoadCommonPane();
    void SaveCommonPane();
    KvrTree* Tree() const;
    // Shows or hides the common area as MenuItemCommon is checked.
    void ApplyCommonPanel();

    // A child of the window: the logger's live values and the device writes.
    CLiveSession* m_session;
    std::function<Qt::KeyboardModifiers()> m_keyState;
    QWidget* m_mainForm = nullptr; // not owned
    CMainFormDeviceConfigHelper* m_mainHelper = nullptr; // not owned

    TChannelSelect* m_channelSelect = nullptr; // a child of DockTarget
    std::unique_ptr<CDeviceConfig> m_config;
    std::unique_ptr<CConfigTreeBase> m_tree;
    TFormGauges* m_commonPane = nullptr; // a child of CommonPanel
    // The window's copy of the session's slots, which the gauges' option
    // windows and the warning setup list channels from.
    TelemetrySlotIds m_slotIds {};
    TelemetrySlotIds* m_slotIdsRef = &m_slotIds;
    // The views that have the current slots; they get them before a sample.
    std::vector<QPointer<QObject>> m_slotsShown;
    std::unique_ptr<TFormChannelGrid> m_channelGrid;
    QObject* m_currentPane = nullptr;
    std::string m_tabBaseName;
    std::int32_t m_tabCounter = 0;
    std::int32_t m_defaultPaneIndex = -1;
    std::int32_t m_savedCommonHeight = 0;
    bool m_panesRestored = false;
    bool m_firstShowPending = true;
    bool m_refreshPosted = false;
    // The page shown since the last page change.
    int m_shownPage = 0;
    bool m_settingsSaved = false;
    std::uint32_t m_lastRefreshTick = 0;
    bool m_closeAgreed = false;
    std::map<std::int16_t, bool> m_canSimulate;
    std::unique_ptr<SimulateRemoteController> m_remoteController;
    std::unique_ptr<ChannelSelectCanSimulateFilter> m_simulateFilter;
    TFormSimulateCreateGauge* m_createGauge = nullptr; // a child of the window
    TFormRemoteControlChannel* m_remoteControlChannel = nullptr; // while its modal run lasts
    std::vector<TSimulateGaugeBeacon*> m_beacons; // not owned
    int m_acceptedChannelWidth = 194;
    // The configuration pair whose mismatch the user chose to ignore.
    std::uint32_t m_ignoredDeviceCrc = 0;
    std::uint32_t m_ignoredMainCrc = 0;
    bool m_mismatchIgnored = false;
};
