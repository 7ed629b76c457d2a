/*
 * Tests the trigger levels of speed inputs in two layers: first the conversions between volts and
 * codes and between speeds and periods, then the form that edits them. The form tests build a pin,
 * open the form, fill its widgets by object name and click its buttons. Most outcomes are judged
 * by comparing the calibration with a clone taken before the form opened. A message box the form
 * is expected to raise must be given its answer through ScriptedPrompts before the click or focus
 * change that raises it.
 */
#include "calibration_test_support.h"

#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "calibration/calibration_model.h"
#include "calibration/editors/calib_speed_levels.h"
#include "calibration/editors/calibrate_table_and_graph.h"
#include "calibration/editors/speed_conversions.h"
#include "calibration/pin_helpers.h"
#include "calibration/speed_calibrations.h"
#include "device/calibration_interfaces.h"
#include "device/interface_id.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace caltest;

namespace {

using SpeedCalibration = CSpeedImplCalibration<CDigWheelCalibration>;

// A speed input measured as a frequency whose table maps device values 0 and
// 10,000 to speeds 0 and 1000 on a speed channel in whole base units.
class SpeedPinFixture : public ::testing::Test {
protected:
    void SetUp() override { InstallCalibrationModel(); }

    // Replaces the pin of an earlier call and destroys it, so a form or reference that still uses
    // the old pin must be gone by then. The two rows make a straight line: speed is device value /
    // 10.
    SpeedCalibration& MakePin(int inputType = 12, std::int16_t dataType = 4)
    {
        pin = std::make_unique<CCalPin>(inputType);
        pin->Speed = true;
        pin->Method = 4;
        pin->WithChannel(dataType, DisplayUnits::GetBaseUnits(dataType).GetUnits(), 0);
        auto* calibration = new SpeedCalibration(pin.get());
        calibration->SetRowCount(2);
        calibration->SetDeviceValue(0, 0);
        calibration->SetChannelValue(0, 0);
        calibration->SetDeviceValue(1, 10000);
        calibration->SetChannelValue(1, 1000);
        pin->SetCalibration(calibration);
        return *calibration;
    }

    // The cast is not checked: MakePin must have run, and the pin must still hold a
    // SpeedCalibration.
    SpeedCalibration& Calibration() { return *dynamic_cast<SpeedCalibration*>(pin->GetCalibration()); }
    // A snapshot for later comparison; what the form stores in the pin's calibration does not
    // reach it.
    CalibrationPtr Copy() { return CalibrationPtr(Calibration().Clone(pin.get())); }

