// The X-Y graph's side of the shared graph layer: its plot, range and units,
// the zoom of both axes, and its points as data.
#include "telemetry/gauges/xy_graph.h"

#include "app/controls/graph_interaction.h"
#include "channels/units/display_units.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/gauge_display_value.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

GraphAxis AxisOf(const QString& name, const DisplayUnits& units)
{
    return {name, QString::fromStdString(units.GetBracketedAbbreviation(false)),
            std::max<int>(0, units.GetDisplayDecimals())};
}

// The whole raw values around a view, as the limits hold them.
std::pair<std::int16_t, std::int16_t> RawLimits(const DisplayUnits& units, double low, double high)
{
    constexpr double kLow = std::numeric_limits<std::int16_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int16_t>::max();
    const double from = std::clamp(std::floor(GaugeRawValue(units, low) + 1e-9), kLow, kHigh - 1);
    const double to = std::clamp(std::ceil(GaugeRawValue(units, high) - 1e-9), from + 1, kHigh);
    return {static_cast<std::int16_t>(from), static_cast<std::int16_t>(to)};
}

} // namespace

void TXYGraph::UpdateGraph()
{
    const Geometry& g = m_geometry;
    const DisplayUnits& yUnits = GetChannelUnits();
    m_graph->SetPlot(QRectF(QPointF(g.Left, g.Top), QPointF(g.Right, g.Bottom)));
    const QString xName = m_xFound ? AnsiToUnicode(FixedFieldText(m_xEntry.Name, CHANNEL_LIST_ENTRY::kNameSize))
                                   : QStringLiteral("X");
    const QString yName = GetChannelFound()
        ? AnsiToUnicode(FixedFieldText(GetChannelInfo().Name, CHANNEL_LIST_ENTRY::kNameSize))
        : QStringLiteral("Y");
    m_graph->SetAxes(AxisOf(xName, m_xUnits), AxisOf(yName, yUnits));
    m_graph->Ink = FontColor();
    m_graph->Paper = ColorToQColor(m_graphBackColor);
    m_view = m_axes;
    const GraphRange home {GaugeDisplayValue(m_xUnits, m_axes.XMin), GaugeDisplayValue(m_xUnits, m_axes.XMax),
                           GaugeDisplayValue(yUnits, m_axes.YMin), GaugeDisplayValue(yUnits, m_axes.YMax)};
    // Limits of nothing, or ones a unit turns round, draw as set.
    if (!(home.XMax > home.XMin) || !(home.YMax > home.YMin)) {
        m_graph->SetAxisValues(false, false);
        return;
    }
    m_graph->SetHome(home);
    m_graph->SetAxisValues(true, true);
    if (!m_graph->AtHome()) {
        // Points are placed over whole raw limits: the view takes the
        // nearest such limits, so that its values name what is drawn.
        const GraphRange view = m_graph->View();
        std::tie(m_view.XMin, m_view.XMax) = RawLimits(m_xUnits, view.XMin, view.XMax);
        std::tie(m_view.YMin, m_view.YMax) = RawLimits(yUnits, view.YMin, view.YMax);
        m_graph->SetView({GaugeDisplayValue(m_xUnits, m_view.XMin), GaugeDisplayValue(m_xUnits, m_view.XMax),
                          GaugeDisplayValue(yUnits, m_view.YMin), GaugeDisplayValue(yUnits, m_view.YMax)});
    }
}

std::vector<GraphSeries> TXYGraph::GraphData() const
{
    std::vector<GraphSeries> series;
    if (!m_hasPoint)
        return series;
    const DisplayUnits& yUnits = GetChannelUnits();
    GraphSeries points {m_graph->YAxis(), {}};
    points.Points.emplace_back(GaugeDisplayValue(m_xUnits, m_latest.X), GaugeDisplayValue(yUnits, m_latest.Y));
    for (const RawPoint& p : m_trail)
        points.Points.emplace_back(GaugeDisplayValue(m_xUnits, p.X), GaugeDisplayValue(yUnits, p.Y));
    series.push_back(std::move(points));
    return series;
}
