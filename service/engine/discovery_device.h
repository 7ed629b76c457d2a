#pragma once

#include "service/common/ref_counted.h"
#include "service/engine/adapter_info.h"
#include "service/engine/location_key.h"
#include "service/engine/mdns_backend.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qrn {

class CQrnDiscovery;
class CQrnDiscoveryBrowser;

// One service instance a browser has seen, with one location per interface
// and IP protocol on which it was reported. Locations are added, resolved and
// removed on the engine thread; other threads read them under the lock.
class CQrnDiscoveryDevice : public CRefObject {
public:
    struct CLocation {
        LocationKey key;
        bool resolved = false;
        std::int16_t family = 0;
        std::uint16_t port = 0;
        std::uint8_t address[16] = {};
        std::int32_t interface = 0;
        std::string txt;
        InterfaceProperties properties;
        std::int32_t metric = 0;
        std::wstring mac;
        // The browse generation that last reported it (see the browser).
        std::uint32_t seenGeneration = 0;
    };

    CQrnDiscoveryDevice();
    virtual ~CQrnDiscoveryDevice();

    void Init(CQrnDiscoveryBrowser* browser, const std::string& name, const std::string& type,
              const std::string& domain);

    const std::string& GetName() const { return m_name; }
    const std::string& GetServiceType() const { return m_type; }
    const std::string& GetDomain() const { return m_domain; }

    unsigned GetLocationCount();
    // Copies of every location in key order.
    void GetLocations(std::vector<CLocation>& locations);
    bool FindLocation(const LocationKey& key, CLocation* out);
    bool FindLocationByText(const std::string& text, CLocation* out);

    // One location by its text, or every location (null); true when a
    // resolve started.
    bool Resolve(const char* locationText);

    // Engine thread. False when the location limit refused a new location.
    bool AddLocation(std::int32_t interface, std::int32_t protocol, std::uint32_t generation);
    bool ForgetLocation(const LocationKey& key);
    bool ResolveNow(const LocationKey& key);
    bool ResolveLocation(std::int32_t interface, std::int32_t protocol);
    // A resolved location's records are followed from now on (the follow
    // queue calls it); nothing when it went or is resolved or followed anew.
    void Follow(const LocationKey& key);
    // The keys of locations that no browse result of the generation reported.
    std::vector<LocationKey> LocationsNotSeenSince(std::uint32_t generation);

    // Engine thread, while the mDNS route is replaced: the running resolves
    // let go of the library's resolvers, and are started again on the new one.
    void DetachBackend();
    void AttachBackend();
    bool HasPendingResolves();
    // Engine thread, when the browser ends: running resolves are given up and
    // no event is raised any more.
    void Detach();

private:
    class CPendingResolve;
    friend class CPendingResolve;

    CQrnDiscovery* Engine() const;
    bool ResolveAskedFor(const LocationKey& key);
    using ResolveMap = std::map<LocationKey, std::unique_ptr<CPendingResolve>>;
    bool StartResolver(CPendingResolve& pending);
    // Stores the resolve in `into` and makes its library resolver without
    // the lock, which it leaves unlocked; null, and nothing stored, when
    // none was made. Its answer while it was made is the caller's to deliver.
    CPendingResolve* StartStored(std::unique_lock<std::recursive_mutex>& guard, ResolveMap& into,
                                 std::unique_ptr<CPendingResolve> resolve);
    void DeliverEarly(CPendingResolve& started);
    void NotifyResolveComplete(const mdns::Address* address, std::int32_t interface, std::int32_t protocol,
                               std::uint16_t port, const std::vector<std::string>* txt);
    void RaiseLocationEvent(void (*raise)(CQrnDiscovery*, const char*, const char*, const char*),
                            const LocationKey& key);

    CQrnDiscoveryBrowser* m_browser = nullptr; // not counted; null once detached
    std::string m_name;
    std::string m_type;
    std::string m_domain;
    // Re-entrant: a resolve started under it may complete at once.
    std::recursive_mutex m_lock;
    std::map<LocationKey, CLocation> m_locations;
    ResolveMap m_pending;
    // Resolves kept after their answer, found or failed: the library
    // reports a location's records through them when they come or change
    // (port, host, TXT). They hold no reference; they go with their
    // location, the route or the browser.
    ResolveMap m_followed;
    // Resolved locations waiting in the engine's follow queue.
    std::set<LocationKey> m_awaitingFollow;
};

} // namespace qrn
