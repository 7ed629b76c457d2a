#pragma once

#include "service/common/module_lock.h"
#include "service/engine/discovery_engine.h"
#include "service/notify/subject.h"
#include "service/objects/discovery/announcement_owner.h"
#include "service/objects/discovery/connection_point.h"
#include "service/objects/discovery/discovery_interfaces.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qrn::com {

class CComDiscoveryService;

// Turns the engine's device events into the service object's events; it is
// one sink of the engine's fan-out and called on the engine thread.
class CDiscoveryEventsAdapter : public IDiscoveryEvents {
public:
    explicit CDiscoveryEventsAdapter(CComDiscoveryService* service) : m_service(service) {}
    virtual ~CDiscoveryEventsAdapter() = default;

    void OnDevicesChanged() override;
    void OnDeviceAdded(const char* type, const char* name) override;
    void OnDeviceRemoved(const char* type, const char* name) override;
    void OnDeviceLocationAdded(const char* type, const char* name, const char* location) override;
    void OnDeviceLocationResolved(const char* type, const char* name, const char* location) override;
    void OnDeviceLocationRemoved(const char* type, const char* name, const char* location) override;

private:
    CComDiscoveryService* m_service; // not counted: the service object owns the adapter
};

// The object one client works with: the engine's operations, the device and
// announce objects, and the two event interfaces. It is also the subject its
// device objects watch for its destruction. It keeps what the client changed
// in the engine (service types added, QCB discovery enabled, announcements)
// and gives all of it back when it ends, so a client that goes leaves
// nothing behind.
class CComDiscoveryService final : public CRefCounted<IQrnDiscoveryService3>,
                                   public IConnectionPointContainer,
                                   public CSubject {
public:
    static constexpr std::int32_t kSubjectKind = 95;
    static constexpr unsigned kMaxBrowsers = 128;

    // Over the process's engine, which the first one starts.
    static HRESULT Create(CComDiscoveryService** out);
    // Over the given engine (one reference added); null gives an object
    // without engine.
    static HRESULT CreateOn(CQrnDiscovery* engine, CComDiscoveryService** out);

    // Guards every link from a device object or a collection to its service
    // object: the destruction notice is given, and links are made and
    // undone, under it. Re-entrant: the notice reaches observers that take it.
    static std::recursive_mutex& BindingLock();

    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override { return CRefCounted::AddRef(); }
    std::uint32_t Release() override { return CRefCounted::Release(); }

    HRESULT get_Devices(IQrnDiscoveryServiceDevices** devices) override;
    HRESULT get_Device(const wchar_t* type, const wchar_t* name, IQrnDiscoveryServiceDevice** device) override;
    HRESULT AddServiceType(const wchar_t* type) override;
    HRESULT RemoveServiceType(const wchar_t* type) override;
    HRESULT Resolve(const wchar_t* type, const wchar_t* name) override;
    HRESULT Ping(const wchar_t* type, const wchar_t* name, std::uint32_t timeoutMs) override;
    HRESULT EnableQCBDiscovery(std::int32_t enabled) override;
    HRESULT get_QCBBitrate(std::uint8_t* bitrate) override;
    HRESULT put_QCBBitrate(std::uint8_t bitrate) override;
    HRESULT get_AutoResolveDevices(const wchar_t* type, VARIANT_BOOL* autoResolve) override;
    HRESULT put_AutoResolveDevices(const wchar_t* type, VARIANT_BOOL autoResolve) override;
    HRESULT ResolveDeviceLocation(const wchar_t* type, const wchar_t* name, const wchar_t* location) override;
    HRESULT get_Announce(IQrnDiscoveryServiceAnnounce** announce) override;

    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override;

    std::int32_t GetSubjectKind() override { return kSubjectKind; }
    INotifier* GetNotifier() override { return m_notifier.Get(); }

    // One reference to the engine, or none once it has gone.
    CRef<CQrnDiscovery> Engine() const;
    // The engine's device, with one reference for the caller.
    bool FindEngineDevice(const std::string& type, const std::string& name, CQrnDiscoveryDevice** out);
    // The engine is being destroyed: its pointer is forgotten, not released.
    void DropEngine() { m_engine = nullptr; }

    // The adapter's events, each to every sink of its interface.
    void Fire_OnDevicesChanged();
    void Fire_OnDeviceChanged(const std::wstring& type, const std::wstring& name);
    void Fire_OnDeviceAdded(const std::wstring& type, const std::wstring& name);
    void Fire_OnDeviceRemoved(const std::wstring& type, const std::wstring& name);
    void Fire_OnDeviceLocationAdded(const std::wstring& type, const std::wstring& name, const std::wstring& location);
    void Fire_OnDeviceLocationResolved(const std::wstring& type, const std::wstring& name,
                                       const std::wstring& location);
    void Fire_OnDeviceLocationRemoved(const std::wstring& type, const std::wstring& name,
                                      const std::wstring& location);

    // What the client holds in the engine, for the traces and the tests.
    int TypeAddCount(const std::string& type);
    int QCBEnableCount();
    std::size_t SinkCount(const IID& events);

private:
    explicit CComDiscoveryService(CQrnDiscovery* engine);
    ~CComDiscoveryService() override;
    // Service types added, QCB enables and announcements the client left.
    void GiveBackClientState(CQrnDiscovery* engine);

    CModuleLockHolder m_moduleLock;
    std::atomic<CQrnDiscovery*> m_engine; // one reference
    std::unique_ptr<CDiscoveryEventsAdapter> m_adapter;
    CNotifierHolder m_notifier;
    std::mutex m_objectLock; // guards the sink slots
    CConnectionPoint<IQrnDiscoveryServiceEvents> m_events;
    CConnectionPoint<IQrnDiscoveryServiceEvents2> m_events2;

    std::mutex m_stateLock;
    std::map<std::string, int> m_typeAdds; // guarded by m_stateLock
    int m_qcbEnables = 0;                  // guarded by m_stateLock
    std::shared_ptr<CAnnouncementOwner> m_announcements;
};

} // namespace qrn::com