    std::unique_ptr<CCalPin> pin;
};

TEST(SpeedLevelConversions, LevelsByInputType)
{
    struct Case {
        int inputType;
        double volts;
        std::int32_t code;
    };
    // Type 12 spreads 0 to 6.825 V over codes 0 to 1000, or 0.006825 V a code, so 2.73 V is 400.
    // Types 13 and 15 give one code per millivolt. Type 26 maps -1.33 to 4.68 V onto 0 to 255.
    // Volts outside the range are clamped, as 9.0 V to 1000 and -2.0 V to 0.
    for (const Case c : {Case{12, 2.73, 400}, Case{12, 0.0, 0}, Case{12, 6.825, 1000}, Case{12, 9.0, 1000},
                         Case{13, 8.179, 8179}, Case{15, 1.0, 1000}, Case{26, -1.33, 0}, Case{26, 4.68, 255},
                         Case{26, -2.0, 0}, Case{30, 6.742, 255}}) {
        // No case expects -1, so a code that was never set shows up.
        std::int32_t code = -1;
        EXPECT_TRUE(VoltsToThresholdCounts(c.inputType, c.volts, code));
        EXPECT_EQ(code, c.code) << c.inputType << " " << c.volts;
    }
    double volts = 0.0;
    EXPECT_TRUE(ThresholdCountsToVolts(12, 400, volts));
    EXPECT_DOUBLE_EQ(volts, 2.73);
    EXPECT_TRUE(ThresholdCountsToVolts(26, 300, volts)) << "codes are clamped";
    EXPECT_DOUBLE_EQ(volts, 4.68);
    EXPECT_TRUE(ThresholdCountsToVolts(26, 0, volts));
    EXPECT_DOUBLE_EQ(volts, -1.33);
    volts = 7.0;
    // Type 14 has no conversion here: the call returns false and must leave the output as it was,
    // which the 7.0 shows.
    EXPECT_FALSE(ThresholdCountsToVolts(14, 10, volts));
    EXPECT_EQ(volts, 7.0);

    CCalPin pin(26);
    double lowest = 0.0;
    double highest = 0.0;
    EXPECT_TRUE(GetLevelVoltsMin(&pin, lowest));
    EXPECT_TRUE(GetLevelVoltsMax(&pin, highest));
    EXPECT_EQ(lowest, -1.33);
    EXPECT_EQ(highest, 4.68);
    pin.InputType = 5;
    EXPECT_FALSE(GetLevelVoltsMax(&pin, highest));
}

TEST_F(SpeedPinFixture, SpeedsThroughTheTableAndPeriodsByMethod)
{
    MakePin();
    double speed = -1.0;
    // 2500 lies a quarter of the way from 0 to 10,000, and a quarter of 1000 is 250.
    EXPECT_TRUE(DeviceToSpeed(pin.get(), 2500, speed));
    EXPECT_DOUBLE_EQ(speed, 250.0);
    std::int32_t device = -1;
    // The fraction of the speed counts although the channel is in whole units: 12.34 gives 123.4,
    // stored as 123, while 12 would give 120.
    EXPECT_TRUE(SpeedToDevice(pin.get(), 12.34, device));
    EXPECT_EQ(device, 123);

    struct Case {
        std::int16_t method;
        double speed;
        std::int32_t period;
    };
    // Frequency: 100,000,000 / device value, a device value of 0 the longest period.
    for (const Case c : {Case{4, 100.0, 100000}, Case{4, 300.0, 33333}, Case{4, 0.0, 8388607},
                         Case{5, 250.0, 2500}, Case{11, 250.0, 2500}}) {
        pin->Method = c.method;
        std::int32_t period = -1;
        EXPECT_TRUE(SpeedToPeriod(pin.get(), c.speed, period)) << c.method;
        EXPECT_EQ(period, c.period) << c.method << " " << c.speed;
    }
    pin->Method = 4;
    // 100,000,000 / 33333 is slightly more than 3000. The device value is a whole number, so the
    // speed comes back as exactly 300.
    EXPECT_TRUE(PeriodToSpeed(pin.get(), 33333, speed));
    EXPECT_DOUBLE_EQ(speed, 300.0);
    // A period of 0 gives speed 0 instead of a division by zero.
    EXPECT_TRUE(PeriodToSpeed(pin.get(), 0, speed));
    EXPECT_DOUBLE_EQ(speed, 0.0);
    pin->Method = 10;
    std::int32_t period = -1;
    EXPECT_FALSE(SpeedToPeriod(pin.get(), 100.0, period)) << "a count has no period";
    // An input without timer parameters stores 0.
    pin->InputType = 0;
    // The method is still 10, which was refused just above, so the missing timer parameters are
    // decided before the method.
    EXPECT_TRUE(SpeedToPeriod(pin.get(), 100.0, period));
    EXPECT_EQ(period, 0);
    // Equal device values leave no interval to interpolate in.
    pin->InputType = 12;
    Calibration().SetDeviceValue(1, 0);
    EXPECT_FALSE(DeviceToSpeed(pin.get(), 0, speed));
}

// Adds access to the form's widgets. They are looked up by object name and dereferenced unchecked,
// so renaming one in the form crashes these tests rather than failing them.
class SpeedLevelsFormTest : public SpeedPinFixture {
protected:
    // Shows the form without running a modal loop, so the test goes on at once and reads the
    // outcome from result() and isVisible(). The form works on the current pin and must be
    // destroyed before MakePin is called again.
    std::unique_ptr<TFormKVRCalibSpeedLevels> Open()
    {
        auto form = std::make_unique<TFormKVRCalibSpeedLevels>(nullptr, pin.get());
        form->show();
        return form;
    }

