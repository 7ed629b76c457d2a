/*
 * Makes the gauges on the live channel panes and looks after those that simulate a channel. Drops,
 * picker double-clicks and menu items end in CreateTelemetryGauge, for gauges that show a channel,
 * or CreateSimulateGauge, for gauges that enter a value. Both build the gauge hidden, run its
 * options when something is still undecided, and destroy it if the user declines. A finished gauge
 * belongs to its Qt parent. Beacon gauges are also listed in m_beacons as plain pointers, so each
 * must be taken off the list before it is destroyed.
 */
#include "online/simulate/live_gauge_maker.h"

#include "channels/dictionary/channel_list.h"
#include "online/live_values.h"
#include "online/simulate/form_simulate_create_gauge.h"
#include "online/simulate/live_channels_pane.h"
#include "online/simulate/simulate_gauge_bar.h"
#include "online/simulate/simulate_gauge_button.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/bar_gauge.h"
#include "telemetry/gauges/chart_recorder.h"
#include "telemetry/gauges/dial_gauge.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/numeric_display.h"
#include "telemetry/gauges/steering_wheel.h"
#include "telemetry/gauges/warning_light.h"
#include "app/channels/channel_select.h"
#include "app/dialogs/dialog_seam.h"
#include "device/device_config.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>

namespace {

// Pairs a gauge kind with the size a new gauge of that kind starts with.
struct KindRow {
    int Kind;
    QSize Size;
};

// The table also decides which kinds CreateTelemetryGauge accepts: a kind without a row is turned
// into a bar gauge. A new row therefore needs its own case in that method's switch, whose default
// treats the gauge as a bar.
constexpr KindRow kKindSizes[] = {
    {kTagNumericDisplay, QSize(140, 40)}, {kTagXYGraph, QSize(140, 120)},     {kTagWarningLight, QSize(140, 40)},
    {kTagSteeringWheel, QSize(140, 120)}, {kTagCompass, QSize(140, 120)},     {kTagChartRecorder2, QSize(140, 120)},
    {kTagTrackMap2, QSize(140, 120)},     {kTagBarGauge2, QSize(140, 50)},    {kTagDialGauge2, QSize(150, 150)},
};

// The default kind of a data type; 13 beyond the table.
constexpr int kDefaultKinds[] = {13, 14, 5, 5, 14, 11, 11, 13, 9, 14, 11, 11, 14, 5, 13, 13, 11, 11, 5, 7, 13, 13, 5};

// The gauges that take live values on a pane.
std::vector<TTelemetryGauge*> PaneGauges(const TFormGauges* pane)
{
    return pane != nullptr ? pane->Gauges() : std::vector<TTelemetryGauge*>();
}

// The channel's range in raw units; false when the default maximum cannot
// be had.
bool ChannelRange(const ChannelList* list, std::int16_t channel, std::int16_t& minimum, std::int16_t& maximum,
                  bool& found)
{
    minimum = 0;
    maximum = 0;
    CHANNEL_LIST_ENTRY entry;
    found = list != nullptr && list->TryGetChannel(channel, entry);
    // An unknown channel is not a failure: the answer is true, with found false and a range of 0
    // to 0. Callers have to look at found as well.
    if (!found)
        return true;
    minimum = entry.DisplayMin;
    maximum = entry.DisplayMax;
    // Two zero limits mean that the entry gives no range, so the maximum becomes the raw value of
    // 100 in the channel's units. Limits of -50 and 50 are passed on unchanged.
    if (minimum == 0 && maximum == 0) {
        try {
            const DisplayUnits units(entry.DataType, entry.Units, entry.DecimalExponent, -1);
            maximum = units.TextToRaw16("100");
        } catch (const std::exception&) {
            // The maximum is still 0 here, and the callers answer by opening the gauge's options.
            return false;
        }
    }
    return true;
}

} // namespace

