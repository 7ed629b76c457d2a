/*
 * Turns the state of a gauge's two markers into flat integer lists and back, and picks the colour
 * of a marker that a value has passed. The free functions work through callbacks, and the
 * CGaugeMarkers methods supply its own getters to them. Reading goes through setters given by the
 * caller, so the object itself is not changed here.
 */
#include "telemetry/gauges/gauge_markers.h"

std::vector<std::int32_t> MarkerPointPairs(const std::function<bool(int)>& shown,
                                           const std::function<std::int16_t(int)>& point)
{
    // Points 100 and 250 with both markers shown give {0, 100, 1, 250}; a hidden marker adds
    // nothing, so its point is not stored.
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
    // Testing i + 1 leaves out an unpaired last integer and also copes with an empty list, where
    // size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (IsMarkerIndex(pairs[i]))
            apply(pairs[i], pairs[i + 1]);
    }
}

std::vector<std::int32_t> CGaugeMarkers::PointPairs() const
{
    return MarkerPointPairs([this](int marker) { return Shown(marker); }, [this](int marker) { return Point(marker); });
}

void CGaugeMarkers::ApplyPointPairs(const std::vector<std::int32_t>& pairs,
                                    const std::function<void(int, std::int16_t)>& setPoint,
                                    const std::function<void(int, bool)>& setShown) const
{
    ForEachMarkerPair(pairs, [&](int marker, std::int32_t point) {
        // Layout integers are wider than a point, so 40000 is held to 32767 instead of wrapping to
        // a negative number.
        setPoint(marker, ClampToInt16(point));
        setShown(marker, true);
    });
}

std::vector<std::int32_t> CGaugeMarkers::ColourPairs() const
{
    return MarkerValuePairs([this](int marker) { return Colour(marker); });
}

void CGaugeMarkers::ApplyColourPairs(const std::vector<std::int32_t>& pairs,
                                     const std::function<void(int, TColor)>& setColour) const
{
    ForEachMarkerPair(pairs, [&](int marker, std::int32_t colour) { setColour(marker, colour); });
}

TColor CGaugeMarkers::PassedColour(std::int32_t limit, std::int32_t value, TColor otherwise) const
{
    TColor colour = otherwise;
    for (int marker = 0; marker < 2; ++marker) {
        // The limit rises to each marker taken: with limit 0, value 60 and points 50 and 30,
        // marker 0 raises it to 50 and marker 1 is passed over. The >= lets marker 1 win when both
        // points are equal.
        if (Shown(marker) && Point(marker) >= limit && Point(marker) < value) {
            colour = Colour(marker);
            limit = Point(marker);
        }
    }
    return colour;
}
