/*
 * Lays out, paints and streams two round dial gauges, the second extending the first with coloured
 * zones on the dial. CalculateGeometry turns the settings, the font measures and the widget size
 * into pixel positions kept in m_geometry, and in m_zones for TDialGauge2. DrawGauge then paints
 * from those stored positions and the current value, so geometry has to be calculated before
 * painting. Setters ignore an unchanged value and otherwise call SettingChanged, with true for
 * settings the geometry is built from and false for colours that only painting reads. AssignGauge
 * copies one dial into another through these setters, and StreamClass lists the same settings as
 * stream properties.
 */
#include "telemetry/gauges/dial_gauge.h"

#include "platform/ansi_text.h"
#include "telemetry/gauges/form_dial_gauge_options.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_markers.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/gauge_value_text.h"
#include "telemetry/gauges/stream_rows.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Angles are counterclockwise from the right, so the scale starts at the lower left and falls
// through 90 degrees (the top) to the lower right. That is a sweep of 270 degrees, with the open
// quarter at the bottom, where the readout goes.
constexpr double kStartAngle = 225.0 * kDegree;
constexpr double kEndAngle = -45.0 * kDegree;
constexpr double kOvershoot = 5.0 * kDegree;
constexpr double kReadoutAngle = 270.0 * kDegree;

constexpr const char* kIndicatorStyles[] = {"IS_POINTER", "IS_BAR", "IS_BARFIXEDCOLOR"};
constexpr const char* kMarkerStyles[] = {"MARKER_LINE", "MARKER_PIE", "MARKER_BAR"};

// Runs during static initialization. The && chain goes left to right and stops at the first call
// that returns false, so the upgrade is registered only after both kinds it names.
[[maybe_unused]] const bool kRegistered =
    RegisterGaugeKind(kTagDialGauge1, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
        return std::make_unique<TDialGauge1>(owner, slotIds);
    })
    && RegisterGaugeKind(
        kTagDialGauge2,
        [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) { return std::make_unique<TDialGauge2>(owner, slotIds); },
        [](TTelemetryGauge& gauge) {
            // The cast is unchecked and relies on this function being given gauges of the kind it
            // is registered with. Its two settings differ from what the constructor leaves, which
            // is clRed and MARKER_LINE.
            auto& dial = static_cast<TDialGauge2&>(gauge);
            dial.SetLineColor(clBlue);
            dial.SetMarkerStyle(TDialGauge2::MARKER_BAR);
        })
    && RegisterGaugeUpgrade(kTagDialGauge1, UpgradeByAssign(kTagDialGauge2));

QRect Box(int left, int top, int right, int bottom)
{
    // QRect takes a width and a height, so right and bottom are exclusive here: Box(0, 0, 10, 10)
    // covers pixels 0 to 9.
    return QRect(left, top, right - left, bottom - top);
}