    static TClipStringGrid& Grid(TFormKVRCalibSpeedLevels& form)
    {
        return *form.findChild<TClipStringGrid*>("StringGridTable");
    }
    static QComboBox& Types(TFormKVRCalibSpeedLevels& form) { return *form.findChild<QComboBox*>("ComboBoxType"); }
    static QLineEdit& Threshold(TFormKVRCalibSpeedLevels& form)
    {
        return *form.findChild<QLineEdit*>("EditHallVoltageThreshold");
    }
    static void Click(TFormKVRCalibSpeedLevels& form, const char* name)
    {
        form.findChild<TStdButton*>(name)->click();
    }
    static void SelectType(TFormKVRCalibSpeedLevels& form, const QString& text)
    {
        // The text must match an entry: findText returns -1 otherwise, which would clear the
        // selection.
        Types(form).setCurrentIndex(Types(form).findText(text));
    }
    // Row 0 holds the headings, so entries start at row 1. The texts are put in as they are; the
    // form checks them later.
    static void SetRow(TFormKVRCalibSpeedLevels& form, int row, const QString& speed, const QString& level)
    {
        Grid(form).SetCell(0, row, speed);
        Grid(form).SetCell(1, row, level);
    }
};

TEST_F(SpeedLevelsFormTest, HallThresholdIsCheckedAgainstTheInputTypeAndSnapped)
{
    struct Case {
        int inputType;
        const char* typed;
        std::int16_t code; // -1: refused
        const char* shown;
    };
    // The form refuses what the conversion would clamp: 6.826 V is just over the limit of type 12,
    // and -2 V lies below that of type 26. Both end values themselves are accepted.
    const Case cases[] = {{12, "2.73", 400, "2.730"}, {12, "0", 0, "0.000"},   {12, "6.825", 1000, "6.825"},
                          {12, "6.826", -1, ""},      {26, "-1.33", 0, "-1.330"}, {26, "4.68", 255, "4.680"},
                          {26, "-2", -1, ""},         {26, "abc", -1, ""}};
    for (const Case& c : cases) {
        MakePin(c.inputType);
        auto form = Open();
        EXPECT_EQ(Types(*form).currentText(), "Hall Effect");
        Threshold(*form).setText(c.typed);
        kvrtest::ScriptedPrompts prompts;
        // Only a refused entry raises a message, so only then is an answer prepared.
        if (c.code < 0)
            prompts.Then(IDOK);
        Click(*form, "ButtonOK");
        if (c.code < 0) {
            EXPECT_TRUE(form->isVisible()) << c.typed;
            EXPECT_TRUE(prompts.Last().Text.startsWith(QString("'%1' is not a valid entry for Hall Voltage Threshold.\n")
                                                           .arg(c.typed)))
                << prompts.Last().Text.toStdString();
            EXPECT_EQ(prompts.Last().Caption, "Speed sensor calibration");
            form->reject();
            continue;
        }
        EXPECT_EQ(form->result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(Calibration().GetHallThreshold(), c.code) << c.typed;
        // After OK the field shows the stored value with three decimals, so 2.73 becomes 2.730.
        EXPECT_EQ(Threshold(*form).text(), c.shown);
    }
    MakePin(26);
    auto form = Open();
    Threshold(*form).setText("-2");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Click(*form, "ButtonOK");
    // The loop compares only the start of the message; the limits in its second line are checked
    // here.
    EXPECT_EQ(prompts.Last().Text, "'-2' is not a valid entry for Hall Voltage Threshold.\n"
                                   "Please enter a value between -1.330 V and 4.680 V.");
    form->reject();
}

TEST_F(SpeedLevelsFormTest, MagneticOkStoresTheRowsSortedWithoutBlanks)
{
    SpeedCalibration& calibration = MakePin();
    calibration.SetIsMagnetic(true);
    calibration.SetHallThreshold(123);
    // A period of 50000 is device value 100,000,000 / 50000 = 2000, or speed 200. Code 400 is 2.73
    // V. The form must show both in row 1.
    calibration.SetTriggerLevelSpeed(0, 50000);
    calibration.SetTriggerLevelThreshold(0, 400);
    calibration.SetTriggerLevelCount(1);
    // Taken before the form opens, so every change the form makes shows up in the comparison.
    const CalibrationPtr before = Copy();
    auto form = Open();
    EXPECT_EQ(Types(*form).currentText(), "Magnetic");
    EXPECT_EQ(Grid(*form).Cells(0, 0), AnsiToUnicode(DisplayUnits::GetBaseUnits(4).GetAbbreviation()));
    EXPECT_EQ(Grid(*form).Cells(1, 0), "V");
    EXPECT_EQ(Grid(*form).Cells(0, 1), "200");
    EXPECT_EQ(Grid(*form).Cells(1, 1), "2.730");
    EXPECT_FALSE(Threshold(*form).isEnabled());
    // Overwrites the row loaded from the calibration. Row 2 stays blank and the speeds are out of
    // order, so OK has to both close the gap and sort.
    SetRow(*form, 1, "300", "2.0");
    SetRow(*form, 3, "100", "1");
    SetRow(*form, 4, "200", "1.5");
    kvrtest::ScriptedPrompts prompts;
    Click(*form, "ButtonOK");
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.Asked().empty());

    // Only the levels change: 1.003 V is code 147 at 100 km/h (period 1,000,000 / 10).
    const CalibrationPtr expected = CalibrationPtr(before->Clone(pin.get()));
    auto& speed = *InterfaceOf<ISpeedCalibration>(expected.get());
    // At 0.006825 V a code, 1 V is 146.5, 1.5 V is 219.8 and 2 V is 293.04, rounded to 147, 220
    // and 293. The order is that of the speeds 100, 200 and 300, each code staying with its own
    // speed.
    const std::int16_t codes[] = {147, 220, 293};
    const std::int32_t periods[] = {100000, 50000, 33333};
    for (int i = 0; i < 3; ++i) {
        speed.SetTriggerLevelThreshold(i, codes[i]);
        speed.SetTriggerLevelSpeed(i, periods[i]);
    }
    speed.SetTriggerLevelCount(3);
    // Equality with the edited clone shows that nothing but the levels has changed.
    EXPECT_TRUE(Calibration().IsEqual(expected.get()));
    EXPECT_EQ(Calibration().GetTriggerLevelCount(), 3);
    EXPECT_EQ(Calibration().GetTriggerLevelThreshold(1), 220);
    // The Hall threshold is disabled for the magnetic type, and OK leaves its stored value alone.
    EXPECT_EQ(Calibration().GetHallThreshold(), 123);
    EXPECT_EQ(Grid(*form).Cells(0, 1), "100");
    // The grid is filled again from the stored codes: 147 * 0.006825 is 1.003, not the 1 that was
    // typed.
    EXPECT_EQ(Grid(*form).Cells(1, 1), "1.003");
    EXPECT_TRUE(Grid(*form).Cells(0, 4).isEmpty()) << "blank rows last";
}

TEST_F(SpeedLevelsFormTest, HallOkChangesOnlyTheFlagAndTheThreshold)
{
    SpeedCalibration& calibration = MakePin();
    calibration.SetIsMagnetic(true);
    calibration.SetTriggerLevelSpeed(0, 50000);
    calibration.SetTriggerLevelThreshold(0, 500);
    calibration.SetTriggerLevelCount(1);
    const CalibrationPtr before = Copy();
    auto form = Open();
    SelectType(*form, "Hall Effect");
    EXPECT_FALSE(form->findChild<QGroupBox*>("GroupBoxCalTable")->isEnabled());
    Threshold(*form).setText("2.73");
    Click(*form, "ButtonOK");
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // The snapshot itself is turned into the expected result. Its trigger level stays, so the
    // comparison fails if Hall OK drops the levels.
    auto& expected = *InterfaceOf<ISpeedCalibration>(before.get());
    expected.SetIsMagnetic(false);
    expected.SetHallThreshold(400);
    EXPECT_TRUE(Calibration().IsEqual(before.get()));
}

TEST_F(SpeedLevelsFormTest, SwitchingTypesKeepsTheTableAndTheThreshold)
{
    SpeedCalibration& calibration = MakePin();
    calibration.SetHallThreshold(400);
    auto form = Open();
    EXPECT_EQ(Threshold(*form).text(), "2.730");
    SelectType(*form, "Magnetic");
    EXPECT_TRUE(Threshold(*form).text().isEmpty());
    SetRow(*form, 1, "100", "1.5");
    // An invalid text on purpose: switching types must neither check the cells nor lose them.
    SetRow(*form, 2, "250", "abc");
    SelectType(*form, "Hall Effect");
    EXPECT_TRUE(Grid(*form).Cells(0, 1).isEmpty()) << "the table is emptied";
    EXPECT_EQ(Threshold(*form).text(), "2.730");
    Threshold(*form).setText("3.5");
    SelectType(*form, "Magnetic");
    EXPECT_EQ(Grid(*form).Cells(0, 1), "100");
    EXPECT_EQ(Grid(*form).Cells(1, 1), "1.5");
    EXPECT_EQ(Grid(*form).Cells(1, 2), "abc");
    SelectType(*form, "Hall Effect");
    // Only the decimals are filled up. Snapping 3.5 V to code 513 would show 3.501, so the nearest
    // code is not applied until OK.
    EXPECT_EQ(Threshold(*form).text(), "3.500");
    form->reject();
}

TEST_F(SpeedLevelsFormTest, BadCellsAreNamedByRowAndBlockTheOk)
{
    MakePin();
    Calibration().SetIsMagnetic(true);
    const CalibrationPtr before = Copy();
    auto form = Open();
    // 7 V is above the 6.825 V limit of type 12, while row 2 is valid. The message must name row
    // 1.
    SetRow(*form, 1, "100", "7");
    SetRow(*form, 2, "200", "1");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Click(*form, "ButtonOK");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(prompts.Last().Text.startsWith("'7' is not a valid entry for Row 1.")) << prompts.Last().Text.toStdString();
    EXPECT_TRUE(prompts.Last().Text.contains("6.825 V"));
    EXPECT_EQ(prompts.Last().Caption, "Speed sensor calibration");
    // Blank rows do not count, so only row 2 is left, one point short of the two required.
    SetRow(*form, 1, "", "");
    // The first answer has been used up, so the second message needs its own.
    prompts.Then(IDOK);
    Click(*form, "ButtonOK");
    EXPECT_EQ(prompts.Last().Text, "The table must contain at least two points.");
    EXPECT_TRUE(form->isVisible());
    // Row 2 was valid at both attempts, yet nothing of it may be stored when OK is refused.
    EXPECT_TRUE(Calibration().IsEqual(before.get()));
    form->reject();
}

TEST_F(SpeedLevelsFormTest, CancelEscapeAndLeavingTowardCancelChangeNothing)
{
    MakePin();
    Calibration().SetIsMagnetic(true);
    const CalibrationPtr before = Copy();
    {
        // The block destroys this form before the next one opens on the same pin.
        auto form = Open();
        SetRow(*form, 1, "100", "2");
        Click(*form, "ButtonCancel");
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    {
        auto form = Open();
        form->activateWindow();
        TClipStringGrid& grid = Grid(*form);
        // The table is checked when the focus leaves it, and Qt moves the focus only within the
        // active window. Without this wait and the one for the grid's focus, the checks below
        // would depend on timing.
        ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == form.get(); }));
        grid.setFocus();
        grid.setCurrentCell(1, 1);
        ASSERT_TRUE(kvrtest::WaitFor([&] { return grid.hasFocus(); }));
        SetRow(*form, 1, "100", "abc");
        // No message: leaving toward Cancel does not check the table.
        kvrtest::ScriptedPrompts prompts;
        form->findChild<TStdButton*>("ButtonCancel")->setFocus();
        EXPECT_TRUE(prompts.Asked().empty());
        // Leaving toward OK does.
        grid.setFocus();
        prompts.Then(IDOK);
        form->findChild<TStdButton*>("ButtonOK")->setFocus();
        // Exactly one message, although the invalid cell has been left twice by now: only the move
        // toward OK may ask.
        EXPECT_EQ(prompts.Asked().size(), 1u);
        grid.setFocus();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent to the grid, which has the focus, so the key has to get from there to the form and
        // close it.
        QApplication::sendEvent(&grid, &escape);
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_TRUE(Calibration().IsEqual(before.get()));
}

