#include "service/objects/discovery/announce_object.h"

#include "service/common/text_conversion.h"
#include "service/objects/interface_table.h"

#include <new>

namespace qrn::com {

HRESULT CComDiscoveryServiceAnnounce::Create(CComDiscoveryServiceAnnounce** out)
{
    if (!out)
        return E_POINTER;
    return Created(new (std::nothrow) CComDiscoveryServiceAnnounce, out);
}

CComDiscoveryServiceAnnounce::CComDiscoveryServiceAnnounce()
    : m_properties(CRef<CComProperties>::Adopt(CComProperties::Create()))
{
}

void CComDiscoveryServiceAnnounce::Init(CQrnDiscovery* engine, std::shared_ptr<CAnnouncementOwner> owner)
{
    m_engine = CRef<CQrnDiscovery>(engine);
    m_owner = std::move(owner);
}

HRESULT CComDiscoveryServiceAnnounce::QueryInterface(const IID& iid, void** object)
{
    return AnswerInterface(this, iid, object,
                           {{IID_IObject, static_cast<IObject*>(this)},
                            {IID_IQrnDiscoveryServiceAnnounce, static_cast<IQrnDiscoveryServiceAnnounce*>(this)}});
}

HRESULT CComDiscoveryServiceAnnounce::Announce(const wchar_t* type, const wchar_t* name, std::uint16_t port,
                                               std::int32_t interface, std::uint32_t* id)
{
    if (!m_engine || !m_owner)
        return E_FAIL;
    if (!id)
        return E_POINTER;
    const std::uint32_t made = m_engine->Announce(ToAnsi(type ? type : L"").c_str(), ToAnsi(name ? name : L"").c_str(),
                                                  port, interface);
    // The client's service object has ended meanwhile: nobody would revoke it.
    if (made != 0 && !m_owner->Add(made)) {
        m_engine->Revoke(made);
        return E_FAIL;
    }
    *id = made;
    return S_OK;
}

HRESULT CComDiscoveryServiceAnnounce::Revoke(std::uint32_t id)
{
    if (!m_engine || !m_owner)
        return E_FAIL;
    // Another client's identifier counts as unknown.
    if (m_owner->Take(id))
        m_engine->Revoke(id);
    return S_OK;
}

HRESULT CComDiscoveryServiceAnnounce::get_Properties(IQrnProperties**)
{
    return E_NOTIMPL;
}

HRESULT CComDiscoveryServiceAnnounce::put_Properties(IQrnProperties*)
{
    return E_NOTIMPL;
}

} // namespace qrn::com