// Scale numbers that a small dial would draw over one another: the first
// and the last, face to face across the gap at the bottom, move apart
// sideways until they clear each other; then a number between them that
// would touch one already kept is left out.
void SeparateLabels(std::vector<PlacedText>& labels, const TTextMeasure& measure)
{
    constexpr int kGap = 2;
    if (labels.size() < 2)
        return;
    std::vector<QRect> boxes;
    for (const PlacedText& label : labels)
        boxes.emplace_back(label.X, label.Y, measure.WidthOf(label.Text) + measure.Overhang, measure.Height);
    // References into boxes, so moving them also moves the stored boxes; the vector must not grow
    // while they are in use.
    QRect& first = boxes.front();
    QRect& last = boxes.back();
    // QRect::right() is the last pixel inside the box, hence the + 1. With the first box ending at
    // pixel 69 and the last starting at 65, overlap is 70 + 2 - 65 = 7.
    const int overlap = first.right() + 1 + kGap - last.left();
    if (overlap > 0 && first.intersects(last.adjusted(-kGap, 0, 0, 0))) {
        // The halves are rounded so that together they make up the whole overlap: for 7 the first
        // moves 4 left and the last 3 right, for 6 each moves 3.
        first.translate(-(overlap + 1) / 2, 0);
        last.translate(overlap / 2, 0);
        labels.front().X = first.left();
        labels.back().X = last.left();
    }
    // Taken after the shift, so the numbers between are tested against the final places of the two
    // ends. The ends themselves are kept in any case.
    std::vector<QRect> kept = {first, last};
    std::vector<PlacedText> shown = {labels.front()};
    // Goes in scale order, so of two neighbours that collide the lower value stays. The last label
    // is appended after the loop, which keeps the result in scale order too.
    for (std::size_t i = 1; i + 1 < labels.size(); ++i) {
        const QRect grown = boxes[i].adjusted(-kGap, -kGap, kGap, kGap);
        if (std::none_of(kept.begin(), kept.end(), [&](const QRect& box) { return box.intersects(grown); })) {
            kept.push_back(boxes[i]);
            shown.push_back(labels[i]);
        }
    }
    shown.push_back(labels.back());
    labels = std::move(shown);
}

} // namespace