TEST_F(SpeedLevelsFormTest, ASpeedThatDoesNotConvertIsShownAndStoredAsZero)
{
    // Without table rows no speed converts.
    MakePin().SetRowCount(0);
    Calibration().SetIsMagnetic(true);
    auto form = Open();
    SetRow(*form, 1, "150", "1");
    SetRow(*form, 2, "300", "2");
    // No answer is prepared, because a speed that cannot be converted is no input error: OK must
    // accept the rows.
    Click(*form, "ButtonOK");
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Grid(*form).Cells(0, 1), "0");
    EXPECT_EQ(Grid(*form).Cells(0, 2), "0");
    // Both rows end up with speed 0, and neither is dropped as a duplicate.
    ASSERT_EQ(Calibration().GetTriggerLevelCount(), 2);
    EXPECT_EQ(Calibration().GetTriggerLevelSpeed(0), 0);
    EXPECT_EQ(Calibration().GetTriggerLevelSpeed(1), 0);
    // The volts do not depend on the table, so 2 V still becomes code 293.
    EXPECT_EQ(Calibration().GetTriggerLevelThreshold(1), 293);
}

TEST_F(SpeedLevelsFormTest, AHallOnlyCalibrationListsOneType)
{
    // A two-state channel offers only Hall Effect.
    MakePin(12, 19);
    // The form starts with the table disabled, as there is no magnetic type to switch to.
    auto form = Open();
    ASSERT_EQ(Types(*form).count(), 1);
    EXPECT_EQ(Types(*form).itemText(0), "Hall Effect");
    EXPECT_FALSE(form->findChild<QGroupBox*>("GroupBoxCalTable")->isEnabled());
    EXPECT_FALSE(Grid(*form).isEnabled());
    EXPECT_TRUE(Threshold(*form).isEnabled());
    form->reject();
}

