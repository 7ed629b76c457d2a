#include "service/objects/discovery/announcement_owner.h"

namespace qrn::com {

bool CAnnouncementOwner::Add(std::uint32_t id)
{
    std::lock_guard guard(m_lock);
    if (m_closed)
        return false;
    m_ids.insert(id);
    return true;
}

bool CAnnouncementOwner::Take(std::uint32_t id)
{
    std::lock_guard guard(m_lock);
    return m_ids.erase(id) != 0;
}

std::vector<std::uint32_t> CAnnouncementOwner::Close()
{
    std::lock_guard guard(m_lock);
    m_closed = true;
    std::vector<std::uint32_t> left(m_ids.begin(), m_ids.end());
    m_ids.clear();
    return left;
}

} // namespace qrn::com