TLiveGaugeMaker::TLiveGaugeMaker(TLiveChannelsPane& pane, ILiveChannelsHost& host) : m_pane(pane), m_host(host)
{
}

// The callbacks hold plain pointers to this maker and, for drops, to the pane, so the maker must
// outlive the pane's use of them.
void TLiveGaugeMaker::WirePane(TFormGauges* pane)
{
    pane->ImageBackground->OnDragOver = [this](QObject*, const QMimeData*, const QPoint&) { return DragOverChannel(); };
    pane->ImageBackground->OnDragDrop = [this, pane](QObject*, const QMimeData*, const QPoint& at) {
        // The background image is passed as the sender; DragDropChannel climbs from it to the pane
        // it lies on.
        DragDropChannel(pane->ImageBackground, at.x(), at.y());
    };
    pane->OnInputGaugeAdded = [this](TTelemetryGauge* gauge) { InputGaugeAdded(gauge); };
    pane->OnGaugeDeleting = [this](TTelemetryGauge* gauge) { GaugeDeleting(gauge); };
    pane->OnChangeStyle = [this](TTelemetryGauge* gauge, int kind) { GaugeChangeStyle(gauge, kind); };
    pane->OnGaugeFocus = [this](TTelemetryGauge* gauge) { UpdateChangeToolbar(gauge); };
    pane->OnQueryChannelExists = [this](std::int16_t channel) { return QueryChannelExists(channel); };
}

// Sets up the Add entries of the pane's two menus for the present mode. It may be called again
// when the mode or the menu state changes, since each entry's old connection is dropped before a
// new one is made.
void TLiveGaugeMaker::PreparePaneWindow(TFormGauges* pane)
{
    if (pane == nullptr)
        return;
    const auto take = [this, pane](const char* name, const QString& caption, bool simulating) {
        for (QMenu* menu : {pane->MenuItemAdd, pane->Add1}) {
            for (QAction* item : menu->actions()) {
                if (item->objectName() != QLatin1String(name))
                    continue;
                if (!simulating)
                    continue;
                item->setText(caption);
                item->setVisible(true);
                // Removes whatever was connected to the entry's trigger. Without this, an entry
                // prepared twice would add two gauges with one click.
                disconnect(item, &QAction::triggered, nullptr, nullptr);
                connect(item, &QAction::triggered, this, [this, item] { AddSimulateGauge(item); });
            }
        }
    };
    // While the remote control command is enabled the captions read "Remote/Simulate B&utton..."
    // and so on; otherwise the prefix is empty.
    const QString prefix = m_pane.RCMenuItem->isEnabled() ? QStringLiteral("Remote/") : QString();
    if (m_pane.IsSimulating()) {
        for (const char* name : {"MenuItemRemoteControlButton", "MenuAddRemoteControlButton"})
            take(name, prefix + QStringLiteral("Simulate B&utton..."), true);
        for (const char* name : {"MenuItemRemoteControlSlider", "MenuAddRemoteControlSlider"})
            take(name, prefix + QStringLiteral("Simulate Sl&ider..."), true);
    } else {
        // Outside simulation the pane sets its own remote control entries.
        pane->UpdateRemoteControlMenus();
    }
    for (QMenu* menu : {pane->MenuItemAdd, pane->Add1}) {
        for (QAction* item : menu->actions()) {
            const QString name = item->objectName();
            if (name != QLatin1String("MenuItemBeaconButton") && name != QLatin1String("MenuAddBeaconButton"))
                continue;
            // The beacon entries copy the state of the window's own beacon command, so that
            // command must be up to date before this runs.
            item->setVisible(m_pane.MenuAddBeacon->isVisible());
            item->setEnabled(m_pane.MenuAddBeacon->isEnabled());
            disconnect(item, &QAction::triggered, nullptr, nullptr);
            connect(item, &QAction::triggered, this, [this, item] { AddSimulateGauge(item); });
        }
    }
}

