/*
 * Builds and runs the pane shared by the live channel windows: channel grid, channel picker, gauge
 * tabs, common gauge pane and status bar. The session supplies the connection, slot table and
 * timers; decisions that differ between windows go through m_host, which often calls back into the
 * pane's method of the same name. ReadDeviceConfiguration loads a configuration and hands over to
 * SetupForConfiguration, which rebuilds what depends on it. m_firstShowPending separates the first
 * setup from later ones. TearDown takes everything apart in a fixed order, because the widgets
 * read the configuration and the slots.
 */
#include "online/simulate/live_channels_pane.h"

#include "online/simulate/simulation_window.h"
#include "online/simulate/simulate_device.h"
#include "online/windows/start_on_show_dialog.h"
#include "platform/registry.h"

#include "app/channels/channel_images.h"
#include "app/channels/channel_select.h"
#include "app/controls/status_bar.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "channels/dictionary/channel_list_filers.h"
#include "comms/command_words.h"
#include "comms/dash_comms.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/tree/calc_sections.h"
#include "config/tree/device_config_tree.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "online/simulate/channel_select_can_simulate_filter.h"
#include "online/simulate/fill_layout.h"
#include "online/simulate/form_simulate_config_mismatch.h"
#include "online/simulate/simulate_gauge_button.h"
#include "online/simulate/simulate_remote_controller.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"
#include "workflow/main_form_device_config_helper.h"
#include "workflow/transfer_support.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

QAction* AddItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    return item;
}

QWidget* MakePanel(QWidget* parent, const char* name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

QFrame* MakeFrame(QWidget* parent, const char* name, QFrame::Shadow shadow, int width)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(shadow);
    frame->setLineWidth(width);
    return frame;
}

} // namespace

TLiveChannelsPane::TLiveChannelsPane(TStartOnShowDialog* window, ILiveChannelsHost& host, CLiveSession& session,
                                     std::function<Qt::KeyboardModifiers()> keyState)
    : QWidget(window),
      m_window(window),
      m_host(host),
      m_session(&session),
      m_keyState(std::move(keyState)),
      m_modeWord(SimulationControl::Enable),
      m_slotIds(session.Slots())
{
    // The session begins with the Enable mode word. A host that does not want simulation changes
    // the word right after construction, and ReadDeviceConfiguration hands the current one to the
    // session again.
    m_session->SetModeWord(static_cast<std::uint16_t>(m_modeWord));
    // Queued, so a request made in the middle of other work is handled once control is back in the
    // event loop.
    connect(this, &TLiveChannelsPane::RefreshRequested, this, &TLiveChannelsPane::HandleRefreshMessage,
            Qt::QueuedConnection);
    connect(
        this, &TLiveChannelsPane::ConfigurationCheckRequested, this,
        [this] {
            // The flag is taken down before the check runs, so an activation that happens during
            // the check can ask for another one.
            if (!std::exchange(m_checkPending, false))
                return;
            CheckConfigurationMatch();
        },
        Qt::QueuedConnection);
    // m_files is given m_gauges, and BuildMenus connects menu items to both, so the two helpers
    // are made in this order and before the menus.
    m_gauges = std::make_unique<TLiveGaugeMaker>(*this, m_host);
    m_files = std::make_unique<TLivePaneFiles>(*this, m_host, *m_gauges);
    WireSession();
    setObjectName(QStringLiteral("LiveChannelsPane"));
    ImageList2 = MakeChannelSelectImages();
    BuildMenus();
    BuildControls();
    FormCreate();
    // Both items start hidden; a host that offers them shows them after construction, as the
    // monitor window does.
    ScopeMenuItem->setVisible(false);
    WarningsMenuItem->setVisible(false);
}

TLiveChannelsPane::~TLiveChannelsPane()
{
    TearDown();
}

void TLiveChannelsPane::SetIdentity(const std::string& title, const std::string& commonLayoutFile, int helpContext)
{
    m_title = title;
    m_commonLayoutFileName = commonLayoutFile;
    m_helpContext = helpContext;
    m_window->setWindowTitle(AnsiToUnicode(m_title));
}

// May be called more than once: the monitor window calls it before deleting the pane, and the
// pane's destructor calls it again. m_tornDown turns the second call into a no-op.
void TLiveChannelsPane::TearDown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_session->ShutDown();
    BeaconTimer->stop();
    SetChannelListFiler(nullptr);
    // Comes before any pane is deleted, while the gauges are still there for the host to read.
    m_host.CollectSimulatedValues();
    // A pass under way finishes without the window; the session then
    // switches simulation off itself.
    const bool passUnderWay = m_session->IsPolling();
    if (passUnderWay)
        m_session->EndAfterPass();
    else if (m_session->IsSimulationOn())
        SetSimulationMode(false);
    // The beacons are forgotten before the panes that hold them are deleted below.
    m_gauges->ForgetBeacons();
    if (m_commonPane) {
        m_files->SaveCommonPane();
        delete m_commonPane;
        m_commonPane = nullptr;
    }
    // Has to run while the tabs are still in place, since the host's layout settings ask which
    // page is current.
    SaveFormSettings();
    // The pickers, panes and the grid read the configuration and the slot
    // table; they go before them.
    DropChannelPicker();
    // Pages from index 2 on are gauge pages; the two fixed tabs stay. Taking them from the end
    // leaves the other indexes unchanged, and the page is deleted separately because removeTab
    // does not delete it.
    while (PageControl->count() > 2) {
        QWidget* page = PageControl->widget(PageControl->count() - 1);
        PageControl->removeTab(PageControl->count() - 1);
        delete page;
    }
    // The grid may be the current pane, so it is let go before it is destroyed.
    ClearCurrentPane();
    m_channelGrid.reset();
    // The tree was made from the configuration and goes before it.
    m_tree.reset();
    m_config.reset();
    // A pass under way still needs the connection, so it is not released from here in that case.
    if (!passUnderWay)
        m_session->ReleaseComms();
}

