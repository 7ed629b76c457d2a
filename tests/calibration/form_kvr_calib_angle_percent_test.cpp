/*
 * Exercises the window that calibrates a pin from two points, the inputs for 0% and 100%, using a
 * test pin that holds a real calibration object. Pin and calibration are prepared first, then the
 * window is opened and worked through its fields and buttons. Expected field texts mostly come
 * from the same conversions and units the window uses. The live read is replaced by a fixed
 * number, and prompts and nested windows are answered by steps queued before the call that brings
 * them up.
 */
#include "calibration/editors/form_kvr_calib_angle_percent.h"

#include "calibration/analog_table_calibrations.h"
#include "calibration/calibration_windows.h"
#include "calibration/editors/calibration_editor_windows.h"
#include "calibration/editors/form_check_calibration.h"
#include "calibration/editors/form_kvr_calib_default.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "device/pin_calibration_check.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/calibration/calibration_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using caltest::CCalPin;

// The window with a live read that gives a fixed value.
class CAngleForm : public TFormKVRCalibAnglePercent {
public:
    using TFormKVRCalibAnglePercent::TFormKVRCalibAnglePercent;
    using TFormKVRCalibAnglePercent::GetChannelUnits;
    using TFormKVRCalibAnglePercent::GetInputUnits;
    using TFormKVRCalibAnglePercent::GetRangeHigh;
    using TFormKVRCalibAnglePercent::GetRangeLow;

    double Reading = 0.0;

protected:
    // Ignores the connection, which is what lets the interpolation test pass null for it.
    bool ReadDeviceValueOver(CDashComms*, double& value) override
    {
        value = Reading;
        return true;
    }
};

class AnglePercentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pin.WithChannel(7, 0, -1);
        pin.Method = method::kRatiometric;
        pin.SetCalibration(new CAvAnglePercentCalibration(&pin));
        // The check is a global hook, so TearDown clears it again and later tests do not inherit
        // it.
        SetPinCalibratedCheck(&CheckPinCalibrated);
    }
    void TearDown() override { SetPinCalibratedCheck(nullptr); }
    CAvAnglePercentCalibration& Calibration()
    {
        // Holds only while the pin carries this class of calibration; for another class the cast
        // gives null.
        return *dynamic_cast<CAvAnglePercentCalibration*>(pin.GetCalibration());
    }
    std::unique_ptr<CAngleForm> Open()
    {
        // The fields are filled from the pin and its calibration as they stand now, so changes to
        // either belong before this call. show() does not block, so the test can go on working the
        // controls.
        auto form = std::make_unique<CAngleForm>(&pin, nullptr);
        form->show();
        return form;
    }
    static QLineEdit& Edit(CAngleForm& form, const char* name) { return *form.findChild<QLineEdit*>(name); }
    static QAbstractButton& Button(CAngleForm& form, const char* name)
    {
        return *form.findChild<QAbstractButton*>(name);
    }
    static std::string Text(CAngleForm& form, const char* name) { return Edit(form, name).text().toStdString(); }

    CCalPin pin {0};
};

TEST_F(AnglePercentTest, UncalibratedPinOpensWithItsInputRange)
{
    // With nothing stored, the low end of the range goes into the 0% field and the high end into
    // the 100% field.
    auto form = Open();
    const DisplayUnits units = form->GetInputUnits();
    EXPECT_LT(form->GetRangeLow(), form->GetRangeHigh());
    EXPECT_EQ(Text(*form, "EditClosedValue"), units.ValueToText(form->GetRangeLow(), false));
    EXPECT_EQ(Text(*form, "EditOpenValue"), units.ValueToText(form->GetRangeHigh(), false));
    form->grab().toImage().save(kvrtest::ArtefactPath("form_kvr_calib_angle_percent.png"));
    form->reject();
}

TEST_F(AnglePercentTest, StoredValuesRoundTripAndOffPinBecomesRatiometric)
{
    Calibration().SetClosedOpenValues(512, 4480);
    {
        auto form = Open();
        double closed = 0.0;
        double open = 0.0;
        ASSERT_TRUE(DeviceToEngineeringValue(&pin, 512, closed));
        ASSERT_TRUE(DeviceToEngineeringValue(&pin, 4480, open));
        EXPECT_EQ(Text(*form, "EditClosedValue"), form->GetInputUnits().ValueToText(closed, false));
        EXPECT_EQ(Text(*form, "EditOpenValue"), form->GetInputUnits().ValueToText(open, false));
        // OK without an edit turns the displayed text back into device values. Getting 512 and
        // 4480 again shows that rounding for display does not shift a value by a step.
        Button(*form, "ButtonOk").click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(Calibration().GetClosedValue(), 512);
        EXPECT_EQ(Calibration().GetOpenValue(), 4480);
    }
    // Opening alone changes the method, before any button is used, so rejecting the window does
    // not bring kOff back.
    pin.Method = method::kOff;
    auto form = Open();
    form->reject();
    EXPECT_EQ(pin.Method, method::kRatiometric) << "set at creation, kept on Cancel";
}

