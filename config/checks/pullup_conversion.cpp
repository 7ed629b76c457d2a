#include "config/checks/pullup_conversion.h"

#include <cmath>

namespace {

constexpr double kInputResistance = 100000.0;
constexpr double kSupplyMillivolts = 5000.0;
constexpr double kFixedPullup = 1000.0;

double PullupOf(std::int16_t pullup, bool fixedPullup)
{
    return fixedPullup ? kFixedPullup : static_cast<double>(pullup);
}

// NaN fails both comparisons, so it is refused here too: casting it (or
// anything out of range) to an integer is undefined.
bool StoreTruncated(double value, std::int16_t& out)
{
    if (!(value >= -32768.0 && value <= 32767.0))
        return false;
    out = static_cast<std::int16_t>(std::trunc(value));
    return true;
}

} // namespace

double PullupDividerVoltage(double pullup, double input, double supply, double resistance)
{
    return input * supply * resistance / (pullup * (input + resistance) + input * resistance);
}

double PullupDividerResistance(double pullup, double input, double supply, double voltage)
{
    return pullup * input * voltage / (input * supply - voltage * (pullup + input));
}

bool ResistanceToPullupVoltage(std::int16_t resistance, std::int16_t pullup, bool fixedPullup, std::int16_t& out)
{
    out = 0;
    const double voltage = PullupDividerVoltage(PullupOf(pullup, fixedPullup), kInputResistance, kSupplyMillivolts,
                                                static_cast<double>(resistance));
    return StoreTruncated(voltage, out);
}

bool PullupVoltageToResistance(std::int16_t voltage, std::int16_t pullup, bool fixedPullup, std::int16_t& out)
{
    out = 0;
    const double resistance = PullupDividerResistance(PullupOf(pullup, fixedPullup), kInputResistance,
                                                      kSupplyMillivolts, static_cast<double>(voltage) + 1.0);
    return StoreTruncated(resistance, out);
}