// Saves nothing while m_firstShowPending is set: a window that was never placed, or whose settings
// failed to load, must not overwrite what is stored. m_settingsSaved limits this to one attempt,
// even if that attempt fails.
void TLiveChannelsPane::SaveFormSettings()
{
    if (m_firstShowPending || m_settingsSaved)
        return;
    m_settingsSaved = true;
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (reg.OpenKey(AnsiToUnicode(m_host.GetPositionKey()), true))
            SaveWindowPlacement(reg, m_window);
        // The OpenKey above has moved the registry object into the position key, so it is taken
        // back to the application's key before the layout key is opened.
        OpenAppUserKey(reg);
        if (reg.OpenKey(AnsiToUnicode(m_host.GetLayoutKey()), true))
            m_host.SaveLayoutSettings(reg);
    } catch (const Exception&) {
        // The settings are simply not kept.
    }
}

// A null item and an item without data both give 0.
int TLiveChannelsPane::Tag(const QAction* item)
{
    return item ? item->data().toInt() : 0;
}

// The comparison is made on the 16-bit word, the same form in which the mode is handed to the
// session.
bool TLiveChannelsPane::IsSimulating() const
{
    return static_cast<std::uint16_t>(m_modeWord) == SimulationControl::Enable;
}

void TLiveChannelsPane::SetMainForm(QWidget* mainForm, CMainFormDeviceConfigHelper* helper)
{
    m_mainForm = mainForm;
    m_mainHelper = helper;
}

void TLiveChannelsPane::BuildMenus()
{
    TabMenu = new QMenu(this);
    TabMenu->setObjectName(QStringLiteral("TabMenu"));
    NewPaneMenuItem = AddItem(TabMenu, "NewPaneMenuItem", QStringLiteral("&New"));
    OpenPaneMenuItem = AddItem(TabMenu, "OpenPaneMenuItem", QStringLiteral("&Open..."));
    SavePaneMenuItem = AddItem(TabMenu, "SavePaneMenuItem", QStringLiteral("&Save"));
    SaveAsPaneMenuItem = AddItem(TabMenu, "SaveAsPaneMenuItem", QStringLiteral("Save &As..."));
    ClosePaneMenuItem = AddItem(TabMenu, "ClosePaneMenuItem", QStringLiteral("&Close"));
    TabMenu->addSeparator();
    MenuItemCommon = AddItem(TabMenu, "MenuItemCommon", QStringLiteral("Co&mmon"));
    MenuItemCommon->setCheckable(true);
    MenuItemCommon->setChecked(true);
    TLivePaneFiles* files = m_files.get();
    connect(NewPaneMenuItem, &QAction::triggered, files, &TLivePaneFiles::NewPane);
    connect(OpenPaneMenuItem, &QAction::triggered, files, &TLivePaneFiles::OpenTab);
    connect(SavePaneMenuItem, &QAction::triggered, files, &TLivePaneFiles::SaveTab);
    connect(SaveAsPaneMenuItem, &QAction::triggered, files, &TLivePaneFiles::SaveAsTab);
    connect(ClosePaneMenuItem, &QAction::triggered, files, &TLivePaneFiles::CloseTab);
    // The item has toggled itself.
    connect(MenuItemCommon, &QAction::triggered, this, [this] { ApplyCommonPanel(); });

    RealTimeMenu = new QMenu(this);
    RealTimeMenu->setObjectName(QStringLiteral("RealTimeMenu"));
    MenuItemEnterValue = AddItem(RealTimeMenu, "MenuItemEnterValue", QStringLiteral("Enter Value..."));
    MenuItemOscilloscope = AddItem(RealTimeMenu, "MenuItemOscilloscope", QStringLiteral("View Oscilloscope..."));
    MenuItemOscilloscope->setVisible(false);
    SortBy1 = RealTimeMenu->addMenu(QStringLiteral("Sort By"));
    SortBy1->setObjectName(QStringLiteral("SortBy1"));
    // An action group is exclusive by default, so checking one order unchecks the other two.
    auto* sortGroup = new QActionGroup(this);
    MenuItemSortName = AddItem(SortBy1, "MenuItemSortName", QStringLiteral("Name"));
    MenuItemSortAbbreviation = AddItem(SortBy1, "MenuItemSortAbbreviation", QStringLiteral("Abbreviation"));
    MenuItemSortDataType = AddItem(SortBy1, "MenuItemSortDataType", QStringLiteral("Data Type"));
    for (QAction* item : {MenuItemSortName, MenuItemSortAbbreviation, MenuItemSortDataType}) {
        item->setCheckable(true);
        sortGroup->addAction(item);
    }
    MenuItemSortName->setChecked(true);
    // The grid's own handlers, with these items as the ones to check.
    connect(MenuItemSortName, &QAction::triggered, this, [this] {
        // The grid is replaced with each configuration. The handlers therefore look it up when
        // they run instead of holding on to the one that exists now.
        if (m_channelGrid)
            m_channelGrid->MenuItemSortByNameClick(MenuItemSortName);
    });
    connect(MenuItemSortAbbreviation, &QAction::triggered, this, [this] {
        if (m_channelGrid)
            m_channelGrid->MenuItemSortByAbbreviationClick(MenuItemSortAbbreviation);
    });
    connect(MenuItemSortDataType, &QAction::triggered, this, [this] {
        if (m_channelGrid)
            m_channelGrid->MenuItemSortByDataTypeClick(MenuItemSortDataType);
    });

    StylePopupMenu = new QMenu(this);
    StylePopupMenu->setObjectName(QStringLiteral("StylePopupMenu"));
    auto* styleGroup = new QActionGroup(this);
    StyleMenuBar = AddItem(StylePopupMenu, "StyleMenuBar", QStringLiteral("&Bar Graph"));
    StyleMenuChart = AddItem(StylePopupMenu, "StyleMenuChart", QStringLiteral("&Chart Recorder"));
    StyleMenuCompass = AddItem(StylePopupMenu, "StyleMenuCompass", QStringLiteral("C&ompass"));
    StyleMenuDial = AddItem(StylePopupMenu, "StyleMenuDial", QStringLiteral("&Dial"));
    StyleMenuNumeric = AddItem(StylePopupMenu, "StyleMenuNumeric", QStringLiteral("&Numeric"));
    StyleMenuWarningLight = AddItem(StylePopupMenu, "StyleMenuWarningLight", QStringLiteral("&Status Light"));
    StyleMenuSteeringWheel = AddItem(StylePopupMenu, "StyleMenuSteeringWheel", QStringLiteral("St&eering Wheel"));
    StyleMenuTrack = AddItem(StylePopupMenu, "StyleMenuTrack", QStringLiteral("&Track"));
    StyleMenuXYGraph = AddItem(StylePopupMenu, "StyleMenuXYGraph", QStringLiteral("&X-Y Graph"));
    for (QAction* item : StylePopupMenu->actions()) {
        item->setCheckable(true);
        styleGroup->addAction(item);
        // The maker is also the context object of the connection, so the connection ends when the
        // maker is destroyed.
        TLiveGaugeMaker* gauges = m_gauges.get();
        connect(item, &QAction::triggered, gauges, [gauges, item] { gauges->ChangeActiveGaugeStyle(item); });
    }

    AddGaugePopupMenu = new QMenu(this);
    AddGaugePopupMenu->setObjectName(QStringLiteral("AddGaugePopupMenu"));
    MenuAddBarChart = AddItem(AddGaugePopupMenu, "MenuAddBarChart", QStringLiteral("&Bar Graph..."));
    MenuAddChartRecorder = AddItem(AddGaugePopupMenu, "MenuAddChartRecorder", QStringLiteral("&Chart Recorder..."));
    MenuAddCompass = AddItem(AddGaugePopupMenu, "MenuAddCompass", QStringLiteral("C&ompass..."));
    MenuAddDialGauge = AddItem(AddGaugePopupMenu, "MenuAddDialGauge", QStringLiteral("&Dial Gauge..."));
    MenuAddNumeric = AddItem(AddGaugePopupMenu, "MenuAddNumeric", QStringLiteral("&Numeric..."));
    MenuAddWarningLight = AddItem(AddGaugePopupMenu, "MenuAddWarningLight", QStringLiteral("&Status Light..."));
    MenuAddSteeringWheel = AddItem(AddGaugePopupMenu, "MenuAddSteeringWheel", QStringLiteral("St&eering Wheel..."));
    MenuAddTrackMap = AddItem(AddGaugePopupMenu, "MenuAddTrackMap", QStringLiteral("&Track Map..."));
    MenuAddXYGraph = AddItem(AddGaugePopupMenu, "MenuAddXYGraph", QStringLiteral("&X-Y Graph..."));
    AddGaugePopupMenu->addSeparator();
    MenuAddBeacon = AddItem(AddGaugePopupMenu, "MenuAddBeacon", QStringLiteral("Be&acon Button..."));
    // ReadDeviceConfiguration shows this item when the pane is simulating.
    MenuAddBeacon->setVisible(false);
    MenuAddButton = AddItem(AddGaugePopupMenu, "MenuAddButton", QStringLiteral("Remote Control B&utton..."));
    MenuAddSlider = AddItem(AddGaugePopupMenu, "MenuAddSlider", QStringLiteral("Remote Control S&lider..."));
    for (QAction* item : AddGaugePopupMenu->actions()) {
        if (item->isSeparator())
            continue;
        TLiveGaugeMaker* gauges = m_gauges.get();
        // Beacon, button and slider are simulate gauges and take a path of their own. Both paths
        // get the item itself, which carries the number FormCreate stores in it. A new simulate
        // item has to be added to this condition, or it is treated as a telemetry gauge.
        if (item == MenuAddBeacon || item == MenuAddButton || item == MenuAddSlider)
            connect(item, &QAction::triggered, gauges, [gauges, item] { gauges->AddSimulateGauge(item); });
        else
            connect(item, &QAction::triggered, gauges, [gauges, item] { gauges->AddTelemetryGauge(item); });
    }

    UtilityPopupMenu = new QMenu(this);
    UtilityPopupMenu->setObjectName(QStringLiteral("UtilityPopupMenu"));
    EnterValueMenuItem = AddItem(UtilityPopupMenu, "EnterValueMenuItem", QStringLiteral("&Enter Value..."));
    ScopeMenuItem = AddItem(UtilityPopupMenu, "ScopeMenuItem", QStringLiteral("&Oscilloscope..."));
    RCMenuItem = AddItem(UtilityPopupMenu, "RCMenuItem", QStringLiteral("&Remote Control..."));
    WarningsMenuItem = AddItem(UtilityPopupMenu, "WarningsMenuItem", QStringLiteral("&Warnings..."));
    // The item in the grid's menu and the one in the utilities menu both take the same path as a
    // double click in the grid.
    for (QAction* item : {MenuItemEnterValue, EnterValueMenuItem})
        connect(item, &QAction::triggered, this, &TLiveChannelsPane::RealTimeDblClick);
    connect(RCMenuItem, &QAction::triggered, this, &TLiveChannelsPane::RemoteControlClick);
}

