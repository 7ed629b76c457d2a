#include "online/windows/online_windows.h"

#include "online/windows/form_set_reference_lap.h"
#include "online/windows/form_view_running_totals.h"
#include "tests/online/zero_sensor_support.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

// Stands for the windows the online ones were installed over.
class OtherWindows : public ISubsystemWindows {
public:
    std::unique_ptr<QDialog> CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs&) override
    {
        Passed.push_back(kind);
        return nullptr;
    }
    std::unique_ptr<ISimulationWindow> CreateSimulateByFunction() override { return nullptr; }
    std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget*) override { return nullptr; }
    std::vector<SubsystemWindow> Passed;
};

TEST(OnlineWindows, TheReferenceLapAndRunningTotalsWindowsAreTheirOwn)
{
    zerotest::ZeroConfig config;
    OtherWindows others;
    OnlineSubsystemWindows windows(others);
    std::unique_ptr<QDialog> lap = windows.CreateWindow(SubsystemWindow::SetReferenceLap, {nullptr, &config.Document});
    ASSERT_NE(dynamic_cast<TFormSetReferenceLap*>(lap.get()), nullptr);
    EXPECT_EQ(lap->windowTitle(), QStringLiteral("Set Reference Lap"));
    std::unique_ptr<QDialog> totals = windows.CreateWindow(SubsystemWindow::ViewRunningTotals, {nullptr, nullptr});
    ASSERT_NE(dynamic_cast<TFormViewRunningTotals*>(totals.get()), nullptr);
    EXPECT_EQ(totals->windowTitle(), QStringLiteral("Running Totals"));
    EXPECT_TRUE(others.Passed.empty());
    EXPECT_EQ(windows.CreateWindow(SubsystemWindow::ViewTelltales, {}), nullptr);
    EXPECT_EQ(others.Passed, std::vector<SubsystemWindow> {SubsystemWindow::ViewTelltales});
}

} // namespace
