#pragma once

#include "comms/ip_discovery.h"

// Makes the discovery manager over the discovery library the process-wide
// one, made at its first use. It is released, while the application object
// still lives, by ReleaseIpDeviceDiscoveryManager or at the latest when the
// application object ends. The reporter says once that the discovery service
// cannot be reached, when the manager or a Connected Devices window finds
// none (also after one ended); without one that goes to standard error.
// Each Connected Devices window then gets a cache of its own over the library.
// The second reporter says once that the service refused QCB discovery to
// this user (the CAN bridge is not available); without one that goes to
// standard error too.
void InstallNetworkDiscovery(void (*unreachable)() = nullptr, void (*bridgeRefused)() = nullptr);


// The text said when the service refuses QCB discovery to the user.
inline constexpr const char* kBridgeRefusedText =
    "The CAN bridge is not available: only root and members of the group \"quarn\" may have the discovery "
    "service search for USB-CAN interfaces. Devices on the network are still listed.";
