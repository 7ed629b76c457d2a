#include "config/image/can_id_allocator.h"

namespace {

// A span below 1 (a type without identifiers) takes a single identifier
// rather than wrapping the mask round to 0.
std::int32_t UsableSpan(std::int32_t span) { return span < 1 ? 1 : span; }

} // namespace

void CCanIdAllocator::Reset(const std::vector<std::int16_t>& baseIds)
{
    m_last.clear();
    for (std::int16_t base : baseIds)
        m_last.push_back(static_cast<std::int16_t>(base + 1));
}

std::int16_t CCanIdAllocator::Peek(std::uint16_t bus, std::int32_t span) const
{
    const std::int32_t n = UsableSpan(span);
    const std::int32_t last = HasBus(bus) ? m_last[bus] : 0;
    return static_cast<std::int16_t>((last + n) & ~(n - 1));
}

std::int16_t CCanIdAllocator::Take(std::uint16_t bus, std::int32_t span)
{
    const std::int16_t first = Peek(bus, span);
    if (HasBus(bus))
        m_last[bus] = static_cast<std::int16_t>(first + UsableSpan(span) - 1);
    return first;
}
