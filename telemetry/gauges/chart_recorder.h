#pragma once

#include "platform/colour.h"
#include "telemetry/gauges/chart_recorder_geometry.h"
#include "telemetry/gauges/telemetry_gauge.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CGraphInteraction;
struct GraphSeries;

// The strip chart: the recent history of up to four channels as traces
// scrolling right to left, over time or (with UseReferenceLap) over the lap
// distance, where each new lap leaves a black mark and the held reference
// lap is drawn behind the traces. A legend above names each trace with its
// current value.
//
// TChartRecorder1 is the first version, read from older layouts only and
// replaced by a TChartRecorder2 at once; it has no marker lines and no
// options dialog.
class TChartRecorder1 : public TTelemetryGauge {
    Q_OBJECT
public:
    static constexpr std::int16_t kDistanceChannel = 125;

    TChartRecorder1(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    std::int16_t GetMinValue() const { return m_minValue; }
    void SetMinValue(std::int16_t value);
    std::int16_t GetMaxValue() const { return m_maxValue; }
    void SetMaxValue(std::int16_t value);
    std::uint32_t GetHistoryLength() const { return m_historyLength; }
    void SetHistoryLength(std::uint32_t value);
    TColor GetLineColor() const { return m_colours[0]; }
    void SetLineColor(TColor value);
    TColor GetGraphBackColor() const { return m_graphBackColor; }
    void SetGraphBackColor(TColor value);
    int GetHorizDivisions() const { return m_horizDivisions; }
    void SetHorizDivisions(int value);
    int GetVertDivisions() const { return m_vertDivisions; }
    void SetVertDivisions(int value);
    TColor GetReferenceColor() const { return m_referenceColor; }
    void SetReferenceColor(TColor value);
    int GetTraceWidth() const { return m_traceWidth; }
    void SetTraceWidth(int value);
    bool GetUseReferenceLap() const { return m_useReferenceLap; }
    void SetUseReferenceLap(bool value);
    bool GetShowZeroLine() const { return m_showZeroLine; }
    void SetShowZeroLine(bool value);

    // Extra traces 1 to 3 by index 0 to 2; other indexes read 0 and clWindow
    // and change nothing.
    std::int16_t GetExtraChannelId(int index) const;
    void SetExtraChannelId(int index, std::int16_t id);
    TColor GetExtraChannelColor(int index) const;
    void SetExtraChannelColor(int index, TColor colour);
    // The pairs (index, id) and (index, colour) of the extra traces with a
    // channel, as layouts carry them, and their reading.
    std::vector<std::int32_t> ExtraChannelIdList() const;
    void SetExtraChannelIdList(const std::vector<std::int32_t>& pairs);
    std::vector<std::int32_t> ExtraChannelColorList() const;
    void SetExtraChannelColorList(const std::vector<std::int32_t>& pairs);

    std::int16_t GetSecondChannelId() const override { return kDistanceChannel; }
    bool IsSecondChannelIdStored() const override { return false; }
    bool HasSecondChannel() const override { return m_useReferenceLap; }
    std::span<ExtraChannelValue> GetExtraChannelRequests() override;
    void SetValue(std::uint32_t sampleTime, std::int32_t value, std::int32_t secondValue) override;
    bool ShowOptions() override { return false; }
    QList<QAction*> PopupMenuExtras() const override;
    void ResetDisplay() override;
    void AssignGauge(const TTelemetryGauge* source) override;
    const CStreamClass& StreamClass() const override;

    // The reference lap changed: the distance chart draws it anew.
    void OnReferenceLapChanged();

    const std::deque<TelemDataPoint>& History() const { return m_history; }
    const TelemDataPoint& LatestSample() const { return m_latest; }
    const ChartLayout& Layout() const { return m_layout; }
    std::uint32_t MinimumStep() const { return m_layout.MinimumStep; }
    // Where the legend's values are drawn: a line for each trace.
    QRect ValuesBox() const;
    // The lap marks and reference stretches of the last paint.
    const ChartWalk& LastWalk() const { return m_walk; }
    const std::string& TraceName(int trace) const { return m_names[static_cast<std::size_t>(trace)]; }
    // Over the plot the wheel zooms the values about the pointer and, once
    // zoomed (or with Shift), a drag pans them, a double click goes back and
    // a right click shows the graph's menu, while time keeps scrolling;
    // otherwise they move the gauge, open its options and show its menu as
    // for every gauge.
    CGraphInteraction& Graph() const { return *m_graph; }

protected:
    void ChannelChanged() override;
    void DrawGauge(TGaugeCanvas& canvas) override;
    void CalculateGeometry(TGaugeCanvas& canvas) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    virtual void DrawLegend(TGaugeCanvas& canvas);
    virtual void DrawValues(TGaugeCanvas& canvas);
    virtual void DrawReferenceLap(TGaugeCanvas& canvas, const LapSegment& segment);
    virtual void DrawMarkerLines(TGaugeCanvas& canvas);
    // A line across the plot at the raw value, when it lies inside.
    void DrawMarkerLine(TGaugeCanvas& canvas, std::int32_t raw);
    // The stream rows of the first version.
    static std::vector<CStreamProperty> OwnStreamRows();
    static std::vector<CStreamProperty> DefinedStreamRows();

    std::int16_t m_zeroRaw = 0;

private:
    void ResetFields();
    void Changed(bool geometry);
    // Tells the graph layer the plot, the range and the units; zoomed, the
    // raw range drawn follows its view.
    void UpdateGraph();
    std::vector<GraphSeries> GraphData() const;
    bool TraceOn(int trace) const { return m_ids[static_cast<std::size_t>(trace)] > 0; }

    bool m_showZeroLine = false;
    std::deque<TelemDataPoint> m_history;
    TelemDataPoint m_latest;
    std::int16_t m_maxValue = 100;
    std::int16_t m_minValue = 0;
    std::array<std::int16_t, kChartTraces> m_ids{};
    std::array<std::string, kChartTraces> m_names;
    std::array<TColor, kChartTraces> m_colours{};
    int m_horizDivisions = 4;
    int m_vertDivisions = 4;
    std::uint32_t m_historyLength = 10000;
    TColor m_graphBackColor = clWhite;
    TColor m_referenceColor = clGray;
    bool m_useReferenceLap = false;
    int m_traceWidth = 1;
    ChartLayout m_layout;
    ChartWalk m_walk;
    std::array<std::vector<QPoint>, kChartTraces> m_points;
    std::vector<QPoint> m_referencePoints;
    std::array<ExtraChannelValue, kChartTraces - 1> m_extras{};
    // A paint that draws the legend's values column alone.
    bool m_valuesOnly = false;
    CGraphInteraction* m_graph;
    // The raw range drawn: the options' one unless zoomed.
    std::int32_t m_viewMin = 0;
    std::int32_t m_viewMax = 100;
};

// The chart recorder with two marker lines, the zero line's colour and its
// options dialog.
class TChartRecorder2 : public TChartRecorder1 {
    Q_OBJECT
public:
    TChartRecorder2(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    bool GetShowMinLine() const { return m_showMinLine; }
    void SetShowMinLine(bool value);
    bool GetShowMaxLine() const { return m_showMaxLine; }
    void SetShowMaxLine(bool value);
    // The line values and colours only repaint: they leave the geometry.
    std::int16_t GetMinLineValue() const { return m_minLineValue; }
    void SetMinLineValue(std::int16_t value);
    std::int16_t GetMaxLineValue() const { return m_maxLineValue; }
    void SetMaxLineValue(std::int16_t value);
    TColor GetMinLineColor() const { return m_minLineColor; }
    void SetMinLineColor(TColor value);
    TColor GetMaxLineColor() const { return m_maxLineColor; }
    void SetMaxLineColor(TColor value);
    TColor GetZeroLineColor() const { return m_zeroLineColor; }
    void SetZeroLineColor(TColor value);

    bool ShowOptions() override;
    void AssignGauge(const TTelemetryGauge* source) override;
    const CStreamClass& StreamClass() const override;

protected:
    void DrawMarkerLines(TGaugeCanvas& canvas) override;

private:
    void ResetOwnFields();
    template <class T>
    void Repaint(T& field, T value);

    bool m_showMinLine = false;
    std::int16_t m_minLineValue = 0;
    TColor m_minLineColor = clBlack;
    bool m_showMaxLine = false;
    std::int16_t m_maxLineValue = 0;
    TColor m_maxLineColor = clBlack;
    TColor m_zeroLineColor = clBlack;
};
