#include "platform/registry_hold.h"

#include <sqlite3.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace {

thread_local CRegistryHold* t_hold = nullptr;

// Closes connections handed to it on a thread that runs while there are
// some. Never destroyed: its thread may still be finishing as the process
// exits, which waits for it first.
class Closings {
public:
    static Closings& Instance()
    {
        static Closings* closings = [] {
            auto* made = new Closings;
            std::atexit([] { Instance().Wait(); });
            return made;
        }();
        return *closings;
    }

    void Add(std::shared_ptr<sqlite3> db)
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(std::move(db));
        if (m_running)
            return;
        m_running = true;
        m_owner = ::getpid();
        std::thread([this] { Run(); }).detach();
    }

    void Wait()
    {
        std::unique_lock lock(m_lock);
        // A child forked while a close ran has no thread to wait for.
        if (m_owner != ::getpid())
            return;
        m_idle.wait(lock, [this] { return !m_running; });
    }

private:
    void Run()
    {
        std::unique_lock lock(m_lock);
        while (!m_queue.empty()) {
            std::shared_ptr<sqlite3> db = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            // Checkpointed before the close: a close that finds another
            // connection open (a reader the caller opened meanwhile) leaves
            // the -wal as it is, unsynced, where a checkpoint syncs it and
            // writes back what no reader still needs.
            sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            db.reset();
            lock.lock();
        }
        m_running = false;
        m_idle.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_idle;
    std::deque<std::shared_ptr<sqlite3>> m_queue;
    bool m_running = false;
    pid_t m_owner = 0;
};

} // namespace

CRegistryHold::CRegistryHold()
{
    if (!t_hold)
        t_hold = this;
}

CRegistryHold::~CRegistryHold()
{
    if (t_hold == this)
        t_hold = nullptr;
    if (m_closeAfter && m_db)
        Closings::Instance().Add(std::move(m_db));
}

std::shared_ptr<sqlite3> CRegistryHold::Shared(const QString& file)
{
    if (!t_hold || t_hold->m_file != file)
        return nullptr;
    return t_hold->m_db;
}

bool CRegistryHold::Wants()
{
    return t_hold && !t_hold->m_db;
}

void CRegistryHold::Share(const QString& file, std::shared_ptr<sqlite3> db)
{
    if (!Wants())
        return;
    t_hold->m_file = file;
    t_hold->m_db = std::move(db);
}

bool CRegistryHold::SyncsEachChange()
{
    return !t_hold || t_hold->m_syncEach;
}

void CRegistryHold::SyncAtEnd()
{
    if (!t_hold)
        return;
    t_hold->m_syncEach = false;
    // In WAL mode NORMAL leaves commits in the -wal unsynced; the checkpoint
    // of the last close syncs the -wal and then the file.
    if (t_hold->m_db)
        sqlite3_exec(t_hold->m_db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

void CRegistryHold::CloseAfterEnd()
{
    if (t_hold)
        t_hold->m_closeAfter = true;
}

void CRegistryHold::WaitForCloses()
{
    Closings::Instance().Wait();
}
