/*
 * Checks that calibration editing reports itself unavailable once the services are installed, and
 * that the pin check answers false for null.
 */
#include "app/calibration_services.h"

#include "calibration/calibration_base.h"
#include "calibration/calibration_windows.h"
#include "device/pin_calibration_check.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace {

TEST(CalibrationServices, EditSaysTheWindowsAreNotAvailableYet)
{
    InstallCalibrationServices();
    CBasicCalibration calibration;
    kvrtest::ScriptedPrompts prompts;
    // Queued before Edit, which shows the prompt.
    prompts.Then(IDOK);
    EXPECT_FALSE(calibration.Edit(nullptr));
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Calibration editing is not available yet."));
    EXPECT_FALSE(IsPinCalibrated(nullptr)) << "the calibrated check is installed";
    // Keeps the launcher from carrying over into later tests.
    SetCalibrationWindowLauncher(nullptr);
}

} // namespace
