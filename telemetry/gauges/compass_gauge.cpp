/*
 * Converts a heading channel's raw value into a needle angle and draws it over a rose of ticks and
 * direction names. Layout and painting are separate: CalculateGeometry stores the face, ticks and
 * names in m_geometry, and DrawGauge paints from that copy, so the geometry has to be current
 * before drawing. The setters go through SettingChanged, which tells whether the stored layout is
 * still valid. The same getters and setters serve the stream class, which describes the settings
 * as named properties with defaults.
 */
#include "telemetry/gauges/compass_gauge.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/form_compass_options.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/gauge_value_text.h"
#include "telemetry/gauges/stream_rows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Clockwise from north in steps of 22.5 degrees: index 4 is E at 90 degrees, index 15 is NNW at
// 337.5.
constexpr const char* kDirections[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                       "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
// These and the label names below stand in the order of their enum values, 0 to 3; a new value
// needs its name at the same position.
constexpr const char* kPointNames[] = {"CM_NO_POINTS", "CM_4THS", "CM_8THS", "CM_16THS"};
constexpr const char* kLabelNames[] = {"CL_NO_LABELS", "CL_4THS", "CL_8THS", "CL_16THS"};

// Registration is a side effect of initializing this constant at program start. Nothing reads the
// constant itself, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = RegisterGaugeKind(
    kTagCompass, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) { return std::make_unique<TCompass>(owner, slotIds); });

} // namespace

TCompass::TCompass(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TCaptionedGauge(owner, slotIds)
{
    SetMinimumSize(120, 120);
}

// Marks the gauge as modified and asks for a repaint. Only settings that move or add something
// pass true; a colour leaves the stored positions valid, so no new layout is needed.
void TCompass::SettingChanged(bool geometry)
{
    Modified = true;
    if (geometry)
        GeometryValid = false;
    update();
}

void TCompass::SetIndicatorColor(TColor colour)
{
    // Setting the same value again must not mark the gauge as modified; the other setters keep the
    // same rule.
    if (colour == m_indicatorColor)
        return;
    m_indicatorColor = colour;
    SettingChanged(false);
}

void TCompass::SetGraphBackColor(TColor colour)
{
    if (colour == m_graphBackColor)
        return;
    m_graphBackColor = colour;
    SettingChanged(false);
}

void TCompass::SetPointColor(TColor colour)
{
    if (colour == m_pointColor)
        return;
    m_pointColor = colour;
    SettingChanged(false);
}

void TCompass::SetPointOptions(eCOMPASS_POINTS options)
{
    if (options == m_pointOptions)
        return;
    m_pointOptions = options;
    // Ticks are stored in the geometry, and so are the names, so a new choice needs a new layout
    // and not just a repaint.
    SettingChanged(true);
}

void TCompass::SetLabelOptions(eCOMPASS_LABELS options)
{
    if (options == m_labelOptions)
        return;
    m_labelOptions = options;
    SettingChanged(true);
}

void TCompass::SetShowCurrentValue(bool show)
{
    if (show == m_showCurrentValue)
        return;
    m_showCurrentValue = show;
    // The value alone is enough to reserve the caption line, so switching it can move the face.
    SettingChanged(true);
}

std::string TCompass::GetCaptionText() const
{
    const ChannelList* channels = GetMasterChannelList();
    CHANNEL_LIST_ENTRY entry;
    if (channels != nullptr && channels->TryGetChannel(GetChannelId(), entry))
        return FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize);
    // Reached when there is no master list or the list lacks the channel, so the caption shows the
    // number that could not be resolved.
    return "Channel " + std::to_string(GetChannelId()) + " not found";
}

// Serves points and labels alike, because both enums use the same numbers. Option 1 takes
// directions 0, 4, 8 and 12, option 2 the even ones, option 3 all sixteen; 0 and unknown values
// take none.
bool TCompass::Includes(std::int32_t option, int direction)
{
    switch (option) {
    case 1: return direction % 4 == 0;
    case 2: return direction % 2 == 0;
    case 3: return true;
    default: return false;
    }
}

double TCompass::HeadingDegrees() const
{
    // Without a found channel there is no exponent, and the raw value counts as whole degrees.
    // With exponent -1 a raw 1234 becomes 123.4.
    double degrees = m_value;
    if (GetChannelFound()) {
        const int exponent = GetChannelInfo().DecimalExponent;
        // Divided for negative exponents, so that tenths come out exact.
        degrees = exponent < 0 ? m_value / std::pow(10.0, -exponent) : m_value * std::pow(10.0, exponent);
    }
    // Limited, not wrapped: 370 becomes 360 and -10 becomes 0.
    return std::clamp(degrees, 0.0, 360.0);
}

// Compass degrees run clockwise from north, drawing angles counterclockwise from the right. So
// north (0) becomes 90 degrees, east (90) becomes 0 and south (180) becomes -90, then converted to
// radians.
double TCompass::HeadingAngle() const
{
    return (90.0 - HeadingDegrees()) * kDegree;
}

