#include "channels/references/cfg_chan_desc.h"

#include "channels/references/cfg_chan_desc_list.h"

CCfgChanDesc::CCfgChanDesc(CCfgChanDescList* owner, std::int32_t identOffset,
                           std::int32_t indexOffset)
    : m_owner(owner), m_identOffset(identOffset), m_indexOffset(indexOffset)
{
}

CImageWord CCfgChanDesc::WordAt(std::int32_t offset) const
{
    if (!m_owner)
        return CImageWord(nullptr, 0, offset);
    return CImageWord(m_owner->GetImage(), m_owner->GetImageSize(), offset);
}

bool CCfgChanDesc::IsEnabled() const
{
    if (m_enableOffset == 0)
        return true;
    return WordAt(m_enableOffset).Get() == m_expectedEnableValue;
}

bool CCfgChanDesc::IsActiveOutput() const
{
    if (!IsOutput() || !IsEnabled())
        return false;
    const std::int16_t id = GetIdent().Get();
    if (m_suppressOffset == 0)
        return id > 0;
    return id > 0 && WordAt(m_suppressOffset).Get() == 0;
}

bool CCfgChanDesc::IsActiveInput() const
{
    // The qualifier word does not take part: inputs count by identifier alone.
    return IsInput() && IsEnabled() && GetIdent().Get() > 0;
}
