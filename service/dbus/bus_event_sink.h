#pragma once

#include "service/common/module_lock.h"
#include "service/objects/discovery/discovery_interfaces.h"

#include <QDBusConnection>
#include <QString>

namespace qrn::bus {

// A client's sink of both event interfaces: each event becomes a signal sent
// to that client alone. It is called on the engine thread and only queues
// the signal on the connection, which may be used from any thread; a signal
// that cannot be queued (the connection has closed) fails the event.
class CBusEventSink final : public com::IQrnDiscoveryServiceEvents, public com::IQrnDiscoveryServiceEvents2 {
public:
    // One reference for the caller.
    static CBusEventSink* Create(const QDBusConnection& connection, const QString& client);

    com::HRESULT QueryInterface(const com::IID& iid, void** object) override;
    std::uint32_t AddRef() override { return m_references.Increment(); }
    std::uint32_t Release() override;

    com::HRESULT OnDevicesChanged() override;
    com::HRESULT OnDeviceChanged(const wchar_t* type, const wchar_t* name) override;
    com::HRESULT OnDeviceAdded(const wchar_t* type, const wchar_t* name) override;
    com::HRESULT OnDeviceRemoved(const wchar_t* type, const wchar_t* name) override;
    com::HRESULT OnDeviceLocationAdded(const wchar_t* type, const wchar_t* name, const wchar_t* location) override;
    com::HRESULT OnDeviceLocationResolved(const wchar_t* type, const wchar_t* name, const wchar_t* location) override;
    com::HRESULT OnDeviceLocationRemoved(const wchar_t* type, const wchar_t* name, const wchar_t* location) override;

private:
    CBusEventSink(const QDBusConnection& connection, const QString& client);
    ~CBusEventSink() = default;
    CBusEventSink(const CBusEventSink&) = delete;
    CBusEventSink& operator=(const CBusEventSink&) = delete;

    com::HRESULT Send(const char* interface, const char* member, std::initializer_list<const wchar_t*> arguments);

    com::CAtomicCount m_references;
    CModuleLockHolder m_moduleLock;
    QDBusConnection m_connection;
    const QString m_client;
};

} // namespace qrn::bus