void TLiveChannelsPane::BuildControls()
{
    auto* layout = FillLayout(this);

    Panel = MakePanel(this, "Panel");
    Panel->setMinimumWidth(240);
    auto* panelLayout = FillLayout(Panel);
    SplitterV = new QSplitter(Qt::Horizontal, Panel);
    SplitterV->setObjectName(QStringLiteral("SplitterV"));
    // Otherwise a drag could collapse the channel panel to nothing in spite of its minimum width.
    SplitterV->setChildrenCollapsible(false);
    panelLayout->addWidget(SplitterV);

    ChannelPanel = MakePanel(SplitterV, "ChannelPanel");
    ChannelPanel->setMinimumWidth(96);
    auto* channelLayout = FillLayout(ChannelPanel);
    DockTarget = MakePanel(ChannelPanel, "DockTarget");
    FillLayout(DockTarget);
    channelLayout->addWidget(DockTarget, 1);
    Label1 = new QLabel(QStringLiteral("To create an object, drag and drop a channel onto a view."), ChannelPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    channelLayout->addWidget(Label1);
    SplitterV->addWidget(ChannelPanel);

    TelemPanel = MakePanel(SplitterV, "TelemPanel");
    auto* telemLayout = FillLayout(TelemPanel);
    SplitterH = new QSplitter(Qt::Vertical, TelemPanel);
    SplitterH->setObjectName(QStringLiteral("SplitterH"));
    SplitterH->setChildrenCollapsible(false);
    telemLayout->addWidget(SplitterH);
    TabbedPanel = MakePanel(SplitterH, "TabbedPanel");
    TabbedPanel->setMinimumHeight(90);
    auto* tabbedLayout = FillLayout(TabbedPanel);
    PageControl = new QTabWidget(TabbedPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setToolTip(QStringLiteral("Simulation and Telemetry tabs"));
    tabbedLayout->addWidget(PageControl);
    RealTimeTab = MakePanel(PageControl, "RealTimeTab");
    RealTimePanel = MakePanel(RealTimeTab, "RealTimePanel");
    FillLayout(RealTimeTab)->addWidget(RealTimePanel);
    FillLayout(RealTimePanel);
    WarningsTab = MakePanel(PageControl, "WarningsTab");
    WarningPanel = MakePanel(WarningsTab, "WarningPanel");
    FillLayout(WarningsTab)->addWidget(WarningPanel);
    // Tab 0 holds the grid and tab 1 the warnings. The second exists in every window but stays
    // hidden unless the host shows it, so gauge pages start at index 2, which PaneWindows and
    // TearDown rely on.
    PageControl->addTab(RealTimeTab, QStringLiteral("All"));
    PageControl->addTab(WarningsTab, QStringLiteral("Warnings"));
    PageControl->setTabVisible(1, false);
    PageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl->tabBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { TabMenu->popup(PageControl->tabBar()->mapToGlobal(at)); });
    // Connected after the two fixed tabs are added. Adding the first tab already emits
    // currentChanged, and TabChangedCB would then call a host that is not ready, with half of the
    // controls still missing.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { TabChangedCB(); });
    SplitterH->addWidget(TabbedPanel);

    CommonOuterPanel = MakeFrame(SplitterH, "CommonOuterPanel", QFrame::Plain, 0);
    FillLayout(CommonOuterPanel, 3);
    CommonPanel = MakeFrame(CommonOuterPanel, "CommonPanel", QFrame::Sunken, 2);
    CommonPanel->setToolTip(QStringLiteral("Common Telemetry Gauges"));
    FillLayout(CommonPanel, 2);
    CommonOuterPanel->layout()->addWidget(CommonPanel);
    SplitterH->addWidget(CommonOuterPanel);
    SplitterH->setStretchFactor(0, 3);
    SplitterH->setStretchFactor(1, 1);
    SplitterV->addWidget(TelemPanel);
    SplitterV->setStretchFactor(1, 1);
    SplitterV->setSizes({194, 416});
    connect(SplitterV, &QSplitter::splitterMoved, this, [this] {
        // A width that would push the buttons into Close is taken back.
        const QList<int> sizes = SplitterV->sizes();
        // Only a growing width is refused. With 250 accepted and 600 in total, a refused 300 is
        // set back to 250 and 350. A narrower width is taken in any case, so the user can drag
        // back from a width that has become too large.
        if (!sizes.isEmpty() && !CanSpliiterVResize(sizes[0]) && sizes[0] > m_acceptedChannelWidth) {
            const int total = sizes[0] + (sizes.size() > 1 ? sizes[1] : 0);
            // With signals blocked, the correction cannot lead back into this handler.
            const QSignalBlocker quiet(SplitterV);
            SplitterV->setSizes({m_acceptedChannelWidth, std::max(0, total - m_acceptedChannelWidth)});
        } else if (!sizes.isEmpty()) {
            m_acceptedChannelWidth = sizes[0];
        }
        SetActionPanelPos();
    });
    layout->addWidget(Panel, 1);

    ButtonDetails = MakePanel(this, "ButtonDetails");
    ButtonDetails->setFixedHeight(39);
    auto* buttons = new QHBoxLayout(ButtonDetails);
    buttons->setContentsMargins(6, 6, 6, 6);
    ChannelsButton = new QPushButton(QStringLiteral("Hide &Channels"), ButtonDetails);
    ChannelsButton->setObjectName(QStringLiteral("ChannelsButton"));
    connect(ChannelsButton, &QPushButton::clicked, this, &TLiveChannelsPane::HideShowChannels);
    buttons->addWidget(ChannelsButton);
    ActionPanel = MakePanel(ButtonDetails, "ActionPanel");
    auto* actions = new QHBoxLayout(ActionPanel);
    actions->setContentsMargins(0, 0, 0, 0);
    const auto speedButton = [this, actions](const char* name, const QString& caption, QMenu* menu) {
        auto* button = new QToolButton(ActionPanel);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMenu(menu);
        // With a delayed popup a short click reaches ButtonPopup, while holding the button down
        // opens the menu by Qt itself.
        button->setPopupMode(QToolButton::DelayedPopup);
        connect(button, &QToolButton::clicked, this, [this, button] { ButtonPopup(button); });
        actions->addWidget(button);
        return button;
    };
    ViewButton = speedButton("ViewButton", QStringLiteral("&View"), TabMenu);
    AddButton = speedButton("AddButton", QStringLiteral("&Add"), AddGaugePopupMenu);
    AddButton->setEnabled(false);
    UtilitesButton = speedButton("UtilitesButton", QStringLiteral("&Utilities"), UtilityPopupMenu);
    buttons->addWidget(ActionPanel);
    buttons->addStretch(1);
    CloseB = new QPushButton(QStringLiteral("Close"), ButtonDetails);
    CloseB->setObjectName(QStringLiteral("CloseB"));
    connect(CloseB, &QPushButton::clicked, this, &TLiveChannelsPane::CloseBClick);
    buttons->addWidget(CloseB);
    HelpB = new QPushButton(QStringLiteral("Help"), ButtonDetails);
    HelpB->setObjectName(QStringLiteral("HelpB"));
    connect(HelpB, &QPushButton::clicked, this, &TLiveChannelsPane::HelpBClick);
    buttons->addWidget(HelpB);
    // Enter in the grid acts on the selected channel, so these buttons must not become the
    // dialog's default button and take the key.
    for (QPushButton* button : {ChannelsButton, CloseB, HelpB})
        button->setAutoDefault(false);
    layout->addWidget(ButtonDetails);

    StatusBar = new TStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The monitor window adds its warnings panel when it finds exactly two panels, so another
    // panel here would keep that one from appearing.
    StatusBar->AddPanel(300, Qt::AlignLeft | Qt::AlignVCenter);
    StatusBar->AddPanel(360, Qt::AlignCenter);
    layout->addWidget(StatusBar);

    // The session's timers: its passes and the wait after a beacon.
    Timer = m_session->PassTimer();
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kTimerInterval);
    BeaconTimer = m_session->BeaconTimer();
    BeaconTimer->setObjectName(QStringLiteral("BeaconTimer"));
    // A starting value of one second; ReadDeviceConfiguration sets another one when simulating.
    BeaconTimer->setInterval(1000);
}

