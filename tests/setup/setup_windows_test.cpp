/*
 * Checks which window requests SetupSubsystemWindows answers itself and which it hands to the
 * ISubsystemWindows it was built on. A counting fallback sits behind it, so a request that is
 * passed on shows in the count, while one that is handled yields a dialog known by its object
 * name.
 */
#include "setup/setup_windows.h"

#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

// Counts what the setup windows pass on to the windows installed before them.
class OtherWindows : public ISubsystemWindows {
public:
    // Returns null, so a dialog that reaches the test cannot have come from here.
    std::unique_ptr<QDialog> CreateWindow(SubsystemWindow, const SubsystemWindowArgs&) override
    {
        ++Passed;
        return nullptr;
    }
    std::unique_ptr<ISimulationWindow> CreateSimulateByFunction() override { return nullptr; }
    std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget*) override { return nullptr; }
    int Passed = 0;
};

TEST(SetupWindows, TheFunctionItemsOpenTheirWindowsAndOthersGoOn)
{
    // Set before the first filer is built, so that it is in force for all filers of this test.
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    // Declared before the document because the document's filer gets a pointer to it as parent.
    // Locals are destroyed in reverse order, so the parent outlives its user.
    CChannelListFiler defaults(nullptr);
    CDeviceConfigT<Dev_WFT> document;
    document.SetChannelListFiler(new CChannelListFiler(&defaults), true);
    document.GetChannelListFiler()->ResetToParent();
    OtherWindows others;
    SetupSubsystemWindows windows(others);
    const struct {
        SubsystemWindow kind;
        const char* name;
    } cases[] = {
        {SubsystemWindow::MinMax, "TFormMinMax"},
        {SubsystemWindow::SetupTelltales, "TFormSetupTelltales"},
        {SubsystemWindow::SpeedMinMax, "TFormSpeedMinMax"},
        {SubsystemWindow::UserConditions, "TFormUserConditions"},
        {SubsystemWindow::LapTimeNumber, "TFormLapTimeNumber"},
        {SubsystemWindow::CalculatedSpeeds, "TFormCalculatedSpeeds"},
        {SubsystemWindow::LapGainLoss, "TFormLapGainLoss"},
        {SubsystemWindow::FuelPrediction, "TFormFuelPrediction"},
        {SubsystemWindow::GearDetection, "TFormGearDetection"},
        {SubsystemWindow::BitCombine, "TFormBitCombine"},
        {SubsystemWindow::AuxTable, "TFormAuxTable"},
        {SubsystemWindow::AlarmSetup, "TFormAlarmSetup"},
        {SubsystemWindow::Timers, "TFormTimers"},
        {SubsystemWindow::EngineLog, "TFormEngineLog"},
        {SubsystemWindow::DiagnosticLogs, "TFormDiagnosticLogs"},
        {SubsystemWindow::PIDSetup, "TFormPIDSetup"},
        {SubsystemWindow::Preserves, "TFormPreserves"},
        {SubsystemWindow::PreservesSet, "TFormPreservesSet"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QDialog> window = windows.CreateWindow(c.kind, {nullptr, &document, nullptr});
        // Fatal on purpose: the next line dereferences the window.
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(window->objectName(), QString::fromLatin1(c.name));
    }
    EXPECT_EQ(others.Passed, 0);
    // A kind that the setup windows do not handle. The null alone could also mean a failed
    // creation; the count rising from 0 to 1 shows that the request was passed on.
    EXPECT_EQ(windows.CreateWindow(SubsystemWindow::ViewRunningTotals, {nullptr, &document, nullptr}), nullptr);
    EXPECT_EQ(others.Passed, 1);
}

} // namespace
