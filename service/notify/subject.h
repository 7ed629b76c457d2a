#pragma once

#include <cstdint>
#include <mutex>

namespace qrn {

class INotifier;
class ISubject;

// Event bits: the posting bit queues a notification for the notifier
// window's thread; bit 4 says that the subject is being destroyed.
inline constexpr std::uint32_t kNotifyPost = 1;
inline constexpr std::uint32_t kNotifySubjectDestroyed = 4;

// Hears about a subject, on the thread the hub's delivery rules choose.
class IObserver {
public:
    virtual void OnNotify(ISubject* subject, std::uint32_t bits) = 0;

protected:
    ~IObserver() = default;
};

// An object that others may watch through its hub.
class ISubject {
public:
    virtual std::int32_t GetSubjectKind() = 0;
    // The subject's hub, owned by the subject.
    virtual INotifier* GetNotifier() = 0;
    virtual void Subscribe(IObserver* observer, std::uint32_t mask, std::uint32_t mode) = 0;
    // Mask 0: the whole subscription.
    virtual void Unsubscribe(IObserver* observer, std::uint32_t mask) = 0;
    // Mask 0: any.
    virtual bool IsSubscribed(IObserver* observer, std::uint32_t mask) = 0;
    virtual void SetObserverThread(IObserver* observer, std::uint32_t threadId) = 0;
    virtual std::int32_t QuerySubject(std::int32_t query) = 0;

protected:
    ~ISubject() = default;
};

// Forwards the subscription operations to the subject's hub, naming itself
// as the subject (the hub takes the mode before the mask).
class CSubject : public ISubject {
public:
    void Subscribe(IObserver* observer, std::uint32_t mask, std::uint32_t mode) override;
    void Unsubscribe(IObserver* observer, std::uint32_t mask) override;
    bool IsSubscribed(IObserver* observer, std::uint32_t mask) override;
    void SetObserverThread(IObserver* observer, std::uint32_t threadId) override;
    std::int32_t QuerySubject(std::int32_t query) override;

    void ResumeObserver(IObserver* observer);
    void SuspendObserver(IObserver* observer);

protected:
    ~CSubject() = default;
};

// A subject's hub, made on first use: two threads asking first still get one.
class CNotifierHolder {
public:
    CNotifierHolder() = default;
    ~CNotifierHolder();
    CNotifierHolder(const CNotifierHolder&) = delete;
    CNotifierHolder& operator=(const CNotifierHolder&) = delete;

    INotifier* Get();
    // Null when none was made.
    INotifier* Peek();
    // Gives the hub up; the next Get makes a new one.
    void Release();

private:
    std::mutex m_lock;
    INotifier* m_notifier = nullptr; // guarded by m_lock
};

} // namespace qrn