TDialGauge1::TDialGauge1(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TRangedGauge(owner, slotIds, 1000)
{
    ResetSettings();
    SetMinimumSize(120, 120);
}

// Writes the fields directly, without the setters and their SettingChanged calls. The colours,
// tick counts and indicator style repeat the values in OwnStreamRows, so a default changed here
// has to change there as well.
void TDialGauge1::ResetSettings()
{
    ResetRange();
    m_lineColor = clRed;
    m_graphBackColor = clWhite;
    m_tickColor = clBlack;
    m_majorTicks = 5;
    m_minorTicks = 4;
    m_indicatorStyle = IS_POINTER;
}

void TDialGauge1::SetLineColor(TColor colour)
{
    if (colour == m_lineColor)
        return;
    m_lineColor = colour;
    SettingChanged(false);
}

void TDialGauge1::SetGraphBackColor(TColor colour)
{
    if (colour == m_graphBackColor)
        return;
    m_graphBackColor = colour;
    SettingChanged(false);
}

void TDialGauge1::SetTickColor(TColor colour)
{
    if (colour == m_tickColor)
        return;
    m_tickColor = colour;
    SettingChanged(false);
}

void TDialGauge1::SetMajorTicks(std::int32_t count)
{
    if (count == m_majorTicks)
        return;
    m_majorTicks = count;
    SettingChanged(true);
}

void TDialGauge1::SetMinorTicks(std::int32_t count)
{
    if (count == m_minorTicks)
        return;
    m_minorTicks = count;
    SettingChanged(true);
}

void TDialGauge1::SetIndicatorStyle(eINDICATOR_STYLE style)
{
    if (style == m_indicatorStyle)
        return;
    m_indicatorStyle = style;
    SettingChanged(true);
}

// Maps a raw value linearly onto the sweep, larger values to smaller angles. On a 0 to 1000 scale,
// 500 gives 225 - 135 = 90 degrees, straight up, while 1100 would give -72 and is held at -50, 5
// degrees past the end.
double TDialGauge1::AngleOf(double value) const
{
    // Subtracted as doubles, so a very wide range cannot overflow 32 bits. An empty or reversed
    // range yields the start angle instead of a division by zero.
    const double range = static_cast<double>(GetMaxValue()) - GetMinValue();
    if (range <= 0)
        return kStartAngle;
    const double angle = kStartAngle - (kStartAngle - kEndAngle) * (value - GetMinValue()) / range;
    return std::clamp(angle, kEndAngle - kOvershoot, kStartAngle + kOvershoot);
}

QPoint TDialGauge1::PointAt(int centreX, int centreY, double radius, double angle)
{
    return PolarPoint(centreX, centreY, radius, angle);
}

TDialGauge1::Geometry TDialGauge1::CalculateLayout(const TTextMeasure& measure, int width, int height) const
{
    Geometry g;
    const int th = measure.Height;
    // The bar styles leave room outside the ticks for the band.
    static_cast<TRoundFace&>(g) = LayOutRoundFace(th, width, height, !GetCaption().empty(), IsBarStyle() ? 32 : 20);
    const int r = g.Radius;
    const int cx = g.CentreX;
    const int cy = g.CentreY;
    // Ticks end at r + 15 and the band of the bar styles lies between r + 15 and r + 26.
    // DrawGauge, CalculateZones and TDialGauge2::DrawMarkers repeat these offsets, so they must
    // change together.
    const int tickRadius = r + 15;
    const int outerRadius = r + 26;
    g.ValueText = QPoint(static_cast<int>(std::trunc(cx + r * std::cos(kReadoutAngle))),
                         g.Face.top() + g.Face.height() - th - 5);

    const std::int32_t min = GetMinValue();
    const std::int32_t max = GetMaxValue();
    int major = m_majorTicks;
    int minor = m_minorTicks;
    // A range of one to three raw steps gets one major tick for each raw value and no minor ticks,
    // whatever the settings say: 10 to 12 gives the three ticks 10, 11 and 12.
    if (max - min < 4 && max > min) {
        major = max - min + 1;
        minor = 0;
    }
    // A range or tick count that the dialog never gives has no scale.
    g.HasScale = max > min && major >= 2;
    // The face, caption box and readout position are already set, so a dial without a scale still
    // shows its frame and value.
    if (!g.HasScale)
        return g;
    // A layout's tick counts are kept to what can be drawn: at most 100
    // major ticks and no more than raw steps, at most 100 minor ticks
    // between two.
    major = static_cast<int>(std::min<std::int64_t>({major, std::int64_t{max} - min + 1, 100}));
    minor = std::clamp(minor, 0, 100);

    double previous = min;
    for (int i = 0; i < major; ++i) {
        // The tick value is rounded to a whole raw value first and the angle is taken from the
        // rounded one, so a tick stands exactly where its number says. Five ticks on 0 to 10 fall
        // at 0, 3, 5, 8 and 10.
        const auto v = static_cast<std::int16_t>(
            std::trunc(static_cast<double>(i) * (max - min) / (major - 1) + min + 0.5));
        const double a = AngleOf(v);
        // In the bar styles the first and last ticks run on to the outer radius and so close the
        // two ends of the band.
        const bool closesBand = IsBarStyle() && (i == 0 || i == major - 1);
        g.Ticks.push_back({PointAt(cx, cy, r + 5, a).x(), PointAt(cx, cy, r + 5, a).y(),
                           PointAt(cx, cy, closesBand ? outerRadius : tickRadius, a).x(),
                           PointAt(cx, cy, closesBand ? outerRadius : tickRadius, a).y()});
        PlacedText label;
        label.Text = GaugeRaw16Text(GetChannelUnits(), v, false);
        const int w = measure.WidthOf(label.Text) + measure.Overhang;
        // The label's centre is pulled in from radius r by half its own size, so the text stays
        // inside the circle. At angle 0 with r = 50 and a width of 30 the centre lies 35 from the
        // middle and the right edge reaches 50.
        const int lx = static_cast<int>(std::trunc(cx + (r - w / 2) * std::cos(a)));
        const int ly = static_cast<int>(std::trunc(cy - (r - th / 2) * std::sin(a)));
        label.X = lx - w / 2;
        label.Y = ly - th / 2;
        g.Labels.push_back(label);
        // Minor ticks fill the gap back to the previous major tick, so the first major tick has
        // none.
        if (i >= 1) {
            for (int j = 1; j <= minor; ++j) {
                // Divides the span between the two rounded major values, so spacing follows the
                // ticks as drawn: from 0 to 250 with 4 minor ticks they fall at 50, 100, 150 and
                // 200.
                const double mv = previous + j * (v - previous) / (minor + 1);
                // Only an odd count has a middle tick, such as the third of five.
                const bool middle = (minor % 2 == 1) && j == (minor + 1) / 2;
                // These ticks run inward from r + 15 to r + length, so a smaller number makes a
                // longer tick: in the bar styles the middle one spans 6 and the others 4.
                const int length = IsBarStyle() ? (middle ? 9 : 11) : (middle ? 13 : 10);
                const double ma = AngleOf(mv);
                const QPoint from = PointAt(cx, cy, tickRadius, ma);
                const QPoint to = PointAt(cx, cy, r + length, ma);
                g.Ticks.push_back({from.x(), from.y(), to.x(), to.y()});
            }
        }
        previous = v;
    }
    // Needs the complete list, since the last label takes part from the start. Only numbers are
    // dropped; their ticks stay.
    SeparateLabels(g.Labels, measure);
    if (IsBarStyle()) {
        g.OuterMax = PointAt(cx, cy, outerRadius, AngleOf(max));
        g.InnerMax = PointAt(cx, cy, tickRadius, AngleOf(max));
        g.OuterMin = PointAt(cx, cy, outerRadius, AngleOf(min));
        g.InnerMin = PointAt(cx, cy, tickRadius, AngleOf(min));
    }
    for (int marker = 0; marker < 2; ++marker) {
        const std::int32_t point = m_markers.Point(marker);
        // A hidden marker, or one off the scale, gets no line here; the drawing methods skip a
        // line whose two ends coincide.
        if (!m_markers.Shown(marker) || point < min || point > max)
            continue;
        const double a = AngleOf(point);
        // With a pointer the marker is a line from the centre to r. In the bar styles it crosses
        // the band from r + 16 to r + 25, one short of the arcs on either side.
        const QPoint from = IsBarStyle() ? PointAt(cx, cy, tickRadius + 1, a) : QPoint(cx, cy);
        const QPoint to = PointAt(cx, cy, IsBarStyle() ? outerRadius - 1 : r, a);
        g.MarkerLines[static_cast<std::size_t>(marker)] = {from.x(), from.y(), to.x(), to.y()};
    }
    return g;
}

void TDialGauge1::CalculateGeometry(TGaugeCanvas& canvas)
{
    // Measures with the canvas's own font, since label places and the radius depend on text size;
    // a font change needs a new calculation.
    m_geometry = CalculateLayout(MeasureOf(canvas.Painter()), width(), height());
    update();
}

QString TDialGauge1::ValueText() const
{
    return AnsiToUnicode(GaugeRaw32Text(GetChannelUnits(), m_value, GetCaption().empty()));
}

TColor TDialGauge1::BandColour() const
{
    // Only IS_BAR lets the markers decide the colour from the value; the fixed-colour bar keeps
    // the line colour. DrawGauge uses the result for the readout as well as the band.
    if (m_indicatorStyle != IS_BAR)
        return m_lineColor;
    return m_markers.PassedColour(GetMinValue(), m_value, m_lineColor);
}

QRegion TDialGauge1::Ring(int inner, int outer) const
{
    const int cx = m_geometry.CentreX;
    const int cy = m_geometry.CentreY;
    // The + 1 makes each disc 2r + 1 pixels wide, reaching from cx - r to cx + r, so that it is
    // centred on the pixel cx.
    auto disc = [&](int r) { return EllipticRegion(Box(cx - r, cy - r, cx + r + 1, cy + r + 1)); };
    return disc(outer).subtracted(disc(inner));
}

void TDialGauge1::DrawCaption(TGaugeCanvas& canvas)
{
    if (!GetCaption().empty())
        canvas.DrawText(m_geometry.CaptionBox, AnsiToUnicode(GetCaption()),
                        DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void TDialGauge1::DrawTicks(TGaugeCanvas& canvas)
{
    canvas.SetPenColor(ColorToQColor(m_tickColor));
    for (const LineSegment& tick : m_geometry.Ticks)
        canvas.LineExcludingEnd(QPoint(tick.X1, tick.Y1), QPoint(tick.X2, tick.Y2));
}

void TDialGauge1::DrawMarkers(TGaugeCanvas& canvas)
{
    for (int marker = 0; marker < 2; ++marker) {
        const LineSegment& line = m_geometry.MarkerLines[static_cast<std::size_t>(marker)];
        if (line.X1 == line.X2 && line.Y1 == line.Y2)
            continue;
        canvas.SetPenColor(ColorToQColor(m_markers.Colour(marker)));
        canvas.LineExcludingEnd(QPoint(line.X1, line.Y1), QPoint(line.X2, line.Y2));
    }
}

void TDialGauge1::DrawScale(TGaugeCanvas& canvas)
{
    // Markers come first so that ticks and numbers lie on top; the filled zones of TDialGauge2
    // would otherwise cover them.
    DrawMarkers(canvas);
    DrawTicks(canvas);
    const QColor fontColour = canvas.FontColor();
    canvas.SetFontColor(ColorToQColor(m_tickColor));
    // Without transparent text each number would paint a background box over the zones and ticks
    // already drawn.
    canvas.SetTransparent(true);
    for (const PlacedText& label : m_geometry.Labels)
        canvas.TextOut(QPoint(label.X, label.Y), AnsiToUnicode(label.Text));
    canvas.SetTransparent(false);
    canvas.SetFontColor(fontColour);
}

void TDialGauge1::DrawGauge(TGaugeCanvas& canvas)
{
    const Geometry& g = m_geometry;
    const QColor fontColour = canvas.FontColor();
    DrawCaption(canvas);
    canvas.SetBrush(ColorToQColor(m_graphBackColor));
    canvas.SetPen(fontColour);
    canvas.Rectangle(g.Face);
    TColor valueColour = m_tickColor;
    const int cx = g.CentreX;
    const int cy = g.CentreY;
    const int r = g.Radius;
    if (g.HasScale && IsBarStyle()) {
        // The band stops at the ends of the scale, so the value is clamped here instead of using
        // the 5 degrees that AngleOf allows beyond them.
        const std::int32_t v = std::clamp<std::int32_t>(m_value, GetMinValue(), GetMaxValue());
        const int outer = r + 26;
        const QPoint tip = PointAt(cx, cy, outer, AngleOf(v));
        // The pie below is a full sector from the centre; clipping it to the ring leaves only the
        // band.
        canvas.SetClipRegion(Ring(r + 15, outer));
        const TColor colour = BandColour();
        // A small value can round to the same pixel as the minimum: at radius 60 on 0 to 1000, one
        // raw unit is about 0.28 pixels of arc. Two equal points describe no sector, and GDI-style
        // pies take them as the whole disc, so the band is left out.
        if (GetMinValue() < m_value && tip != g.OuterMin) {
            canvas.SetPen(ColorToQColor(colour));
            canvas.SetBrush(ColorToQColor(colour));
            // The order of the two points matters. The high end comes first and the minimum
            // second; swapped, they would describe the rest of the disc.
            canvas.Pie(Box(cx - outer, cy - outer, cx + outer + 1, cy + outer + 1), tip, g.OuterMin);
            canvas.SetPen(fontColour);
        }
        // The scale's ticks and numbers lie inside the ring, so the clip has to go before
        // DrawScale.
        canvas.ClearClip();
        valueColour = colour;
        DrawScale(canvas);
        canvas.SetPen(ColorToQColor(m_tickColor));
        // The arcs are outlines over the finished band and scale, so they are drawn without a fill
        // and the solid brush is put back afterwards.
        canvas.SetBrushStyle(Qt::NoBrush);
        for (const int radius : {outer, r + 15})
            canvas.Arc(Box(cx - radius, cy - radius, cx + radius + 1, cy + radius + 1),
                       radius == outer ? g.OuterMax : g.InnerMax, radius == outer ? g.OuterMin : g.InnerMin);
        canvas.SetBrushStyle(Qt::SolidPattern);
    } else if (g.HasScale) {
        // The needle takes the value unclamped, so a reading off the scale shows as a needle up to
        // 5 degrees past its end.
        DrawScale(canvas);
        ::DrawNeedle(canvas, cx, cy, r, AngleOf(m_value), ColorToQColor(m_lineColor));
    }
    canvas.SetBrush(ColorToQColor(m_graphBackColor));
    canvas.SetFontColor(ColorToQColor(valueColour));
    const QString text = ValueText();
    // ValueText.x is the centre of the readout, so half the measured text width is taken off to
    // find its left edge.
    canvas.TextOut(QPoint(g.ValueText.x() - canvas.TextWidth(text) / 2, g.ValueText.y()), text);
    canvas.SetFontColor(fontColour);
    canvas.SetPen(fontColour);
}

void TDialGauge1::AssignGauge(const TTelemetryGauge* source)
{
    // Resetting first means a source of another gauge type leaves this dial at its defaults, not
    // with a mix of old settings. The dynamic_cast below also accepts a TDialGauge2, of which only
    // the shared settings are copied here.
    ResetSettings();
    TTelemetryGauge::AssignGauge(source);
    const auto* dial = dynamic_cast<const TDialGauge1*>(source);
    if (dial == nullptr)
        return;
    SetMinValue(dial->GetMinValue());
    SetMaxValue(dial->GetMaxValue());
    SetLineColor(dial->GetLineColor());
    SetGraphBackColor(dial->GetGraphBackColor());
    SetTickColor(dial->GetTickColor());
    SetMajorTicks(dial->GetMajorTicks());
    SetMinorTicks(dial->GetMinorTicks());
    SetIndicatorStyle(dial->GetIndicatorStyle());
    for (int marker = 0; marker < 2; ++marker) {
        SetMarkerPoint(marker, dial->GetMarkerPoint(marker));
        SetMarkerShown(marker, dial->GetMarkerShown(marker));
        SetMarkerColor(marker, dial->GetMarkerColor(marker));
    }
}

std::vector<CStreamProperty> TDialGauge1::OwnStreamRows()
{
    using Self = TDialGauge1;
    // These rows are shared by both stream classes. The marker lists are left out, because
    // TDialGauge2 has to put its own rows in before them.
    std::vector<CStreamProperty> rows = RangeStreamRows(1000);
    rows.push_back(ColourRow<Self>("LineColor", &Self::GetLineColor, &Self::SetLineColor, clRed));
    rows.push_back(ColourRow<Self>("GraphBackColor", &Self::GetGraphBackColor, &Self::SetGraphBackColor, clWhite));
    rows.push_back(ColourRow<Self>("TickColor", &Self::GetTickColor, &Self::SetTickColor, clBlack));
    // The row's default of 0 differs from the 5 a new dial starts with, so the starting value is
    // given separately; MinorTicks does the same with 4.
    rows.push_back(IntRow<Self>("MajorTicks", &Self::GetMajorTicks, &Self::SetMajorTicks, 0)
                       .WithInitial(CPropertyValue::Of(5)));
    rows.push_back(IntRow<Self>("MinorTicks", &Self::GetMinorTicks, &Self::SetMinorTicks, 0)
                       .WithInitial(CPropertyValue::Of(4)));
    rows.push_back(
        EnumRow<Self>("IndicatorStyle", &Self::GetIndicatorStyle, &Self::SetIndicatorStyle, kIndicatorStyles, IS_POINTER));
    for (CStreamProperty& row : CaptionStreamProperties())
        rows.push_back(std::move(row));
    return rows;
}

const CStreamClass& TDialGauge1::StreamClass() const
{
    // Built on the first call and then shared by the instances, so the returned reference stays
    // valid after the gauge is gone.
    static const CStreamClass streamClass = [] {
        std::vector<CStreamProperty> rows = OwnStreamRows();
        // The list properties come after every published property.
        for (CStreamProperty& row : MarkerListRows(true))
            rows.push_back(std::move(row));
        return GaugeBaseStreamClass().Derived("TDialGauge1", kTagDialGauge1, std::move(rows));
    }();
    return streamClass;
}

TDialGauge2::TDialGauge2(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TDialGauge1(owner, slotIds)
{
    m_markerStyle = MARKER_LINE;
    // A copy taken once: changing the face colour later does not change the dial colour.
    m_dialColor = GetGraphBackColor();
}

void TDialGauge2::SetMarkerStyle(eMarkerStyle style)
{
    if (style == m_markerStyle)
        return;
    m_markerStyle = style;
    SettingChanged(true);
}

void TDialGauge2::SetDialColor(TColor colour)
{
    if (colour == m_dialColor)
        return;
    m_dialColor = colour;
    // The colour is copied into m_zones when the geometry is calculated, so unlike the other
    // colours this one passes true.
    SettingChanged(true);
}

// Zones 0 and 1 belong to the markers and zone 2 is the stretch below them in the dial colour. On
// 0 to 1000 with markers at 300 and 700, zone 0 covers 300 to 700, zone 1 covers 700 to 1000 and
// zone 2 covers 0 to 300.
std::array<TDialGauge2::Zone, 3> TDialGauge2::CalculateZones(const Geometry& geometry) const
{
    std::array<Zone, 3> zones{};
    const std::int32_t min = GetMinValue();
    const std::int32_t max = GetMaxValue();
    if (!geometry.HasScale)
        return zones;
    const int cx = geometry.CentreX;
    const int cy = geometry.CentreY;
    const int r = geometry.Radius + 15;
    const QRect square = Box(cx - r, cy - r, cx + r, cy + r);
    // A square whose corners add up past 32768 paints nothing.
    const bool drawable = std::int64_t{square.left()} + square.top() + (square.left() + square.width())
            + (square.top() + square.height())
        <= 32768;
    auto zone = [&](TColor colour, double from, double to) {
        Zone z;
        z.Square = drawable ? square : QRect();
        z.Shown = true;
        z.Colour = colour;
        z.Start = PointAt(cx, cy, r, AngleOf(from));
        z.End = PointAt(cx, cy, r, AngleOf(to));
        return z;
    };
    // Starts at max, so with MARKER_LINE, or when no marker has a zone, the dial colour covers the
    // whole scale.
    std::int32_t lowest = max;
    if (m_markerStyle == MARKER_PIE || m_markerStyle == MARKER_BAR) {
        for (int marker = 0; marker < 2; ++marker) {
            if (!GetMarkerShown(marker))
                continue;
            const int other = 1 - marker;
            std::int32_t g = GetMarkerPoint(marker);
            // A marker's zone ends at the other marker if that one is shown and not below it,
            // otherwise at the end of the scale.
            std::int32_t f = GetMarkerShown(other) && GetMarkerPoint(other) >= g ? GetMarkerPoint(other) : max;
            if (g >= f || f <= min || g >= max)
                continue;
            // A zone that begins below the scale is cut to it: from -100 to 400 on a scale from 0
            // becomes 0 to 400, and then no dial-coloured stretch is left.
            g = std::clamp(g, min, max);
            f = std::clamp(f, min, max);
            if (g == f)
                continue;
            lowest = std::min(lowest, g);
            zones[static_cast<std::size_t>(marker)] = zone(GetMarkerColor(marker), g, f);
        }
    }
    if (min < lowest)
        zones[2] = zone(m_dialColor, min, lowest);
    return zones;
}

void TDialGauge2::CalculateGeometry(TGaugeCanvas& canvas)
{
    // The base call must come first, because the zones are computed from the m_geometry it stores.
    TDialGauge1::CalculateGeometry(canvas);
    m_zones = CalculateZones(m_geometry);
}

void TDialGauge2::DrawMarkers(TGaugeCanvas& canvas)
{
    const QColor pen = canvas.PenColor();
    const QColor brush = canvas.BrushColor();
    // MARKER_BAR confines the zones to the ring that holds the ticks, while the other styles fill
    // sectors right from the centre.
    if (m_markerStyle == MARKER_BAR)
        canvas.SetClipRegion(Ring(m_geometry.Radius, m_geometry.Radius + 15));
    for (const Zone& zone : m_zones) {
        if (!zone.Shown || zone.Square.isEmpty())
            continue;
        canvas.SetPenColor(ColorToQColor(zone.Colour));
        canvas.SetBrushColor(ColorToQColor(zone.Colour));
        canvas.Pie(zone.Square, zone.End, zone.Start);
    }
    canvas.ClearClip();
    if (m_markerStyle == MARKER_LINE) {
        for (int marker = 0; marker < 2; ++marker) {
            const LineSegment& line = m_geometry.MarkerLines[static_cast<std::size_t>(marker)];
            if (!GetMarkerShown(marker) || (line.X1 == line.X2 && line.Y1 == line.Y2))
                continue;
            // In the bar styles a marker below the value lies on the filled band, so it is drawn
            // in the face colour and shows as a gap in the band.
            const bool gap = GetMarkerPoint(marker) < GetValue() && IsBarStyle();
            canvas.SetPenColor(ColorToQColor(gap ? GetGraphBackColor() : GetMarkerColor(marker)));
            canvas.LineExcludingEnd(QPoint(line.X1, line.Y1), QPoint(line.X2, line.Y2));
        }
    }
    canvas.SetPenColor(pen);
    canvas.SetBrushColor(brush);
}

bool TDialGauge2::ShowOptions()
{
    TFormDialGaugeOptions dialog(this, GetChannelList(), nullptr);
    return dialog.Run();
}

void TDialGauge2::AssignGauge(const TTelemetryGauge* source)
{
    m_markerStyle = MARKER_LINE;
    m_dialColor = GetGraphBackColor();
    TDialGauge1::AssignGauge(source);
    // A TDialGauge1 source passes the base class's cast but not this one, so the range, colours
    // and ticks are copied while the marker style stays MARKER_LINE.
    if (const auto* dial = dynamic_cast<const TDialGauge2*>(source)) {
        SetMarkerStyle(dial->GetMarkerStyle());
        SetDialColor(dial->GetDialColor());
    }
}

const CStreamClass& TDialGauge2::StreamClass() const
{
    using Self = TDialGauge2;
    static const CStreamClass streamClass = [] {
        // Starts from the shared rows and not from TDialGauge1's stream class, whose list already
        // ends with the marker lists; MarkerStyle and DialColor have to come before those.
        std::vector<CStreamProperty> rows = OwnStreamRows();
        rows.push_back(
            EnumRow<Self>("MarkerStyle", &Self::GetMarkerStyle, &Self::SetMarkerStyle, kMarkerStyles, MARKER_LINE));
        // A black dial would otherwise come back in the constructor's colour.
        rows.push_back(ColourRow<Self>("DialColor", &Self::GetDialColor, &Self::SetDialColor, clBlack)
                           .WithInitial(CPropertyValue::Of(clWhite)));
        // The list properties come after every published property.
        for (CStreamProperty& row : MarkerListRows(true))
            rows.push_back(std::move(row));
        return GaugeBaseStreamClass().Derived("TDialGauge2", kTagDialGauge2, std::move(rows));
    }();
    return streamClass;
}
