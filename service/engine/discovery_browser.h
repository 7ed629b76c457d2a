#pragma once

#include "service/common/ref_counted.h"
#include "service/engine/discovery_device.h"
#include "service/engine/mdns_backend.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qrn {

class CQrnDiscovery;

// Watches one DNS-SD service type on every interface and protocol and keeps
// the devices seen, in order of first sighting. What the network can make it
// hold is bounded: devices per browser and locations per device beyond the
// limits are ignored, with one warning per browser and limit.
class CQrnDiscoveryBrowser : public CRefObject, private mdns::IBrowseHandler {
public:
    // The type is fixed from the start: other threads find the browser by it
    // before the engine's thread has started it.
    CQrnDiscoveryBrowser(std::string type, std::size_t maxDevices, std::size_t maxLocationsPerDevice);
    virtual ~CQrnDiscoveryBrowser();

    // Engine thread: starts the library's browser when there is a server.
    void Start(CQrnDiscovery* engine);
    // Engine thread: raises OnDeviceRemoved for every device (no location
    // events), lets them go and ends the library's browser.
    void Stop();

    const std::string& GetServiceType() const { return m_type; }
    bool IsServiceType(const char* type) const;
    int GetDeviceCount();
    // The first min(count, capacity) devices, each with a reference for the caller.
    unsigned GetDevices(CQrnDiscoveryDevice** devices, unsigned capacity);
    bool FindDevice(const char* name, CQrnDiscoveryDevice** out);
    bool ResolveDevice(const char* name, const char* locationText);
    // Engine thread.
    bool GetAutoResolve() const { return m_autoResolve; }
    void SetAutoResolve(bool autoResolve) { m_autoResolve = autoResolve; }

    // Engine thread, while the mDNS route is replaced. After the new route's
    // first complete answer, locations it did not report are removed.
    void DetachBackend();
    void AttachBackend();

    CQrnDiscovery* GetEngine() const { return m_engine; }
    std::size_t MaxLocationsPerDevice() const { return m_maxLocations; }
    void WarnLocationLimit();

    // The library's callback, also for tests that stand in for the library.
    void OnBrowse(int interface, int protocol, int event, const char* name, const char* type,
                  const char* domain) override;

private:
    // The named device with a reference of the caller's, outside the list's
    // lock; empty when there is none.
    CRef<CQrnDiscoveryDevice> HeldDevice(const char* name);
    void ServiceAdded(const std::string& name, const std::string& type, const std::string& domain,
                      std::int32_t interface, std::int32_t protocol);
    void ServiceRemoved(const std::string& name, std::int32_t interface, std::int32_t protocol);
    void RemoveStaleLocations();

    CQrnDiscovery* m_engine = nullptr; // not counted; null once ended
    const std::string m_type;
    std::unique_ptr<mdns::IBrowser> m_libraryBrowser;
    std::mutex m_lock; // guards the device list
    std::vector<CRef<CQrnDiscoveryDevice>> m_devices;
    // Devices that left while a resolve of theirs still ran: they are told
    // when the browser ends, so a late result never reaches an ended browser.
    std::vector<CRef<CQrnDiscoveryDevice>> m_departed; // engine thread
    std::atomic<bool> m_autoResolve{true};
    const std::size_t m_maxDevices;
    const std::size_t m_maxLocations;
    bool m_deviceLimitWarned = false;
    bool m_locationLimitWarned = false;
    std::uint32_t m_generation = 0;
    bool m_reconcilePending = false;
};

} // namespace qrn
