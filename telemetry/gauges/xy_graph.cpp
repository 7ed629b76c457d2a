/*
 * Plots pairs of raw channel values as points in a framed area with axis labels, a dotted grid and
 * optional zero lines. Each new pair moves the previous one into a bounded trail and refreshes the
 * two value texts. Setters that affect the layout clear GeometryValid; the layout is then computed
 * into m_geometry from the options' limits, and drawing only reads it. Points are stored raw and
 * mapped to pixels at paint time through m_view, so zooming needs no change to the trail. The
 * graph layer in m_graph supplies the zoom state, which drawing must bring up to date before it
 * uses either.
 */
#include "telemetry/gauges/xy_graph.h"

#include "app/controls/graph_interaction.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/form_xy_graph_options.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/gauge_value_text.h"
#include "telemetry/gauges/stream_rows.h"

#include <QMenu>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// Registration happens as a side effect of initialising this constant; nothing needs to read it.
[[maybe_unused]] const bool kRegistered = RegisterGaugeKind(kTagXYGraph, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
    return std::make_unique<TXYGraph>(owner, slotIds);
});

constexpr int kMargin = 5;
constexpr int kPointRadius = 3;
// Caps the grid lines computed per axis; the stored setting itself is left as given.
constexpr std::int32_t kMaxDivisions = 100;
// A layout may ask for any number of old points; the trail keeps no more
// than this many, so that it cannot grow through memory or slow the ticks.
constexpr std::uint32_t kMaxTrail = 10000;

