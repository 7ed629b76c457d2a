// The gauge panes of the live channel windows: their files, the gauges made
// on them from the channel picker and the Add menus, which channels can be
// simulated and by which gauge, and the values entered by hand.
#include "online/simulate/live_channels_pane.h"

#include "online/simulate/simulation_window.h"
#include "online/simulate/simulate_device.h"
#include "online/windows/start_on_show_dialog.h"
#include "platform/registry.h"

#include "app/channels/channel_select.h"
#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "config/tree/device_config_tree.h"
#include "config/tree/rqv_system.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "comms/dash_comms.h"
#include "online/simulate/form_remote_control_channel.h"
#include "online/simulate/form_simulate_create_gauge.h"
#include "online/simulate/form_simulate_value.h"
#include "online/simulate/simulate_gauge_bar.h"
#include "online/simulate/simulate_gauge_button.h"
#include "online/simulate/simulate_remote_controller.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/bar_gauge.h"
#include "telemetry/gauges/chart_recorder.h"
#include "telemetry/gauges/dial_gauge.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/numeric_display.h"
#include "telemetry/gauges/steering_wheel.h"
#include "telemetry/gauges/warning_light.h"
#include "online/live_values.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Connects the gauge panes of a live channel window to the channel picker, the Add and style menus
// and the simulation code. Drops, double clicks and menu commands end in CreateTelemetryGauge for
// gauges that show a channel or CreateSimulateGauge for gauges that feed one, and both work out a
// range, run the gauge's options where needed and then hand the gauge to its Qt parent. Whether a
// channel may be fed depends on its source flags, on the configuration and on the simulate gauges
// already on the panes. The beacon gauges are also kept as bare pointers in m_beacons, so
// GaugeDeleting has to run before such a gauge goes away.
struct KindRow {
    int Kind;
    QSize Size;
};

// Start sizes by gauge kind. CreateTelemetryGauge also uses the table as its list of accepted
// kinds: one without a row here is turned into a bar gauge, so a new kind needs a row as well as a
// case in the switch there.
constexpr KindRow kKindSizes[] = {
    {kTagNumericDisplay, QSize(140, 40)}, {kTagXYGraph, QSize(140, 120)},     {kTagWarningLight, QSize(140, 40)},
    {kTagSteeringWheel, QSize(140, 120)}, {kTagCompass, QSize(140, 120)},     {kTagChartRecorder2, QSize(140, 120)},
    {kTagTrackMap2, QSize(140, 120)},     {kTagBarGauge2, QSize(140, 50)},    {kTagDialGauge2, QSize(150, 150)},
};

// The default kind of a data type; 13 beyond the table.
constexpr int kDefaultKinds[] = {13, 14, 5, 5, 14, 11, 11, 13, 9, 14, 11, 11, 14, 5, 13, 13, 11, 11, 5, 7, 13, 13, 5};

// Compares the files themselves and not the spelling, so two different paths to one file match.
// The error_code form keeps a missing or unreadable file from throwing; such a pair counts as
// different.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error);
    return !error && same;
}

// The gauges that take live values on a pane.
std::vector<TTelemetryGauge*> PaneGauges(const TFormGauges* pane)
{
    // The list is returned by value, and a null pane gives an empty one, so callers can loop
    // without a check of their own. The gauges in it are still owned elsewhere.
    return pane != nullptr ? pane->Gauges() : std::vector<TTelemetryGauge*>();
}

} // namespace

// Lends the controller without passing ownership; the result is null while none is held.
RemoteController* TLiveChannelsPane::GetRemoteController() const
{
    return m_remoteController.get();
}

// Routes the pane's events to this object. The handlers hold this object and the pane as bare
// pointers, so neither may be destroyed while the pane can still call them.
void TLiveChannelsPane::WirePane(TFormGauges* pane)
{
    pane->ImageBackground->OnDragOver = [this](QObject*, const QMimeData*, const QPoint&) { return DragOverChannel(); };
    pane->ImageBackground->OnDragDrop = [this, pane](QObject*, const QMimeData*, const QPoint& at) {
        DragDropChannel(pane->ImageBackground, at.x(), at.y());
    };
    pane->OnInputGaugeAdded = [this](TTelemetryGauge* gauge) { InputGaugeAdded(gauge); };
    pane->OnGaugeDeleting = [this](TTelemetryGauge* gauge) { GaugeDeleting(gauge); };
    pane->OnChangeStyle = [this](TTelemetryGauge* gauge, int kind) { GaugeChangeStyle(gauge, kind); };
    pane->OnGaugeFocus = [this](TTelemetryGauge* gauge) { UpdateChangeToolbar(gauge); };
    pane->OnQueryChannelExists = [this](std::int16_t channel) { return QueryChannelExists(channel); };
}

