#pragma once

#include "service/common/module_lock.h"
#include "service/notify/subject.h"
#include "service/objects/discovery/device_object.h"
#include "service/objects/discovery/discovery_interfaces.h"

#include <vector>

namespace qrn {
class CQrnDiscoveryBrowser;
}

namespace qrn::com {

class CComDiscoveryService;

// The devices the engine knew when it was filled: at most 128 per service
// type, grouped by type. While bound it watches its service object for its
// destruction, and then unlinks its devices.
class CComDiscoveryServiceDevices final : public CRefCounted<IQrnDiscoveryServiceDevices>, public IObserver {
public:
    static constexpr unsigned kMaxDevicesPerBrowser = 128;

    // E_OUTOFMEMORY when it cannot be made; else one reference for the caller.
    static HRESULT Create(CComDiscoveryServiceDevices** out);

    void SetService(CComDiscoveryService* service);
    void AddBrowserDevices(CQrnDiscoveryBrowser* browser);

    HRESULT QueryInterface(const IID& iid, void** object) override;

    HRESULT get_Count(std::int32_t* count) override;
    HRESULT _NewEnum(IObject** enumerator) override;
    HRESULT get_Index(std::int32_t index, IQrnDiscoveryServiceDevice** device) override;

    void OnNotify(ISubject* subject, std::uint32_t bits) override;

private:
    CComDiscoveryServiceDevices() = default;
    ~CComDiscoveryServiceDevices() override;

    CModuleLockHolder m_moduleLock;
    CComDiscoveryService* m_service = nullptr; // not counted; guarded by the binding lock
    std::vector<CRef<CComDiscoveryServiceDevice>> m_devices; // fixed once filled
};

} // namespace qrn::com
