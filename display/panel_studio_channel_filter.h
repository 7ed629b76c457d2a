#pragma once

#include "channels/ui/channel_select_filter.h"

class CPanelStudioChannels;

// Offers only channels that are not Panel Studio channels yet.
class PanelStudioChannelSelectFilter : public ChannelSelectFilter {
public:
    // Not owned.
    explicit PanelStudioChannelSelectFilter(const CPanelStudioChannels& channels) : m_channels(channels) {}
    ~PanelStudioChannelSelectFilter() override;

    bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const override;

private:
    const CPanelStudioChannels& m_channels;
};
