#pragma once

#include "telemetry/gauges/remote_controller.h"

class CDeviceConfig;
class TLiveChannelsPane;
template <class Dev>
class CDeviceConfigT;
struct Dev_WFT;

// The simulation window's side of the gauges' link to the logger: a value
// set on a gauge becomes a simulated value the window writes into the
// channel's live slot, a beacon its beacon command; the constants come from
// the window's configuration.
class SimulateRemoteController : public RemoteController {
public:
    // Neither is owned; a configuration of another device kind gives no constants.
    SimulateRemoteController(CDeviceConfig* config, TLiveChannelsPane* pane);
    // The window dropped its configuration (none) or read another.
    void SetConfiguration(CDeviceConfig* config);

    void CollectConstantChannels(IdentSet& channels) override;
    bool SetChannelValue(std::int16_t channel, std::int32_t value) override;
    bool SendBeacon(std::int16_t channel, std::int16_t beacon) override;
    std::int16_t GetConstantValue(std::int16_t channel) override;
    const CONSTANT_CHANNEL* FindConstant(std::int16_t channel) override;

private:
    // The configuration image's constants, or none.
    const CONSTANT_CHANNEL* Constants() const;

    CDeviceConfigT<Dev_WFT>* m_config;
    TLiveChannelsPane* m_pane;
};
