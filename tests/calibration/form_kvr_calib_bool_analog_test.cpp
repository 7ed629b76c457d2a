/*
 * Opens the bool analog calibration window on a test pin and checks its captions, its starting
 * values, the entries it refuses and the levels it stores. The fixture owns one pin: MakePin
 * replaces it and gives it a new calibration, Open shows a window on it, and the tests type into
 * child widgets found by object name before pressing ButtonOk or rejecting. Stored levels are
 * device integers, so expected values go through Device first. MakePin has to run before the other
 * pin helpers, which dereference the current pin.
 */
#include "calibration/editors/form_kvr_calib_bool_analog.h"

#include "calibration/calibration_windows.h"
#include "calibration/editors/calibration_editor_windows.h"
#include "calibration/hot_keys.h"
#include "calibration/levels_calibrations.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "device/pin_calibration_check.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/calibration/calibration_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using caltest::CCalPin;

class CBoolForm : public TFormKVRCalibBoolAnalog {
public:
    using TFormKVRCalibBoolAnalog::TFormKVRCalibBoolAnalog;
    using TFormKVRCalibBoolAnalog::GetInputUnits;
};

class BoolAnalogTest : public ::testing::Test {
protected:
    // The check function is a global setting, so TearDown clears it again and later tests in the
    // same program do not inherit it.
    void SetUp() override { SetPinCalibratedCheck(&CheckPinCalibrated); }
    void TearDown() override { SetPinCalibratedCheck(nullptr); }

    // Assigning the new pin destroys the previous one, so a form opened on the old pin must be
    // gone by then. The loops below meet this by keeping the form local to each pass.
    CCalPin& MakePin(int inputType, std::int16_t method, std::int16_t dataType = 19)
    {
        pin = std::make_unique<CCalPin>(inputType);
        pin->WithChannel(dataType);
        pin->Method = method;
        pin->SetCalibration(new CAvBoolCalibration(pin.get()));
        return *pin;
    }
    // Looked up on every call rather than cached, so a test still reads the right object if the
    // window has put another calibration on the pin.
    CAvBoolCalibration& Calibration() { return *dynamic_cast<CAvBoolCalibration*>(pin->GetCalibration()); }
    std::unique_ptr<CBoolForm> Open()
    {
        auto form = std::make_unique<CBoolForm>(pin.get(), nullptr);
        form->show();
        return form;
    }
    static QLineEdit& Edit(CBoolForm& form, const char* name) { return *form.findChild<QLineEdit*>(name); }
    static std::string Label(CBoolForm& form, const char* name)
    {
        return form.findChild<QLabel*>(name)->text().toStdString();
    }
    static void Ok(CBoolForm& form) { form.findChild<QAbstractButton*>("ButtonOk")->click(); }
    // Converts with the current pin, so the tests need no hard-coded device numbers. The check is
    // EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function that returns a value.
    std::int32_t Device(double value)
    {
        std::int32_t device = 0;
        bool clamped = false;
        EXPECT_TRUE(EngineeringToDeviceValue(pin.get(), value, device, clamped));
        return device;
    }

    std::unique_ptr<CCalPin> pin;
};

TEST_F(BoolAnalogTest, LevelLabelsNameTheChannelStatesWithTheirOwnLetters)
{
    struct Case {
        std::int16_t dataType;
        const char* inactive;
        const char* active;
    };
    for (const Case& c : {Case {19, "Off :", "On :"}, Case {7, "0 :", "1 :"}}) {
        MakePin(0, method::kAbsoluteVoltage, c.dataType);
        auto form = Open();
        const std::string inactive = Label(*form, "LabelInactiveLevel");
        const std::string active = Label(*form, "LabelActiveLevel");
        // The ampersand marks the hot key letter. Removing it keeps the comparison independent of
        // which letter is marked.
        EXPECT_EQ(QString::fromStdString(inactive).remove('&').toStdString(), c.inactive);
        EXPECT_EQ(QString::fromStdString(active).remove('&').toStdString(), c.active);
        if (c.dataType == 19) {
            // Both keys must exist before they are compared. Lower-casing makes 'O' and 'o' count
            // as the same key.
            ASSERT_NE(GetCaptionHotKey(inactive), 0);
            ASSERT_NE(GetCaptionHotKey(active), 0);
            EXPECT_NE(std::tolower(GetCaptionHotKey(inactive)), std::tolower(GetCaptionHotKey(active)));
            form->grab().toImage().save(kvrtest::ArtefactPath("form_kvr_calib_bool_analog.png"));
        }
        EXPECT_EQ(Label(*form, "LabelActiveUnits"), "( " + form->GetInputUnits().GetAbbreviation() + " )");
        form->reject();
    }
}

