#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

namespace qrn::com {

// The identifiers of the announcements one client made, shared by its
// service object and the announce objects it hands out: only the client
// that made an announcement may revoke it, and what it leaves is revoked
// when its service object ends.
class CAnnouncementOwner {
public:
    // False once closed: the announcement must be revoked at once.
    bool Add(std::uint32_t id);
    // True when the identifier was this client's; it is then no longer.
    bool Take(std::uint32_t id);
    // Every identifier left; later Adds are refused.
    std::vector<std::uint32_t> Close();

private:
    std::mutex m_lock;
    std::set<std::uint32_t> m_ids; // guarded by m_lock
    bool m_closed = false;         // guarded by m_lock
};

} // namespace qrn::com
