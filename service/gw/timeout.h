#pragma once

#include <cstdint>

namespace qrn::gw {

// A time-out over the wrapping tick count: the unsigned difference from the
// start makes the wrap harmless.
class CTimeout {
public:
    virtual ~CTimeout() = default;

    virtual void SetTimeout(std::uint32_t milliseconds) { m_timeout = milliseconds; }
    virtual void SetStart(std::uint32_t tick) { m_start = tick; }

    // Milliseconds left at the tick count now; 0 once it has run out.
    std::uint32_t Remaining(std::uint32_t now) const
    {
        const std::uint32_t spent = now - m_start;
        return spent > m_timeout ? 0 : m_timeout - spent;
    }

private:
    std::uint32_t m_timeout = 0;
    std::uint32_t m_start = 0;
};

} // namespace qrn::gw
