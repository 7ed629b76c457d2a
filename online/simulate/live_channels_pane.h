#pragma once

#include "online/live_session.h"
#include "online/live_values.h"
#include "online/live_view.h"
#include "online/simulate/live_gauge_maker.h"
#include "online/simulate/live_pane_files.h"
#include "online/simulate/simulation_window.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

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
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class TChannelSelect;
class TFormChannelGrid;
class TFormGauges;
class TStartOnShowDialog;
class TStatusBar;
class TRegistry;
class TTelemetryGauge;
class TSimulateGauge;
class TSimulateGaugeBeacon;
class TFormRemoteControlChannel;
class ChannelSelectCanSimulateFilter;
class RemoteController;
class SimulateRemoteController;
template <class Dev>
class CDeviceConfigTree;
struct Dev_WFT;

// What the window that holds the pane decides: its registry keys and the
// steps it adds to or puts in place of the pane's own.
class ILiveChannelsHost {
public:
    virtual std::string GetPositionKey() const = 0;
    virtual std::string GetLayoutKey() const = 0;
    virtual void SetupForConfiguration(bool first) = 0;
    virtual void PeriodicRefresh() = 0;
    virtual void UpdateActivePane() = 0;
    // The page of that index is being left for the current one.
    virtual void ActivePaneChanging(int leavingIndex) = 0;
    virtual void SaveLayoutSettings(TRegistry& reg) = 0;
    virtual void PreparePaneWindow(TFormGauges* pane) = 0;
    virtual void UpdateSimulateGaugeAccess(TSimulateGauge* gauge) = 0;
    virtual void ReapplySimulatedValues() = 0;
    virtual void CollectSimulatedValues() = 0;
    // A key pressed in the channel grid; true when it was handled.
    virtual bool GridKeyDown(int key) = 0;
    // The live slots of the configuration's device kind; 0 without one.
    virtual int LiveSlotCount() const = 0;

protected:
    ~ILiveChannelsHost() = default;
};

