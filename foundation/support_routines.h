#pragma once

#include <cstdint>
#include <span>

// The standard serial baud rates the comms setup offers, in list order.
std::span<const std::int32_t> GetStandardBaudRates();
int GetBaudRateCount();

// value * 10^exponent into result. Returns 0 on success; 1 when the product
// does not fit in 32 bits or the exponent is 10 or more, leaving result as it
// was. Exponents of -10 or below give 0; negative ones truncate toward zero.
int ScaleByPowerOfTen(std::int32_t& result, std::int32_t value, std::int32_t exponent);

// Whether a comms item's length suits its template's format: format 0 takes
// 4-byte items, format 1 items of 5 to 8 bytes, format 4 any. itemsArea is the
// template's items area, item one item record; both raise std::out_of_range
// when too short for the fields read.
bool CheckItemModeCompatible(std::span<const std::uint8_t> itemsArea,
                             std::span<const std::uint8_t> item);

// Whether the record's count (signed 16 bits at offset 106) is above 1.
bool HasMultipleEntries(std::span<const std::uint8_t> record);
