#include "service/engine/discovery_device.h"

#include "service/common/debug_trace.h"
#include "service/common/module_lock.h"
#include "service/engine/discovery_browser.h"
#include "service/engine/discovery_engine.h"
#include "service/engine/discovery_log.h"
#include "service/engine/txt_record.h"

#include <cstring>
#include <optional>
#include <utility>

namespace qrn {

namespace {

struct ResolveResult {
    bool found = false;
    mdns::Address address;
    std::uint16_t port = 0;
    std::vector<std::string> txt;
};

void SayResolved(CQrnDiscovery* engine, const char* type, const char* name, const char* location)
{
    engine->GetEvents().OnDeviceLocationResolved(type, name, location);
}

} // namespace

// One running resolve of a location: the library's resolver and the key it
// answers for. A result that the library reports while the resolver is still
// being made is kept and delivered once it has been made.
class CQrnDiscoveryDevice::CPendingResolve : public mdns::IResolveHandler {
public:
    // A resolve waiting for its first answer is counted by the follow queue.
    CPendingResolve(CQrnDiscoveryDevice* device, const LocationKey& key, CFollowQueue* counted = nullptr)
        : m_device(device), m_key(key), m_counted(counted)
    {
        if (m_counted)
            m_counted->ResolveStarted();
    }
    ~CPendingResolve() { Answered(); }
    CPendingResolve(const CPendingResolve&) = delete;
    CPendingResolve& operator=(const CPendingResolve&) = delete;

    void Answered()
    {
        if (m_counted)
            std::exchange(m_counted, nullptr)->ResolveAnswered();
    }

    void OnResolve(int, int, int event, const char*, const char*, const char*, const char* hostName,
                   const mdns::Address* address, std::uint16_t port, const std::vector<std::string>& txt) override
    {
        ResolveResult result;
        result.found = event == mdns::kResolveFound && address;
        if (result.found && !m_starting) {
            // The library keeps the first host's address when the records
            // name another host: a resolve made anew reads the new host's.
            // It replaces this one, which ends inside the call.
            const std::string host = hostName ? hostName : "";
            if (!m_host.empty() && host != m_host && m_device->ResolveNow(m_key))
                return;
            m_host = host;
        }
        if (result.found) {
            result.address = *address;
            result.port = port;
            result.txt = txt;
        } else {
            DebugTrace("CQrnDiscoveryDevice::ResolveCB() failed %d\n", event);
        }
        if (m_starting) {
            m_early = std::move(result);
            return;
        }
        // This object ends inside the call; nothing of it is touched after.
        Deliver(m_device, m_key, result);
    }

    static void Deliver(CQrnDiscoveryDevice* device, const LocationKey& key, const ResolveResult& result)
    {
        device->NotifyResolveComplete(result.found ? &result.address : nullptr, key.interface, key.protocol,
                                      result.port, result.found ? &result.txt : nullptr);
    }

