#pragma once

#include "service/engine/device_address.h"

struct sockaddr;
struct sockaddr_storage;

namespace qrn {

// A socket address the system gave (IPv4 or IPv6) as the service's address
// record: the port in host order; for IPv4 the four address bytes and
// interface 0, for IPv6 the sixteen bytes and the scope as interface.
bool SockAddrToDeviceAddress(const sockaddr* address, unsigned length, CQrnDiscoveryDeviceAddress& out);

// The record as a socket address of its own family; false for a family
// other than 2 and 23. `length` gets the size of the address written.
bool DeviceAddressToSockAddr(const CQrnDiscoveryDeviceAddress& address, sockaddr_storage& out, unsigned& length);

} // namespace qrn
