#include "calibration/editors/form_kvr_calib_wheel.h"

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
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <list>
#include <memory>

namespace {

using caltest::CCalPin;
using caltest::SaveBody;

constexpr std::int16_t kMillimetre = 0;
constexpr std::int16_t kMetre = 2;

class WheelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPinCalibratedCheck(&CheckPinCalibrated);
        pin.WithChannel(caldata::kSpeed, 0, 0, 1);
        pin.Method = method::kFrequency;
        pin.SetCalibration(new CDigWheelCalibration(&pin));
    }
    void TearDown() override { SetPinCalibratedCheck(nullptr); }
    CDigWheelCalibration& Calibration() { return *dynamic_cast<CDigWheelCalibration*>(pin.GetCalibration()); }
    // 4 pulses and 1.95 m shown in millimetres.
    void Calibrate()
    {
        Calibration().SetCircumferenceUnit(kMillimetre);
        ASSERT_TRUE(Calibration().SetWheel(1, 4, 19500, 0, true));
        ASSERT_TRUE(IsPinCalibrated(&pin));
    }
    std::unique_ptr<TFormKVRCalibWheel> Open()
    {
        auto form = std::make_unique<TFormKVRCalibWheel>(&pin, nullptr);
        form->show();
        return form;
    }
    static QLineEdit& Edit(TFormKVRCalibWheel& form, const char* name) { return *form.findChild<QLineEdit*>(name); }
    static QCheckBox& Override(TFormKVRCalibWheel& form) { return *form.findChild<QCheckBox*>("CheckBoxTimeout"); }
    static QComboBox& Units(TFormKVRCalibWheel& form) { return *form.findChild<QComboBox*>("ComboBoxUnits"); }
    static void Ok(TFormKVRCalibWheel& form) { form.findChild<QAbstractButton*>("ButtonOk")->click(); }
    static void ChooseUnit(TFormKVRCalibWheel& form, std::int16_t unit)
    {
        QComboBox& units = Units(form);
        const int index = units.findData(unit);
        ASSERT_GE(index, 0);
        units.setCurrentIndex(index);
        units.activated(index);
    }

    CCalPin pin {13};
};

TEST_F(WheelTest, UncalibratedPinOpensEmptyWithTheDefaultTimeoutAndEveryLengthUnit)
{
    pin.Method = method::kOff;
    ASSERT_FALSE(IsPinCalibrated(&pin));
    auto form = Open();
    EXPECT_EQ(Edit(*form, "EditPulsesPerRev").text(), "");
    EXPECT_EQ(Edit(*form, "EditCircumference").text(), "");
    EXPECT_EQ(Edit(*form, "EditSampleTeeth").text(), "1");
    EXPECT_FALSE(Override(*form).isChecked());
    EXPECT_EQ(Edit(*form, "EditTimeout").text(), "2.00");
    EXPECT_FALSE(Edit(*form, "EditTimeout").isEnabled());
    EXPECT_EQ(form->HelpContext, 1050);

    std::list<std::int16_t> ids;
    DisplayUnits::GetUnitsInfoList(3, ids);
    QComboBox& units = Units(*form);
    ASSERT_EQ(units.count(), static_cast<int>(ids.size()));
    int row = 0;
    for (const std::int16_t id : ids) {
        EXPECT_EQ(units.itemData(row).toInt(), id);
        EXPECT_EQ(units.itemText(row).toStdString(), DisplayUnits(3, id, 0, -1).GetUnitsDescription());
        ++row;
    }
    EXPECT_EQ(units.itemText(0), "millimetre (mm)");
    EXPECT_EQ(units.currentIndex(), 0);
    form->grab().toImage().save(kvrtest::ArtefactPath("form_kvr_calib_wheel.png"));
    form->reject();
}

TEST_F(WheelTest, CalibratedPinShowsItsWheelAndAUnitChangeKeepsTheLength)
{
    Calibrate();
    auto form = Open();
    EXPECT_EQ(Edit(*form, "EditPulsesPerRev").text(), "4");
    EXPECT_EQ(Edit(*form, "EditCircumference").text(), "1950.0");
    Edit(*form, "EditCircumference").setText("1900");
    ChooseUnit(*form, kMetre);
    // The raw value is kept and shown in the new unit: the same length.
    EXPECT_EQ(Edit(*form, "EditCircumference").text(), "1.9000");
    EXPECT_EQ(form->CircumferenceUnits.GetUnits(), kMetre);
    Edit(*form, "EditCircumference").setText("wide");
    ChooseUnit(*form, kMillimetre);
    EXPECT_EQ(Edit(*form, "EditCircumference").text(), "") << "a text that does not parse is emptied";
    Edit(*form, "EditCircumference").setText("1.9 m");
    Ok(*form);
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Calibration().GetCircumference(), 19000);
    EXPECT_EQ(Calibration().GetCircumferenceUnit(), kMillimetre);
}

TEST_F(WheelTest, LeavingTheCircumferenceFormatsItUnlessItDoesNotParse)
{
    Calibrate();
    auto form = Open();
    QLineEdit& circumference = Edit(*form, "EditCircumference");
    circumference.setText("1.8 m");
    form->EditCircumferenceExit();
    EXPECT_EQ(circumference.text(), "1800.0");
    circumference.setText("round");
    kvrtest::ScriptedPrompts prompts;
    form->EditCircumferenceExit();
    EXPECT_EQ(circumference.text(), "round");
    EXPECT_TRUE(prompts.Asked().empty());
    form->reject();
}

