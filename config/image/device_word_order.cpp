/*
 * Swaps bytes 0 and 1 with 2 and 3 in place: 11 22 33 44 becomes 33 44 11 22.
 */
#include "config/image/device_word_order.h"

#include <utility>

void SwapDeviceWords(std::uint8_t* bytes)
{
    std::swap(bytes[0], bytes[2]);
    std::swap(bytes[1], bytes[3]);
}

void SwapDeviceWords(std::uint8_t* bytes, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        SwapDeviceWords(bytes + 4 * i);
}