    CQrnDiscoveryDevice* m_device;
    LocationKey m_key;
    std::unique_ptr<mdns::IResolver> m_resolver;
    bool m_starting = false;
    std::optional<ResolveResult> m_early;
    std::string m_host; // of the last answer delivered
    CFollowQueue* m_counted;
};

CQrnDiscoveryDevice::CQrnDiscoveryDevice()
{
    GetModuleLock().Lock();
    // The list is cached before the device's first location needs it.
    GetAdapterInfo();
}

CQrnDiscoveryDevice::~CQrnDiscoveryDevice()
{
    GetModuleLock().Unlock();
}

void CQrnDiscoveryDevice::Init(CQrnDiscoveryBrowser* browser, const std::string& name, const std::string& type,
                               const std::string& domain)
{
    m_browser = browser;
    m_name = name;
    m_type = type;
    m_domain = domain;
}

CQrnDiscovery* CQrnDiscoveryDevice::Engine() const
{
    return m_browser ? m_browser->GetEngine() : nullptr;
}

unsigned CQrnDiscoveryDevice::GetLocationCount()
{
    std::lock_guard guard(m_lock);
    return unsigned(m_locations.size());
}

void CQrnDiscoveryDevice::GetLocations(std::vector<CLocation>& locations)
{
    locations.clear();
    std::lock_guard guard(m_lock);
    for (const auto& [key, location] : m_locations)
        locations.push_back(location);
}

bool CQrnDiscoveryDevice::FindLocation(const LocationKey& key, CLocation* out)
{
    std::lock_guard guard(m_lock);
    const auto found = m_locations.find(key);
    if (found == m_locations.end())
        return false;
    if (out)
        *out = found->second;
    return true;
}

bool CQrnDiscoveryDevice::FindLocationByText(const std::string& text, CLocation* out)
{
    const std::optional<LocationKey> key = ParseLocationText(text);
    return key && FindLocation(*key, out);
}

bool CQrnDiscoveryDevice::Resolve(const char* locationText)
{
    if (!locationText) {
        std::vector<LocationKey> keys;
        {
            std::lock_guard guard(m_lock);
            for (const auto& [key, location] : m_locations)
                keys.push_back(key);
        }
        bool started = false;
        for (const LocationKey& key : keys)
            started = ResolveAskedFor(key) || started;
        return started;
    }
    CLocation location;
    if (!FindLocationByText(locationText, &location))
        return false;
    return ResolveAskedFor(location.key);
}

bool CQrnDiscoveryDevice::ResolveAskedFor(const LocationKey& key)
{
    // A resolved location that is followed has its records as the daemon
    // has them: a new resolver would read the same, and a window asking at
    // every tick restarted resolvers that had answered, on a daemon that a
    // busy network already keeps busy. The answer is heard again instead.
    bool followedAndResolved = false;
    {
        std::lock_guard guard(m_lock);
        const auto location = m_locations.find(key);
        followedAndResolved = location != m_locations.end() && location->second.resolved && !m_pending.count(key) &&
                              (m_followed.count(key) || m_awaitingFollow.count(key));
    }
    if (!followedAndResolved)
        return ResolveNow(key);
    DebugTrace("CQrnDiscoveryDevice: %s %s at %d:%d is followed and resolved\n", m_name.c_str(), m_type.c_str(),
               key.interface, key.protocol);
    RaiseLocationEvent(&SayResolved, key);
    return true;
}

bool CQrnDiscoveryDevice::AddLocation(std::int32_t interface, std::int32_t protocol, std::uint32_t generation)
{
    DebugTrace("CQrnDiscoveryDevice::AddLocation(interface=%d, protocol=%d) for device %s\n", interface, protocol,
               m_name.c_str());
    const LocationKey key{interface, protocol};
    {
        std::lock_guard guard(m_lock);
        auto found = m_locations.find(key);
        if (found != m_locations.end()) {
            DebugTraceW(L"\tKey clash!\n");
        } else {
            if (m_browser && m_locations.size() >= m_browser->MaxLocationsPerDevice()) {
                m_browser->WarnLocationLimit();
                return false;
            }
            found = m_locations.emplace(key, CLocation{}).first;
            if (CQrnDiscovery* engine = Engine())
                engine->GetFollows().Heard();
        }
        CLocation& location = found->second;
        location.key = key;
        location.seenGeneration = generation;
        BuildInterfaceProperties(*GetAdapterInfo(), interface, protocol, location.properties, location.metric,
                                 location.mac);
    }
    RaiseLocationEvent(
        [](CQrnDiscovery* engine, const char* type, const char* name, const char* text) {
            engine->GetEvents().OnDeviceLocationAdded(type, name, text);
        },
        key);
    return true;
}

bool CQrnDiscoveryDevice::ForgetLocation(const LocationKey& key)
{
    std::unique_ptr<CPendingResolve> followed;
    std::lock_guard guard(m_lock);
    const auto found = m_followed.find(key);
    if (found != m_followed.end()) {
        followed = std::move(found->second);
        m_followed.erase(found);
    }
    m_awaitingFollow.erase(key);
    return m_locations.erase(key) != 0;
}

std::vector<LocationKey> CQrnDiscoveryDevice::LocationsNotSeenSince(std::uint32_t generation)
{
    std::lock_guard guard(m_lock);
    std::vector<LocationKey> stale;
    for (const auto& [key, location] : m_locations) {
        if (location.seenGeneration < generation)
            stale.push_back(key);
    }
    return stale;
}

bool CQrnDiscoveryDevice::ResolveLocation(std::int32_t interface, std::int32_t protocol)
{
    return ResolveNow({interface, protocol});
}

bool CQrnDiscoveryDevice::StartResolver(CPendingResolve& pending)
{
    CQrnDiscovery* engine = Engine();
    mdns::IBackend* server = engine ? engine->GetServer() : nullptr;
    if (!server)
        return false;
    pending.m_starting = true;
    pending.m_resolver =
        server->NewResolver(pending.m_key.interface, pending.m_key.protocol, m_name, m_type, m_domain, &pending);
    pending.m_starting = false;
    return pending.m_resolver != nullptr;
}

bool CQrnDiscoveryDevice::ResolveNow(const LocationKey& key)
{
    CQrnDiscovery* engine = Engine();
    if (!engine || !engine->GetServer()) {
        DebugTrace("CQrnDiscoveryDevice::ResolveNow failed because there is no server\n");
        return false;
    }
    std::unique_lock guard(m_lock);
    if (m_pending.count(key)) {
        DebugTrace("CQrnDiscoveryDevice::ResolveNow(%d:%d) %s %s still pending\n", key.interface, key.protocol,
                   m_name.c_str(), m_type.c_str());
        return false;
    }
    // A followed location's resolve is replaced: its answer comes as a first one.
    std::unique_ptr<CPendingResolve> followed;
    if (const auto found = m_followed.find(key); found != m_followed.end()) {
        followed = std::move(found->second);
        m_followed.erase(found);
    }
    // The running resolve holds the device.
    AddRef();
    // The replaced resolve still goes at the end (the key may be its own),
    // without the lock.
    CPendingResolve* started =
        StartStored(guard, m_pending, std::make_unique<CPendingResolve>(this, key, &engine->GetFollows()));
    if (!started) {
        Release();
        return false;
    }
    DebugTrace("CQrnDiscoveryDevice::ResolveNow(%d:%d) %s %s (%p)\n", key.interface, key.protocol, m_name.c_str(),
               m_type.c_str(), static_cast<void*>(started->m_resolver.get()));
    DeliverEarly(*started);
    return true;
}

void CQrnDiscoveryDevice::Follow(const LocationKey& key)
{
    std::unique_lock guard(m_lock);
    if (!m_awaitingFollow.erase(key) || !m_locations.count(key) || m_pending.count(key) || m_followed.count(key))
        return;
    CPendingResolve* started = StartStored(guard, m_followed, std::make_unique<CPendingResolve>(this, key));
    if (!started) {
        DebugTrace("CQrnDiscoveryDevice::Follow(%d:%d) %s %s: no resolver\n", key.interface, key.protocol,
                   m_name.c_str(), m_type.c_str());
        return;
    }
    DeliverEarly(*started);
}

CQrnDiscoveryDevice::CPendingResolve* CQrnDiscoveryDevice::StartStored(std::unique_lock<std::recursive_mutex>& guard,
                                                                       ResolveMap& into,
                                                                       std::unique_ptr<CPendingResolve> resolve)
{
    const LocationKey key = resolve->m_key;
    CPendingResolve* started = resolve.get();
    into.emplace(key, std::move(resolve));
    // Made without the device's lock: making a resolver waits for a round
    // trip to the mDNS daemon, which on a busy network takes milliseconds,
    // and every read of the device (a client's lookup among them) waited
    // with it. Only this thread, the engine's, changes the resolves.
    guard.unlock();
    if (StartResolver(*started))
        return started;
    guard.lock();
    into.erase(key);
    guard.unlock();
    return nullptr;
}

void CQrnDiscoveryDevice::DeliverEarly(CPendingResolve& started)
{
    if (started.m_early) {
        const ResolveResult early = std::move(*started.m_early);
        CPendingResolve::Deliver(this, started.m_key, early);
    }
}

namespace {

// A resolve's answer (none: it failed) into the location; true when what
// clients read of it changed.
bool UpdateLocation(CQrnDiscoveryDevice::CLocation& location, const mdns::Address* address, std::int32_t protocol,
                    std::uint16_t port, std::int32_t interface, const std::string& text)
{
    CQrnDiscoveryDevice::CLocation updated = location;
    updated.resolved = address != nullptr;
    // The daemon answers a location's resolve with an address of either
    // protocol: the family is the address's, or an IPv4 address heard over
    // IPv6 read as an IPv6 one ("7f00:1::").
    updated.family = FamilyOfProtocol(address ? address->protocol : protocol);
    updated.port = port;
    updated.interface = interface;
    std::memset(updated.address, 0, sizeof updated.address);
    if (address)
        std::memcpy(updated.address, address->bytes.data(), sizeof updated.address);
    updated.txt = text;
    const bool changed = updated.resolved != location.resolved || updated.port != location.port ||
                         std::memcmp(updated.address, location.address, sizeof location.address) != 0 ||
                         updated.txt != location.txt;
    location = std::move(updated);
    return changed;
}

} // namespace

void CQrnDiscoveryDevice::NotifyResolveComplete(const mdns::Address* address, std::int32_t interface,
                                                std::int32_t protocol, std::uint16_t port,
                                                const std::vector<std::string>* txt)
{
    DebugTrace("CQrnDiscoveryDevice::NotifyResolveComplete(interface=%d, protocol=%d) for device %s\n", interface,
               protocol, m_name.c_str());
    const LocationKey key{interface, protocol};
    bool repaired = false;
    const std::string text = txt ? FormatTxtRecord(*txt, &repaired) : std::string();
    std::unique_ptr<CPendingResolve> finished;
    // The first answer of a resolve, or a followed location's records again.
    bool first = false;
    bool changed = true;
    bool follow = false;
    {
        std::lock_guard guard(m_lock);
        const auto pending = m_pending.find(key);
        const auto followed = m_followed.find(key);
        const auto found = m_locations.find(key);
        if (pending != m_pending.end()) {
            first = true;
            pending->second->Answered();
            // A failed resolve stays, following the location: the library's
            // resolver reports the records once they come, which a busy
            // daemon can take longer for than the library's timeout, and no
            // other resolve would start. So does one found without TXT
            // items, whose TXT the library reports a moment later. A whole
            // one goes, and a follower is made in turn (see the follow queue).
            const bool whole = address && txt && !txt->empty();
            if (found != m_locations.end() && !whole) {
                m_followed[key] = std::move(pending->second);
            } else {
                finished = std::move(pending->second);
                follow = found != m_locations.end() && m_awaitingFollow.insert(key).second;
            }
            m_pending.erase(pending);
        } else if (followed != m_followed.end() && !address) {
            // The records are gone for now: the values stay until the
            // browser says the location went or the records come back.
            changed = false;
        }
        if (found != m_locations.end() && changed)
            changed = UpdateLocation(found->second, address, protocol, port, interface, text) || first;
    }
    if (!first) {
        // A followed location: the clients hear of it only when it changed.
        if (changed) {
            DebugTrace("CQrnDiscoveryDevice: the records of %s %s at %d:%d changed\n", m_name.c_str(),
                       m_type.c_str(), interface, protocol);
            RaiseLocationEvent(&SayResolved, key);
        }
        return;
    }
    if (address) {
        DebugTrace("CQrnDiscoveryDevice::ResolveCB() got name=%s type=%s interface=%u props=%s\n", m_name.c_str(),
                   m_type.c_str(), unsigned(interface), text.c_str());
    }
    if (repaired) {
        DiscoveryWarning("The TXT record of %s at %s was not valid UTF-8; the bytes that were not are replaced",
                         m_name.c_str(), FormatLocationText(key).c_str());
    }
    RaiseLocationEvent(&SayResolved, key);
    if (follow) {
        if (CQrnDiscovery* engine = Engine())
            engine->GetFollows().Add(CRef<CQrnDiscoveryDevice>(this), key);
    }
    // The library's resolver goes now, inside its own callback, which it allows.
    finished.reset();
    // The reference the resolve held; it may be the last.
    Release();
}

void CQrnDiscoveryDevice::RaiseLocationEvent(void (*raise)(CQrnDiscovery*, const char*, const char*, const char*),
                                             const LocationKey& key)
{
    if (CQrnDiscovery* engine = Engine())
        raise(engine, m_type.c_str(), m_name.c_str(), FormatLocationText(key).c_str());
}

void CQrnDiscoveryDevice::DetachBackend()
{
    ResolveMap followed;
    std::lock_guard guard(m_lock);
    for (auto& [key, pending] : m_pending)
        pending->m_resolver.reset();
    // The new route's browser reports the locations again.
    followed.swap(m_followed);
    m_awaitingFollow.clear();
}

void CQrnDiscoveryDevice::AttachBackend()
{
    std::unique_lock guard(m_lock);
    std::vector<LocationKey> failed;
    std::vector<std::pair<LocationKey, ResolveResult>> early;
    for (auto& [key, pending] : m_pending) {
        if (pending->m_resolver)
            continue;
        if (!StartResolver(*pending))
            failed.push_back(key);
        else if (pending->m_early)
            early.emplace_back(key, std::move(*pending->m_early));
    }
    for (const LocationKey& key : failed)
        m_pending.erase(key);
    guard.unlock();
    for (const auto& [key, result] : early)
        CPendingResolve::Deliver(this, key, result);
    // Each failed resolve gives its reference back; the caller holds another.
    for (std::size_t i = 0; i < failed.size(); ++i)
        Release();
}

bool CQrnDiscoveryDevice::HasPendingResolves()
{
    std::lock_guard guard(m_lock);
    return !m_pending.empty();
}

void CQrnDiscoveryDevice::Detach()
{
    std::size_t given = 0;
    {
        std::lock_guard guard(m_lock);
        given = m_pending.size();
        m_pending.clear();
        m_followed.clear();
        m_awaitingFollow.clear();
        m_browser = nullptr;
    }
    for (std::size_t i = 0; i < given; ++i)
        Release();
}

} // namespace qrn