TEST_F(WheelTest, FieldLimitsAreCheckedByName)
{
    struct Case {
        const char* pulses;
        const char* circumference;
        const char* field;
    };
    for (const Case& c : {Case {"4", "0", "Rolling Circumference"}, Case {"2001", "1950", "Pulses per Revolution"},
                          Case {"0", "1950", "Pulses per Revolution"}}) {
        Calibrate();
        const std::string before = SaveBody(Calibration());
        auto form = Open();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Edit(*form, "EditPulsesPerRev").setText(c.pulses);
        Edit(*form, "EditCircumference").setText(c.circumference);
        Ok(*form);
        ASSERT_EQ(prompts.Asked().size(), 1u) << c.field;
        EXPECT_TRUE(prompts.Last().Text.contains(QString("is not a valid entry for ") + c.field))
            << prompts.Last().Text.toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(SaveBody(Calibration()), before) << "nothing stored";
        form->reject();
    }
    auto form = Open();
    Edit(*form, "EditPulsesPerRev").setText("2000");
    Ok(*form);
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Calibration().GetPulsesPerRev(), 2000);
}

TEST_F(WheelTest, RefusedValuesLeaveCalibrationAndPinAsTheyWere)
{
    Calibrate();
    pin.Timeout = 4000;
    const std::string before = SaveBody(Calibration());
    auto form = Open();
    Edit(*form, "EditPulsesPerRev").setText("1");
    ChooseUnit(*form, kMetre);
    Edit(*form, "EditCircumference").setText("0.0002");
    Edit(*form, "EditTimeout").setText("3.00");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Ok(*form);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, "The values for Pulses per Rev and Wheel Circumference are out of range.\nYou "
                                   "should change one or both of the values");
    EXPECT_EQ(prompts.Last().Caption, form->windowTitle());
    EXPECT_TRUE(prompts.Last().Flags & MB_ICONINFORMATION);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(SaveBody(Calibration()), before) << "the unit too";
    EXPECT_EQ(pin.Timeout, 4000);
    EXPECT_EQ(pin.Method, method::kFrequency);
    form->reject();
}

TEST_F(WheelTest, TheTimeoutReachesThePinOnlyThroughTheStore)
{
    Calibrate();
    pin.Timeout = 1230;
    {
        auto form = Open();
        EXPECT_TRUE(Override(*form).isChecked());
        EXPECT_EQ(Edit(*form, "EditTimeout").text(), "1.23");
        Edit(*form, "EditTimeout").setText("3.50");
        Override(*form).click();
        EXPECT_EQ(Edit(*form, "EditTimeout").text(), "2.00");
        Override(*form).click();
        Edit(*form, "EditTimeout").setText("3.50");
        form->findChild<QAbstractButton*>("ButtonCancel")->click();
    }
    EXPECT_EQ(pin.Timeout, 1230) << "Cancel";
    struct Case {
        const char* typed;
        std::int32_t stored;
    };
    for (const Case& c : {Case {"3.50", 3500}, Case {"2.00", 0}, Case {"0.00", 0}}) {
        pin.Timeout = 1230;
        auto form = Open();
        Edit(*form, "EditTimeout").setText(c.typed);
        Ok(*form);
        ASSERT_EQ(form->result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(pin.Timeout, c.stored) << c.typed;
    }
    pin.Timeout = 1230;
    auto form = Open();
    Override(*form).click();
    Ok(*form);
    EXPECT_EQ(pin.Timeout, 0) << "no override";
}

TEST_F(WheelTest, CustomBoxEmptiesTheWheelAndWaitsForACustomTable)
{
    Calibrate();
    auto form = Open();
    auto* custom = form->findChild<QCheckBox*>("CheckBoxEnableCustom");
    custom->click();
    EXPECT_EQ(Edit(*form, "EditPulsesPerRev").text(), "");
    EXPECT_EQ(Edit(*form, "EditCircumference").text(), "");
    EXPECT_FALSE(Units(*form).isEnabled());
    EXPECT_FALSE(form->findChild<QAbstractButton*>("ButtonOk")->isEnabled());
    EXPECT_TRUE(form->findChild<QAbstractButton*>("ButtonChangeCustom")->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    form->findChild<QAbstractButton*>("ButtonChangeCustom")->click();
    EXPECT_EQ(prompts.Last().Text, "Changing to a custom calibration will lose the current settings.\n\nAre you sure "
                                   "you want to change to a custom calibration ?");
    custom->click();
    EXPECT_EQ(Edit(*form, "EditPulsesPerRev").text(), "4");
    EXPECT_EQ(Edit(*form, "EditCircumference").text(), "1950.0");
    form->reject();
}

TEST_F(WheelTest, CalibrationEditOpensTheWindow)
{
    const CalibrationWindowLauncher before = SetCalibrationWindowLauncher(nullptr);
    InstallCalibrationEditorWindows();
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        ASSERT_NE(qobject_cast<TFormKVRCalibWheel*>(&window), nullptr);
        static_cast<QDialog&>(window).reject();
    });
    EXPECT_FALSE(pin.GetCalibration()->Edit(nullptr));
    SetCalibrationWindowLauncher(before);
}

} // namespace
