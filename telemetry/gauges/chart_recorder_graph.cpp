// The chart recorder's side of the shared graph layer: its plot, range and
// units, the values zoom, and its history as data.
#include "telemetry/gauges/chart_recorder.h"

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
    // A negative decimal count is held at 0.
    return {name, QString::fromStdString(units.GetBracketedAbbreviation(false)),
            std::max<int>(0, units.GetDisplayDecimals())};
}

// Narrows a raw value that zooming may push far outside the 32-bit range. The limit is an integer
// division, 2147483647 / 2 = 1073741823, so the difference of two held values (at most 2147483646)
// still fits in an int32, and so does the minimum plus one.
std::int32_t HeldRaw(double raw)
{
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max() / 2;
    return static_cast<std::int32_t>(std::clamp(raw, -kLimit, kLimit));
}

} // namespace

void TChartRecorder1::UpdateGraph()
{
    const DisplayUnits& units = GetChannelUnits();
    const ChartPlot& plot = m_layout.Plot;
    const DisplayUnits axis = ChartAxisUnits(m_useReferenceLap);
    // In time mode a history of 60000 ms gives 600 raw tenths, shown as 60 seconds. The cast to
    // double keeps fractions that an integer division would drop.
    const double span = GaugeDisplayValue(axis, double(m_historyLength) / ChartAxisDivisor(m_useReferenceLap));
    m_graph->SetPlot(QRectF(QPointF(plot.Left, plot.Top), QPointF(plot.Right, plot.Bottom)));
    m_graph->SetAxes(AxisOf(m_useReferenceLap ? QStringLiteral("Distance") : QStringLiteral("Time"), axis),
                     AxisOf(AnsiToUnicode(m_names[0]), units));
    m_graph->Ink = FontColor();
    m_graph->Paper = ColorToQColor(m_graphBackColor);
    // The view starts as the set range, so the early return and the home view both leave it there.
    m_viewMin = m_minValue;
    m_viewMax = m_maxValue;
    const double low = GaugeDisplayValue(units, m_minValue);
    const double high = GaugeDisplayValue(units, m_maxValue);
    // A range of nothing, or one a unit turns round, draws as set.
    if (!(high > low) || !(span > 0)) {
        m_graph->SetAxisValues(false, false);
        return;
    }
    m_graph->SetAxisValues(true, true);
    // The newest sample lies at x = 0 and older ones to its left, as in GraphData.
    m_graph->SetHome({-span, 0, low, high});
    if (!m_graph->AtHome()) {
        // The traces are drawn over whole raw values: the view takes the
        // nearest such range, so that its values name what is drawn.
        const GraphRange view = m_graph->View();
        // The 1e-9 absorbs conversion noise. A raw 12 coming back as 11.9999999999 would otherwise
        // floor to 11 and widen the view at each update.
        m_viewMin = HeldRaw(std::floor(GaugeRawValue(units, view.YMin) + 1e-9));
        // At least one raw step above the minimum, so the range never becomes empty.
        m_viewMax = std::max(m_viewMin + 1, HeldRaw(std::ceil(GaugeRawValue(units, view.YMax) - 1e-9)));
        m_graph->SetView({view.XMin, view.XMax, GaugeDisplayValue(units, m_viewMin),
                          GaugeDisplayValue(units, m_viewMax)});
    }
}

std::vector<GraphSeries> TChartRecorder1::GraphData() const
{
    std::vector<GraphSeries> series;
    if (m_history.empty())
        return series;
    const DisplayUnits& units = GetChannelUnits();
    const DisplayUnits axis = ChartAxisUnits(m_useReferenceLap);
    const double divisor = ChartAxisDivisor(m_useReferenceLap);
    const std::uint32_t newest = m_history.front().Stamp;
    for (int t = 0; t < kChartTraces; ++t) {
        if (!TraceOn(t))
            continue;
        const auto trace = static_cast<std::size_t>(t);
        // Every trace uses the main channel's units, because the samples hold all values in its
        // raw units.
        GraphSeries one {AxisOf(AnsiToUnicode(m_names[trace]), units), {}};
        for (const TelemDataPoint& sample : m_history) {
            if (!sample.Valid[trace])
                continue;
            // The unsigned difference read as signed survives a wrap of the tick stamp: newest 5
            // and sample 4294967291 give 10. The divisor is a double, so 250 ms become 2.5 tenths.
            const double back = static_cast<std::int32_t>(newest - sample.Stamp) / divisor;
            one.Points.emplace_back(-GaugeDisplayValue(axis, back), GaugeDisplayValue(units, sample.Values[trace]));
        }
        series.push_back(std::move(one));
    }
    return series;
}
