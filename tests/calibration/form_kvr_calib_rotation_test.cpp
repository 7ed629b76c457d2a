#include "calibration/editors/form_kvr_calib_rotation.h"

#include "calibration/calibration_windows.h"
#include "calibration/editors/calibration_editor_windows.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "calibration/rot_wheel_calibrations.h"
#include "device/pin_calibration_check.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/calibration/calibration_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using caltest::CCalPin;

class RotationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPinCalibratedCheck(&CheckPinCalibrated);
        pin.WithChannel(caldata::kRotationalSpeed);
        pin.Method = method::kFrequency;
        pin.SetCalibration(new CDigRotSpeedCalibration(&pin));
    }
    void TearDown() override { SetPinCalibratedCheck(nullptr); }
    CDigRotSpeedCalibration& Calibration()
    {
        return *dynamic_cast<CDigRotSpeedCalibration*>(pin.GetCalibration());
    }
    std::unique_ptr<TFormKVRCalibRotation> Open()
    {
        auto form = std::make_unique<TFormKVRCalibRotation>(&pin, nullptr);
        form->show();
        return form;
    }
    static QLineEdit& Edit(TFormKVRCalibRotation& form, const char* name)
    {
        return *form.findChild<QLineEdit*>(name);
    }
    static QCheckBox& Override(TFormKVRCalibRotation& form) { return *form.findChild<QCheckBox*>("CheckBoxTimeout"); }
    static void Ok(TFormKVRCalibRotation& form) { form.findChild<QAbstractButton*>("ButtonOk")->click(); }

    CCalPin pin {5};
};

TEST_F(RotationTest, UncalibratedPinOpensWithoutPulses)
{
    ASSERT_FALSE(IsPinCalibrated(&pin));
    auto form = Open();
    EXPECT_EQ(Edit(*form, "EditPulsesPerRev").text(), "");
    EXPECT_EQ(Edit(*form, "EditSampleTeeth").text(), "1");
    EXPECT_FALSE(Override(*form).isChecked());
    EXPECT_EQ(Edit(*form, "EditTimeout").text(), "2");
    EXPECT_FALSE(Edit(*form, "EditTimeout").isEnabled());
    form->grab().toImage().save(kvrtest::ArtefactPath("form_kvr_calib_rotation.png"));
    form->reject();
}

TEST_F(RotationTest, TimeoutOverrideIsStoredInMilliseconds)
{
    struct Case {
        const char* typed;
        std::int32_t stored;
        bool reopenTicked;
        const char* reopenText;
    };
    for (const Case& c : {Case {"2.00", 0, false, "2"}, Case {"0.00", 0, false, "2"},
                          Case {"3.50", 3500, true, "3.50"}}) {
        pin.Timeout = 1230;
        {
            auto form = Open();
            Edit(*form, "EditPulsesPerRev").setText("4");
            Override(*form).setChecked(true);
            form->CheckBoxTimeoutClick();
            Edit(*form, "EditTimeout").setText(c.typed);
            Ok(*form);
            ASSERT_EQ(form->result(), QDialog::Accepted) << c.typed;
        }
        EXPECT_EQ(pin.Timeout, c.stored) << c.typed;
        EXPECT_EQ(Calibration().GetPulsesPerRev(), 4);
        auto form = Open();
        EXPECT_EQ(Override(*form).isChecked(), c.reopenTicked) << c.typed;
        EXPECT_EQ(Edit(*form, "EditTimeout").text(), c.reopenText) << c.typed;
        EXPECT_EQ(Edit(*form, "EditPulsesPerRev").text(), "4");
        form->reject();
    }
}

TEST_F(RotationTest, CountsOutsideTheirLimitsAreRefusedByName)
{
    struct Case {
        const char* pulses;
        const char* teeth;
        const char* field;
    };
    for (const Case& c : {Case {"201", "1", "Pulses per Revolution"}, Case {"4", "0", "Sample Teeth"},
                          Case {"0", "1", "Pulses per Revolution"}, Case {"4", "101", "Sample Teeth"}}) {
        auto form = Open();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Edit(*form, "EditPulsesPerRev").setText(c.pulses);
        Edit(*form, "EditSampleTeeth").setText(c.teeth);
        Ok(*form);
        EXPECT_TRUE(prompts.Last().Text.contains(QString("is not a valid entry for ") + c.field))
            << prompts.Last().Text.toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Calibration().GetPulsesPerRev(), CDigRotSpeedCalibration(&pin).GetPulsesPerRev())
            << "nothing stored";
        form->reject();
    }
}

TEST_F(RotationTest, HelpTopicFollowsTheInput)
{
    for (bool speed : {true, false}) {
        pin.Speed = speed;
        auto form = Open();
        EXPECT_EQ(form->HelpContext, speed ? 1044 : 1043);
        form->reject();
    }
}

TEST_F(RotationTest, CalibrationEditOpensTheWindow)
{
    const CalibrationWindowLauncher before = SetCalibrationWindowLauncher(nullptr);
    InstallCalibrationEditorWindows();
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        ASSERT_NE(qobject_cast<TFormKVRCalibRotation*>(&window), nullptr);
        static_cast<QDialog&>(window).reject();
    });
    EXPECT_FALSE(pin.GetCalibration()->Edit(nullptr));
    SetCalibrationWindowLauncher(before);
}

} // namespace
