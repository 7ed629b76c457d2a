#pragma once

#include "comms/ip_discovery.h"
#include "discovery/discovery_client.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program's discovery manager over its own discovery client. Listings go
// to the service; a lookup by serial number is one call, which the service
// answers from its index, and lists nothing. Used on the thread that
// made it. The peer chosen by serial number is not authenticated: whoever
// announces the serial number is taken.
class CLibraryDiscoveryManager final : public CIpDeviceDiscoveryManager {
public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    // Says once that the service cannot be reached: no client (no message
    // bus), or no service on the client's bus.
    using UnreachableReporter = void (*)();
    // Says that the service refused to search for USB-CAN interfaces for
    // this user: the CAN bridge is not available, network devices are.
    using BridgeRefusedReporter = void (*)();

    // Authorises the program and the service in the firewall, makes the
    // client (the maker's, or one on the bus), enables QCB discovery at the
    // service (given back at the end) and registers the family's service
    // types. Without a client every search finds nothing; without the
    // service, nothing until it comes.
    explicit CLibraryDiscoveryManager(DiscoveryClientMaker maker = {}, Sleeper sleeper = {},
                                      const QString& applicationTitle = DefaultApplicationTitle(),
                                      UnreachableReporter unreachable = nullptr,
                                      BridgeRefusedReporter bridgeRefused = nullptr);
    ~CLibraryDiscoveryManager() override;
    CLibraryDiscoveryManager(const CLibraryDiscoveryManager&) = delete;
    CLibraryDiscoveryManager& operator=(const CLibraryDiscoveryManager&) = delete;

    static QString DefaultApplicationTitle();
    // The family's service types, in the order they are searched.
    static const std::vector<std::string>& FamilyServiceTypes();

    bool HasClient() const { return m_client != nullptr; }
    // The service took this manager's enable of QCB discovery.
    bool EnabledQCB() const { return m_qcbEnabled; }
    // Every type given to the client, in order, repeats kept.
    const std::vector<std::string>& RegisteredServiceTypes() const { return m_registeredServiceTypes; }

    void AddServiceType(const std::string& serviceType) override;
    bool GetEthernetDevices(std::vector<CEthernetDevice>& devices) override;
    bool GetServiceDevices(const std::string& serviceType, std::vector<CEthernetDevice>& devices) override;
    bool GetEthernetDevicesBySerial(const std::string& serialNumber, std::vector<CEthernetDevice>& devices) override;
    void ResolveMatching(const std::string& serialNumber) override;
    bool ResolveDevices(int deviceTypeCode, const std::string& serialNumber, CEthernetDevice& device) override;
    bool FindCompanionDevices(int deviceTypeCode, const std::string& serialNumber,
                              std::vector<CEthernetDevice>& devices) override;
    bool FindDeviceBySerial(const std::string& serialNumber, CEthernetDevice& device, bool wait) override;

    // Appended to; true when the list is not empty afterwards.
    bool GetDevices(std::vector<DiscoveredDevice>& devices);
    bool GetServiceDevices(const std::string& serviceType, std::vector<DiscoveredDevice>& devices);
    // A matching record once for every entry of the types equal to its type.
    bool FindDevicesBySerial(const std::vector<std::string>& serviceTypes, const std::string& serialNumber,
                             std::vector<CEthernetDevice>& devices);
    void Resolve(const std::string& serviceType, const std::string& name);
    bool FindCompanionDevices(int deviceTypeCode, const std::vector<std::string>& serviceTypes,
                              const std::string& serialNumber, std::vector<CEthernetDevice>& devices);

private:
    CWSAWrapper m_wsa;
    Sleeper m_sleeper;
    std::unique_ptr<CDiscoveryClient> m_client; // null when none could be made
    bool m_qcbEnabled = false;
    std::vector<std::string> m_registeredServiceTypes;
    std::vector<std::string> m_deviceServiceTypes;
};

// The device-type code of a "hw" text: its first four characters as a
// decimal number, or hexadecimal after "0x"; 0 when that is no number.
int HardwareTypeCode(const std::string& hardware);
