/*
 * Makes managers through a replaceable function kept in an atomic, so one thread may install a
 * maker while another calls it, and turns bitrate codes into kbit/s.
 */
#include "service/engine/qcb_manager.h"

#include <atomic>

namespace QCB::Manager {

namespace {

IManager* NoManager(IDiscovery*, std::uint8_t)
{
    return nullptr;
}

std::atomic<CreateManagerFunction> g_create{&NoManager};

} // namespace

IManager* CreateManager(IDiscovery* discovery, std::uint8_t bitrate)
{
    return g_create.load()(discovery, bitrate);
}

void SetCreateManagerFunction(CreateManagerFunction function)
{
    g_create = function ? function : &NoManager;
}

} // namespace QCB::Manager

namespace QCB::Manager {

int CanBitrateToKbaud(std::uint8_t code)
{
    switch (code) {
    case 1: return 500;
    case 2: return 250;
    case 3: return 125;
    case 4: return 66;
    case 5: return 33;
    // Code 0 ends here too, like codes above 5.
    default: return 1000;
    }
}

} // namespace QCB::Manager
