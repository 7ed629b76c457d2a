#pragma once

#include <memory>

// Word of USB devices coming and going, so that the interface manager lists
// the interfaces only then and otherwise sleeps.
namespace USB::Hotplug {

class IMonitor {
public:
    virtual ~IMonitor() = default;
    // Readable while events wait.
    virtual int Descriptor() const = 0;
    // Takes every waiting event; true when one of them may be a QCB
    // interface that came or went.
    virtual bool TakeEvents() = 0;
};

// udev's monitor of USB devices (the kernel's events where no udev daemon
// runs), or what the factory a test set makes; null where no word can come
// (its socket refused), and the manager then lists the interfaces on every
// pass.
std::unique_ptr<IMonitor> OpenMonitor();

using MonitorFactory = std::unique_ptr<IMonitor> (*)();
// Null gives udev's monitor back.
void SetMonitorFactory(MonitorFactory factory);

} // namespace USB::Hotplug
