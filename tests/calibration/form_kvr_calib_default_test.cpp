/*
 * Exercises the default KVR calibration window: method and gain changes, the checks behind OK,
 * timeouts, ignition timing, the pull-up editor, live reading and the phase reference list.
 * Fixture tests prepare a pin and its table, open the window, act on its widgets and then read the
 * pin and table back; the last test builds a whole device instead, because the reference list
 * needs neighbouring pins. Message boxes are answered from a script that has to be filled before
 * the action that raises them. Launchers and the pull-up window are global hooks, so the tests
 * that replace them restore the previous value.
 */
#include "calibration/editors/form_kvr_calib_default.h"

#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "calibration/calibration_windows.h"
#include "calibration/editors/calibration_editor_windows.h"
#include "calibration/editors/pullup_resistance_seam.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "calibration/table_style_calibration.h"
#include "comms/connection_records.h"
#include "platform/exception.h"
#include "tests/calibration/calibration_test_support.h"
#include "tests/comms/comms_test_support.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "tests/device/device_test_types.h"
#include "tests/comms/fake_can_interface.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using caltest::CCalPin;

// The window with its pin operations within the test's reach.
class CKvrForm : public TFormKVRCalibDefault {
public:
    using TFormKVRCalibDefault::TFormKVRCalibDefault;
    using TFormKVRCalibDefault::CurrentMethod;
    using TFormKVRCalibDefault::EndStore;
    using TFormKVRCalibDefault::GetCellValue;
    using TFormKVRCalibDefault::GetInputMax;
    using TFormKVRCalibDefault::GetInputMin;
    using TFormKVRCalibDefault::GetTimeoutForValue;
    using TFormKVRCalibDefault::IsValueWithinTimeout;
    using TFormKVRCalibDefault::SetCellValue;
};

class KvrCalibDefaultTest : public ::testing::Test {
protected:
    // Destroys the previous pin along with its table, so references from Table() do not survive a
    // second call. No channel is attached here; tests that depend on one chain WithChannel.
    CCalPin& MakePin(int inputType, std::int16_t method)
    {
        pin = std::make_unique<CCalPin>(inputType);
        pin->Method = method;
        pin->SetCalibration(new CBasicCalTableStyleCalibration(pin.get()));
        return *pin;
    }
    // Dereferences the cast directly, so the pin must hold a table style calibration, as MakePin
    // arranges.
    CBasicCalTableStyleCalibration& Table()
    {
        return *dynamic_cast<CBasicCalTableStyleCalibration*>(pin->GetCalibration());
    }
    std::unique_ptr<CKvrForm> Open()
    {
        auto form = std::make_unique<CKvrForm>(pin.get(), nullptr);
        form->show();
        return form;
    }
    static TClipStringGrid& Grid(CKvrForm& form) { return *form.findChild<TClipStringGrid*>("StringGridTable"); }
    static QComboBox& Combo(CKvrForm& form, const char* name) { return *form.findChild<QComboBox*>(name); }
    static void Click(CKvrForm& form, const char* name) { form.findChild<QAbstractButton*>(name)->click(); }
    // Selects by method code rather than by list position, since the entries depend on the pin
    // type. A code that is not in the list gives index -1 and clears the selection.
    static void ChooseMethod(CKvrForm& form, int code)
    {
        QComboBox& methods = Combo(form, "ComboBoxMethod");
        methods.setCurrentIndex(methods.findData(code));
        // Qt does not emit activated when the index is set from code, so the handler is called by
        // hand.
        form.ComboBoxMethodChange();
    }
    static void Shot(CKvrForm& form, const char* name)
    {
        form.grab().toImage().save(kvrtest::ArtefactPath(name));
    }

    // Outlives the forms, which are locals of the test bodies and hold a plain pointer to it.
    std::unique_ptr<CCalPin> pin;
};

TEST_F(KvrCalibDefaultTest, OffPinsGetTheirTypesFirstMethodAtOnce)
{
    struct Case {
        int type;
        std::int16_t stored;
        std::int16_t opened;
    };
    // Covers a pin that is off and a pin whose stored method does not suit its type. The
    // replacement is not fixed per type: type 0 goes from kOff to kAbsoluteVoltage but from
    // kBeacon to kRatiometric.
    for (const Case& c : {Case {0, method::kOff, method::kAbsoluteVoltage}, Case {5, method::kOff, method::kFrequency},
                          Case {0, method::kBeacon, method::kRatiometric}, Case {5, method::kLambda, method::kFrequency}}) {
        MakePin(c.type, c.stored);
        auto form = Open();
        // The pin itself is already changed while the window is open, before any button is
        // pressed.
        EXPECT_EQ(pin->Method, c.opened) << c.type << " " << c.stored;
        EXPECT_EQ(form->CurrentMethod, c.opened);
        form->reject();
        EXPECT_EQ(pin->Method, c.opened) << "Cancel does not undo it";
    }
}