// Gives the pane and the simulate gauges already on it the present controller. Gauges that only
// show values are passed over by the cast.
void TLiveChannelsPane::AttachPaneToController(TFormGauges* pane)
{
    if (pane == nullptr)
        return;
    pane->SetRemoteController(GetRemoteController());
    for (TTelemetryGauge* gauge : PaneGauges(pane)) {
        if (auto* simulate = dynamic_cast<TSimulateGauge*>(gauge)) {
            simulate->SetRemoteController(GetRemoteController());
            // Access is worked out again only after the gauge has its controller.
            m_host.UpdateSimulateGaugeAccess(simulate);
        }
    }
}

// Sets the pane's two Add menus to match the present state. It can be run again on the same pane,
// because old connections are dropped before new ones are made.
void TLiveChannelsPane::PreparePaneWindow(TFormGauges* pane)
{
    if (pane == nullptr)
        return;
    const auto take = [this, pane](const char* name, const QString& caption, bool simulating) {
        // The same commands sit in two menus under different object names, so both menus are
        // searched for each name.
        for (QMenu* menu : {pane->MenuItemAdd, pane->Add1}) {
            for (QAction* item : menu->actions()) {
                if (item->objectName() != QLatin1String(name))
                    continue;
                if (!simulating)
                    continue;
                item->setText(caption);
                item->setVisible(true);
                // Drops every receiver of the triggered signal, the pane's own included. Without
                // this a second call would connect the item twice and one click would add two
                // gauges.
                disconnect(item, &QAction::triggered, nullptr, nullptr);
                connect(item, &QAction::triggered, this, [this, item] { AddSimulateGauge(item); });
            }
        }
    };
    // With the remote control command enabled the caption becomes "Remote/Simulate B&utton...",
    // otherwise just "Simulate B&utton...".
    const QString prefix = RCMenuItem->isEnabled() ? QStringLiteral("Remote/") : QString();
    if (IsSimulating()) {
        for (const char* name : {"MenuItemRemoteControlButton", "MenuAddRemoteControlButton"})
            take(name, prefix + QStringLiteral("Simulate B&utton..."), true);
        for (const char* name : {"MenuItemRemoteControlSlider", "MenuAddRemoteControlSlider"})
            take(name, prefix + QStringLiteral("Simulate Sl&ider..."), true);
    } else {
        // Outside simulation the pane decides about its remote control items itself, and their
        // handlers are left as they are.
        pane->UpdateRemoteControlMenus();
    }
    for (QMenu* menu : {pane->MenuItemAdd, pane->Add1}) {
        for (QAction* item : menu->actions()) {
            const QString name = item->objectName();
            if (name != QLatin1String("MenuItemBeaconButton") && name != QLatin1String("MenuAddBeaconButton"))
                continue;
            // The beacon items copy their state from MenuAddBeacon, so that action must be up to
            // date before this method is called.
            item->setVisible(MenuAddBeacon->isVisible());
            item->setEnabled(MenuAddBeacon->isEnabled());
            disconnect(item, &QAction::triggered, nullptr, nullptr);
            connect(item, &QAction::triggered, this, [this, item] { AddSimulateGauge(item); });
        }
    }
}

