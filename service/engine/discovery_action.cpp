/*
 * Hands a result from the engine thread to the waiting poster through a flag guarded by a mutex.
 */
#include "service/engine/discovery_action.h"

namespace qrn {

void CQrnDiscoveryAction::Run(CQrnDiscovery* engine)
{
    Complete(Execute(engine));
}

void CQrnDiscoveryAction::Fail()
{
    Complete(false);
}

void CQrnDiscoveryAction::Complete(bool result)
{
    std::lock_guard guard(m_lock);
    m_result = result;
    m_completed = true;
    // Notified under the lock, so the poster cannot return from Wait and destroy m_done during the
    // call.
    m_done.notify_all();
}

bool CQrnDiscoveryAction::Wait()
{
    std::unique_lock guard(m_lock);
    m_done.wait(guard, [this] { return m_completed; });
    return m_result;
}

} // namespace qrn
