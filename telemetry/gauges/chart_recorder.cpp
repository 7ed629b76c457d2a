/*
 * Plots the recent values of a gauge's own channel and some extra channels as traces, optionally
 * over the trace of a reference lap. SetValue collects a sample in m_latest and offers it to
 * m_history; CalculateGeometry turns size, settings and names into m_layout; DrawGauge walks the
 * history with that layout and paints. The layout therefore has to be valid before anything is
 * drawn from it. Values stay raw throughout and are formatted only for the legend and the labels.
 * The second class gives the zero line its own colour and adds two more lines.
 */
#include "telemetry/gauges/chart_recorder.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "app/controls/graph_interaction.h"
#include "platform/ansi_text.h"
#include "setup/reflap/reference_lap_filer.h"
#include "telemetry/gauges/form_chart_recorder_options.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/gauge_value_text.h"
#include "telemetry/gauges/reference_lap_holder.h"
#include "telemetry/gauges/stream_rows.h"
#include "telemetry/warning_messages.h"

#include <QMenu>
#include <QPaintEvent>

#include <algorithm>

namespace {

constexpr std::int32_t kTextFlags = DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX;
// Starting colours by trace; the first belongs to the gauge's own channel, the others to the extra
// channels.
constexpr std::array<TColor, kChartTraces> kTraceColours = {clRed, clGreen, clBlue, clPurple};

// The initialiser does the registering. The upgrade from the first kind to the second is reached
// only when both kinds were registered.
[[maybe_unused]] const bool kRegistered =
    RegisterGaugeKind(kTagChartRecorder1,
                      [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
                          return std::make_unique<TChartRecorder1>(owner, slotIds);
                      })
    && RegisterGaugeKind(kTagChartRecorder2,
                         [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
                             return std::make_unique<TChartRecorder2>(owner, slotIds);
                         })
    && RegisterGaugeUpgrade(kTagChartRecorder1, UpgradeByAssign(kTagChartRecorder2));

// A pen wider than any picture draws nothing more; a layout may ask for one.
int PenWidth(int traceWidth)
{
    // A negative width becomes 0.
    return std::clamp(traceWidth, 0, GaugeBitmap::kMaxSide);
}

QRect Box(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// Extra channels count from 0 but sit one place further on in the trace arrays: extra 0 is trace
// 1, as trace 0 is the gauge's own channel. Lists read from a layout can carry any index, so the
// accessors check it here before they use it.
bool IsExtraIndex(int index)
{
    return index >= 0 && index < kChartTraces - 1;
}

// The raw value that shows as 0 in the units; 0 when it does not fit.
std::int16_t ZeroRaw(const DisplayUnits& units)
{
    try {
        return units.DisplayToRaw16(0, 0);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

TChartRecorder1::TChartRecorder1(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds)
    : TTelemetryGauge(owner, slotIds), m_graph(new CGraphInteraction(this))
{
    // The span of the x axis is set by HistoryLength, so zooming is left to the value axis.
    m_graph->FixedX = true;
    m_graph->WheelAxis = GraphZoomAxis::Y;
    m_graph->PlotGesturesOnly = true;
    m_graph->GesturesOnceZoomed = true;
    m_graph->SeriesSource = [this] { return GraphData(); };
    ResetFields();
}

// Hands out the graph layer's own actions, not copies, so choosing one in the gauge's menu acts on
// the graph directly.
QList<QAction*> TChartRecorder1::PopupMenuExtras() const
{
    return m_graph->Menu()->actions();
}

// Writes the members directly, without the setters, so nothing is marked as modified here.
void TChartRecorder1::ResetFields()
{
    m_showZeroLine = false;
    m_zeroRaw = 0;
    m_latest = TelemDataPoint();
    // DrawValues writes a number for the own channel even before the first sample arrives.
    m_latest.Valid[0] = true;
    m_maxValue = 100;
    m_minValue = 0;
    m_ids.fill(0);
    m_colours = kTraceColours;
    m_horizDivisions = 4;
    m_vertDivisions = 4;
    // SetValue uses this step even when no layout has been calculated yet; CalculateGeometry later
    // replaces the whole layout, the step included.
    m_layout.MinimumStep = 1;
    m_historyLength = 10000;
    m_graphBackColor = clWhite;
    m_referenceColor = clGray;
    m_traceWidth = 1;
    m_extras.fill(ExtraChannelValue());
    SetMinimumSize(80, 80);
}

// Common end of the setters. Pass true when the setting has a part in the layout, so that it is
// calculated again; colours and the trace width only need the repaint.
void TChartRecorder1::Changed(bool geometry)
{
    Modified = true;
    if (geometry)
        GeometryValid = false;
    update();
}

void TChartRecorder1::SetMinValue(std::int16_t value)
{
    if (value == m_minValue)
        return;
    m_minValue = value;
    Changed(true);
}

void TChartRecorder1::SetMaxValue(std::int16_t value)
{
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    Changed(true);
}

void TChartRecorder1::SetHistoryLength(std::uint32_t value)
{
    if (value == m_historyLength)
        return;
    m_historyLength = value;
    Changed(true);
}

void TChartRecorder1::SetShowZeroLine(bool value)
{
    if (value == m_showZeroLine)
        return;
    m_showZeroLine = value;
    Changed(true);
}

void TChartRecorder1::SetHorizDivisions(int value)
{
    if (value == m_horizDivisions)
        return;
    // Anything below 2 is stored as 1, so the getter can answer something other than what was set:
    // 0 and -3 both read back as 1.
    m_horizDivisions = value < 2 ? 1 : value;
    Changed(true);
}

void TChartRecorder1::SetVertDivisions(int value)
{
    if (value == m_vertDivisions)
        return;
    m_vertDivisions = value < 2 ? 1 : value;
    Changed(true);
}

void TChartRecorder1::SetUseReferenceLap(bool value)
{
    if (value == m_useReferenceLap)
        return;
    m_useReferenceLap = value;
    // The stamps in the history change their meaning with this setting, from sample time to the
    // second value or back. Old and new ones in one history could not be placed on the same axis.
    m_history.clear();
    Changed(true);
}

void TChartRecorder1::SetLineColor(TColor value)
{
    if (value == m_colours[0])
        return;
    m_colours[0] = value;
    Changed(false);
}

void TChartRecorder1::SetGraphBackColor(TColor value)
{
    if (value == m_graphBackColor)
        return;
    m_graphBackColor = value;
    Changed(false);
}

void TChartRecorder1::SetReferenceColor(TColor value)
{
    if (value == m_referenceColor)
        return;
    m_referenceColor = value;
    Changed(false);
}

void TChartRecorder1::SetTraceWidth(int value)
{
    if (value == m_traceWidth)
        return;
    m_traceWidth = value;
    Changed(false);
}

// An index out of range reads as 0, the same answer as for an extra channel that is not set.
std::int16_t TChartRecorder1::GetExtraChannelId(int index) const
{
    return IsExtraIndex(index) ? m_ids[static_cast<std::size_t>(index + 1)] : 0;
}

// The name is looked up once here and kept for the legend and the layout, which is why the
// geometry has to be calculated again. An id of 0 or below gets an empty name, an unknown one
// "Channel Not Found".
void TChartRecorder1::SetExtraChannelId(int index, std::int16_t id)
{
    if (!IsExtraIndex(index) || m_ids[static_cast<std::size_t>(index + 1)] == id)
        return;
    const auto trace = static_cast<std::size_t>(index + 1);
    m_ids[trace] = id;
    const ChannelList* channels = GetMasterChannelList();
    m_names[trace] = id <= 0 || channels == nullptr ? std::string() : channels->GetChannelName(id, "Channel Not Found", "");
    Changed(true);
}

TColor TChartRecorder1::GetExtraChannelColor(int index) const
{
    return IsExtraIndex(index) ? m_colours[static_cast<std::size_t>(index + 1)] : clWindow;
}

void TChartRecorder1::SetExtraChannelColor(int index, TColor colour)
{
    if (!IsExtraIndex(index) || m_colours[static_cast<std::size_t>(index + 1)] == colour)
        return;
    m_colours[static_cast<std::size_t>(index + 1)] = colour;
    Changed(false);
}

// Flattens the set channels into pairs of index and id and skips the unset ones: extras 0 and 2 on
// channels 12 and 40 give 0, 12, 2, 40.
std::vector<std::int32_t> TChartRecorder1::ExtraChannelIdList() const
{
    std::vector<std::int32_t> pairs;
    for (int index = 0; index < kChartTraces - 1; ++index) {
        if (GetExtraChannelId(index) != 0) {
            pairs.push_back(index);
            pairs.push_back(GetExtraChannelId(index));
        }
    }
    return pairs;
}

// Takes the pairs two by two. A single number left at the end is ignored, an index out of range is
// refused by SetExtraChannelId, and channels not listed keep their id.
void TChartRecorder1::SetExtraChannelIdList(const std::vector<std::int32_t>& pairs)
{
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
        SetExtraChannelId(pairs[i], static_cast<std::int16_t>(pairs[i + 1]));
}

// Which colours are listed depends on the channel ids, not on the colours: the colour of an unset
// extra channel is left out even if it was changed.
std::vector<std::int32_t> TChartRecorder1::ExtraChannelColorList() const
{
    std::vector<std::int32_t> pairs;
    for (int index = 0; index < kChartTraces - 1; ++index) {
        if (GetExtraChannelId(index) != 0) {
            pairs.push_back(index);
            pairs.push_back(GetExtraChannelColor(index));
        }
    }
    return pairs;
}

void TChartRecorder1::SetExtraChannelColorList(const std::vector<std::int32_t>& pairs)
{
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
        SetExtraChannelColor(pairs[i], static_cast<TColor>(pairs[i + 1]));
}

// Prepares one entry for each extra channel, with the value marked invalid, and returns a view of
// m_extras itself. What is written through that view is what SetValue reads, so the request has to
// come before the SetValue of the same sample; otherwise the former values would be taken again.
std::span<ExtraChannelValue> TChartRecorder1::GetExtraChannelRequests()
{
    for (std::size_t i = 0; i < m_extras.size(); ++i)
        m_extras[i] = ExtraChannelValue{m_ids[i + 1], 0, false};
    return m_extras;
}

// The stored samples belong to the former channel, so they go. Trace 0 mirrors the gauge's own
// channel in m_ids and m_names, which lets the drawing loops treat it like the others.
void TChartRecorder1::ChannelChanged()
{
    m_history.clear();
    m_ids[0] = GetChannelId();
    m_names[0] = GetChannelFound() ? FixedFieldText(GetChannelInfo().Name, CHANNEL_LIST_ENTRY::kNameSize) : std::string();
}

void TChartRecorder1::SetValue(std::uint32_t sampleTime, std::int32_t value, std::int32_t secondValue)
{
    // With a reference lap the second value places the sample, otherwise the time does.
    m_latest.Stamp = m_useReferenceLap ? static_cast<std::uint32_t>(secondValue) : sampleTime;
    m_latest.Values[0] = value;
    m_latest.Valid[0] = true;
    for (std::size_t i = 0; i < m_extras.size(); ++i) {
        m_latest.Values[i + 1] = m_extras[i].Value;
        m_latest.Valid[i + 1] = m_extras[i].Valid;
    }
    // A sample that is not taken into the history leaves the traces as they are, so repainting the
    // value column is enough. That column's place comes from m_layout, hence the test of
    // GeometryValid.
    if (!StoreChartSample(m_history, m_latest, m_layout.MinimumStep)) {
        // The newest value still reaches the legend at once.
        if (isVisible() && GeometryValid) {
            // repaint() paints before it returns, so paintEvent sees the flag while it is set.
            // With update() the painting would come after the flag is cleared, and the whole gauge
            // would be drawn.
            m_valuesOnly = true;
            repaint(ValuesBox());
            m_valuesOnly = false;
        }
        return;
    }
    SetRefreshPendingFlag(true);
}

// One line for each trace that is on: three traces with a line height of 12 give a box 36 high.
// The reference lap has a name in the legend but no value, so it is not counted.
QRect TChartRecorder1::ValuesBox() const
{
    int lines = 0;
    for (int t = 0; t < kChartTraces; ++t)
        lines += TraceOn(t) ? 1 : 0;
    return QRect(m_layout.Values.left(), m_layout.Values.top(), m_layout.Values.width(), lines * m_layout.LineHeight);
}

void TChartRecorder1::ResetDisplay()
{
    TTelemetryGauge::ResetDisplay();
    m_history.clear();
}

// A chart without a reference lap has nothing to redraw. Modified is left alone because a new lap
// is not a setting of this gauge.
void TChartRecorder1::OnReferenceLapChanged()
{
    if (!m_useReferenceLap)
        return;
    GeometryValid = false;
    update();
}

// The notice of a new reference lap arrives as an event with its own type number and ends here;
// other events go on to the base class.
bool TChartRecorder1::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WM_TELEMETRY_REFERENCE_LAP)) {
        OnReferenceLapChanged();
        return true;
    }
    return TTelemetryGauge::event(event);
}

void TChartRecorder1::paintEvent(QPaintEvent* event)
{
    if (!m_valuesOnly) {
        TTelemetryGauge::paintEvent(event);
        return;
    }
    // The base class's painting is skipped on this path, so the font, its colour and the pen are
    // set here.
    TGaugeCanvas canvas(*this);
    canvas.SetFont(font());
    canvas.SetFontColor(FontColor());
    canvas.SetPen(FontColor(), 1);
    DrawValues(canvas);
}

// Gathers the settings for LayOutChart and replaces the whole layout. A setting that is passed in
// here has to report its changes with Changed(true), or the chart would go on using the old
// layout.
void TChartRecorder1::CalculateGeometry(TGaugeCanvas& canvas)
{
    ChartLayoutInput input;
    input.Width = width();
    input.Height = height();
    input.Names = m_names;
    for (int t = 0; t < kChartTraces; ++t)
        input.TraceOn[static_cast<std::size_t>(t)] = TraceOn(t);
    input.UseReferenceLap = m_useReferenceLap;
    input.Min = m_minValue;
    input.Max = m_maxValue;
    input.HistoryLength = m_historyLength;
    input.HorizDivisions = m_horizDivisions;
    input.VertDivisions = m_vertDivisions;
    m_layout = LayOutChart(MeasureOf(canvas.Painter()), GetChannelUnits(), input);
    // Depends on the channel's units, so it is refreshed along with the layout.
    m_zeroRaw = ZeroRaw(GetChannelUnits());
}

// y moves on only for traces that are on, so the rows close up without gaps. DrawValues steps in
// the same way; the two have to agree, or a value would stand beside the wrong name. The reference
// lap takes the row after the last trace.
void TChartRecorder1::DrawLegend(TGaugeCanvas& canvas)
{
    const int h = m_layout.LineHeight;
    const QRect& names = m_layout.Names;
    int y = names.top();
    for (int t = 0; t < kChartTraces; ++t) {
        if (!TraceOn(t))
            continue;
        canvas.SetFontColor(ColorToQColor(m_colours[static_cast<std::size_t>(t)]));
        canvas.DrawText(QRect(names.left(), y, names.width(), h), AnsiToUnicode(m_names[static_cast<std::size_t>(t)]),
                        kTextFlags);
        y += h;
    }
    if (m_useReferenceLap) {
        canvas.SetFontColor(ColorToQColor(m_referenceColor));
        canvas.DrawText(QRect(names.left(), y, names.width(), h), QStringLiteral("Reference Lap"), kTextFlags);
    }
}

// Called both in a full drawing and in the values-only repaint, so it relies on nothing painted
// before it in the same pass. The extra channels' values are formatted in the units of the gauge's
// own channel too.
void TChartRecorder1::DrawValues(TGaugeCanvas& canvas)
{
    canvas.SetBrush(ColorToQColor(GetColor()));
    const int h = m_layout.LineHeight;
    const QRect& values = m_layout.Values;
    int y = values.top();
    for (int t = 0; t < kChartTraces; ++t) {
        if (!TraceOn(t))
            continue;
        const auto trace = static_cast<std::size_t>(t);
        canvas.SetFontColor(ColorToQColor(m_colours[trace]));
        const QString text = m_latest.Valid[trace]
            ? AnsiToUnicode(GaugeRaw32Text(GetChannelUnits(), m_latest.Values[trace], true))
            : QString();
        // In a box 60 wide, a text of 22 leaves the left 38 pixels to be filled. An invalid value
        // has an empty text, so its whole row is filled.
        const int textWidth = canvas.TextWidth(text);
        canvas.DrawText(QRect(values.left(), y, values.width(), h), text, kTextFlags | DT_RIGHT);
        // What a longer value left there goes.
        if (textWidth < values.width())
            canvas.FillRect(QRect(values.left(), y, values.width() - textWidth, h));
        y += h;
    }
}

// Draws with the pen the caller has set. A value outside the current view is left out, and so is
// one that falls on the plot's top or bottom edge, where the frame runs.
void TChartRecorder1::DrawMarkerLine(TGaugeCanvas& canvas, std::int32_t raw)
{
    const ChartPlot& plot = m_layout.Plot;
    if (raw < m_viewMin || raw > m_viewMax)
        return;
    const int y = ChartY(raw, m_viewMin, m_viewMax, plot);
    if (y <= plot.Top || y >= plot.Bottom)
        return;
    canvas.LineExcludingEnd(QPoint(plot.Left - 1, y), QPoint(plot.Right + 1, y));
}

// Called after the grid and before the traces, so the traces lie over these lines.
void TChartRecorder1::DrawMarkerLines(TGaugeCanvas& canvas)
{
    if (m_showZeroLine)
        DrawMarkerLine(canvas, m_zeroRaw);
}

// Draws the lap's trace for one segment of the plot. The caller sets the pen and its width once
// for the segments; here only its colour is set again. The clip goes back to the whole widget
// afterwards because later drawing uses the same canvas.
void TChartRecorder1::DrawReferenceLap(TGaugeCanvas& canvas, const LapSegment& segment)
{
    ReferenceLapFiler* lap = HeldReferenceLap();
    if (lap == nullptr)
        return;
    const ChartPlot& plot = m_layout.Plot;
    const std::vector<std::int16_t>* samples = nullptr;
    try {
        samples = &lap->FindChannel(GetChannelId());
    } catch (const std::exception&) {
        // A lap without the channel (or one that cannot be read) has no trace.
        return;
    }
    ReferenceLapPoints(lap->GetDistances(), *samples, segment, plot, m_viewMin, m_viewMax, m_historyLength,
                       m_layout.MinimumStep, m_referencePoints);
    // A segment may reach past the plot on either side. With a plot from 40 to 300 and a segment
    // from 250 to 420, drawing is clipped to 250 to 300. A segment wholly outside gives right <=
    // left and is skipped.
    const int left = std::max(plot.Left, segment.LeftX);
    const int right = std::min(segment.RightX, plot.Right);
    if (m_referencePoints.size() > 1 && right > left) {
        canvas.SetClipRegion(QRegion(Box(left, plot.Top, right, plot.Bottom)));
        canvas.SetPenColor(ColorToQColor(m_referenceColor));
        canvas.Polyline(m_referencePoints);
        canvas.SetClipRegion(QRegion(rect()));
    }
}

// The order of the calls is the stacking order: legend and labels, the plot's background, grid,
// marker lines, reference lap, lap marks and the traces on top. With no samples the drawing ends
// after the marker lines, leaving an empty grid.
void TChartRecorder1::DrawGauge(TGaugeCanvas& canvas)
{
    const QColor fontColour = FontColor();
    const ChartLayout& layout = m_layout;
    const ChartPlot& plot = layout.Plot;
    const int h = layout.LineHeight;
    const TTextMeasure measure = MeasureOf(canvas.Painter());
    UpdateGraph();
    const bool zoomed = m_viewMin != m_minValue || m_viewMax != m_maxValue;
    canvas.SetPen(fontColour, 1);
    DrawLegend(canvas);
    DrawValues(canvas);

    canvas.SetBrush(ColorToQColor(GetColor()));
    canvas.SetFontColor(fontColour);
    // The graph layer's axis values leave the gauge's own texts free.
    std::vector<QRect> own {layout.Legend};
    // Draws a label and also notes the room it takes, so that the graph layer can keep clear of
    // it. A label drawn without this helper could be written over.
    const auto text = [&](QPoint at, const std::string& label) {
        canvas.TextOut(at, AnsiToUnicode(label));
        own.emplace_back(at, QSize(measure.WidthOf(label) + measure.Overhang, h));
    };
    const int labelY = plot.Bottom + h / 2;
    text(QPoint(plot.Left, labelY), layout.SpanLabel);
    const int zeroWidth = measure.WidthOf(layout.ZeroLabel);
    // Right-aligned to the plot's edge and left out when the plot is too narrow for it.
    const int zeroX = plot.Right - zeroWidth - measure.Overhang;
    if (zeroX >= plot.Left + zeroWidth + measure.MaxCharWidth)
        text(QPoint(zeroX, labelY), layout.ZeroLabel);
    auto besideX = [&](const std::string& label) {
        return plot.Left - measure.WidthOf(label) - measure.AveCharWidth - measure.Overhang;
    };
    // Zoomed, the graph layer's values stand in for the range's ends.
    if (!zoomed) {
        text(QPoint(besideX(layout.MinLabel), plot.Bottom - h), layout.MinLabel);
        text(QPoint(besideX(layout.MaxLabel), plot.Top), layout.MaxLabel);
    }
    m_graph->SetKeepOut(std::move(own));

    canvas.SetPen(fontColour, 1);
    canvas.SetBrush(ColorToQColor(m_graphBackColor));
    // One pixel larger than the plot on each side, so the frame lies around the plot area and the
    // fill covers what was inside.
    canvas.Rectangle(Box(plot.Left - 1, plot.Top - 1, plot.Right + 1, plot.Bottom + 1));
    canvas.SetPenStyle(Qt::DotLine);
    // The grid points come in pairs, one pair for each line, so the list of counts is half as long
    // and holds only 2s: 12 points make six lines.
    canvas.PolyPolyline(layout.GridPoints, std::vector<int>(layout.GridPoints.size() / 2, 2));
    canvas.SetPenStyle(Qt::SolidLine);
    DrawMarkerLines(canvas);
    if (m_history.empty())
        return;

    ChartWalkInput input;
    input.Plot = plot;
    input.Min = m_viewMin;
    input.Max = m_viewMax;
    input.HistoryLength = m_historyLength;
    // The lap may be missing although the setting is on. The offset and the length then keep the
    // defaults of the input.
    ReferenceLapFiler* lap = m_useReferenceLap ? HeldReferenceLap() : nullptr;
    if (lap != nullptr) {
        input.BeaconOffset = lap->GetLapInfo().beacon_offset;
        input.LapLength = lap->GetLapInfo().lap_distance;
    }
    for (int t = 0; t < kChartTraces; ++t)
        input.TraceOn[static_cast<std::size_t>(t)] = TraceOn(t);
    // Fills m_points with the pixels of each trace and returns the lap segments, the lap marks and
    // the number of samples it went through.
    m_walk = WalkChartHistory(m_history, m_latest, input, m_points);
    // Samples after the last one walked have no place in the plot and are dropped here, so drawing
    // also trims the history.
    m_history.resize(m_walk.Walked);

    if (m_useReferenceLap) {
        canvas.SetPen(ColorToQColor(m_referenceColor), PenWidth(m_traceWidth));
        for (const LapSegment& segment : m_walk.Segments)
            DrawReferenceLap(canvas, segment);
        canvas.SetPen(ColorToQColor(clBlack), 1);
        for (int x : m_walk.LapMarks) {
            // A mark on the plot's edge would cover the frame and is skipped. The line runs
            // upwards and its end pixel is not painted, so it covers Bottom - 1 up to Top and
            // leaves the frame alone.
            if (x > plot.Left && x < plot.Right)
                canvas.LineExcludingEnd(QPoint(x, plot.Bottom - 1), QPoint(x, plot.Top - 1));
        }
    }
    // Values outside the view and wide pens would otherwise paint over the labels.
    canvas.SetClipRegion(QRegion(Box(plot.Left, plot.Top, plot.Right, plot.Bottom)));
    for (int t = 0; t < kChartTraces; ++t) {
        const std::vector<QPoint>& points = m_points[static_cast<std::size_t>(t)];
        // A single point makes no line.
        if (points.size() <= 1)
            continue;
        canvas.SetPen(ColorToQColor(m_colours[static_cast<std::size_t>(t)]), PenWidth(m_traceWidth));
        canvas.Polyline(points);
    }
    canvas.SetClipRegion(QRegion(rect()));
    canvas.SetPen(fontColour, 1);
}

void TChartRecorder1::AssignGauge(const TTelemetryGauge* source)
{
    // Clears the id of the own channel as well, so it has to run before the base class copies the
    // channel; afterwards it would wipe an id set by ChannelChanged.
    ResetFields();
    TTelemetryGauge::AssignGauge(source);
    const auto* chart = dynamic_cast<const TChartRecorder1*>(source);
    if (chart == nullptr)
        return;
    // Copied through the setters, so the extra channels' names are looked up and the layout is
    // marked for a new calculation.
    SetMinValue(chart->m_minValue);
    SetMaxValue(chart->m_maxValue);
    SetHistoryLength(chart->m_historyLength);
    SetLineColor(chart->GetLineColor());
    SetGraphBackColor(chart->m_graphBackColor);
    SetHorizDivisions(chart->m_horizDivisions);
    SetVertDivisions(chart->m_vertDivisions);
    SetReferenceColor(chart->m_referenceColor);
    SetTraceWidth(chart->m_traceWidth);
    SetUseReferenceLap(chart->m_useReferenceLap);
    SetShowZeroLine(chart->m_showZeroLine);
    for (int index = 0; index < kChartTraces - 1; ++index) {
        SetExtraChannelId(index, chart->GetExtraChannelId(index));
        SetExtraChannelColor(index, chart->GetExtraChannelColor(index));
    }
}

// Shared by the stream classes of both versions. The initial values given here (100, 10000, 4 and
// clGray) are those of ResetFields, so the two have to be changed together.
std::vector<CStreamProperty> TChartRecorder1::OwnStreamRows()
{
    using Self = TChartRecorder1;
    std::vector<CStreamProperty> rows;
    rows.push_back(ShortRow<Self>("MinValue", &Self::GetMinValue, &Self::SetMinValue));
    rows.push_back(ShortRow<Self>("MaxValue", &Self::GetMaxValue, &Self::SetMaxValue).WithInitial(CPropertyValue::Of(100)));
    // An unsigned length as the stream's 32-bit integers carry it.
    rows.push_back(IntegerProperty<Self>(
                       "HistoryLength",
                       [](const Self& g) { return std::int64_t{static_cast<std::int32_t>(g.GetHistoryLength())}; },
                       [](Self& g, std::int64_t v) { g.SetHistoryLength(static_cast<std::uint32_t>(v)); })
                       .WithDefault(CPropertyValue::Of(0))
                       .WithInitial(CPropertyValue::Of(10000)));
    rows.push_back(ColourRow<Self>("LineColor", &Self::GetLineColor, &Self::SetLineColor, clRed));
    rows.push_back(ColourRow<Self>("GraphBackColor", &Self::GetGraphBackColor, &Self::SetGraphBackColor, clWhite));
    rows.push_back(IntRow<Self>("HorizDivisions", &Self::GetHorizDivisions, &Self::SetHorizDivisions, 0)
                       .WithInitial(CPropertyValue::Of(4)));
    rows.push_back(IntRow<Self>("VertDivisions", &Self::GetVertDivisions, &Self::SetVertDivisions, 0)
                       .WithInitial(CPropertyValue::Of(4)));
    rows.push_back(ColourRow<Self>("ReferenceColor", &Self::GetReferenceColor, &Self::SetReferenceColor, clSilver)
                       .WithInitial(CPropertyValue::Of(clGray)));
    rows.push_back(IntRow<Self>("TraceWidth", &Self::GetTraceWidth, &Self::SetTraceWidth, 1));
    rows.push_back(BoolRow<Self>("UseReferenceLap", &Self::GetUseReferenceLap, &Self::SetUseReferenceLap));
    rows.push_back(BoolRow<Self>("ShowZeroLine", &Self::GetShowZeroLine, &Self::SetShowZeroLine));
    return rows;
}

// Kept apart from OwnStreamRows so that the second version can put its own rows between the two
// groups.
std::vector<CStreamProperty> TChartRecorder1::DefinedStreamRows()
{
    using Self = TChartRecorder1;
    std::vector<CStreamProperty> rows;
    rows.push_back(ListProperty<Self>(
        "ExtraChannelId", [](const Self& g) { return g.ExtraChannelIdList(); },
        [](Self& g, const std::vector<std::int32_t>& v) { g.SetExtraChannelIdList(v); }));
    rows.push_back(ListProperty<Self>(
        "ExtraChannelColor", [](const Self& g) { return g.ExtraChannelColorList(); },
        [](Self& g, const std::vector<std::int32_t>& v) { g.SetExtraChannelColorList(v); }));
    return rows;
}

const CStreamClass& TChartRecorder1::StreamClass() const
{
    // Built at the first call and shared by the gauges of this class from then on.
    static const CStreamClass streamClass = [] {
        std::vector<CStreamProperty> rows = OwnStreamRows();
        for (CStreamProperty& row : DefinedStreamRows())
            rows.push_back(std::move(row));
        return GaugeBaseStreamClass().Derived("TChartRecorder1", kTagChartRecorder1, std::move(rows));
    }();
    return streamClass;
}

// The base constructor has already reset the shared fields; only the additions of this class
// remain.
TChartRecorder2::TChartRecorder2(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TChartRecorder1(owner, slotIds)
{
    ResetOwnFields();
}

void TChartRecorder2::ResetOwnFields()
{
    m_showMinLine = false;
    m_minLineColor = clBlack;
    m_showMaxLine = false;
    m_maxLineColor = clBlack;
    m_zeroLineColor = clBlack;
    // Both lines start where the units show 0. The maximum copies the minimum, so the minimum is
    // set first.
    m_minLineValue = ZeroRaw(GetChannelUnits());
    m_maxLineValue = m_minLineValue;
}

void TChartRecorder2::SetShowMinLine(bool value)
{
    ChangeProperty(m_showMinLine, value, true);
}

void TChartRecorder2::SetShowMaxLine(bool value)
{
    ChangeProperty(m_showMaxLine, value, true);
}

// For settings that have no part in the layout. The position of a line is worked out from the
// current view at each drawing, so even a new line value needs only a repaint and GeometryValid
// stays as it is.
template <class T>
void TChartRecorder2::Repaint(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    Modified = true;
    update();
}

void TChartRecorder2::SetMinLineValue(std::int16_t value) { Repaint(m_minLineValue, value); }
void TChartRecorder2::SetMaxLineValue(std::int16_t value) { Repaint(m_maxLineValue, value); }
void TChartRecorder2::SetMinLineColor(TColor value) { Repaint(m_minLineColor, value); }
void TChartRecorder2::SetMaxLineColor(TColor value) { Repaint(m_maxLineColor, value); }
void TChartRecorder2::SetZeroLineColor(TColor value) { Repaint(m_zeroLineColor, value); }

// Replaces the base version instead of calling it, because the zero line has a colour of its own
// here. Where lines meet, the maximum line is on top, being drawn last. The caller's pen colour is
// put back at the end.
void TChartRecorder2::DrawMarkerLines(TGaugeCanvas& canvas)
{
    const QColor pen = canvas.PenColor();
    if (GetShowZeroLine()) {
        canvas.SetPenColor(ColorToQColor(m_zeroLineColor));
        DrawMarkerLine(canvas, m_zeroRaw);
    }
    if (m_showMinLine) {
        canvas.SetPenColor(ColorToQColor(m_minLineColor));
        DrawMarkerLine(canvas, m_minLineValue);
    }
    if (m_showMaxLine) {
        canvas.SetPenColor(ColorToQColor(m_maxLineColor));
        DrawMarkerLine(canvas, m_maxLineValue);
    }
    canvas.SetPenColor(pen);
}

bool TChartRecorder2::ShowOptions()
{
    return RunChartRecorderOptions(*this);
}

// A first-version source has none of the settings below, so for it the values from ResetOwnFields
// stay.
void TChartRecorder2::AssignGauge(const TTelemetryGauge* source)
{
    ResetOwnFields();
    TChartRecorder1::AssignGauge(source);
    const auto* chart = dynamic_cast<const TChartRecorder2*>(source);
    if (chart == nullptr)
        return;
    SetShowMinLine(chart->m_showMinLine);
    SetShowMaxLine(chart->m_showMaxLine);
    m_minLineValue = chart->m_minLineValue;
    m_maxLineValue = chart->m_maxLineValue;
    m_minLineColor = chart->m_minLineColor;
    m_maxLineColor = chart->m_maxLineColor;
    m_zeroLineColor = chart->m_zeroLineColor;
}

const CStreamClass& TChartRecorder2::StreamClass() const
{
    static const CStreamClass streamClass = [] {
        using Self = TChartRecorder2;
        // The rows of the first version come first, then those of this class, and the extra
        // channel lists last.
        std::vector<CStreamProperty> rows = OwnStreamRows();
        rows.push_back(BoolRow<Self>("ShowMinLine", &Self::GetShowMinLine, &Self::SetShowMinLine));
        rows.push_back(BoolRow<Self>("ShowMaxLine", &Self::GetShowMaxLine, &Self::SetShowMaxLine));
        rows.push_back(ShortRow<Self>("MinLineValue", &Self::GetMinLineValue, &Self::SetMinLineValue));
        rows.push_back(ShortRow<Self>("MaxLineValue", &Self::GetMaxLineValue, &Self::SetMaxLineValue));
        rows.push_back(ColourRow<Self>("MinLineColor", &Self::GetMinLineColor, &Self::SetMinLineColor, clBlack));
        rows.push_back(ColourRow<Self>("MaxLineColor", &Self::GetMaxLineColor, &Self::SetMaxLineColor, clBlack));
        rows.push_back(ColourRow<Self>("ZeroLineColor", &Self::GetZeroLineColor, &Self::SetZeroLineColor, clBlack));
        for (CStreamProperty& row : DefinedStreamRows())
            rows.push_back(std::move(row));
        return GaugeBaseStreamClass().Derived("TChartRecorder2", kTagChartRecorder2, std::move(rows));
    }();
    return streamClass;
}