// The body of the Simulate and Monitor Channels windows: the logger's
// configuration, its live channels in a grid and in tabbed panes of gauges,
// the channel picker, the buttons, menus and status bar, and the samples of
// the window's live session handed to what is shown. The gauges are made
// and restyled by its gauge maker, the pages and their files kept by its
// pane files. The window fills itself with it and answers its questions.
class TLiveChannelsPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerInterval = 200;
    static constexpr int kRetryLimit = 4;
    static constexpr int kBeaconChannel = 110;

    TLiveChannelsPane(TStartOnShowDialog* window, ILiveChannelsHost& host, CLiveSession& session,
                      std::function<Qt::KeyboardModifiers()> keyState);
    ~TLiveChannelsPane() override;

    // The window's title, the common pane's file and the help topic.
    void SetIdentity(const std::string& title, const std::string& commonLayoutFile, int helpContext);
    // The session writes the word whenever it switches simulation on, the
    // first write of a new window too.
    void SetModeWord(std::uint32_t word)
    {
        m_modeWord = word;
        m_session->SetModeWord(static_cast<std::uint16_t>(word));
    }
    void SetMainForm(QWidget* mainForm, CMainFormDeviceConfigHelper* helper);
    void SetKeyState(std::function<Qt::KeyboardModifiers()> keys) { m_keyState = std::move(keys); }
    Qt::KeyboardModifiers KeysHeld() const { return m_keyState ? m_keyState() : Qt::KeyboardModifiers(); }
    TStartOnShowDialog* Window() const { return m_window; }
    CLiveSession& Session() const { return *m_session; }
    COnlineDeviceAccess& DeviceAccess() { return m_session->Access(); }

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

    // State the windows, the tests and the collaborators read.
    TFormChannelGrid* ChannelGrid() const { return m_channelGrid.get(); }
    TFormGauges* CommonPane() const { return m_commonPane; }
    QObject* CurrentPane() const { return m_currentPane; }
    // The view of the page shown, which hears the samples with the common pane.
    template <class View>
    void SetCurrentPane(View* view)
    {
        m_currentPane = view;
        m_currentView = view;
    }
    void ClearCurrentPane()
    {
        m_currentPane = nullptr;
        m_currentView = nullptr;
    }
    TChannelSelect* ChannelPicker() const { return m_channelSelect; }
    // The pane window of each page, in page order (none for "All" and "Warnings").
    std::vector<TFormGauges*> PaneWindows() const;
    CDeviceConfig* DeviceConfig() const { return m_config.get(); }
    // The session's latest slots, which the panes' gauges and the warning setup list channels from.
    const std::shared_ptr<const TelemetrySlotIds>& SlotIds() const { return m_slotIds; }
    const TelemetryValueStore& ValueStore() const { return m_session->Store(); }
    bool IsSimulationOn() const { return m_session->IsSimulationOn(); }
    bool IsResyncPending() const { return m_session->IsResyncPending(); }
    bool IsReloadRequested() const { return m_session->IsReloadRequested(); }
    bool IsClosing() const { return m_session->IsClosing(); }
    bool IsFirstShowPending() const { return m_firstShowPending; }
    bool IsRefreshPosted() const { return m_refreshPosted; }
    int DefaultPaneIndex() const { return m_files->DefaultPaneIndex(); }
    int SlotCount() const { return m_session->SlotCount(); }
    std::uint16_t ModeWord() const { return static_cast<std::uint16_t>(m_modeWord); }
    // The window is simulating when its mode word is the enable word.
    bool IsSimulating() const;
    const std::string& GetTitleText() const { return m_title; }
    QWidget* MainForm() const { return m_mainForm; }
    const std::string& CommonLayoutFileName() const { return m_commonLayoutFileName; }
    std::uint32_t TickNow() const { return m_session->TickNow(); }
    SimulateRemoteController* Controller() const { return m_remoteController.get(); }

    // The window's steps, as it takes them.
    bool ReadDeviceConfiguration();
    void SetupForConfiguration(bool first);
    void UpdateActivePane();
    void LoadLayoutSettings(TRegistry& reg);
    void SaveLayoutSettings(TRegistry& reg);
    void PreparePaneWindow(TFormGauges* pane) { m_gauges->PreparePaneWindow(pane); }
    void UpdateSimulateGaugeAccess(TSimulateGauge* gauge);
    TTelemetryGauge* GetSelectedGauge() const;
    bool GridKeyDown(int key);
    int LiveSlotCount() const;
    // Placement and layout, once, before the default pane and the session start.
    void PlaceOnFirstShow();
    void Start();
    // The window became active: its configuration is checked from the event loop.
    void WindowActivated();
    // Asks the panes; when all agree, drops the pending configuration check
    // and tells Closed with the window, once.
    bool CloseQuery(ISimulationWindow* window);
    // Placement and layout under the window's keys, once.
    void SaveFormSettings();
    // The window is going: the session stops, simulation goes off and the
    // common pane and the settings are kept.
    void TearDown();

    // Device side, through the session.
    void SetSimulationMode(bool on);
    void WriteSimulatedValue(std::int32_t value, int slot) { m_session->WriteSlot(value, slot); }
    void SendBeacon(std::int16_t beaconId) { m_session->SendBeacon(beaconId); }
    // A device write of another window, with the update timer stopped.
    void RunDeviceWrite(const std::function<void()>& write) { m_session->Run(write); }
    void BeaconTimerTimer() { m_session->EndBeaconWait(); }
    void HandleRefreshMessage();
    // The comms object, made when create is set and none is held; none otherwise.
    CDashComms* GetComms(bool create) { return m_session->GetComms(create); }
    void ReleaseComms() { m_session->ReleaseComms(); }
    void ReleaseConfiguration();
    void RequestConfigurationReload() { m_session->RequestReload(); }
    // The first slot 1 to n - 1 that carries the channel, else -1.
    int FindChannelSlot(std::int16_t channel) const { return m_session->FindChannelSlot(channel); }
    // Asks for a refresh unless one is pending.
    void RequestRefresh();
    // A pending configuration check is dropped.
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

    // The gauge pages and their files.
    TLivePaneFiles& PaneFiles() const { return *m_files; }
    void NewPane() { m_files->NewPane(); }
    void UpdatePaneMenus() { m_files->UpdatePaneMenus(); }
    // A page is going: the current view and the beacons on it go first.
    void ForgetPage(const QWidget* page);
    // A page went with the page control quiet: the one now shown is the current one.
    void PageRemoved();

    // Gauge making and restyling.
    TLiveGaugeMaker& GaugeMaker() const { return *m_gauges; }
    void DragDropChannel(QObject* sender, int x, int y) { m_gauges->DragDropChannel(sender, x, y); }
    TTelemetryGauge* CreateTelemetryGauge(std::int16_t channel, int kind, TTelemetryGauge* old, TFormGauges* pane)
    {
        return m_gauges->CreateTelemetryGauge(channel, kind, old, pane);
    }
    TSimulateGauge* CreateSimulateGauge(std::int16_t channel, int kind, TFormGauges* pane)
    {
        return m_gauges->CreateSimulateGauge(channel, kind, pane);
    }
    void GaugeChangeStyle(TTelemetryGauge* old, int kind) { m_gauges->GaugeChangeStyle(old, kind); }
    int GetDefaultGaugeKind(std::int16_t channel) const { return m_gauges->GetDefaultGaugeKind(channel); }
    int GetDefaultSimulateGaugeKind(std::int16_t channel) const
    {
        return m_gauges->GetDefaultSimulateGaugeKind(channel);
    }
    // "Set Constant Channel" while it runs, else none.
    TFormRemoteControlChannel* RemoteControlChannel() const { return m_remoteControlChannel; }

    // Channel checks.
    bool IsSimulatableInput(std::int16_t channel) const;
    bool IsConstantChannel(std::int16_t channel) const;
    // True when a simulate gauge of the channel must not be made on the pane.
    bool CanSimulateChannelOnPane(std::int16_t channel, TFormGauges* pane, TTelemetryGauge* ignore)
    {
        return m_gauges->CanSimulateChannelOnPane(channel, pane, ignore);
    }
    bool IsChannelConfigured(std::int16_t channel) const;

    // Simulate gauges on the panes.
    const std::vector<TSimulateGaugeBeacon*>& Beacons() const { return m_gauges->Beacons(); }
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
    void HideShowChannels();
    void MenuItemCommonClick();
    void SetActionPanelPos();
    void ButtonPopup(QToolButton* button);
    // A channel panel width w is accepted while the buttons still fit.
    bool CanSpliiterVResize(int width) const;
    // Widens a channel panel narrower than the picker's page tabs to them.
    void FitChannelPanelToPicker();
    // Fits the first form on a pane's host panel.
    void FormPanelResize(QWidget* panel);

