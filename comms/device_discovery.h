#pragma once

#include "comms/passive_can_discovery.h"

class CDeviceConnectionInfo;

// The devices reachable over a connection besides the logger itself: those
// that network discovery reports next to an IP-connected logger, then those
// heard on CAN buses 0 to 5. One record per serial number, the first heard
// winning, chained in descending serial order; the caller frees the chain.
bool DiscoverDevices(int deviceTypeCode, bool useNetwork, const CDeviceConnectionInfo* connection,
                     CDeviceDiscoveryMessage** chain, bool matchSerialNumber);
