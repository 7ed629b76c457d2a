#pragma once

#include "service/common/module_lock.h"
#include "service/notify/subject.h"
#include "service/objects/discovery/discovery_interfaces.h"

#include <string>

namespace qrn {
class CQrnDiscoveryDevice;
}

namespace qrn::com {

class CComDiscoveryService;

// One device by its identity (service type, name, domain): every member that
// needs more asks the engine again. It watches its service object for its
// destruction itself, so it never touches one that has gone, whether a
// collection or the service object handed it out.
class CComDiscoveryServiceDevice final : public CRefCounted<IQrnDiscoveryServiceDevice2>, public IObserver {
public:
    // E_OUTOFMEMORY when it cannot be made; else one reference for the caller.
    static HRESULT Create(CComDiscoveryServiceDevice** out);

    void Init(CComDiscoveryService* service, CQrnDiscoveryDevice* device);
    // The service object has gone: the members that need it fail from now on.
    void DropService();

    HRESULT QueryInterface(const IID& iid, void** object) override;

    HRESULT get_Name(std::wstring* name) override;
    HRESULT get_ServiceType(std::wstring* type) override;
    HRESULT get_Domain(std::wstring* domain) override;
    HRESULT get_Properties(std::wstring* properties) override;
    HRESULT get_Address(CQrnDiscoveryDeviceAddress* address) override;
    HRESULT get_Addresses(IQrnDiscoveryServiceDeviceAddresses** addresses) override;

    void OnNotify(ISubject* subject, std::uint32_t bits) override;

private:
    CComDiscoveryServiceDevice() = default;
    ~CComDiscoveryServiceDevice() override;
    // The engine's device, with one reference for the caller.
    bool FindEngineDevice(CQrnDiscoveryDevice** out);

    CModuleLockHolder m_moduleLock;
    CComDiscoveryService* m_service = nullptr; // not counted; guarded by the binding lock
    std::string m_name;                        // copied by Init, never changed after
    std::string m_type;
    std::string m_domain;
};

} // namespace qrn::com
