/*
 * Turns away a channel whose id is already in the borrowed Panel Studio channel list.
 */
#include "display/panel_studio_channel_filter.h"

#include "display/panel_studio_channels.h"

PanelStudioChannelSelectFilter::~PanelStudioChannelSelectFilter() = default;

bool PanelStudioChannelSelectFilter::Accept(std::int16_t id, const CHANNEL_LIST_ENTRY&) const
{
    return !m_channels.ContainsChannel(id);
}
