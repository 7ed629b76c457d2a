#pragma once
// The configuration the simulated logger's logged data was logged with.
#include "tests/simlogger/sim_logger.h"

namespace simlogger {

// Logged data is logged with a configuration: the logger gets the one its
// sectors are made for, as a send leaves it, unless it holds one of the
// program's version already (one sent to it meanwhile is kept).
void HoldLoggingConfiguration(SimLogger& logger);

} // namespace simlogger