// Stores the gauge number in each menu item. The style item and the add item for the same kind of
// gauge share a number, for example 13 for both bar graph items, so a change to one has to be made
// to the other.
void TLiveChannelsPane::FormCreate()
{
    const std::pair<QAction*, int> tags[] = {
        {StyleMenuBar, 13},         {StyleMenuChart, 11},        {StyleMenuCompass, 10},  {StyleMenuDial, 14},
        {StyleMenuNumeric, 5},      {StyleMenuWarningLight, 7},  {StyleMenuSteeringWheel, 9},
        {StyleMenuTrack, 12},       {StyleMenuXYGraph, 6},       {MenuAddBarChart, 13},   {MenuAddChartRecorder, 11},
        {MenuAddCompass, 10},       {MenuAddDialGauge, 14},      {MenuAddNumeric, 5},     {MenuAddWarningLight, 7},
        {MenuAddSteeringWheel, 9},  {MenuAddTrackMap, 12},       {MenuAddXYGraph, 6},     {MenuAddBeacon, 203},
        {MenuAddButton, 202},       {MenuAddSlider, 201},
    };
    for (const auto& [item, tag] : tags)
        item->setData(tag);
}

void TLiveChannelsPane::HelpBClick()
{
    ApplicationHelpContext(m_helpContext);
}

