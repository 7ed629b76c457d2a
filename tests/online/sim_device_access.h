#pragma once

#include "comms/dash_comms.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "online/online_device_access.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <memory>
#include <set>

namespace onlinetest {

// Points a window's device access at the simulated logger; every wait
// advances the logger's clock instead of sleeping.
inline void UseSimLogger(COnlineDeviceAccess& access, simlogger::SimLogger& logger)
{
    access.SetCommsMaker([&logger](const std::set<eHALT_REASON>& tolerated) {
        auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
        transport->SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
        return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
    });
    access.SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
}

} // namespace onlinetest