TEST_F(BoolAnalogTest, UncalibratedPinOpensWithTwoAndThree)
{
    MakePin(0, method::kAbsoluteVoltage);
    ASSERT_FALSE(IsPinCalibrated(pin.get()));
    auto form = Open();
    const DisplayUnits units = form->GetInputUnits();
    EXPECT_EQ(Edit(*form, "EditInactiveValue").text().toStdString(), units.ValueToText(2.0, false));
    EXPECT_EQ(Edit(*form, "EditActiveValue").text().toStdString(), units.ValueToText(3.0, false));
    // OK without an edit must store the proposed values, 2.0 and 3.0, as device levels.
    Ok(*form);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Calibration().GetInactiveLevel(), Device(2.0));
    EXPECT_EQ(Calibration().GetActiveLevel(), Device(3.0));
}

// The level's name is the field name of the range message.
TEST_F(BoolAnalogTest, OutOfRangeLevelIsRefusedByName)
{
    MakePin(0, method::kAbsoluteVoltage);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    // The answer is queued before the click, because the message appears while click() is still
    // running.
    prompts.Then(IDOK);
    Edit(*form, "EditInactiveValue").setText("99");
    Ok(*form);
    EXPECT_TRUE(prompts.Last().Text.startsWith("'99' is not a valid entry for Off.\nPlease enter a value between "))
        << prompts.Last().Text.toStdString();
    EXPECT_TRUE(form->isVisible());
    form->reject();
}

TEST_F(BoolAnalogTest, EqualAndReversedLevelsAreAccepted)
{
    struct Case {
        const char* inactive;
        const char* active;
    };
    for (const Case& c : {Case {"4", "4"}, Case {"5", "1"}}) {
        MakePin(0, method::kAbsoluteVoltage);
        // Starting from 2 and 3, which occur in neither case, shows that the levels read back came
        // from the window.
        Calibration().SetLevels(Device(2.0), Device(3.0));
        auto form = Open();
        Edit(*form, "EditInactiveValue").setText(c.inactive);
        Edit(*form, "EditActiveValue").setText(c.active);
        Ok(*form);
        EXPECT_EQ(form->result(), QDialog::Accepted) << c.inactive << " " << c.active;
        EXPECT_EQ(Calibration().GetInactiveLevel(), Device(std::stod(c.inactive)));
        EXPECT_EQ(Calibration().GetActiveLevel(), Device(std::stod(c.active)));
    }
}

TEST_F(BoolAnalogTest, OffPinGetsItsMethodAndAFreshCalibration)
{
    struct Case {
        int type;
        std::int16_t method;
    };
    for (const Case& c : {Case {0, method::kAbsoluteVoltage}, Case {5, method::kFrequency}}) {
        MakePin(c.type, method::kOff);
        CAvBoolCalibration fresh(pin.get());
        // Moves the level 7 away from the fresh default, so a reset can be told from a level that
        // was never touched.
        Calibration().SetInactiveLevel(fresh.GetInactiveLevel() + 7);
        auto form = Open();
        // The window is left without OK, so neither the new method nor the reset depends on
        // accepting it.
        form->reject();
        EXPECT_EQ(pin->Method, c.method) << c.type;
        EXPECT_EQ(Calibration().GetInactiveLevel(), fresh.GetInactiveLevel()) << "reset";
    }
}

TEST_F(BoolAnalogTest, CalibrationEditOpensTheWindow)
{
    // Setting a launcher returns the one it replaces, which is put back at the end because the
    // setting outlives this test.
    const CalibrationWindowLauncher before = SetCalibrationWindowLauncher(nullptr);
    InstallCalibrationEditorWindows();
    MakePin(0, method::kAbsoluteVoltage);
    kvrtest::ModalDialogDriver driver;
    // Queued ahead of Edit, which does not return until the modal window closes.
    driver.Then([](QWidget& window) {
        ASSERT_NE(qobject_cast<TFormKVRCalibBoolAnalog*>(&window), nullptr);
        window.findChild<QAbstractButton*>("ButtonOk")->click();
    });
    EXPECT_TRUE(pin->GetCalibration()->Edit(nullptr));
    SetCalibrationWindowLauncher(before);
}

} // namespace
