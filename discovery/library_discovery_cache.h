#pragma once

#include "comms/ip_discovery.h"
#include "discovery/device_genre.h"
#include "discovery/library_discovery_manager.h"
#include "discovery/discovery_client.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One window's picture of the devices on the network, by service type. A
// worker thread of its own, running an event loop, makes the cache's own
// discovery client and is the only thread that calls it; the owner only
// posts requests and copies records out under the lock.
class CLibraryDiscoveryCache final : public CIpDeviceDiscoveryCache {
public:
    // The worker's requests, posted as events of these types and handled in
    // posting order; a refresh of all, or a resolve of a serial number, that
    // is already waiting is not posted again.
    enum Request : int {
        kAddType = 0x8001,
        kRemoveType = 0x8002,
        kRefreshAll = 0x8003,
        kRefreshDevice = 0x8004,
        kResolveSerial = 0x8005,
        kStop = 0x8006,
    };

    struct Options {
        // Called on the worker; empty: a client on the bus.
        DiscoveryClientMaker maker;
        // The program's name in the firewall.
        QString applicationTitle = CLibraryDiscoveryManager::DefaultApplicationTitle();
        // 0: the system's default.
        std::size_t workerStackSize = 0;
        // Said on the worker, once, when no service can be reached: no bus,
        // none on the bus, or none left after it ended.
        CLibraryDiscoveryManager::UnreachableReporter unreachable = nullptr;
    };

    // Authorises the program and the service in the firewall on this thread,
    // then starts the worker; raises when it cannot be started.
    CLibraryDiscoveryCache();
    explicit CLibraryDiscoveryCache(Options options);
    // Handles every queued request, the removal of the added types and then
    // the stop last, and waits for the worker to end.
    ~CLibraryDiscoveryCache() override;
    CLibraryDiscoveryCache(const CLibraryDiscoveryCache&) = delete;
    CLibraryDiscoveryCache& operator=(const CLibraryDiscoveryCache&) = delete;

    // Posted and remembered, also when empty or repeated.
    void AddServiceType(const std::string& serviceType) override;
    // Genres in map order, records in order of arrival.
    void GetDevices(std::vector<CEthernetDevice>& devices) override;
    bool RequestResolve(const std::string& serialNumber) override;
    bool ServiceReachable() const override { return m_reachable; }

    // The client's signals, on any thread: they only post.
    void OnDevicesChanged();
    void OnDeviceChanged(const std::string& serviceType, const std::string& name);

    // The service types that have a genre now, sorted.
    std::vector<std::string> GenreServiceTypes() const;

private:
    class CRequest;
    class CReceiver;
    class CWorker;

    void Post(int request, std::string text = {}, std::string name = {}, std::uint32_t serial = 0);
    // Worker thread only, from here on.
    void Handle(const CRequest& request);
    void CreateDiscovery();
    void ReleaseDiscovery();
    void ClearGenres();
    // An empty listing: is it for want of a service?
    void CheckServiceReached(CDiscoveryClient* client);
    void OnAddServiceType(CDiscoveryClient* client, const std::string& type);
    void OnRemoveServiceType(CDiscoveryClient* client, const std::string& type);
    void OnRefreshAll(CDiscoveryClient* client);
    void OnRefreshDevice(CDiscoveryClient* client, const std::string& type, const std::string& name);
    void OnResolveBySerial(CDiscoveryClient* client, std::uint32_t serial);

    Options m_options;
    mutable std::recursive_mutex m_lock;
    std::unordered_map<std::string, std::unique_ptr<CDeviceGenre>> m_genres;
    std::vector<std::string> m_registeredServiceTypes; // the owner's only
    std::unique_ptr<CDiscoveryClient> m_client;         // the worker's only
    bool m_saidUnreachable = false;                     // the worker's only
    std::atomic<bool> m_reachable{true};
    // Requests posted and not yet started, so that repeats are not queued.
    std::atomic<bool> m_refreshAllPending{false};
    std::mutex m_pendingLock;
    std::unordered_set<std::uint32_t> m_pendingResolves;
    // Set by the destructor: what is still queued then is dropped, but for
    // the removes and the stop.
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<CWorker> m_worker;
    std::unique_ptr<CReceiver> m_receiver;
};
