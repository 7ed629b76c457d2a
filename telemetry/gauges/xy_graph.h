#pragma once

#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "telemetry/gauges/captioned_gauge.h"
#include "telemetry/gauges/gauge_face_items.h"

#include <QPoint>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class CGraphInteraction;
struct GraphSeries;

// The X-Y graph: the second channel across, the first up, each new pair a
// point; the latest filled in the point colour, a trail of the previous ones
// as hollow circles.
class TXYGraph : public TCaptionedGauge {
    Q_OBJECT
public:
    struct RawPoint {
        std::int32_t X = 0;
        std::int32_t Y = 0;
        bool operator==(const RawPoint&) const = default;
    };
    // The raw limits and divisions of both axes.
    struct Axes {
        std::int16_t XMin = 0;
        std::int16_t XMax = 100;
        std::int16_t YMin = 0;
        std::int16_t YMax = 100;
        std::int32_t XDivisions = 4;
        std::int32_t YDivisions = 4;
    };

    TXYGraph(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    std::int16_t GetSecondChannelId() const override { return m_xChannel; }
    void SetSecondChannelId(std::int16_t id) override;
    bool HasSecondChannel() const override { return true; }
    const DisplayUnits& GetXUnits() const { return m_xUnits; }

    std::int16_t GetXMinValue() const { return m_axes.XMin; }
    void SetXMinValue(std::int16_t value);
    std::int16_t GetXMaxValue() const { return m_axes.XMax; }
    void SetXMaxValue(std::int16_t value);
    std::int16_t GetYMinValue() const { return m_axes.YMin; }
    void SetYMinValue(std::int16_t value);
    std::int16_t GetYMaxValue() const { return m_axes.YMax; }
    void SetYMaxValue(std::int16_t value);
    std::int32_t GetXDivisions() const { return m_axes.XDivisions; }
    void SetXDivisions(std::int32_t value);
    std::int32_t GetYDivisions() const { return m_axes.YDivisions; }
    void SetYDivisions(std::int32_t value);
    TColor GetPointColor() const { return m_pointColor; }
    void SetPointColor(TColor colour);
    TColor GetGraphBackColor() const { return m_graphBackColor; }
    void SetGraphBackColor(TColor colour);
    std::uint32_t GetRetainedPoints() const { return m_retainedPoints; }
    // Cuts the trail only at the next new value.
    void SetRetainedPoints(std::uint32_t count);
    bool GetXShowZeroLine() const { return m_xShowZeroLine; }
    void SetXShowZeroLine(bool show);
    bool GetYShowZeroLine() const { return m_yShowZeroLine; }
    void SetYShowZeroLine(bool show);

    // x is the second value, y the first.
    void SetValue(std::uint32_t sampleTime, std::int32_t value, std::int32_t secondValue) override;
    bool ShowOptions() override;
    QList<QAction*> PopupMenuExtras() const override;
    const CStreamClass& StreamClass() const override;

    // The latest point, none before the first value; the trail newest first.
    std::optional<RawPoint> LatestPoint() const { return m_hasPoint ? std::optional<RawPoint>(m_latest) : std::nullopt; }
    const std::deque<RawPoint>& Trail() const { return m_trail; }
    const std::string& XValueText() const { return m_xText; }
    const std::string& YValueText() const { return m_yText; }

    // The plot's edges (right and bottom just outside it, as the system's
    // rectangles have them), the caption line, the axis labels, the grid and
    // the raw values whose display value is 0 (none where 0 does not fit).
    struct Geometry {
        int TextHeight = 0;
        QRect CaptionBox;
        int Left = 0;
        int Top = 0;
        int Right = 0;
        int Bottom = 0;
        std::string XMinLabel;
        std::string XMaxLabel;
        std::string YMinLabel;
        std::string YMaxLabel;
        std::vector<LineSegment> Grid;
        std::optional<std::int16_t> XZero;
        std::optional<std::int16_t> YZero;
        // Where the zero lines go: only for a zero strictly between the
        // limits whose pixel lies strictly inside the plot.
        std::optional<int> XZeroPixel;
        std::optional<int> YZeroPixel;
    };
    static Geometry CalculateLayout(const TTextMeasure& measure, int width, int height, bool hasCaption,
                                    const Axes& axes, const DisplayUnits& xUnits, const DisplayUnits& yUnits);
    // The pixel of a raw point, none when it falls outside the plot or an
    // axis has no range.
    static std::optional<QPoint> MapPoint(const Geometry& geometry, const Axes& axes, RawPoint point);
    // The pixel offset of a raw offset along an axis, as MulDiv gives it; none
    // when it does not fit or the range is empty.
    static std::optional<int> ScaleOffset(std::int64_t offset, int pixels, std::int64_t range);

    const Geometry& CurrentGeometry() const { return m_geometry; }
    const Axes& CurrentAxes() const { return m_axes; }
    // Over the plot the wheel zooms about the pointer (Ctrl the other axis)
    // and, once zoomed (or with Shift), a drag pans, a double click goes back
    // and a right click shows the graph's menu; otherwise they move the
    // gauge, open its options and show its menu as for every gauge.
    CGraphInteraction& Graph() const { return *m_graph; }
    // The raw limits drawn: the options' ones unless zoomed.
    const Axes& ViewAxes() const { return m_view; }

protected:
    std::string GetCaptionText() const override;
    void CalculateGeometry(TGaugeCanvas& canvas) override;
    void DrawGauge(TGaugeCanvas& canvas) override;
    void ChannelChanged() override {}
    void SettingChanged(bool geometry) override;

private:
    // Tells the graph layer the plot, the range and the units; zoomed, the
    // raw limits drawn follow its view.
    void UpdateGraph();
    std::vector<GraphSeries> GraphData() const;

    std::int16_t m_xChannel = 0;
    bool m_xFound = false;
    CHANNEL_LIST_ENTRY m_xEntry;
    DisplayUnits m_xUnits;
    Axes m_axes;
    TColor m_pointColor = clRed;
    TColor m_graphBackColor = clWhite;
    std::uint32_t m_retainedPoints = 10;
    bool m_xShowZeroLine = false;
    bool m_yShowZeroLine = false;

    RawPoint m_latest;
    bool m_hasPoint = false;
    std::deque<RawPoint> m_trail;
    std::string m_xText;
    std::string m_yText;
    Geometry m_geometry;
    CGraphInteraction* m_graph;
    Axes m_view;
};