TEST_F(KvrCalibDefaultTest, ThermocoupleNeedsAOneDpTemperatureChannelAndTheLastGain)
{
    // Channel type 16 is not accepted as a 1dp temperature channel, so the method change below
    // must be refused.
    MakePin(8, method::kAbsoluteVoltage).WithChannel(16);
    {
        auto form = Open();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        ChooseMethod(*form, method::kThermocouple);
        EXPECT_EQ(prompts.Last().Text, "The thermocouple measurement method can only be used with 1dp temperature "
                                       "channels.\n");
        EXPECT_EQ(prompts.Last().Caption, "Incompatible Thermocouple Channel");
        // A refusal has to leave the pin and the combo box in step, both on the old method.
        EXPECT_EQ(pin->Method, method::kAbsoluteVoltage);
        EXPECT_EQ(Combo(*form, "ComboBoxMethod").currentData().toInt(), method::kAbsoluteVoltage);
        form->reject();
    }
    // Type 0 with -1 as the last argument passes as a 1dp temperature channel, so the same choice
    // now succeeds without a prompt.
    pin->WithChannel(0, 0, -1);
    {
        auto form = Open();
        QComboBox& gains = Combo(*form, "ComboBoxGain");
        ASSERT_EQ(gains.count(), 7);
        kvrtest::ScriptedPrompts prompts;
        ChooseMethod(*form, method::kThermocouple);
        EXPECT_EQ(pin->Method, method::kThermocouple);
        // The list has 7 gains, so index 6 is the last one. The combo box is disabled as well,
        // which keeps the user from moving away from it.
        EXPECT_EQ(pin->Gain, 6);
        EXPECT_FALSE(gains.isEnabled());
        EXPECT_TRUE(form->findChild<QWidget*>("EditChanReference")->isVisible());
        Shot(*form, "kvr_calib_default_thermocouple.png");
        form->reject();
    }
    // With points the gain question comes first; No keeps the old method.
    pin->Method = method::kAbsoluteVoltage;
    // The block above left the gain at 6. Going back to 0 makes the thermocouple method need a
    // gain change again, which is what raises the question.
    pin->Gain = 0;
    Table().SetRowCount(2);
    Table().SetDeviceValue(1, 1000);
    Table().SetChannelValue(1, 10);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    // No refuses the gain change, and the method change that required it is dropped too, so both
    // checks below see the old values.
    prompts.Then(IDNO);
    ChooseMethod(*form, method::kThermocouple);
    EXPECT_TRUE(prompts.Last().Text.startsWith("Changing the gain will cause the calibration table entries"));
    EXPECT_EQ(pin->Method, method::kAbsoluteVoltage);
    EXPECT_EQ(pin->Gain, 0);
    form->reject();
}

TEST_F(KvrCalibDefaultTest, ThermocoupleOkChecksInOrder)
{
    // The channel suits a thermocouple and the table is valid, rising from 0 to 100, so the first
    // failures come from the compensation channel alone.
    MakePin(8, method::kThermocouple).WithChannel(0, 0, -1);
    Table().SetRowCount(2);
    Table().SetDeviceValue(0, 0);
    Table().SetChannelValue(0, 0);
    Table().SetDeviceValue(1, 1000);
    Table().SetChannelValue(1, 100);
    auto form = Open();
    struct Step {
        std::int16_t compensation;
        const char* caption;
    };
    for (const Step& s : {Step {0, "No Compensation Channel Selected"}, Step {500, "Invalid Channel"}}) {
        // Written to the pin while the window is open: OK judges the value the pin has at the
        // click, so one window serves both steps.
        pin->Compensation = s.compensation;
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Click(*form, "ButtonOk");
        EXPECT_EQ(prompts.Last().Caption, s.caption) << prompts.Last().Text.toStdString();
        EXPECT_NE(form->result(), QDialog::Accepted);
    }
    // Gets past both compensation checks, so the next complaint can only come from the table.
    pin->Compensation = 77;
    // Grid row 0 holds the titles, so grid row 2 is table row 1. Its channel value drops from 100
    // to 0, the same as row 0, and the table is refused.
    Grid(*form).SetCell(1, 2, "0");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Click(*form, "ButtonOk");
    EXPECT_EQ(prompts.Last().Caption, "Invalid Calibration Table");
    // Restoring 100 makes the table valid again, and the same window can then be accepted.
    Grid(*form).SetCell(1, 2, "100");
    Click(*form, "ButtonOk");
    EXPECT_EQ(form->result(), QDialog::Accepted) << "a channel outside the list is not checked";
}

