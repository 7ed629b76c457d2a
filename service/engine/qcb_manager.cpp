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
