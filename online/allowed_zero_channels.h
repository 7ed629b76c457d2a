#pragma once

#include "device/gexnet_visitor.h"

#include <cstdint>
#include <memory>
#include <set>

class CDeviceConfig;
class ChannelSelectAllowList;
class CZeroSensorGroup;

// Adds the channel of every analogue input pin that may be zeroed: a listed
// channel that is not an angle percentage and not yet in the group.
class CAllowedAnalogChannelsRetriever : public CBaseGexnetVisitor {
public:
    CAllowedAnalogChannelsRetriever(ChannelSelectAllowList& allowed, const std::set<std::int16_t>& used)
        : m_allowed(allowed), m_used(used)
    {
    }

    bool EnterInputPin(IInputPin& pin) override;

private:
    ChannelSelectAllowList& m_allowed;
    const std::set<std::int16_t>& m_used;
};

// The channels the zero sensor picker offers for the group: the analogue pin
// channels above and the channels received by the configuration's comms
// message setups (transmit setups left out), less those already in the group.
std::unique_ptr<ChannelSelectAllowList> BuildAllowedZeroChannels(CZeroSensorGroup& group, CDeviceConfig& config);
