/*
 * Declares the abstract COM-style interfaces through which a client reaches discovery, and the
 * identifiers QueryInterface matches them by. A client starts at the service interface, takes
 * devices from it as a collection or by type and name, and walks from a device to its addresses.
 * Changes come back the other way: the client asks the service for a connection point and hands it
 * a sink that implements an event interface. Virtual functions are called by position, so members
 * may not be reordered or inserted; additions go into a derived interface with its own identifier.
 */
#pragma once

#include "service/engine/device_address.h"
#include "service/objects/collection.h"
#include "service/objects/property_collection.h"

#include <cstdint>
#include <string>

// The interfaces the discovery service's clients reach, with the identifiers
// and the member order of the service's contract. Texts come in as wide
// strings (a null one is the empty text) and go out into a wide string the
// caller owns; out parameters are written only on success.
namespace qrn::com {

// The automation boolean: -1 true, 0 false.
using VARIANT_BOOL = std::int16_t;
// All sixteen bits are set, so a test such as value == 1 misses a true. Compare with
// VARIANT_FALSE, as put_AutoResolveDevices does.
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// This and the next identifier are the standard COM ones and differ in a single digit, B196B284
// for the container and B196B286 for the point. Clients built against the system's definitions ask
// for exactly these values.
inline constexpr IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A,
                                                      {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A,
                                             {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// The two event identifiers serve twice: FindConnectionPoint chooses the connection point by them,
// and each point is constructed with the one its sinks must answer to.
inline constexpr IID IID__IQrnDiscoveryServiceEvents = {0x654B33FB, 0x2410, 0x477F,
                                                        {0x8A, 0x0A, 0x6F, 0x0B, 0x20, 0x30, 0xD3, 0xB3}};
inline constexpr IID IID__IQrnDiscoveryServiceEvents2 = {0xDB52AA23, 0x5EB7, 0x479D,
                                                         {0xA0, 0x36, 0xA9, 0xFE, 0x21, 0x9F, 0x3A, 0x02}};
// One identifier for each level of the service interface. The same object answers to all three, so
// an older client keeps asking for the level it knows.
inline constexpr IID IID_IQrnDiscoveryService = {0xBFD42DC8, 0xB9C6, 0x499A,
                                                 {0x97, 0x15, 0x92, 0xEA, 0xD8, 0x10, 0x80, 0x6E}};
inline constexpr IID IID_IQrnDiscoveryService2 = {0x96343045, 0x6333, 0x4D09,
                                                  {0xB0, 0xD2, 0x7C, 0x6E, 0xB8, 0x0A, 0x72, 0x0E}};
inline constexpr IID IID_IQrnDiscoveryService3 = {0x400B84B1, 0xB834, 0x48F6,
                                                  {0xAC, 0x43, 0x86, 0x1C, 0xC7, 0xF8, 0xA7, 0xA9}};
inline constexpr IID IID_IQrnDiscoveryServiceDevices = {0x13B06260, 0xCD40, 0x4614,
                                                        {0x9B, 0x27, 0x2F, 0x99, 0x1F, 0xCF, 0x12, 0x40}};
inline constexpr IID IID_IQrnDiscoveryServiceDevice = {0xEB49EA3F, 0x3462, 0x4021,
                                                       {0x8C, 0x6A, 0x62, 0x2A, 0x75, 0x8E, 0x3C, 0x55}};
inline constexpr IID IID_IQrnDiscoveryServiceDevice2 = {0x3CA189EA, 0x6A73, 0x442C,
                                                        {0xB3, 0x2B, 0x0F, 0x3D, 0x80, 0x7E, 0xF9, 0x42}};
inline constexpr IID IID_IQrnDiscoveryServiceDeviceAddresses = {0xA4B79FAF, 0xE8F5, 0x4737,
                                                                {0xBB, 0xFF, 0x4A, 0x3B, 0x74, 0xDE, 0xD8, 0x00}};
inline constexpr IID IID_IQrnDiscoveryServiceDeviceAddress = {0xC1F3C2BD, 0x15C5, 0x49C6,
                                                              {0xA5, 0xA1, 0x7C, 0xF6, 0x9E, 0xE1, 0x19, 0xFF}};
inline constexpr IID IID_IQrnDiscoveryServiceDeviceInterface = {0xD37EA929, 0x7A11, 0x4652,
                                                                {0xA9, 0xCB, 0xCC, 0xCA, 0x56, 0xD0, 0xCE, 0xB7}};
inline constexpr IID IID_IQrnDiscoveryServiceAnnounce = {0x9C257468, 0xB38A, 0x46F8,
                                                         {0xA0, 0x5B, 0xC1, 0x6F, 0x13, 0x92, 0x3F, 0xF0}};

class IQrnDiscoveryServiceDeviceInterface : public IDispatchObject {
public:
    virtual HRESULT get_Name(std::wstring* name) = 0;
    virtual HRESULT get_Location(std::wstring* location) = 0;
    virtual HRESULT get_Metric(std::uint32_t* metric) = 0;
    virtual HRESULT get_Properties(IQrnProperties** properties) = 0;

protected:
    // Protected and not virtual, here and in the interfaces below: a client cannot delete through
    // an interface pointer and ends its use with Release, which leaves the deletion to the
    // implementing class.
    ~IQrnDiscoveryServiceDeviceInterface() = default;
};

class IQrnDiscoveryServiceDeviceAddress : public IDispatchObject {
public:
    virtual HRESULT get_Valid(VARIANT_BOOL* valid) = 0;
    virtual HRESULT get_Address(CQrnDiscoveryDeviceAddress* address) = 0;
    virtual HRESULT get_Interface(IQrnDiscoveryServiceDeviceInterface** interface) = 0;
    virtual HRESULT get_Properties(std::wstring* properties) = 0;

protected:
    ~IQrnDiscoveryServiceDeviceAddress() = default;
};

class IQrnDiscoveryServiceDeviceAddresses : public IQrnCollection {
public:
    // The location named "<interface>:<protocol>".
    virtual HRESULT get_Item(const wchar_t* location, IQrnDiscoveryServiceDeviceAddress** address) = 0;
    virtual HRESULT get_Index(std::int32_t index, IQrnDiscoveryServiceDeviceAddress** address) = 0;

protected:
    ~IQrnDiscoveryServiceDeviceAddresses() = default;
};

class IQrnDiscoveryServiceDevice : public IDispatchObject {
public:
    virtual HRESULT get_Name(std::wstring* name) = 0;
    virtual HRESULT get_ServiceType(std::wstring* type) = 0;
    virtual HRESULT get_Domain(std::wstring* domain) = 0;
    virtual HRESULT get_Properties(std::wstring* properties) = 0;
    virtual HRESULT get_Address(CQrnDiscoveryDeviceAddress* address) = 0;

protected:
    ~IQrnDiscoveryServiceDevice() = default;
};

class IQrnDiscoveryServiceDevice2 : public IQrnDiscoveryServiceDevice {
public:
    virtual HRESULT get_Addresses(IQrnDiscoveryServiceDeviceAddresses** addresses) = 0;

protected:
    ~IQrnDiscoveryServiceDevice2() = default;
};

class IQrnDiscoveryServiceDevices : public IQrnCollection {
public:
    // Hands out the first device interface; a client that wants get_Addresses has to query the
    // device for IID_IQrnDiscoveryServiceDevice2.
    virtual HRESULT get_Index(std::int32_t index, IQrnDiscoveryServiceDevice** device) = 0;

protected:
    ~IQrnDiscoveryServiceDevices() = default;
};

class IQrnDiscoveryServiceAnnounce : public IDispatchObject {
public:
    // The id written here is what Revoke takes, so the client keeps it for as long as it may want
    // to end the announcement itself.
    virtual HRESULT Announce(const wchar_t* type, const wchar_t* name, std::uint16_t port, std::int32_t interface,
                             std::uint32_t* id) = 0;
    virtual HRESULT Revoke(std::uint32_t id) = 0;
    virtual HRESULT get_Properties(IQrnProperties** properties) = 0;
    virtual HRESULT put_Properties(IQrnProperties* properties) = 0;

protected:
    ~IQrnDiscoveryServiceAnnounce() = default;
};

// Type and name together pick out a device in these calls and in the events, so a client can feed
// an event's two texts straight back into get_Device.
class IQrnDiscoveryService : public IDispatchObject {
public:
    virtual HRESULT get_Devices(IQrnDiscoveryServiceDevices** devices) = 0;
    virtual HRESULT get_Device(const wchar_t* type, const wchar_t* name, IQrnDiscoveryServiceDevice** device) = 0;
    virtual HRESULT AddServiceType(const wchar_t* type) = 0;
    virtual HRESULT RemoveServiceType(const wchar_t* type) = 0;
    // Success tells that the request was passed on, not that anything was resolved; a resolved
    // location is reported by OnDeviceLocationResolved.
    virtual HRESULT Resolve(const wchar_t* type, const wchar_t* name) = 0;
    virtual HRESULT Ping(const wchar_t* type, const wchar_t* name, std::uint32_t timeoutMs) = 0;
    // Takes a plain integer, not the automation boolean: only 1 enables, and VARIANT_TRUE, being
    // -1, counts as giving an enable back.
    virtual HRESULT EnableQCBDiscovery(std::int32_t enabled) = 0;

protected:
    ~IQrnDiscoveryService() = default;
};

class IQrnDiscoveryService2 : public IQrnDiscoveryService {
public:
    virtual HRESULT get_QCBBitrate(std::uint8_t* bitrate) = 0;
    virtual HRESULT put_QCBBitrate(std::uint8_t bitrate) = 0;
    virtual HRESULT get_AutoResolveDevices(const wchar_t* type, VARIANT_BOOL* autoResolve) = 0;
    virtual HRESULT put_AutoResolveDevices(const wchar_t* type, VARIANT_BOOL autoResolve) = 0;
    virtual HRESULT ResolveDeviceLocation(const wchar_t* type, const wchar_t* name, const wchar_t* location) = 0;

protected:
    ~IQrnDiscoveryService2() = default;
};

class IQrnDiscoveryService3 : public IQrnDiscoveryService2 {
public:
    virtual HRESULT get_Announce(IQrnDiscoveryServiceAnnounce** announce) = 0;

protected:
    ~IQrnDiscoveryService3() = default;
};

// The two event interfaces a client's sink implements.
class IQrnDiscoveryServiceEvents : public IObject {
public:
    // Carries no detail: it is raised for an added and for a removed device alike, and the sink
    // reads the list again to learn which.
    virtual HRESULT OnDevicesChanged() = 0;
    virtual HRESULT OnDeviceChanged(const wchar_t* type, const wchar_t* name) = 0;

protected:
    ~IQrnDiscoveryServiceEvents() = default;
};

// Tells the sink which device or location changed and how. The texts last only for the call, since
// the service converts them into temporary strings; a sink that needs them later copies them.
class IQrnDiscoveryServiceEvents2 : public IObject {
public:
    virtual HRESULT OnDeviceAdded(const wchar_t* type, const wchar_t* name) = 0;
    virtual HRESULT OnDeviceRemoved(const wchar_t* type, const wchar_t* name) = 0;
    virtual HRESULT OnDeviceLocationAdded(const wchar_t* type, const wchar_t* name, const wchar_t* location) = 0;
    virtual HRESULT OnDeviceLocationResolved(const wchar_t* type, const wchar_t* name, const wchar_t* location) = 0;
    virtual HRESULT OnDeviceLocationRemoved(const wchar_t* type, const wchar_t* name, const wchar_t* location) = 0;

protected:
    ~IQrnDiscoveryServiceEvents2() = default;
};

// One outgoing event interface of an object: its sinks, each in a slot.
class IConnectionPoint : public IObject {
public:
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    // E_POINTER for a null sink, E_NOINTERFACE when the sink lacks the
    // interface; else the sink's 1-based slot in `cookie`.
    virtual HRESULT Advise(IObject* sink, std::uint32_t* cookie) = 0;
    // E_FAIL for a slot that holds no sink.
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

// The client's way to the events: FindConnectionPoint with an event identifier, Advise with a
// sink, and later Unadvise with the cookie that Advise gave.
class IConnectionPointContainer : public IObject {
public:
    // E_FAIL for an interface the object does not raise.
    virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

} // namespace qrn::com
