/*
 * Draws a steering wheel turned by the channel's value. CalculateGeometry works out the boxes,
 * radii and an upright outline of the spokes; UpdateWheelPolygon turns that outline by the current
 * value into m_wheel, which DrawGauge merely paints. Whatever alters the value, the maximum or the
 * geometry must therefore lead to UpdateWheelPolygon before the next paint, or the wheel shows an
 * old angle.
 */
#include "telemetry/gauges/steering_wheel.h"

#include "foundation/affine_transform.h"
#include "foundation/canvas_helpers.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/form_steering_wheel_options.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/gauge_value_text.h"
#include "telemetry/gauges/stream_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

[[maybe_unused]] const bool kRegistered =
    RegisterGaugeKind(kTagSteeringWheel, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
        return std::make_unique<TSteeringWheel>(owner, slotIds);
    });

} // namespace

TSteeringWheel::TSteeringWheel(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TCaptionedGauge(owner, slotIds)
{
    SetMinimumSize(80, 80);
}

void TSteeringWheel::SetGraphBackColor(TColor colour)
{
    ChangeProperty(m_graphBackColor, colour, false);
}

void TSteeringWheel::SetWheelColor(TColor colour)
{
    ChangeProperty(m_wheelColor, colour, false);
}

void TSteeringWheel::SetMaxValue(std::int16_t value)
{
    // Passes true where the colours pass false: m_wheel was turned with the old maximum, and this
    // setter does not rebuild it itself.
    ChangeProperty(m_maxValue, value, true);
}

void TSteeringWheel::SetShowCurrentValue(bool show)
{
    // The value shares the caption's line, so without a caption this setting decides whether the
    // graph must leave room for that line.
    ChangeProperty(m_showCurrentValue, show, true);
}

void TSteeringWheel::SetValue(std::uint32_t, std::int32_t value, std::int32_t)
{
    if (value == m_value)
        return;
    m_value = value;
    // Uses the geometry of the last layout, since a new value moves only the spokes.
    UpdateWheelPolygon();
    SetRefreshPendingFlag(true);
}

void TSteeringWheel::ChannelChanged()
{
    TCaptionedGauge::ChannelChanged();
    UpdateWheelPolygon();
}

std::string TSteeringWheel::GetCaptionText() const
{
    // The name is a fixed-size field, so its size goes along to bound the reading. A channel that
    // was not found gets a text made from its id.
    if (GetChannelFound())
        return FixedFieldText(GetChannelInfo().Name, CHANNEL_LIST_ENTRY::kNameSize);
    return ChannelCaptionText(GetChannelId());
}

// With a text height of 16, a 200 x 200 face and the caption line in use, the graph starts at 5 +
// 16 + 8 = 29 and is 180 x 161. The centre is (100, 109), R1 is 80 - 10 = 70, R2 is 63 and A is 6.
// Without the line the graph starts at 10.
TSteeringWheel::Geometry TSteeringWheel::CalculateLayout(int textHeight, int width, int height, bool captionLineUsed)
{
    Geometry g;
    const int h = textHeight;
    g.TextHeight = h;
    g.CaptionBox = QRect(5, 5, width - 10, h);
    int top = 10;
    if (captionLineUsed)
        top = 5 + h + h / 2;
    g.Graph = QRect(10, top, width - 20, height - 10 - top);
    const int w = g.Graph.width();
    const int gh = g.Graph.height();
    g.CentreX = g.Graph.left() + w / 2;
    g.CentreY = g.Graph.top() + gh / 2;
    g.R1 = std::min(w, gh) / 2 - 10;
    g.R2 = g.R1 * 9 / 10;
    g.A = g.R2 / 10;
    const int a = g.A;
    const int r = g.R2;
    // Points relative to the centre with y downwards, in order round the outline: spokes to the
    // bottom, right and left, meeting in a hub that reaches 2 * a each way. The top has no spoke.
    g.Template = {{-a, r}, {a, r}, {2 * a, 2 * a}, {r, a}, {r, -a}, {2 * a, -2 * a}, {-2 * a, -2 * a}, {-r, -a}, {-r, a}, {-2 * a, 2 * a}};
    return g;
}

double TSteeringWheel::WheelAngle(std::int32_t value, std::int16_t maxValue)
{
    // A maximum of 0 comes only from a hand-made layout: the wheel stays upright.
    if (maxValue == 0)
        return 0.0;
    // Widened before abs, so that -32768 has a positive counterpart. The absolute value also keeps
    // the clamp's lower bound below its upper one when the maximum is negative.
    const std::int32_t limit = std::abs(static_cast<std::int32_t>(maxValue));
    const std::int32_t held = std::clamp(value, -limit, limit);
    // The full maximum is a quarter turn: with 100, a value of 50 gives 45 degrees and 250 is held
    // at 90. The signed maximum divides, so a negative one reverses the direction.
    return held * (std::numbers::pi / 2) / maxValue;
}

std::vector<QPoint> TSteeringWheel::TurnedWheel(const Geometry& geometry, std::int32_t value, std::int16_t maxValue)
{
    const double theta = WheelAngle(value, maxValue);
    CAffineTransform turn;
    turn.SetIdentity();
    // Rotates about the origin, then shifts to the centre. As y runs downwards, a positive angle
    // turns clockwise on screen: at a quarter turn round (100, 109) the point (0, 63) lands on
    // (37, 109), so the bottom spoke points left.
    turn.At(0, 0) = std::cos(theta);
    turn.At(0, 1) = -std::sin(theta);
    turn.At(0, 2) = geometry.CentreX;
    turn.At(1, 0) = std::sin(theta);
    turn.At(1, 1) = std::cos(theta);
    turn.At(1, 2) = geometry.CentreY;
    std::vector<QPoint> turned;
    turned.reserve(geometry.Template.size());
    for (const QPoint& point : geometry.Template) {
        double x = point.x();
        double y = point.y();
        turn.TransformPoint(x, y);
        turned.emplace_back(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)));
    }
    return turned;
}

