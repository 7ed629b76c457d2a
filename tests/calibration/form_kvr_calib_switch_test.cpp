#include "calibration/editors/form_kvr_calib_switch.h"

#include "calibration/calibration_windows.h"
#include "calibration/editors/calibration_editor_windows.h"
#include "calibration/hot_keys.h"
#include "calibration/levels_calibrations.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "device/pin_calibration_check.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/calibration/calibration_test_support.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

namespace {

using caltest::CCalPin;

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPinCalibratedCheck(&CheckPinCalibrated);
        pin.WithChannel(caldata::kOffOn);
        pin.Method = method::kLogic;
        pin.SetCalibration(new CDigBoolCalibration(&pin));
    }
    void TearDown() override { SetPinCalibratedCheck(nullptr); }
    CDigBoolCalibration& Calibration() { return *dynamic_cast<CDigBoolCalibration*>(pin.GetCalibration()); }

    CCalPin pin {4};
};

// The generic window with item texts of the test's choosing.
class CTextsSwitch : public TFormCalibSwitch {
public:
    CTextsSwitch(std::string first, std::string second) : TFormCalibSwitch(nullptr), Texts {first, second} {}

protected:
    std::string GetCalibrationTitle() override { return "Brake"; }
    std::string GetPolarityText(int index) override { return Texts[index]; }
    bool IsCalibrated() override { return false; }
    int GetPolarity() override { return 1; }
    void SetPolarity(int) override {}

    std::string Texts[2];
};

TEST_F(SwitchTest, UncalibratedPinOpensWithTheFirstItemAndOkStoresIt)
{
    pin.Method = method::kOff;
    ASSERT_FALSE(IsPinCalibrated(&pin));
    // Levels of the other polarity, which an uncalibrated pin does not show.
    Calibration().SetActiveLevel(1);
    Calibration().SetInactiveLevel(0);
    TFormKVRCalibSwitch form(&pin, nullptr);
    form.show();
    EXPECT_EQ(form.PolarityItems->checkedId(), 0);
    EXPECT_EQ(form.PolarityItems->button(0)->text().remove('&').toStdString(),
              Calibration().GetPolarityTextFor(false));
    EXPECT_EQ(form.PolarityItems->button(1)->text().remove('&').toStdString(),
              Calibration().GetPolarityTextFor(true));
    form.grab().toImage().save(kvrtest::ArtefactPath("form_kvr_calib_switch.png"));
    form.findChild<QAbstractButton*>("ButtonOk")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(Calibration().IsActiveHigh());
    EXPECT_EQ(Calibration().GetActiveLevel(), 0);
    EXPECT_EQ(Calibration().GetInactiveLevel(), 1);
}

TEST_F(SwitchTest, CalibratedPinOpensWithItsPolarity)
{
    Calibration().SetActiveHigh(true);
    ASSERT_TRUE(IsPinCalibrated(&pin));
    TFormKVRCalibSwitch form(&pin, nullptr);
    form.show();
    EXPECT_EQ(form.PolarityItems->checkedId(), 1);
    form.PolarityItems->button(0)->click();
    form.findChild<QAbstractButton*>("ButtonOk")->click();
    EXPECT_FALSE(Calibration().IsActiveHigh());
}

TEST(SwitchItems, EachItemGetsItsOwnLetter)
{
    struct Case {
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case {"Low volts = On", "High volts = On"}, Case {"Same level A", "Same level B"},
                          Case {"Open", "Open"}}) {
        CTextsSwitch form(c.first, c.second);
        form.show();
        const char first = GetCaptionHotKey(form.PolarityItems->button(0)->text().toStdString());
        const char second = GetCaptionHotKey(form.PolarityItems->button(1)->text().toStdString());
        ASSERT_NE(first, 0) << c.first;
        ASSERT_NE(second, 0) << c.second;
        EXPECT_NE(std::tolower(first), std::tolower(second)) << c.first;
        EXPECT_EQ(form.PolarityItems->checkedId(), 0) << "not calibrated";
        EXPECT_EQ(form.windowTitle(), "Brake Calibration");
    }
}

TEST_F(SwitchTest, CalibrationEditOpensTheWindow)
{
    const CalibrationWindowLauncher before = SetCalibrationWindowLauncher(nullptr);
    InstallCalibrationEditorWindows();
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        ASSERT_NE(qobject_cast<TFormKVRCalibSwitch*>(&window), nullptr);
        static_cast<QDialog&>(window).reject();
    });
    EXPECT_FALSE(pin.GetCalibration()->Edit(nullptr));
    SetCalibrationWindowLauncher(before);
}

} // namespace