TEST_F(KvrCalibDefaultTest, PhaseValueTitlesLimitsAndTimeouts)
{
    MakePin(5, method::kPhaseValue);
    auto form = Open();
    EXPECT_EQ(Grid(*form).Cells(0, 0), "Duty");
    EXPECT_EQ(Grid(*form).Cells(1, 0), "Diff");
    // The limits belong to the phase value method and are not symmetric: -50.0 at the bottom, 49.6
    // at the top.
    EXPECT_EQ(form->GetInputMin(), -50.0);
    EXPECT_EQ(form->GetInputMax(), 49.6);
    EXPECT_TRUE(form->findChild<QWidget*>("CheckBoxIgnTiming")->isVisible());
    Shot(*form, "kvr_calib_default_phase_value.png");

    // A timeout of 0 together with a value of 0 is accepted.
    EXPECT_TRUE(form->IsValueWithinTimeout(method::kFrequency, 0, 0.0));
    // A frequency of 10 has a period of 1000 / 10 = 100 ms. The timeout must be longer than that,
    // so 101 passes and 100 does not.
    EXPECT_TRUE(form->IsValueWithinTimeout(method::kFrequency, 101, 10.0));
    EXPECT_FALSE(form->IsValueWithinTimeout(method::kFrequency, 100, 10.0));
    EXPECT_EQ(form->GetTimeoutForValue(method::kFrequency, 10.0), 100.0);
    // Period and pulse width are times already, so the value is its own limit: for 50 a timeout of
    // 51 passes and one of 50 fails.
    EXPECT_TRUE(form->IsValueWithinTimeout(method::kPeriod, 51, 50.0));
    EXPECT_FALSE(form->IsValueWithinTimeout(method::kPulseWidth, 50, 50.0));
    EXPECT_EQ(form->GetTimeoutForValue(method::kPeriod, 50.0), 50.0);
    form->reject();
}

TEST_F(KvrCalibDefaultTest, TimeoutOfTwoSecondsIsStoredAsNone)
{
    MakePin(5, method::kFrequency);
    // The pin counts in milliseconds and the field in seconds, so 1500 is shown as 1.500.
    pin->Timeout = 1500;
    Table().SetRowCount(2);
    Table().SetDeviceValue(1, 1000);
    Table().SetChannelValue(1, 10);
    auto form = Open();
    EXPECT_EQ(form->findChild<QLineEdit*>("EditTimeout")->text(), "1.500");
    // Two seconds would be 2000 on the pin, but it is stored as 0, the value for no timeout of its
    // own.
    form->findChild<QLineEdit*>("EditTimeout")->setText("2.00");
    kvrtest::ScriptedPrompts prompts;
    Click(*form, "ButtonOk");
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(pin->Timeout, 0);
    // Accepting the window also marks the calibration as custom.
    EXPECT_TRUE(pin->GetCalibration()->IsCustom());
    Shot(*form, "kvr_calib_default_digital.png");
}

