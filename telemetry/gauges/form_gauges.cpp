/*
 * Hosts the gauges in a scroll box and feeds them with telemetry. ShowSlots stores the slot ids
 * and builds the lookup maps, ShowSample then gives each gauge its value through FeedGauge, and
 * window messages bring warnings, reference laps and resets. Repainting is separate: a timer
 * updates the gauges that are marked as pending. Layout changes are tracked by m_changed and each
 * gauge's Modified flag, which decide whether closing asks to save. Once m_closed is set, the
 * feeding and message methods do nothing.
 */
#include "telemetry/gauges/form_gauges.h"

#include "app/controls/window_message.h"
#include "foundation/prompt.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/reference_lap_holder.h"
#include "telemetry/gauges/safe_control_list.h"
#include "telemetry/warning_messages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDialog>
#include <QMenu>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One flag for all gauge windows of the process, so suspending repaints through any of them stops
// the timers' updates in every one.
bool& RepaintSuspended()
{
    static bool suspended = false;
    return suspended;
}

} // namespace

// InitWindow uses the scroll box and the font that BuildComponents sets up, so the order is fixed.
// The window joins the list of live windows last, when it is fully built.
TFormGauges::TFormGauges(QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds)
    : QWidget(owner, Qt::FramelessWindowHint), m_remoteController(controller), m_slotIds(std::move(slotIds))
{
    BuildComponents();
    InitWindow();
    UpdateRemoteControlMenus();
    LiveGaugeWindows().Add(this);
}

TFormGauges::~TFormGauges() = default;

