#include "discovery/library_discovery_manager.h"

#include "discovery/disc_win_fw_config.h"

#include <QGuiApplication>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <thread>

namespace {

constexpr int kSerialPasses = 5;
constexpr std::chrono::milliseconds kSerialPause{500};
// How long lookups share a listing. The library tells of every change of the
// devices of the manager's types; those of types only other clients browse
// are at most this old.
constexpr std::chrono::milliseconds kListingShared{250};

bool SameAddress(const CEthernetDevice& a, const CEthernetDevice& b)
{
    // Mixed families are never the same address.
    if (a.IsIPv6() && b.IsIPv6())
        return std::memcmp(a.GetAddressBytes(), b.GetAddressBytes(), 16) == 0;
    if (a.GetAddressFamily() == kFamilyIpV4 && b.GetAddressFamily() == kFamilyIpV4)
        return std::memcmp(a.GetAddressBytes(), b.GetAddressBytes(), 4) == 0;
    return false;
}

} // namespace

// Devices added or removed end the shared listing; a device changed is read
// again from its object when the listing is next shared.
class CLibraryDiscoveryManager::CListingSink final : public IDiscoveryEvents {
public:
    explicit CListingSink(std::optional<Listing>& listing) : m_listing(listing) {}
    void OnDevicesChanged() override { m_listing.reset(); }
    void OnDeviceChanged(const char* serviceType, const char* name) override
    {
        if (m_listing && serviceType && name)
            m_listing->changed.emplace(serviceType, name);
    }

private:
    std::optional<Listing>& m_listing;
};

int HardwareTypeCode(const std::string& hardware)
{
    const std::string head = hardware.substr(0, 4);
    int base = 10;
    std::size_t start = 0;
    if (head.size() > 2 && head[0] == '0' && (head[1] == 'x' || head[1] == 'X')) {
        base = 16;
        start = 2;
    }
    int code = 0;
    const char* first = head.data() + start;
    const char* last = head.data() + head.size();
    if (first == last || *first == '-' || *first == '+')
        return 0;
    const auto [end, error] = std::from_chars(first, last, code, base);
    if (error != std::errc() || end != last)
        return 0;
    return code;
}

QString CLibraryDiscoveryManager::DefaultApplicationTitle()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::applicationDisplayName()
                                                                       : QString();
}

const std::vector<std::string>& CLibraryDiscoveryManager::FamilyServiceTypes()
{
    static const std::vector<std::string> types = {
        "_quarn-15._udp", "_quarn-0C._udp", "_quarn-09._udp", "_quarn-0A._udp", "_quarn-17._udp",
        "_quarn-1C._udp", "_quarn-22._udp", "_quarn-26._udp", "_quarn-0E._udp", "_quarn-11._udp",
        "_quarn-10._udp", "_quarn-0F._udp", "_quarn-13._udp", "_quarn-12._udp", "_quarn-23._udp",
        "_quarn-27._udp", "_quarn-gw-rqv3._tcp", "_quarn-19._udp", "_quarn-16._udp", "_quarn-24._udp",
        "_quarn-28._udp", "_quarn-25._udp", "_quarn-29._udp",
    };
    return types;
}

CLibraryDiscoveryManager::CLibraryDiscoveryManager(const DiscoveryLibrary& library, Sleeper sleeper,
                                                   const QString& applicationTitle, UnreachableReporter unreachable,
                                                   BridgeRefusedReporter bridgeRefused)
    : m_library(library), m_sleeper(std::move(sleeper))
{
    m_wsa.Startup();
    if (!m_sleeper)
        m_sleeper = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    const std::wstring title = applicationTitle.toStdWString();
    m_library.IPv6Check(title.c_str());
    {
        const CDiscWinFWConfig firewall(applicationTitle);
    }
    IDiscovery* created = nullptr;
    if (m_library.Create(&created) != 0)
        m_discovery = created;
    const bool present = m_discovery != nullptr
        && (m_library.ServicePresent == nullptr || m_library.ServicePresent(m_discovery) != 0);
    if (!present && unreachable)
        unreachable();
    // The program finds CAN devices behind USB-CAN interfaces as network
    // devices while QCB discovery runs; a user the service refuses still
    // lists the network's devices.
    if (present && m_library.EnableQCB) {
        const std::int32_t enabled = m_library.EnableQCB(m_discovery, 1);
        m_qcbEnabled = enabled == kQrnOk;
        if (enabled == kQrnAccessDenied && bridgeRefused)
            bridgeRefused();
    }
    if (m_discovery && m_library.CatchUp) {
        m_sink = std::make_unique<CListingSink>(m_listing);
        m_discovery->SetEventSink(m_sink.get());
    }
    for (const std::string& type : FamilyServiceTypes()) {
        m_deviceServiceTypes.push_back(type);
        AddServiceType(type);
    }
}