void TLiveGaugeMaker::AttachPaneToController(TFormGauges* pane)
{
    if (pane == nullptr)
        return;
    pane->SetRemoteController(m_pane.GetRemoteController());
    for (TTelemetryGauge* gauge : PaneGauges(pane)) {
        if (auto* simulate = dynamic_cast<TSimulateGauge*>(gauge)) {
            simulate->SetRemoteController(m_pane.GetRemoteController());
            // The host decides again whether the gauge takes input. This comes after the gauge has
            // its controller; gauges that only display are passed over.
            m_host.UpdateSimulateGaugeAccess(simulate);
        }
    }
}

void TLiveGaugeMaker::DragDropChannel(QObject* sender, int x, int y)
{
    auto* widget = qobject_cast<QWidget*>(sender);
    TFormGauges* pane = nullptr;
    // The climb starts at the widget itself. If the sender is no widget or lies on no gauge pane,
    // the pane stays null and CreateGaugeForSelectedChannel does nothing.
    for (QWidget* parent = widget; parent != nullptr && pane == nullptr; parent = parent->parentWidget())
        pane = qobject_cast<TFormGauges*>(parent);
    CreateGaugeForSelectedChannel(pane, x, y);
}

void TLiveGaugeMaker::OnPickerDoubleClick()
{
    // Only tabs past 1 can take a gauge this way, and it is placed from position 0, 0.
    if (m_pane.PageControl->currentIndex() > 1)
        CreateGaugeForSelectedChannel(qobject_cast<TFormGauges*>(m_pane.CurrentPane()), 0, 0);
}

void TLiveGaugeMaker::CreateGaugeForSelectedChannel(TFormGauges* pane, int x, int y)
{
    // A missing picker counts as channel 0, which the next test turns away along with a null pane.
    const std::int16_t channel = m_pane.ChannelPicker() ? m_pane.ChannelPicker()->GetSelectedChannel() : 0;
    if (pane == nullptr || channel <= 0)
        return;
    if (m_createGauge == nullptr) {
        // The dialog is made on first use, belongs to the pane and is used again. Its channel and
        // both simulation flags must therefore be set each time before it opens, or those of the
        // last channel would still apply.
        m_createGauge = new TFormSimulateCreateGauge(&m_pane);
    }
    m_createGauge->ChannelId = channel;
    m_createGauge->CanSimulate =
        m_pane.IsSimulating() && m_pane.IsSimulatableInput(channel) && m_pane.IsChannelConfigured(channel);
    // CanSimulateChannelOnPane answers true when the channel cannot be simulated there, so its
    // result is used without negation.
    m_createGauge->CannotSimulateHere = m_pane.IsSimulating() && CanSimulateChannelOnPane(channel, pane, nullptr);
    int kind = 0;
    bool input = false;
    // The beacon channel has one kind of input gauge, so there is nothing to choose and the dialog
    // is skipped.
    if (m_createGauge->CanSimulate && m_pane.IsSimulating() && channel == TLiveChannelsPane::kBeaconChannel) {
        kind = kTagSimulateGaugeBeacon;
        input = true;
    } else {
        m_createGauge->PopulateForm();
        const int result = ExecDialog(*m_createGauge);
        if (result == 2 || result == QDialog::Rejected)
            return;
        kind = m_createGauge->GetChosenKind();
        input = !m_createGauge->OutputChosen;
    }
    // The cast gives both branches the same pointer type. Either call returns null when the user
    // declines the options.
    TTelemetryGauge* gauge = input ? static_cast<TTelemetryGauge*>(CreateSimulateGauge(channel, kind, pane))
                                   : CreateTelemetryGauge(channel, kind, nullptr, pane);
    if (gauge != nullptr)
        gauge->move(x + x % 10, y + y % 10);
}

