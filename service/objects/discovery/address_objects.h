#pragma once

#include "service/common/module_lock.h"
#include "service/engine/discovery_device.h"
#include "service/objects/discovery/discovery_interfaces.h"

#include <vector>

// Snapshots of a device's locations, taken when they are made: the
// locations in key order, one location, and the interface it was seen on.
namespace qrn::com {

class CComDiscoveryServiceDeviceInterface final : public CRefCounted<IQrnDiscoveryServiceDeviceInterface> {
public:
    // E_OUTOFMEMORY when it cannot be made; else one reference for the caller.
    static HRESULT Create(CComDiscoveryServiceDeviceInterface** out);

    void Init(CQrnDiscoveryDevice* device, const CQrnDiscoveryDevice::CLocation& location);

    HRESULT QueryInterface(const IID& iid, void** object) override;

    HRESULT get_Name(std::wstring* name) override;
    HRESULT get_Location(std::wstring* location) override;
    HRESULT get_Metric(std::uint32_t* metric) override;
    HRESULT get_Properties(IQrnProperties** properties) override;

private:
    CComDiscoveryServiceDeviceInterface();
    ~CComDiscoveryServiceDeviceInterface() override = default;

    CModuleLockHolder m_moduleLock;
    std::string m_name; // set by Init, never changed after
    std::string m_location;
    std::uint32_t m_metric = 0;
    CRef<CComProperties> m_properties;
};

class CComDiscoveryServiceDeviceAddress final : public CRefCounted<IQrnDiscoveryServiceDeviceAddress> {
public:
    static HRESULT Create(CComDiscoveryServiceDeviceAddress** out);

    // False when its interface object cannot be made.
    bool Init(CQrnDiscoveryDevice* device, const CQrnDiscoveryDevice::CLocation& location);
    const LocationKey& Key() const { return m_location.key; }

    HRESULT QueryInterface(const IID& iid, void** object) override;

    HRESULT get_Valid(VARIANT_BOOL* valid) override;
    HRESULT get_Address(CQrnDiscoveryDeviceAddress* address) override;
    HRESULT get_Interface(IQrnDiscoveryServiceDeviceInterface** interface) override;
    HRESULT get_Properties(std::wstring* properties) override;

private:
    CComDiscoveryServiceDeviceAddress() = default;
    ~CComDiscoveryServiceDeviceAddress() override = default;

    CModuleLockHolder m_moduleLock;
    CQrnDiscoveryDevice::CLocation m_location; // set by Init, never changed after
    CRef<CComDiscoveryServiceDeviceInterface> m_interface;
};

class CComDiscoveryServiceDeviceAddresses final : public CRefCounted<IQrnDiscoveryServiceDeviceAddresses> {
public:
    static HRESULT Create(CComDiscoveryServiceDeviceAddresses** out);

    void Init(CQrnDiscoveryDevice* device);
    void AddLocation(CQrnDiscoveryDevice* device, const CQrnDiscoveryDevice::CLocation& location);

    HRESULT QueryInterface(const IID& iid, void** object) override;

    HRESULT get_Count(std::int32_t* count) override;
    HRESULT _NewEnum(IObject** enumerator) override;
    HRESULT get_Item(const wchar_t* location, IQrnDiscoveryServiceDeviceAddress** address) override;
    HRESULT get_Index(std::int32_t index, IQrnDiscoveryServiceDeviceAddress** address) override;

private:
    CComDiscoveryServiceDeviceAddresses() = default;
    ~CComDiscoveryServiceDeviceAddresses() override = default;

    CModuleLockHolder m_moduleLock;
    std::vector<CRef<CComDiscoveryServiceDeviceAddress>> m_addresses; // fixed once filled
};

} // namespace qrn::com
