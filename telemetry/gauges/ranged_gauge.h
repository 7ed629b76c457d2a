#pragma once

#include "telemetry/gauges/captioned_gauge.h"
#include "telemetry/gauges/gauge_markers.h"

#include <cstdint>
#include <vector>

struct CStreamProperty;

// A gauge over a range of its channel's raw values with two markers in it
// (bar, dial): the minimum, the maximum, the markers' points, shown flags
// and colours, and their layout rows.
class TRangedGauge : public TCaptionedGauge {
    Q_OBJECT
public:
    static constexpr TColor kOrange = 0x004080FF;

    // The maximum a new gauge starts with.
    TRangedGauge(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds, std::int16_t initialMax);

    std::int16_t GetMinValue() const { return m_minValue; }
    void SetMinValue(std::int16_t value);
    std::int16_t GetMaxValue() const { return m_maxValue; }
    void SetMaxValue(std::int16_t value);
    // Markers 0 and 1; other indexes read 0, false and clWindow.
    std::int16_t GetMarkerPoint(int index) const { return m_markers.Point(index); }
    void SetMarkerPoint(int index, std::int16_t point);
    bool GetMarkerShown(int index) const { return m_markers.Shown(index); }
    void SetMarkerShown(int index, bool shown);
    virtual TColor GetMarkerColor(int index) const { return m_markers.Colour(index); }
    void SetMarkerColor(int index, TColor colour);

    // The pairs (index, point) of the shown markers, as layouts carry them.
    std::vector<std::int32_t> MarkerPointList() const { return m_markers.PointPairs(); }
    void SetMarkerPointList(const std::vector<std::int32_t>& pairs);
    std::vector<std::int32_t> MarkerColorList() const { return m_markers.ColourPairs(); }
    void SetMarkerColorList(const std::vector<std::int32_t>& pairs);

protected:
    // The range and the markers as after construction.
    void ResetRange();
    // "MinValue" and "MaxValue", whose stream default 0 is not the initial
    // maximum, so the maximum is written always.
    static std::vector<CStreamProperty> RangeStreamRows(std::int16_t initialMax);
    // "MarkerPoints" and, with colours, "MarkerColors": written always.
    static std::vector<CStreamProperty> MarkerListRows(bool withColours);

    CGaugeMarkers m_markers{kOrange, clRed};

private:
    std::int16_t m_initialMax;
    std::int16_t m_maxValue;
    std::int16_t m_minValue = 0;
};
