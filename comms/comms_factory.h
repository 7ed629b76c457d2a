#pragma once

#include "comms/comms_protocol.h"
#include "comms/gateway_to_can_comms_protocol.h"
#include "comms/ip_discovery.h"

#include <cstdint>
#include <memory>
#include <vector>

// The USB device number of the USB-to-CAN interface; always accepted on USB.
constexpr std::uint32_t kUsbToCanDeviceNumber = 56536;

// How the factory reaches one device; filled from a connection record.
struct CCommsFactorySettings {
    bool tryUsb = false;
    bool tryCan = false;
    // The wanted device's own USB device number; 0 = only the USB-to-CAN
    // interface is accepted.
    std::uint32_t usbDeviceNumber = 0;
    // Read time limit for the USB driver; 0 keeps its own.
    std::uint32_t usbTimeoutMs = 0;
    CIPDiscoverySettings ipSettings;
    // 0: one addressed device at the locations; 1: CAN message mode.
    std::int32_t canMode = 0;
    std::int32_t canModeValue = 0;
    std::uint8_t canBus = 0;
    bool allowShortReplies = false;
    bool ipLinkResetsWithDevice = false;
    bool usbOneOutstanding = false;
    std::uint8_t commsVersion = 0;
    std::uint8_t rebaseDeviceType = 0;
    // In order of preference; the CAN cable uses the first only.
    std::vector<CDeviceLocation> locations;
    bool skipPresenceCheck = false;
    bool msgExtendedId = false;
    std::uint32_t msgIdentifier = 0;
    std::uint32_t msgMask = 0;
    std::uint8_t ipMaxOutstanding = 0;
    std::int32_t ipMaxWriteBlock = 0;
    std::int32_t ipMaxReadBlock = 0;
};

// USB first, then the CAN cable. Null for no settings; raises
// CCommsException kind 0 code 1 when no route gives a transport.
std::unique_ptr<CTransportComms> CreateTransportComms(const CCommsFactorySettings* settings);
// Null when there is no USB device to use.
std::unique_ptr<CTransportComms> CreateUsbTransport(const CCommsFactorySettings& settings);
// Null when there is no CAN cable or the settings do not address one device.
std::unique_ptr<CTransportComms> CreateCanTransport(const CCommsFactorySettings& settings);
// Takes the driver in every case (released when no protocol results).
std::unique_ptr<CCANGatewayCommsProtocol> CreateCanGatewayProtocol(IGatewayDriver* driver,
                                                                   const CCommsFactorySettings& settings);
// Null for no settings; raises when the device cannot be reached.
std::unique_ptr<CTransportComms> CreateIpTransport(const CCommsFactorySettings* settings);
