#pragma once

#include "channels/ui/channel_select_filter.h"

#include <cstdint>
#include <functional>

// The channel picker's filter of the simulation windows: a channel passes
// when the window answers 0 (it can be simulated) for it; without an answer
// every channel passes.
class ChannelSelectCanSimulateFilter : public ChannelSelectFilter {
public:
    using Callback = std::function<int(std::int16_t channel)>;

    explicit ChannelSelectCanSimulateFilter(Callback callback = {}) : m_callback(std::move(callback)) {}

    bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const override;

private:
    Callback m_callback;
};
