#pragma once

#include <cstdint>
#include <vector>

// Hands out the CAN identifiers of the peripherals: on each bus the next
// free run of span identifiers that starts on a multiple of span, above the
// bus's base identifier.
class CCanIdAllocator {
public:
    // One entry per bus; each bus starts just above its base identifier.
    void Reset(const std::vector<std::int16_t>& baseIds);
    bool HasBus(std::uint16_t bus) const { return bus < m_last.size(); }
    // The first identifier of a device of that span on the bus, without
    // taking it; a bus the table lacks counts as starting at 0.
    std::int16_t Peek(std::uint16_t bus, std::int32_t span) const;
    // The first identifier, now taken with the span behind it.
    std::int16_t Take(std::uint16_t bus, std::int32_t span);

private:
    // The last identifier already taken on each bus.
    std::vector<std::int16_t> m_last;
};