CLibraryDiscoveryManager::~CLibraryDiscoveryManager()
{
    if (m_discovery) {
        if (m_sink)
            m_discovery->SetEventSink(nullptr);
        if (m_qcbEnabled)
            m_library.EnableQCB(m_discovery, 0);
        m_qcbEnabled = false;
        for (const std::string& type : m_registeredServiceTypes)
            m_discovery->RemoveServiceType(type.c_str());
        m_library.Destroy(&m_discovery);
    }
    m_registeredServiceTypes.clear();
    m_deviceServiceTypes.clear();
    if (m_discovery)
        m_discovery->Release();
    m_discovery = nullptr;
}

void CLibraryDiscoveryManager::AddServiceType(const std::string& serviceType)
{
    m_listing.reset();
    if (const CQrnPtr<IDiscovery> discovery = GetDiscovery())
        discovery->AddServiceType(serviceType.c_str());
    m_registeredServiceTypes.push_back(serviceType);
}

bool CLibraryDiscoveryManager::Collect(const std::string* serviceType, DeviceInterfaceList& devices)
{
    const CQrnPtr<IDiscovery> discovery = GetDiscovery();
    if (discovery) {
        const auto count = [&](IQrnDiscoveryServiceDevice** array, std::int32_t capacity) {
            return serviceType ? discovery->GetServiceDevices(serviceType->c_str(), array, capacity)
                               : discovery->GetDevices(array, capacity);
        };
        const std::int32_t n = count(nullptr, 0);
        if (n > 0) {
            // Room for devices that appear between the two calls.
            std::vector<IQrnDiscoveryServiceDevice*> array(static_cast<std::size_t>(n) + 5, nullptr);
            std::int32_t m = count(array.data(), static_cast<std::int32_t>(array.size()));
            if (m > static_cast<std::int32_t>(array.size()))
                m = static_cast<std::int32_t>(array.size());
            for (std::int32_t i = 0; i < m; ++i) {
                if (!array[static_cast<std::size_t>(i)])
                    continue;
                devices.emplace_back(array[static_cast<std::size_t>(i)]);
                array[static_cast<std::size_t>(i)]->Release();
            }
        }
    }
    return !devices.empty();
}

bool CLibraryDiscoveryManager::GetDevices(DeviceInterfaceList& devices)
{
    return Collect(nullptr, devices);
}

bool CLibraryDiscoveryManager::GetServiceDevices(const std::string& serviceType, DeviceInterfaceList& devices)
{
    return Collect(&serviceType, devices);
}

bool CLibraryDiscoveryManager::MakeEthernetDevices(const DeviceInterfaceList& interfaces,
                                                   std::vector<CEthernetDevice>& records)
{
    records.reserve(records.size() + interfaces.size());
    for (const auto& device : interfaces) {
        CEthernetDevice record;
        record.ReadFromServiceDevice(device.get()); // kept even when an item was rejected
        records.push_back(record);
    }
    return !records.empty();
}

const std::vector<CEthernetDevice>& CLibraryDiscoveryManager::ListedRecords()
{
    if (SharedListingGood())
        return m_listing->records;
    m_listing.reset();
    DeviceInterfaceList found;
    GetDevices(found);
    std::vector<CEthernetDevice> records;
    MakeEthernetDevices(found, records);
    if (!m_sink || std::this_thread::get_id() != m_thread) {
        // Kept for the caller on its own thread.
        thread_local std::vector<CEthernetDevice> unshared;
        unshared = std::move(records);
        return unshared;
    }
    m_listing = Listing{std::chrono::steady_clock::now(), std::move(found), std::move(records), {}};
    return m_listing->records;
}

bool CLibraryDiscoveryManager::SharedListingGood()
{
    if (!m_listing || std::this_thread::get_id() != m_thread
        || std::chrono::steady_clock::now() - m_listing->at > kListingShared)
        return false;
    // What changed since comes in to the sink before the answer.
    if (m_library.CatchUp(m_discovery) == 0)
        m_listing.reset();
    if (!m_listing)
        return false;
    Listing& listing = *m_listing;
    if (!listing.changed.empty()) {
        for (std::size_t i = 0; i < listing.records.size(); ++i) {
            const CEthernetDevice& record = listing.records[i];
            if (listing.changed.count({record.GetServiceType(), record.GetName()}) != 0) {
                CEthernetDevice fresh;
                fresh.ReadFromServiceDevice(listing.devices[i].get());
                listing.records[i] = std::move(fresh);
            }
        }
        listing.changed.clear();
    }
    return true;
}

bool CLibraryDiscoveryManager::GetEthernetDevices(std::vector<CEthernetDevice>& devices)
{
    const std::vector<CEthernetDevice>& records = ListedRecords();
    devices.insert(devices.end(), records.begin(), records.end());
    return !records.empty();
}

