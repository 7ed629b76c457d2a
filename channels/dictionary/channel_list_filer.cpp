/*
 * Gives each filer a list of its own: it is filled from the parent at construction, and later
 * changes to the parent arrive only through ResetToParent.
 */
#include "channels/dictionary/channel_list_filer.h"

CChannelListFiler::CChannelListFiler(CChannelListFiler* parent)
    : m_parent(parent), m_list(std::make_unique<ChannelList>())
{
    if (m_parent != nullptr)
        m_list->Assign(*m_parent->GetChannelList());
}

CChannelListFiler::~CChannelListFiler() = default;

void CChannelListFiler::SetChannelList(const ChannelList* list)
{
    // Assigns into the owned list, so pointers from GetChannelList stay valid.
    if (list != nullptr)
        m_list->Assign(*list);
}

void CChannelListFiler::ResetToParent()
{
    if (m_parent != nullptr)
        m_list->Assign(*m_parent->GetChannelList());
    else
        m_list->Clear();
}

void CChannelListFiler::AddChannel(std::int16_t id, const CHANNEL_LIST_ENTRY& entry)
{
    m_list->SetChannel(id, entry);
}
