/*
 * Holds the rate and telemetry group names and the range-checked lookups over the rate tables: a
 * rate code picks a frequency or a row of names, and a form picks the column in that row.
 */
#include "config/document/config_tables.h"

#include "foundation/pointer_record.h"

// Rows share their index with LOG_RATE_HZ, so both tables must change together. The order stops
// ascending at code 10: that is 25 Hz, whose row reads 25, 2.5 and, for 0.25 Hz, once/4 seconds.
const std::array<std::array<const char*, 3>, kLogRateCount> LOG_RATE_NAMES {{
    {"once/second", "once/10 seconds", "once/100 seconds"},
    {"twice/second", "once/5 seconds", "once/50 seconds"},
    {"5 times/second", "once/2 seconds", "once/20 seconds"},
    {"10 times/second", "once/second", "once/10 seconds"},
    {"20 times/second", "twice/second", "once/5 seconds"},
    {"50 times/second", "5 times/second", "once/2 seconds"},
    {"100 times/second", "10 times/second", "once/second"},
    {"200 times/second", "20 times/second", "twice/second"},
    {"500 times/second", "50 times/second", "5 times/second"},
    {"1000 times/second", "100 times/second", "10 times/second"},
    {"25 times/second", "2.5 times/second", "once/4 seconds"},
    {"250 times/second", "25 times/second", "2.5 times/second"},
    {"2500 times/second", "250 times/second", "25 times/second"},
    {"5000 times/second", "500 times/second", "50 times/second"},
    {"2000 times/second", "200 times/second", "20 times/second"},
    {"4000 times/second", "400 times/second", "40 times/second"},
}};

const std::array<const char*, kTelemetryGroupCount> TELEMETRY_GROUP_NAMES {
    "(No Group)", "Group 1", "Group 2", "Group 3", "Group 4",  "Group 5",  "Group 6",
    "Group 7",    "Group 8", "Group 9", "Group 10", "Group 11", "Group 12"};

const std::string& GetNullPtrTag()
{
    return kNullPointerId;
}

std::int32_t GetLogRateHz(std::int32_t code)
{
    // No valid code yields 0, so it marks a bad code; test for it before dividing by the rate.
    if (code < 0 || code >= kLogRateCount)
        return 0;
    return LOG_RATE_HZ[static_cast<std::size_t>(code)];
}

std::string GetRateText(const std::array<const char*, 3>& names, int form)
{
    if (form < 0 || form >= static_cast<int>(names.size()))
        return {};
    return names[static_cast<std::size_t>(form)];
}
