/*
 * Turns the mDNS library's browse events into a list of devices and into events for clients.
 * OnBrowse passes a new service to ServiceAdded, which finds or makes the device, records the
 * location and may start a resolve; a removal goes to ServiceRemoved, which drops a device with
 * its last location. The engine thread makes these changes while other threads read the list, so
 * m_lock covers the list but is released before events are raised. When the mDNS route is
 * replaced, DetachBackend comes first, then AttachBackend, and a generation number tells which
 * locations the new route has confirmed.
 */
#include "service/engine/discovery_browser.h"

#include "service/common/debug_trace.h"
#include "service/common/module_lock.h"
#include "service/common/text_conversion.h"
#include "service/engine/discovery_engine.h"
#include "service/engine/discovery_log.h"

#include <algorithm>

namespace qrn {

CQrnDiscoveryBrowser::CQrnDiscoveryBrowser(std::string type, std::size_t maxDevices, std::size_t maxLocationsPerDevice)
    : m_type(std::move(type)), m_maxDevices(maxDevices), m_maxLocations(maxLocationsPerDevice)
{
    GetModuleLock().Lock();
}

CQrnDiscoveryBrowser::~CQrnDiscoveryBrowser()
{
    GetModuleLock().Unlock();
}

void CQrnDiscoveryBrowser::Start(CQrnDiscovery* engine)
{
    // Set before the library's browser is made, so that a report arriving during that call already
    // finds the engine.
    m_engine = engine;
    if (mdns::IBackend* server = engine->GetServer())
        m_libraryBrowser = server->NewBrowser(m_type, this);
    engine->GetPoll().Wakeup();
}

void CQrnDiscoveryBrowser::Stop()
{
    // The library's browser goes first, so no report can add a device while the list is being
    // emptied.
    m_libraryBrowser.reset();
    std::vector<CRef<CQrnDiscoveryDevice>> devices;
    {
        std::lock_guard guard(m_lock);
        // Swapped out so that events and Detach run without the lock. The local references also
        // keep each device alive while Detach gives back those its running resolves held.
        devices.swap(m_devices);
    }
    for (const auto& device : devices) {
        if (m_engine)
            m_engine->GetEvents().OnDeviceRemoved(m_type.c_str(), device->GetName().c_str());
        device->Detach();
    }
    // The removal of these was already announced by ServiceRemoved, so they are only detached.
    for (const auto& device : m_departed)
        device->Detach();
    m_departed.clear();
    m_engine = nullptr;
}

bool CQrnDiscoveryBrowser::IsServiceType(const char* type) const
{
    return type && m_type == type;
}

int CQrnDiscoveryBrowser::GetDeviceCount()
{
    std::lock_guard guard(m_lock);
    return int(m_devices.size());
}

unsigned CQrnDiscoveryBrowser::GetDevices(CQrnDiscoveryDevice** devices, unsigned capacity)
{
    std::lock_guard guard(m_lock);
    const unsigned count = std::min<unsigned>(capacity, unsigned(m_devices.size()));
    for (unsigned i = 0; i < count; ++i) {
        devices[i] = m_devices[i].Get();
        // Counted while the lock is held; otherwise the engine thread could drop the list's
        // reference, perhaps the last, before the caller has its own.
        devices[i]->AddRef();
    }
    return count;
}

bool CQrnDiscoveryBrowser::FindDevice(const char* name, CQrnDiscoveryDevice** out)
{
    if (!name)
        return false;
    std::lock_guard guard(m_lock);
    for (const auto& device : m_devices) {
        if (device->GetName() == name) {
            // A null out makes this a plain test for existence. When nothing matches, out is not
            // written.
            if (out) {
                *out = device.Get();
                device->AddRef();
            }
            return true;
        }
    }
    return false;
}

CRef<CQrnDiscoveryDevice> CQrnDiscoveryBrowser::HeldDevice(const char* name)
{
    CQrnDiscoveryDevice* found = nullptr;
    // FindDevice has already counted a reference for its caller; it is adopted here, not counted a
    // second time.
    return FindDevice(name, &found) ? CRef<CQrnDiscoveryDevice>::Adopt(found) : CRef<CQrnDiscoveryDevice>();
}

bool CQrnDiscoveryBrowser::ResolveDevice(const char* name, const char* locationText)
{
    // Resolved outside the list's lock: starting a resolve may wait for a
    // round trip to the mDNS daemon, which the list's readers need not.
    const CRef<CQrnDiscoveryDevice> device = HeldDevice(name);
    return device && device->Resolve(locationText);
}

void CQrnDiscoveryBrowser::DetachBackend()
{
    // Only the library's side is dropped. The devices stay listed, so clients can still read them
    // until the new route is attached.
    m_libraryBrowser.reset();
    std::lock_guard guard(m_lock);
    for (const auto& device : m_devices)
        device->DetachBackend();
}

void CQrnDiscoveryBrowser::AttachBackend()
{
    // Raised before the new browser is made, so that its reports carry the new number. After a
    // change from 0 to 1, a location reported again is stamped 1, while one still at 0 counts as
    // stale.
    ++m_generation;
    m_reconcilePending = true;
    std::vector<CRef<CQrnDiscoveryDevice>> devices;
    {
        std::lock_guard guard(m_lock);
        // A copy, because attaching a device can wait for the daemon and deliver results that
        // raise events. It also holds the reference the device needs while it releases those of
        // failed resolves.
        devices = m_devices;
    }
    for (const auto& device : devices)
        device->AttachBackend();
    if (m_engine) {
        if (mdns::IBackend* server = m_engine->GetServer())
            m_libraryBrowser = server->NewBrowser(m_type, this);
    }
}

void CQrnDiscoveryBrowser::WarnLocationLimit()
{
    if (m_locationLimitWarned)
        return;
    m_locationLimitWarned = true;
    DiscoveryWarning("Browser %s: a device has %zu locations, the most it keeps; further locations are ignored",
                     m_type.c_str(), m_maxLocations);
}

void CQrnDiscoveryBrowser::OnBrowse(int interface, int protocol, int event, const char* name, const char* type,
                                    const char* domain)
{
    // Texts from the network are kept as valid UTF-8.
    const std::string safeName = MakeValidUtf8(name ? name : "");
    const std::string safeType = MakeValidUtf8(type ? type : "");
    const std::string safeDomain = MakeValidUtf8(domain ? domain : "");
    switch (event) {
    case mdns::kBrowseNew:
        DebugTrace("CQrnDiscoveryBrowser::BrowseCB() adding name=%s type=%s domain=%s interface=%u protocol=%u\n",
                   safeName.c_str(), safeType.c_str(), safeDomain.c_str(), unsigned(interface), unsigned(protocol));
        ServiceAdded(safeName, safeType, safeDomain, interface, protocol);
        break;
    case mdns::kBrowseRemove:
        DebugTrace("CQrnDiscoveryBrowser::BrowseCB() removing name=%s type=%s domain=%s interface=%u protocol=%u\n",
                   safeName.c_str(), safeType.c_str(), safeDomain.c_str(), unsigned(interface), unsigned(protocol));
        ServiceRemoved(safeName, interface, protocol);
        break;
    case mdns::kBrowseCacheExhausted:
    case mdns::kBrowseAllForNow:
        DebugTrace("CQrnDiscoveryBrowser::BrowseCB() nothing to do\n");
        // Stale locations are judged only once the new route has given its whole answer; an
        // exhausted cache is too early. The flag limits this to once per attach, and the first
        // browse after Start never does it.
        if (event == mdns::kBrowseAllForNow && m_reconcilePending) {
            m_reconcilePending = false;
            RemoveStaleLocations();
        }
        break;
    case mdns::kBrowseFailure:
        DebugTrace("CQrnDiscoveryBrowser::BrowseCB() failure\n");
        break;
    default:
        break;
    }
}

void CQrnDiscoveryBrowser::ServiceAdded(const std::string& name, const std::string& type, const std::string& domain,
                                        std::int32_t interface, std::int32_t protocol)
{
    CRef<CQrnDiscoveryDevice> device;
    bool added = false;
    {
        std::lock_guard guard(m_lock);
        for (const auto& known : m_devices) {
            // The name alone identifies a device, so the same name on another interface or
            // protocol becomes a further location of it.
            if (known->GetName() == name) {
                device = known;
                break;
            }
        }
        if (!device) {
            // Only new names are refused at the limit; a device already listed still gets its
            // locations.
            if (m_devices.size() >= m_maxDevices) {
                if (!m_deviceLimitWarned) {
                    m_deviceLimitWarned = true;
                    DiscoveryWarning("Browser %s: %zu devices, the most it keeps; further devices are ignored",
                                     m_type.c_str(), m_maxDevices);
                }
                return;
            }
            device = CRef<CQrnDiscoveryDevice>(new CQrnDiscoveryDevice);
            // Filled in before it is listed, since readers compare names as soon as they get the
            // lock.
            device->Init(this, name, type, domain);
            m_devices.push_back(device);
            added = true;
        }
    }
    // Raised before AddLocation, so clients hear of the device before its first location. The lock
    // is free by now, as it is not recursive and a handler reading the list would block on it.
    if (added && m_engine)
        m_engine->GetEvents().OnDeviceAdded(m_type.c_str(), name.c_str());
    // False means the location limit was reached. A location already known gives true and is
    // stamped with the current generation.
    if (!device->AddLocation(interface, protocol, m_generation))
        return;
    if (m_autoResolve)
        device->ResolveLocation(interface, protocol);
}

void CQrnDiscoveryBrowser::ServiceRemoved(const std::string& name, std::int32_t interface, std::int32_t protocol)
{
    CRef<CQrnDiscoveryDevice> device;
    bool locationRemoved = false;
    bool deviceRemoved = false;
    {
        std::lock_guard guard(m_lock);
        const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                        [&](const auto& known) { return known->GetName() == name; });
        if (found == m_devices.end())
            return;
        device = *found;
        // The list's lock is taken before the device's, here as in RemoveStaleLocations; code
        // holding a device's lock must not then take the list's.
        locationRemoved = device->ForgetLocation({interface, protocol});
        // With locations on interfaces 2 and 3, losing 2 leaves a count of 1 and the device stays;
        // losing 3 as well removes it. The local reference keeps it alive after the erase.
        if (device->GetLocationCount() == 0) {
            m_devices.erase(found);
            deviceRemoved = true;
        }
    }
    if (deviceRemoved) {
        // Earlier departures whose resolves have since ended are let go here, so the list does not
        // keep them until Stop.
        std::erase_if(m_departed, [](const auto& departed) { return !departed->HasPendingResolves(); });
        if (device->HasPendingResolves())
            m_departed.push_back(device);
    }
    if (!m_engine)
        return;
    // The location's event comes before the device's, the reverse of the order in which they were
    // added.
    if (locationRemoved) {
        m_engine->GetEvents().OnDeviceLocationRemoved(m_type.c_str(), name.c_str(),
                                                      FormatLocationText({interface, protocol}).c_str());
    }
    if (deviceRemoved)
        m_engine->GetEvents().OnDeviceRemoved(m_type.c_str(), name.c_str());
}

void CQrnDiscoveryBrowser::RemoveStaleLocations()
{
    // Names and keys are collected first, because ServiceRemoved takes the same lock and may erase
    // from the list being walked.
    std::vector<std::pair<std::string, LocationKey>> stale;
    {
        std::lock_guard guard(m_lock);
        for (const auto& device : m_devices) {
            for (const LocationKey& key : device->LocationsNotSeenSince(m_generation))
                stale.emplace_back(device->GetName(), key);
        }
    }
    for (const auto& [name, key] : stale) {
        DebugTrace("CQrnDiscoveryBrowser: %s at %s was not seen again\n", name.c_str(),
                   FormatLocationText(key).c_str());
        ServiceRemoved(name, key.interface, key.protocol);
    }
}

} // namespace qrn
