#include "service/engine/discovery_engine.h"

#include "service/common/debug_trace.h"
#include "service/common/thread_name.h"
#include "service/engine/adapter_info.h"
#include "service/engine/discovery_log.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <ctime>

namespace qrn {

namespace {

std::mutex g_instanceLock;
CQrnDiscovery* g_instance = nullptr; // guarded by g_instanceLock
EngineOptions g_processOptions;      // guarded by g_instanceLock
// Each makes a resolver, a round trip to the mDNS daemon.
constexpr std::size_t kFollowsPerTurn = 16;

} // namespace

CQrnDiscovery::CQrnDiscovery(EngineOptions options)
    : m_options(std::move(options)), m_follows(m_options.followAfterQuiet, m_options.followClock)
{
    // The mDNS library draws its random values from the C library's generator.
    std::srand(unsigned(std::time(nullptr)));
    if (m_options.pollFunction)
        m_poll.SetPollFunction(m_options.pollFunction);
}

CQrnDiscovery::~CQrnDiscovery()
{
    Shutdown();
    std::lock_guard guard(g_instanceLock);
    // A newer engine may have taken the place meanwhile: it stays.
    if (g_instance == this)
        g_instance = nullptr;
}

bool CQrnDiscovery::StartServer()
{
    if (!m_poll.IsValid() || m_thread.joinable())
        return false;
    m_poll.SetNetworkChangedHook([] { ResetAdapterInfo(); });
    {
        std::lock_guard guard(m_actionLock);
        m_stopped = false;
    }
    m_running = true;
    m_thread = std::thread(&CQrnDiscovery::ThreadProc, this);
    return true;
}

void CQrnDiscovery::ThreadProc()
{
    SetCurrentThreadName("CQrnDiscovery::ThreadProc");
    m_threadId = std::this_thread::get_id();
    MakeBackend();
    if (m_backend)
        m_backend->Start();
    Run();
}

void CQrnDiscovery::Run()
{
    for (;;) {
        {
            std::lock_guard guard(m_actionLock);
            // Before the pending action: what its poster asked before it
            // comes first.
            RunQueuedStarts();
            if (m_pending) {
                m_pending->Run(this);
                m_pending = nullptr;
            }
        }
        if (m_routeRequest == RouteRequest::Replace) {
            m_routeRequest = RouteRequest::None;
            ReplaceBackend();
        }
        // A few a turn: what the network says meanwhile is heard between.
        if (m_poll.Iterate(m_follows.StartDue(kFollowsPerTurn)) != 0)
            break;
    }
    // Posters waiting now, or coming later, get false instead of waiting.
    m_running = false;
    std::lock_guard guard(m_actionLock);
    m_stopped = true;
    if (m_pending) {
        m_pending->Fail();
        m_pending = nullptr;
    }
}

void CQrnDiscovery::MakeBackend()
{
    m_backend = m_options.makeBackend ? m_options.makeBackend(m_poll.Api(), this)
                                      : mdns::CreateDefaultBackend(m_poll.Api(), this, m_options.routes);
    const std::string name = m_backend ? m_backend->RouteName() : "none";
    DebugTrace("CQrnDiscovery: mDNS route %s\n", name.c_str());
    std::lock_guard guard(m_routeNameLock);
    m_routeName = name;
}

void CQrnDiscovery::ReplaceBackend()
{
    // A browser listed and not started yet starts on the new route.
    std::vector<CRef<CQrnDiscoveryBrowser>> browsers;
    {
        std::lock_guard guard(m_browserListLock);
        for (const BrowserEntry& entry : m_browsers)
            browsers.push_back(entry.browser);
    }
    // Everything made on the old route goes before the route itself.
    for (const auto& browser : browsers)
        browser->DetachBackend();
    {
        std::lock_guard guard(m_announcementLock);
        for (const auto& announcement : m_announcements)
            announcement->Withdraw();
    }
    m_qcbDevices.WithdrawAll();
    m_backend.reset();
    MakeBackend();
    for (const auto& browser : browsers)
        browser->AttachBackend();
    // Announcements are published again once the new route runs.
    if (m_backend)
        m_backend->Start();
}

void CQrnDiscovery::Shutdown()
{
    QCB::Manager::IManager* manager = nullptr;
    {
        std::lock_guard guard(m_browserListLock);
        manager = std::exchange(m_qcbManager, nullptr);
    }
    if (manager)
        manager->Release();
    m_poll.Quit();
    if (m_thread.joinable())
        m_thread.join();
    m_follows.Clear();
    m_events.OnDevicesChanged();
    std::vector<BrowserEntry> browsers;
    {
        std::lock_guard guard(m_browserListLock);
        browsers.swap(m_browsers);
    }
    for (BrowserEntry& entry : browsers)
        entry.browser->Stop();
    browsers.clear();
    {
        std::lock_guard guard(m_announcementLock);
        m_announcements.clear();
    }
    m_backend.reset();
}

void CQrnDiscovery::OnServerState(mdns::ServerState state)
{
    switch (state) {
    case mdns::ServerState::Registering:
    case mdns::ServerState::Collision: {
        {
            std::lock_guard guard(m_announcementLock);
            for (const auto& announcement : m_announcements)
                announcement->ResetGroup();
        }
        m_qcbDevices.ResetGroups();
        break;
    }
    case mdns::ServerState::Running: {
        {
            std::lock_guard guard(m_announcementLock);
            for (const auto& announcement : m_announcements)
                announcement->Publish(m_backend.get());
        }
        m_qcbDevices.AnnounceAll(m_backend.get());
        break;
    }
    case mdns::ServerState::Failure:
        DebugTrace("CQrnDiscovery::ServerCallback: the mDNS server failed\n");
        break;
    }
}

void CQrnDiscovery::OnBackendLost()
{
    DebugTrace("CQrnDiscovery: the mDNS route was lost, making it again\n");
    m_routeRequest = RouteRequest::Replace;
    m_poll.Wakeup();
}

void CQrnDiscovery::OnDaemonAppeared()
{
    DebugTrace("CQrnDiscovery: the system's mDNS daemon appeared, switching to it\n");
    m_routeRequest = RouteRequest::Replace;
    m_poll.Wakeup();
}

std::string CQrnDiscovery::RouteName()
{
    std::lock_guard guard(m_routeNameLock);
    return m_routeName;
}

void CQrnDiscovery::AddSink(IDiscoveryEvents* sink)
{
    if (sink)
        m_events.AddSink(sink);
}

void CQrnDiscovery::RemoveSink(IDiscoveryEvents* sink)
{
    if (sink)
        m_events.RemoveSink(sink);
}

bool CQrnDiscovery::PostAction(CQrnDiscoveryAction& action)
{
    if (std::this_thread::get_id() == m_threadId.load())
        return action.Execute(this);
    std::lock_guard poster(m_posterLock);
    {
        std::lock_guard guard(m_actionLock);
        if (m_stopped)
            return false;
        m_pending = &action;
    }
    m_poll.Wakeup();
    return action.Wait();
}

CQrnDiscovery::BrowserEntry* CQrnDiscovery::FindEntryLocked(const char* type)
{
    for (BrowserEntry& entry : m_browsers) {
        if (entry.browser->IsServiceType(type))
            return &entry;
    }
    return nullptr;
}

CQrnDiscoveryBrowser* CQrnDiscovery::FindBrowserLocked(const char* type)
{
    const BrowserEntry* entry = FindEntryLocked(type);
    return entry ? entry->browser.Get() : nullptr;
}

bool CQrnDiscovery::AddServiceType(const char* type)
{
    // Counted here, and a new type's browser made here, started in turn on
    // the engine's thread: that thread waits for the mDNS daemon, which on a
    // large network is slow to answer, and a new client's browses and a
    // leaving one's would wait for it one by one. An engine whose thread does
    // not run takes no work.
    if (!type || !m_running)
        return false;
    std::lock_guard guard(m_browserListLock);
    if (BrowserEntry* entry = FindEntryLocked(type)) {
        ++entry->adds;
        return true;
    }
    CRef<CQrnDiscoveryBrowser> browser(
        new CQrnDiscoveryBrowser(type, m_options.maxDevicesPerBrowser, m_options.maxLocationsPerDevice));
    m_browsers.push_back({browser, 1});
    QueueStart(std::move(browser));
    return true;
}

bool CQrnDiscovery::RemoveServiceType(const char* type)
{
    if (!type)
        return false;
    const std::string wanted = type;
    // Another add keeps the browser: only the count goes, as an add's does.
    // The last one stops it on the engine's thread.
    if (m_running) {
        std::lock_guard guard(m_browserListLock);
        if (BrowserEntry* entry = FindEntryLocked(type); entry && entry->adds > 1) {
            --entry->adds;
            return true;
        }
    }
    CFunctionAction remove([wanted](CQrnDiscovery* engine) {
        CRef<CQrnDiscoveryBrowser> ended;
        {
            std::lock_guard guard(engine->m_browserListLock);
            BrowserEntry* entry = engine->FindEntryLocked(wanted.c_str());
            if (!entry)
                return false;
            if (--entry->adds > 0)
                return true;
            ended = entry->browser;
            engine->m_browsers.erase(engine->m_browsers.begin() + (entry - engine->m_browsers.data()));
        }
        ended->Stop();
        return true;
    });
    return PostAction(remove);
}

void CQrnDiscovery::QueueStart(CRef<CQrnDiscoveryBrowser> browser)
{
    {
        std::lock_guard queue(m_queueLock);
        m_queuedStarts.push_back(std::move(browser));
    }
    m_poll.Wakeup();
}

void CQrnDiscovery::RunQueuedStarts()
{
    std::vector<CRef<CQrnDiscoveryBrowser>> queued;
    {
        std::lock_guard queue(m_queueLock);
        queued.swap(m_queuedStarts);
    }
    for (const auto& browser : queued)
        browser->Start(this);
}

int CQrnDiscovery::GetBrowserCount()
{
    std::lock_guard guard(m_browserListLock);
    return int(m_browsers.size());
}

unsigned CQrnDiscovery::GetBrowsers(CQrnDiscoveryBrowser** browsers, unsigned capacity)
{
    std::lock_guard guard(m_browserListLock);
    const unsigned count = std::min<unsigned>(capacity, unsigned(m_browsers.size()));
    for (unsigned i = 0; i < count; ++i) {
        browsers[i] = m_browsers[i].browser.Get();
        browsers[i]->AddRef();
    }
    return count;
}

bool CQrnDiscovery::FindBrowser(const char* type, CQrnDiscoveryBrowser** out)
{
    std::lock_guard guard(m_browserListLock);
    CQrnDiscoveryBrowser* browser = FindBrowserLocked(type);
    if (browser && out) {
        browser->AddRef();
        *out = browser;
    }
    return browser != nullptr;
}

bool CQrnDiscovery::FindDevice(const char* type, const char* name, CQrnDiscoveryDevice** out)
{
    std::lock_guard guard(m_browserListLock);
    CQrnDiscoveryBrowser* browser = FindBrowserLocked(type);
    return browser && browser->FindDevice(name, out);
}

bool CQrnDiscovery::Resolve(const char* type, const char* name, const char* location)
{
    if (!type || !name)
        return false;
    const std::string wantedType = type;
    const std::string wantedName = name;
    const bool all = location == nullptr;
    const std::string wantedLocation = location ? location : "";
    CFunctionAction resolve([=](CQrnDiscovery* engine) {
        // Taken from the list under its lock, resolved outside it: starting a
        // resolve may wait for a round trip to the mDNS daemon, which the
        // list's readers (every bus call about a device) need not.
        std::vector<CRef<CQrnDiscoveryBrowser>> browsers;
        {
            std::lock_guard guard(engine->m_browserListLock);
            for (const BrowserEntry& entry : engine->m_browsers) {
                if (entry.browser->IsServiceType(wantedType.c_str()))
                    browsers.push_back(entry.browser);
            }
        }
        bool any = false;
        for (const auto& browser : browsers)
            any = browser->ResolveDevice(wantedName.c_str(), all ? nullptr : wantedLocation.c_str()) || any;
        return any;
    });
    return PostAction(resolve);
}

bool CQrnDiscovery::Ping(const char* type, const char* name, int timeoutMs, const CWaitableEvent* cancel)
{
    // On the caller's thread, not the engine's: an echo may wait its whole
    // time-out, and every other action would wait behind it. The locations
    // are copied under the device's lock and pinged outside it.
    CQrnDiscoveryDevice* found = nullptr;
    if (!type || !name || !FindDevice(type, name, &found))
        return false;
    std::vector<CQrnDiscoveryDevice::CLocation> locations;
    CRef<CQrnDiscoveryDevice>::Adopt(found)->GetLocations(locations);
    std::vector<CIcmpPinger::Target> targets;
    for (const auto& location : locations) {
        if (!location.resolved)
            continue;
        CIcmpPinger::Target target{location.family, {}, location.interface};
        std::memcpy(target.address, location.address, sizeof target.address);
        targets.push_back(target);
    }
    return !targets.empty() && m_pinger.EchoAny(targets, timeoutMs, cancel);
}

void CQrnDiscovery::EnableQCBDiscovery(bool enable)
{
    std::unique_lock guard(m_browserListLock);
    if (enable)
        ++m_qcbEnableCount;
    else if (--m_qcbEnableCount <= 0)
        m_qcbEnableCount = 0;
    UpdateQCBManager(guard);
}

void CQrnDiscovery::UpdateQCBManager(std::unique_lock<std::mutex>& lock)
{
    if (m_qcbEnableCount == 0 && m_qcbManager) {
        QCB::Manager::IManager* manager = std::exchange(m_qcbManager, nullptr);
        // Its threads wait for the engine thread, which may want this lock.
        lock.unlock();
        manager->Release();
        return;
    }
    if (m_qcbEnableCount > 0 && !m_qcbManager)
        m_qcbManager = QCB::Manager::CreateManager(&m_qcbDevices, m_qcbBitrate);
}

bool CQrnDiscovery::IsQCBManagerRunning()
{
    std::lock_guard guard(m_browserListLock);
    return m_qcbManager != nullptr;
}

bool CQrnDiscovery::SetQCBBitrate(std::uint8_t bitrate)
{
    std::lock_guard guard(m_browserListLock);
    if (m_qcbEnableCount == 0) {
        m_qcbBitrate = bitrate;
        return true;
    }
    return bitrate == m_qcbBitrate;
}

bool CQrnDiscovery::GetAutoResolve(const char* type)
{
    std::lock_guard guard(m_browserListLock);
    CQrnDiscoveryBrowser* browser = FindBrowserLocked(type);
    return browser ? browser->GetAutoResolve() : true;
}

bool CQrnDiscovery::SetAutoResolve(const char* type, bool autoResolve)
{
    std::lock_guard guard(m_browserListLock);
    CQrnDiscoveryBrowser* browser = FindBrowserLocked(type);
    if (!browser)
        return false;
    browser->SetAutoResolve(autoResolve);
    return true;
}

std::uint32_t CQrnDiscovery::Announce(const char* type, const char* name, std::uint16_t port, std::int32_t interface)
{
    if (!type || !name)
        return 0;
    CAnnouncement* announcement = nullptr;
    {
        std::lock_guard guard(m_announcementLock);
        std::uint32_t id = m_lastAnnouncementId;
        do {
            ++id;
        } while (id == 0 || std::any_of(m_announcements.begin(), m_announcements.end(),
                                        [id](const auto& a) { return a->Id() == id; }));
        m_lastAnnouncementId = id;
        m_announcements.push_back(std::make_unique<CAnnouncement>(this, id, type, name, port, interface));
        announcement = m_announcements.back().get();
    }
    CFunctionAction publish([announcement](CQrnDiscovery* engine) {
        announcement->Publish(engine->GetServer());
        return true;
    });
    const std::uint32_t id = announcement->Id();
    if (!PostAction(publish)) {
        Revoke(id);
        return 0;
    }
    return id;
}

void CQrnDiscovery::Revoke(std::uint32_t id)
{
    std::unique_ptr<CAnnouncement> revoked;
    {
        std::lock_guard guard(m_announcementLock);
        const auto found = std::find_if(m_announcements.begin(), m_announcements.end(),
                                        [id](const auto& a) { return a->Id() == id; });
        if (found == m_announcements.end())
            return;
        revoked = std::move(*found);
        m_announcements.erase(found);
    }
    CFunctionAction withdraw([&revoked](CQrnDiscovery*) {
        revoked->Withdraw();
        return true;
    });
    // With the loop ended nothing else touches the route: withdrawn here.
    if (!PostAction(withdraw))
        revoked->Withdraw();
}

CQrnDiscovery* GetDiscovery()
{
    std::lock_guard guard(g_instanceLock);
    if (!g_instance) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // Before the engine, so its first warnings reach the file.
        OpenDiscoveryLog(local);
        auto* engine = new CQrnDiscovery(g_processOptions);
        engine->AddRef();
        engine->StartServer();
        g_instance = engine;
    }
    g_instance->AddRef();
    return g_instance;
}

void ReleaseDiscovery()
{
    CQrnDiscovery* engine = nullptr;
    {
        std::lock_guard guard(g_instanceLock);
        engine = std::exchange(g_instance, nullptr);
        if (engine)
            CloseDiscoveryLog();
    }
    if (engine)
        engine->Release();
}

void SetDiscoveryOptions(EngineOptions options)
{
    std::lock_guard guard(g_instanceLock);
    g_processOptions = std::move(options);
}

} // namespace qrn