void TLiveChannelsPane::CloseBClick()
{
    m_window->close();
}

void TLiveChannelsPane::ShowStatus(int panel, const QString& text)
{
    StatusBar->SetPanelText(panel, text);
}

QString TLiveChannelsPane::StatusText(int panel) const
{
    return StatusBar->PanelText(panel);
}

// Without a configuration or a family record there are no live slots, and the result is 0.
int TLiveChannelsPane::LiveSlotCount() const
{
    const DEVICE_FAMILY_INFO* family = m_config ? m_config->GetFamilyInfo() : nullptr;
    // A 16-bit field of the family record.
    return family ? static_cast<std::uint16_t>(family->ChannelCount) : 0;
}

// Null when there is no tree or when it is of another type, so callers have to test the result.
CDeviceConfigTree<Dev_WFT>* TLiveChannelsPane::Tree() const
{
    return dynamic_cast<KvrTree*>(m_tree.get());
}

// Reads a configuration from the logger if none is held, builds its tree and controller, adapts
// menus and title, then hands over to the host. A failed read leaves through the EAbort of
// ReadLoggerConfiguration, before tree, controller or host are touched. The channel list filer is
// already unset by then.
bool TLiveChannelsPane::ReadDeviceConfiguration()
{
    // The filer comes from the configuration, so it is taken out of use before that configuration
    // can be replaced and set again from the one then held.
    SetChannelListFiler(nullptr);
    m_session->SetModeWord(static_cast<std::uint16_t>(m_modeWord));
    if (!m_config) {
        m_config = ReadLoggerConfiguration();
        // The cached answers of CheckChannelSimulation belong to the previous configuration.
        m_canSimulate.clear();
    }
    SetChannelListFiler(m_config->GetChannelListFiler());
    m_tree.reset();
    m_config->CreateConfigTree(m_tree, 0);
    // The panes keep the old controller until they are given the new one.
    std::unique_ptr<SimulateRemoteController> oldController = std::move(m_remoteController);
    m_remoteController = std::make_unique<SimulateRemoteController>(m_config.get(), this);
    KvrTree* tree = Tree();
    RCMenuItem->setEnabled(tree && tree->HasSystemWithFlags(32));
    if (IsSimulating()) {
        const QString prefix = RCMenuItem->isEnabled() ? QStringLiteral("Remote/") : QString();
        MenuAddButton->setText(prefix + QStringLiteral("Simulate B&utton..."));
        MenuAddSlider->setText(prefix + QStringLiteral("Simulate Sl&ider..."));
        MenuAddBeacon->setVisible(true);
        MenuAddBeacon->setEnabled(tree && tree->FindChannelById(kBeaconChannel) != nullptr);
        const std::uint8_t* block = nullptr;
        int interval = 1000;
        // The wait after a beacon comes from the lap time settings, as a 16-bit number of seconds
        // at offset 6: a value of 5 gives 5000 ms. Without such settings it stays at 1000, and a
        // negative number ends up as 0 through the max below.
        if (GetLapTimeNumberSettings(m_config->GetConstImage(), block) && block) {
            std::int16_t seconds = 0;
            // Copied rather than read through a cast pointer, since the address need not be
            // aligned for a 16-bit value.
            std::memcpy(&seconds, block + 6, 2);
            interval = 1000 * seconds;
        }
        BeaconTimer->setInterval(std::max(interval, 0));
    }
    if (const std::uint8_t* image = m_config->GetConstImage()) {
        // One byte longer than the stored name and zeroed, so that a name filling the whole field
        // still ends in a zero byte.
        char name[config_image::kNameBytes + 1] = {};
        std::memcpy(name, image + config_image::kNameOffset, config_image::kNameBytes);
        m_window->setWindowTitle(AnsiToUnicode(name[0] != '\0' ? m_title + " - " + name : m_title));
    }
    // Comes last, because the host's setup uses the tree, the controller and the state of the
    // remote control item set above.
    m_host.SetupForConfiguration(true);
    return true;
}

