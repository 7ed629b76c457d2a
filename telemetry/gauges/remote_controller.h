#pragma once

#include "channels/references/ident_set.h"

#include <cstdint>

struct CONSTANT_CHANNEL;

// What gauges that write to the logger (simulate gauges, remote-control
// buttons) are given instead of the logger: the simulation window turns
// their writes into device writes. Gauges and gauge windows hold it without
// owning it.
class RemoteController {
public:
    virtual ~RemoteController() = default;

    // Empties the set, then adds every constant channel of the configuration.
    virtual void CollectConstantChannels(IdentSet& channels) = 0;
    // False, writing nothing, when the channel has no live slot.
    virtual bool SetChannelValue(std::int16_t channel, std::int32_t value) = 0;
    virtual bool SendBeacon(std::int16_t channel, std::int16_t beacon) = 0;
    // The first nonzero value of the channel's constants; 0 without one.
    virtual std::int16_t GetConstantValue(std::int16_t channel) = 0;
    // The first constant of the channel, or none.
    virtual const CONSTANT_CHANNEL* FindConstant(std::int16_t channel) = 0;
};
