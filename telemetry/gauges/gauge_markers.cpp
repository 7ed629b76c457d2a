#include "telemetry/gauges/gauge_markers.h"

std::vector<std::int32_t> MarkerPointPairs(const std::function<bool(int)>& shown,
                                           const std::function<std::int16_t(int)>& point)
{
    std::vector<std::int32_t> pairs;
    for (int marker = 0; marker < 2; ++marker) {
        if (shown(marker)) {
            pairs.push_back(marker);
            pairs.push_back(point(marker));
        }
    }
    return pairs;
}

std::vector<std::int32_t> MarkerValuePairs(const std::function<std::int32_t(int)>& value)
{
    return {0, value(0), 1, value(1)};
}

void ForEachMarkerPair(const std::vector<std::int32_t>& pairs, const std::function<void(int, std::int32_t)>& apply)
{
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (IsMarkerIndex(pairs[i]))
            apply(pairs[i], pairs[i + 1]);
    }
}