// A calibrated speed input: the model keeps no sample count, so the window
// shows the one a store gives and OK takes the window as it opened.
TEST_F(KvrCalibDefaultTest, CalibratedSpeedInputStoresItsDefaults)
{
    MakePin(5, method::kFrequency).WithChannel(22);
    Table().SetRowCount(2);
    Table().SetDeviceValue(1, 1000);
    Table().SetChannelValue(1, 10);
    auto form = Open();
    // Checked as a precondition, because an uncalibrated pin would not test the case meant here.
    ASSERT_TRUE(CheckPinCalibrated(pin.get()));
    auto* samples = form->findChild<QLineEdit*>("EditSamples");
    EXPECT_TRUE(samples->isVisible() && samples->isEnabled());
    EXPECT_EQ(samples->text(), "1");
    kvrtest::ScriptedPrompts prompts;
    Click(*form, "ButtonOk");
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(KvrCalibDefaultTest, StoredIgnitionTimingGivesTheTwoRowTable)
{
    MakePin(5, method::kPhaseValue).WithChannel(22);
    pin->SetIgnitionTiming(true);
    Table().SetRowCount(3);
    Table().SetChannelValue(0, -10);
    // Row 2 gets values that are easy to recognise, so the checks at the end can tell whether the
    // row was cleared or merely dropped from the count.
    Table().SetDeviceValue(2, 55);
    Table().SetChannelValue(2, 66);
    auto form = Open();
    EXPECT_TRUE(form->findChild<QCheckBox*>("CheckBoxIgnTiming")->isChecked());
    EXPECT_EQ(form->findChild<QLineEdit*>("EditBaseTiming")->text(), "10");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES); // no reference pin on a pin without device
    Click(*form, "ButtonOk");
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // The three rows shrink to two. The second becomes 100 to 100, and the former third row reads
    // 0 in both columns.
    EXPECT_EQ(Table().GetRowCount(), 2);
    EXPECT_EQ(Table().GetDeviceValue(0), 0);
    EXPECT_EQ(Table().GetChannelValue(0), 10);
    EXPECT_EQ(Table().GetDeviceValue(1), 100);
    EXPECT_EQ(Table().GetChannelValue(1), 100);
    EXPECT_EQ(Table().GetDeviceValue(2), 0);
    EXPECT_EQ(Table().GetChannelValue(2), 0);
}

TEST_F(KvrCalibDefaultTest, EndStoreFixesTheMethod)
{
    MakePin(0, method::kAbsoluteVoltage).WithChannel(19);
    auto form = Open();
    // Called directly, without OK, to isolate this step: a pin on absolute voltage with channel
    // type 19 ends up on the logic method.
    form->EndStore();
    EXPECT_EQ(pin->Method, method::kLogic);
    form->reject();
}

TEST_F(KvrCalibDefaultTest, RowsOutsideTheTableAreRefused)
{
    MakePin(0, method::kAbsoluteVoltage);
    auto form = Open();
    // One row below the first and one beyond the upper end; both the getter and the setter must
    // refuse them.
    for (int row : {-1, 21}) {
        try {
            form->GetCellValue(0, row);
            // Reached only if the getter did not throw, so a missing exception is reported with
            // its row.
            ADD_FAILURE() << row;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Invalid row reference.");
        }
        EXPECT_THROW(form->SetCellValue(1, row, 1.0), Exception);
    }
    // Column 1 is the channel value. The fraction is cut off rather than rounded, so 12.9 is
    // stored as 12.
    form->SetCellValue(1, 3, 12.9);
    EXPECT_EQ(Table().GetChannelValue(3), 12);
    form->reject();
}

TEST_F(KvrCalibDefaultTest, PullupEditAndGainList)
{
    MakePin(0, method::kVariableResistance);
    pin->PullUp = 2200;
    int shown = 0;
    const PullupResistanceWindow previous =
        SetPullupResistanceWindow([&](QWidget*, double, double&, double, const DisplayUnits&) {
            ++shown;
            return true;
        });
    auto form = Open();
    EXPECT_FALSE(Combo(*form, "ComboBoxGain").isVisible()) << "no gains for this type";
    EXPECT_TRUE(form->findChild<QLabel*>("LabelAVCharacteristics")->isVisible());
    Click(*form, "ButtonEditPullup");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(pin->PullUp, 2200);
    Shot(*form, "kvr_calib_default_analog.png");
    form->reject();
    // The lambda refers to the local counter, so it has to be uninstalled before this function
    // returns.
    SetPullupResistanceWindow(previous);
}

// The live read over the current connection, which has nothing behind it.
TEST_F(KvrCalibDefaultTest, FailedLiveReadLeavesTheGrid)
{
    // The fake layer, connection and reporter are declared before the form, so they are destroyed
    // after it and remain available for as long as the window exists.
    kvrtest::FakeCanLayer can;
    can.Present = false;
    kvrtest::InstalledConnections connections;
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
    kvrtest::QuietReporter reporter;
    reporter.Quiet = true;
    MakePin(5, method::kCount);
    auto form = Open();
    // The read is for the selected row, here the first one below the titles.
    Grid(*form).setCurrentCell(1, 1);
    Click(*form, "ButtonReadValue");
    // A failed read must not write a number into the device column; the error goes to the reporter
    // instead.
    EXPECT_TRUE(Grid(*form).Cells(0, 1).isEmpty());
    EXPECT_FALSE(reporter.Collected.isEmpty());
    form->reject();
}

