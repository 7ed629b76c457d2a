#pragma once

#include "app/dialogs/subsystem_windows.h"

// The main window's channel windows: "View Configuration Summary" and "Edit
// Channels" over the current configuration; every other window is left to
// the windows it was installed over.
class ChannelSubsystemWindows : public ISubsystemWindows {
public:
    // The other windows; not owned.
    explicit ChannelSubsystemWindows(ISubsystemWindows& others) : m_others(others) {}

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
