#pragma once

#include "comms/ip_discovery.h"
#include "discovery/quarn_discovery.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <thread>
#include <vector>

// The discovery library's three entry points; tests hand in their own.
struct DiscoveryLibrary {
    int (*Create)(IDiscovery** discovery) = &QrnDiscoveryCreate;
    void (*Destroy)(IDiscovery** holder) = &QrnDiscoveryDestroy;
    int (*IPv6Check)(const wchar_t* title) = &QrnDiscoveryIPv6Check;
    int (*ServicePresent)(IDiscovery* discovery) = &QrnDiscoveryServicePresent;
    // Null: the manager leaves QCB discovery as it is.
    std::int32_t (*EnableQCB)(IDiscovery* discovery, int enabled) = &QrnDiscoveryEnableQCB;
    // Null, or zero for an object: its lookups never share a listing.
    int (*CatchUp)(IDiscovery* discovery) = &QrnDiscoveryCatchUp;
};

using DeviceInterfaceList = std::vector<CQrnPtr<IQrnDiscoveryServiceDevice>>;

// The program's discovery manager over its own object of the discovery
// library. Every question goes to the library, but lookups that follow one
// another within a moment share one listing while the library says nothing
// changed (a connection's road looks its logger up four times in a few
// milliseconds, and each listing carries every device on the network).
// Used on the thread that made it. The peer chosen by serial number is not
// authenticated: whoever announces the serial number is taken.
class CLibraryDiscoveryManager final : public CIpDeviceDiscoveryManager {
public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    // Says once that the service cannot be reached: no library object (no
    // message bus), or none on the bus the object was made on.
    using UnreachableReporter = void (*)();
    // Says that the service refused to search for USB-CAN interfaces for
    // this user: the CAN bridge is not available, network devices are.
    using BridgeRefusedReporter = void (*)();

    // Authorises the program and the service in the firewall, makes the
    // library object, enables QCB discovery at the service (given
    // back at the end) and registers the family's service types. Without a
    // library object (no message bus) every search finds nothing; without
    // the service, nothing until it comes.
    explicit CLibraryDiscoveryManager(const DiscoveryLibrary& library = DiscoveryLibrary(), Sleeper sleeper = {},
                                      const QString& applicationTitle = DefaultApplicationTitle(),
                                      UnreachableReporter unreachable = nullptr,
                                      BridgeRefusedReporter bridgeRefused = nullptr);
    ~CLibraryDiscoveryManager() override;
    CLibraryDiscoveryManager(const CLibraryDiscoveryManager&) = delete;
    CLibraryDiscoveryManager& operator=(const CLibraryDiscoveryManager&) = delete;

    static QString DefaultApplicationTitle();
    // The family's service types, in the order they are searched.
    static const std::vector<std::string>& FamilyServiceTypes();

    bool HasLibraryObject() const { return m_discovery != nullptr; }
    // The service took this manager's enable of QCB discovery.
    bool EnabledQCB() const { return m_qcbEnabled; }
    // Every type given to the library, in order, repeats kept.
    const std::vector<std::string>& RegisteredServiceTypes() const { return m_registeredServiceTypes; }

    void AddServiceType(const std::string& serviceType) override;
    bool GetEthernetDevices(std::vector<CEthernetDevice>& devices) override;
    bool GetEthernetDevicesWhere(const std::function<bool(const CEthernetDevice&)>& keep,
                                 std::vector<CEthernetDevice>& devices) override;
    bool GetServiceDevices(const std::string& serviceType, std::vector<CEthernetDevice>& devices) override;
    void ResolveMatching(const std::string& serialNumber) override;
    bool ResolveDevices(int deviceTypeCode, const std::string& serialNumber, CEthernetDevice& device) override;
    bool FindCompanionDevices(int deviceTypeCode, const std::string& serialNumber,
                              std::vector<CEthernetDevice>& devices) override;
    bool FindDeviceBySerial(const std::string& serialNumber, CEthernetDevice& device, bool wait) override;

    // True when the list is not empty afterwards.
    bool GetDevices(DeviceInterfaceList& devices);
    bool GetServiceDevices(const std::string& serviceType, DeviceInterfaceList& devices);
    bool FindDevicesBySerial(const std::string& serialNumber, std::vector<CEthernetDevice>& devices);
    // A matching record once for every entry of the types equal to its type.
    bool FindDevicesBySerial(const std::vector<std::string>& serviceTypes, const std::string& serialNumber,
                             std::vector<CEthernetDevice>& devices);
    void Resolve(const std::string& serviceType, const std::string& name);
    bool FindCompanionDevices(int deviceTypeCode, const std::vector<std::string>& serviceTypes,
                              const std::string& serialNumber, std::vector<CEthernetDevice>& devices);

private:
    class CListingSink;
    struct Listing {
        std::chrono::steady_clock::time_point at;
        DeviceInterfaceList devices; // records[i] was read from devices[i]
        std::vector<CEthernetDevice> records;
        // Devices the library said changed since: read again from their
        // objects, which answer from the library's copy.
        std::set<std::pair<std::string, std::string>> changed; // type, name
    };
    // Every device, from the listing the lookups before took if it is still
    // good, else from a new one. Valid until the next call to the library.
    const std::vector<CEthernetDevice>& ListedRecords();
    bool SharedListingGood();

    // A new reference to the library object, or null.
    CQrnPtr<IDiscovery> GetDiscovery() const { return CQrnPtr<IDiscovery>(m_discovery); }
    bool Collect(const std::string* serviceType, DeviceInterfaceList& devices);
    static bool MakeEthernetDevices(const DeviceInterfaceList& interfaces, std::vector<CEthernetDevice>& records);

    CWSAWrapper m_wsa;
    DiscoveryLibrary m_library;
    Sleeper m_sleeper;
    IDiscovery* m_discovery = nullptr; // the one reference create handed over
    bool m_qcbEnabled = false;
    std::vector<std::string> m_registeredServiceTypes;
    std::vector<std::string> m_deviceServiceTypes;
    std::thread::id m_thread = std::this_thread::get_id();
    std::unique_ptr<CListingSink> m_sink; // set when the library says its changes
    std::optional<Listing> m_listing;
};

// The device-type code of a "hw" text: its first four characters as a
// decimal number, or hexadecimal after "0x"; 0 when that is no number.
int HardwareTypeCode(const std::string& hardware);
