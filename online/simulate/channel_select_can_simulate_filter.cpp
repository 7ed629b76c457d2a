/*
 * Passes a channel unless a callback is set and answers nonzero.
 */
#include "online/simulate/channel_select_can_simulate_filter.h"

bool ChannelSelectCanSimulateFilter::Accept(std::int16_t id, const CHANNEL_LIST_ENTRY&) const
{
    return !m_callback || m_callback(id) == 0;
}
