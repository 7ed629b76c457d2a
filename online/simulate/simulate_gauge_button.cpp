/*
 * Drives a channel with a button that has one value for press and another for release, and adds a
 * beacon variant that sends an id. The inner button's callbacks lead to Press and Release, which
 * use the pressed flag to ignore a repeated call, store the value and have it sent.
 * ShowDeviceValue goes the other way: it judges from the device's value whether the button is
 * pressed and sets it inside a display update. The layout pass also chooses the caption and fills
 * in unset values. Both classes share their stream rows, and a beacon can be put into a waiting
 * state and back.
 */
#include "online/simulate/simulate_gauge_button.h"

#include "online/simulate/constant_channel.h"
#include "online/simulate/form_simulate_beacon_gauge_options.h"
#include "online/simulate/form_simulate_button_gauge_options.h"
#include "online/simulate/multi_line_gauge_button.h"
#include "online/simulate/remote_control_button.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/remote_controller.h"

#include <QFontMetrics>

#include <cmath>

namespace {

// Names for the ButtonStyle row, whose value is the eSTYLE number, so a new style needs its name
// at the matching place.
constexpr const char* kStyleNames[] = {"PUSH_BUTTON", "TOGGLE_BUTTON", "SET_BUTTON"};

[[maybe_unused]] const bool kButtonRegistered = RegisterInputGaugeKind(
    kTagSimulateGaugeButton, [](QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds) {
        return std::make_unique<TSimulateGaugeButton>(owner, controller, slotIds);
    });
[[maybe_unused]] const bool kBeaconRegistered = RegisterInputGaugeKind(
    kTagSimulateGaugeBeacon, [](QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds) {
        return std::make_unique<TSimulateGaugeBeacon>(owner, controller, slotIds);
    });

// The older remote-control button becomes a button of the set style with
// its value on press and release alike.
std::unique_ptr<TTelemetryGauge> UpgradeRemoteControlButton(TTelemetryGauge& old, QWidget* inputParent, QWidget*,
                                                            RemoteController* controller,
                                                            std::shared_ptr<const TelemetrySlotIds> slotIds)
{
    // A gauge of another class yields null before anything has been built.
    auto* remote = dynamic_cast<TRemoteControlButton*>(&old);
    if (remote == nullptr)
        return nullptr;
    // The old gauge is read and left unchanged; the new one passes to the caller with the
    // unique_ptr.
    auto newer = std::make_unique<TSimulateGaugeButton>(inputParent, controller, slotIds);
    newer->SetButtonStyle(SET_BUTTON);
    newer->SetChannelId(old.GetChannelId());
    newer->SetSecondChannelId(old.GetSecondChannelId());
    newer->SetEndOfLap(old.GetEndOfLap());
    if (old.GetParentFont())
        newer->SetParentFont(true);
    else
        newer->SetFontRecord(old.GetFontRecord());
    newer->setGeometry(old.geometry());
    // With equal values there is no middle by which to tell pressed from released; SET_BUTTON,
    // chosen above, skips that test in ShowDeviceValue.
    newer->SetPressValue(remote->GetValueToSet());
    newer->SetReleaseValue(remote->GetValueToSet());
    newer->SetButtonText(remote->GetButtonText());
    return newer;
}

// The upgrade is registered after the kind itself and, because of the &&, not at all when the
// first call returns false. Note that TRemoteControlButton takes the controller before the owner,
// unlike the other gauges.
[[maybe_unused]] const bool kRemoteButtonRegistered =
    RegisterInputGaugeKind(kTagRemoteControlButton,
                           [](QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds) {
                               return std::make_unique<TRemoteControlButton>(controller, owner, slotIds);
                           })
    && RegisterGaugeUpgrade(kTagRemoteControlButton, UpgradeRemoteControlButton);

} // namespace

TSimulateGaugeButton::TSimulateGaugeButton(QWidget* owner, RemoteController* controller,
                                           std::shared_ptr<const TelemetrySlotIds> slotIds)
    : TSimulateGauge(owner, controller, slotIds)
{
    m_InputButton = new TMultiLineGaugeButton(this);
    // The callbacks hold a plain this, which works because the button is a child of the gauge and
    // is destroyed with it.
    m_InputButton->OnPressed = [this](TMultiLineGaugeButton*) { Press(); };
    m_InputButton->OnReleased = [this](TMultiLineGaugeButton*) { Release(); };
    // A width of 80 is below the 100 at which CalculateGeometry takes the long caption, so at this
    // size an empty caption becomes the abbreviation.
    resize(80, 50);
    SetMinimumSize(40, 40);
}

