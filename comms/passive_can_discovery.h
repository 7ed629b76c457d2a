#pragma once

#include "comms/ip_discovery.h"

#include <cstdint>
#include <functional>
#include <memory>

class CDeviceConnectionInfo;
class CGatewayToCANMsgModeCommsProtocol;

// One device heard announcing itself on a CAN bus. Records form a chain
// through next, owned by whoever holds the first record.
class CDeviceDiscoveryMessage {
public:
    CDeviceDiscoveryMessage() = default;
    CDeviceDiscoveryMessage(std::uint8_t deviceType, std::uint16_t serialNumber, std::uint8_t commsVersion,
                            std::uint8_t canBus, std::uint16_t requestId, std::uint16_t responseId,
                            std::uint8_t extraByte);
    // Copies the values, never the link.
    CDeviceDiscoveryMessage(const CDeviceDiscoveryMessage& other);
    CDeviceDiscoveryMessage& operator=(const CDeviceDiscoveryMessage& other);

    std::uint8_t GetDeviceType() const { return deviceType; }
    std::uint16_t GetSerialNumber() const { return serialNumber; }
    std::uint8_t GetCommsVersion() const { return commsVersion; }
    std::uint8_t GetCanBus() const { return canBus; }
    std::uint16_t GetRequestId() const { return requestId; }
    std::uint16_t GetResponseId() const { return responseId; }
    std::uint8_t GetExtraByte() const { return extraByte; }
    CDeviceDiscoveryMessage* GetNext() const { return next; }
    void SetNext(CDeviceDiscoveryMessage* record) { next = record; }
    bool IsSameDevice(const CDeviceDiscoveryMessage& other) const
    {
        return deviceType == other.deviceType && serialNumber == other.serialNumber;
    }

    std::uint8_t deviceType = 0;
    std::uint16_t serialNumber = 0;
    std::uint8_t commsVersion = 0;
    std::uint8_t canBus = 0;
    std::uint16_t requestId = 0;
    std::uint16_t responseId = 0;
    std::uint8_t extraByte = 0;
    CDeviceDiscoveryMessage* next = nullptr;
};

CDeviceDiscoveryMessage* FindDeviceDiscoveryMessage(CDeviceDiscoveryMessage* chain,
                                                    const CDeviceDiscoveryMessage& record);
void FreeDeviceDiscoveryMessages(CDeviceDiscoveryMessage* chain);

// Frees a chain when it goes out of scope.
struct DiscoveryChainDeleter {
    void operator()(CDeviceDiscoveryMessage* chain) const { FreeDeviceDiscoveryMessages(chain); }
};
using DiscoveryChain = std::unique_ptr<CDeviceDiscoveryMessage, DiscoveryChainDeleter>;

// The record an announcement carries, or false when the message is not a
// valid announcement (not 7 bytes, or a CRC that differs from the one in
// its identifier).
bool DecodeDeviceAnnouncement(std::uint32_t idWord, const std::uint8_t* data, int length, std::uint8_t canBus,
                              CDeviceDiscoveryMessage& record);

// How the listening window passes: the tick count in ms and a wait. Tests
// install their own; null restores real time.
struct DiscoveryClock {
    std::function<std::int64_t()> now;
    std::function<void(int milliseconds)> pause;
};
void SetDiscoveryClock(const DiscoveryClock* clock);

// Listens on one CAN bus for the announcements of the devices there,
// through a gateway in message mode.
class CCANPassiveDiscoveryComms {
public:
    explicit CCANPassiveDiscoveryComms(std::uint8_t canBus);
    virtual ~CCANPassiveDiscoveryComms();
    CCANPassiveDiscoveryComms(const CCANPassiveDiscoveryComms&) = delete;
    CCANPassiveDiscoveryComms& operator=(const CCANPassiveDiscoveryComms&) = delete;

    // Over the network with the settings, else through the USB-to-CAN
    // interface. Raises CCommsException when no gateway takes it.
    bool Open(bool useIp, const CIPDiscoverySettings& settings);
    // One read of the collected messages into a new chain (null when none).
    bool ReadDeviceMessages(CDeviceDiscoveryMessage** chain);
    // One record per device heard within the listening window.
    bool CollectDevices(CDeviceDiscoveryMessage** chain);
    // The first device of the type heard within the window; record's link
    // is left alone.
    bool FindDeviceOfType(std::uint8_t deviceType, CDeviceDiscoveryMessage& record);

private:
    void OpenMsgModeProtocol(class IGatewayDriver* driver, unsigned options);

    std::unique_ptr<CGatewayToCANMsgModeCommsProtocol> m_transport;
    std::uint8_t m_canBus;
};

// The whole round for one device of a type on one bus.
bool DiscoverCanDevicesPassively(std::uint8_t deviceType, std::uint8_t canBus, bool useIp,
                                 const CDeviceConnectionInfo* connection, CDeviceDiscoveryMessage& record);
