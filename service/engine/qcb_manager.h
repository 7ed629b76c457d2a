#pragma once

#include <cstdint>

// The USB-CAN interface manager as the discovery engine drives it. The
// manager itself is not built yet: until it is, CreateManager makes none and
// QCB discovery stays off, which the engine treats as a manager that could
// not be made.
namespace QCB::Manager {

// What the manager reports to the engine about interfaces and the CAN
// devices behind them.
class IDiscovery {
protected:
    ~IDiscovery() = default;
};

class IManager {
public:
    // Stops the manager's threads and ends it.
    virtual void Release() = 0;

protected:
    ~IManager() = default;
};

using CreateManagerFunction = IManager* (*)(IDiscovery* discovery, std::uint8_t bitrate);

// Null when no manager can be made.
IManager* CreateManager(IDiscovery* discovery, std::uint8_t bitrate);
// Where CreateManager takes its managers from; null restores the default.
void SetCreateManagerFunction(CreateManagerFunction function);

} // namespace QCB::Manager