TEST_F(AnglePercentTest, ValueBetweenDeviceStepsSnapsOnLeaving)
{
    auto form = Open();
    QLineEdit& edit = Edit(*form, "EditClosedValue");
    // Halfway between two device steps, well inside the range.
    double low = 0.0;
    double next = 0.0;
    ASSERT_TRUE(DeviceToEngineeringValue(&pin, 1000, low));
    ASSERT_TRUE(DeviceToEngineeringValue(&pin, 1001, next));
    const DisplayUnits units = form->GetInputUnits();
    // Four tenths of the way from step 1000 to step 1001, so the nearest step is clearly 1000.
    // Leaving the field has to replace the typed text with the text of that step.
    const std::string typed = units.ValueToText(low + (next - low) * 0.4, false);
    edit.setText(QString::fromStdString(typed));
    ASSERT_TRUE(form->ValidateOnExit(&edit));
    EXPECT_EQ(edit.text().toStdString(), units.ValueToText(low, false)) << typed;
    form->reject();
}

TEST_F(AnglePercentTest, RefusalsKeepTheWindowOpen)
{
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Edit(*form, "EditOpenValue").setText(Edit(*form, "EditClosedValue").text());
    Button(*form, "ButtonOk").click();
    EXPECT_EQ(prompts.Last().Text,
              "The 0% and 100% values may not be the same.\nYou should change one or both of the values");
    EXPECT_EQ(prompts.Last().Caption, form->windowTitle());
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(form->isVisible());

    prompts.Then(IDOK);
    QLineEdit& closed = Edit(*form, "EditClosedValue");
    closed.setText("99");
    EXPECT_FALSE(form->ValidateOnExit(&closed));
    // Compares the first 47 characters, up to and including the word Please, so the wording after
    // it is left open.
    EXPECT_EQ(prompts.Last().Text.left(47), "'99' is not a valid entry for 0% Value.\nPlease ");
    prompts.Then(IDOK);
    // This raises the third prompt, after the one for equal values and the one for leaving the
    // field.
    Button(*form, "ButtonOk").click();
    EXPECT_EQ(prompts.Asked().size(), 3u) << "OK checks the field again";
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Calibration().GetRowCount(), 0) << "nothing stored";
    form->reject();
}

// Leaving a field checks it once the focus has moved, unless it moved to Cancel.
TEST_F(AnglePercentTest, LeavingForCancelChecksNothing)
{
    auto form = Open();
    form->activateWindow();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form->isActiveWindow(); }));
    kvrtest::ScriptedPrompts prompts;
    QLineEdit& closed = Edit(*form, "EditClosedValue");
    closed.setFocus();
    closed.setText("99");
    Button(*form, "ButtonCancel").setFocus();
    // The check is queued when the focus changes, so pending events have to run first. Otherwise
    // an empty prompt list would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts.Asked().empty());
    closed.setFocus();
    prompts.Then(IDOK);
    Edit(*form, "EditOpenValue").setFocus();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !prompts.Asked().empty(); }));
    EXPECT_TRUE(prompts.Last().Text.startsWith("'99' is not a valid entry for 0% Value."));
    form->reject();
}

TEST_F(AnglePercentTest, CustomBoxBlocksOkAndLoadsTheFieldsOnce)
{
    // The order matters: SetClosedOpenValues takes the custom flag off again, as the second half
    // of this test asserts, so SetCustom has to come after it.
    Calibration().SetClosedOpenValues(512, 4480);
    Calibration().SetCustom(true);
    auto form = Open();
    QCheckBox& custom = *form->findChild<QCheckBox*>("CheckBoxEnableCustom");
    EXPECT_TRUE(custom.isChecked());
    EXPECT_TRUE(Button(*form, "ButtonOk").isEnabled());
    EXPECT_FALSE(Edit(*form, "EditClosedValue").isEnabled());
    custom.click();
    EXPECT_EQ(Text(*form, "EditClosedValue"), form->GetInputUnits().ValueToText(form->GetRangeLow(), false))
        << "a custom calibration opens the defaults";
    Edit(*form, "EditClosedValue").setText("1");
    // Ticking and clearing the box again keeps the typed 1, because the fields are loaded only the
    // first time the box is cleared.
    custom.click();
    custom.click();
    EXPECT_EQ(Text(*form, "EditClosedValue"), "1") << "not reloaded";
    form->reject();

    Calibration().SetClosedOpenValues(512, 4480);
    ASSERT_FALSE(Calibration().IsCustom());
    auto plain = Open();
    QCheckBox& box = *plain->findChild<QCheckBox*>("CheckBoxEnableCustom");
    // Ticking the box on a calibration without a custom table disables OK until a table is made or
    // the box is cleared, while the button that makes one is available.
    box.click();
    EXPECT_FALSE(Button(*plain, "ButtonOk").isEnabled()) << "no custom table yet";
    EXPECT_TRUE(Button(*plain, "ButtonChangeCustom").isEnabled());
    box.click();
    EXPECT_TRUE(Button(*plain, "ButtonOk").isEnabled());
    plain->reject();
}

