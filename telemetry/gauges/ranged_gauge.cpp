/*
 * Keeps the limits and markers of a gauge and builds their stream rows. The single setters report
 * through SettingChanged only when something really changed, and the list setters go through them
 * marker by marker, so both ways give the same reports. The row builders are static and need no
 * gauge to exist.
 */
#include "telemetry/gauges/ranged_gauge.h"

#include "telemetry/gauges/stream_rows.h"

TRangedGauge::TRangedGauge(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds, std::int16_t initialMax)
    : TCaptionedGauge(owner, slotIds), m_initialMax(initialMax), m_maxValue(initialMax)
{
}

void TRangedGauge::ResetRange()
{
    // Writes the fields directly and calls no SettingChanged, so a caller that needs the reset
    // noticed has to report it. The current value goes back to 0 along with the range.
    m_maxValue = m_initialMax;
    m_minValue = 0;
    m_value = 0;
    m_markers = CGaugeMarkers(kOrange, clRed);
}

void TRangedGauge::SetMinValue(std::int16_t value)
{
    // The limits are not checked against each other, so they can be set in either order, and the
    // minimum may exceed the maximum in between.
    if (value == m_minValue)
        return;
    m_minValue = value;
    SettingChanged(true);
}

void TRangedGauge::SetMaxValue(std::int16_t value)
{
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    SettingChanged(true);
}

void TRangedGauge::SetMarkerPoint(int index, std::int16_t point)
{
    if (m_markers.SetPoint(index, point))
        SettingChanged(true);
}

void TRangedGauge::SetMarkerShown(int index, bool shown)
{
    if (m_markers.SetShown(index, shown))
        SettingChanged(true);
}

void TRangedGauge::SetMarkerColor(int index, TColor colour)
{
    if (m_markers.SetColour(index, colour))
        SettingChanged(true);
}

void TRangedGauge::SetMarkerPointList(const std::vector<std::int32_t>& pairs)
{
    // The pairs come back through this class's own setters instead of being stored directly, so
    // that each change is reported.
    m_markers.ApplyPointPairs(
        pairs, [this](int marker, std::int16_t point) { SetMarkerPoint(marker, point); },
        [this](int marker, bool shown) { SetMarkerShown(marker, shown); });
}

void TRangedGauge::SetMarkerColorList(const std::vector<std::int32_t>& pairs)
{
    m_markers.ApplyColourPairs(pairs, [this](int marker, TColor colour) { SetMarkerColor(marker, colour); });
}

std::vector<CStreamProperty> TRangedGauge::RangeStreamRows(std::int16_t initialMax)
{
    using Self = TRangedGauge;
    std::vector<CStreamProperty> rows;
    rows.push_back(ShortRow<Self>("MinValue", &Self::GetMinValue, &Self::SetMinValue));
    // The maximum is passed in because no object is at hand to ask; it should be the number the
    // gauge's constructor gets, or the row's initial value and a new gauge would disagree.
    rows.push_back(ShortRow<Self>("MaxValue", &Self::GetMaxValue, &Self::SetMaxValue)
                       .WithInitial(CPropertyValue::Of(initialMax)));
    return rows;
}

std::vector<CStreamProperty> TRangedGauge::MarkerListRows(bool withColours)
{
    using Self = TRangedGauge;
    std::vector<CStreamProperty> rows;
    rows.push_back(ListProperty<Self>(
        "MarkerPoints", [](const Self& g) { return g.MarkerPointList(); },
        [](Self& g, const std::vector<std::int32_t>& v) { g.SetMarkerPointList(v); }));
    if (withColours)
        rows.push_back(ListProperty<Self>(
            "MarkerColors", [](const Self& g) { return g.MarkerColorList(); },
            [](Self& g, const std::vector<std::int32_t>& v) { g.SetMarkerColorList(v); }));
    return rows;
}