void TLiveGaugeMaker::AddTelemetryGauge(QAction* item)
{
    TFormGauges* pane = item ? qobject_cast<TFormGauges*>(item->parent()) : nullptr;
    if (pane == nullptr) {
        // If the item's direct parent is no pane, its further ancestors are tried, and after them
        // the pane now on screen.
        for (QObject* parent = item ? item->parent() : nullptr; parent != nullptr && pane == nullptr;
             parent = parent->parent())
            pane = qobject_cast<TFormGauges*>(parent);
    }
    if (pane == nullptr)
        pane = qobject_cast<TFormGauges*>(m_pane.CurrentPane());
    if (pane == nullptr)
        return;
    const int kind = item->property("Tag").isValid() ? item->property("Tag").toInt() : TLiveChannelsPane::Tag(item);
    // Channel 0 means that none is chosen yet, which makes CreateTelemetryGauge run the options
    // before the gauge appears.
    if (TTelemetryGauge* gauge = CreateTelemetryGauge(0, kind, nullptr, pane)) {
        gauge->setFocus();
        gauge->SnapToGrid();
        pane->PlaceNewGauge(*gauge);
    }
}

void TLiveGaugeMaker::AddSimulateGauge(QAction* item)
{
    TFormGauges* pane = nullptr;
    for (QObject* parent = item ? item->parent() : nullptr; parent != nullptr && pane == nullptr;
         parent = parent->parent())
        pane = qobject_cast<TFormGauges*>(parent);
    if (pane == nullptr)
        pane = qobject_cast<TFormGauges*>(m_pane.CurrentPane());
    if (pane == nullptr || item == nullptr)
        return;
    // The item's data is used unless it is missing or 0, and then its Tag property. If that is
    // missing too the kind is 0, and CreateSimulateGauge picks the default.
    const int kind = item->data().isValid() && item->data().toInt() != 0 ? item->data().toInt()
                                                                        : item->property("Tag").toInt();
    if (TSimulateGauge* gauge = CreateSimulateGauge(0, kind, pane)) {
        gauge->setFocus();
        gauge->SnapToGrid();
        pane->PlaceNewGauge(*gauge);
    }
}

int TLiveGaugeMaker::GetDefaultGaugeKind(std::int16_t channel) const
{
    CHANNEL_LIST_ENTRY entry;
    const ChannelList* list = m_pane.DeviceConfig() ? m_pane.DeviceConfig()->GetChannelList() : nullptr;
    if (list == nullptr || !list->TryGetChannel(channel, entry))
        return kTagBarGauge2;
    // The table has 23 entries, for data types 0 to 22. Type 8 gives kind 9, while type 23 or a
    // negative type would index outside the table and gets the bar gauge.
    if (entry.DataType < 0 || entry.DataType >= static_cast<int>(std::size(kDefaultKinds)))
        return kTagBarGauge2;
    return kDefaultKinds[entry.DataType];
}

int TLiveGaugeMaker::GetDefaultSimulateGaugeKind(std::int16_t channel) const
{
    // Tested ahead of the channel list, so the beacon gets its own gauge even when no
    // configuration is loaded.
    if (channel == TLiveChannelsPane::kBeaconChannel)
        return kTagSimulateGaugeBeacon;
    CHANNEL_LIST_ENTRY entry;
    const ChannelList* list = m_pane.DeviceConfig() ? m_pane.DeviceConfig()->GetChannelList() : nullptr;
    // Data type 19 gets a button. Other types, and channels that are not in the list, get the bar.
    if (list != nullptr && list->TryGetChannel(channel, entry) && entry.DataType == 19)
        return kTagSimulateGaugeButton;
    return kTagSimulateGaugeBar;
}

