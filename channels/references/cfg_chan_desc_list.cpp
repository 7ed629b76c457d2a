#include "channels/references/cfg_chan_desc_list.h"

#include <algorithm>

const CCfgChanDesc* CCfgChanDescList::Find(std::int16_t id) const
{
    if (m_batches > 0 && !m_firstOutput.empty()) {
        const std::int32_t at = m_firstOutput[static_cast<std::uint16_t>(id)];
        return at < 0 ? nullptr : &m_descs[static_cast<std::size_t>(at)];
    }
    // The index costs about a walk of the whole list to make: a batch makes
    // it once its walks have come to twice the list, so that a batch of few
    // lookups costs no more than their walks and one of many about as much
    // as the index.
    if (m_batches > 0 && m_batchWalked >= 2 * m_descs.size()) {
        BuildIndex();
        return Find(id);
    }
    for (std::size_t i = 0; i < m_descs.size(); ++i) {
        const CCfgChanDesc& desc = m_descs[i];
        if (desc.GetIdent().Get() == id && desc.IsActiveOutput()) {
            if (m_batches > 0)
                m_batchWalked += i + 1;
            return &desc;
        }
    }
    if (m_batches > 0)
        m_batchWalked += m_descs.size();
    return nullptr;
}

void CCfgChanDescList::BuildIndex() const
{
    m_firstOutput.assign(std::size_t{1} << 16, -1);
    for (std::size_t i = m_descs.size(); i-- > 0;) {
        const CCfgChanDesc& desc = m_descs[i];
        if (desc.IsActiveOutput())
            m_firstOutput[static_cast<std::uint16_t>(desc.GetIdent().Get())] = static_cast<std::int32_t>(i);
    }
}

void CCfgChanDescList::CollectUsedIds(IdentSet& ids) const
{
    ids.clear();
    for (const CCfgChanDesc& desc : m_descs) {
        if (!desc.IsEnabled())
            continue;
        const std::int16_t id = desc.GetIdent().Get();
        if (id != 0)
            ids.insert(id);
    }
}

void CCfgChanDescList::BuildXMap(std::int16_t* table, std::int16_t count) const
{
    if (!table || count <= 0)
        return;
    std::fill(table, table + count, std::int16_t{0});
    for (const CCfgChanDesc& desc : m_descs) {
        if (!desc.IsEnabled() || !desc.IsOutput())
            continue;
        const std::uint16_t index = desc.GetIndexWord().GetUnsigned();
        if (index >= 1 && index < static_cast<std::uint16_t>(count))
            table[index] = desc.GetIdent().Get();
    }
}

void CCfgChanDescList::CLookupBatch::Attach(const CCfgChanDescList* list)
{
    if (m_list || !list)
        return;
    m_list = list;
    ++m_list->m_batches;
}

CCfgChanDescList::CLookupBatch::~CLookupBatch()
{
    if (m_list && --m_list->m_batches == 0) {
        std::vector<std::int32_t>().swap(m_list->m_firstOutput);
        m_list->m_batchWalked = 0;
    }
}