bool CLibraryDiscoveryManager::GetEthernetDevicesWhere(const std::function<bool(const CEthernetDevice&)>& keep,
                                                       std::vector<CEthernetDevice>& devices)
{
    const std::vector<CEthernetDevice>& records = ListedRecords();
    std::copy_if(records.begin(), records.end(), std::back_inserter(devices), keep);
    return !records.empty();
}

bool CLibraryDiscoveryManager::GetServiceDevices(const std::string& serviceType, std::vector<CEthernetDevice>& devices)
{
    DeviceInterfaceList found;
    if (!GetServiceDevices(serviceType, found))
        return false;
    return MakeEthernetDevices(found, devices);
}

bool CLibraryDiscoveryManager::FindDevicesBySerial(const std::string& serialNumber,
                                                   std::vector<CEthernetDevice>& devices)
{
    for (const CEthernetDevice& record : ListedRecords()) {
        std::string serial;
        if (record.LookupSerialNumber(serial) && serial == serialNumber)
            devices.push_back(record);
    }
    return !devices.empty();
}

bool CLibraryDiscoveryManager::FindDevicesBySerial(const std::vector<std::string>& serviceTypes,
                                                   const std::string& serialNumber,
                                                   std::vector<CEthernetDevice>& devices)
{
    std::vector<CEthernetDevice> matching;
    FindDevicesBySerial(serialNumber, matching);
    for (const CEthernetDevice& record : matching) {
        for (const std::string& type : serviceTypes) {
            if (type == record.GetServiceType())
                devices.push_back(record);
        }
    }
    return !devices.empty();
}

void CLibraryDiscoveryManager::Resolve(const std::string& serviceType, const std::string& name)
{
    if (const CQrnPtr<IDiscovery> discovery = GetDiscovery())
        discovery->Resolve(serviceType.c_str(), name.c_str());
}

void CLibraryDiscoveryManager::ResolveMatching(const std::string& serialNumber)
{
    std::vector<CEthernetDevice> matching;
    FindDevicesBySerial(serialNumber, matching);
    for (const CEthernetDevice& record : matching)
        Resolve(record.GetServiceType(), record.GetName());
}

bool CLibraryDiscoveryManager::ResolveDevices(int deviceTypeCode, const std::string& serialNumber,
                                              CEthernetDevice& device)
{
    std::vector<CEthernetDevice> matching;
    FindDevicesBySerial(serialNumber, matching);
    for (const CEthernetDevice& record : matching) {
        Resolve(record.GetServiceType(), record.GetName());
        std::string hardware;
        record.GetHardwareText(hardware);
        if (record.IsIPv6() && HardwareTypeCode(hardware) == deviceTypeCode) {
            device = record;
            return true;
        }
    }
    return false;
}

bool CLibraryDiscoveryManager::FindCompanionDevices(int deviceTypeCode, const std::string& serialNumber,
                                                    std::vector<CEthernetDevice>& devices)
{
    return FindCompanionDevices(deviceTypeCode, m_deviceServiceTypes, serialNumber, devices);
}

bool CLibraryDiscoveryManager::FindCompanionDevices(int deviceTypeCode, const std::vector<std::string>& serviceTypes,
                                                    const std::string& serialNumber,
                                                    std::vector<CEthernetDevice>& devices)
{
    CEthernetDevice reference;
    if (!ResolveDevices(deviceTypeCode, serialNumber, reference) || !reference.HasProperties())
        return false;
    // One listing, taken type by type: a call per type would list every
    // device again for each.
    const std::vector<CEthernetDevice>& records = ListedRecords();
    bool appended = false;
    for (const std::string& type : serviceTypes) {
        for (const CEthernetDevice& record : records) {
            if (record.GetServiceType() != type)
                continue;
            std::string serial;
            record.LookupSerialNumber(serial);
            if (SameAddress(record, reference) && record.HasProperties() && !serial.empty() && serial != serialNumber) {
                devices.push_back(record);
                appended = true;
            }
        }
    }
    return appended;
}

bool CLibraryDiscoveryManager::FindDeviceBySerial(const std::string& serialNumber, CEthernetDevice& device, bool wait)
{
    // Without a library object nothing can appear: no pauses.
    if (!m_discovery)
        return false;
    for (int pass = 0; pass < kSerialPasses; ++pass) {
        // One listing a pass, searched in the order of the types; a pass
        // after a pause lists again.
        if (pass > 0)
            m_listing.reset();
        const std::vector<CEthernetDevice>& records = ListedRecords();
        for (const std::string& type : m_deviceServiceTypes) {
            for (const CEthernetDevice& record : records) {
                if (record.GetServiceType() != type)
                    continue;
                std::string serial;
                if (record.HasProperties() && record.LookupSerialNumber(serial) && serial == serialNumber) {
                    device = record;
                    return true;
                }
            }
        }
        if (!wait)
            return false;
        m_sleeper(kSerialPause);
    }
    return false;
}