// Builds a display gauge and returns it, or null when there is no pane, the gauge cannot be made
// or the options are declined. A kind of 0 asks for the channel's default. With old given, its
// range wins over the channel's own, as GaugeChangeStyle needs.
TTelemetryGauge* TLiveGaugeMaker::CreateTelemetryGauge(std::int16_t channel, int kind, TTelemetryGauge* old,
                                                              TFormGauges* pane)
{
    if (pane == nullptr)
        return nullptr;
    const ChannelList* list = m_pane.DeviceConfig() ? m_pane.DeviceConfig()->GetChannelList() : nullptr;
    std::int16_t minimum = 0;
    std::int16_t maximum = 0;
    bool found = false;
    // ChannelRange has to come first, because it fills in found for the second test. The options
    // open when either the range or the channel could not be had.
    bool optionsFirst = !ChannelRange(list, channel, minimum, maximum, found) || !found;
    // An older gauge's range goes over to the new one.
    if (auto* bar = dynamic_cast<TBarGauge1*>(old)) {
        // A bar set to 20 to 80 and changed into a dial gives a dial of 20 to 80, even if the
        // channel's own range is 0 to 100.
        minimum = bar->GetMinValue();
        maximum = bar->GetMaxValue();
    } else if (auto* chart = dynamic_cast<TChartRecorder1*>(old)) {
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
    // An unlisted kind becomes a bar gauge with the size set before the loop. The casts in the
    // switch below depend on kind being one of the table's.
    if (!known)
        kind = kTagBarGauge2;
    std::unique_ptr<TTelemetryGauge> gauge = CreateGaugeByTag(kind, pane->OutputScrollBox->Client(), pane->SlotIds());
    if (!gauge)
        return nullptr;
    // Kept hidden until the options are accepted, so that no half-finished gauge shows on the pane
    // behind the dialog.
    gauge->hide();
    gauge->resize(size);
    CHANNEL_LIST_ENTRY entry;
    const std::string name =
        list != nullptr && list->TryGetChannel(channel, entry) ? FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize)
                                                               : std::string();
    if (channel == 0)
        optionsFirst = true;
    gauge->SetChannelId(channel);
    switch (kind) {
    case kTagNumericDisplay:
        static_cast<TNumericDisplay*>(gauge.get())->SetText(name);
        break;
    case kTagXYGraph:
        gauge->SetCaption(name);
        // A graph needs more than the one channel passed in, so its options open whatever the
        // range is.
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
        // A range of 0 to 0 leaves nothing to scale to, so the user is asked for one. The dial and
        // the bar follow the same rule.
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
        // Only kTagBarGauge2 arrives here: the other kinds in the size table have their own case,
        // and unlisted kinds were replaced above. The cast to a bar depends on that.
        static_cast<TBarGauge1*>(gauge.get())->SetMinValue(minimum);
        static_cast<TBarGauge1*>(gauge.get())->SetMaxValue(maximum);
        static_cast<TBarGauge1*>(gauge.get())->SetBarColor(clRed);
        optionsFirst = optionsFirst || (minimum == 0 && maximum == 0);
        break;
    }
    gauge->SetColor(clBtnFace);
    // UpdateChangeToolbar compares this tag with those of the style menu items to find the one to
    // check.
    gauge->Tag = kind;
    gauge->PopupMenu = pane->GaugePopupMenu;
    gauge->OnFocus = [this](TTelemetryGauge* focused) { UpdateChangeToolbar(focused); };
    // Runs last, so the dialog starts from the values set above. When it is declined, the
    // unique_ptr destroys the gauge on return.
    if (optionsFirst && !gauge->RunOptions())
        return nullptr;
    gauge->setParent(pane->OutputScrollBox->Client());
    gauge->show();
    pane->UpdateContentFlag();
    // The parent set above owns the gauge from here on, and the caller gets a plain pointer that
    // it must not delete.
    return gauge.release();
}

