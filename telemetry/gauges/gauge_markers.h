#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// The two markers of the bar and the dial as layouts carry them: lists of
// integer pairs (marker index, value), index 0 or 1; pairs of other indexes
// and an unpaired last integer are left out.

inline bool IsMarkerIndex(int index)
{
    return index == 0 || index == 1;
}

// The pairs of the shown markers, marker 1 first.
std::vector<std::int32_t> MarkerPointPairs(const std::function<bool(int)>& shown,
                                           const std::function<std::int16_t(int)>& point);
// The pairs of both markers.
std::vector<std::int32_t> MarkerValuePairs(const std::function<std::int32_t(int)>& value);
// Calls apply for each pair of a marker index.
void ForEachMarkerPair(const std::vector<std::int32_t>& pairs, const std::function<void(int, std::int32_t)>& apply);

inline std::int16_t ClampToInt16(std::int32_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

#include "platform/colour.h"

#include <array>

// The two markers of a gauge: a point, whether it is shown and a colour
// each. Setters answer whether anything changed; indexes other than 0 and 1
// read 0, false and clWindow and change nothing.
class CGaugeMarkers {
public:
    CGaugeMarkers(TColor first, TColor second) : m_colours{first, second} {}

    std::int16_t Point(int index) const { return IsMarkerIndex(index) ? m_points[Slot(index)] : 0; }
    bool Shown(int index) const { return IsMarkerIndex(index) && m_shown[Slot(index)]; }
    TColor Colour(int index) const { return IsMarkerIndex(index) ? m_colours[Slot(index)] : clWindow; }
    bool SetPoint(int index, std::int16_t point) { return Set(m_points, index, point); }
    bool SetShown(int index, bool shown) { return Set(m_shown, index, shown); }
    bool SetColour(int index, TColor colour) { return Set(m_colours, index, colour); }

    // The pairs (index, point) of the shown markers, and their reading,
    // which shows each marker named.
    std::vector<std::int32_t> PointPairs() const;
    void ApplyPointPairs(const std::vector<std::int32_t>& pairs, const std::function<void(int, std::int16_t)>& setPoint,
                         const std::function<void(int, bool)>& setShown) const;
    // The pairs (index, colour) of both markers, and their reading.
    std::vector<std::int32_t> ColourPairs() const;
    void ApplyColourPairs(const std::vector<std::int32_t>& pairs,
                          const std::function<void(int, TColor)>& setColour) const;

    // The colour of the highest marker shown at or above the limit and
    // below the value (of two at one point, the second), else the colour given.
    TColor PassedColour(std::int32_t limit, std::int32_t value, TColor otherwise) const;

private:
    static std::size_t Slot(int index) { return static_cast<std::size_t>(index); }
    template <class T>
    bool Set(std::array<T, 2>& values, int index, T value)
    {
        if (!IsMarkerIndex(index) || values[Slot(index)] == value)
            return false;
        values[Slot(index)] = value;
        return true;
    }

    std::array<std::int16_t, 2> m_points{};
    std::array<bool, 2> m_shown{};
    std::array<TColor, 2> m_colours;
};
