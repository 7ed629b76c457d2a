#pragma once

#include "service/notify/subject.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace qrn {

// The publish/subscribe registry behind a subject: per subject, the
// observers with their event mask, delivery mode and owning thread.
// Delivery modes: 0 the process default at the moment of delivery, 1 any
// thread, 2 only the owner thread, 3 any thread and no owner. Every
// operation may be called on any thread.
class INotifier {
public:
    // The hub ends; pending notifications are dropped.
    virtual void Release() = 0;
    virtual void Subscribe(IObserver* observer, ISubject* subject, std::uint32_t mode, std::uint32_t mask) = 0;
    virtual void Unsubscribe(IObserver* observer, ISubject* subject, std::uint32_t mask) = 0;
    virtual bool IsSubscribed(IObserver* observer, ISubject* subject, std::uint32_t mask) = 0;
    virtual void Resume(IObserver* observer, ISubject* subject) = 0;
    virtual void Suspend(IObserver* observer, ISubject* subject) = 0;
    virtual bool IsEnabled() = 0;
    virtual void Enable(bool enabled) = 0;
    virtual void SetObserverThread(IObserver* observer, ISubject* subject, std::uint32_t threadId) = 0;
    virtual void ReassignThread(std::uint32_t oldThreadId, std::uint32_t newThreadId) = 0;
    virtual void Notify(ISubject* subject, std::uint32_t bits) = 0;

protected:
    ~INotifier() = default;
};

INotifier* CreateNotifier();
// Null is ignored.
void ReleaseNotifier(INotifier* notifier);
// The mode that mode 0 stands for; 0 is ignored. 1 at start.
void SetDefaultDeliveryMode(std::uint32_t mode);
std::uint32_t GetDefaultDeliveryMode();

class CNotifier final : public INotifier {
public:
    CNotifier() = default;
    CNotifier(const CNotifier&) = delete;
    CNotifier& operator=(const CNotifier&) = delete;

    void Release() override;
    void Subscribe(IObserver* observer, ISubject* subject, std::uint32_t mode, std::uint32_t mask) override;
    void Unsubscribe(IObserver* observer, ISubject* subject, std::uint32_t mask) override;
    bool IsSubscribed(IObserver* observer, ISubject* subject, std::uint32_t mask) override;
    void Resume(IObserver* observer, ISubject* subject) override;
    void Suspend(IObserver* observer, ISubject* subject) override;
    bool IsEnabled() override;
    void Enable(bool enabled) override;
    void SetObserverThread(IObserver* observer, ISubject* subject, std::uint32_t threadId) override;
    void ReassignThread(std::uint32_t oldThreadId, std::uint32_t newThreadId) override;
    void Notify(ISubject* subject, std::uint32_t bits) override;

    // The notifier window's thread: delivers everything pending. The window
    // takes the drain lock while the hub's request is still registered, so a
    // Release on another thread waits for the drain to end.
    std::unique_lock<std::recursive_mutex> LockForDrain();
    void Drain(std::unique_lock<std::recursive_mutex> drainLock);

private:
    struct Subscription {
        IObserver* observer = nullptr; // not owned
        std::uint32_t mask = 0;
        std::uint8_t active = 1;
        std::uint8_t mode = 0;
        std::uint32_t ownerThread = 0;
    };
    struct Pending {
        Subscription subscription;
        ISubject* subject = nullptr; // not owned
        std::uint32_t bits = 0;
    };
    using Subscriptions = std::map<IObserver*, Subscription>;

    ~CNotifier();
    Subscription* Find(IObserver* observer, ISubject* subject);
    // False, after the warning, when the record may not be delivered here.
    static bool CheckDeliveryThread(const Subscription& subscription);

    // Re-entrant: an observer called by a direct delivery may use the hub.
    std::recursive_mutex m_lock;
    bool m_enabled = true;
    std::map<ISubject*, Subscriptions> m_subjects;
    std::map<std::pair<IObserver*, ISubject*>, Pending> m_pending;
    // Held for a whole drain, so a removed observer, and the hub itself, are
    // only let go once no drain delivers to them.
    std::recursive_mutex m_drainLock;
    std::atomic<std::uint32_t> m_drainingThread{0};
    // The thread inside Notify, which holds the lock a drain needs.
    std::atomic<std::uint32_t> m_notifyingThread{0};
};

} // namespace qrn
