/*
 * Lets the user drive a channel with a slider and keeps its position, the stored input value and
 * the labels in step. A move of the slider runs SendInputValue, which stores the position as a
 * value and leaves the sending to the base; a device value takes the same path inside a display
 * update, so it is not sent. SetInputValue merely notes its value as pending, and the layout pass
 * places it once the slider's range is set. That pass also turns the slider, arranges the labels
 * and fills in an unset range.
 */
#include "online/simulate/simulate_gauge_bar.h"

#include "app/dialogs/dialog_seam.h"
#include "online/simulate/form_simulate_bar_gauge_options.h"
#include "online/simulate/form_simulate_value.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>

#include <cstdlib>

namespace {

// The index is the TTrackBarOrientation value, which the Orientation row below reads and writes as
// an integer, so the order here must follow the enum.
constexpr const char* kOrientations[] = {"trHorizontal", "trVertical"};

// Registers the kind while this constant is initialised; the bool merely holds the result, hence
// maybe_unused.
[[maybe_unused]] const bool kRegistered = RegisterInputGaugeKind(
    kTagSimulateGaugeBar, [](QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds) {
        return std::make_unique<TSimulateGaugeBar>(owner, controller, slotIds);
    });

// The label belongs to its parent. Because it lets the mouse through, a double click on it arrives
// at the gauge, where mouseDoubleClickEvent compares positions.
QLabel* MakeLabel(QWidget* parent, const char* name, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // The gauge is selected and dragged by its labels.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

TSimulateGaugeBar::TSimulateGaugeBar(QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds)
    : TSimulateGauge(owner, controller, slotIds)
{
    m_InputSlide = new QSlider(Qt::Horizontal, this);
    m_InputSlide->setObjectName(QStringLiteral("m_InputSlide"));
    m_InputSlide->setTickPosition(QSlider::TicksBelow);
    m_MinVal = MakeLabel(this, "m_MinVal", Qt::AlignLeft);
    m_CurrVal = MakeLabel(this, "m_CurrVal", Qt::AlignHCenter);
    m_MaxVal = MakeLabel(this, "m_MaxVal", Qt::AlignRight);
    // Fires for changes made by code as well as by the user, so each setValue or setRange in the
    // methods below either blocks signals or runs inside a display update.
    connect(m_InputSlide, &QSlider::valueChanged, this, [this] { SendInputValue(); });
    SetMinimumSize(60, 80);
}

void TSimulateGaugeBar::SetOrientation(TTrackBarOrientation orientation)
{
    ChangeProperty(m_orientation, orientation, true);
}

void TSimulateGaugeBar::SetMinValue(std::int16_t value)
{
    ChangeProperty(m_minValue, value, true);
}

void TSimulateGaugeBar::SetMaxValue(std::int16_t value)
{
    ChangeProperty(m_maxValue, value, true);
}

void TSimulateGaugeBar::SetCurrentValueColor(TColor colour)
{
    ChangeProperty(m_currentValueColor, colour, true);
}

bool TSimulateGaugeBar::ShowOptions()
{
    TFormSimulateBarGaugeOptions dialog(this, nullptr);
    return RunOptionsDialog(dialog);
}

// Reflects the value within the range. Applying it twice gives the value back, so one method
// serves both directions: vertical with a range of 10 to 50, value 20 becomes position 40 and
// position 40 becomes value 20. The two ends are added as int, so their sum cannot overflow.
int TSimulateGaugeBar::Mirrored(int value) const
{
    return m_orientation == trVertical ? m_minValue + m_maxValue - value : value;
}

// Without a channel there are no units to format with, and the label keeps its old text.
void TSimulateGaugeBar::ShowCurrentValue()
{
    if (GetChannelFound())
        m_CurrVal->setText(
            AnsiToUnicode(GetChannelUnits().Raw16ToText(static_cast<std::int16_t>(GetInputValue()), false)));
}

// Leaves the slider where it is: its range may not be set yet, and setValue would limit the new
// value to the old range.
void TSimulateGaugeBar::SetInputValue(std::int32_t value)
{
    if (value != GetInputValue()) {
        StoreInputValue(value);
        GeometryValid = false;
        update();
    }
    // Set for an equal value too, since the slider may stand elsewhere than the stored value. No
    // repaint is asked for in that case; the flag waits for the next layout pass.
    m_positionPending = true;
}

void TSimulateGaugeBar::ShowDeviceValue(std::int32_t value)
{
    // Must come before setValue, which emits valueChanged at once and would otherwise send the
    // device its own value.
    BeginDisplayUpdate();
    // The slider's change runs SendInputValue, which keeps the position and
    // sends nothing while the update lasts.
    m_InputSlide->setValue(Mirrored(value));
    // Takes the text from the value and not from the slider, which stops at its ends: with a
    // horizontal range of 0 to 100 and a device value of 300, the slider rests at 100 while the
    // label shows 300.
    if (GetChannelFound())
        m_CurrVal->setText(AnsiToUnicode(GetChannelUnits().Raw16ToText(static_cast<std::int16_t>(value), false)));
    EndDisplayUpdate();
}

void TSimulateGaugeBar::SendInputValue()
{
    // Stored even when the base then declines to send, so the input value follows the slider
    // during a device update as well.
    StoreInputValue(Mirrored(m_InputSlide->value()));
    // During an update the label is left to ShowDeviceValue, which still has the value as it was
    // before the slider limited it.
    if (!IsUpdating())
        ShowCurrentValue();
    TSimulateGauge::SendInputValue();
}

void TSimulateGaugeBar::SetInputEnabled(bool value)
{
    TSimulateGauge::SetInputEnabled(value);
    // HasValidValue is asked after the base has handled the change, and its answer decides, not
    // the argument: true alone does not switch the slider on.
    m_InputSlide->setEnabled(HasValidValue());
}

void TSimulateGaugeBar::SetGreyedOut(bool value)
{
    TSimulateGauge::SetGreyedOut(value);
    m_InputSlide->setEnabled(HasValidValue());
}

// Depends on the orientation, so turning the gauge also changes the caption that IsCaptionStored
// compares with.
std::string TSimulateGaugeBar::GetDefaultCaption() const
{
    if (!GetChannelFound())
        return std::string();
    const CHANNEL_LIST_ENTRY& entry = GetChannelInfo();
    return m_orientation == trHorizontal ? FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize)
                                         : FixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
}

// Cancelling the dialog, or entering text that TextToRaw16 rejects with an exception, leaves the
// stored value, the slider and the label as they were.
void TSimulateGaugeBar::EnterValueClick()
{
    TFormSimulateValue dialog(this);
    const DisplayUnits& units = GetChannelUnits();
    dialog.ChannelName = FixedFieldText(GetChannelInfo().Name, CHANNEL_LIST_ENTRY::kNameSize);
    dialog.ChannelAbbreviation = FixedFieldText(GetChannelInfo().Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
    dialog.ValueText = units.Raw16ToText(static_cast<std::int16_t>(GetInputValue()), false);
    dialog.Units = units;
    dialog.PopulateForm();
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    std::int16_t value = 0;
    try {
        value = units.TextToRaw16(dialog.ValueText);
    } catch (const std::exception&) {
        return;
    }
    StoreInputValue(value);
    {
        // Unblocked, valueChanged would run SendInputValue and store the slider's position over
        // the entered value. With a horizontal range of 0 to 100 and an entry of 250 the slider
        // stops at 100, and 100 would go out in place of 250.
        const QSignalBlocker quiet(m_InputSlide);
        m_InputSlide->setValue(Mirrored(value));
    }
    // The entered value goes even when it lies outside the slider's range.
    ShowCurrentValue();
    // Names the base explicitly, because this class's own SendInputValue would read the slider
    // again.
    TSimulateGauge::SendInputValue();
}

// The one-pixel image merely supplies a canvas to pass on; CalculateGeometry leaves that parameter
// unused and measures with the widget's font.
void TSimulateGaugeBar::LayOutNow()
{
    QImage device(1, 1, QImage::Format_RGB32);
    TGaugeCanvas canvas(device);
    canvas.SetFont(font());
    CalculateGeometry(canvas);
}

// The order matters: the range is set before the pending value is placed, since the slider limits
// a value to its current range, and sending comes last, when the slider has reached its position.
void TSimulateGaugeBar::CalculateGeometry(TGaugeCanvas&)
{
    const int labelHeight = QFontMetrics(font()).height() + 4;
    m_InputSlide->setOrientation(m_orientation == trVertical ? Qt::Vertical : Qt::Horizontal);
    // The minimum at the top, as the mirrored positions expect.
    m_InputSlide->setInvertedAppearance(m_orientation == trVertical);
    // Turns keys and wheel round together with the appearance, so that up still moves the handle
    // up: the position falls and the mirrored value rises.
    m_InputSlide->setInvertedControls(m_orientation == trVertical);
    m_InputSlide->setTickPosition(m_orientation == trVertical ? QSlider::TicksRight : QSlider::TicksBelow);
    QPalette current = m_CurrVal->palette();
    current.setColor(QPalette::WindowText, ColorToQColor(m_currentValueColor));
    m_CurrVal->setPalette(current);
    for (QLabel* label : {m_MinVal, m_CurrVal, m_MaxVal})
        label->setFont(font());

    const QRect inner = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (m_orientation == trHorizontal) {
        const int third = inner.width() / 3;
        m_MinVal->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_MaxVal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_CurrVal->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m_MinVal->setGeometry(inner.left(), inner.top(), third, labelHeight);
        m_CurrVal->setGeometry(inner.left() + third, inner.top(), third, labelHeight);
        // Takes what the division leaves over: an inner width of 100 gives thirds of 33, and this
        // label gets 34.
        m_MaxVal->setGeometry(inner.left() + 2 * third, inner.top(), inner.width() - 2 * third, labelHeight);
        const int sliderTop = inner.top() + labelHeight + kGap;
        m_InputSlide->setGeometry(inner.left(), sliderTop, inner.width(), kSliderThickness);
        m_captionRect = QRect(QPoint(inner.left(), sliderTop + kSliderThickness + kGap),
                              QPoint(inner.right(), height() - kMargin - 1));
    } else {
        const int sliderHeight = std::max(0, inner.height() - labelHeight - kGap);
        const int columnWidth = std::max(0, inner.width() - kSliderThickness - kGap);
        for (QLabel* label : {m_MinVal, m_CurrVal, m_MaxVal})
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The labels of the two ends sit 5 pixels inside the slider's height, with the maximum at
        // the top, where the mirrored slider has it.
        const int top = inner.top() + 5;
        const int bottom = inner.top() + sliderHeight - 5;
        m_MaxVal->setGeometry(inner.left(), top, columnWidth, labelHeight);
        m_CurrVal->setGeometry(inner.left(), (top + bottom - labelHeight) / 2, columnWidth, labelHeight);
        m_MinVal->setGeometry(inner.left(), bottom - labelHeight, columnWidth, labelHeight);
        // QRect::right is the last pixel inside, hence the added 1. In a gauge 60 wide, inner runs
        // from 6 to 53, the slider covers 22 to 53 and the labels 6 to 19, which leaves the gap of
        // 2.
        m_InputSlide->setGeometry(inner.right() + 1 - kSliderThickness, inner.top(), kSliderThickness, sliderHeight);
        m_captionRect = QRect(QPoint(inner.left(), inner.top() + sliderHeight + kGap),
                              QPoint(inner.right(), height() - kMargin - 1));
    }

    if (GetChannelFound()) {
        // Both ends at 0 stand for a range not chosen yet. It has to be filled in before span is
        // worked out, or the slider would have no travel.
        if (m_minValue == 0 && m_maxValue == 0) {
            SetMinValue(GetChannelInfo().DisplayMin);
            SetMaxValue(GetChannelInfo().DisplayMax);
        }
        const int span = m_maxValue - m_minValue;
        // A twelfth of the range in whole numbers, but at least 1: a span of 120 gives 10, 100
        // gives 8, and 5 would give 0 without the test.
        const int step = span < 12 ? 1 : span / 12;
        {
            // setRange moves a slider that lies outside the new range. With 500 pending, the
            // slider at 0 and a new range of 100 to 1000, it jumps to 100, and an unblocked
            // valueChanged would store 100 over the 500 before it is placed below.
            const QSignalBlocker quiet(m_InputSlide);
            m_InputSlide->setRange(m_minValue, m_maxValue);
            m_InputSlide->setPageStep(step);
            m_InputSlide->setTickInterval(step);
        }
        const DisplayUnits& units = GetChannelUnits();
        m_MinVal->setText(AnsiToUnicode(units.Raw16ToText(m_minValue, false)));
        m_MaxVal->setText(AnsiToUnicode(units.Raw16ToText(m_maxValue, false)));
        // A caption already present is kept. Otherwise the units follow the default caption in
        // brackets, or are left out when they have no abbreviation.
        if (GetCaption().empty()) {
            const std::string& abbreviation = units.GetAbbreviation();
            SetCaption(abbreviation.empty() ? GetDefaultCaption() : GetDefaultCaption() + " (" + abbreviation + ")");
        }
    }
    if (m_positionPending) {
        m_positionPending = false;
        // Blocked so that placing the value does not send it; the pass does that once, at its end.
        const QSignalBlocker quiet(m_InputSlide);
        m_InputSlide->setValue(Mirrored(GetInputValue()));
        ShowCurrentValue();
    }
    GeometryValid = true;
    m_InputSlide->setEnabled(HasValidValue());
    for (QWidget* control : {static_cast<QWidget*>(m_InputSlide), static_cast<QWidget*>(m_MinVal),
                             static_cast<QWidget*>(m_CurrVal), static_cast<QWidget*>(m_MaxVal)})
        control->show();
    m_InputSlide->update();
    // Runs whether or not a value was pending, and reads the slider back, so a stored value
    // outside the range becomes the nearer end here.
    SendInputValue();
}

void TSimulateGaugeBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The event's position and the label's geometry are both in the gauge's coordinates, so they
    // compare directly.
    if (m_CurrVal->geometry().contains(event->position().toPoint())) {
        EnterValueClick();
        return;
    }
    TSimulateGauge::mouseDoubleClickEvent(event);
}

const CStreamClass& TSimulateGaugeBar::StreamClass() const
{
    // Built once, on the first call, and shared by the gauges of this class, so the rows reach a
    // gauge through their argument and must not capture one.
    static const CStreamClass streamClass = [] {
        using Self = TSimulateGaugeBar;
        const CPropertyValue zero = CPropertyValue::Of(0);
        std::vector<CStreamProperty> rows = SimulateStreamRows();
        CStreamProperty orientation = IntegerProperty<Self>(
                                          "Orientation", [](const Self& g) { return std::int64_t{g.GetOrientation()}; },
                                          [](Self& g, std::int64_t v) {
                                              g.SetOrientation(static_cast<TTrackBarOrientation>(v));
                                          },
                                          EStreamType::Enumeration)
                                          .WithDefault(zero);
        orientation.Names = kOrientations;
        rows.push_back(orientation);
        // The limits are those of int16_t, so a value within them passes the cast unchanged.
        rows.push_back(IntegerProperty<Self>(
                           "MinValue", [](const Self& g) { return std::int64_t{g.GetMinValue()}; },
                           [](Self& g, std::int64_t v) { g.SetMinValue(static_cast<std::int16_t>(v)); })
                           .WithDefault(zero)
                           .Range(-32768, 32767));
        rows.push_back(IntegerProperty<Self>(
                           "MaxValue", [](const Self& g) { return std::int64_t{g.GetMaxValue()}; },
                           [](Self& g, std::int64_t v) { g.SetMaxValue(static_cast<std::int16_t>(v)); })
                           .WithDefault(zero)
                           .Range(-32768, 32767));
        // The initial clGreen repeats the initialiser of m_currentValueColor in the header; the
        // two have to change together.
        rows.push_back(IntegerProperty<Self>(
                           "CurrentValueColor", [](const Self& g) { return std::int64_t{g.GetCurrentValueColor()}; },
                           [](Self& g, std::int64_t v) { g.SetCurrentValueColor(static_cast<TColor>(v)); },
                           EStreamType::Colour)
                           .WithDefault(zero)
                           .WithInitial(CPropertyValue::Of(clGreen)));
        return GaugeBaseStreamClass().Derived("TSimulateGaugeBar", kTagSimulateGaugeBar, std::move(rows));
    }();
    return streamClass;
}