void TSteeringWheel::UpdateWheelPolygon()
{
    m_wheel = TurnedWheel(m_geometry, m_value, m_maxValue);
}

void TSteeringWheel::CalculateGeometry(TGaugeCanvas& canvas)
{
    m_geometry = CalculateLayout(GetTextHeight(canvas.Painter()), width(), height(),
                                 !GetCaption().empty() || m_showCurrentValue);
    // Has to follow the new geometry, because m_wheel holds finished positions that include the
    // old centre and size.
    UpdateWheelPolygon();
}

void TSteeringWheel::DrawGauge(TGaugeCanvas& canvas)
{
    const Geometry& g = m_geometry;
    const QColor fontColour = canvas.FontColor();
    QRect caption = g.CaptionBox;
    constexpr std::int32_t kLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (m_showCurrentValue) {
        const QString value = AnsiToUnicode(GaugeRaw32Text(GetChannelUnits(), m_value, true));
        canvas.DrawText(caption, value, kLine | DT_RIGHT);
        // The value is placed first because its width decides what the caption may use. In a
        // caption box ending at 194, a value 30 wide and an average character of 6 move the
        // caption's right edge to 158.
        caption.setRight(caption.right() - canvas.TextWidth(value) - GetAveCharWidth(canvas.Painter()));
    }
    if (!GetCaption().empty())
        canvas.DrawText(caption, AnsiToUnicode(GetCaption()), kLine | DT_LEFT | DT_END_ELLIPSIS);

    canvas.SetBrush(ColorToQColor(m_graphBackColor));
    canvas.SetPen(fontColour);
    canvas.Rectangle(g.Graph);

    const QColor wheel = ColorToQColor(m_wheelColor);
    const int cx = g.CentreX;
    const int cy = g.CentreY;
    canvas.SetPen(wheel);
    canvas.SetBrush(wheel);
    // The rim is a full disc in the wheel's colour with a smaller disc in the background colour on
    // top. The spokes must come last, or the inner disc would cover them.
    canvas.Ellipse(QRect(cx - g.R1, cy - g.R1, 2 * g.R1, 2 * g.R1));
    canvas.SetBrush(ColorToQColor(m_graphBackColor));
    canvas.Ellipse(QRect(cx - g.R2, cy - g.R2, 2 * g.R2, 2 * g.R2));
    canvas.SetBrush(wheel);
    canvas.Polygon(m_wheel);
    // Puts back the font colour, so the wheel's colour does not stay in the canvas's pen.
    canvas.SetPen(fontColour);
}

bool TSteeringWheel::ShowOptions()
{
    // A wheel without a channel takes the usual steering channel, which stays
    // even when the dialog is cancelled.
    if (GetChannelId() <= 0)
        SetChannelId(kDefaultSteeringChannel);
    TFormSteeringWheelOptions dialog(this, GetChannelList(), nullptr);
    return dialog.Run();
}

const CStreamClass& TSteeringWheel::StreamClass() const
{
    using Self = TSteeringWheel;
    static const CStreamClass streamClass = [] {
        std::vector<CStreamProperty> rows;
        rows.push_back(ColourRow<Self>("GraphBackColor", &Self::GetGraphBackColor, &Self::SetGraphBackColor, clWhite));
        rows.push_back(ShortRow<Self>("MaxValue", &Self::GetMaxValue, &Self::SetMaxValue)
                           .WithInitial(CPropertyValue::Of(100)));
        rows.push_back(ColourRow<Self>("WheelColor", &Self::GetWheelColor, &Self::SetWheelColor, clBlack));
        rows.push_back(BooleanProperty<Self>(
                           "ShowCurrentValue", [](const Self& g) { return g.GetShowCurrentValue(); },
                           [](Self& g, bool v) { g.SetShowCurrentValue(v); })
                           .WithDefault(CPropertyValue::Of(1)));
        // The caption's rows follow the wheel's own four, and Derived gets them in that order.
        for (CStreamProperty& row : CaptionStreamProperties())
            rows.push_back(std::move(row));
        return GaugeBaseStreamClass().Derived("TSteeringWheel", kTagSteeringWheel, std::move(rows));
    }();
    return streamClass;
}
