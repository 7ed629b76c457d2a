/*
 * Gathers the devices seen next to a connection into a linked chain with one record per serial
 * number. For an IP connection it first turns network discovery results into records, then it
 * listens on the CAN buses in turn; both sources feed one ordered map. The first record for a
 * serial number stays, so a network record wins over one heard on CAN. At the end the map gives up
 * its records to the chain.
 */
#include "comms/device_discovery.h"

#include "comms/commsexception.h"
#include "comms/connection_records.h"
#include "comms/dash_comms_exception_handler.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kCanBusCount = 6;
// The gateway has no CAN interface of that number.
constexpr int kNoSuchInterface = 37;

using RecordSet = std::map<std::uint16_t, std::unique_ptr<CDeviceDiscoveryMessage>, std::greater<>>;

// The record a CAN-bridged network device publishes; false when its
// properties are incomplete.
bool RecordFromProperties(const CEthernetDevice& device, CDeviceDiscoveryMessage& record)
{
    std::string hardware;
    std::uint32_t canInterface = 0;
    std::uint32_t commsVersion = 0;
    std::uint16_t requestBase = 0;
    std::uint16_t responseBase = 0;
    if (!device.GetHardwareText(hardware) || !device.GetCanInterface(canInterface)
        || !device.GetCommsVersion(commsVersion) || !device.GetRequestBase(requestBase)
        || !device.GetResponseBase(responseBase))
        return false;
    // The serial text is read as decimal and the hardware text as hexadecimal, so "20" there gives
    // type 32. strtoul returns 0 for text without digits, and the casts keep only the low 16 and 8
    // bits.
    const unsigned long serial = std::strtoul(device.GetSerialNumberText().c_str(), nullptr, 10);
    const unsigned long type = std::strtoul(hardware.c_str(), nullptr, 16);
    record = CDeviceDiscoveryMessage(static_cast<std::uint8_t>(type), static_cast<std::uint16_t>(serial),
                                     static_cast<std::uint8_t>(commsVersion), static_cast<std::uint8_t>(canInterface),
                                     requestBase, responseBase, 0);
    return true;
}

void AddFirst(RecordSet& set, const CDeviceDiscoveryMessage& record)
{
    // try_emplace leaves an existing entry alone; the copy made for a duplicate is freed at the
    // end of the statement.
    set.try_emplace(record.GetSerialNumber(), std::make_unique<CDeviceDiscoveryMessage>(record));
}

} // namespace

bool DiscoverDevices(int deviceTypeCode, bool useNetwork, const CDeviceConnectionInfo* connection,
                     CDeviceDiscoveryMessage** chain, bool matchSerialNumber)
{
    *chain = nullptr;
    RecordSet set;
    CIPDiscoverySettings settings;
    // The cast of a null connection yields null, which skips the network part and leaves settings
    // as constructed for the CAN passes.
    const auto* ip = dynamic_cast<const CIPDeviceConnectionInfo*>(connection);
    if (useNetwork && ip) {
        BuildDeviceServiceTypes(*ip, false, settings);
        std::vector<CEthernetDevice> candidates;
        CIpDeviceDiscoveryManager& manager = GetIpDeviceDiscoveryManager();
        if (matchSerialNumber)
            manager.FindCompanionDevices(deviceTypeCode, std::to_string(ip->GetSerialNumber()), candidates);
        else
            manager.GetEthernetDevices(candidates);
        for (const CEthernetDevice& candidate : candidates) {
            CDeviceDiscoveryMessage record;
            if (candidate.HasProperties() && IsCanBridgedDevice(candidate) && RecordFromProperties(candidate, record))
                AddFirst(set, record);
        }
    }

    // One try surrounds the whole loop: a CCommsException on one bus also ends the passes for the
    // later ones, while records already in the set stay there.
    try {
        for (int bus = 0; bus < kCanBusCount; ++bus) {
            CCANPassiveDiscoveryComms discovery(static_cast<std::uint8_t>(bus));
            if (!discovery.Open(useNetwork, settings))
                continue;
            CDeviceDiscoveryMessage* heard = nullptr;
            discovery.CollectDevices(&heard);
            const DiscoveryChain owned(heard);
            for (const auto* record = heard; record; record = record->GetNext())
                AddFirst(set, *record);
        }
    } catch (const CCommsException& e) {
        // Fewer buses than six: the passes end here without a word.
        if (!(e.Kind() == 6 && e.Code() == kNoSuchInterface)) {
            CPWCommsExceptionHandler handler("Discover Devices", 0);
            handler.Handle(e);
        }
    }

    CDeviceDiscoveryMessage* tail = nullptr;
    for (auto& [serial, record] : set) {
        // release leaves a null pointer in the map, so the map's destructor does not free a record
        // that now belongs to the chain.
        CDeviceDiscoveryMessage* const linked = record.release();
        if (tail)
            tail->SetNext(linked);
        else
            *chain = linked;
        tail = linked;
    }
    return *chain != nullptr;
}
