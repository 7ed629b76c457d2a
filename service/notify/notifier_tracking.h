#pragma once

#include <cstdint>
#include <set>

namespace qrn {

class INotifier;

namespace notifier {

// Per thread, the hubs whose subscriptions the thread made or moved, so the
// thread can move every subscription it owns to another thread id at once.
class ITrackNotifiers {
public:
    virtual void Release() = 0;
    // Becomes the calling thread's tracker, unless the thread has one.
    virtual void Attach() = 0;
    // Empties the calling thread's slot, whatever it held.
    virtual void Detach() = 0;
    virtual void ReassignThread(std::uint32_t oldThreadId, std::uint32_t newThreadId) = 0;

protected:
    ~ITrackNotifiers() = default;
};

class CTrackNotifiers final : public ITrackNotifiers {
public:
    CTrackNotifiers();
    CTrackNotifiers(const CTrackNotifiers&) = delete;
    CTrackNotifiers& operator=(const CTrackNotifiers&) = delete;

    void Release() override;
    void Attach() override;
    void Detach() override;
    void ReassignThread(std::uint32_t oldThreadId, std::uint32_t newThreadId) override;

    // Guarded by the trackers' common lock.
    std::set<INotifier*> m_hubs;

private:
    ~CTrackNotifiers();
};

} // namespace notifier

// Tracking is off until started, and off again once stopped; while it is
// off, trackers neither attach nor detach.
void StartNotifierTracking();
void StopNotifierTracking();
notifier::ITrackNotifiers* CreateNotifierTracker();
// The calling thread's tracker, when tracking is on and it has one, takes
// the hub or lets it go.
void TrackNotifier(INotifier* notifier);
void UntrackNotifier(INotifier* notifier);
// A hub that ends leaves every tracker, whichever thread holds it, once no
// tracker is calling it.
void ForgetNotifierInEveryTracker(INotifier* notifier);

} // namespace qrn