// The raw value of the display value 0, none where the units cannot hold it.
std::optional<std::int16_t> ZeroRaw(const DisplayUnits& units)
{
    // The conversion throws when 0 has no 16-bit raw value; turning that into an empty result
    // simply means no zero line for that axis.
    try {
        return units.DisplayToRaw16(0, 0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QRect Box(int left, int top, int right, int bottom)
{
    // Takes right and bottom as exclusive edges, whereas QRect's own right() is inclusive: Box(5,
    // 5, 95, 20) is 90 by 15 and its right() is 94.
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

TXYGraph::TXYGraph(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds)
    : TCaptionedGauge(owner, slotIds), m_xUnits(22, 0, 0, -1), m_graph(new CGraphInteraction(this))
{
    m_graph->PlotGesturesOnly = true;
    m_graph->GesturesOnceZoomed = true;
    // The callback captures this, so it must not be called after the gauge is gone.
    m_graph->SeriesSource = [this] { return GraphData(); };
    SetMinimumSize(90, 90);
    // The qualified call goes straight to TTelemetryGauge's version, past any SetCaption in
    // between. The X channel is still 0 here, so the text is the one for undefined channels.
    TTelemetryGauge::SetCaption(GetCaptionText());
}

QList<QAction*> TXYGraph::PopupMenuExtras() const
{
    return m_graph->Menu()->actions();
}

void TXYGraph::SettingChanged(bool geometry)
{
    Modified = true;
    // A change that leaves the layout alone keeps m_geometry and only repaints.
    if (geometry)
        GeometryValid = false;
    update();
}

void TXYGraph::SetSecondChannelId(std::int16_t id)
{
    // The list lookup below runs only when the id changes; setting the same id again does not
    // renew the entry or the units.
    if (id == m_xChannel)
        return;
    m_xChannel = id;
    Modified = true;
    const ChannelList* channels = GetMasterChannelList();
    m_xFound = channels != nullptr && channels->TryGetChannel(id, m_xEntry);
    // Units follow the lookup, so a failed one never leaves the previous channel's scaling in use.
    m_xUnits = m_xFound ? DisplayUnits(m_xEntry.DataType, m_xEntry.Units, m_xEntry.DecimalExponent, -1)
                        : DisplayUnits(22, 0, 0, -1);
    TTelemetryGauge::SetCaption(GetCaptionText());
    // The X limits' labels are formatted in these units and set the plot's left margin, so the
    // layout has to be computed again.
    GeometryValid = false;
    update();
}

// Generates a setter that ignores an equal value, so assigning the current setting neither marks
// the gauge modified nor repaints it.
#define KVR_XY_SETTER(Name, Type, member, geometry)                                                                   \
    void TXYGraph::Set##Name(Type value)                                                                               \
    {                                                                                                                  \
        if (value == member)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        SettingChanged(geometry);                                                                                      \
    }

// All of these pass true, the colours included, so each real change also recomputes the layout.
KVR_XY_SETTER(XMinValue, std::int16_t, m_axes.XMin, true)
KVR_XY_SETTER(XMaxValue, std::int16_t, m_axes.XMax, true)
KVR_XY_SETTER(YMinValue, std::int16_t, m_axes.YMin, true)
KVR_XY_SETTER(YMaxValue, std::int16_t, m_axes.YMax, true)
KVR_XY_SETTER(XDivisions, std::int32_t, m_axes.XDivisions, true)
KVR_XY_SETTER(YDivisions, std::int32_t, m_axes.YDivisions, true)
KVR_XY_SETTER(PointColor, TColor, m_pointColor, true)
KVR_XY_SETTER(GraphBackColor, TColor, m_graphBackColor, true)
KVR_XY_SETTER(XShowZeroLine, bool, m_xShowZeroLine, true)
KVR_XY_SETTER(YShowZeroLine, bool, m_yShowZeroLine, true)
#undef KVR_XY_SETTER

void TXYGraph::SetRetainedPoints(std::uint32_t count)
{
    // No repaint is requested, because the trail on screen stays the same until SetValue trims it.
    if (count == m_retainedPoints)
        return;
    m_retainedPoints = count;
    Modified = true;
}

void TXYGraph::SetValue(std::uint32_t, std::int32_t value, std::int32_t secondValue)
{
    // The parameters arrive first channel first, but the point is built X first, so the second
    // value leads.
    const RawPoint point{secondValue, value};
    // A repeated pair is dropped whole, so a steady signal does not fill the trail with copies.
    // The m_hasPoint test lets a first pair of (0, 0) through, although it equals the initial
    // m_latest.
    if (m_hasPoint && point == m_latest)
        return;
    // The old latest point must be pushed before it is overwritten below; the first pair has no
    // predecessor to push.
    if (m_hasPoint && m_retainedPoints != 0)
        m_trail.push_front(m_latest);
    // A loop rather than a single pop, since the count may have been lowered since the last value:
    // going from 10 to 3 removes the surplus here, and 0 empties the trail. A setting of 20000
    // still keeps 10000.
    while (m_trail.size() > std::min(m_retainedPoints, kMaxTrail))
        m_trail.pop_back();
    m_latest = point;
    m_yText = GaugeRaw32Text(GetChannelUnits(), point.Y, false);
    m_xText = GaugeRaw32Text(m_xUnits, point.X, false);
    m_hasPoint = true;
    SetRefreshPendingFlag(true);
}

std::string TXYGraph::GetCaptionText() const
{
    // No list holds channel 0, and a new gauge need not build the list in use.
    if (m_xChannel <= 0 || GetChannelId() <= 0)
        return "X-Y Graph - Channels not defined";
    const ChannelList* channels = GetMasterChannelList();
    CHANNEL_LIST_ENTRY x;
    CHANNEL_LIST_ENTRY y;
    // Both lookups must succeed; one known channel alone still gives the undefined text.
    if (channels != nullptr && channels->TryGetChannel(m_xChannel, x) && channels->TryGetChannel(GetChannelId(), y))
        return FixedFieldText(x.Name, CHANNEL_LIST_ENTRY::kNameSize) + " vs. "
            + FixedFieldText(y.Name, CHANNEL_LIST_ENTRY::kNameSize);
    return "X-Y Graph - Channels not defined";
}

// Computes offset · pixels / range rounded to the nearest integer. An offset of 33 in a range of
// 100 over 200 pixels gives 66.
std::optional<int> TXYGraph::ScaleOffset(std::int64_t offset, int pixels, std::int64_t range)
{
    if (range <= 0)
        return std::nullopt;
    const std::int64_t product = offset * pixels;
    std::int64_t quotient = product / range;
    // The remainder carries the product's sign, so its size is compared. The rounding direction
    // comes from the product and not the quotient, which may already be 0: offset -1 over 50
    // pixels in a range of 100 is 0 remainder -50, and becomes -1.
    const std::int64_t remainder = product % range;
    // Halves away from zero, as MulDiv rounds.
    if (2 * (remainder < 0 ? -remainder : remainder) >= range)
        quotient += product < 0 ? -1 : 1;
    // Half of int's range is the limit so that callers can add the result to a plot edge, or
    // subtract it, without overflow.
    if (quotient > std::numeric_limits<int>::max() / 2 || quotient < std::numeric_limits<int>::min() / 2)
        return std::nullopt;
    return static_cast<int>(quotient);
}

// Uses nothing but its arguments, so the layout can be computed without a gauge or a painter. A
// gauge too small for its margins gets Right below Left or Bottom below Top, which the code below
// has to tolerate.
TXYGraph::Geometry TXYGraph::CalculateLayout(const TTextMeasure& measure, int width, int height, bool hasCaption,
                                             const Axes& axes, const DisplayUnits& xUnits, const DisplayUnits& yUnits)
{
    Geometry g;
    const int h = measure.Height;
    g.TextHeight = h;
    g.CaptionBox = Box(kMargin, kMargin, width - kMargin, kMargin + h);
    g.XMinLabel = GaugeRaw16Text(xUnits, axes.XMin, true);
    g.XMaxLabel = GaugeRaw16Text(xUnits, axes.XMax, true);
    g.YMinLabel = GaugeRaw16Text(yUnits, axes.YMin, true);
    g.YMaxLabel = GaugeRaw16Text(yUnits, axes.YMax, true);
    g.Top = hasCaption ? 2 * h : 10;
    // The left margin is sized by the X labels only, so a wide Y label may
    // reach past the gauge's edge.
    g.Left = std::max(measure.WidthOf(g.XMinLabel), measure.WidthOf(g.XMaxLabel)) + measure.Overhang
        + 5 * measure.AveCharWidth;
    g.Right = width - 10;
    // Two text lines are kept below the plot: DrawGauge starts the X texts half a line under it,
    // leaving another half line beneath them.
    g.Bottom = height - 2 * h;

    const std::int64_t xRange = std::int64_t{axes.XMax} - axes.XMin;
    const std::int64_t yRange = std::int64_t{axes.YMax} - axes.YMin;
    const int plotWidth = g.Right - g.Left;
    const int plotHeight = g.Bottom - g.Top;
    // A layout's divisions are kept to what the options allow, so that no
    // layout makes the grid without end.
    const std::int32_t xDivisions = std::min(axes.XDivisions, kMaxDivisions);
    const std::int32_t yDivisions = std::min(axes.YDivisions, kMaxDivisions);
    // Reversed or equal limits give no grid. The loop starts at 1 and stops before the last
    // division because the frame already marks both ends; a count of 1, 0 or less never enters it,
    // so there is no division by zero.
    if (xRange > 0) {
        for (std::int32_t i = 1; i < xDivisions; ++i) {
            // The step is cut to a whole raw unit before it becomes pixels: a range of 100 in 3
            // divisions has lines at raw 33 and 66, which over 200 pixels are 66 and 132.
            const std::int64_t step = i * xRange / xDivisions;
            // std::clamp requires its upper bound not to be below the lower one, hence the max for
            // a plot of negative width.
            const int x = std::clamp(g.Left + ScaleOffset(step, plotWidth, xRange).value_or(0), g.Left,
                                     std::max(g.Left, g.Right));
            g.Grid.push_back({x, g.Top, x, g.Bottom});
        }
    }
    if (yRange > 0) {
        for (std::int32_t j = 1; j < yDivisions; ++j) {
            const std::int64_t step = j * yRange / yDivisions;
            // Pixel rows grow downwards while values grow upwards, so the offset is taken from
            // Bottom; the min keeps the bounds ordered when the plot has negative height.
            const int y = std::clamp(g.Bottom - ScaleOffset(step, plotHeight, yRange).value_or(0),
                                     std::min(g.Top, g.Bottom), g.Bottom);
            g.Grid.push_back({g.Left, y, g.Right, y});
        }
    }
    g.YZero = ZeroRaw(yUnits);
    g.XZero = ZeroRaw(xUnits);
    // The pixel is tested as well as the raw value, because rounding can put a zero just inside
    // the limits onto the edge. With limits -50 and 50, raw zero 0 and 200 pixels, the line is at
    // Left + 100.
    if (g.XZero && *g.XZero > axes.XMin && *g.XZero < axes.XMax) {
        const std::optional<int> dx = ScaleOffset(std::int64_t{*g.XZero} - axes.XMin, plotWidth, xRange);
        if (dx && g.Left + *dx > g.Left && g.Left + *dx < g.Right)
            g.XZeroPixel = g.Left + *dx;
    }
    if (g.YZero && *g.YZero > axes.YMin && *g.YZero < axes.YMax) {
        const std::optional<int> dy = ScaleOffset(std::int64_t{*g.YZero} - axes.YMin, plotHeight, yRange);
        if (dy && g.Bottom - *dy > g.Top && g.Bottom - *dy < g.Bottom)
            g.YZeroPixel = g.Bottom - *dy;
    }
    return g;
}

std::optional<QPoint> TXYGraph::MapPoint(const Geometry& g, const Axes& axes, RawPoint point)
{
    // The subtraction is done in 64 bits because a point is a full 32-bit value and could overflow
    // when a limit is taken from it.
    const std::optional<int> dx =
        ScaleOffset(std::int64_t{point.X} - axes.XMin, g.Right - g.Left, std::int64_t{axes.XMax} - axes.XMin);
    const std::optional<int> dy =
        ScaleOffset(std::int64_t{point.Y} - axes.YMin, g.Bottom - g.Top, std::int64_t{axes.YMax} - axes.YMin);
    if (!dx || !dy)
        return std::nullopt;
    const int px = g.Left + *dx;
    const int py = g.Bottom - *dy;
    // All four edges count as inside here, so a value equal to a limit is still mapped; the clip
    // in DrawGauge then cuts its circle.
    if (px < g.Left || px > g.Right || py < g.Top || py > g.Bottom)
        return std::nullopt;
    return QPoint(px, py);
}

void TXYGraph::CalculateGeometry(TGaugeCanvas& canvas)
{
    // Measures with the font of the painter about to draw, and uses the options' limits in m_axes
    // even while zoomed.
    m_geometry = CalculateLayout(MeasureOf(canvas.Painter()), width(), height(), !GetCaption().empty(), m_axes,
                                 m_xUnits, GetChannelUnits());
    update();
}

void TXYGraph::DrawGauge(TGaugeCanvas& canvas)
{
    const Geometry& g = m_geometry;
    const TTextMeasure m = MeasureOf(canvas.Painter());
    // Has to come before AtHome and before the points are mapped, since both the zoom state and
    // m_view are used below.
    UpdateGraph();
    // Zoomed, the graph layer's values stand in for the limits' labels.
    const bool zoomed = !m_graph->AtHome();
    const QColor fontColour = canvas.FontColor();
    const QColor pointColour = ColorToQColor(m_pointColor);
    const int h = g.TextHeight;
    if (!GetCaption().empty())
        canvas.DrawText(g.CaptionBox, AnsiToUnicode(GetCaption()),
                        DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);

    // The graph layer's axis values leave the gauge's own texts free.
    std::vector<QRect> own {g.CaptionBox};
    const auto text = [&](QPoint at, const QString& label) {
        canvas.TextOut(at, label);
        own.emplace_back(at, QSize(canvas.TextWidth(label) + m.Overhang, h));
    };
    const int below = g.Bottom + h / 2;
    const QString xMin = AnsiToUnicode(g.XMinLabel);
    const QString xMax = AnsiToUnicode(g.XMaxLabel);
    const QString xValue = AnsiToUnicode(m_xText);
    if (!zoomed)
        text(QPoint(g.Left, below), xMin);
    const int xValueWidth = canvas.TextWidth(xValue);
    const int xValueAt = (g.Right + g.Left - xValueWidth - m.Overhang) / 2;
    // The value is centred under the plot and left out unless it starts at least one wide
    // character after the minimum's label. The room for that label is kept even when zooming hides
    // it.
    if (xValueAt >= g.Left + canvas.TextWidth(xMin) + m.MaxCharWidth + m.Overhang) {
        canvas.SetFontColor(pointColour);
        text(QPoint(xValueAt, below), xValue);
        canvas.SetFontColor(fontColour);
    }
    const int xMaxAt = g.Right - canvas.TextWidth(xMax) - m.Overhang;
    // The current value takes precedence: the maximum's label is dropped when it would come too
    // close.
    if (!zoomed && xMaxAt >= xValueAt + xValueWidth + m.Overhang + m.MaxCharWidth)
        text(QPoint(xMaxAt, below), xMax);

    const QString yValue = AnsiToUnicode(m_yText);
    const QString yMin = AnsiToUnicode(g.YMinLabel);
    const QString yMax = AnsiToUnicode(g.YMaxLabel);
    canvas.SetFontColor(pointColour);
    // Right-aligned against the plot by subtracting the text's width, and centred on the plot's
    // height.
    text(QPoint(g.Left - 2 * m.AveCharWidth - m.Overhang - canvas.TextWidth(yValue), (g.Top + g.Bottom - h) / 2),
         yValue);
    canvas.SetFontColor(fontColour);
    if (!zoomed) {
        text(QPoint(g.Left - m.AveCharWidth - m.Overhang - canvas.TextWidth(yMin), g.Bottom - h), yMin);
        text(QPoint(g.Left - m.AveCharWidth - m.Overhang - canvas.TextWidth(yMax), g.Top), yMax);
    }
    // The list is moved away here, so the text helper must not be used after this point.
    m_graph->SetKeepOut(std::move(own));

    canvas.SetPen(fontColour);
    canvas.SetBrush(ColorToQColor(m_graphBackColor));
    // The frame lies one pixel outside the plot, and the rectangle is filled, so grid, zero lines
    // and points have to be drawn after it.
    canvas.Rectangle(Box(g.Left - 1, g.Top - 1, g.Right + 1, g.Bottom + 1));

    if (!g.Grid.empty()) {
        canvas.SetPen(fontColour, 1, Qt::DotLine);
        for (const LineSegment& line : g.Grid)
            canvas.LineExcludingEnd(QPoint(line.X1, line.Y1), QPoint(line.X2, line.Y2));
        canvas.SetPen(fontColour);
    }

    // Zoomed, the zero lines are where 0 lies in the view.
    std::optional<int> xZero = g.XZeroPixel;
    std::optional<int> yZero = g.YZeroPixel;
    if (zoomed) {
        // Deep zoom can put 0 far outside the view; limiting the pixel to a million either way
        // keeps the conversion to int in range, and the tests below then reject it.
        const auto x = static_cast<int>(std::lround(std::clamp(m_graph->ToPixelX(0), -1e6, 1e6)));
        const auto y = static_cast<int>(std::lround(std::clamp(m_graph->ToPixelY(0), -1e6, 1e6)));
        xZero = g.XZero && x > g.Left && x < g.Right ? std::optional<int>(x) : std::nullopt;
        yZero = g.YZero && y > g.Top && y < g.Bottom ? std::optional<int>(y) : std::nullopt;
    }
    // Starts on the upper frame line and, with the end pixel excluded, finishes on the lower one.
    if (m_xShowZeroLine && xZero)
        canvas.LineExcludingEnd(QPoint(*xZero, g.Top - 1), QPoint(*xZero, g.Bottom + 1));
    if (m_yShowZeroLine && yZero)
        canvas.LineExcludingEnd(QPoint(g.Left - 1, *yZero), QPoint(g.Right + 1, *yZero));

    if (!m_hasPoint)
        return;
    // Cuts circles near an edge so that they do not paint over the frame.
    canvas.SetClipRegion(QRegion(Box(g.Left + 1, g.Top + 1, g.Right - 1, g.Bottom - 1)));
    auto circle = [&](const QPoint& at) {
        canvas.Ellipse(Box(at.x() - kPointRadius, at.y() - kPointRadius, at.x() + kPointRadius, at.y() + kPointRadius));
    };
    canvas.SetPen(Qt::black);
    canvas.SetBrush(ColorToQColor(m_graphBackColor));
    // The circles look hollow because they are filled with the graph's background. Going from
    // newest to oldest, an older circle covers a newer one where they overlap; points outside the
    // view are skipped.
    for (const RawPoint& point : m_trail) {
        if (const std::optional<QPoint> at = MapPoint(g, m_view, point))
            circle(*at);
    }
    canvas.SetPen(pointColour);
    canvas.SetBrush(pointColour);
    // Drawn last so that the latest point is on top of the trail.
    if (const std::optional<QPoint> at = MapPoint(g, m_view, m_latest))
        circle(*at);
    // Opens the clip to the whole gauge again for whatever is drawn next on this canvas.
    canvas.SetClipRegion(QRegion(rect()));
    canvas.SetPen(fontColour);
}

bool TXYGraph::ShowOptions()
{
    TFormXYGraphOptions dialog(this, GetChannelList(), nullptr);
    return dialog.Run();
}

const CStreamClass& TXYGraph::StreamClass() const
{
    using Self = TXYGraph;
    static const CStreamClass streamClass = [] {
        // The table is assembled once, on the first call. The initial values of 100, 4 and 10
        // repeat the member initialisers in the header and have to change with them.
        std::vector<CStreamProperty> rows;
        rows.push_back(ShortRow<Self>("XMinValue", &Self::GetXMinValue, &Self::SetXMinValue));
        rows.push_back(ShortRow<Self>("XMaxValue", &Self::GetXMaxValue, &Self::SetXMaxValue)
                           .WithInitial(CPropertyValue::Of(100)));
        rows.push_back(ShortRow<Self>("YMinValue", &Self::GetYMinValue, &Self::SetYMinValue));
        rows.push_back(ShortRow<Self>("YMaxValue", &Self::GetYMaxValue, &Self::SetYMaxValue)
                           .WithInitial(CPropertyValue::Of(100)));
        rows.push_back(IntRow<Self>("XDivisions", &Self::GetXDivisions, &Self::SetXDivisions, 0)
                           .WithInitial(CPropertyValue::Of(4)));
        rows.push_back(IntRow<Self>("YDivisions", &Self::GetYDivisions, &Self::SetYDivisions, 0)
                           .WithInitial(CPropertyValue::Of(4)));
        rows.push_back(ColourRow<Self>("PointColor", &Self::GetPointColor, &Self::SetPointColor, clRed));
        rows.push_back(ColourRow<Self>("GraphBackColor", &Self::GetGraphBackColor, &Self::SetGraphBackColor, clWhite));
        // The range ends at the largest signed 32-bit number, so a value within it survives the
        // cast to unsigned. SetValue applies the lower trail limit, so the setting is kept as
        // loaded.
        rows.push_back(IntegerProperty<Self>(
                           "RetainedPoints", [](const Self& g) { return std::int64_t{g.GetRetainedPoints()}; },
                           [](Self& g, std::int64_t v) { g.SetRetainedPoints(static_cast<std::uint32_t>(v)); })
                           .WithDefault(CPropertyValue::Of(0))
                           .WithInitial(CPropertyValue::Of(10))
                           .Range(0, std::numeric_limits<std::int32_t>::max()));
        // The caption's rows are moved in between this class's own, after RetainedPoints and
        // before the zero line flags.
        for (CStreamProperty& row : CaptionStreamProperties())
            rows.push_back(std::move(row));
        rows.push_back(BoolRow<Self>("XShowZeroLine", &Self::GetXShowZeroLine, &Self::SetXShowZeroLine));
        rows.push_back(BoolRow<Self>("YShowZeroLine", &Self::GetYShowZeroLine, &Self::SetYShowZeroLine));
        return GaugeBaseStreamClass().Derived("TXYGraph", kTagXYGraph, std::move(rows));
    }();
    return streamClass;
}