TEST_F(SpeedLevelsFormTest, PlacementAndSplitterAreKept)
{
    MakePin();
    Calibration().SetIsMagnetic(true);
    QRect placed;
    {
        auto form = Open();
        form->setGeometry(120, 90, 600, 470);
        form->Table->SetLeftPanelWidth(180);
        placed = form->geometry();
        EXPECT_EQ(form->Table->GetLeftPanelWidth(), 180);
        // The inner block closes and destroys the form, so its placement must be in the registry
        // before the key is read below.
        form->reject();
    }
    TRegistry reg;
    OpenAppUserKey(reg);
    ASSERT_TRUE(reg.OpenKeyReadOnly("Speed Levels Form"));
    EXPECT_EQ(reg.ReadInteger("SplitterPosition"), 180);
    reg.CloseKey();
    auto form = Open();
    // Only the size is compared; the position of the reopened form is left unchecked.
    EXPECT_EQ(form->geometry().size(), placed.size());
    EXPECT_EQ(form->Table->GetLeftPanelWidth(), 180);
    SetRow(*form, 1, "100", "1.5");
    SetRow(*form, 2, "400", "3");
    // The cells were filled by code, so the graph is brought up to date by hand before the picture
    // is taken.
    form->Table->UpdateGraph();
    EXPECT_TRUE(form->grab().save(kvrtest::ArtefactPath("speed_levels_form.png")));
    form->reject();
}

} // namespace
