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