// Builds an input gauge along the same lines as CreateTelemetryGauge. It differs in whose parent
// and controller the gauge gets, and in that the gauge may write only if the host allows it.
TSimulateGauge* TLiveGaugeMaker::CreateSimulateGauge(std::int16_t channel, int kind, TFormGauges* pane)
{
    if (pane == nullptr)
        return nullptr;
    const ChannelList* list = m_pane.DeviceConfig() ? m_pane.DeviceConfig()->GetChannelList() : nullptr;
    std::int16_t minimum = 0;
    std::int16_t maximum = 0;
    bool found = false;
    // An unknown channel does not open the options by itself here. Its range is 0 to 0, however,
    // so a bar still asks through the test further down, while a button is made straight away.
    bool optionsFirst = !ChannelRange(list, channel, minimum, maximum, found) || channel == 0;
    if (kind == 0)
        kind = GetDefaultSimulateGaugeKind(channel);
    // Only three kinds can come out of this: button, beacon, and the bar for anything else.
    if (kind != kTagSimulateGaugeButton && kind != kTagSimulateGaugeBeacon)
        kind = kTagSimulateGaugeBar;
    if (kind == kTagSimulateGaugeBeacon) {
        optionsFirst = true;
        // A beacon added from the menu comes with channel 0 and is given the beacon channel; a
        // channel that was passed in is kept.
        if (channel == 0)
            channel = TLiveChannelsPane::kBeaconChannel;
    }
    if (kind == kTagSimulateGaugeBar && minimum == 0 && maximum == 0)
        optionsFirst = true;
    std::unique_ptr<TTelemetryGauge> made =
        CreateInputGaugeByTag(kind, pane->InputGaugeParent, m_pane.GetRemoteController(), pane->SlotIds());
    auto* gauge = dynamic_cast<TSimulateGauge*>(made.get());
    // If the result is not a simulate gauge, made still owns it and destroys it on return.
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
        // A button sends one end of the range when pressed and the other when let go. With a range
        // of 0 to 1, pressing gives 1 and releasing gives 0.
        button->SetReleaseValue(minimum);
        button->SetPressValue(maximum);
    }
    gauge->OnFocus = [this](TTelemetryGauge* focused) { UpdateChangeToolbar(focused); };
    // The gauge takes over the channel's present value, if the store has one, so its options open
    // with that and not with a blank start.
    RefreshSimulateGauge(gauge);
    gauge->PopupMenu = pane->GaugePopupMenu;
    // Outside simulation an input gauge can act only through remote control, and a constant
    // channel is set that way in either mode.
    gauge->SetRemoteControlOnly(!m_pane.IsSimulating() || m_pane.IsConstantChannel(gauge->GetChannelId()));
    if (optionsFirst && !gauge->RunOptions())
        return nullptr;
    // Accepted, so the parent set earlier becomes the sole owner. Up to this line each return
    // destroys the gauge.
    made.release();
    // Whether it may write follows the channel it ended with.
    m_host.UpdateSimulateGaugeAccess(gauge);
    gauge->show();
    // Listed only once it is accepted, so a declined beacon leaves no dangling pointer for
    // SetBeaconsActive.
    if (kind == kTagSimulateGaugeBeacon)
        m_beacons.push_back(static_cast<TSimulateGaugeBeacon*>(gauge));
    pane->UpdateContentFlag();
    return gauge;
}

void TLiveGaugeMaker::GaugeChangeStyle(TTelemetryGauge* old, int kind)
{
    if (old == nullptr)
        return;
    TFormGauges* pane = nullptr;
    for (QWidget* parent = old->parentWidget(); parent != nullptr && pane == nullptr; parent = parent->parentWidget())
        pane = qobject_cast<TFormGauges*>(parent);
    // The new gauge is made while the old one still exists, as its channel and range are read from
    // it. If the options are declined or no pane was found, the result is null and the old gauge
    // stays.
    TTelemetryGauge* gauge = CreateTelemetryGauge(old->GetChannelId(), kind, old, pane);
    if (gauge == nullptr)
        return;
    // Replaces the table's size and the default position, so the new gauge stands exactly where
    // the old one did.
    gauge->setGeometry(old->geometry());
    gauge->setParent(old->parentWidget());
    gauge->show();
    // Comes after the last use of old; from here on only the new gauge may be touched.
    pane->DeleteGauge(old, false);
    gauge->setFocus();
    UpdateChangeToolbar(gauge);
}