void TSimulateGaugeButton::SetPressValue(std::int16_t value)
{
    // Setting the same value again must not mark the gauge as modified; SetReleaseValue and
    // SetButtonStyle keep the same rule.
    if (value == m_pressValue)
        return;
    m_pressValue = value;
    Modified = true;
    SetRefreshPendingFlag(true);
    update();
}

void TSimulateGaugeButton::SetReleaseValue(std::int16_t value)
{
    if (value == m_releaseValue)
        return;
    m_releaseValue = value;
    Modified = true;
    SetRefreshPendingFlag(true);
    update();
}

void TSimulateGaugeButton::SetButtonStyle(eSTYLE style)
{
    if (style == m_buttonStyle)
        return;
    m_buttonStyle = style;
    // PUSH_BUTTON and SET_BUTTON both get style bits of 0. They part in ShowDeviceValue, where
    // SET_BUTTON is not shown as pressed.
    m_InputButton->SetStyleBits(style == TOGGLE_BUTTON
                                    ? TMultiLineGaugeButton::kPushLike | TMultiLineGaugeButton::kAutoCheckBox
                                    : 0);
    Modified = true;
    SetRefreshPendingFlag(true);
    update();
}

// The text is kept in the inner button itself, as Unicode, and converted on the way in and out.
std::string TSimulateGaugeButton::GetButtonText() const
{
    return UnicodeToAnsi(m_InputButton->text());
}

// Raises Modified even when the text is the same, unlike the value setters. Callers that change
// the text just for display, such as BeginWait, put the flag back themselves.
void TSimulateGaugeButton::SetButtonText(const std::string& text)
{
    m_InputButton->setText(AnsiToUnicode(text));
    Modified = true;
    SetRefreshPendingFlag(true);
    update();
}

TColor TSimulateGaugeButton::GetButtonColor() const
{
    return m_InputButton->GetButtonColor();
}

void TSimulateGaugeButton::SetButtonColor(TColor colour)
{
    m_InputButton->SetButtonColor(colour);
    Modified = true;
    SetRefreshPendingFlag(true);
    update();
}

bool TSimulateGaugeButton::ShowOptions()
{
    TFormSimulateButtonGaugeOptions dialog(this, nullptr);
    return RunOptionsDialog(dialog);
}

void TSimulateGaugeButton::ShowDeviceValue(std::int32_t value)
{
    BeginDisplayUpdate();
    // Stays false for SET_BUTTON, whatever the device reports.
    bool pressed = false;
    if (m_buttonStyle != SET_BUTTON) {
        // The division by 2.0 with rounding matters for neighbouring values. With press 1 and
        // release 0, 0.5 rounds to 1, so 1 counts as pressed and 0 as released; a whole-number
        // division would give 0 and count both as pressed.
        const auto middle = static_cast<std::int32_t>(std::lround((m_pressValue + m_releaseValue) / 2.0));
        // The side that counts as pressed depends on which value is larger. Press 100 and release
        // 0 turn at 50, with 50 itself pressed. Press 0 and release 1 have their middle at 1, so 0
        // is pressed and 1 released.
        pressed = m_releaseValue > m_pressValue ? value < middle : value >= middle;
    }
    m_InputButton->SetPressed(pressed);
    // What Press and Release would keep, with nothing sent.
    if (pressed != m_pressed)
        StoreInputValue(pressed ? m_pressValue : m_releaseValue);
    // Updated after the comparison above, which needs the old state. Press and Release test this
    // flag: once a device value has shown the button pressed, a further Press does nothing and the
    // next Release sends the release value.
    m_pressed = pressed;
    EndDisplayUpdate();
}

void TSimulateGaugeButton::SetInputEnabled(bool value)
{
    TSimulateGauge::SetInputEnabled(value);
    // The answer of HasValidValue decides, after the base has handled the change, so enabling the
    // input does not by itself enable the button.
    m_InputButton->setEnabled(HasValidValue());
}

void TSimulateGaugeButton::SetGreyedOut(bool value)
{
    TSimulateGauge::SetGreyedOut(value);
    m_InputButton->setEnabled(HasValidValue());
}

