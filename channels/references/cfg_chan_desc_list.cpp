#include "channels/references/cfg_chan_desc_list.h"

#include <algorithm>

const CCfgChanDesc* CCfgChanDescList::Find(std::int16_t id) const
{
    for (const CCfgChanDesc& desc : m_descs) {
        if (desc.GetIdent().Get() == id && desc.IsActiveOutput())
            return &desc;
    }
    return nullptr;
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