void TFormGauges::BuildComponents()
{
    setObjectName(QStringLiteral("FormGauges"));
    setWindowTitle(QStringLiteral("Gauges"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    resize(450, 468);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    OutputScrollBox = new TGaugeScrollBox(this);
    OutputScrollBox->setObjectName(QStringLiteral("OutputScrollBox"));
    layout->addWidget(OutputScrollBox);
    setFocusProxy(OutputScrollBox);

    ImageBackground = new TGaugeImage(OutputScrollBox->Client());
    ImageBackground->setObjectName(QStringLiteral("ImageBackground"));
    OutputScrollBox->SetBackground(ImageBackground);

    GaugePopupMenu = new QMenu(this);
    GaugePopupMenu->setObjectName(QStringLiteral("GaugePopupMenu"));
    FormPopupMenu = new QMenu(this);
    FormPopupMenu->setObjectName(QStringLiteral("FormPopupMenu"));
    QWidget* client = OutputScrollBox->Client();
    client->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(client, &QWidget::customContextMenuRequested, this, [this, client](const QPoint& at) {
        if (!FormPopupMenu->isEmpty())
            FormPopupMenu->popup(client->mapToGlobal(at));
    });
    // The owner takes the Add menu into its own menu bar.
    MenuItemAdd = new QMenu(QStringLiteral("&Add"), this);
    // The menu remains a child of this window even when shown in another menu bar, since adding a
    // QMenu to a bar does not transfer ownership.
    MenuItemAdd->setObjectName(QStringLiteral("MenuItemAdd"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Limits repainting to about 20 times a second: a gauge marked several times within 50 ms gets
    // one update.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TFormGauges::Timer1Timer);
    Timer1->start();

    BuildMenus();
}

QFontDialog& TFormGauges::FontDialog1()
{
    // Created on first use and then reused; as a child of the window it is destroyed with it.
    if (m_fontDialog == nullptr) {
        m_fontDialog = new QFontDialog(this);
        m_fontDialog->setObjectName(QStringLiteral("FontDialog1"));
    }
    return *m_fontDialog;
}

void TFormGauges::InitWindow()
{
    m_changed = false;
    m_upgradedGaugesLoaded = false;
    m_customFontSet = false;
    OnInputGaugeAdded = nullptr;
    OnGaugeDeleting = nullptr;
    OnGaugeFocus = nullptr;
    OnChangeStyle = nullptr;
    OnQueryChannelExists = nullptr;
    // Input gauges share the scroll box until another parent is set. AllGauges and ShowSlots
    // compare against this to avoid handling the same gauges twice.
    InputGaugeParent = OutputScrollBox->Client();
    UpdateContentFlag();
    m_slotMaps.Invalidate();
    GaugeClipboardFormat();
    // Taken after BuildComponents has set the window's font, so the default is that font and not
    // the application's.
    m_defaultFont = font();
    m_defaultFontRecord = RecordOfFont(m_defaultFont, TFontRecord());
}

// Finds direct children only, in the parent's child order, and returns an empty list for a null
// parent. The vector is a snapshot of unowned pointers, so it must not be kept across the deletion
// of a gauge.
std::vector<TTelemetryGauge*> TFormGauges::GaugesOf(const QWidget* parent) const
{
    std::vector<TTelemetryGauge*> gauges;
    if (parent == nullptr)
        return gauges;
    for (QObject* child : parent->children()) {
        if (auto* gauge = qobject_cast<TTelemetryGauge*>(child))
            gauges.push_back(gauge);
    }
    return gauges;
}

std::vector<TTelemetryGauge*> TFormGauges::Gauges() const
{
    return GaugesOf(OutputScrollBox->Client());
}

std::vector<TTelemetryGauge*> TFormGauges::AllGauges() const
{
    std::vector<TTelemetryGauge*> gauges = Gauges();
    // With the default parent both lists would be the same, so the second is added only when the
    // input gauges live elsewhere.
    if (InputGaugeParent != OutputScrollBox->Client()) {
        for (TTelemetryGauge* gauge : GaugesOf(InputGaugeParent))
            gauges.push_back(gauge);
    }
    return gauges;
}

TTelemetryGauge* TFormGauges::GetFocusedGauge() const
{
    for (TTelemetryGauge* gauge : Gauges()) {
        if (gauge->hasFocus())
            return gauge;
    }
    return nullptr;
}

bool TFormGauges::event(QEvent* event)
{
    const int type = event->type();
    // The number range is tested first, which spares ordinary events the cast; the cast then makes
    // sure the event really carries message data.
    auto* message = type >= WM_TELEMETRY_WARNINGS && type <= WM_TELEMETRY_RESET_GAUGES
        ? dynamic_cast<TWindowMessage*>(event)
        : nullptr;
    if (message != nullptr) {
        switch (type) {
        // The message counts as handled even without a list, as UpdateAlarmFlags ignores null.
        case WM_TELEMETRY_WARNINGS:
            if (auto* warnings = dynamic_cast<TWarningListMessage*>(message))
                UpdateAlarmFlags(warnings->List.get());
            return true;
        case WM_TELEMETRY_REFERENCE_LAP:
            ForwardToGauges(type, message->WParam, message->LParam);
            return true;
        case WM_TELEMETRY_RESET_GAUGES:
            ResetGauges();
            return true;
        default:
            break;
        }
    }
    if (type == QEvent::ThemeChange || type == QEvent::ApplicationPaletteChange)
        WMSettingChange();
    return QWidget::event(event);
}

void TFormGauges::ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds)
{
    if (m_closed || !slotIds)
        return;
    m_slotIds = std::move(slotIds);
    m_slotsShown = true;
    m_slotMaps.Build(*m_slotIds);
    // The input gauges may be parented outside the window.
    for (QWidget* root : {static_cast<QWidget*>(this), InputGaugeParent}) {
        // findChildren searches all levels, so the pass over this window already reaches an input
        // parent inside it. The second root is searched only when it is non-null and outside,
        // otherwise its gauges would be set twice.
        if (root == this || (root != nullptr && !isAncestorOf(root))) {
            for (TTelemetryGauge* gauge : root->findChildren<TTelemetryGauge*>())
                gauge->SetSlotIds(m_slotIds);
        }
    }
}

void TFormGauges::ShowSample(const TelemetryValueStore& store)
{
    if (m_closed)
        return;
    // Rebuilds maps that were invalidated since the last ShowSlots. m_slotsShown is set there only
    // after a non-null list was stored, so m_slotIds can be dereferenced.
    if (!m_slotMaps.IsValid() && m_slotsShown)
        m_slotMaps.Build(*m_slotIds);
    // Input gauges parented elsewhere take their values from their own window.
    for (TTelemetryGauge* gauge : Gauges())
        FeedGauge(*gauge, store);
}

// Looks up the gauge's channels in the sample and either passes the values on or greys the gauge
// out. Without a map the gauge is left exactly as it was.
void TFormGauges::FeedGauge(TTelemetryGauge& gauge, const TelemetryValueStore& store)
{
    using Lookup = CGaugeSlotMaps::Lookup;
    const bool endOfLap = gauge.GetEndOfLap();
    std::int32_t value = 0;
    switch (m_slotMaps.Find(gauge.GetChannelId(), endOfLap, store, value)) {
    case Lookup::NoMap:
        return;
    case Lookup::NotFound:
        // Channel 0 means that no channel is assigned: such a gauge is not greyed, while one whose
        // channel is missing from the maps is.
        gauge.SetGreyedOut(gauge.GetChannelId() != 0);
        return;
    case Lookup::BadSlot:
        gauge.SetGreyedOut(true);
        return;
    case Lookup::Found:
        break;
    }
    std::int32_t second = 0;
    // A gauge with two channels needs both, so any failure of the second greys it and the first
    // value is not passed on. Without a second channel, second stays 0.
    if (gauge.HasSecondChannel() &&
        m_slotMaps.Find(gauge.GetSecondChannelId(), endOfLap, store, second) != Lookup::Found) {
        gauge.SetGreyedOut(true);
        return;
    }
    // Extra channels are optional: a failed lookup leaves the entry untouched and does not grey
    // the gauge. They are filled before SetValue so that they are in place when the new value
    // arrives.
    for (ExtraChannelValue& extra : gauge.GetExtraChannelRequests()) {
        std::int32_t extraValue = 0;
        if (extra.ChannelId > 0 && m_slotMaps.Find(extra.ChannelId, endOfLap, store, extraValue) == Lookup::Found) {
            extra.Value = extraValue;
            extra.Valid = true;
        }
    }
    gauge.SetGreyedOut(false);
    gauge.SetValue(store.SampleTime, value, second);
}

void TFormGauges::UpdateAlarmFlags(const CTelemetryWarningList* list)
{
    if (m_closed || list == nullptr)
        return;
    m_warningList.Assign(*list);
    for (TTelemetryGauge* gauge : Gauges()) {
        if (gauge->GetChannelId() <= 0)
            continue;
        // Either channel of a two-channel gauge raises the alarm. The setter is called only when
        // the flag changes, so repeated lists with the same result leave the gauge alone.
        const bool alarm = m_warningList.IsChannelInActiveWarning(gauge->GetChannelId())
            || (gauge->HasSecondChannel() && m_warningList.IsChannelInActiveWarning(gauge->GetSecondChannelId()));
        if (alarm != gauge->GetAlarmActiveFlag())
            gauge->SetAlarmActiveFlag(alarm);
    }
}

void TFormGauges::ForwardToGauges(int message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (m_closed)
        return;
    for (TTelemetryGauge* gauge : Gauges()) {
        // Each gauge gets a fresh event, so what one receiver does to it cannot affect the next.
        // sendEvent returns after delivery, which is why a local object is enough.
        TWindowMessage forwarded(message, wParam, lParam);
        QCoreApplication::sendEvent(gauge, &forwarded);
    }
}

void TFormGauges::ResetGauges()
{
    if (m_closed)
        return;
    for (TTelemetryGauge* gauge : Gauges())
        gauge->ResetDisplay();
}

void TFormGauges::WMSettingChange()
{
    if (m_closed)
        return;
    for (TTelemetryGauge* gauge : Gauges())
        gauge->WMSettingChange();
}

void TFormGauges::Timer1Timer()
{
    // Pending flags are kept while the window is hidden or repainting is suspended, so those
    // gauges are updated on the first tick afterwards.
    if (m_closed || !isVisible() || RepaintSuspended())
        return;
    for (TTelemetryGauge* gauge : Gauges()) {
        if (gauge->GetRefreshPendingFlag()) {
            gauge->SetRefreshPendingFlag(false);
            gauge->update();
        }
    }
}

void TFormGauges::SetRepaintSuspended(bool suspended)
{
    RepaintSuspended() = suspended;
}

bool TFormGauges::IsRepaintSuspended()
{
    return RepaintSuspended();
}

void TFormGauges::SetWindowFont(const QFont& font)
{
    // Set before the resize events are posted, so the gauges already inherit the new font when
    // they arrive. Old and new size are equal, as only the recalculation is wanted.
    setFont(font);
    // Posted, as the gauges' own size messages are: each recomputes its
    // geometry with the font it now inherits.
    for (TTelemetryGauge* gauge : Gauges())
        QCoreApplication::postEvent(gauge, new QResizeEvent(gauge->size(), gauge->size()));
}

// Sets m_changed from what the window holds, not from what was edited: one control besides the
// background, a background image or a custom font is enough. A window with only the empty
// background counts as unchanged.
void TFormGauges::UpdateContentFlag()
{
    bool content = false;
    for (const QWidget* control : OutputScrollBox->Controls()) {
        if (control != ImageBackground)
            content = true;
    }
    m_changed = content || !m_backgroundImageFile.empty() || m_customFontSet;
}

bool TFormGauges::IsLayoutChanged() const
{
    if (m_changed)
        return true;
    for (const TTelemetryGauge* gauge : AllGauges()) {
        if (gauge->Modified)
            return true;
    }
    return false;
}

void TFormGauges::ClearModified()
{
    m_changed = false;
    for (TTelemetryGauge* gauge : AllGauges())
        gauge->Modified = false;
}

// Returns true when the caller may go on. No continues without saving, Yes continues only if the
// save succeeds, and Cancel or any other answer stops. Cancel is the default button, so a stray
// Enter discards nothing.
bool TFormGauges::QuerySaveLayout()
{
    if (!IsLayoutChanged())
        return true;
    switch (ShowMessageBox(QStringLiteral("The screen layout has changed.\nDo you want to save the current layout ?"),
                           windowTitle(), MB_YESNOCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON3)) {
    case IDNO: return true;
    case IDYES: return SaveLayoutAs(m_layoutFileName);
    default: return false;
    }
}

// Setting m_closed also stops samples, messages and timer updates from reaching the gauges. A
// refused close sets it to false, and the window carries on as before.
bool TFormGauges::FormCloseQuery()
{
    m_closed = QuerySaveLayout();
    return m_closed;
}

void TFormGauges::FormClose()
{
    Timer1->stop();
}

void TFormGauges::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open. The timer is stopped only once the close is
    // certain.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
}
