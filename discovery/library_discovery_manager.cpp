/*
 * Looks up the network's devices through one discovery client, turns what the service lists into
 * records and picks among them by serial number, service type, hardware code or address. The
 * constructor sees to sockets and firewall before it makes the client, then browses the family's
 * types; the destructor stops the browsing and ends the client. Searches by serial number start
 * from GetEthernetDevicesBySerial and filter its result. m_client may be null: listings then add
 * nothing and searches find nothing, so uses of it are guarded.
 */
#include "discovery/library_discovery_manager.h"

#include "discovery/firewall/disc_win_fw_config.h"

#include <QGuiApplication>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <thread>

namespace {

// Together these bound the pauses of FindDeviceBySerial: 5 of 500 ms, 2.5 seconds in all, besides
// the time the lookups take.
constexpr int kSerialPasses = 5;
constexpr std::chrono::milliseconds kSerialPause{500};

template <class T>
bool Append(std::vector<T> found, std::vector<T>& devices)
{
    devices.insert(devices.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    // Moving the elements out leaves found at its old size, so this still tells whether this call
    // appended anything, whatever devices held before.
    return !found.empty();
}

std::vector<CEthernetDevice> Records(const std::vector<DiscoveredDevice>& devices)
{
    std::vector<CEthernetDevice> records(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i)
        records[i].ReadFromServiceDevice(devices[i]); // kept even when an item was rejected
    return records;
}

// Compares only as many bytes as the family has, 16 for IPv6 and 4 for IPv4. A record of neither
// family matches nothing.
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

// Reads a code from at most the first four characters, and gives 0 when they are not a whole
// number. "0x1C" and "28" both give 28, and "0x1C5" is cut to "0x1C". "0x" alone is too short for
// a prefix: read as decimal it stops at the x and gives 0.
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
    // from_chars would accept a minus sign, also after the prefix as in "0x-5". The empty range is
    // tested first so that *first is a real character.
    if (first == last || *first == '-' || *first == '+')
        return 0;
    const auto [end, error] = std::from_chars(first, last, code, base);
    // An end short of last means trailing characters: "12a" is refused, not read as 12.
    if (error != std::errc() || end != last)
        return 0;
    return code;
}

QString CLibraryDiscoveryManager::DefaultApplicationTitle()
{
    // The cast gives null for a program without a GUI application object, or with no application
    // object yet; the title is then empty.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::applicationDisplayName()
                                                                       : QString();
}

const std::vector<std::string>& CLibraryDiscoveryManager::FamilyServiceTypes()
{
    // The order counts: FindDeviceBySerial prefers a device of an earlier type, and companions are
    // by default returned in this order.
    static const std::vector<std::string> types = {
        "_quarn-15._udp", "_quarn-0C._udp", "_quarn-09._udp", "_quarn-0A._udp", "_quarn-17._udp",
        "_quarn-1C._udp", "_quarn-22._udp", "_quarn-26._udp", "_quarn-0E._udp", "_quarn-11._udp",
        "_quarn-10._udp", "_quarn-0F._udp", "_quarn-13._udp", "_quarn-12._udp", "_quarn-23._udp",
        "_quarn-27._udp", "_quarn-gw-rqv3._tcp", "_quarn-19._udp", "_quarn-16._udp", "_quarn-24._udp",
        "_quarn-28._udp", "_quarn-25._udp", "_quarn-29._udp",
    };
    return types;
}

CLibraryDiscoveryManager::CLibraryDiscoveryManager(DiscoveryClientMaker maker, Sleeper sleeper,
                                                   const QString& applicationTitle, UnreachableReporter unreachable,
                                                   BridgeRefusedReporter bridgeRefused)
    : m_sleeper(std::move(sleeper))
{
    m_wsa.Startup();
    if (!m_sleeper)
        m_sleeper = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    CheckIPv6(applicationTitle);
    {
        const CDiscWinFWConfig firewall(applicationTitle);
    }
    m_client = maker ? maker() : MakeDiscoveryClient();
    // The manager's lookups ask the service, which indexes its devices, and
    // its listings read what they list: the devices known need not come as
    // signals, a few thousand of them in a large paddock.
    if (m_client)
        m_client->SetTellsKnownDevices(false);
    const bool present = m_client && m_client->ServicePresent();
    if (!present && unreachable)
        unreachable();
    // The program finds CAN devices behind USB-CAN interfaces as network
    // devices while QCB discovery runs; a user the service refuses still
    // lists the network's devices.
    if (present) {
        const CDiscoveryClient::QcbAnswer answer = m_client->EnableQcb(true);
        // Set only on Done, so the destructor does not switch off what this manager did not switch
        // on.
        m_qcbEnabled = answer == CDiscoveryClient::QcbAnswer::Done;
        if (answer == CDiscoveryClient::QcbAnswer::Refused && bridgeRefused)
            bridgeRefused();
    }
    for (const std::string& type : FamilyServiceTypes()) {
        // This list steers the searches, while the one AddServiceType fills is for the destructor.
        // A type added later through AddServiceType alone is browsed, but FindDeviceBySerial does
        // not look for it.
        m_deviceServiceTypes.push_back(type);
        AddServiceType(type);
    }
}

CLibraryDiscoveryManager::~CLibraryDiscoveryManager()
{
    if (m_client) {
        if (m_qcbEnabled)
            m_client->EnableQcb(false);
        for (const std::string& type : m_registeredServiceTypes)
            m_client->StopBrowse(type);
        // Comes last, as the calls above still need the running client.
        m_client->End();
    }
}

void CLibraryDiscoveryManager::AddServiceType(const std::string& serviceType)
{
    if (m_client)
        m_client->Browse(serviceType);
    // Repeats are kept, so each Browse gets its StopBrowse in the destructor.
    m_registeredServiceTypes.push_back(serviceType);
}

bool CLibraryDiscoveryManager::GetDevices(std::vector<DiscoveredDevice>& devices)
{
    if (m_client)
        Append(m_client->Devices(), devices);
    // Looks at the whole vector, so entries the caller passed in count too. GetEthernetDevices
    // passes an empty one to learn whether this listing found anything.
    return !devices.empty();
}

bool CLibraryDiscoveryManager::GetServiceDevices(const std::string& serviceType, std::vector<DiscoveredDevice>& devices)
{
    // The client's empty type is every type.
    if (m_client && !serviceType.empty())
        Append(m_client->Devices(serviceType), devices);
    return !devices.empty();
}

bool CLibraryDiscoveryManager::GetEthernetDevices(std::vector<CEthernetDevice>& devices)
{
    std::vector<DiscoveredDevice> found;
    return GetDevices(found) && Append(Records(found), devices);
}

bool CLibraryDiscoveryManager::GetServiceDevices(const std::string& serviceType, std::vector<CEthernetDevice>& devices)
{
    std::vector<DiscoveredDevice> found;
    return GetServiceDevices(serviceType, found) && Append(Records(found), devices);
}

bool CLibraryDiscoveryManager::GetEthernetDevicesBySerial(const std::string& serialNumber,
                                                          std::vector<CEthernetDevice>& devices)
{
    if (!m_client)
        return false;
    const std::size_t before = devices.size();
    // The service's matches are checked again against each record's own serial number, as text:
    // "0123" does not match "123". The vector belongs to the loop, so its records can be moved
    // out.
    for (CEthernetDevice& record : Records(m_client->DevicesWithSerial(serialNumber))) {
        std::string serial;
        if (record.LookupSerialNumber(serial) && serial == serialNumber)
            devices.push_back(std::move(record));
    }
    return devices.size() > before;
}

bool CLibraryDiscoveryManager::FindDevicesBySerial(const std::vector<std::string>& serviceTypes,
                                                   const std::string& serialNumber,
                                                   std::vector<CEthernetDevice>& devices)
{
    std::vector<CEthernetDevice> matching;
    GetEthernetDevicesBySerial(serialNumber, matching);
    for (const CEthernetDevice& record : matching) {
        for (const std::string& type : serviceTypes) {
            // No break here: a type named twice in serviceTypes appends the record twice.
            if (type == record.GetServiceType())
                devices.push_back(record);
        }
    }
    return !devices.empty();
}

void CLibraryDiscoveryManager::Resolve(const std::string& serviceType, const std::string& name)
{
    if (m_client)
        m_client->Resolve(serviceType, name);
}

void CLibraryDiscoveryManager::ResolveMatching(const std::string& serialNumber)
{
    std::vector<CEthernetDevice> matching;
    GetEthernetDevicesBySerial(serialNumber, matching);
    for (const CEthernetDevice& record : matching)
        Resolve(record.GetServiceType(), record.GetName());
}

bool CLibraryDiscoveryManager::ResolveDevices(int deviceTypeCode, const std::string& serialNumber,
                                              CEthernetDevice& device)
{
    std::vector<CEthernetDevice> matching;
    GetEthernetDevicesBySerial(serialNumber, matching);
    for (const CEthernetDevice& record : matching) {
        // Each match is resolved before it is judged, so those passed over on the way are resolved
        // too. The caller's device is written only on success.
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
    // ResolveDevices accepts only an IPv6 record as the reference, so the companions found are
    // IPv6 records as well.
    if (!ResolveDevices(deviceTypeCode, serialNumber, reference) || !reference.HasProperties())
        return false;
    // One listing, taken type by type: a call per type would list every
    // device again for each.
    std::vector<CEthernetDevice> records;
    GetEthernetDevices(records);
    bool appended = false;
    for (const std::string& type : serviceTypes) {
        for (const CEthernetDevice& record : records) {
            if (record.GetServiceType() != type)
                continue;
            // Fresh for each record, so no earlier serial number carries over. Records with an
            // empty one are passed over, and so are those with the number asked for, which keeps
            // the reference device itself out.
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
    // Without a client nothing can appear: no pauses.
    if (!m_client)
        return false;
    // Each pass asks the service anew, so a device that appears or gets its properties during a
    // pause can be found by the next.
    for (int pass = 0; pass < kSerialPasses; ++pass) {
        std::vector<CEthernetDevice> matching;
        GetEthernetDevicesBySerial(serialNumber, matching);
        // With the types in the outer loop, a match of an earlier type wins over one the service
        // listed sooner.
        for (const std::string& type : m_deviceServiceTypes) {
            for (const CEthernetDevice& record : matching) {
                if (record.GetServiceType() == type && record.HasProperties()) {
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
