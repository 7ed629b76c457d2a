#include "service/objects/discovery/device_object.h"

#include "service/common/text_conversion.h"
#include "service/engine/discovery_device.h"
#include "service/objects/discovery/address_objects.h"
#include "service/objects/discovery/discovery_service_object.h"
#include "service/objects/interface_table.h"

#include <cstring>
#include <new>

namespace qrn::com {

namespace {

HRESULT CopyText(const std::string& text, std::wstring* out)
{
    if (!out)
        return E_POINTER;
    *out = FromAnsi(text);
    return S_OK;
}

} // namespace

HRESULT CComDiscoveryServiceDevice::Create(CComDiscoveryServiceDevice** out)
{
    if (!out)
        return E_POINTER;
    return Created(new (std::nothrow) CComDiscoveryServiceDevice, out);
}

CComDiscoveryServiceDevice::~CComDiscoveryServiceDevice()
{
    std::lock_guard binding(CComDiscoveryService::BindingLock());
    if (m_service)
        m_service->Unsubscribe(this, 0);
}

void CComDiscoveryServiceDevice::Init(CComDiscoveryService* service, CQrnDiscoveryDevice* device)
{
    m_name = device->GetName();
    m_type = device->GetServiceType();
    m_domain = device->GetDomain();
    std::lock_guard binding(CComDiscoveryService::BindingLock());
    if (m_service)
        m_service->Unsubscribe(this, 0);
    m_service = service;
    if (m_service)
        m_service->Subscribe(this, kNotifySubjectDestroyed, 0);
}

void CComDiscoveryServiceDevice::DropService()
{
    std::lock_guard binding(CComDiscoveryService::BindingLock());
    m_service = nullptr;
}

void CComDiscoveryServiceDevice::OnNotify(ISubject*, std::uint32_t bits)
{
    if (bits & kNotifySubjectDestroyed)
        DropService();
}

HRESULT CComDiscoveryServiceDevice::QueryInterface(const IID& iid, void** object)
{
    return AnswerInterface(this, iid, object,
                           {{IID_IObject, static_cast<IObject*>(this)},
                            {IID_IDispatch, static_cast<IDispatchObject*>(this)},
                            {IID_IQrnDiscoveryServiceDevice, static_cast<IQrnDiscoveryServiceDevice*>(this)},
                            {IID_IQrnDiscoveryServiceDevice2, static_cast<IQrnDiscoveryServiceDevice2*>(this)}});
}

bool CComDiscoveryServiceDevice::FindEngineDevice(CQrnDiscoveryDevice** out)
{
    CRef<CQrnDiscovery> engine;
    {
        std::lock_guard binding(CComDiscoveryService::BindingLock());
        if (!m_service)
            return false;
        engine = m_service->Engine();
    }
    return engine && engine->FindDevice(m_type.c_str(), m_name.c_str(), out);
}

HRESULT CComDiscoveryServiceDevice::get_Name(std::wstring* name)
{
    return CopyText(m_name, name);
}

HRESULT CComDiscoveryServiceDevice::get_ServiceType(std::wstring* type)
{
    return CopyText(m_type, type);
}

HRESULT CComDiscoveryServiceDevice::get_Domain(std::wstring* domain)
{
    return CopyText(m_domain, domain);
}

HRESULT CComDiscoveryServiceDevice::get_Properties(std::wstring* properties)
{
    if (!properties)
        return E_POINTER;
    CQrnDiscoveryDevice* found = nullptr;
    if (!FindEngineDevice(&found))
        return E_FAIL;
    const auto device = CRef<CQrnDiscoveryDevice>::Adopt(found);
    std::vector<CQrnDiscoveryDevice::CLocation> locations;
    device->GetLocations(locations);
    if (locations.empty() || locations.front().txt.empty())
        return E_FAIL;
    *properties = FromAnsi(locations.front().txt);
    return S_OK;
}

HRESULT CComDiscoveryServiceDevice::get_Address(CQrnDiscoveryDeviceAddress* address)
{
    if (!address)
        return E_POINTER;
    CQrnDiscoveryDevice* found = nullptr;
    if (!FindEngineDevice(&found))
        return E_FAIL;
    const auto device = CRef<CQrnDiscoveryDevice>::Adopt(found);
    std::vector<CQrnDiscoveryDevice::CLocation> locations;
    device->GetLocations(locations);
    if (locations.empty())
        return E_FAIL;
    // Resolved or not: before any resolve the family is 0.
    const CQrnDiscoveryDevice::CLocation& first = locations.front();
    address->m_family = first.family;
    address->m_port = first.port;
    std::memcpy(address->m_addr, first.address, sizeof(address->m_addr));
    address->m_interface = first.interface;
    return S_OK;
}

HRESULT CComDiscoveryServiceDevice::get_Addresses(IQrnDiscoveryServiceDeviceAddresses** addresses)
{
    if (!addresses)
        return E_POINTER;
    CQrnDiscoveryDevice* found = nullptr;
    if (!FindEngineDevice(&found))
        return E_FAIL;
    const auto device = CRef<CQrnDiscoveryDevice>::Adopt(found);
    CComDiscoveryServiceDeviceAddresses* made = nullptr;
    const HRESULT created = CComDiscoveryServiceDeviceAddresses::Create(&made);
    if (!Succeeded(created))
        return created;
    const auto collection = CRef<CComDiscoveryServiceDeviceAddresses>::Adopt(made);
    collection->Init(device.Get());
    return HandOut(collection.Get(), IID_IQrnDiscoveryServiceDeviceAddresses, addresses);
}

} // namespace qrn::com
