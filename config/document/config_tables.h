#pragma once

#include <array>
#include <cstdint>
#include <string>

// Constant tables the configuration units share.

constexpr int kLogRateCount = 16;
constexpr int kTelemetryGroupCount = 13;

// Logging rate in Hz by rate code 0 to 15.
inline constexpr std::array<std::int32_t, kLogRateCount> LOG_RATE_HZ {
    1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 25, 250, 2500, 5000, 2000, 4000};

// Names of each rate code: the rate itself, one tenth and one hundredth of it.
extern const std::array<std::array<const char*, 3>, kLogRateCount> LOG_RATE_NAMES;

// The text of form 0, 1 or 2 of a rate name entry; "" for another form.
std::string GetRateText(const std::array<const char*, 3>& names, int form);

// "(No Group)", then "Group 1" to "Group 12".
extern const std::array<const char*, kTelemetryGroupCount> TELEMETRY_GROUP_NAMES;

// Written for a null object pointer in a device-tree archive.
const std::string& GetNullPtrTag();

// The rate in Hz of a rate code; 0 for a code outside 0 to 15.
std::int32_t GetLogRateHz(std::int32_t code);
