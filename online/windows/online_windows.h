#pragma once

#include "app/dialogs/subsystem_windows.h"

// The main window's online device windows: "Zero Sensors", "Test Inputs",
// "Test Auxiliary Outputs", "Test Display", "Set Password", "Change Display
// Mode", "Set Reference Lap", "Running Totals" and the diagnostic log, engine
// log and tell-tale viewers; every other window is left to the windows it was
// installed over.
class OnlineSubsystemWindows : public ISubsystemWindows {
public:
    // The other windows; not owned.
    explicit OnlineSubsystemWindows(ISubsystemWindows& others) : m_others(others) {}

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

void InstallOnlineWindows();
