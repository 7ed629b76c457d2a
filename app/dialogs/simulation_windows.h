#pragma once

#include <functional>
#include <memory>

class QWidget;
class TFormMain;

// The simulation window (modeless, at most one) and the Monitor Channels window.
class ISimulationWindow {
public:
    virtual ~ISimulationWindow() = default;
    virtual QWidget* Window() = 0;
    // The main window it reports to; the simulation window posts message 2030
    // with itself (this interface) as lParam to it once it has agreed to close.
    virtual void SetMainForm(TFormMain* mainForm) = 0;
    // True when the window can work with the device's configuration; on
    // failure it shows its own messages and may throw.
    virtual bool ReadDeviceConfiguration() = 0;
    // Asks its own questions; true when it may close.
    virtual bool CloseQuery() = 0;
};

// The two windows are not built yet: until they are, asking for one says so
// and gives none. Tests of the main window install makers of their own.
struct SimulationWindowMakers {
    std::function<std::unique_ptr<ISimulationWindow>()> Simulate;
    std::function<std::unique_ptr<ISimulationWindow>(QWidget* owner)> Monitor;
};

// The simulation window, made without owner; null when it cannot be made.
std::unique_ptr<ISimulationWindow> CreateSimulateByFunction();
// The Monitor Channels window; null when it cannot be made.
std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget* owner);
// Installs makers (empty ones bring back "not available yet") and returns those replaced.
SimulationWindowMakers SetSimulationWindowMakers(SimulationWindowMakers makers);
