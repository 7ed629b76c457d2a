#pragma once

#include "app/dialogs/subsystem_windows.h"

// The logging setup window for the main window's "&Logging..." item; every
// other window is left to the windows it was installed over.
class LoggingSubsystemWindows : public ISubsystemWindows {
public:
    // The other windows; not owned.
    explicit LoggingSubsystemWindows(ISubsystemWindows& others) : m_others(others) {}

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

// Installs the logging windows over the windows installed before.
void InstallLoggingWindows();
