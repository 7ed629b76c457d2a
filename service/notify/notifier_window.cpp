/*
 * Runs drains, posted tasks and one-shot timers on one thread through Qt's event loop. Callers on
 * other threads first record the work in m_drains, m_tasks or m_timers under m_lock and then post
 * an event or a queued call; the handler takes the record out again before acting. Cancelling
 * therefore means removing the record, and an event that arrives without one does nothing. Hubs
 * and tasks are called with m_lock released, except for LockForDrain and Matches.
 */
#include "service/notify/notifier_window.h"

#include "service/notify/notifier.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace qrn {

namespace {

// A posted message with the pointer it carries.
class CPointerEvent : public QEvent {
public:
    CPointerEvent(QEvent::Type type, void* pointer) : QEvent(type), m_pointer(pointer) {}
    void* Pointer() const { return m_pointer; }

private:
    // Not owned, and perhaps dangling when the event arrives: the handlers look it up by value
    // before they use it.
    void* m_pointer;
};

std::once_flag g_windowOnce;
std::unique_ptr<CNotifierWin> g_window;
std::atomic<CNotifierWin*> g_existing{nullptr};

} // namespace

CNotifierWin* GetNotifierWindow()
{
    std::call_once(g_windowOnce, [] {
        g_window = std::make_unique<CNotifierWin>();
        // Published last, so that a reader on another thread sees either null or a finished
        // window.
        g_existing = g_window.get();
    });
    return g_window.get();
}

CNotifierWin* ExistingNotifierWindow()
{
    return g_existing;
}

CNotifierWin::CNotifierWin()
{
    setObjectName(QStringLiteral("QrnNotifier"));
    // System timers end with the application that runs them.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        // Direct, so the timers go while the application is being destroyed; a queued call would
        // need an event loop to run it.
        connect(application, &QObject::destroyed, this, [this] { DropSystemTimers(); }, Qt::DirectConnection);
    }
}

CNotifierWin::~CNotifierWin()
{
    DropSystemTimers();
    std::lock_guard guard(m_lock);
    for (INotifierTask* task : m_tasks)
        delete task;
    m_tasks.clear();
    for (const auto& [id, task] : m_timers)
        delete task;
    m_timers.clear();
    m_drains.clear();
}

void CNotifierWin::PostDrain(INotifier* notifier)
{
    {
        // Recorded before the event is posted; the other way round, the window's thread could
        // handle the event first, find no record and drop the request.
        std::lock_guard guard(m_lock);
        m_drains.push_back(notifier);
    }
    QCoreApplication::postEvent(this, new CPointerEvent(kDrainEvent, notifier));
}

// OnDrainRequest takes the hub's drain lock while it holds m_lock. After this call, then, either
// the request is gone or a drain already holds that lock, and the hub's Release waits on it.
void CNotifierWin::Unregister(INotifier* notifier)
{
    std::lock_guard guard(m_lock);
    std::erase(m_drains, notifier);
}

bool CNotifierWin::PostTask(INotifierTask* task)
{
    {
        std::lock_guard guard(m_lock);
        m_tasks.insert(task);
    }
    QCoreApplication::postEvent(this, new CPointerEvent(kTaskEvent, task));
    return true;
}

// The events of cancelled tasks stay queued and find nothing in OnPostedTask. A task that has
// begun to run has left m_tasks, so it is neither matched nor counted.
int CNotifierWin::CancelTasks(INotifierTaskFilter* filter)
{
    int cancelled = 0;
    {
        std::lock_guard guard(m_lock);
        for (auto it = m_tasks.begin(); it != m_tasks.end();) {
            if ((*it)->Matches(filter)) {
                delete *it;
                it = m_tasks.erase(it);
                ++cancelled;
            } else {
                ++it;
            }
        }
    }
    delete filter;
    return cancelled;
}

unsigned CNotifierWin::SetTimer(std::uint32_t id, std::uint32_t periodMs, INotifierTask* task)
{
    {
        std::lock_guard guard(m_lock);
        // With timers 1, 2 and 4 armed, id 0 becomes 3.
        if (id == 0) {
            id = 1;
            while (m_timers.count(id))
                ++id;
        }
        // An id already in use is armed anew and its old task destroyed. Without a task the entry
        // stays null: the id counts as armed until the timer fires, and nothing is run.
        auto [entry, made] = m_timers.try_emplace(id, nullptr);
        if (!made) {
            delete entry->second;
            entry->second = nullptr;
        }
        if (task)
            entry->second = task;
    }
    OnWindowThread([this, id, periodMs] { StartSystemTimer(id, periodMs); });
    return id;
}

void CNotifierWin::KillTimer(std::uint32_t id)
{
    {
        std::lock_guard guard(m_lock);
        const auto found = m_timers.find(id);
        if (found == m_timers.end())
            return;
        delete found->second;
        m_timers.erase(found);
    }
    // The record is already gone, so a timeout that comes before the queued stop ends at the
    // lookup in OnTimer.
    OnWindowThread([this, id] { StopSystemTimer(id); });
}

