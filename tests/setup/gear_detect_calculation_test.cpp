/*
 * Checks the window that works out the speed per 1000 RPM of each gear and the way its results
 * reach the grid of the gear detection window. The wheel circumference comes either from typed
 * text, remembered in the registry, or from the wheel calibration of the pin that produces the
 * speed channel. Diff and gear ratios come from a fake vehicle. The calculation window is modal,
 * so a test queues its turns before pressing Calculate. Other tests build the window directly,
 * with or without a pin, to check its refusals.
 */
#include "setup/calculations/form_gear_detect_calculation.h"

#include "app/controls/clip_string_grid.h"
#include "calibration/calibration_factory.h"
#include "calibration/calibration_windows.h"
#include "calibration/measurement_methods.h"
#include "calibration/rot_wheel_calibrations.h"
#include "calibration/speed_calibrations.h"
#include "config/tree/calc_sections.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"
#include "device/pins_manager.h"
#include "device/speed_pin.h"
#include "foundation/grid_helpers.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "setup/calculations/form_gear_detection.h"
#include "tests/connections/dialog_turns.h"
#include "tests/setup/calculations_test_support.h"
#include "tests/setup/event_details_fakes.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using calctest::Typed;
using conntest::DialogTurns;
using Calculation = TFormGearDetectCalculation;

// Builds the speed source channel. The argument ends up in Spare1: the typed circumference tests
// leave it at 0, and the fixture with a speed pin passes 1.
CHANNEL_LIST_ENTRY SpeedChannel(std::int16_t word46)
{
    CHANNEL_LIST_ENTRY entry = Typed(120, "Speed", 4, 0);
    entry.Units = 2; // km/h
    entry.Spare1 = word46;
    return entry;
}

// A ratio is a pair of numbers. A second number of 0 means the first is in thousandths, so 3727
// reads 3.727; otherwise both are shown. A first number of 0 means no ratio and gives an empty
// text, whatever the second is.
TEST(GearRatioText, RatiosAndThousandths)
{
    EXPECT_EQ(Calculation::FormatRatio(41, 11), QStringLiteral("41 : 11"));
    EXPECT_EQ(Calculation::FormatRatio(3727, 0), QStringLiteral("3.727"));
    EXPECT_EQ(Calculation::FormatRatio(65535, 1), QStringLiteral("65535 : 1"));
    EXPECT_EQ(Calculation::FormatRatio(0, 7), QString());
}

// Prepares a gear detection section and a kart with a diff of 4.000 and two gears, 2.500 and 41 :
// 11. The other gears have no ratio, so their cells have to stay blank.
class GearRatioCalculation : public ::testing::Test {
protected:
    explicit GearRatioCalculation(std::int16_t word46 = 0)
        : m_world({Typed(124, "Gear", 22), SpeedChannel(word46), Typed(1, "Engine RPM", 9)})
    {
        m_world.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetGearDetectionSettings(written, block);
            auto& section = *reinterpret_cast<GEAR_DETECTION*>(block);
            section = GEAR_DETECTION {};
            section.GearOutput.ID = 124;
            section.Method = 1;
            section.SourceChannel.ID = 120;
            section.RpmChannel.ID = 1;
            // Marks all gear values as unset, since zero is a result the window can show as 0.0.
            std::fill(std::begin(section.GearValues), std::end(section.GearValues), GEAR_DETECTION::kEmpty);
            m_details.SetKartDiff({4000, 0});
            m_details.SetKartGear(0, {2500, 0});
            m_details.SetKartGear(1, {41, 11});
            // Removes settings left in the registry by an earlier run; otherwise the first window
            // could open with an old circumference.
            Forget();
        });
    }
    // The registry outlives the test, so the values saved by OK are deleted again here.
    ~GearRatioCalculation() override { Forget(); }
    static void Forget()
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.DeleteValue(QString::fromLatin1(Calculation::kUnitsValue));
        reg.DeleteValue(QString::fromLatin1(Calculation::kCircumferenceValue));
    }
    // Stores a unit and text as an earlier window would have. Call it before the window is built,
    // since the tests expect the values there on opening.
    static void Remember(int unit, const QString& text)
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteInteger(QString::fromLatin1(Calculation::kUnitsValue), unit);
        reg.WriteString(QString::fromLatin1(Calculation::kCircumferenceValue), text);
    }
    std::unique_ptr<TFormGearDetection> Open()
    {
        auto form = std::make_unique<TFormGearDetection>(&m_world.Document, nullptr);
        form->show();
        return form;
    }
    // The column is the gear number and row 1 holds the values.
    static QString Cell(const TFormGearDetection& form, int gear) { return form.StringGridSource->Cells(gear, 1); }
    // Selects a unit by its item data and then calls the change handler directly, so the
    // conversion runs on the new index. A failed ASSERT leaves this helper only, not the calling
    // test.
    static void ChooseUnit(Calculation& window, int unit)
    {
        const int index = window.ComboBoxUnits->findData(unit);
        ASSERT_GE(index, 0);
        window.ComboBoxUnits->setCurrentIndex(index);
        window.ComboBoxUnitsChange();
    }

    calctest::CalculationsDocument m_world;
    calctest::FakeDetails m_details;
};

