/*
 * Tests the linear accelerometer window, in which a zero value and a scale factor are entered and
 * stored as a three-row table. The fixture owns a pin with an acceleration channel; a test opens a
 * window on it, edits the two fields, presses OK and then looks at the table's row count or
 * reopens the window. A row count of 0 therefore means that nothing was stored. Prompts are
 * answered from a script filled before the click.
 */
#include "calibration/editors/form_kvr_calib_linear_acc.h"

#include "calibration/analog_table_calibrations.h"
#include "calibration/calibration_windows.h"
#include "calibration/editors/calibration_editor_windows.h"
#include "calibration/editors/pin_input_helpers.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "comms/connection_records.h"
#include "device/pin_calibration_check.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/calibration/calibration_test_support.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/fake_can_interface.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using caltest::CCalPin;

// Makes GetInputUnits reachable, so expected texts can be formatted with the units the window
// itself uses.
class CAccForm : public TFormKVRCalibLinearAcc {
public:
    using TFormKVRCalibLinearAcc::TFormKVRCalibLinearAcc;
    using TFormKVRCalibLinearAcc::GetInputUnits;
};

class LinearAccTest : public ::testing::Test {
protected:
    // Installed before each test and cleared after it, because the setting is global and would
    // otherwise reach tests of other windows.
    void SetUp() override { SetPinCalibratedCheck(&CheckPinCalibrated); }
    void TearDown() override { SetPinCalibratedCheck(nullptr); }

    // The defaults describe an uncalibrated analog pin. Calling it again destroys the previous
    // pin, so no form on that pin may be left open.
    CCalPin& MakePin(int inputType = 0, std::int16_t method = method::kAbsoluteVoltage)
    {
        pin = std::make_unique<CCalPin>(inputType);
        pin->WithChannel(caldata::kAcceleration, 0, -2);
        pin->Method = method;
        pin->SetCalibration(new CAvLinearAccCalibration(pin.get()));
        return *pin;
    }
    // The pin must hold a linear accelerometer calibration, because the result of the cast is
    // dereferenced unchecked.
    CAvLinearAccCalibration& Calibration()
    {
        return *dynamic_cast<CAvLinearAccCalibration*>(pin->GetCalibration());
    }
    std::unique_ptr<CAccForm> Open()
    {
        auto form = std::make_unique<CAccForm>(pin.get(), nullptr);
        form->show();
        return form;
    }
    static QLineEdit& Edit(CAccForm& form, const char* name) { return *form.findChild<QLineEdit*>(name); }
    static QComboBox& Methods(CAccForm& form) { return *form.findChild<QComboBox*>("ComboBoxMethod"); }
    static void Click(CAccForm& form, const char* name) { form.findChild<QAbstractButton*>(name)->click(); }

    std::unique_ptr<CCalPin> pin;
};

TEST_F(LinearAccTest, UncalibratedPinOpensWithTheDefaults)
{
    MakePin();
    ASSERT_FALSE(IsPinCalibrated(pin.get()));
    auto form = Open();
    const DisplayUnits units = form->GetInputUnits();
    EXPECT_EQ(Edit(*form, "EditZeroValue").text().toStdString(), units.ValueToText(2.5, false));
    EXPECT_EQ(Edit(*form, "EditScaleFactor").text().toStdString(), units.ValueToText(2.0, false));
    EXPECT_EQ(Methods(*form).currentText(), "Absolute voltage");
    EXPECT_EQ(form->findChild<QLabel*>("LabelScaleUnits")->text(), "V / G");
    form->grab().toImage().save(kvrtest::ArtefactPath("form_kvr_calib_linear_acc.png"));
    form->reject();
}

TEST_F(LinearAccTest, MethodListLeavesOutVariableResistance)
{
    struct Case {
        int type;
        int count;
        bool enabled;
        bool shown;
    };
    // The three states of the list: two methods leave a choice, a single method is shown but
    // disabled, and a type without methods hides the box.
    for (const Case& c : {Case {0, 2, true, true}, Case {16, 1, false, true}, Case {99, 0, false, false}}) {
        MakePin(c.type);
        auto form = Open();
        QComboBox& methods = Methods(*form);
        EXPECT_EQ(methods.count(), c.count) << c.type;
        // findText returns -1 for a text that is not in the list.
        EXPECT_EQ(methods.findText("Variable resistance"), -1);
        EXPECT_EQ(methods.isEnabled(), c.enabled) << c.type;
        EXPECT_EQ(methods.isVisible(), c.shown) << c.type;
        form->reject();
    }
}

