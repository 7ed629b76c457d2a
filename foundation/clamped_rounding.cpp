#include "foundation/clamped_rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

template <class Int>
bool ToIntClamped(double value, Int& result)
{
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min()) - 0.5;
    constexpr double high = static_cast<double>(std::numeric_limits<Int>::max()) + 0.5;
    if (std::isnan(value)) {
        result = 0;
        return true;
    }
    if (value <= low) {
        result = std::numeric_limits<Int>::min();
        return true;
    }
    if (value >= high) {
        result = std::numeric_limits<Int>::max();
        return true;
    }
    result = static_cast<Int>(RoundToNearest(value));
    return false;
}

} // namespace

double RoundToNearest(double x)
{
    return std::floor(x + 0.5);
}

bool DoubleToInt32Clamped(const double& value, std::int32_t& result)
{
    return ToIntClamped(value, result);
}

bool DoubleToInt16Clamped(const double& value, std::int16_t& result)
{
    return ToIntClamped(value, result);
}

bool IntToInt16Clamped(std::int32_t value, std::int16_t& result)
{
    const std::int32_t clamped = std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                          std::numeric_limits<std::int16_t>::max());
    result = static_cast<std::int16_t>(clamped);
    return clamped != value;
}
