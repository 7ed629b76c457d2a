/*
 * Builds the layers of the channel dictionary on demand and picks the filer in use. Asking for the
 * locale layer first builds custom and master, since each filer is constructed over the one below.
 * A filer set by SetChannelListFiler goes before the chain.
 */
#include "channels/dictionary/channel_list_filers.h"

namespace {

CChannelListFilerChain& ProcessChain()
{
    static CChannelListFilerChain chain;
    return chain;
}

CChannelListFiler* g_currentFiler = nullptr;

} // namespace

CChannelListFilerChain::CChannelListFilerChain() = default;

// Members are destroyed in reverse order of declaration, locale first and master last, so no filer
// outlives its parent.
CChannelListFilerChain::~CChannelListFilerChain() = default;

CMasterChanListFiler* CChannelListFilerChain::GetMaster()
{
    if (!m_master)
        m_master = std::make_unique<CMasterChanListFiler>();
    return m_master.get();
}

CCustomMasterChanListFiler* CChannelListFilerChain::GetCustom()
{
    if (!m_custom) {
        CMasterChanListFiler* master = GetMaster();
        m_custom = std::make_unique<CCustomMasterChanListFiler>(master);
    }
    return m_custom.get();
}

CLocaleChanListFiler* CChannelListFilerChain::GetLocale()
{
    if (!m_locale) {
        CCustomMasterChanListFiler* custom = GetCustom();
        m_locale = std::make_unique<CLocaleChanListFiler>(custom);
    }
    return m_locale.get();
}

CMasterChanListFiler* GetMasterChanListFiler()
{
    return ProcessChain().GetMaster();
}

CCustomMasterChanListFiler* GetCustomMasterChanListFiler()
{
    return ProcessChain().GetCustom();
}

CLocaleChanListFiler* GetChannelListFiler()
{
    return ProcessChain().GetLocale();
}

CChannelListFiler* CurrentChannelListFiler()
{
    // While a filer is set, this call does not build the chain.
    return g_currentFiler != nullptr ? g_currentFiler : GetChannelListFiler();
}

void SetChannelListFiler(CChannelListFiler* filer)
{
    g_currentFiler = filer;
}

ChannelList* GetMasterChannelList()
{
    return CurrentChannelListFiler()->GetChannelList();
}
