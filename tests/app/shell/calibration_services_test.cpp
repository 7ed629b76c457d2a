/*
 * Checks that installing the calibration services sets up the pin check but no window launcher, so
 * that editing returns false without a prompt.
 */
#include "app/shell/calibration_services.h"

#include "calibration/calibration_base.h"
#include "calibration/calibration_windows.h"
#include "device/pin_calibration_check.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace {

TEST(CalibrationServices, InstallTheModelAndLeaveTheWindowsToTheEditors)
{
    const CalibrationWindowLauncher before = SetCalibrationWindowLauncher(nullptr);
    InstallCalibrationServices();
    // The setter returns the launcher it replaces, which is how the test reads what the
    // installation left.
    EXPECT_EQ(SetCalibrationWindowLauncher(before), nullptr) << "no stand-in launcher";
    SetCalibrationWindowLauncher(nullptr);
    CBasicCalibration calibration;
    kvrtest::ScriptedPrompts prompts;
    EXPECT_FALSE(calibration.Edit(nullptr));
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_FALSE(IsPinCalibrated(nullptr)) << "the calibrated check is installed";
    SetCalibrationWindowLauncher(before);
}

} // namespace
