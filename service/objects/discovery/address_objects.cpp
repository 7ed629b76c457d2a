#include "service/objects/discovery/address_objects.h"

#include "service/common/text_conversion.h"
#include "service/engine/location_key.h"
#include "service/objects/enum_variant.h"
#include "service/objects/interface_table.h"

#include <cstring>
#include <new>

namespace qrn::com {

HRESULT CComDiscoveryServiceDeviceInterface::Create(CComDiscoveryServiceDeviceInterface** out)
{
    if (!out)
        return E_POINTER;
    return Created(new (std::nothrow) CComDiscoveryServiceDeviceInterface, out);
}

CComDiscoveryServiceDeviceInterface::CComDiscoveryServiceDeviceInterface()
    : m_properties(CRef<CComProperties>::Adopt(CComProperties::Create()))
{
}

void CComDiscoveryServiceDeviceInterface::Init(CQrnDiscoveryDevice* device,
                                               const CQrnDiscoveryDevice::CLocation& location)
{
    m_name = device->GetName();
    m_location = FormatLocationText(location.key);
    m_metric = std::uint32_t(location.metric);
    for (const auto& [name, value] : location.properties) {
        IQrnProperty* added = nullptr;
        // A name given twice keeps its first value.
        if (Succeeded(m_properties->Add(name.c_str(), Variant(value), &added)))
            added->Release();
    }
}

HRESULT CComDiscoveryServiceDeviceInterface::QueryInterface(const IID& iid, void** object)
{
    return AnswerInterface(
        this, iid, object,
        {{IID_IObject, static_cast<IObject*>(this)},
         {IID_IDispatch, static_cast<IDispatchObject*>(this)},
         {IID_IQrnDiscoveryServiceDeviceInterface, static_cast<IQrnDiscoveryServiceDeviceInterface*>(this)}});
}

HRESULT CComDiscoveryServiceDeviceInterface::get_Name(std::wstring* name)
{
    if (!name)
        return E_POINTER;
    *name = FromAnsi(m_name);
    return S_OK;
}

HRESULT CComDiscoveryServiceDeviceInterface::get_Location(std::wstring* location)
{
    if (!location)
        return E_POINTER;
    *location = FromAnsi(m_location);
    return S_OK;
}

HRESULT CComDiscoveryServiceDeviceInterface::get_Metric(std::uint32_t* metric)
{
    if (!metric)
        return E_POINTER;
    *metric = m_metric;
    return S_OK;
}

HRESULT CComDiscoveryServiceDeviceInterface::get_Properties(IQrnProperties** properties)
{
    if (!properties)
        return E_POINTER;
    return HandOut(m_properties.Get(), IID_IQrnProperties, properties);
}

HRESULT CComDiscoveryServiceDeviceAddress::Create(CComDiscoveryServiceDeviceAddress** out)
{
    if (!out)
        return E_POINTER;
    return Created(new (std::nothrow) CComDiscoveryServiceDeviceAddress, out);
}

bool CComDiscoveryServiceDeviceAddress::Init(CQrnDiscoveryDevice* device,
                                             const CQrnDiscoveryDevice::CLocation& location)
{
    m_location = location;
    CComDiscoveryServiceDeviceInterface* made = nullptr;
    if (!Succeeded(CComDiscoveryServiceDeviceInterface::Create(&made)))
        return false;
    m_interface = CRef<CComDiscoveryServiceDeviceInterface>::Adopt(made);
    m_interface->Init(device, location);
    return true;
}

HRESULT CComDiscoveryServiceDeviceAddress::QueryInterface(const IID& iid, void** object)
{
    return AnswerInterface(
        this, iid, object,
        {{IID_IObject, static_cast<IObject*>(this)},
         {IID_IDispatch, static_cast<IDispatchObject*>(this)},
         {IID_IQrnDiscoveryServiceDeviceAddress, static_cast<IQrnDiscoveryServiceDeviceAddress*>(this)}});
}

HRESULT CComDiscoveryServiceDeviceAddress::get_Valid(VARIANT_BOOL* valid)
{
    if (!valid)
        return E_POINTER;
    *valid = m_location.resolved ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CComDiscoveryServiceDeviceAddress::get_Address(CQrnDiscoveryDeviceAddress* address)
{
    if (!address)
        return E_POINTER;
    if (!m_location.resolved)
        return E_FAIL;
    address->m_family = m_location.family;
    address->m_port = m_location.port;
    std::memcpy(address->m_addr, m_location.address, sizeof(address->m_addr));
    address->m_interface = m_location.interface;
    return S_OK;
}

HRESULT CComDiscoveryServiceDeviceAddress::get_Interface(IQrnDiscoveryServiceDeviceInterface** interface)
{
    if (!interface)
        return E_POINTER;
    if (!m_interface) {
        *interface = nullptr;
        return E_FAIL;
    }
    return HandOut(m_interface.Get(), IID_IQrnDiscoveryServiceDeviceInterface, interface);
}

HRESULT CComDiscoveryServiceDeviceAddress::get_Properties(std::wstring* properties)
{
    if (!properties)
        return E_POINTER;
    *properties = FromAnsi(m_location.txt);
    return S_OK;
}

HRESULT CComDiscoveryServiceDeviceAddresses::Create(CComDiscoveryServiceDeviceAddresses** out)
{
    if (!out)
        return E_POINTER;
    return Created(new (std::nothrow) CComDiscoveryServiceDeviceAddresses, out);
}

void CComDiscoveryServiceDeviceAddresses::Init(CQrnDiscoveryDevice* device)
{
    std::vector<CQrnDiscoveryDevice::CLocation> locations;
    device->GetLocations(locations);
    for (const CQrnDiscoveryDevice::CLocation& location : locations)
        AddLocation(device, location);
}

void CComDiscoveryServiceDeviceAddresses::AddLocation(CQrnDiscoveryDevice* device,
                                                      const CQrnDiscoveryDevice::CLocation& location)
{
    CComDiscoveryServiceDeviceAddress* made = nullptr;
    if (!Succeeded(CComDiscoveryServiceDeviceAddress::Create(&made)))
        return;
    auto address = CRef<CComDiscoveryServiceDeviceAddress>::Adopt(made);
    address->Init(device, location);
    m_addresses.push_back(std::move(address));
}

HRESULT CComDiscoveryServiceDeviceAddresses::QueryInterface(const IID& iid, void** object)
{
    return AnswerInterface(
        this, iid, object,
        {{IID_IObject, static_cast<IObject*>(this)},
         {IID_IDispatch, static_cast<IDispatchObject*>(this)},
         {IID_IQrnCollection, static_cast<IQrnCollection*>(this)},
         {IID_IQrnDiscoveryServiceDeviceAddresses, static_cast<IQrnDiscoveryServiceDeviceAddresses*>(this)}});
}

HRESULT CComDiscoveryServiceDeviceAddresses::get_Count(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = std::int32_t(m_addresses.size());
    return S_OK;
}

HRESULT CComDiscoveryServiceDeviceAddresses::_NewEnum(IObject** enumerator)
{
    std::vector<IObject*> members;
    for (const auto& address : m_addresses)
        members.push_back(static_cast<IQrnDiscoveryServiceDeviceAddress*>(address.Get()));
    return NewEnum(members, enumerator);
}

HRESULT CComDiscoveryServiceDeviceAddresses::get_Item(const wchar_t* location,
                                                      IQrnDiscoveryServiceDeviceAddress** address)
{
    if (!address)
        return E_POINTER;
    const std::string wanted = ToAnsi(location ? location : L"");
    for (const auto& candidate : m_addresses) {
        if (FormatLocationText(candidate->Key()) == wanted)
            return HandOut(candidate.Get(), IID_IQrnDiscoveryServiceDeviceAddress, address);
    }
    return E_FAIL;
}

HRESULT CComDiscoveryServiceDeviceAddresses::get_Index(std::int32_t index, IQrnDiscoveryServiceDeviceAddress** address)
{
    if (!address)
        return E_POINTER;
    *address = nullptr;
    if (index < 0 || std::size_t(index) >= m_addresses.size())
        return E_FAIL;
    return HandOut(m_addresses[std::size_t(index)].Get(), IID_IQrnDiscoveryServiceDeviceAddress, address);
}

} // namespace qrn::com
