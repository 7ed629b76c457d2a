// The oscilloscope's side of the shared graph layer: its plot, range and
// units, and its samples as data.
#include "online/simulate/form_scope_view.h"

#include "app/controls/graph_interaction.h"
#include "platform/ansi_text.h"
#include "platform/colour.h"
#include "telemetry/gauges/gauge_display_value.h"

#include <algorithm>

void TFormScopeView::UpdateGraph()
{
    const QRect& p = m_context.PlotArea;
    const DisplayUnits& units = m_context.Units;
    m_graph->SetPlot(QRectF(QPointF(p.left(), p.top()), QPointF(p.right(), p.bottom())));
    const GraphAxis value {AnsiToUnicode(FixedFieldText(m_channel.Name, CHANNEL_LIST_ENTRY::kNameSize)),
                           QString::fromStdString(units.GetBracketedAbbreviation(false)),
                           std::max<int>(0, units.GetDisplayDecimals())};
    m_graph->SetAxes({QStringLiteral("Time"), QStringLiteral("(s)"), 3}, value);
    m_graph->Ink = ColorToQColor(m_context.LabelColor);
    m_graph->Paper = ColorToQColor(m_context.BackgroundColor);
    // Held, a drag moves the cursor over the samples.
    m_graph->PanByDrag = !m_hold;
    // Seconds back from the newest sample, as the time labels read.
    const double newest = m_display.empty() ? m_context.EndTime : m_display.back().Time;
    const double right = (m_context.EndTime - newest) / 1000.0;
    const double left = (m_context.EndTime - m_context.Duration * 100.0 - newest) / 1000.0;
    const double low = GaugeDisplayValue(units, m_context.Minimum);
    const double high = GaugeDisplayValue(units, m_context.Maximum);
    if (!(high > low) || !(right > left)) {
        m_graph->SetAxisValues(false, false);
        return;
    }
    m_graph->SetHome({left, right, low, high});
    m_graph->SetAxisValues(true, true);
    m_graph->SeriesSource = [this, newest] {
        GraphSeries samples {m_graph->YAxis(), {}};
        for (const GraphPoint& sample : m_display)
            samples.Points.emplace_back((sample.Time - newest) / 1000.0, GaugeDisplayValue(m_context.Units, sample.Value));
        return std::vector<GraphSeries> {samples};
    };
}
