/*
 * Checks that Edit, called on a calibration the factory made from its class name, asks for the
 * expected window, hands over the calibration's own pin and returns the launcher's answer. A
 * recording launcher takes the place of the real one and leaves its arguments in file-level
 * globals, which the test reads after the calls. The launcher is global as well, so the one found
 * at the start is kept and put back at the end.
 */
#include "calibration_test_support.h"

#include "calibration/calibration_factory.h"
#include "calibration/calibration_windows.h"
#include "foundation/string_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace caltest;

namespace {

struct Opened {
    CalibrationWindow Window = CalibrationWindow::Default;
    IInputPin* Pin = nullptr;
    int Count = 0;
};

Opened g_opened;
// What the recording launcher returns. The test sets it before each Edit call, so an Edit with a
// fixed result would fail one of the two passes.
bool g_answer = false;

bool RecordWindow(CalibrationWindow window, IInputPin* pin, QWidget*)
{
    g_opened.Window = window;
    g_opened.Pin = pin;
    ++g_opened.Count;
    return g_answer;
}

TEST(CalibrationWindows, EachClassOpensItsSensorKindsWindow)
{
    const std::map<std::string, CalibrationWindow> expected = {
        {"CAvAnglePercentCalibration", CalibrationWindow::AnglePercent},
        {"CAvBoolCalibration", CalibrationWindow::BoolAnalog},
        {"CAvLinearAccCalibration", CalibrationWindow::LinearAcc},
        {"CBasicCalTableStyleCalibration", CalibrationWindow::Default},
        {"CBasicCalibration", CalibrationWindow::Default},
        {"CDigBoolCalibration", CalibrationWindow::Switch},
        {"CSpeedImplCalibration<CDigWheelCalibration>", CalibrationWindow::Wheel},
        {"CSpeedImplCalibration<CDigRotSpeedCalibration>", CalibrationWindow::Rotation},
        {"CSpeedImplCalibration<CDigBoolCalibration>", CalibrationWindow::Switch},
        {"CSpeedImplCalibration<CBasicRotWheelStyleCalibration>", CalibrationWindow::Default},
        {"CDigWheelCalibration", CalibrationWindow::Wheel},
        {"CDigRotSpeedCalibration", CalibrationWindow::Rotation},
        {"CBasicRotWheelStyleCalibration", CalibrationWindow::Default},
    };
    const CalibrationWindowLauncher previous = SetCalibrationWindowLauncher(&RecordWindow);
    CCalPin pin;
    for (const auto& [name, window] : expected) {
        CalibrationPtr calibration(CCalibrationFactory::Instance()->CreateByName(name, NewGuidString()));
        ASSERT_NE(calibration, nullptr) << name;
        calibration->SetInputPin(&pin);
        // Clearing the record per class makes the count exact: two answers give two calls, and a
        // window recorded for the class before cannot pass for this one.
        g_opened = {};
        for (bool answer : {false, true}) {
            g_answer = answer;
            EXPECT_EQ(calibration->Edit(nullptr), answer) << name;
        }
        EXPECT_EQ(g_opened.Count, 2) << name;
        EXPECT_EQ(g_opened.Window, window) << name;
        EXPECT_EQ(g_opened.Pin, static_cast<IInputPin*>(&pin)) << name;
    }
    // With no launcher installed, Edit reports false.
    SetCalibrationWindowLauncher(nullptr);
    CBasicCalibration unlaunched(&pin);
    EXPECT_FALSE(unlaunched.Edit(nullptr));
    SetCalibrationWindowLauncher(previous);
}

} // namespace
