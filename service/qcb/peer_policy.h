#pragma once

#include "service/engine/device_address.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace QCB::UDP {

// Why a source is not served; kServed for one that is.
enum class Refusal {
    kServed,
    kIpv4,
    kNotUnicast,
    kPortZero,
    kOffLink,
};
const char* RefusalText(Refusal refusal);

// An IPv6 prefix on one interface.
struct OnLinkPrefix {
    std::int32_t interface = 0;
    std::uint8_t bytes[16] = {};
    int length = 0;
};

// The on-link prefixes of every interface and which one is loopback, read
// from the system at most once a second.
class COnLinkTable {
public:
    const std::vector<OnLinkPrefix>& Prefixes(std::chrono::steady_clock::time_point now);
    bool IsLoopback(std::int32_t interface, std::chrono::steady_clock::time_point now);

private:
    void Refresh(std::chrono::steady_clock::time_point now);

    std::vector<OnLinkPrefix> m_prefixes;
    std::vector<std::int32_t> m_loopbacks;
    std::chrono::steady_clock::time_point m_read{};
    bool m_valid = false;
};

// The source's reason to be refused. Only IPv6 unicast sources on the
// arriving interface's link are served: link-local ones, those in one of its
// on-link prefixes, and ::1 on loopback.
Refusal ClassifySource(const qrn::CQrnDiscoveryDeviceAddress& source, std::int32_t arrival,
                       const std::vector<OnLinkPrefix>& prefixes, bool arrivedOnLoopback);

} // namespace QCB::UDP