int CNotifierWin::CancelTimers(INotifierTaskFilter* filter)
{
    std::vector<std::uint32_t> cancelled;
    {
        std::lock_guard guard(m_lock);
        // From the start again after each removal.
        for (auto it = m_timers.begin(); it != m_timers.end();) {
            // Timers without a task are passed over, whatever the filter.
            if (it->second && it->second->Matches(filter)) {
                delete it->second;
                cancelled.push_back(it->first);
                m_timers.erase(it);
                it = m_timers.begin();
            } else {
                ++it;
            }
        }
    }
    delete filter;
    for (const std::uint32_t id : cancelled)
        OnWindowThread([this, id] { StopSystemTimer(id); });
    return int(cancelled.size());
}

std::size_t CNotifierWin::PendingDrains()
{
    std::lock_guard guard(m_lock);
    return m_drains.size();
}

std::set<std::uint32_t> CNotifierWin::TimerIds()
{
    std::lock_guard guard(m_lock);
    std::set<std::uint32_t> ids;
    for (const auto& [id, task] : m_timers)
        ids.insert(id);
    return ids;
}

bool CNotifierWin::event(QEvent* event)
{
    if (event->type() == kDrainEvent) {
        OnDrainRequest(static_cast<INotifier*>(static_cast<CPointerEvent*>(event)->Pointer()));
        return true;
    }
    if (event->type() == kTaskEvent) {
        OnPostedTask(static_cast<INotifierTask*>(static_cast<CPointerEvent*>(event)->Pointer()));
        return true;
    }
    // The calls queued by OnWindowThread arrive as events that QObject handles, so other types
    // must be passed on.
    return QObject::event(event);
}

void CNotifierWin::OnDrainRequest(INotifier* notifier)
{
    if (!notifier)
        return;
    CNotifier* hub = nullptr;
    std::unique_lock<std::recursive_mutex> drainLock;
    {
        std::lock_guard guard(m_lock);
        const auto entry = std::find(m_drains.begin(), m_drains.end(), notifier);
        // A hub released meanwhile had its requests removed: nothing is done.
        if (entry == m_drains.end())
            return;
        m_drains.erase(entry);
        // While the request is registered the hub is alive (only then may the
        // pointer be looked at); from here its Release waits for the drain.
        hub = static_cast<CNotifier*>(notifier);
        drainLock = hub->LockForDrain();
    }
    // m_lock must be free here. Notify holds the hub's lock when PostDrain takes m_lock, and Drain
    // takes the hub's lock; holding m_lock across the drain would reverse that order and could
    // deadlock.
    hub->Drain(std::move(drainLock));
}

void CNotifierWin::OnPostedTask(INotifierTask* task)
{
    bool found = false;
    {
        std::lock_guard guard(m_lock);
        // Whoever removes the record owns the task: either this handler runs and deletes it, or
        // CancelTasks has deleted it already.
        found = m_tasks.erase(task) != 0;
    }
    if (!found)
        return;
    // Exceptions of a posted task are not caught.
    task->Run();
    delete task;
}

void CNotifierWin::OnTimer(std::uint32_t id)
{
    INotifierTask* task = nullptr;
    {
        std::lock_guard guard(m_lock);
        const auto found = m_timers.find(id);
        if (found == m_timers.end())
            return;
        task = found->second;
        // Record and system timer both go before the task runs, so the task may arm the same id
        // again without its new timer being stopped here. Stopping is also what makes the
        // repeating QTimer fire once.
        m_timers.erase(found);
    }
    StopSystemTimer(id);
    if (!task)
        return;
    try {
        task->Run();
    } catch (...) {
        // A timer task's failure stays with it.
    }
    try {
        delete task;
    } catch (...) {
    }
}

// m_systemTimers has no lock and relies on this hop. Work from another thread is only queued, so
// SetTimer can return before its timer has started.
void CNotifierWin::OnWindowThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void CNotifierWin::StartSystemTimer(std::uint32_t id, std::uint32_t periodMs)
{
    // A reference into the map, so the new timer is stored by the assignment below. An existing
    // one is restarted with the new period.
    QTimer*& timer = m_systemTimers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(int(periodMs));
}

void CNotifierWin::StopSystemTimer(std::uint32_t id)
{
    const auto found = m_systemTimers.find(id);
    if (found == m_systemTimers.end())
        return;
    found->second->stop();
    // OnTimer gets here from this timer's own timeout signal, so the timer must outlive the call.
    found->second->deleteLater();
    m_systemTimers.erase(found);
}

void CNotifierWin::DropSystemTimers()
{
    for (const auto& [id, timer] : m_systemTimers)
        delete timer;
    // Cleared because this can run twice, when the application ends and again in the destructor.
    m_systemTimers.clear();
}

} // namespace qrn