TEST_F(LinearAccTest, ScaleFactorChecks)
{
    struct Case {
        const char* scale;
        bool closes;
        const char* message; // the start of the message shown, if any
    };
    // Zero is judged with a tolerance: 0.00000005 is refused and 0.0000002 is accepted. A negative
    // factor such as -1.5 is allowed, while 40000 fails the range check, which names the field.
    for (const Case& c :
         {Case {"0.00000005", false,
                "The scale factor must not be zero.\n\nPlease enter a non-zero scale factor to continue."},
          Case {"0.0000002", true, nullptr}, Case {"40000", false, "'40000' is not a valid entry for Scale Factor."},
          Case {"-1.5", true, nullptr}}) {
        MakePin();
        auto form = Open();
        kvrtest::ScriptedPrompts prompts;
        if (c.message)
            prompts.Then(IDOK);
        Edit(*form, "EditScaleFactor").setText(c.scale);
        Click(*form, "ButtonOk");
        // Read before the reject at the end of the pass, which would overwrite the result of an
        // accepted dialog.
        EXPECT_EQ(form->result() == QDialog::Accepted, c.closes) << c.scale;
        if (c.message) {
            EXPECT_TRUE(prompts.Last().Text.startsWith(c.message)) << prompts.Last().Text.toStdString();
            EXPECT_EQ(Calibration().GetRowCount(), 0) << "nothing stored";
        } else {
            EXPECT_EQ(Calibration().GetRowCount(), 3) << c.scale;
        }
        form->reject();
    }
}

TEST_F(LinearAccTest, StoredValuesRoundTrip)
{
    MakePin();
    {
        auto form = Open();
        Edit(*form, "EditZeroValue").setText("1.5");
        Edit(*form, "EditScaleFactor").setText("0.5");
        Click(*form, "ButtonOk");
        ASSERT_EQ(form->result(), QDialog::Accepted);
    }
    EXPECT_EQ(pin->Method, method::kAbsoluteVoltage);
    auto form = Open();
    const DisplayUnits units = form->GetInputUnits();
    EXPECT_EQ(units.TextToValue(Edit(*form, "EditZeroValue").text().toStdString()), 1.5);
    // The zero value returns exactly, but the scale factor may differ by up to 0.005, one percent
    // of the 0.5 entered.
    EXPECT_NEAR(units.TextToValue(Edit(*form, "EditScaleFactor").text().toStdString()), 0.5, 0.005);
    form->reject();
}

TEST_F(LinearAccTest, ZeroOutsideThePinsRangeAsksFirst)
{
    MakePin();
    auto form = Open();
    double high = 0.0;
    ASSERT_TRUE(GetPinRangeHigh(pin.get(), high));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    // One unit above the top of the pin's range is enough to raise the question, and taking the
    // limit from the pin avoids a fixed number.
    Edit(*form, "EditZeroValue").setText(QString::fromStdString(form->GetInputUnits().ValueToText(high + 1.0, false)));
    Click(*form, "ButtonOk");
    // Exactly one prompt may appear. A second would mean that the value had broken another limit
    // too.
    ASSERT_EQ(prompts.Asked().size(), 1u) << "the zero lies within the device's limits";
    EXPECT_TRUE(prompts.Last().Text.startsWith(
        "The zero value is outside the input range for this pin.\nThe input range of the pin is "));
    EXPECT_EQ(prompts.Last().Flags, MB_OKCANCEL | MB_ICONWARNING);
    // Cancel returns to the window with the entry kept and nothing stored, so the next click on OK
    // asks the same question again.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Calibration().GetRowCount(), 0);
    prompts.Then(IDOK);
    Click(*form, "ButtonOk");
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Calibration().GetRowCount(), 3);
}

// The live read over the current connection, which has nothing behind it.
TEST_F(LinearAccTest, FailedZeroReadingLeavesTheField)
{
    kvrtest::FakeCanLayer can;
    can.Present = false;
    kvrtest::InstalledConnections connections;
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
    kvrtest::QuietReporter reporter;
    reporter.Quiet = true;
    MakePin();
    auto form = Open();
    // Differs from the default of 2.5, so both a failed reading written to the field and a reset
    // to the default would be noticed.
    Edit(*form, "EditZeroValue").setText("1.234");
    Click(*form, "ButtonZero");
    EXPECT_EQ(Edit(*form, "EditZeroValue").text(), "1.234");
    form->reject();
}

TEST_F(LinearAccTest, OffPinBecomesRatiometricAndCalibrationEditOpensTheWindow)
{
    MakePin(0, method::kOff);
    {
        auto form = Open();
        form->reject();
    }
    // The window was only opened and cancelled, yet the pin keeps the method it was given in place
    // of kOff.
    EXPECT_EQ(pin->Method, method::kRatiometric);
    // Clears the launcher so that the windows installed next are the ones used, and keeps the old
    // one for the last line.
    const CalibrationWindowLauncher before = SetCalibrationWindowLauncher(nullptr);
    InstallCalibrationEditorWindows();
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        ASSERT_NE(qobject_cast<TFormKVRCalibLinearAcc*>(&window), nullptr);
        static_cast<QDialog&>(window).reject();
    });
    // The driver rejects the window, so Edit has to report false.
    EXPECT_FALSE(pin->GetCalibration()->Edit(nullptr));
    SetCalibrationWindowLauncher(before);
}

} // namespace