TEST_F(GearRatioCalculation, ATypedCircumferenceGivesTheSpeedPer1000RpmOfEachGear)
{
    // Unit 2 is the metre, so the wheel covers 2 m per turn.
    Remember(2, QStringLiteral("2.000"));
    auto form = Open();
    ASSERT_TRUE(form->SourceValid());
    // An old value in a gear the kart does not have; the calculation has to clear it, which the
    // loop over gears 3 to 10 checks.
    form->StringGridSource->SetCell(9, 1, QStringLiteral("99.9"));
    {
        DialogTurns turns;
        // Runs while the click on Calculate below is still waiting for the modal window, and
        // returns the result that closes this turn.
        turns.ThenA<Calculation>([](Calculation& window) {
            window.show();
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Settings for Speed / 1000 RPM Gear Detection"));
            EXPECT_EQ(window.HelpContext, 1016);
            EXPECT_EQ(window.EditCircumference->text(), QStringLiteral("2.000"));
            EXPECT_EQ(window.ComboBoxUnits->currentData().toInt(), 2);
            // No pin feeds the speed channel here, so there is no wheel calibration to change.
            EXPECT_FALSE(window.ButtonChangeWheelCal->isVisibleTo(&window));
            EXPECT_EQ(window.ComboBoxVehicles->currentText(), QStringLiteral("Kart"));
            EXPECT_EQ(window.EditDiffRatio->text(), QStringLiteral("4.000"));
            EXPECT_EQ(GetGridCell(*window.StringGridGearRatios, 1, 1), QStringLiteral("2.500"));
            EXPECT_EQ(GetGridCell(*window.StringGridGearRatios, 2, 1), QStringLiteral("41 : 11"));
            EXPECT_EQ(GetGridCell(*window.StringGridGearRatios, 10, 0), QStringLiteral("10"));
            window.adjustSize();
            EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath(QStringLiteral("gear-ratio-calculation.png"))));
            window.ButtonOk->click();
            return window.result();
        });
        form->ButtonCalculate->click();
    }
    // 1000 turns a minute of a 2 m wheel are 120 km/h; the ratio of 4 x 2.5 = 10 leaves 12.0.
    EXPECT_EQ(Cell(*form, 1), QStringLiteral("12.0")) << "2 m x 60 / (4 x 2.5)";
    // 4 x 41 / 11 is about 14.909, and 120 divided by that is about 8.049, cut to one decimal.
    EXPECT_EQ(Cell(*form, 2), QStringLiteral("8.0")) << "120 / (4 x 41 / 11), truncated";
    for (int gear = 3; gear <= 10; ++gear)
        EXPECT_TRUE(Cell(*form, gear).isEmpty()) << gear;

    // The circumference settings come back in the next window.
    TRegistry reg;
    OpenAppUserKey(reg);
    EXPECT_EQ(reg.ReadInteger(QString::fromLatin1(Calculation::kUnitsValue)), 2);
    EXPECT_EQ(reg.ReadString(QString::fromLatin1(Calculation::kCircumferenceValue)), QStringLiteral("2.000"));
    // Built without a pin, so it falls back on the typed settings that the first window saved.
    Calculation again(nullptr, nullptr);
    EXPECT_EQ(again.EditCircumference->text(), QStringLiteral("2.000"));
    EXPECT_EQ(again.CircumferenceUnits().GetUnits(), 2);
    EXPECT_DOUBLE_EQ(again.GetTypedCircumference(), 2.0);
    form->ButtonCancel->click();
}

