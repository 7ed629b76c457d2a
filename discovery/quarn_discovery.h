#pragma once

#include "comms/quarn_discovery_device.h"

#include <cstdint>

// The maker's discovery client library, in place of its outside copy: it
// reaches the discovery service over the message bus and hands out the
// service's devices (comms/quarn_discovery_device.h).

// Events of one discovery object, delivered on the thread that created it
// (its event loop must run), also during a listing or GetDevice there, which
// take in the signals already received. Texts are valid during the call only.
class IDiscoveryEvents {
public:
    virtual void OnDevicesChanged() = 0;
    virtual void OnDeviceChanged(const char* serviceType, const char* name) = 0;

protected:
    ~IDiscoveryEvents() = default;
};

// One client of the discovery service, to be used from one thread. Every
// call waits at most 5 s for the service. When the service comes back after
// it went away, the object advises again and adds its service types again.
// It keeps a copy of the devices of its types, from the service's signals
// and one read of each device added, so listings make no call per device.
class IDiscovery : public IQrnUnknown {
public:
    // Null clears the sink.
    virtual std::int32_t SetEventSink(IDiscoveryEvents* sink) = 0;
    virtual std::int32_t Reserved() = 0;
    // 1 when added; each add is matched by one remove.
    virtual std::int32_t AddServiceType(const char* serviceType) = 0;
    // Nonzero when removed.
    virtual std::int32_t RemoveServiceType(const char* serviceType) = 0;
    // No array and capacity 0: the device count. Otherwise fills at most
    // capacity entries and answers how many; each carries one reference.
    virtual std::int32_t GetDevices(IQrnDiscoveryServiceDevice** devices, std::int32_t capacity) = 0;
    virtual std::int32_t GetServiceDevices(const char* serviceType, IQrnDiscoveryServiceDevice** devices,
                                           std::int32_t capacity) = 0;
    // Nonzero when found; *device then holds one reference.
    virtual std::int32_t GetDevice(const char* serviceType, const char* name, IQrnDiscoveryServiceDevice** device) = 0;
    // Asks for a fresh address, shown by later reads and events.
    virtual std::int32_t Resolve(const char* serviceType, const char* name) = 0;
};

// Nonzero on success; *discovery then holds one reference. Fails only when
// no message bus can be reached. Needs the application object.
int QrnDiscoveryCreate(IDiscovery** discovery);
// Ends the object's client at the service; the caller then releases what
// the holder still holds.
void QrnDiscoveryDestroy(IDiscovery** holder);
// Whether the machine can open IPv6 sockets; the result is only logged.
int QrnDiscoveryIPv6Check(const wchar_t* title);
// Nonzero when the discovery service runs on the object's bus or the bus
// can start it; an object of the library made on a bus without it finds
// nothing until a service comes.
int QrnDiscoveryServicePresent(IDiscovery* discovery);
// Nonzero once the object has heard all the service said before the call:
// a round trip to the service, then the sink told of the signals that came
// before its answer. Zero without the service, when a new instance of it
// answered (the object then advises again), and for objects of other makes.
int QrnDiscoveryCatchUp(IDiscovery* discovery);
// Nonzero adds one enable of QCB discovery (the service's search for USB-CAN
// interfaces and the bridge to the CAN devices behind them), zero gives one
// back. kQrnOk when done; kQrnAccessDenied when the bus or the service
// refuses the caller (not root nor a member of the service's group);
// kQrnFail otherwise, also for objects of other makes.
std::int32_t QrnDiscoveryEnableQCB(IDiscovery* discovery, int enabled);