void TLiveChannelsPane::OpenTab()
{
    CQrnOpenDialog dialog(this, QStringLiteral("Telemetry Screen Layout"), QuarnTelemetryViewFilesDir,
                          TelemetryViewFilesDir, "tvw2");
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    const std::string file = dialog.FileName;
    // The common layout already has its own pane; this check comes before NewPane so that a
    // refused file leaves no empty tab behind.
    if (SameFile(file, CommonLayoutPath())) {
        ShowMessageBox(QStringLiteral("The common view file is already in use.\nPlease select a different file to open."),
                       QStringLiteral("Cannot open common view file"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    NewPane();
    // Read again after NewPane, since the layout has to go into the pane that is current now, not
    // the one that was current when the dialog opened.
    auto* pane = qobject_cast<TFormGauges*>(m_currentPane);
    if (pane == nullptr)
        return;
    pane->OpenLayout(file);
    // The tab takes its text from the window title, so it is set after the layout is loaded.
    PageControl->setTabText(PageControl->currentIndex(), pane->windowTitle());
}

void TLiveChannelsPane::SaveTab()
{
    auto* pane = qobject_cast<TFormGauges*>(m_currentPane);
    // The common pane is not saved through the tab commands, and a tab that holds no gauge pane is
    // passed over.
    if (pane == nullptr || pane == m_commonPane)
        return;
    pane->SaveLayout();
    PageControl->setTabText(PageControl->currentIndex(), pane->windowTitle());
}

void TLiveChannelsPane::SaveAsTab()
{
    auto* pane = qobject_cast<TFormGauges*>(m_currentPane);
    if (pane == nullptr || pane == m_commonPane)
        return;
    pane->SaveLayoutAs(std::string());
    PageControl->setTabText(PageControl->currentIndex(), pane->windowTitle());
}

void TLiveChannelsPane::CloseTab()
{
    auto* pane = qobject_cast<TFormGauges*>(m_currentPane);
    // The question about saving comes last in the condition, so it is asked only for a pane that
    // can be closed. When it returns false the tab stays.
    if (pane != nullptr && pane != m_commonPane && pane->QuerySaveLayout())
        DeletePane(PageControl->currentIndex());
}

// Finds the pane by walking up from the widget that took the drop, so the gauge lands on that pane
// even if another one is current. If no pane is found, the null goes on and
// CreateGaugeForSelectedChannel does nothing.
void TLiveChannelsPane::DragDropChannel(QObject* sender, int x, int y)
{
    auto* widget = qobject_cast<QWidget*>(sender);
    TFormGauges* pane = nullptr;
    for (QWidget* parent = widget; parent != nullptr && pane == nullptr; parent = parent->parentWidget())
        pane = qobject_cast<TFormGauges*>(parent);
    CreateGaugeForSelectedChannel(pane, x, y);
}

void TLiveChannelsPane::OnPickerDoubleClick()
{
    // The tabs at index 0 and 1 take no gauges from the picker; gauge panes count from index 2.
    if (PageControl->currentIndex() > 1)
        CreateGaugeForSelectedChannel(qobject_cast<TFormGauges*>(m_currentPane), 0, 0);
}

// A channel counts as configured if the helper reports it as available or as having a source;
// either is enough. Without a configuration or helper nothing is configured.
bool TLiveChannelsPane::IsChannelConfigured(std::int16_t channel) const
{
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    return helper != nullptr && (helper->IsChannelAvailable(channel) || helper->HasChannelSource(channel));
}

// Turns the picker's channel into a gauge on the pane. The create dialog decides between showing
// and feeding the channel, except for a beacon that can be simulated, which needs no choice.
void TLiveChannelsPane::CreateGaugeForSelectedChannel(TFormGauges* pane, int x, int y)
{
    const std::int16_t channel = m_channelSelect ? m_channelSelect->GetSelectedChannel() : 0;
    if (pane == nullptr || channel <= 0)
        return;
    // The dialog is made once and used again, so the channel and both flags must be set afresh on
    // each call, before PopulateForm reads them.
    if (m_createGauge == nullptr) {
        m_createGauge = new TFormSimulateCreateGauge(this);
    }
    m_createGauge->ChannelId = channel;
    m_createGauge->CanSimulate = IsSimulating() && IsSimulatableInput(channel) && IsChannelConfigured(channel);
    // Despite the method's name, a true result means that the channel is blocked on this pane,
    // which is why it goes into this field unchanged.
    m_createGauge->CannotSimulateHere = IsSimulating() && CanSimulateChannelOnPane(channel, pane, nullptr);
    int kind = 0;
    bool input = false;
    if (m_createGauge->CanSimulate && IsSimulating() && channel == kBeaconChannel) {
        kind = kTagSimulateGaugeBeacon;
        input = true;
    } else {
        m_createGauge->PopulateForm();
        const int result = ExecDialog(*m_createGauge);
        // A result of 2 ends the command just as a rejection does.
        if (result == 2 || result == QDialog::Rejected)
            return;
        kind = m_createGauge->GetChosenKind();
        input = !m_createGauge->OutputChosen;
    }
    // The chosen kind may be 0; both create methods then pick the default kind for the channel.
    TTelemetryGauge* gauge = input ? static_cast<TTelemetryGauge*>(CreateSimulateGauge(channel, kind, pane))
                                   : CreateTelemetryGauge(channel, kind, nullptr, pane);
    if (gauge != nullptr)
        gauge->move(x + x % 10, y + y % 10);
}

void TLiveChannelsPane::AddTelemetryGauge(QAction* item)
{
    TFormGauges* pane = item ? qobject_cast<TFormGauges*>(item->parent()) : nullptr;
    if (pane == nullptr) {
        for (QObject* parent = item ? item->parent() : nullptr; parent != nullptr && pane == nullptr;
             parent = parent->parent())
            pane = qobject_cast<TFormGauges*>(parent);
    }
    // An item whose parents include no pane acts on the current tab.
    if (pane == nullptr)
        pane = qobject_cast<TFormGauges*>(m_currentPane);
    if (pane == nullptr)
        return;
    // A "Tag" property set on the action takes precedence over the value from Tag.
    const int kind = item->property("Tag").isValid() ? item->property("Tag").toInt() : Tag(item);
    // Channel 0 means none chosen yet, which makes CreateTelemetryGauge open the options first. A
    // null result means that nothing was added.
    if (TTelemetryGauge* gauge = CreateTelemetryGauge(0, kind, nullptr, pane)) {
        gauge->setFocus();
        gauge->SnapToGrid();
        pane->PlaceNewGauge(*gauge);
    }
}

// Counterpart of AddTelemetryGauge for gauges that feed a channel. The pane is looked for among
// the item's parents first, then the current tab is used.
void TLiveChannelsPane::AddSimulateGauge(QAction* item)
{
    TFormGauges* pane = nullptr;
    for (QObject* parent = item ? item->parent() : nullptr; parent != nullptr && pane == nullptr;
         parent = parent->parent())
        pane = qobject_cast<TFormGauges*>(parent);
    if (pane == nullptr)
        pane = qobject_cast<TFormGauges*>(m_currentPane);
    if (pane == nullptr || item == nullptr)
        return;
    // The action's data wins when it holds a number other than 0; otherwise the "Tag" property
    // counts. If both give 0, CreateSimulateGauge uses the default kind.
    const int kind = item->data().isValid() && item->data().toInt() != 0 ? item->data().toInt()
                                                                        : item->property("Tag").toInt();
    if (TSimulateGauge* gauge = CreateSimulateGauge(0, kind, pane)) {
        gauge->setFocus();
        gauge->SnapToGrid();
        pane->PlaceNewGauge(*gauge);
    }
}

// Looks up the channel's data type in kDefaultKinds: type 1 gives kind 14, type 8 gives kind 9. An
// unknown channel gets a bar gauge.
int TLiveChannelsPane::GetDefaultGaugeKind(std::int16_t channel) const
{
    CHANNEL_LIST_ENTRY entry;
    const ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    if (list == nullptr || !list->TryGetChannel(channel, entry))
        return kTagBarGauge2;
    // The table has 23 entries, so types 0 to 22 are valid indexes and a type of 23 or a negative
    // one falls back to the bar.
    if (entry.DataType < 0 || entry.DataType >= static_cast<int>(std::size(kDefaultKinds)))
        return kTagBarGauge2;
    return kDefaultKinds[entry.DataType];
}

int TLiveChannelsPane::GetDefaultSimulateGaugeKind(std::int16_t channel) const
{
    // Tested before the channel list, so the beacon gets its own gauge even without a
    // configuration.
    if (channel == kBeaconChannel)
        return kTagSimulateGaugeBeacon;
    CHANNEL_LIST_ENTRY entry;
    const ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    if (list != nullptr && list->TryGetChannel(channel, entry) && entry.DataType == 19)
        return kTagSimulateGaugeButton;
    return kTagSimulateGaugeBar;
}

namespace {

// The channel's range in raw units; false when the default maximum cannot
// be had.
bool ChannelRange(const ChannelList* list, std::int16_t channel, std::int16_t& minimum, std::int16_t& maximum,
                  bool& found)
{
    minimum = 0;
    maximum = 0;
    CHANNEL_LIST_ENTRY entry;
    found = list != nullptr && list->TryGetChannel(channel, entry);
    // An unknown channel is not a failure here: the range stays 0 to 0 and found tells the caller.
    if (!found)
        return true;
    minimum = entry.DisplayMin;
    maximum = entry.DisplayMax;
    // A range of 0 to 0 counts as not set. The maximum then becomes the raw value of the text 100
    // in the channel's own units, while a set range such as -50 to 150 is passed on as it is.
    if (minimum == 0 && maximum == 0) {
        try {
            const DisplayUnits units(entry.DataType, entry.Units, entry.DecimalExponent, -1);
            maximum = units.TextToRaw16("100");
        } catch (const std::exception&) {
            // The maximum is still 0 at this point, since the failed conversion assigned nothing.
            return false;
        }
    }
    return true;
}

} // namespace

// Builds a gauge that shows a channel, hidden until it is complete. Kind 0 picks the default, and
// old, if given, supplies the range during a change of style. Returns null without a pane, if the
// gauge can't be made or if its options are cancelled; otherwise the Qt parent owns the result.
TTelemetryGauge* TLiveChannelsPane::CreateTelemetryGauge(std::int16_t channel, int kind, TTelemetryGauge* old,
                                                              TFormGauges* pane)
{
    if (pane == nullptr)
        return nullptr;
    const ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    std::int16_t minimum = 0;
    std::int16_t maximum = 0;
    bool found = false;
    // Options come first when the default range failed or the channel isn't in the list. A range
    // taken from an old gauge below doesn't clear this flag.
    bool optionsFirst = !ChannelRange(list, channel, minimum, maximum, found) || !found;
    // An older gauge's range goes over to the new one.
    if (auto* bar = dynamic_cast<TBarGauge1*>(old)) {
        minimum = bar->GetMinValue();
        maximum = bar->GetMaxValue();
    } else if (auto* chart = dynamic_cast<TChartRecorder1*>(old)) {
        // For example, a chart set to 20 to 80 that becomes a dial keeps 20 to 80, whatever the
        // channel list says. Old gauges of other kinds carry no range, so the channel's own stays.
        minimum = chart->GetMinValue();
        maximum = chart->GetMaxValue();
    } else if (auto* dial = dynamic_cast<TDialGauge1*>(old)) {
        minimum = dial->GetMinValue();
        maximum = dial->GetMaxValue();
    }
    if (kind == 0)
        kind = GetDefaultGaugeKind(channel);
    QSize size(140, 50);
    bool known = false;
    for (const KindRow& row : kKindSizes) {
        if (row.Kind == kind) {
            size = row.Size;
            known = true;
        }
    }
    // The start value of size equals the bar's row in the table, so a kind that falls back to the
    // bar already has the right size.
    if (!known)
        kind = kTagBarGauge2;
    std::unique_ptr<TTelemetryGauge> gauge = CreateGaugeByTag(kind, pane->OutputScrollBox->Client(), pane->SlotIds());
    if (!gauge)
        return nullptr;
    gauge->hide();
    gauge->resize(size);
    CHANNEL_LIST_ENTRY entry;
    const std::string name =
        list != nullptr && list->TryGetChannel(channel, entry) ? FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize)
                                                               : std::string();
    // With no channel there is nothing to show, so the user has to choose one before the gauge
    // appears.
    if (channel == 0)
        optionsFirst = true;
    gauge->SetChannelId(channel);
    // The casts rely on CreateGaugeByTag making the class that belongs to kind. Kinds outside the
    // table were replaced above, so default is reached by the bar gauge alone.
    switch (kind) {
    case kTagNumericDisplay:
        static_cast<TNumericDisplay*>(gauge.get())->SetText(name);
        break;
    case kTagXYGraph:
        gauge->SetCaption(name);
        optionsFirst = true;
        break;
    case kTagWarningLight:
        static_cast<TWarningLight*>(gauge.get())->SetText(name);
        break;
    case kTagSteeringWheel:
        static_cast<TSteeringWheel*>(gauge.get())->SetMaxValue(maximum);
        break;
    case kTagCompass:
        gauge->SetCaption(name);
        break;
    case kTagChartRecorder2:
        static_cast<TChartRecorder1*>(gauge.get())->SetMinValue(minimum);
        static_cast<TChartRecorder1*>(gauge.get())->SetMaxValue(maximum);
        // A range of 0 to 0 can't scale a value, so the options open for the user to enter one.
        // The dial and the bar follow the same rule.
        optionsFirst = optionsFirst || (minimum == 0 && maximum == 0);
        break;
    case kTagTrackMap2:
        optionsFirst = true;
        break;
    case kTagDialGauge2:
        static_cast<TDialGauge1*>(gauge.get())->SetMinValue(minimum);
        static_cast<TDialGauge1*>(gauge.get())->SetMaxValue(maximum);
        static_cast<TDialGauge2*>(gauge.get())->SetMarkerStyle(TDialGauge2::MARKER_BAR);
        optionsFirst = optionsFirst || (minimum == 0 && maximum == 0);
        break;
    default:
        static_cast<TBarGauge1*>(gauge.get())->SetMinValue(minimum);
        static_cast<TBarGauge1*>(gauge.get())->SetMaxValue(maximum);
        static_cast<TBarGauge1*>(gauge.get())->SetBarColor(clRed);
        optionsFirst = optionsFirst || (minimum == 0 && maximum == 0);
        break;
    }
    gauge->SetColor(clBtnFace);
    // UpdateChangeToolbar compares this tag with the style actions, so it must hold the final kind
    // and not the one asked for.
    gauge->Tag = kind;
    gauge->PopupMenu = pane->GaugePopupMenu;
    gauge->OnFocus = [this](TTelemetryGauge* focused) { UpdateChangeToolbar(focused); };
    // Cancelling here destroys the gauge through the unique_ptr, which also takes it off its Qt
    // parent.
    if (optionsFirst && !gauge->RunOptions())
        return nullptr;
    gauge->setParent(pane->OutputScrollBox->Client());
    gauge->show();
    pane->UpdateContentFlag();
    // Ownership passes to the parent widget, so the caller must not delete the pointer.
    return gauge.release();
}

// Builds a gauge that feeds a channel. It follows the steps of CreateTelemetryGauge, but also sets
// the controller, the current value and the right to write. Null means no pane, no gauge or
// cancelled options.
TSimulateGauge* TLiveChannelsPane::CreateSimulateGauge(std::int16_t channel, int kind, TFormGauges* pane)
{
    if (pane == nullptr)
        return nullptr;
    const ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    std::int16_t minimum = 0;
    std::int16_t maximum = 0;
    bool found = false;
    bool optionsFirst = !ChannelRange(list, channel, minimum, maximum, found) || channel == 0;
    if (kind == 0)
        kind = GetDefaultSimulateGaugeKind(channel);
    // Three kinds are accepted here; a number other than the button's or the beacon's becomes a
    // bar.
    if (kind != kTagSimulateGaugeButton && kind != kTagSimulateGaugeBeacon)
        kind = kTagSimulateGaugeBar;
    if (kind == kTagSimulateGaugeBeacon) {
        // A beacon gauge opens its options even when its channel is known.
        optionsFirst = true;
        if (channel == 0)
            channel = kBeaconChannel;
    }
    // Only a bar needs a range to slide in; a button with both values at 0 doesn't open the
    // options for that reason.
    if (kind == kTagSimulateGaugeBar && minimum == 0 && maximum == 0)
        optionsFirst = true;
    std::unique_ptr<TTelemetryGauge> made =
        CreateInputGaugeByTag(kind, pane->InputGaugeParent, GetRemoteController(), pane->SlotIds());
    // If the cast fails, made still owns the object and destroys it on return.
    auto* gauge = dynamic_cast<TSimulateGauge*>(made.get());
    if (gauge == nullptr)
        return nullptr;
    gauge->Tag = kind;
    gauge->setParent(pane->InputGaugeParent);
    gauge->hide();
    gauge->SetChannelId(channel);
    if (auto* bar = dynamic_cast<TSimulateGaugeBar*>(gauge)) {
        bar->SetMinValue(minimum);
        bar->SetMaxValue(maximum);
    } else if (kind == kTagSimulateGaugeButton) {
        auto* button = static_cast<TSimulateGaugeButton*>(gauge);
        // A button sends the ends of the range: with a range of 0 to 1 it writes 0 when released
        // and 1 when pressed.
        button->SetReleaseValue(minimum);
        button->SetPressValue(maximum);
    }
    gauge->OnFocus = [this](TTelemetryGauge* focused) { UpdateChangeToolbar(focused); };
    // Shows the channel's present value from the start, and so comes after the channel and range
    // are set.
    RefreshSimulateGauge(gauge);
    gauge->PopupMenu = pane->GaugePopupMenu;
    gauge->SetRemoteControlOnly(!IsSimulating() || IsConstantChannel(gauge->GetChannelId()));
    if (optionsFirst && !gauge->RunOptions())
        return nullptr;
    // From here on the Qt parent owns the gauge; until now an early return would have destroyed
    // it.
    made.release();
    // Whether it may write follows the channel it ended with.
    m_host.UpdateSimulateGaugeAccess(gauge);
    gauge->show();
    // The list only borrows the pointer, and GaugeDeleting takes it out again.
    if (kind == kTagSimulateGaugeBeacon)
        m_beacons.push_back(static_cast<TSimulateGaugeBeacon*>(gauge));
    pane->UpdateContentFlag();
    return gauge;
}

// Swaps a gauge for one of another kind with the same channel, place and, where it has one, range.
// The new gauge is made first because it reads these from the old one, and because cancelled
// options must leave the old one in place.
void TLiveChannelsPane::GaugeChangeStyle(TTelemetryGauge* old, int kind)
{
    if (old == nullptr)
        return;
    TFormGauges* pane = nullptr;
    for (QWidget* parent = old->parentWidget(); parent != nullptr && pane == nullptr; parent = parent->parentWidget())
        pane = qobject_cast<TFormGauges*>(parent);
    TTelemetryGauge* gauge = CreateTelemetryGauge(old->GetChannelId(), kind, old, pane);
    // Also covers an old gauge outside any pane: CreateTelemetryGauge returns null for a null
    // pane, so pane is valid below.
    if (gauge == nullptr)
        return;
    gauge->setGeometry(old->geometry());
    gauge->setParent(old->parentWidget());
    // Qt hides a widget when its parent changes, so it has to be shown again after setParent.
    gauge->show();
    pane->DeleteGauge(old, false);
    gauge->setFocus();
    UpdateChangeToolbar(gauge);
}

void TLiveChannelsPane::ChangeActiveGaugeStyle(QAction* item)
{
    // A focused gauge on the common pane takes precedence over one on the current tab.
    TTelemetryGauge* gauge = m_commonPane ? m_commonPane->GetFocusedGauge() : nullptr;
    if (gauge == nullptr) {
        if (auto* pane = qobject_cast<TFormGauges*>(m_currentPane))
            gauge = pane->GetFocusedGauge();
    }
    if (gauge != nullptr)
        GaugeChangeStyle(gauge, Tag(item));
}

// Marks the style of the focused gauge. With no gauge, or one whose tag matches no style, such as
// a simulate gauge, all the style actions are disabled and their check marks stay as they were.
void TLiveChannelsPane::UpdateChangeToolbar(TTelemetryGauge* gauge)
{
    QAction* const items[] = {StyleMenuNumeric, StyleMenuXYGraph, StyleMenuWarningLight, StyleMenuSteeringWheel,
                              StyleMenuCompass, StyleMenuChart,   StyleMenuTrack,        StyleMenuBar,
                              StyleMenuDial};
    QAction* match = nullptr;
    if (gauge != nullptr) {
        for (QAction* item : items) {
            if (Tag(item) == gauge->Tag)
                match = item;
        }
    }
    for (QAction* item : items)
        item->setEnabled(match != nullptr);
    if (match != nullptr)
        match->setChecked(true);
}

// Tests bit 8 of the source flags. A channel missing from the tree or without a source fails the
// test.
bool TLiveChannelsPane::IsSimulatableInput(std::int16_t channel) const
{
    KvrTree* tree = Tree();
    const auto* node = tree != nullptr ? tree->FindChannelById(channel) : nullptr;
    return node != nullptr && node->GetSource() != nullptr && (node->GetSource()->GetFlags() & 8) != 0;
}

// Tests bit 32, independently of bit 8: flags of 40 pass both tests, flags of 32 only this one.
bool TLiveChannelsPane::IsConstantChannel(std::int16_t channel) const
{
    KvrTree* tree = Tree();
    const auto* node = tree != nullptr ? tree->FindChannelById(channel) : nullptr;
    return node != nullptr && node->GetSource() != nullptr && (node->GetSource()->GetFlags() & 32) != 0;
}

bool TLiveChannelsPane::PaneSimulatesChannel(std::int16_t channel, TFormGauges* pane, TTelemetryGauge* ignore)
{
    for (TTelemetryGauge* gauge : PaneGauges(pane)) {
        auto* simulate = dynamic_cast<TSimulateGauge*>(gauge);
        // A gauge with its input disabled writes nothing and so doesn't occupy the channel. The
        // ignore gauge is skipped so that it doesn't block itself.
        if (simulate != nullptr && gauge != ignore && simulate->GetChannelId() == channel && simulate->GetInputEnabled())
            return true;
    }
    return false;
}

// Returns true when the channel is blocked on the pane: it can't be simulated, isn't configured,
// or already has an enabled simulate gauge in reach. Channel 0, a null pane and the beacon give
// false, so the beacon may have several gauges.
bool TLiveChannelsPane::CanSimulateChannelOnPane(std::int16_t channel, TFormGauges* pane, TTelemetryGauge* ignore)
{
    if (channel == 0 || pane == nullptr || channel == kBeaconChannel)
        return false;
    if (!IsSimulatableInput(channel) || !IsChannelConfigured(channel))
        return true;
    // The common pane is checked against the other panes, and they against it. Two ordinary panes
    // don't block each other: a channel fed on one can be added to a second, but not to the common
    // pane.
    if (pane == m_commonPane) {
        for (TFormGauges* other : PaneWindows()) {
            if (PaneSimulatesChannel(channel, other, nullptr))
                return true;
        }
    } else if (PaneSimulatesChannel(channel, m_commonPane, nullptr)) {
        return true;
    }
    return PaneSimulatesChannel(channel, pane, ignore);
}

// Brings a simulate gauge that the pane added itself to the state that CreateSimulateGauge gives
// its own: current value, remote control mode, beacon list and access.
void TLiveChannelsPane::InputGaugeAdded(TTelemetryGauge* gauge)
{
    auto* simulate = dynamic_cast<TSimulateGauge*>(gauge);
    if (simulate == nullptr)
        return;
    RefreshSimulateGauge(simulate);
    simulate->SetRemoteControlOnly(!IsSimulating() || IsConstantChannel(simulate->GetChannelId()));
    if (auto* beacon = dynamic_cast<TSimulateGaugeBeacon*>(simulate)) {
        if (beacon->GetChannelId() == kBeaconChannel)
            m_beacons.push_back(beacon);
    }
    m_host.UpdateSimulateGaugeAccess(simulate);
}

void TLiveChannelsPane::GaugeDeleting(TTelemetryGauge* gauge)
{
    auto* beacon = dynamic_cast<TSimulateGaugeBeacon*>(gauge);
    // Removes every entry for this gauge, so one listed twice leaves no dangling pointer. The
    // gauge must still be alive, since the cast above reads its type.
    if (beacon != nullptr)
        m_beacons.erase(std::remove(m_beacons.begin(), m_beacons.end(), beacon), m_beacons.end());
}

void TLiveChannelsPane::UpdateSimulateGaugeAccess(TSimulateGauge* gauge)
{
    if (gauge == nullptr)
        return;
    const std::int16_t channel = gauge->GetChannelId();
    // This test comes first, so a channel with both flags follows the simulation state. A channel
    // with only the constant flag can be written without a simulation, and one with neither can't
    // be written here.
    if (IsSimulatableInput(channel))
        gauge->SetInputEnabled(IsSimulating() && IsChannelConfigured(channel));
    else
        gauge->SetInputEnabled(IsConstantChannel(channel));
}

void TLiveChannelsPane::RefreshSimulateGauge(TSimulateGauge* gauge)
{
    const int slot = gauge != nullptr ? FindChannelSlot(gauge->GetChannelId()) : -1;
    // Slot 0 and negative slots count as not found, and slots from kTelemetryRealTimeSlots up have
    // no value to read here. A null gauge gave -1 and also leaves at this point.
    if (slot <= 0 || slot >= kTelemetryRealTimeSlots)
        return;
    gauge->SetInputValue(GetSlotValue(ValueStore(), slot));
}

// Calls the operation with each simulate gauge on the current tab and the common pane, together
// with its channel's present value. The lists are copies, but the gauges aren't owned, so the
// operation must not delete any.
void TLiveChannelsPane::ForEachSimulateGauge(const std::function<void(TSimulateGauge*, std::int32_t)>& operation)
{
    for (TFormGauges* pane : {qobject_cast<TFormGauges*>(m_currentPane), m_commonPane}) {
        for (TTelemetryGauge* gauge : PaneGauges(pane)) {
            auto* simulate = dynamic_cast<TSimulateGauge*>(gauge);
            if (simulate == nullptr)
                continue;
            const int slot = FindChannelSlot(simulate->GetChannelId());
            if (slot <= 0 || slot >= kTelemetryRealTimeSlots)
                continue;
            operation(simulate, GetSlotValue(ValueStore(), slot));
        }
    }
}

// Lets the user type a value for a channel and writes it to the channel's slot. The beacon is
// turned away first with its own message, since a single value can't stand in for its gauge.
void TLiveChannelsPane::EnterChannelValue(std::int16_t channel)
{
    if (channel == kBeaconChannel) {
        ShowMessageBox(QStringLiteral("The beacon channel can only be simulated with a simulation object.\nSelect a "
                                      "view, then click the \"Add\" button to create a beacon simulation object."),
                       QStringLiteral("Channel requires simulation object"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY entry;
    // The slot is looked up only for a configured channel above 0; everything else gets -1 and the
    // message below.
    const int slot = channel > 0 && IsChannelConfigured(channel) ? FindChannelSlot(channel) : -1;
    if (slot <= 0 || list == nullptr || !list->TryGetChannel(channel, entry)) {
        ShowMessageBox(QStringLiteral("This channel cannot be simulated.\nPlease select another channel."),
                       QStringLiteral("Channel cannot be simulated"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const DisplayUnits units(entry.DataType, entry.Units, entry.DecimalExponent, -1);
    TFormSimulateValue dialog(this);
    dialog.ChannelName = FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize);
    dialog.ChannelAbbreviation = FixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
    // A slot outside the real time range has no stored value to show, so the dialog starts at 0.
    // The write below still goes to that slot.
    dialog.ValueText =
        units.Raw32ToText(slot < kTelemetryRealTimeSlots ? GetSlotValue(ValueStore(), slot) : 0, false);
    // The dialog gets the same units that made the text and that later parse it, so the shown and
    // the typed value agree.
    dialog.Units = units;
    dialog.PopulateForm();
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    std::int32_t value = 0;
    try {
        value = units.TextToRaw32(dialog.ValueText);
    } catch (const std::exception&) {
        // Text that can't be converted ends the command and nothing is written.
        return;
    }
    WriteSimulatedValue(value, slot);
}

void TLiveChannelsPane::RealTimeDblClick()
{
    const int index = PageControl->currentIndex();
    // On the grid, at index 0, the selected channel gets a typed value; on a gauge pane the
    // selected gauge takes it itself. Index 1 has no action.
    if (index == 0) {
        if (m_channelGrid)
            EnterChannelValue(static_cast<std::int16_t>(m_channelGrid->GetSelectedChannelId()));
    } else if (index > 1) {
        if (TTelemetryGauge* gauge = GetSelectedGauge())
            gauge->EnterValue();
    }
}

void TLiveChannelsPane::RemoteControlClick()
{
    // Whatever goes wrong ends the command quietly; the window goes on.
    try {
        CDashComms* comms = GetComms(true);
        TFormRemoteControlChannel dialog(m_config.get(), nullptr, comms);
        // Sends the dialog's writes through RunDeviceWrite, so it has to be set before the dialog
        // runs.
        dialog.WriteGuard = [this](const std::function<void()>& write) { RunDeviceWrite(write); };
        dialog.ShowSlots(m_slotIds);
        // Lets the rest of the class reach the dialog while it is open. The dialog lives on the
        // stack, so the pointer must be cleared on the normal path and after an exception alike.
        m_remoteControlChannel = &dialog;
        ExecDialog(dialog);
        m_remoteControlChannel = nullptr;
    } catch (const std::exception&) {
        m_remoteControlChannel = nullptr;
    }
}
