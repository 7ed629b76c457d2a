/*
 * Checks which windows OnlineSubsystemWindows builds itself and which requests it hands to the
 * factory it was installed over. OtherWindows takes the place of that factory and records the
 * kinds it is asked for, while Makes requests one kind and tests the type of the dialog it gets.
 * An empty record shows that the online side answered alone; a recorded kind shows that the
 * request was passed on.
 */
#include "online/windows/online_windows.h"

#include "online/windows/form_change_display_mode.h"
#include "online/windows/form_kvr_test_inputs.h"
#include "online/windows/form_set_password.h"
#include "online/windows/form_set_reference_lap.h"
#include "online/windows/form_test_display.h"
#include "online/windows/form_test_outputs.h"
#include "online/windows/form_view_diag_logs.h"
#include "online/windows/form_view_engine_log.h"
#include "online/windows/form_view_running_totals.h"
#include "online/windows/form_view_telltales.h"
#include "tests/online/zero_sensor_support.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The windows the online ones were installed over: they record what they
// were asked for.
class OtherWindows : public ISubsystemWindows {
public:
    // Returns no window, so a dialog that does come back can only have been made by the online
    // side.
    std::unique_ptr<QDialog> CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs&) override
    {
        Asked.push_back(kind);
        return nullptr;
    }
    std::unique_ptr<ISimulationWindow> CreateSimulateByFunction() override { return nullptr; }
    std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget*) override { return nullptr; }
    std::vector<SubsystemWindow> Asked;
};

// The dialog is destroyed on return. A null window fails the cast and gives false, so a missing
// window fails the expectation without a crash.
template <class Window>
bool Makes(OnlineSubsystemWindows& windows, SubsystemWindow kind, const SubsystemWindowArgs& args = {})
{
    const std::unique_ptr<QDialog> window = windows.CreateWindow(kind, args);
    return dynamic_cast<Window*>(window.get()) != nullptr;
}

TEST(OnlineWindows, TheDeviceTestAndToolWindowsAreMadeHere)
{
    // Declared before windows, which is built on it, so it is destroyed later.
    OtherWindows others;
    OnlineSubsystemWindows windows(others);
    EXPECT_TRUE(Makes<TFormKVRTestInputs>(windows, SubsystemWindow::KVRTestInputs));
    EXPECT_TRUE(Makes<TFormTestOutputs>(windows, SubsystemWindow::TestOutputs));
    EXPECT_TRUE(Makes<TFormTestDisplay>(windows, SubsystemWindow::TestDisplay));
    EXPECT_TRUE(Makes<TFormSetPassword>(windows, SubsystemWindow::SetPassword));
    EXPECT_TRUE(Makes<TFormChangeDisplayMode>(windows, SubsystemWindow::ChangeDisplayMode));
    EXPECT_TRUE(Makes<TFormViewDiagLogs>(windows, SubsystemWindow::ViewDiagLogs));
    EXPECT_TRUE(Makes<TFormViewEngineLog>(windows, SubsystemWindow::ViewEngineLog));
    EXPECT_TRUE(Makes<TFormViewTelltales>(windows, SubsystemWindow::ViewTelltales));
    EXPECT_TRUE(Makes<TFormViewRunningTotals>(windows, SubsystemWindow::ViewRunningTotals));
    // Has to be checked before the Details request below, which adds to the record.
    EXPECT_TRUE(others.Asked.empty());
    EXPECT_EQ(windows.CreateWindow(SubsystemWindow::Details, {}), nullptr);
    EXPECT_EQ(others.Asked, std::vector<SubsystemWindow> {SubsystemWindow::Details});
}

TEST(OnlineWindows, TheReferenceLapWindowTakesTheCurrentConfiguration)
{
    // The window is given a pointer to this document, so config is declared first and outlives it.
    zerotest::ZeroConfig config;
    OtherWindows others;
    OnlineSubsystemWindows windows(others);
    std::unique_ptr<QDialog> lap = windows.CreateWindow(SubsystemWindow::SetReferenceLap, {nullptr, &config.Document});
    ASSERT_NE(dynamic_cast<TFormSetReferenceLap*>(lap.get()), nullptr);
    EXPECT_EQ(lap->windowTitle(), QStringLiteral("Set Reference Lap"));
    EXPECT_TRUE(others.Asked.empty());
}

} // namespace