// Returns a configuration of the expected type or throws; the result is not null. A failed read is
// explained in a message box first, while a configuration of another type, or none at all after a
// successful read, leads to EAbort without a message.
std::unique_ptr<CDeviceConfig> TLiveChannelsPane::ReadLoggerConfiguration()
{
    ReleaseComms();
    std::unique_ptr<CDeviceConfig> read;
    if (!m_session->ReadConfiguration(read)) {
        const QString title = AnsiToUnicode(m_title);
        ShowMessageBox(QStringLiteral("The configuration in the KVR is not valid.\n") + title +
                           QStringLiteral(" cannot operate without a valid configuration in the KVR.\n\n"
                                          "Please send a valid configuration to the KVR and try again."),
                       m_window->windowTitle(), MB_OK | MB_ICONWARNING);
        throw EAbort(std::string());
    }
    if (!dynamic_cast<CDeviceConfigT<Dev_WFT>*>(read.get()))
        throw EAbort(std::string());
    return read;
}

// Rebuilds what depends on the configuration: slot table, grid, the panes' link to the remote
// controller, and picker. The parameter decides only whether the grid gets its images. Whether the
// panes are made or just attached again follows from m_firstShowPending.
void TLiveChannelsPane::SetupForConfiguration(bool first)
{
    // The slot table: the channel of each live slot of the logger, and the
    // slots whose channel is 32 bits wide.
    const int count = m_config ? m_host.LiveSlotCount() : 0;
    std::vector<std::int16_t> table(static_cast<std::size_t>(count), 0);
    if (m_config) {
        // The count is passed as a 16-bit number. Without the cap, 60000 slots would arrive as
        // -5536; with it, the slots past 32767 keep channel 0.
        if (CCfgChanDescList* descs = m_config->GetChanDescList())
            descs->BuildXMap(table.data(), static_cast<std::int16_t>(std::min(count, 32767)));
    }
    std::vector<bool> is32(table.size(), false);
    if (KvrTree* tree = Tree()) {
        // The store has room for the first 1000 slots only.
        for (int slot = 1; slot < std::min(count, kTelemetryRealTimeSlots); ++slot) {
            // An id of 0 or less marks a slot without a channel, and the tree is not searched for
            // it. Slot 0 itself is left out of the loop, so it is never marked as 32 bits wide.
            const std::int16_t id = table[static_cast<std::size_t>(slot)];
            const auto* node = id > 0 ? tree->FindChannelById(id) : nullptr;
            if (node && (node->GetFlags() & 2) != 0)
                is32[static_cast<std::size_t>(slot)] = true;
        }
    }
    m_session->SetSlots(std::move(table), is32);

    // A new grid for the configuration.
    if (m_channelGrid) {
        // The new grid is built before the assignment below destroys the old one. Taking the old
        // one out of the panel first keeps the two from sharing it for a moment.
        m_channelGrid->hide();
        m_channelGrid->setParent(nullptr);
    }
    // The current pane must not go on pointing at a grid that is about to be destroyed.
    if (m_currentPane == m_channelGrid.get())
        ClearCurrentPane();
    m_channelGrid = std::make_unique<TFormChannelGrid>(RealTimePanel);
    m_channelGrid->SetEndOfLap(false);
    RealTimePanel->layout()->addWidget(m_channelGrid.get());
    m_channelGrid->SetPopupMenu(RealTimeMenu);
    TStringGridOwnerDraw* grid = m_channelGrid->StringGrid1;
    // A row without a channel gives an id of 0 or less, which disables the oscilloscope item.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_channelGrid)
            ScopeMenuItem->setEnabled(m_channelGrid->GetChannelIdAtRow(row) > 0);
    });
    connect(grid, &QTableWidget::cellDoubleClicked, this, &TLiveChannelsPane::RealTimeDblClick);
    // Key presses in the grid go through eventFilter to the host's GridKeyDown. Each new grid
    // needs its own filter.
    grid->installEventFilter(this);
    m_channelGrid->SetChannelStateCallback([this](std::int16_t channel) { return CheckChannelSimulation(channel); });
    if (first) {
        m_channelGrid->SetImageList(&ImageList2);
        m_channelGrid->NormalImageIndex = 4;
        m_channelGrid->StateImageIndex = 5;
    }
    // The new grid takes over the order checked in the menu: 0 for name, 1 for abbreviation, 2 for
    // data type.
    m_channelGrid->SetSortOrder(MenuItemSortAbbreviation->isChecked() ? 1
                                : MenuItemSortDataType->isChecked()   ? 2
                                                                      : 0,
                                nullptr);
    m_channelGrid->show();
    MenuItemEnterValue->setVisible(true);
    MenuItemOscilloscope->setVisible(false);

    // The first setup makes the common pane and loads its gauges. Later ones keep the panes with
    // their gauges and attach them to the new remote controller.
    if (m_firstShowPending) {
        PageControl->setCurrentIndex(0);
        m_host.UpdateActivePane();
        m_files->BeginNaming();
        delete m_commonPane;
        m_commonPane = new TFormGauges(CommonPanel, GetRemoteController(), m_slotIds);
        m_commonPane->setObjectName(QStringLiteral("CommonPane"));
        CommonPanel->layout()->addWidget(m_commonPane);
        m_gauges->WirePane(m_commonPane);
        m_host.PreparePaneWindow(m_commonPane);
        m_host.ReapplySimulatedValues();
        m_files->LoadCommonPane();
        m_commonPane->show();
    } else {
        if (m_commonPane) {
            m_host.PreparePaneWindow(m_commonPane);
            m_gauges->AttachPaneToController(m_commonPane);
        }
        for (TFormGauges* pane : PaneWindows()) {
            m_host.PreparePaneWindow(pane);
            m_gauges->AttachPaneToController(pane);
        }
        m_host.UpdateActivePane();
    }

    // The channel picker over the configuration.
    IdentSet configured;
    if (m_config && m_config->GetHelper())
        m_config->GetHelper()->GetUsedChannelIds(configured);
    DropChannelPicker();
    if (m_config) {
        m_channelSelect = new TChannelSelect(m_config.get(), this, true, configured, -1);
        m_channelSelect->setObjectName(QStringLiteral("ChannelSelect"));
        m_channelSelect->setParent(DockTarget);
        DockTarget->layout()->addWidget(m_channelSelect);
        m_channelSelect->setEnabled(true);
        m_channelSelect->AllowUnusedPage = false;
        m_channelSelect->AllowIncompletePage = false;
        if (m_channelSelect->FunctionSummary)
            m_channelSelect->FunctionSummary->SetDisplayOption(0);
        m_channelSelect->SetDragEnabled(true);
        connect(m_channelSelect->PageControl1, &QTabWidget::currentChanged, this, [this] {
            if (m_channelSelect)
                m_channelSelect->PageChange(this);
        });
        m_channelSelect->OnChannelDblClick = [this](QObject*) { m_gauges->OnPickerDoubleClick(); };
        // Made once and kept. It asks CheckChannelSimulation each time, so it also gives the right
        // answers for a configuration read later.
        if (!m_simulateFilter)
            m_simulateFilter = std::make_unique<ChannelSelectCanSimulateFilter>(
                [this](std::int16_t channel) { return CheckChannelSimulation(channel); });
        m_channelSelect->SetItemFilter(m_simulateFilter.get());
        m_channelSelect->SetImages(&ImageList2);
        m_channelSelect->show();
        // The tree is filled after the filter and the images are set, so that they apply to the
        // items it makes.
        m_channelSelect->FillTree();
        FitChannelPanelToPicker();
    }
}