TEST_F(GearRatioCalculation, AnEmptyCircumferenceGivesZeroAndCancelWritesNothing)
{
    Remember(0, QString());
    auto form = Open();
    {
        DialogTurns turns;
        // The turns are used up in order: the first press of Calculate is cancelled, the second
        // accepted.
        turns.ThenA<Calculation>([](Calculation& window) {
            window.ButtonCancel->click();
            return window.result();
        });
        turns.ThenA<Calculation>([](Calculation& window) {
            EXPECT_EQ(window.GetTypedCircumference(), 0.0);
            window.ButtonOk->click();
            return window.result();
        });
        form->ButtonCalculate->click();
        EXPECT_TRUE(Cell(*form, 1).isEmpty()) << "Cancel";
        form->ButtonCalculate->click();
    }
    // Gears with a ratio get 0.0 from the empty circumference, while those without one stay blank.
    EXPECT_EQ(Cell(*form, 1), QStringLiteral("0.0"));
    EXPECT_EQ(Cell(*form, 2), QStringLiteral("0.0"));
    EXPECT_TRUE(Cell(*form, 3).isEmpty());
    form->ButtonCancel->click();
}

// Changing the unit converts the text, so 1850 mm becomes 1.850 m. Text that is not a number
// cannot be converted and is cleared.
TEST_F(GearRatioCalculation, AUnitChangeKeepsTheLength)
{
    Remember(0, QStringLiteral("1850"));
    Calculation window(nullptr, nullptr);
    window.show();
    EXPECT_EQ(window.LabelWheelUnits->text(), QStringLiteral("mm"));
    ChooseUnit(window, 2);
    EXPECT_EQ(window.EditCircumference->text(), QStringLiteral("1.850"));
    EXPECT_EQ(window.LabelWheelUnits->text(), QStringLiteral("m"));
    window.EditCircumference->setText(QStringLiteral("wide"));
    ChooseUnit(window, 0);
    EXPECT_TRUE(window.EditCircumference->text().isEmpty());
    window.reject();
}

// OK needs a diff ratio and at least one gear ratio, and a refusal leaves no vehicle chosen. The
// circumference is checked as well, where 0 is refused but an empty text is accepted.
TEST_F(GearRatioCalculation, TheVehicleMustHaveADiffAndGearRatios)
{
    struct Case {
        std::pair<std::uint16_t, std::uint16_t> diff;
        std::pair<std::uint16_t, std::uint16_t> gear;
        const char* text;
    };
    // The second case has a gear of 0 : 3, which still counts as not entered because its first
    // number is 0.
    const Case cases[] = {
        {{0, 0}, {2500, 0}, "There is no diff ratio entered for the current vehicle.\nYou should enter a diff ratio "
                            "for this vehicle before calculating the gear detection ratios."},
        {{4, 1}, {0, 3}, "There are no gear ratios entered for the current vehicle.\nYou should enter the gear "
                         "ratios for this vehicle before calculating the gear detection ratios."},
    };
    for (const Case& c : cases) {
        m_details.SetKartDiff(c.diff);
        m_details.SetKartGear(0, c.gear);
        // Clears the 41 : 11 set by the fixture, which would otherwise count as an entered gear.
        m_details.SetKartGear(1, {0, 0});
        Calculation window(nullptr, nullptr);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        window.ButtonOk->click();
        EXPECT_EQ(prompts.Last().Text, QString::fromUtf8(c.text));
        EXPECT_NE(window.result(), QDialog::Accepted);
        EXPECT_EQ(window.GetChosenVehicle(), nullptr);
    }
    m_details.SetKartDiff({4, 1});
    m_details.SetKartGear(0, {3, 1});
    Calculation window(nullptr, nullptr);
    window.EditCircumference->setText(QStringLiteral("0"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    window.ButtonOk->click();
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("Rolling Wheel Circumference")));
    // No answer is queued for this second press, so it has to pass without a message.
    window.EditCircumference->clear();
    window.ButtonOk->click();
    EXPECT_EQ(window.result(), QDialog::Accepted) << "an empty circumference passes";
    EXPECT_EQ(window.GetChosenVehicle(), m_details.Kart);
}