void TLiveGaugeMaker::ChangeActiveGaugeStyle(QAction* item)
{
    // A focused gauge on the common pane goes before one on the current pane. With neither, the
    // command does nothing.
    TTelemetryGauge* gauge = m_pane.CommonPane() ? m_pane.CommonPane()->GetFocusedGauge() : nullptr;
    if (gauge == nullptr) {
        if (auto* pane = qobject_cast<TFormGauges*>(m_pane.CurrentPane()))
            gauge = pane->GetFocusedGauge();
    }
    if (gauge != nullptr)
        GaugeChangeStyle(gauge, TLiveChannelsPane::Tag(item));
}

void TLiveGaugeMaker::UpdateChangeToolbar(TTelemetryGauge* gauge)
{
    QAction* const items[] = {m_pane.StyleMenuNumeric,       m_pane.StyleMenuXYGraph, m_pane.StyleMenuWarningLight,
                              m_pane.StyleMenuSteeringWheel, m_pane.StyleMenuCompass, m_pane.StyleMenuChart,
                              m_pane.StyleMenuTrack,         m_pane.StyleMenuBar,     m_pane.StyleMenuDial};
    QAction* match = nullptr;
    if (gauge != nullptr) {
        for (QAction* item : items) {
            if (TLiveChannelsPane::Tag(item) == gauge->Tag)
                match = item;
        }
    }
    // A null gauge, or one whose tag belongs to no style item such as a simulate gauge, disables
    // all the style items. The check mark is then left where it was.
    for (QAction* item : items)
        item->setEnabled(match != nullptr);
    if (match != nullptr)
        match->setChecked(true);
}

// Counts only simulate gauges that may take input, so one whose access is off does not block the
// channel. The gauge passed as ignore is skipped, which lets a gauge be tested without clashing
// with itself.
bool TLiveGaugeMaker::PaneSimulatesChannel(std::int16_t channel, TFormGauges* pane, TTelemetryGauge* ignore)
{
    for (TTelemetryGauge* gauge : PaneGauges(pane)) {
        auto* simulate = dynamic_cast<TSimulateGauge*>(gauge);
        if (simulate != nullptr && gauge != ignore && simulate->GetChannelId() == channel && simulate->GetInputEnabled())
            return true;
    }
    return false;
}

// Despite its name, true means that the channel cannot be simulated on this pane: it is no
// configured simulatable input, or another gauge already simulates it. Channel 0, a null pane and
// the beacon channel give false.
bool TLiveGaugeMaker::CanSimulateChannelOnPane(std::int16_t channel, TFormGauges* pane, TTelemetryGauge* ignore)
{
    if (channel == 0 || pane == nullptr || channel == TLiveChannelsPane::kBeaconChannel)
        return false;
    if (!m_pane.IsSimulatableInput(channel) || !m_pane.IsChannelConfigured(channel))
        return true;
    // The common pane is live together with whichever pane is current, so it must not clash with
    // any of them. Two ordinary panes may share a channel: with channel 12 on one pane, a second
    // pane still gives false, but the common pane gives true.
    if (pane == m_pane.CommonPane()) {
        for (TFormGauges* other : m_pane.PaneWindows()) {
            if (PaneSimulatesChannel(channel, other, nullptr))
                return true;
        }
    } else if (PaneSimulatesChannel(channel, m_pane.CommonPane(), nullptr)) {
        return true;
    }
    // The ignored gauge matters only on its own pane, which is why the checks above pass null.
    return PaneSimulatesChannel(channel, pane, ignore);
}

