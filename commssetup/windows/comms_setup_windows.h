#pragma once

#include "app/dialogs/subsystem_windows.h"

#include <QDialog>

// The comms setup's windows, chained in front of the windows installed
// before them; requests for other windows go on to those.
class CommsSetupSubsystemWindows : public ISubsystemWindows {
public:
    // The other windows; not owned.
    explicit CommsSetupSubsystemWindows(ISubsystemWindows& others) : m_others(others) {}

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

// For the program entry: the communications window chained in.
void InstallCommsSetupWindows();
