/*
 * Stores a logging configuration in the logger unless bytes 4 and 5 of its configuration area,
 * high byte first, already equal the configVersion option; an area too short for them counts as
 * version 0.
 */
#include "tests/simlogger/sim_logged_config.h"

#include "comms/memory_areas.h"
#include "config/document/device_config_t.h"
#include "tests/logging/logged_data_logger.h"

namespace simlogger {

void HoldLoggingConfiguration(SimLogger& logger)
{
    const std::vector<std::uint8_t>& area = logger.Area(MemoryArea::Configuration);
    // Kept as a send leaves it: each byte pair swapped.
    const unsigned version10 = area.size() > 5 ? (unsigned {area[4]} << 8) | area[5] : 0;
    if (version10 == logger.Options().configVersion)
        return;
    CDeviceConfigT<Dev_WFT> document;
    loggedtest::StoreLoggingConfiguration(logger, document, logger.Options().serial);
}

} // namespace simlogger