// Does for a gauge the pane added itself what CreateSimulateGauge does for its own: it sets the
// present value, the remote control rule and the input access, and lists a beacon. Only a beacon
// on the beacon channel is listed.
void TLiveGaugeMaker::InputGaugeAdded(TTelemetryGauge* gauge)
{
    auto* simulate = dynamic_cast<TSimulateGauge*>(gauge);
    if (simulate == nullptr)
        return;
    RefreshSimulateGauge(simulate);
    simulate->SetRemoteControlOnly(!m_pane.IsSimulating() || m_pane.IsConstantChannel(simulate->GetChannelId()));
    if (auto* beacon = dynamic_cast<TSimulateGaugeBeacon*>(simulate)) {
        if (beacon->GetChannelId() == TLiveChannelsPane::kBeaconChannel)
            m_beacons.push_back(beacon);
    }
    m_host.UpdateSimulateGaugeAccess(simulate);
}

// Must be called while the gauge is still whole, since the cast needs its real type. A beacon left
// on the list would be called by the next SetBeaconsActive after its destruction.
void TLiveGaugeMaker::GaugeDeleting(TTelemetryGauge* gauge)
{
    auto* beacon = dynamic_cast<TSimulateGaugeBeacon*>(gauge);
    if (beacon != nullptr)
        m_beacons.erase(std::remove(m_beacons.begin(), m_beacons.end(), beacon), m_beacons.end());
}

void TLiveGaugeMaker::RefreshSimulateGauge(TSimulateGauge* gauge)
{
    const int slot = gauge != nullptr ? m_pane.FindChannelSlot(gauge->GetChannelId()) : -1;
    // Only slots from 1 to kTelemetryRealTimeSlots - 1 are read from the store. For any other
    // slot, or a null gauge, the value on show is left alone.
    if (slot <= 0 || slot >= kTelemetryRealTimeSlots)
        return;
    gauge->SetInputValue(GetSlotValue(m_pane.ValueStore(), slot));
}

// Calls the operation with each simulate gauge and the value its channel has in the store. Gauges
// whose slot is not in the store are left out. The operation must not delete gauges, because the
// loop runs over a copied list of plain pointers.
void TLiveGaugeMaker::ForEachSimulateGauge(const std::function<void(TSimulateGauge*, std::int32_t)>& operation)
{
    // Only the current and the common pane are visited. The cast is null when the current pane
    // holds no gauges, and PaneGauges turns that into an empty list.
    for (TFormGauges* pane : {qobject_cast<TFormGauges*>(m_pane.CurrentPane()), m_pane.CommonPane()}) {
        for (TTelemetryGauge* gauge : PaneGauges(pane)) {
            auto* simulate = dynamic_cast<TSimulateGauge*>(gauge);
            if (simulate == nullptr)
                continue;
            const int slot = m_pane.FindChannelSlot(simulate->GetChannelId());
            if (slot <= 0 || slot >= kTelemetryRealTimeSlots)
                continue;
            operation(simulate, GetSlotValue(m_pane.ValueStore(), slot));
        }
    }
}

// Called by the session's BeaconsActive signal. It reaches the beacons on all panes, not just the
// one on screen, so every pointer in the list has to be alive.
void TLiveGaugeMaker::SetBeaconsActive(bool on)
{
    for (TSimulateGaugeBeacon* beacon : m_beacons) {
        if (on)
            beacon->BeginWait();
        else
            beacon->EndWait();
    }
}

// For when a whole widget goes away with its gauges and GaugeDeleting is not called for each. It
// must run before the widget is destroyed, because isAncestorOf follows the parent links of
// beacons that still exist.
void TLiveGaugeMaker::ForgetBeaconsUnder(const QWidget* widget)
{
    m_beacons.erase(std::remove_if(m_beacons.begin(), m_beacons.end(),
                                   [widget](TSimulateGaugeBeacon* beacon) { return widget->isAncestorOf(beacon); }),
                    m_beacons.end());
}
