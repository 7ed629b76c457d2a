#pragma once

#include "app/dialogs/subsystem_windows.h"

// The main window's connection windows: "Connection Settings" and
// "Connected Devices"; every other window is left to the windows it was
// installed over.
class CommsSubsystemWindows : public ISubsystemWindows {
public:
    // The other windows; not owned.
    explicit CommsSubsystemWindows(ISubsystemWindows& others) : m_others(others) {}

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

// The connection windows in front of the installed ones, running their
// nested windows through the shell's modal seam and showing its help.
void InstallCommsWindows();
