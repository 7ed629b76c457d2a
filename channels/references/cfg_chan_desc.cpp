/*
 * Reads a channel reference straight from the owner's configuration image and tells the owner
 * about changes that affect its lookups. The tests for active inputs and outputs combine the
 * stored flags with words read at the stored offsets, so their answers follow the image's current
 * bytes.
 */
#include "channels/references/cfg_chan_desc.h"

#include "channels/references/cfg_chan_desc_list.h"

#include <utility>

CCfgChanDesc::CCfgChanDesc(CCfgChanDescList* owner, std::int32_t identOffset,
                           std::int32_t indexOffset)
    : m_owner(owner), m_identOffset(identOffset), m_indexOffset(indexOffset)
{
}

// The copy makes self-assignment harmless and leaves the member list to the move assignment, where
// a new field must be added.
CCfgChanDesc& CCfgChanDesc::operator=(const CCfgChanDesc& other)
{
    CCfgChanDesc copy(other);
    return *this = std::move(copy);
}

CCfgChanDesc& CCfgChanDesc::operator=(CCfgChanDesc&& other) noexcept
{
    // m_owner still names the old owner here; the call at the end reaches the new one.
    NoteEdit();
    m_owner = other.m_owner;
    m_description = std::move(other.m_description);
    m_expectedEnableValue = other.m_expectedEnableValue;
    m_output = other.m_output;
    m_logged = other.m_logged;
    m_telemetry = other.m_telemetry;
    m_identOffset = other.m_identOffset;
    m_indexOffset = other.m_indexOffset;
    m_thirdOffset = other.m_thirdOffset;
    m_suppressOffset = other.m_suppressOffset;
    m_qualifierOffset = other.m_qualifierOffset;
    m_enableOffset = other.m_enableOffset;
    NoteEdit();
    return *this;
}

void CCfgChanDesc::NoteEdit() const
{
    if (m_owner)
        m_owner->NoteEdit();
}

void CCfgChanDesc::SetSuppressOffset(std::int32_t offset)
{
    m_suppressOffset = offset;
    NoteEdit();
}

void CCfgChanDesc::SetEnableOffset(std::int32_t offset)
{
    m_enableOffset = offset;
    NoteEdit();
}

void CCfgChanDesc::SetExpectedEnableValue(std::int16_t value)
{
    m_expectedEnableValue = value;
    NoteEdit();
}

void CCfgChanDesc::SetOutput(bool output)
{
    m_output = output;
    NoteEdit();
}

std::int16_t CCfgChanDesc::WordAt(std::int32_t offset) const
{
    if (!m_owner)
        return 0;
    return CImageWord(m_owner->GetImage(), m_owner->GetImageSize(), offset).Get();
}

// An enable offset of 0 means no condition. With offset 40 and expected value 2, the reference
// counts only while the word at 40 is 2.
bool CCfgChanDesc::IsEnabled() const
{
    if (m_enableOffset == 0)
        return true;
    return WordAt(m_enableOffset) == m_expectedEnableValue;
}

bool CCfgChanDesc::IsActiveOutput() const
{
    if (!IsOutput() || !IsEnabled())
        return false;
    const std::int16_t id = GetIdent();
    // Offset 0 means there is no suppress word; reading it would test the start of the image
    // instead.
    if (m_suppressOffset == 0)
        return id > 0;
    return id > 0 && WordAt(m_suppressOffset) == 0;
}

bool CCfgChanDesc::IsActiveInput() const
{
    // The qualifier word does not take part: inputs count by identifier alone.
    return IsInput() && IsEnabled() && GetIdent() > 0;
}