signals:
    // Each is queued to the pane: what it asks for runs from the event loop.
    void RefreshRequested();
    void ConfigurationCheckRequested();
    // The window has agreed to close. Its main window, which may hear this
    // from inside the window's own update, deletes it from the event loop.
    void Closed(ISimulationWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using KvrTree = CDeviceConfigTree<Dev_WFT>;

    void BuildControls();
    void BuildMenus();
    void CentreOnMainWindow();
    // The session's signals.
    void WireSession();
    // Gives the view the slots unless it has had them.
    void ShowSlotsOn(QObject* object, ILiveView& view);
    void ShowSample(const TelemetryValueStore& sample);
    void PostRefresh(std::uint32_t tick);
    void ReloadConfiguration();
    void DropChannelPicker();
    // The logger's configuration, read anew; its failure is told and raised
    // as EAbort.
    std::unique_ptr<CDeviceConfig> ReadLoggerConfiguration();
    KvrTree* Tree() const;
    // Shows or hides the common area as MenuItemCommon is checked.
    void ApplyCommonPanel();

    TStartOnShowDialog* m_window; // the window that holds the pane
    ILiveChannelsHost& m_host;
    CLiveSession* m_session; // the window's
    std::function<Qt::KeyboardModifiers()> m_keyState;
    QWidget* m_mainForm = nullptr; // not owned
    CMainFormDeviceConfigHelper* m_mainHelper = nullptr; // not owned
    std::string m_title = "Simulate";
    std::uint32_t m_modeWord;
    std::string m_commonLayoutFileName = "Common Simulation.tvw2";
    int m_helpContext = 0;

    TChannelSelect* m_channelSelect = nullptr; // a child of DockTarget
    std::unique_ptr<CDeviceConfig> m_config;
    std::unique_ptr<CConfigTreeBase> m_tree;
    TFormGauges* m_commonPane = nullptr; // a child of CommonPanel
    // The session's latest slots.
    std::shared_ptr<const TelemetrySlotIds> m_slotIds;
    // The views that have the current slots; they get them before a sample.
    std::vector<QPointer<QObject>> m_slotsShown;
    std::unique_ptr<TFormChannelGrid> m_channelGrid;
    // The view of the page shown, as an object and as a view.
    QObject* m_currentPane = nullptr;
    ILiveView* m_currentView = nullptr;
    std::int32_t m_savedCommonHeight = 0;
    bool m_firstShowPending = true;
    bool m_refreshPosted = false;
    // A configuration check was asked for and not dropped since.
    bool m_checkPending = false;
    // The page shown since the last page change.
    int m_shownPage = 0;
    bool m_settingsSaved = false;
    bool m_tornDown = false;
    std::uint32_t m_lastRefreshTick = 0;
    bool m_closeAgreed = false;
    std::map<std::int16_t, bool> m_canSimulate;
    std::unique_ptr<SimulateRemoteController> m_remoteController;
    std::unique_ptr<ChannelSelectCanSimulateFilter> m_simulateFilter;
    TFormRemoteControlChannel* m_remoteControlChannel = nullptr; // while its modal run lasts
    std::unique_ptr<TLiveGaugeMaker> m_gauges;
    std::unique_ptr<TLivePaneFiles> m_files;
    int m_acceptedChannelWidth = 194;
    // The configuration pair whose mismatch the user chose to ignore.
    std::uint32_t m_ignoredDeviceCrc = 0;
    std::uint32_t m_ignoredMainCrc = 0;
    bool m_mismatchIgnored = false;
    // A check came while a reload was pending: it runs once the reload is done.
    bool m_checkAfterReload = false;
};
