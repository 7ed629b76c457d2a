/*
 * Checks that the firmware windows factory makes the serial number window itself and passes a
 * request for another kind on to the factory it was given, whose answer, here null, it returns.
 */
#include "app/shell/firmware_windows.h"

#include "firmware/form_kvr_serial_number.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the windows it was asked for and makes none.
struct OtherWindows : ISubsystemWindows {
    std::unique_ptr<QDialog> CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs&) override
    {
        asked.push_back(kind);
        return nullptr;
    }
    std::unique_ptr<ISimulationWindow> CreateSimulateByFunction() override { return nullptr; }
    std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget*) override { return nullptr; }
    std::vector<SubsystemWindow> asked;
};

TEST(FirmwareWindows, ShowSerialNumberIsTheDeviceInformationWindow)
{
    OtherWindows others;
    FirmwareSubsystemWindows windows(others);
    // Declared before the window so that it is destroyed after it; otherwise the parent would
    // delete a child that the unique_ptr still owns.
    QWidget owner;
    const auto window = windows.CreateWindow(SubsystemWindow::KVRSerialNumber, {&owner, nullptr, nullptr});
    ASSERT_NE(dynamic_cast<TFormKVRSerialNumber*>(window.get()), nullptr);
    EXPECT_EQ(window->parentWidget(), &owner);
    // The other factory was not even asked for the kind made here.
    EXPECT_TRUE(others.asked.empty());
    EXPECT_EQ(windows.CreateWindow(SubsystemWindow::ViewChannels, {}), nullptr);
    EXPECT_EQ(others.asked, std::vector{SubsystemWindow::ViewChannels});
}

} // namespace