TCompass::Geometry TCompass::CalculateLayout(const TTextMeasure& measure, int width, int height) const
{
    Geometry g;
    const int th = measure.Height;
    // Fills only the round-face base of the geometry; ticks and names are appended below from its
    // centre and radius.
    static_cast<TRoundFace&>(g) = LayOutRoundFace(th, width, height, !GetCaption().empty() || m_showCurrentValue, 35);
    const int cx = g.CentreX;
    const int cy = g.CentreY;
    const int r = g.Radius;
    for (int i = 0; i < 16; ++i) {
        const bool tick = Includes(m_pointOptions, i);
        const bool name = Includes(m_labelOptions, i);
        if (!tick && !name)
            continue;
        const double a = (90.0 - i * 22.5) * kDegree;
        if (tick) {
            // The four main directions get the longest ticks, the four between them medium ones
            // and the remaining eight the shortest.
            const int length = i % 4 == 0 ? 9 : (i % 2 == 0 ? 6 : 3);
            const QPoint from = PolarPoint(cx, cy, r, a);
            const QPoint to = PolarPoint(cx, cy, r + length, a);
            g.Ticks.push_back({from.x(), from.y(), to.x(), to.y()});
        }
        if (name) {
            PlacedText placed;
            placed.Text = kDirections[i];
            // Half the text width, which centres the name on its direction.
            const int hw = (measure.WidthOf(placed.Text) + measure.Overhang) / 2;
            // Names are centred 20 pixels outside the circle, beyond the longest tick of 9. The
            // sine is subtracted in the next line because screen y grows downward.
            placed.X = static_cast<int>(std::trunc(cx + (r + 20) * std::cos(a) - hw));
            placed.Y = static_cast<int>(std::trunc(cy - (r + 20) * std::sin(a) - th / 2));
            g.Names.push_back(placed);
        }
    }
    return g;
}

void TCompass::CalculateGeometry(TGaugeCanvas& canvas)
{
    m_geometry = CalculateLayout(MeasureOf(canvas.Painter()), width(), height());
}

void TCompass::DrawGauge(TGaugeCanvas& canvas)
{
    const Geometry& g = m_geometry;
    const QColor fontColour = canvas.FontColor();
    const TTextMeasure measure = MeasureOf(canvas.Painter());
    QRect caption = g.CaptionBox;
    constexpr std::int32_t kLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (m_showCurrentValue) {
        // The value is drawn first, at the right. The caption box then shrinks by its width and
        // about one character, so a long caption ends in an ellipsis instead of running into the
        // value.
        const QString value = AnsiToUnicode(GaugeRaw32Text(GetChannelUnits(), m_value, true));
        canvas.DrawText(caption, value, kLine | DT_RIGHT);
        caption.setRight(caption.right() - canvas.TextWidth(value) - measure.AveCharWidth - measure.Overhang);
    }
    if (!GetCaption().empty())
        canvas.DrawText(caption, AnsiToUnicode(GetCaption()), kLine | DT_LEFT | DT_END_ELLIPSIS);

    // The face comes first, since its fill would cover anything drawn earlier.
    canvas.SetBrush(ColorToQColor(m_graphBackColor));
    canvas.SetPen(fontColour);
    canvas.Rectangle(g.Face);

    const int cx = g.CentreX;
    const int cy = g.CentreY;
    const int r = g.Radius;
    canvas.SetPen(ColorToQColor(m_pointColor));
    for (const LineSegment& tick : g.Ticks)
        canvas.LineExcludingEnd(QPoint(tick.X1, tick.Y1), QPoint(tick.X2, tick.Y2));
    canvas.Ellipse(QRect(cx - r, cy - r, 2 * r, 2 * r));
    canvas.SetFontColor(ColorToQColor(m_pointColor));
    canvas.SetTransparent(true);
    for (const PlacedText& name : g.Names)
        canvas.TextOut(QPoint(name.X, name.Y), AnsiToUnicode(name.Text));
    // Transparency and font colour were changed for the names only and go back to their former
    // state here.
    canvas.SetTransparent(false);
    canvas.SetFontColor(fontColour);

    // Drawn last so that the needle lies over the rose.
    DrawNeedle(canvas, cx, cy, r, HeadingAngle(), ColorToQColor(m_indicatorColor));
    canvas.SetPen(fontColour);
}

bool TCompass::ShowOptions()
{
    // A compass without a channel takes the usual heading channel, which
    // stays even when the dialog is cancelled.
    if (GetChannelId() <= 0)
        SetChannelId(kDefaultHeadingChannel);
    TFormCompassOptions dialog(this, GetChannelList(), nullptr);
    return dialog.Run();
}

const CStreamClass& TCompass::StreamClass() const
{
    using Self = TCompass;
    // Built once, on the first call, and shared by all compasses; the rows therefore use member
    // functions and hold no instance.
    static const CStreamClass streamClass = [] {
        std::vector<CStreamProperty> rows;
        // The defaults in these rows equal the initial values of the members in the class; a
        // change to one needs the same change to the other.
        rows.push_back(ColourRow<Self>("IndicatorColor", &Self::GetIndicatorColor, &Self::SetIndicatorColor, clRed));
        rows.push_back(ColourRow<Self>("GraphBackColor", &Self::GetGraphBackColor, &Self::SetGraphBackColor, clWhite));
        rows.push_back(ColourRow<Self>("PointColor", &Self::GetPointColor, &Self::SetPointColor, clBlack));
        rows.push_back(
            EnumRow<Self>("PointOptions", &Self::GetPointOptions, &Self::SetPointOptions, kPointNames, CM_8THS));
        rows.push_back(
            EnumRow<Self>("LabelOptions", &Self::GetLabelOptions, &Self::SetLabelOptions, kLabelNames, CL_4THS));
        rows.push_back(BooleanProperty<Self>(
                           "ShowCurrentValue", [](const Self& g) { return g.GetShowCurrentValue(); },
                           [](Self& g, bool v) { g.SetShowCurrentValue(v); })
                           .WithDefault(CPropertyValue::Of(1)));
        for (CStreamProperty& row : CaptionStreamProperties())
            rows.push_back(std::move(row));
        return GaugeBaseStreamClass().Derived("TCompass", kTagCompass, std::move(rows));
    }();
    return streamClass;
}