std::string TSimulateGaugeButton::GetDefaultCaption() const
{
    if (!GetChannelFound())
        return std::string();
    return FixedFieldText(GetChannelInfo().Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
}

void TSimulateGaugeButton::SetDefaultValues()
{
    // A constant channel has a single value, which goes out on press and release alike; another
    // channel switches between 1 and 0.
    if (const CONSTANT_CHANNEL* constant = GetConstant()) {
        SetPressValue(constant->Value);
        SetReleaseValue(constant->Value);
    } else {
        SetPressValue(1);
        SetReleaseValue(0);
    }
}

void TSimulateGaugeButton::Press()
{
    // A second press with no release in between is dropped, so the value goes out once per press.
    if (m_pressed)
        return;
    m_pressed = true;
    // Storing comes first, because SendInputValue takes no argument and sends what is stored.
    StoreInputValue(m_pressValue);
    SendInputValue();
}

void TSimulateGaugeButton::Release()
{
    // A release with no press before it sends nothing, so the channel does not receive the release
    // value out of turn.
    if (!m_pressed)
        return;
    m_pressed = false;
    StoreInputValue(m_releaseValue);
    SendInputValue();
}

void TSimulateGaugeButton::CalculateGeometry(TGaugeCanvas& canvas)
{
    const int textHeight = canvas.FontMetrics().height();
    // The button gets what the margins, the gap and one caption line leave. At 80 by 50 with a
    // text height of 16 that is 50 - 6 - 16 - 2 - 6 = 20, and the caption takes rows 28 to 43. In
    // a gauge too low for this the height stops at 0.
    const int buttonHeight = std::max(0, height() - kMargin - textHeight - kGap - kMargin);
    m_InputButton->setGeometry(kMargin, kMargin, std::max(0, width() - 2 * kMargin), buttonHeight);
    m_captionRect = QRect(QPoint(kMargin, kMargin + buttonHeight + kGap), QPoint(width() - kMargin - 1, height() - kMargin - 1));
    if (GetChannelFound()) {
        const std::string abbreviation = GetDefaultCaption();
        const std::string longCaption = ChannelNameWithUnits(GetChannelInfo());
        const std::string& caption = GetCaption();
        // Swaps the two automatic captions as the width crosses 100. Each branch replaces an empty
        // caption or the other branch's text, so a gauge widened from 80 to 120 goes from the
        // abbreviation to the long form, while a caption that is neither of them stays.
        if (width() >= 100) {
            if (caption.empty() || caption == abbreviation)
                SetCaption(longCaption);
        } else if (caption.empty() || caption == longCaption) {
            SetCaption(abbreviation);
        }
    }
    // Both values at 0 count as not set yet. If the defaults are 0 too, as for a constant channel
    // whose value is 0, the setters see no change and a later pass asks again.
    if (m_pressValue == 0 && m_releaseValue == 0)
        SetDefaultValues();
    GeometryValid = true;
    m_InputButton->setEnabled(HasValidValue());
    m_InputButton->show();
}

// Used by the button and the beacon alike: the getters and setters take a TSimulateGaugeButton,
// which a beacon is as well.
std::vector<CStreamProperty> TSimulateGaugeButton::ButtonStreamRows()
{
    using Self = TSimulateGaugeButton;
    const CPropertyValue zero = CPropertyValue::Of(0);
    std::vector<CStreamProperty> rows;
    rows.push_back(IntegerProperty<Self>(
                       "PressValue", [](const Self& g) { return std::int64_t{g.GetPressValue()}; },
                       [](Self& g, std::int64_t v) { g.SetPressValue(static_cast<std::int16_t>(v)); })
                       .WithDefault(zero)
                       .Range(-32768, 32767));
    rows.push_back(IntegerProperty<Self>(
                       "ReleaseValue", [](const Self& g) { return std::int64_t{g.GetReleaseValue()}; },
                       [](Self& g, std::int64_t v) { g.SetReleaseValue(static_cast<std::int16_t>(v)); })
                       .WithDefault(zero)
                       .Range(-32768, 32767));
    CStreamProperty style = IntegerProperty<Self>(
                                "ButtonStyle", [](const Self& g) { return std::int64_t{g.GetButtonStyle()}; },
                                [](Self& g, std::int64_t v) { g.SetButtonStyle(static_cast<eSTYLE>(v)); },
                                EStreamType::Enumeration)
                                .WithDefault(zero);
    style.Names = kStyleNames;
    rows.push_back(style);
    // Has no default to compare with; IsButtonTextStored decides for the gauge at hand whether the
    // text is stored.
    rows.push_back(TextProperty<Self>(
                       "ButtonText", [](const Self& g) { return g.GetButtonText(); },
                       [](Self& g, const std::string& v) { g.SetButtonText(v); })
                       .StoredWhen([](const QObject& o) { return static_cast<const Self&>(o).IsButtonTextStored(); }));
    rows.push_back(IntegerProperty<Self>(
                       "ButtonColor", [](const Self& g) { return std::int64_t{g.GetButtonColor()}; },
                       [](Self& g, std::int64_t v) { g.SetButtonColor(static_cast<TColor>(v)); }, EStreamType::Colour)
                       .WithDefault(zero)
                       .WithInitial(CPropertyValue::Of(clBtnFace)));
    return rows;
}

const CStreamClass& TSimulateGaugeButton::StreamClass() const
{
    static const CStreamClass streamClass = [] {
        std::vector<CStreamProperty> rows = SimulateStreamRows();
        // The vector is a temporary that lives until the loop ends, so its rows can be moved out
        // instead of copied.
        for (CStreamProperty& row : ButtonStreamRows())
            rows.push_back(std::move(row));
        return GaugeBaseStreamClass().Derived("TSimulateGaugeButton", kTagSimulateGaugeButton, std::move(rows));
    }();
    return streamClass;
}

TSimulateGaugeBeacon::TSimulateGaugeBeacon(QWidget* owner, RemoteController* controller,
                                           std::shared_ptr<const TelemetrySlotIds> slotIds)
    : TSimulateGaugeButton(owner, controller, slotIds)
{
    // The same text that SetBeaconID(0) would write. SetButtonText raises Modified, which is
    // cleared again so that a new beacon does not count as changed.
    SetButtonText("ID: 0");
    Modified = false;
}

void TSimulateGaugeBeacon::SetBeaconID(std::int16_t id)
{
    // The id is kept as the press value: an id of 7 gives a press value of 7 and the text "ID: 7".
    SetPressValue(id);
    SetButtonText("ID: " + std::to_string(id));
}

void TSimulateGaugeBeacon::BeginWait()
{
    // A second call would save "Wait" and the disabled input as the state to go back to.
    if (m_waiting)
        return;
    // Waiting is a passing display state, so the flag that SetButtonText raises is put back at the
    // end.
    const bool modified = Modified;
    m_savedText = GetButtonText();
    // Saved rather than taken as on, so a beacon disabled before the wait is still disabled after
    // it.
    m_savedInputEnabled = GetInputEnabled();
    m_waiting = true;
    SetButtonText("Wait");
    SetInputEnabled(false);
    Modified = modified;
}

void TSimulateGaugeBeacon::EndWait()
{
    // With no wait under way there is no saved state to bring back, and the current text and input
    // stay.
    if (!m_waiting)
        return;
    const bool modified = Modified;
    m_waiting = false;
    SetButtonText(m_savedText);
    SetInputEnabled(m_savedInputEnabled);
    Modified = modified;
}

bool TSimulateGaugeBeacon::ShowOptions()
{
    TFormSimulateBeaconGaugeOptions dialog(this, nullptr);
    return RunOptionsDialog(dialog);
}

// Sends the id through SendBeacon and not through SendInputValue, so the tests for enabled input
// and for a controller are made here. The id is stored and the flag set even when one of them
// fails.
void TSimulateGaugeBeacon::Press()
{
    if (IsPressed())
        return;
    SetPressedFlag(true);
    StoreInputValue(GetBeaconID());
    // A beacon goes even while a device value is being shown.
    if (GetInputEnabled() && GetRemoteController() != nullptr)
        GetRemoteController()->SendBeacon(GetChannelId(), GetBeaconID());
}

// Letting go sends nothing; it clears the flag, so that the next press counts, and sets the stored
// value to 0.
void TSimulateGaugeBeacon::Release()
{
    if (!IsPressed())
        return;
    SetPressedFlag(false);
    StoreInputValue(0);
}

const CStreamClass& TSimulateGaugeBeacon::StreamClass() const
{
    static const CStreamClass streamClass = [] {
        using Self = TSimulateGaugeBeacon;
        // The class derives from the gauge base and not from the button's stream class, so the
        // simulate and button rows are gathered again here. A row added to ButtonStreamRows
        // reaches both classes.
        std::vector<CStreamProperty> rows = SimulateStreamRows();
        for (CStreamProperty& row : ButtonStreamRows())
            rows.push_back(std::move(row));
        // Setting this property runs SetBeaconID, which also changes the press value and the text
        // covered by the PressValue and ButtonText rows, so its place after them counts wherever
        // rows are applied in order.
        rows.push_back(IntegerProperty<Self>(
                           "BeaconID", [](const Self& g) { return std::int64_t{g.GetBeaconID()}; },
                           [](Self& g, std::int64_t v) { g.SetBeaconID(static_cast<std::int16_t>(v)); })
                           .WithDefault(CPropertyValue::Of(0))
                           .Range(-32768, 32767));
        return GaugeBaseStreamClass().Derived("TSimulateGaugeBeacon", kTagSimulateGaugeBeacon, std::move(rows));
    }();
    return streamClass;
}
