#pragma once

#include <cstdint>

// One entry of the configuration image's constants block: a constant
// channel, the live slot it is offered in and its value. An entry of
// channel 0 is unused.
struct CONSTANT_CHANNEL {
    std::int16_t ChannelId;
    std::int16_t Slot;
    std::int16_t Value;
    std::uint8_t Reserved[6];
};
static_assert(sizeof(CONSTANT_CHANNEL) == 12, "the image's entries are 12 bytes");
