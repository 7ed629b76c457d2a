#pragma once

// Makes the discovery manager over the discovery library the process-wide
// one, made at its first use. It is released, while the application object
// still lives, by ReleaseIpDeviceDiscoveryManager or at the latest when the
// application object ends. The reporter says once that the discovery service
// cannot be reached, when the manager or a Connected Devices window finds
// none (also after one ended); without one that goes to standard error.
// Each Connected Devices window then gets a cache of its own over the library.
void InstallNetworkDiscovery(void (*unreachable)() = nullptr);

// The text said when no message bus can be reached.
inline constexpr const char* kDiscoveryUnreachableText = "The discovery service cannot be reached.";
