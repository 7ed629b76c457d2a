#pragma once

#include "service/engine/qcb_manager.h"
#include "service/qcb/gateway.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace QCB::Manager {

// What one interface's services are made from.
struct InterfaceSetup {
    std::uint8_t bitrate = 0;
    std::int32_t interfaceNumber = 0;
    std::string description;
    IDiscovery* sink = nullptr;
};

struct ManagerSettings {
    // The time between passes while an interface is to be tried again, and
    // between all passes where udev's word of USB devices cannot be had;
    // the stop ends a wait at once.
    std::chrono::milliseconds period{250};
    // Gives a new gateway its services; the UDP side and the CAN-side
    // discovery when empty. What it throws is contained by the pass.
    std::function<void(GW::IGateway& gateway, const InterfaceSetup& setup)> setUp;
};

// Lists the QCB interfaces once, then again when udev tells of one coming or
// going or a gateway has failed, and brings each one up with its gateway,
// UDP side and CAN-side discovery; an interface that left the list takes
// its gateway with it. Null when the USB library cannot be loaded.
IManager* CreateInterfaceManager(IDiscovery* sink, std::uint8_t bitrate, ManagerSettings settings = {});

// The UDP side and the CAN-side discovery of one interface.
void SetUpInterfaceServices(GW::IGateway& gateway, const InterfaceSetup& setup);

// Makes the engine's CreateManager make interface managers.
void InstallInterfaceManager();

} // namespace QCB::Manager