// A speed input of the logger's own hardware type 12.
class SpeedInput : public CSpeedPin {
public:
    SpeedInput(IQuarnDevice* device, std::uint16_t index) : CSpeedPin(device, index) {}
    // IDevicePin is a virtual base, so the most derived class has to initialise it itself, even
    // when copying.
    SpeedInput(const SpeedInput& other) : IDevicePin(), CSpeedPin(other) {}
    // Returns a new pin attached to the given device. Copying it as a SpeedInput keeps the input
    // type at 12 in the copy, which the wheel window test depends on.
    IDevicePin* Clone(IQuarnDevice* device) const override
    {
        auto* pin = new SpeedInput(*this);
        pin->SetDevice(device);
        return pin;
    }
    int GetInputType() const override { return 12; }
};

// The speed channel comes from a speed pin with a wheel calibration.
class GearRatioFromAWheel : public GearRatioCalculation {
protected:
    GearRatioFromAWheel() : GearRatioCalculation(1)
    {
        IQuarnDevice* root = m_world.Document.GetRootDevice();
        auto* pin = new SpeedInput(root, 0);
        // The pin is handed to the root device's manager; the fixture keeps a plain pointer to it
        // for the tests.
        InterfaceOf<IPinsManager>(root)->AddPin(pin);
        pin->SetChannelId(120);
        Pin = pin;
    }
    // Asks the pin for its current calibration on each call, because tests replace it and OK in
    // the wheel window changes it.
    IDigWheelCalibration* Wheel() { return InterfaceOf<IDigWheelCalibration>(Pin->GetCalibration()); }

    IInputPin* Pin = nullptr;
};

TEST_F(GearRatioFromAWheel, TheWheelCalibrationGivesTheSpeed)
{
    ASSERT_TRUE(CCalibrationFactory::Instance()->CreateDefaultForPin(Pin));
    ASSERT_NE(Wheel(), nullptr) << "the wheel channel's calibration";
    Wheel()->SetCircumferenceUnit(0);
    // The circumference is in tenths of a millimetre: 19500 appears in the window as 1950.0 mm.
    ASSERT_TRUE(Wheel()->SetWheel(1, 4, 19500, 0, true));
    ASSERT_TRUE(IsPinCalibrated(Pin));
    double x0 = 0.0;
    double x1 = 0.0;
    DeviceToEngineeringValue(Pin, Wheel()->GetDeviceValue(0), x0);
    DeviceToEngineeringValue(Pin, Wheel()->GetDeviceValue(1), x1);
    // Works out the expected speed at 1000 RPM from the two points of the calibration: the channel
    // step divided by the device step, then scaled. The result depends on the calibration rather
    // than on any typed text.
    const double speed =
        4.0 * (Wheel()->GetChannelValue(1) - Wheel()->GetChannelValue(0)) / ((x1 - x0) * 10.0) * 1000.0 / 60.0;

    auto form = Open();
    {
        DialogTurns turns;
        turns.ThenA<Calculation>([](Calculation& window) {
            window.show();
            EXPECT_EQ(window.GroupBoxSpeedInput->title(), QStringLiteral("Speed Input Calibration (From Speed)"));
            EXPECT_EQ(window.EditCircumference->text(), QStringLiteral("1950.0"));
            EXPECT_EQ(window.LabelWheelUnits->text(), QStringLiteral("mm"));
            // The value belongs to the calibration, so it cannot be typed over; it is changed
            // through the button checked next.
            EXPECT_TRUE(window.EditCircumference->isReadOnly());
            EXPECT_TRUE(window.ButtonChangeWheelCal->isVisibleTo(&window));
            window.ButtonOk->click();
            return window.result();
        });
        form->ButtonCalculate->click();
    }
    // Divides by the diff of 4 and the first gear of 2.5, and keeps one decimal as an integer. The
    // cast truncates, so 11.79 would become 117 and read 11.7.
    const auto raw = static_cast<std::int16_t>(speed / (4.0 * 2.5) * 10.0);
    ASSERT_GT(raw, 0) << "the wheel, not the empty typed circumference";
    EXPECT_EQ(Cell(*form, 1), QString::number(raw / 10) + QStringLiteral(".") + QString::number(raw % 10));
    form->ButtonCancel->click();
}

