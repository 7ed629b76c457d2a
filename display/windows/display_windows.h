#pragma once

#include "app/dialogs/subsystem_windows.h"

// The Functions menu's display setup over a KVR configuration; every other
// window is left to the windows it was installed over.
class DisplaySubsystemWindows : public ISubsystemWindows {
public:
    // The other windows; not owned.
    explicit DisplaySubsystemWindows(ISubsystemWindows& others) : m_others(others) {}

    std::unique_ptr<QDialog> CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args) override;
    std::unique_ptr<ISimulationWindow> CreateSimulateByFunction() override
    {
        return m_others.CreateSimulateByFunction();
    }
    std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget* owner) override
    {
        return m_others.CreateTelemetryByFunction(owner);
    }

private:
    ISubsystemWindows& m_others;
};

// Installs the display setup over the windows installed before, and the
// Panel Studio channels into the comms setup's seam.
void InstallDisplayWindows();
