#pragma once

#include "app/dialogs/subsystem_windows.h"

// The main window's "Edit Details": the details window in the editor
// wording over all three parts; every other window is left to the windows
// it was installed over.
class DetailsSubsystemWindows : public ISubsystemWindows {
public:
    // The other windows; not owned.
    explicit DetailsSubsystemWindows(ISubsystemWindows& others) : m_others(others) {}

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

// Puts the details windows behind the seams that open them: the details
// window, the venue and vehicle editors and the GPS coordinate editor behind
// the event details, run through the shell's modal seam, and the details
// window as the main window's "Edit Details".
void InstallDetailsWindows();
