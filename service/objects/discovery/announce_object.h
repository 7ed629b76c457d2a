#pragma once

#include "service/common/module_lock.h"
#include "service/engine/discovery_engine.h"
#include "service/objects/discovery/announcement_owner.h"
#include "service/objects/discovery/discovery_interfaces.h"

#include <memory>

namespace qrn::com {

// Publishes DNS-SD services for a client through the engine. Announcements
// carry no TXT data; the properties are kept but no member reads them.
// Only the announcements of the client that asked for the object can be
// revoked through it.
class CComDiscoveryServiceAnnounce final : public CRefCounted<IQrnDiscoveryServiceAnnounce> {
public:
    // E_OUTOFMEMORY when it cannot be made; else one reference for the caller.
    static HRESULT Create(CComDiscoveryServiceAnnounce** out);

    void Init(CQrnDiscovery* engine, std::shared_ptr<CAnnouncementOwner> owner);

    HRESULT QueryInterface(const IID& iid, void** object) override;

    HRESULT Announce(const wchar_t* type, const wchar_t* name, std::uint16_t port, std::int32_t interface,
                     std::uint32_t* id) override;
    HRESULT Revoke(std::uint32_t id) override;
    HRESULT get_Properties(IQrnProperties** properties) override;
    HRESULT put_Properties(IQrnProperties* properties) override;

private:
    CComDiscoveryServiceAnnounce();
    ~CComDiscoveryServiceAnnounce() override = default;

    CModuleLockHolder m_moduleLock;
    CRef<CQrnDiscovery> m_engine; // set by Init
    std::shared_ptr<CAnnouncementOwner> m_owner;
    CRef<CComProperties> m_properties;
};

} // namespace qrn::com
