#include "service/common/module_lock.h"

namespace qrn {

long CModuleLock::Lock()
{
    return ++m_count;
}

long CModuleLock::Unlock()
{
    const long count = --m_count;
    if (count == 0) {
        std::lock_guard lock(m_listenerLock);
        if (m_listener)
            m_listener->OnLockCountZero();
    }
    return count;
}

long CModuleLock::GetLockCount() const
{
    return m_count;
}

void CModuleLock::SetListener(IListener* listener)
{
    std::lock_guard lock(m_listenerLock);
    m_listener = listener;
}

CModuleLock& GetModuleLock()
{
    static CModuleLock lock;
    return lock;
}

} // namespace qrn