void TLiveChannelsPane::DropChannelPicker()
{
    if (m_channelSelect == nullptr)
        return;
    // Out of the dock's layout before it goes.
    m_channelSelect->hide();
    m_channelSelect->setParent(nullptr);
    delete m_channelSelect;
    m_channelSelect = nullptr;
}

void TLiveChannelsPane::FitChannelPanelToPicker()
{
    // The picker's page tabs are shown whole rather than behind scroll
    // arrows: a narrower channel panel grows to them.
    if (m_channelSelect == nullptr || ChannelPanel->isHidden())
        return;
    const int needs = m_channelSelect->PageControl1->tabBar()->sizeHint().width();
    const QList<int> sizes = SplitterV->sizes();
    if (sizes.size() < 2 || sizes[0] >= needs)
        return;
    // The total stays the same: with sizes of 194 and 416 and tabs that need 230, the panels
    // become 230 and 380.
    const int total = sizes[0] + sizes[1];
    SplitterV->setSizes({needs, std::max(0, total - needs)});
    // Read back because the splitter may adjust the requested sizes to the minimum widths. The
    // drag handler falls back to this value.
    m_acceptedChannelWidth = SplitterV->sizes().front();
}

bool TLiveChannelsPane::eventFilter(QObject* watched, QEvent* event)
{
    if (m_channelGrid && watched == m_channelGrid->StringGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The host decides what Enter does in its window. When it reports the key as handled, the
        // grid does not see it.
        if (m_host.GridKeyDown(key->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TLiveChannelsPane::GridKeyDown(int key)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && PageControl->currentIndex() == 0 && m_channelGrid) {
        // Without a selected channel the id is passed on all the same, and the key still counts as
        // handled.
        EnterChannelValue(static_cast<std::int16_t>(m_channelGrid->GetSelectedChannelId()));
        return true;
    }
    return false;
}

// Lists the gauge panes of the tabs in tab order. The common pane is not among them, and a page
// without a gauge pane is skipped.
std::vector<TFormGauges*> TLiveChannelsPane::PaneWindows() const
{
    std::vector<TFormGauges*> panes;
    for (int i = 2; i < PageControl->count(); ++i) {
        if (auto* pane = PageControl->widget(i)->findChild<TFormGauges*>())
            panes.push_back(pane);
    }
    return panes;
}

// To be called before a page is deleted: it lets go of the current pane if that lies on the page,
// and of the beacons under it.
void TLiveChannelsPane::ForgetPage(const QWidget* page)
{
    if (m_currentPane && page->isAncestorOf(qobject_cast<QWidget*>(m_currentPane)))
        ClearCurrentPane();
    m_gauges->ForgetBeaconsUnder(page);
}

// Sets m_shownPage directly instead of going through TabChangedCB. After a removal the old index
// may stand for another page, so the host is not told that it was left.
void TLiveChannelsPane::PageRemoved()
{
    m_shownPage = PageControl->currentIndex();
    m_host.UpdateActivePane();
}

// The signal does not say which page was left, so that index is remembered in m_shownPage. Going
// from tab 1 to tab 0 calls ActivePaneChanging(1) and then UpdateActivePane with tab 0 in front.
// If the index is unchanged, only the second call is made.
void TLiveChannelsPane::TabChangedCB()
{
    const int leaving = m_shownPage;
    m_shownPage = PageControl->currentIndex();
    if (leaving != m_shownPage)
        m_host.ActivePaneChanging(leaving);
    m_host.UpdateActivePane();
}

// The tab index decides the current pane: the grid for 0, none for 1, and the gauge pane found on
// the page for higher ones. The simulate gauges and the pane menus are brought up to date in every
// case, even when there is no page.
void TLiveChannelsPane::UpdateActivePane()
{
    const int index = PageControl->currentIndex();
    if (index == 0) {
        if (m_channelGrid) {
            ScopeMenuItem->setEnabled(m_channelGrid->GetSelectedChannelId() > 0);
            SetCurrentPane(m_channelGrid.get());
            m_channelGrid->StringGrid1->setFocus();
        } else {
            ClearCurrentPane();
        }
        EnterValueMenuItem->setEnabled(true);
    } else if (index == 1) {
        ClearCurrentPane();
        EnterValueMenuItem->setEnabled(false);
    } else if (QWidget* page = PageControl->widget(index)) {
        SetCurrentPane(page->findChild<TFormGauges*>());
        EnterValueMenuItem->setEnabled(true);
    }
    m_gauges->ForEachSimulateGauge([](TSimulateGauge* gauge, std::int32_t value) { gauge->ShowDeviceValue(value); });
    m_files->UpdatePaneMenus();
}

// A focused gauge on the shown tab wins over one in the common pane. On the two fixed tabs the
// result is null, even if a gauge in the common pane has the focus.
TTelemetryGauge* TLiveChannelsPane::GetSelectedGauge() const
{
    const int index = PageControl->currentIndex();
    if (index == 0 || index == 1)
        return nullptr;
    if (auto* pane = qobject_cast<TFormGauges*>(m_currentPane)) {
        if (TTelemetryGauge* gauge = pane->GetFocusedGauge())
            return gauge;
    }
    return m_commonPane ? m_commonPane->GetFocusedGauge() : nullptr;
}

// Gives 0 for a channel that is available or has a source in the configuration, 2 for the beacon
// channel, and 1 for the rest, including ids of 0 or less. The grid and the picker's filter ask
// often, so the helper's answer is kept per channel until another configuration is read.
int TLiveChannelsPane::CheckChannelSimulation(std::int16_t channel)
{
    if (channel <= 0)
        return 1;
    if (channel == kBeaconChannel)
        return 2;
    const auto cached = m_canSimulate.find(channel);
    if (cached != m_canSimulate.end())
        return cached->second ? 0 : 1;
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    const bool configured = helper && (helper->IsChannelAvailable(channel) || helper->HasChannelSource(channel));
    m_canSimulate[channel] = configured;
    return configured ? 0 : 1;
}

// Restores position and layout once. Holding Shift skips the stored settings, and the window still
// counts as placed. If the registry throws, m_firstShowPending stays set, so a later call tries
// again.
void TLiveChannelsPane::PlaceOnFirstShow()
{
    if (!m_firstShowPending)
        return;
    bool restored = true;
    // The function is tested first because calling an empty std::function throws.
    const bool shift = m_keyState && (m_keyState() & Qt::ShiftModifier);
    if (!shift) {
        try {
            TRegistry reg;
            OpenAppUserKey(reg);
            // Without a stored position the window is centred on the main window, if one has been
            // set.
            if (reg.OpenKey(AnsiToUnicode(m_host.GetPositionKey()), false))
                RestoreWindowPlacement(reg, m_window);
            else
                CentreOnMainWindow();
            OpenAppUserKey(reg);
            if (reg.OpenKey(AnsiToUnicode(m_host.GetLayoutKey()), false))
                LoadLayoutSettings(reg);
        } catch (const Exception&) {
            restored = false;
        }
    }
    if (restored)
        m_firstShowPending = false;
}

void TLiveChannelsPane::CentreOnMainWindow()
{
    if (!m_mainForm)
        return;
    const QRect main = m_mainForm->frameGeometry();
    QRect own = m_window->frameGeometry();
    own.moveCenter(main.center());
    m_window->move(own.topLeft());
}

// The default pane and the position of the buttons are settled before the session begins its
// passes.
void TLiveChannelsPane::Start()
{
    m_files->AddDefaultPane();
    SetActionPanelPos();
    m_session->Start(Timer->interval());
}

void TLiveChannelsPane::WindowActivated()
{
    // One check at a time: a pending one covers this activation too.
    if (m_window->isActiveWindow() && !IsClosing() && !m_checkPending) {
        m_checkPending = true;
        emit ConfigurationCheckRequested();
    }
}

// Compares the checksum of the logger's configuration with that of the main window's and asks the
// user what to do if they differ. Without a main configuration there is nothing to compare, and
// neither a question nor a status text appears.
void TLiveChannelsPane::CheckConfigurationMatch()
{
    if (IsClosing())
        return;
    // After a send the configuration held is the one the logger had before
    // it: compared now, the send would seem not to have happened.
    if (IsReloadRequested()) {
        m_checkAfterReload = true;
        return;
    }
    // Keeps the session's passes paused until this method returns, also while the mismatch dialog
    // is open.
    const auto hold = m_session->Hold();
    const std::uint32_t device = m_config && m_config->GetConstImage() ? m_config->GetImageCrc() : 0;
    CDeviceConfig* main = m_mainHelper ? m_mainHelper->GetDeviceConfig() : nullptr;
    std::uint32_t current = 0;
    if (main) {
        // The main window's configuration can be edited meanwhile, so its checksum is computed
        // anew and stored in it. The logger's is taken as it was read.
        current = main->ComputeImageCrc();
        main->SetImageCrc(current);
    }
    // A mismatch the user chose to go on with is not asked about again until
    // one of the configurations changes.
    const bool ignored = m_mismatchIgnored && device == m_ignoredDeviceCrc && current == m_ignoredMainCrc;
    if (device != current && main && !ignored) {
        // The dialog runs an event loop in which the pane can be deleted. The pointer is tested
        // before any member is used again.
        QPointer<TLiveChannelsPane> self(this);
        int result = IDIGNORE;
        {
            TFormSimulateConfigMismatch mismatch(this, m_window, m_mainHelper);
            result = ExecDialog(mismatch);
        }
        if (!self)
            return;
        if (result == IDCANCEL)
            PostCloseRequest();
        if (result == IDIGNORE) {
            m_mismatchIgnored = true;
            m_ignoredDeviceCrc = device;
            m_ignoredMainCrc = current;
        }
        // Each answer but OK leaves the two configurations different, so the status bar goes on
        // saying so.
        if (result != IDOK)
            ShowStatus(1, QStringLiteral("Configurations do not match."));
    } else if (device != current && main) {
        ShowStatus(1, QStringLiteral("Configurations do not match."));
    }
}

// Queued, so that the window closes only after the caller has finished its own work on it.
void TLiveChannelsPane::PostCloseRequest()
{
    QMetaObject::invokeMethod(m_window, "close", Qt::QueuedConnection);
}

// A check already in the event queue still arrives, but finds the flag down and returns without
// comparing anything.
void TLiveChannelsPane::FlushMessageQueue()
{
    m_checkPending = false;
}

// The session is stopped and a waiting check dropped before the close is requested, so neither
// starts new work while that request is still in the queue.
void TLiveChannelsPane::ShutDownForm()
{
    m_session->ShutDown();
    FlushMessageQueue();
    PostCloseRequest();
}

// Returns false only if the question about unsaved layouts is refused; the pane then carries on as
// before. Once closing is agreed, further calls return true at once, so the user is not asked
// twice and Closed is emitted a single time.
bool TLiveChannelsPane::CloseQuery(ISimulationWindow* window)
{
    if (m_closeAgreed)
        return true;
    // Closing agreed, the session is shut down and the passes stay paused.
    const auto hold = m_session->Hold();
    if (!m_files->QuerySaveLayouts())
        return false;
    // Nothing starts again: the main window deletes the window from the
    // event loop, maybe while an update of it is still unwinding.
    m_closeAgreed = true;
    m_session->ShutDown();
    FlushMessageQueue();
    emit Closed(window);
    return true;
}
