#pragma once

#include <cstdint>

// One entry of the configuration image's constants block: a constant
// channel, the live slot it is offered in, its value and the value it
// starts with. An entry of channel 0 is unused; the reserved bytes are
// carried over untouched.
struct CONSTANT_CHANNEL {
    std::int16_t ChannelId;
    std::int16_t Slot;
    std::int16_t Value;
    std::int16_t InitialValue;
    std::uint8_t Reserved[4];
};
static_assert(sizeof(CONSTANT_CHANNEL) == 12, "the image's entries are 12 bytes");
