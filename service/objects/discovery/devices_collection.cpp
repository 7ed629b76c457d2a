#include "service/objects/discovery/devices_collection.h"

#include "service/engine/discovery_browser.h"
#include "service/objects/discovery/discovery_service_object.h"
#include "service/objects/interface_table.h"

#include <new>

namespace qrn::com {

HRESULT CComDiscoveryServiceDevices::Create(CComDiscoveryServiceDevices** out)
{
    if (!out)
        return E_POINTER;
    return Created(new (std::nothrow) CComDiscoveryServiceDevices, out);
}

CComDiscoveryServiceDevices::~CComDiscoveryServiceDevices()
{
    m_devices.clear();
    std::lock_guard binding(CComDiscoveryService::BindingLock());
    if (m_service)
        m_service->Unsubscribe(this, 0);
}

void CComDiscoveryServiceDevices::SetService(CComDiscoveryService* service)
{
    std::lock_guard binding(CComDiscoveryService::BindingLock());
    if (m_service)
        m_service->Unsubscribe(this, 0);
    m_service = service;
    if (m_service)
        m_service->Subscribe(this, kNotifySubjectDestroyed, 0);
}

void CComDiscoveryServiceDevices::AddBrowserDevices(CQrnDiscoveryBrowser* browser)
{
    CQrnDiscoveryDevice* devices[kMaxDevicesPerBrowser] = {};
    const unsigned count = browser->GetDevices(devices, kMaxDevicesPerBrowser);
    CComDiscoveryService* service = nullptr;
    {
        std::lock_guard binding(CComDiscoveryService::BindingLock());
        service = m_service;
    }
    for (unsigned i = 0; i < count; ++i) {
        const auto engineDevice = CRef<CQrnDiscoveryDevice>::Adopt(devices[i]);
        CComDiscoveryServiceDevice* made = nullptr;
        // A device that cannot be made is left out; the others are added.
        if (!Succeeded(CComDiscoveryServiceDevice::Create(&made)))
            continue;
        auto device = CRef<CComDiscoveryServiceDevice>::Adopt(made);
        device->Init(service, engineDevice.Get());
        m_devices.push_back(std::move(device));
    }
}

HRESULT CComDiscoveryServiceDevices::QueryInterface(const IID& iid, void** object)
{
    return AnswerInterface(this, iid, object,
                           {{IID_IObject, static_cast<IObject*>(this)},
                            {IID_IDispatch, static_cast<IDispatchObject*>(this)},
                            {IID_IQrnCollection, static_cast<IQrnCollection*>(this)},
                            {IID_IQrnDiscoveryServiceDevices, static_cast<IQrnDiscoveryServiceDevices*>(this)}});
}

HRESULT CComDiscoveryServiceDevices::get_Count(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = std::int32_t(m_devices.size());
    return S_OK;
}

HRESULT CComDiscoveryServiceDevices::_NewEnum(IObject**)
{
    return E_NOTIMPL;
}

HRESULT CComDiscoveryServiceDevices::get_Index(std::int32_t index, IQrnDiscoveryServiceDevice** device)
{
    if (!device)
        return E_POINTER;
    *device = nullptr;
    if (index < 0 || std::size_t(index) >= m_devices.size())
        return E_FAIL;
    return HandOut(m_devices[std::size_t(index)].Get(), IID_IQrnDiscoveryServiceDevice, device);
}

void CComDiscoveryServiceDevices::OnNotify(ISubject*, std::uint32_t bits)
{
    if ((bits & kNotifySubjectDestroyed) == 0)
        return;
    std::lock_guard binding(CComDiscoveryService::BindingLock());
    for (const auto& device : m_devices)
        device->DropService();
    m_service = nullptr;
}

} // namespace qrn::com