// Goes through three unusable calibrations: a wheel table without a slope, a custom one, and one
// for rotational speed. The last is refused before the calculation window opens.
TEST_F(GearRatioFromAWheel, AnotherSpeedCalibrationIsRefusedAndAFlatTableIsNotValid)
{
    ASSERT_TRUE(CCalibrationFactory::Instance()->CreateDefaultForPin(Pin));
    ASSERT_TRUE(Wheel()->SetWheel(1, 4, 19500, 0, true));
    // Both points at one device value: no speed to divide by.
    Wheel()->SetDeviceValue(1, Wheel()->GetDeviceValue(0));
    Calculation window(nullptr, Pin);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    window.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The calibration assigned to the wheel speed channel is not valid.\n"
                                                  "You should correct the calibration before calculating the gear "
                                                  "detection ratios."));
    // The table is still flat, yet the message changes, so the custom check comes before the
    // validity check.
    Pin->GetCalibration()->SetCustom(true);
    prompts.Then(IDOK);
    window.ButtonOk->click();
    EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("A custom calibration is assigned")));

    // A rotational speed calibration on the speed pin.
    Pin->SetCalibration(new CSpeedImplCalibration<CDigRotSpeedCalibration>(Pin));
    InterfaceOf<IDigRotSpeedCalibration>(Pin->GetCalibration())->SetTeethAndPulses(1, 4);
    // Makes sure the pin counts as calibrated, so that the refusal below is due to the kind of
    // calibration.
    ASSERT_TRUE(IsPinCalibrated(Pin));
    auto form = Open();
    prompts.Then(IDOK);
    // No dialog turn is queued, as just a message is expected here.
    form->ButtonCalculate->click();
    EXPECT_TRUE(prompts.Last().Text.startsWith(
        QStringLiteral("The \"Speed\" channel does not have a Wheel Speed calibration assigned to it.\n")))
        << prompts.Last().Text.toStdString();
    form->ButtonCancel->click();
}

// Installs a wheel window that answers as told, changing the pin it gets.
class WheelWindow {
public:
    explicit WheelWindow(bool ok)
    {
        s_ok = ok;
        s_pins.clear();
        m_previous = SetCalibrationWindowLauncher(&Launch);
    }
    ~WheelWindow() { SetCalibrationWindowLauncher(m_previous); }
    static inline std::vector<IInputPin*> s_pins;

private:
    static bool Launch(CalibrationWindow window, IInputPin* pin, QWidget*)
    {
        EXPECT_EQ(window, CalibrationWindow::Wheel);
        s_pins.push_back(pin);
        // Changes the pin before either answer, so a cancelled window also leaves an edit that
        // must not reach the real pin.
        InterfaceOf<IDigWheelCalibration>(pin->GetCalibration())->SetWheel(1, 4, 18000, 0, true);
        return s_ok;
    }
    static inline bool s_ok = false;
    CalibrationWindowLauncher m_previous;
};

// The wheel window works on a clone of the pin, and its calibration is taken over only when the
// window is accepted.
TEST_F(GearRatioFromAWheel, TheWheelWindowEditsACopyTakenOverOnlyOnOk)
{
    ASSERT_TRUE(CCalibrationFactory::Instance()->CreateDefaultForPin(Pin));
    Wheel()->SetCircumferenceUnit(0);
    ASSERT_TRUE(Wheel()->SetWheel(1, 4, 19500, 0, true));
    Calculation window(nullptr, Pin);
    window.show();
    // Cancel comes first: the real pin must still hold 19500 then, before the accepted round
    // changes it to 18000.
    for (const bool ok : {false, true}) {
        WheelWindow wheel(ok);
        window.ButtonChangeWheelCal->click();
        ASSERT_EQ(WheelWindow::s_pins.size(), 1U);
        EXPECT_NE(WheelWindow::s_pins.front(), Pin) << "a copy";
        EXPECT_EQ(Wheel()->GetCircumference(), ok ? 18000 : 19500);
        EXPECT_EQ(window.EditCircumference->text(), ok ? QStringLiteral("1800.0") : QStringLiteral("1950.0"));
    }
    window.reject();
}

} // namespace
