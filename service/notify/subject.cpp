/*
 * Passes a subject's subscription calls on to its hub and manages the lifetime of a hub that is
 * made on demand.
 */
#include "service/notify/subject.h"

#include "service/notify/notifier.h"

namespace qrn {

void CSubject::Subscribe(IObserver* observer, std::uint32_t mask, std::uint32_t mode)
{
    GetNotifier()->Subscribe(observer, this, mode, mask);
}

void CSubject::Unsubscribe(IObserver* observer, std::uint32_t mask)
{
    GetNotifier()->Unsubscribe(observer, this, mask);
}

bool CSubject::IsSubscribed(IObserver* observer, std::uint32_t mask)
{
    return GetNotifier()->IsSubscribed(observer, this, mask);
}

void CSubject::SetObserverThread(IObserver* observer, std::uint32_t threadId)
{
    GetNotifier()->SetObserverThread(observer, this, threadId);
}

// The base answers 0 to every query; a subject with something to report overrides it.
std::int32_t CSubject::QuerySubject(std::int32_t)
{
    return 0;
}

void CSubject::ResumeObserver(IObserver* observer)
{
    GetNotifier()->Resume(observer, this);
}

void CSubject::SuspendObserver(IObserver* observer)
{
    GetNotifier()->Suspend(observer, this);
}

CNotifierHolder::~CNotifierHolder()
{
    Release();
}

INotifier* CNotifierHolder::Get()
{
    std::lock_guard guard(m_lock);
    if (!m_notifier)
        m_notifier = CreateNotifier();
    return m_notifier;
}

INotifier* CNotifierHolder::Peek()
{
    std::lock_guard guard(m_lock);
    return m_notifier;
}

void CNotifierHolder::Release()
{
    INotifier* notifier = nullptr;
    {
        std::lock_guard guard(m_lock);
        // Of two racing calls one gets the hub and the other null. The hub ends outside m_lock,
        // since that may wait for a drain whose observers could call Get or Peek on this holder.
        notifier = std::exchange(m_notifier, nullptr);
    }
    ReleaseNotifier(notifier);
}

} // namespace qrn