TEST_F(AnglePercentTest, ChangeToCustomAsksFirst)
{
    Calibration().SetClosedOpenValues(512, 4480);
    auto form = Open();
    form->findChild<QCheckBox*>("CheckBoxEnableCustom")->click();
    kvrtest::ScriptedPrompts prompts;
    // Answering No has to stop before the nested window opens.
    prompts.Then(IDNO);
    {
        kvrtest::ModalDialogDriver driver; // any window coming up fails
        Button(*form, "ButtonChangeCustom").click();
    }
    EXPECT_EQ(prompts.Last().Text, "Changing to a custom calibration will lose the current settings.\n\nAre you "
                                   "sure you want to change to a custom calibration ?");
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    prompts.Then(IDYES);
    {
        kvrtest::ModalDialogDriver driver;
        // The click below blocks while the nested window is open, so the step that accepts that
        // window has to be queued beforehand.
        driver.Then([](QWidget& window) {
            ASSERT_NE(qobject_cast<TFormKVRCalibDefault*>(&window), nullptr);
            window.findChild<QAbstractButton*>("ButtonOk")->click();
        });
        Button(*form, "ButtonChangeCustom").click();
    }
    // The calibration is custom as soon as the nested window is accepted, while the outer one is
    // still open, and that also makes OK available.
    EXPECT_TRUE(Calibration().IsCustom());
    EXPECT_TRUE(Button(*form, "ButtonOk").isEnabled());
    form->reject();
}

TEST_F(AnglePercentTest, CheckInterpolatesBetweenTheTwoPointsClamped)
{
    // The raw result is (v - x0) / (x1 - x0) * 1000. For 1, 4 and 2.5 that is 1.5 / 3 * 1000 =
    // 500; with the points swapped, 4 and 1, an input of 1 gives 1000. Points 1 and 1.001 with
    // input 5 give about 4,000,000, which is limited to 32767, and swapping them gives the lower
    // limit, -32768. Equal points would divide by zero and give 0 instead.
    struct Case {
        const char* x0;
        const char* x1;
        double v;
        std::int16_t raw;
    };
    // The channel is a percentage to one decimal: 100 % is raw 1000.
    for (const Case& c : {Case {"1", "4", 2.5, 500}, Case {"1", "4", 1.0, 0}, Case {"4", "1", 1.0, 1000},
                          Case {"1", "1.001", 5.0, 32767}, Case {"1.001", "1", 5.0, -32768},
                          Case {"2", "2", 3.0, 0}}) {
        auto form = Open();
        form->Reading = c.v;
        Edit(*form, "EditClosedValue").setText(c.x0);
        Edit(*form, "EditOpenValue").setText(c.x1);
        CheckCalResult result;
        form->MeasureCheckValue(nullptr, &result);
        EXPECT_EQ(result.Title1, "Input Voltage :");
        EXPECT_EQ(result.Title2, "Calibrated Value :");
        EXPECT_EQ(result.Result1, form->GetInputUnits().ValueToText(c.v, true));
        EXPECT_EQ(result.Result2, form->GetChannelUnits().Raw16ToText(c.raw, true)) << c.x0 << " " << c.x1;
        form->reject();
    }
}

TEST_F(AnglePercentTest, CalibrationEditOpensTheWindow)
{
    // The launcher is global, so the current one is kept and restored at the end. Clearing it
    // first makes sure that the window seen below comes from the installed launcher.
    const CalibrationWindowLauncher before = SetCalibrationWindowLauncher(nullptr);
    InstallCalibrationEditorWindows();
    Calibration().SetClosedOpenValues(512, 4480);
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        ASSERT_NE(qobject_cast<TFormKVRCalibAnglePercent*>(&window), nullptr);
        static_cast<QDialog&>(window).reject();
    });
    // Edit blocks until the queued step rejects the window, and a rejected window makes it return
    // false.
    EXPECT_FALSE(pin.GetCalibration()->Edit(nullptr));
    SetCalibrationWindowLauncher(before);
}

} // namespace
