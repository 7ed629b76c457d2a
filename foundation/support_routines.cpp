#include "foundation/support_routines.h"

#include <array>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::array<std::int32_t, 11> kBaudRates = {1200, 2400, 4800, 8192, 9600, 10472,
                                                     19200, 31250, 38400, 57600, 115200};

std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (bytes.size() < offset + 2)
        throw std::out_of_range("record too short");
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::int16_t ReadI16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(ReadU16(bytes, offset));
}

} // namespace

std::span<const std::int32_t> GetStandardBaudRates()
{
    return kBaudRates;
}

int GetBaudRateCount()
{
    return static_cast<int>(kBaudRates.size());
}

int ScaleByPowerOfTen(std::int32_t& result, std::int32_t value, std::int32_t exponent)
{
    if (exponent <= -10 || value == 0) {
        result = 0;
        return 0;
    }
    if (exponent >= 10)
        return 1;
    std::int32_t power = 1;
    for (std::int32_t i = 0; i < (exponent < 0 ? -exponent : exponent); ++i)
        power *= 10;
    if (exponent > 0) {
        if (std::numeric_limits<std::int32_t>::max() / power < value
            || value < std::numeric_limits<std::int32_t>::min() / power)
            return 1;
        result = value * power;
    } else {
        result = value / power;
    }
    return 0;
}

bool CheckItemModeCompatible(std::span<const std::uint8_t> itemsArea,
                             std::span<const std::uint8_t> item)
{
    const std::int16_t format = ReadI16(itemsArea, 7680);
    const std::uint16_t length = ReadU16(item, 6);
    return (format == 0 && length == 4) || (format == 1 && length >= 5 && length <= 8)
        || format == 4;
}

bool HasMultipleEntries(std::span<const std::uint8_t> record)
{
    return ReadI16(record, 106) > 1;
}
