/*
 * Keeps subscriptions per subject and observer and delivers events along two paths. Notify calls
 * an observer at once, under m_lock, unless the posting bit is set; then it merges the event into
 * m_pending and asks the notifier window for a drain, which later runs Drain on the window's
 * thread. m_drainLock spans a whole drain, so that Unsubscribe and Release can wait one out. Drain
 * takes m_lock while holding m_drainLock, so a thread must not wait for m_drainLock while it holds
 * m_lock.
 */
#include "service/notify/notifier.h"

#include "service/common/thread_id.h"
#include "service/notify/delivery_warning.h"
#include "service/notify/notifier_tracking.h"
#include "service/notify/notifier_window.h"

#include <vector>

namespace qrn {

namespace {

std::atomic<std::uint32_t> g_defaultMode{1};

} // namespace

INotifier* CreateNotifier()
{
    return new CNotifier;
}

void ReleaseNotifier(INotifier* notifier)
{
    if (notifier)
        notifier->Release();
}

void SetDefaultDeliveryMode(std::uint32_t mode)
{
    if (mode != 0)
        g_defaultMode = mode;
}

std::uint32_t GetDefaultDeliveryMode()
{
    return g_defaultMode;
}

CNotifier::~CNotifier()
{
    UntrackNotifier(this);
    // No tracker reaches the hub once it has gone.
    ForgetNotifierInEveryTracker(this);
}

// Unregister comes first, so that drain events still queued in the window find no request and
// leave the hub alone; then a drain already begun is waited out, and only then is the memory
// freed. A hub that never posted does not cause a window to be made here.
void CNotifier::Release()
{
    if (CNotifierWin* window = ExistingNotifierWindow())
        window->Unregister(this);
    {
        // A drain of this hub that runs on the window's thread ends first.
        std::lock_guard drain(m_drainLock);
    }
    delete this;
}

// The caller holds m_lock. The pointer leads into the map, so it is good only until that entry is
// erased.
CNotifier::Subscription* CNotifier::Find(IObserver* observer, ISubject* subject)
{
    const auto table = m_subjects.find(subject);
    if (table == m_subjects.end())
        return nullptr;
    const auto found = table->second.find(observer);
    return found == table->second.end() ? nullptr : &found->second;
}

bool CNotifier::CheckDeliveryThread(const Subscription& subscription)
{
    // Mode 0 is resolved at each check, so a new default also reaches existing subscriptions: with
    // the default at 2, a mode 0 record owned by thread 7 is refused on thread 9.
    const std::uint32_t mode = subscription.mode == 0 ? GetDefaultDeliveryMode() : subscription.mode;
    if (mode != 2 || CurrentThreadId() == subscription.ownerThread)
        return true;
    ShowDeliveryBlockedWarning();
    return false;
}

void CNotifier::Subscribe(IObserver* observer, ISubject* subject, std::uint32_t mode, std::uint32_t mask)
{
    bool added = false;
    {
        std::lock_guard guard(m_lock);
        Subscriptions& table = m_subjects[subject];
        const auto found = table.find(observer);
        if (found == table.end()) {
            Subscription subscription;
            subscription.observer = observer;
            subscription.mask = mask;
            subscription.mode = std::uint8_t(mode);
            subscription.ownerThread = mode == 3 ? 0 : CurrentThreadId();
            table.emplace(observer, subscription);
            added = true;
        } else if (CheckDeliveryThread(found->second)) {
            // A repeat subscription only widens the mask: 2 and then 4 gives 6, while the first
            // mode and owner stay.
            found->second.mask |= mask;
        }
    }
    // After the lock: trackers are walked under a lock of their own, which
    // is held while they call hubs.
    if (added)
        TrackNotifier(this);
}

void CNotifier::Unsubscribe(IObserver* observer, ISubject* subject, std::uint32_t mask)
{
    {
        std::lock_guard guard(m_lock);
        Subscription* subscription = Find(observer, subject);
        if (!subscription)
            return;
        // A partial mask clears bits and keeps the record: 2 taken from 6 leaves 4. Mask 0 or the
        // exact mask goes on to full removal.
        if (mask != 0 && mask != subscription->mask) {
            subscription->mask &= ~mask;
            return;
        }
        m_subjects[subject].erase(observer);
        std::erase_if(m_pending, [observer](const auto& entry) { return entry.first.first == observer; });
    }
    // A drain running on another thread may hold a record of it: the
    // observer is let go only once that drain has ended. Not from inside a
    // delivery on this thread, which holds what the drain needs.
    const std::uint32_t self = CurrentThreadId();
    // m_lock is free by now; were it held, the drain could not get through its own lookup and
    // neither thread would go on. Taking the lock and dropping it is the whole wait.
    if (m_drainingThread != self && m_notifyingThread != self) {
        std::lock_guard drain(m_drainLock);
    }
}

bool CNotifier::IsSubscribed(IObserver* observer, ISubject* subject, std::uint32_t mask)
{
    std::lock_guard guard(m_lock);
    const Subscription* subscription = Find(observer, subject);
    return subscription && (mask == 0 || (subscription->mask & mask) != 0);
}

void CNotifier::Resume(IObserver* observer, ISubject* subject)
{
    std::lock_guard guard(m_lock);
    if (Subscription* subscription = Find(observer, subject))
        subscription->active = 1;
}

// Notify tests the flag and Drain does not: events queued earlier are still delivered, while those
// raised during the suspension are skipped, not kept for Resume.
void CNotifier::Suspend(IObserver* observer, ISubject* subject)
{
    std::lock_guard guard(m_lock);
    if (Subscription* subscription = Find(observer, subject))
        subscription->active = 0;
}

bool CNotifier::IsEnabled()
{
    std::lock_guard guard(m_lock);
    return m_enabled;
}

// Only new notifications are stopped; what is already pending is still drained.
void CNotifier::Enable(bool enabled)
{
    std::lock_guard guard(m_lock);
    m_enabled = enabled;
}

void CNotifier::SetObserverThread(IObserver* observer, ISubject* subject, std::uint32_t threadId)
{
    bool found = false;
    {
        std::lock_guard guard(m_lock);
        if (Subscription* subscription = Find(observer, subject)) {
            subscription->ownerThread = threadId;
            found = true;
        }
    }
    if (found)
        TrackNotifier(this);
}

void CNotifier::ReassignThread(std::uint32_t oldThreadId, std::uint32_t newThreadId)
{
    bool changed = false;
    {
        std::lock_guard guard(m_lock);
        for (auto& [subject, table] : m_subjects) {
            for (auto& [observer, subscription] : table) {
                if (subscription.ownerThread == oldThreadId) {
                    subscription.ownerThread = newThreadId;
                    changed = true;
                }
            }
        }
        // Queued entries carry a copy of the subscription, and Drain checks that copy, so the
        // owner has to move here too.
        for (auto& [key, pending] : m_pending) {
            if (pending.subscription.ownerThread == oldThreadId) {
                pending.subscription.ownerThread = newThreadId;
                changed = true;
            }
        }
    }
    if (changed)
        TrackNotifier(this);
}

void CNotifier::Notify(ISubject* subject, std::uint32_t bits)
{
    std::lock_guard guard(m_lock);
    // Restored on the way out, for notifications inside deliveries.
    const std::uint32_t outer = m_notifyingThread.exchange(CurrentThreadId());
    // Declared after the guard and so destroyed before it: the slot is put back while m_lock is
    // still held. A nested Notify restores this thread's id, the outermost one 0.
    struct Restore {
        std::atomic<std::uint32_t>& slot;
        std::uint32_t value;
        ~Restore() { slot = value; }
    } restore{m_notifyingThread, outer};
    if (!m_enabled)
        return;
    const auto table = m_subjects.find(subject);
    if (table == m_subjects.end())
        return;
    // An observer called directly may change the subscriptions: the walk
    // goes over the observers as they were and looks each one up again.
    std::vector<IObserver*> observers;
    for (const auto& [observer, subscription] : table->second)
        observers.push_back(observer);
    for (IObserver* observer : observers) {
        const Subscription* found = Find(observer, subject);
        if (!found || !found->active || (found->mask & bits) == 0)
            continue;
        const Subscription subscription = *found;
        if (bits & kNotifyPost) {
            // Only the first entry asks for a drain, since Drain takes the whole map. Events 3 and
            // 5 for one pair, raised before the drain, arrive as a single OnNotify with 7.
            const bool wasEmpty = m_pending.empty();
            auto [pending, made] = m_pending.try_emplace({observer, subject});
            if (made) {
                pending->second.subscription = subscription;
                pending->second.subscription.active = 1;
                pending->second.subject = subject;
            }
            pending->second.bits |= bits;
            if (wasEmpty)
                GetNotifierWindow()->PostDrain(this);
        } else if (CheckDeliveryThread(subscription)) {
            observer->OnNotify(subject, bits);
        }
    }
}

std::unique_lock<std::recursive_mutex> CNotifier::LockForDrain()
{
    return std::unique_lock(m_drainLock);
}

void CNotifier::Drain(std::unique_lock<std::recursive_mutex> drainLock)
{
    m_drainingThread = CurrentThreadId();
    std::map<std::pair<IObserver*, ISubject*>, Pending> batch;
    {
        // The swap leaves m_pending empty, so a notification posted during a delivery starts a new
        // batch with a drain request of its own. Deliveries then run without m_lock, in key order
        // and not in the order raised.
        std::lock_guard guard(m_lock);
        batch.swap(m_pending);
    }
    for (const auto& [key, pending] : batch) {
        // An observer unsubscribed since the batch was taken is not called.
        bool subscribed = false;
        {
            std::lock_guard guard(m_lock);
            subscribed = Find(key.first, key.second) != nullptr;
        }
        if (subscribed && CheckDeliveryThread(pending.subscription))
            pending.subscription.observer->OnNotify(pending.subject, pending.bits);
    }
    m_drainingThread = 0;
    // The hub may be gone once the lock is free.
    drainLock.unlock();
}

} // namespace qrn