TEST_F(KvrCalibDefaultTest, TableCalibrationsOpenTheWindow)
{
    const CalibrationWindowLauncher before = SetCalibrationWindowLauncher(nullptr);
    InstallCalibrationEditorWindows();
    MakePin(0, method::kAbsoluteVoltage);
    // Two usable rows let the second run pass the table check, so its OK can succeed.
    Table().SetRowCount(2);
    Table().SetDeviceValue(1, 1000);
    Table().SetChannelValue(1, 10);
    kvrtest::ScriptedPrompts prompts;
    {
        // Each run has a driver in its own scope, so the step for the cancelled window is gone
        // before the accepted one starts.
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) {
            ASSERT_NE(qobject_cast<TFormKVRCalibDefault*>(&window), nullptr);
            static_cast<TFormKVRCalibDefault&>(window).reject();
        });
        // Edit reports how the window was closed: false after reject, true after OK.
        EXPECT_FALSE(pin->GetCalibration()->Edit(nullptr));
    }
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) { window.findChild<QAbstractButton*>("ButtonOk")->click(); });
        EXPECT_TRUE(pin->GetCalibration()->Edit(nullptr));
    }
    EXPECT_TRUE(pin->GetCalibration()->IsCustom());
    SetCalibrationWindowLauncher(before);
}

} // namespace

namespace {

// The phase reference list over the pins of the edited pin's device.
TEST(KvrCalibDefaultReference, PinsAreNumberedByKindAndListedWhenReferences)
{
    // The device is released through its own Destroy, so the unique_ptr needs this deleter in
    // place of a plain delete.
    struct Destroy {
        void operator()(IQuarnDevice* device) const { device->Destroy(); }
    };
    std::unique_ptr<IQuarnDevice, Destroy> device(devicetest::MakeDevice<devicetest::CJ412Device>("J412"));
    IPinsManager& pins = *InterfaceOf<IPinsManager>(device.get());
    // Adds pins in call order, which matters because PhaseReference counts positions in that order
    // from 0.
    const auto add = [&](int type, std::int16_t method, bool speed) {
        auto* pin = new CCalPin(type);
        pin->Method = method;
        pin->Speed = speed;
        pin->Device = device.get();
        pins.AddPin(pin);
        return pin;
    };
    // The resulting positions are 0 for Dig 1, 1 for SPD 1, 2 for the analog pin, 3 for Dig 2 and
    // 4 for the edited pin. Digital and speed pins are numbered separately, and the analog pin
    // uses up no digital number.
    CCalPin* first = add(5, method::kPhaseReference, false);
    CCalPin* cam = add(5, method::kPhaseReference, true);
    cam->WithChannel(9);
    // A named channel is appended to the pin's label, giving "SPD 1 - Cam"; pins without a channel
    // show the label alone.
    std::strcpy(cam->Channel->Name, "Cam");
    add(0, method::kAbsoluteVoltage, false);
    add(5, method::kFrequency, false);
    CCalPin* edited = add(5, method::kPhaseValue, false);
    edited->SetCalibration(new CBasicCalTableStyleCalibration(edited));

    struct Case {
        std::int16_t firstMethod;
        std::int16_t reference;
        QStringList listed;
        QString selected;
    };
    // In the first case position 3 is Dig 2, which is listed because it is selected although its
    // method is kFrequency. In the last case position 0 no longer has the reference method; it is
    // not listed and nothing is selected.
    const Case cases[] = {
        {method::kPhaseReference, 3, {"Dig 1", "SPD 1 - Cam", "Dig 2"}, "Dig 2"},
        {method::kPhaseReference, 0, {"Dig 1", "SPD 1 - Cam"}, "Dig 1"},
        {method::kFrequency, 0, {"SPD 1 - Cam"}, ""},
    };
    for (const Case& c : cases) {
        // The pins are shared by the cases, so each pass sets both the first pin's method and the
        // stored reference.
        first->Method = c.firstMethod;
        edited->PhaseReference = c.reference;
        TFormKVRCalibDefault form(edited, nullptr);
        form.show();
        QComboBox& list = *form.findChild<QComboBox*>("ComboBoxReferencePin");
        QStringList listed;
        for (int i = 0; i < list.count(); ++i)
            listed << list.itemText(i);
        EXPECT_EQ(listed, c.listed) << c.reference;
        EXPECT_EQ(list.currentText(), c.selected) << c.reference;
        EXPECT_TRUE(list.isVisible());
        form.reject();
    }
}

} // namespace
