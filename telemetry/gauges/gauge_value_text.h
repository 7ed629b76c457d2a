#pragma once

#include <cstdint>
#include <string>

class DisplayUnits;

// Value texts of the gauges. A raw value the units cannot show (the
// conversion overflows) gives "####" instead of failing, so that painting a
// gauge never fails on a value.
inline constexpr const char* kUnshowableValueText = "####";

std::string GaugeRaw16Text(const DisplayUnits& units, std::int16_t raw, bool withAbbreviation);
std::string GaugeRaw32Text(const DisplayUnits& units, std::int32_t raw, bool withAbbreviation);
std::string GaugeTimeText(const DisplayUnits& units, std::int32_t raw, bool withAbbreviation,
                          std::int32_t timeFormat);
