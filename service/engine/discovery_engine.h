#pragma once

#include "service/common/ref_counted.h"
#include "service/engine/announcement.h"
#include "service/engine/discovery_action.h"
#include "service/engine/discovery_browser.h"
#include "service/engine/discovery_events.h"
#include "service/engine/engine_poll.h"
#include "service/engine/follow_queue.h"
#include "service/engine/icmp_pinger.h"
#include "service/engine/mdns_backend.h"
#include "service/engine/qcb_manager.h"
#include "service/engine/qcb_records.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qrn {

using BackendFactory =
    std::function<std::unique_ptr<mdns::IBackend>(const AvahiPoll* poll, mdns::IBackendListener* listener)>;

struct EngineOptions {
    // Empty: the system's daemon when it answers, else the service's own
    // server; each time the route is lost, the same choice again.
    BackendFactory makeBackend;
    mdns::RouteOptions routes;
    std::size_t maxDevicesPerBrowser = 4096;
    std::size_t maxLocationsPerDevice = 64;
    // The system call the loop waits in; empty for poll(2).
    CEnginePoll::PollFunction pollFunction = nullptr;
    // Resolved locations are followed once no new one came for this long
    // (see the follow queue); the clock it is read on, empty for the steady one.
    std::chrono::milliseconds followAfterQuiet{2000};
    std::function<std::chrono::steady_clock::time_point()> followClock;
};

// The discovery engine: the mDNS route, its thread, the browsers of the
// service types clients asked for, client announcements, the QCB enable
// count and the pinger. Work that changes the mDNS state runs on the engine
// thread as posted actions; queries and pings take the locks instead (action
// lock, then browser list, then a browser, then a device).
class CQrnDiscovery : public CRefObject, private mdns::IBackendListener {
public:
    explicit CQrnDiscovery(EngineOptions options = {});
    virtual ~CQrnDiscovery();

    // Starts the engine thread, which makes the mDNS route first.
    bool StartServer();

    void AddSink(IDiscoveryEvents* sink);
    void RemoveSink(IDiscoveryEvents* sink);

    // Neither waits for the engine's thread while it runs, but for the
    // remove that ends a type's browser; a new type's browser starts in turn
    // on that thread, before any action posted after the add.
    bool AddServiceType(const char* type);
    bool RemoveServiceType(const char* type);
    int GetBrowserCount();
    unsigned GetBrowsers(CQrnDiscoveryBrowser** browsers, unsigned capacity);
    bool FindBrowser(const char* type, CQrnDiscoveryBrowser** out);
    bool FindDevice(const char* type, const char* name, CQrnDiscoveryDevice** out);
    // Null location: every location.
    bool Resolve(const char* type, const char* name, const char* location);
    // An echo to every resolved location of the device at once, all within
    // the time-out (at most 10 s); true when one answered, false at once
    // when cancelled. Runs on the caller's thread, beside the engine's
    // actions; any thread but the engine's.
    bool Ping(const char* type, const char* name, int timeoutMs, const CWaitableEvent* cancel = nullptr);

    // Runs the action on the engine thread and returns its result; false at
    // once when the loop has ended. On the engine thread it runs at once.
    bool PostAction(CQrnDiscoveryAction& action);

    void EnableQCBDiscovery(bool enable);
    std::uint8_t GetQCBBitrate() const { return m_qcbBitrate; }
    bool SetQCBBitrate(std::uint8_t bitrate);
    bool IsQCBManagerRunning();

    bool GetAutoResolve(const char* type);
    bool SetAutoResolve(const char* type, bool autoResolve);

    // An identifier never 0 and never used before; Revoke of any other does nothing.
    std::uint32_t Announce(const char* type, const char* name, std::uint16_t port, std::int32_t interface);
    void Revoke(std::uint32_t id);

    // The route, null when there is none; engine thread.
    mdns::IBackend* GetServer() const { return m_backend.get(); }
    // "client", "embedded" or "none".
    std::string RouteName();
    CEnginePoll& GetPoll() { return m_poll; }
    CDiscoveryEvents& GetEvents() { return m_events; }
    CIcmpPinger& GetPinger() { return m_pinger; }
    // Engine thread.
    CFollowQueue& GetFollows() { return m_follows; }
    // What the QCB manager reports to.
    CQrnQCBDiscoveryDevices& GetQCBDevices() { return m_qcbDevices; }

private:
    struct BrowserEntry {
        CRef<CQrnDiscoveryBrowser> browser;
        int adds = 0;
    };
    enum class RouteRequest { None, Replace };

    void ThreadProc();
    void Run();
    void Shutdown();
    void MakeBackend();
    void ReplaceBackend();
    BrowserEntry* FindEntryLocked(const char* type);
    CQrnDiscoveryBrowser* FindBrowserLocked(const char* type);
    // With the browser list's lock: the listed browser is started on the
    // engine's thread, before any action posted after.
    void QueueStart(CRef<CQrnDiscoveryBrowser> browser);
    // Engine thread, with the action slot's lock.
    void RunQueuedStarts();
    void UpdateQCBManager(std::unique_lock<std::mutex>& lock);

    void OnServerState(mdns::ServerState state) override;
    void OnBackendLost() override;
    void OnDaemonAppeared() override;

    EngineOptions m_options;
    CEnginePoll m_poll;
    std::unique_ptr<mdns::IBackend> m_backend; // engine thread
    std::mutex m_routeNameLock;
    std::string m_routeName = "none"; // guarded by m_routeNameLock
    // The QCB manager's records; their groups go before the route.
    CQrnQCBDiscoveryDevices m_qcbDevices{this};
    RouteRequest m_routeRequest = RouteRequest::None; // engine thread
    CFollowQueue m_follows;                            // engine thread
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
    CDiscoveryEvents m_events;
    CIcmpPinger m_pinger;

    std::mutex m_browserListLock; // guards the browsers and the QCB count and manager
    std::vector<BrowserEntry> m_browsers;
    std::mutex m_queueLock; // taken inside m_browserListLock, never around it
    std::vector<CRef<CQrnDiscoveryBrowser>> m_queuedStarts;
    int m_qcbEnableCount = 0;
    std::atomic<std::uint8_t> m_qcbBitrate{0};
    QCB::Manager::IManager* m_qcbManager = nullptr;

    std::mutex m_announcementLock;
    std::list<std::unique_ptr<CAnnouncement>> m_announcements;
    std::uint32_t m_lastAnnouncementId = 0; // guarded by m_announcementLock

    std::mutex m_posterLock; // one poster at a time
    std::mutex m_actionLock; // the pending slot; held while an action executes
    CQrnDiscoveryAction* m_pending = nullptr;
    bool m_stopped = true; // guarded by m_actionLock
    // Its thread runs actions: read without the lock, which an action holds.
    std::atomic<bool> m_running{false};
};

// The process's engine, made and started on the first call; every call adds
// a reference for the caller. The first call also opens the discovery log.
CQrnDiscovery* GetDiscovery();
// Closes the log and gives up the process's reference; objects that still
// hold the engine keep it.
void ReleaseDiscovery();
// How the process's engine is made; set before the first GetDiscovery.
void SetDiscoveryOptions(EngineOptions options);

} // namespace qrn
