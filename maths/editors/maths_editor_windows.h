#pragma once

#include "app/dialogs/subsystem_windows.h"

// The maths editors' windows, chained in front of the windows installed
// before them: the advanced maths list and the channel maths setup open
// here, every other request goes on to those.
class MathsEditorSubsystemWindows : public ISubsystemWindows {
public:
    // The other windows; not owned.
    explicit MathsEditorSubsystemWindows(ISubsystemWindows& others) : m_others(others) {}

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

// For the program entry: the windows above chained in.
void InstallMathsEditorWindows();
