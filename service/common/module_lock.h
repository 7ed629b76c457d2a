#pragma once

#include <atomic>
#include <mutex>

namespace qrn {

// The count of the service's live client objects: each holds one lock while
// it exists. In session mode the shutdown monitor ends the process once the
// count has stayed at zero for a while; in system mode it is only counted.
class CModuleLock {
public:
    class IListener {
    public:
        // Called on the thread whose Unlock brought the count to zero.
        virtual void OnLockCountZero() = 0;

    protected:
        ~IListener() = default;
    };

    long Lock();
    long Unlock();
    long GetLockCount() const;

    // One listener at a time; null removes it.
    void SetListener(IListener* listener);

private:
    std::atomic<long> m_count{0};
    std::mutex m_listenerLock;
    IListener* m_listener = nullptr; // not owned
};

// The process's one count.
CModuleLock& GetModuleLock();

// One lock of the process's count for as long as it exists: a member of each
// client object, so the process stays while a client holds one.
class CModuleLockHolder {
public:
    CModuleLockHolder() { GetModuleLock().Lock(); }
    ~CModuleLockHolder() { GetModuleLock().Unlock(); }
    CModuleLockHolder(const CModuleLockHolder&) = delete;
    CModuleLockHolder& operator=(const CModuleLockHolder&) = delete;
};

} // namespace qrn
