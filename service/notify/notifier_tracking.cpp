/*
 * Keeps, for each attached thread, the set of hubs in which it made or moved subscriptions, so
 * that one call can move them all to another thread id. Hubs enter through TrackNotifier;
 * ReassignThread copies the set and calls the hubs with the lock released, while the counts in
 * g_inUse make an ending hub wait.
 */
#include "service/notify/notifier_tracking.h"

#include "service/notify/notifier.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace qrn {

namespace {

std::atomic<bool> g_tracking{false};
// Guards every tracker's hubs. A tracker calls its hubs without it, having
// counted each as in use; a hub that ends waits until it is in use no more.
std::mutex g_trackersLock;
std::condition_variable g_hubReleased;
std::set<notifier::CTrackNotifiers*> g_trackers; // guarded by g_trackersLock
std::map<INotifier*, int> g_inUse;              // guarded by g_trackersLock
thread_local notifier::CTrackNotifiers* t_tracker = nullptr;

} // namespace

namespace notifier {

CTrackNotifiers::CTrackNotifiers()
{
    std::lock_guard guard(g_trackersLock);
    g_trackers.insert(this);
}

CTrackNotifiers::~CTrackNotifiers()
{
    std::lock_guard guard(g_trackersLock);
    g_trackers.erase(this);
}

void CTrackNotifiers::Release()
{
    if (t_tracker == this)
        t_tracker = nullptr;
    delete this;
}

void CTrackNotifiers::Attach()
{
    if (g_tracking && !t_tracker)
        t_tracker = this;
}

void CTrackNotifiers::Detach()
{
    if (g_tracking)
        t_tracker = nullptr;
}

void CTrackNotifiers::ReassignThread(std::uint32_t oldThreadId, std::uint32_t newThreadId)
{
    std::vector<INotifier*> hubs;
    {
        std::lock_guard guard(g_trackersLock);
        hubs.assign(m_hubs.begin(), m_hubs.end());
        // All are counted before the first call, so that a hub late in the list cannot end while
        // earlier ones are being called. Two trackers walking the same hub give it a count of 2.
        for (INotifier* hub : hubs)
            ++g_inUse[hub];
    }
    for (INotifier* hub : hubs) {
        // The hub may call TrackNotifier from here, which takes g_trackersLock; that mutex is not
        // recursive, so it must be free.
        hub->ReassignThread(oldThreadId, newThreadId);
        std::lock_guard guard(g_trackersLock);
        if (--g_inUse[hub] == 0)
            g_inUse.erase(hub);
        g_hubReleased.notify_all();
    }
}

} // namespace notifier

void StartNotifierTracking()
{
    g_tracking = true;
}

void StopNotifierTracking()
{
    g_tracking = false;
}

notifier::ITrackNotifiers* CreateNotifierTracker()
{
    return new notifier::CTrackNotifiers;
}

void TrackNotifier(INotifier* notifier)
{
    if (!g_tracking || !t_tracker)
        return;
    std::lock_guard guard(g_trackersLock);
    t_tracker->m_hubs.insert(notifier);
}

void UntrackNotifier(INotifier* notifier)
{
    if (!g_tracking || !t_tracker)
        return;
    std::lock_guard guard(g_trackersLock);
    t_tracker->m_hubs.erase(notifier);
}

void ForgetNotifierInEveryTracker(INotifier* notifier)
{
    std::unique_lock guard(g_trackersLock);
    // Erasing first keeps new walks from picking the hub up. The wait then gives up the lock,
    // which ReassignThread needs to bring the count down. g_tracking is not consulted, as trackers
    // keep their hubs after a stop.
    for (notifier::CTrackNotifiers* tracker : g_trackers)
        tracker->m_hubs.erase(notifier);
    g_hubReleased.wait(guard, [notifier] { return g_inUse.count(notifier) == 0; });
}

} // namespace qrn
