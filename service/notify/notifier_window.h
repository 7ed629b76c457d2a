#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>

class QTimer;

namespace qrn {

class INotifier;

// What a cancellation chooses tasks by; the window destroys it after use.
class INotifierTaskFilter {
public:
    virtual ~INotifierTaskFilter() = default;
};

// Work the notifier window runs on its thread; the window owns it once given.
class INotifierTask {
public:
    virtual ~INotifierTask() = default;
    virtual void Run() = 0;
    virtual bool Matches(INotifierTaskFilter* filter) = 0;
};

// The one notifier window of the process: it lives on the thread that first
// asked for it, which must run an event loop, and there drains hubs that
// queued notifications, runs posted tasks and one-shot timer tasks. Every
// operation may be called on any thread.
class CNotifierWin : public QObject {
    Q_OBJECT

public:
    // The window's own messages.
    static constexpr QEvent::Type kDrainEvent = QEvent::Type(0x8000);
    static constexpr QEvent::Type kTaskEvent = QEvent::Type(0x8001);

    CNotifierWin();
    ~CNotifierWin() override;

    void PostDrain(INotifier* notifier);
    // Drops every drain request of the hub: later ones for it do nothing.
    void Unregister(INotifier* notifier);
    bool PostTask(INotifierTask* task);
    int CancelTasks(INotifierTaskFilter* filter);
    // Id 0 takes the smallest free id from 1 up; the timer fires once.
    // Non-zero on success.
    unsigned SetTimer(std::uint32_t id, std::uint32_t periodMs, INotifierTask* task);
    void KillTimer(std::uint32_t id);
    int CancelTimers(INotifierTaskFilter* filter);

    // The drain requests outstanding, and the ids of the armed timers.
    std::size_t PendingDrains();
    std::set<std::uint32_t> TimerIds();

protected:
    bool event(QEvent* event) override;

private:
    void OnDrainRequest(INotifier* notifier);
    void OnPostedTask(INotifierTask* task);
    void OnTimer(std::uint32_t id);
    // The window's thread: the system timers.
    void StartSystemTimer(std::uint32_t id, std::uint32_t periodMs);
    void StopSystemTimer(std::uint32_t id);
    void OnWindowThread(std::function<void()> work);
    void DropSystemTimers();

    std::recursive_mutex m_lock;
    std::deque<INotifier*> m_drains;                  // not owned
    std::set<INotifierTask*> m_tasks;                 // owned
    std::map<std::uint32_t, INotifierTask*> m_timers; // tasks owned, possibly none
    std::map<std::uint32_t, QTimer*> m_systemTimers;  // the window's thread only
};

// Made on the first call, on the calling thread; exactly one even when two
// threads ask first.
CNotifierWin* GetNotifierWindow();
// The window when it has been made, else null; never makes it.
CNotifierWin* ExistingNotifierWindow();

} // namespace qrn
