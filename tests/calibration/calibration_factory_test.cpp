/*
 * Checks the factory's prototypes, creation by name and the default chosen for a pin, then writes
 * one pin per class to an archive and reads them back. The list of class names drives both the key
 * test and the archive test, so a class added to the factory fails the count until it is listed
 * here, and is then covered by the round trip as well. The archive works with global state, the
 * persistent registry and the current archive, which is reset between saving and loading.
 */
#include "calibration_test_support.h"

#include "calibration/calibration_factory.h"
#include "calibration/calibration_model.h"
#include "calibration/levels_calibrations.h"
#include "calibration/rot_wheel_calibrations.h"
#include "calibration/speed_calibrations.h"
#include "calibration/table_style_calibration.h"
#include "device/calibration_interfaces.h"
#include "foundation/live_objects.h"
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "foundation/string_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace caltest;

namespace {

// The names are looked up as exact strings, so the template forms are written without spaces. The
// order matters too: the position in this list is the number from which the tree below derives its
// test data.
const std::vector<std::string> kClassNames = {
    "CAvAnglePercentCalibration",
    "CAvBoolCalibration",
    "CAvLinearAccCalibration",
    "CBasicCalTableStyleCalibration",
    "CBasicCalibration",
    "CDigBoolCalibration",
    "CSpeedImplCalibration<CDigWheelCalibration>",
    "CSpeedImplCalibration<CDigRotSpeedCalibration>",
    "CSpeedImplCalibration<CDigBoolCalibration>",
    "CSpeedImplCalibration<CBasicRotWheelStyleCalibration>",
    "CDigWheelCalibration",
    "CDigRotSpeedCalibration",
    "CBasicRotWheelStyleCalibration",
};

CCalibrationFactory& Factory()
{
    return *CCalibrationFactory::Instance();
}

TEST(CalibrationFactory, KeysAreTheClassNames)
{
    // An equal count together with a hit for each listed name shows that the factory holds these
    // classes and no others.
    EXPECT_EQ(Factory().PrototypeCount(), kClassNames.size());
    for (const std::string& name : kClassNames) {
        ICalibration* prototype = Factory().Find(name);
        ASSERT_NE(prototype, nullptr) << name;
        EXPECT_EQ(prototype->GetClassName(), name);
        EXPECT_EQ(prototype->GetInputPin(), nullptr);
    }
    EXPECT_EQ(Factory().Find("CBasicCalTableStyleCalibration")->GetDescription(), "Calibrated");
}

TEST(CalibrationFactory, CreateByNameKeepsTheId)
{
    const std::string id = "{0D6A52E1-6F0A-4D51-A2B5-1D0A5A7D6C11}";
    CalibrationPtr made(Factory().CreateByName("CSpeedImplCalibration<CDigBoolCalibration>", id));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), id);
    // The speed class wrapped around a levels class offers both interfaces on one object.
    EXPECT_NE(InterfaceOf<ISpeedCalibration>(made.get()), nullptr);
    EXPECT_NE(InterfaceOf<ILevelsStyleCalibration>(made.get()), nullptr);
    // Two base class names, a name with an inner space and one with a trailing space. Lookup does
    // not trim or normalise, and an unknown name gives null rather than an exception.
    for (const char* name : {"CCalibrationBase", "CSpeedImplCalibration <CDigBoolCalibration>",
                             "CBasicCalibration ", "CSpeedStyleCalibrationBase"})
        EXPECT_EQ(Factory().CreateByName(name, "{x}"), nullptr) << name;
}

// One row: the pin's input type, the channel it is on, and the calibration expected as its
// default. The data type and word46 reach the pin only when found is true; otherwise it gets no
// channel.
struct DefaultCase {
    int inputType;
    bool found;
    std::int16_t dataType;
    std::int16_t word46;
    const char* className; // null: none
    bool editable;
    bool loadable;
};

TEST(CalibrationFactory, DefaultForPin)
{
    // Several rows differ in one value to show what decides. Input 13 with data type 9 gives the
    // rotation speed class at word46 0 and the wheel class at 1. Input 3 with data type 20 gives
    // the same class twice, but it can be edited only in the row with word46 3. Without a channel,
    // input 4 still gets a default while 14 gets none.
    const DefaultCase cases[] = {
        {40, false, 0, 0, "CBasicCalibration", true, true},
        {3, true, 20, 0, "CBasicCalibration", false, true},
        {3, true, 20, 3, "CBasicCalibration", true, true},
        {3, false, 0, 0, "CBasicCalibration", true, true},
        {4, false, 0, 0, "CDigBoolCalibration", true, true},
        {13, true, 9, 0, "CSpeedImplCalibration<CDigRotSpeedCalibration>", true, true},
        {13, true, 9, 1, "CSpeedImplCalibration<CDigWheelCalibration>", true, true},
        {26, true, 19, 0, "CSpeedImplCalibration<CDigBoolCalibration>", true, true},
        {30, true, 16, 0, "CSpeedImplCalibration<CBasicRotWheelStyleCalibration>", true, true},
        {14, true, 9, 0, "CDigRotSpeedCalibration", true, true},
        {14, true, 9, 1, "CDigWheelCalibration", true, true},
        {6, true, 19, 0, "CDigBoolCalibration", true, true},
        {25, true, 16, 0, "CBasicRotWheelStyleCalibration", true, true},
        {14, false, 0, 0, nullptr, false, false},
        {0, true, 7, 0, "CAvAnglePercentCalibration", true, true},
        {1, true, 19, 0, "CAvBoolCalibration", true, true},
        {2, true, 5, 0, "CAvLinearAccCalibration", true, true},
        {7, true, 1, 1, "CBasicCalTableStyleCalibration", true, true},
        {0, false, 0, 0, nullptr, false, false},
    };
    for (const DefaultCase& c : cases) {
        CCalPin pin(c.inputType);
        if (c.found)
            pin.WithChannel(c.dataType, 0, 0, c.word46);
        // The pin starts with a calibration, so the rows without a default show that the old one
        // is removed and not merely left alone.
        pin.SetCalibration(new CBasicCalibration(&pin));
        const bool made = Factory().CreateDefaultForPin(&pin);
        // Names the failing row by its inputs, for example "13/9/1".
        const std::string what = std::to_string(c.inputType) + "/" + std::to_string(c.dataType) + "/"
                               + std::to_string(c.word46);
        ICalibration* calibration = pin.GetCalibration();
        if (!c.className) {
            EXPECT_FALSE(made) << what;
            EXPECT_EQ(calibration, nullptr) << what << ": the old calibration is gone";
            // The checks below use the calibration, which is null for these rows.
            continue;
        }
        EXPECT_TRUE(made) << what;
        ASSERT_NE(calibration, nullptr) << what;
        EXPECT_EQ(calibration->GetClassName(), c.className) << what;
        // The cast turns the pin's address into that of its IInputPin base, the type GetInputPin
        // is compared in.
        EXPECT_EQ(calibration->GetInputPin(), static_cast<IInputPin*>(&pin)) << what;
        EXPECT_EQ(calibration->IsEditable(), c.editable) << what;
        EXPECT_EQ(calibration->IsFileLoadable(), c.loadable) << what;
    }
}

TEST(CalibrationModel, InstalledHooksServeTheDeviceModel)
{
    InstallCalibrationModel();
    CCalPin pin(14);
    pin.WithChannel(9);
    // Goes through the device model's own function, and further down its persistence trait,
    // instead of the factory. Both must reach the calibration classes through the installed hooks.
    // The result matches the 14/9/0 row of the table above.
    EXPECT_TRUE(CreateDefaultCalibrationForPin(pin));
    ASSERT_NE(pin.GetCalibration(), nullptr);
    EXPECT_EQ(pin.GetCalibration()->GetClassName(), "CDigRotSpeedCalibration");
    CalibrationPtr made(qrn::CPersistenceTraits<ICalibration>::CreateByName("CBasicCalibration", "{id-1}"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), "{id-1}");
}

// One fake pin per calibration class, each calibration bound to its pin and
// carrying data of its own.
std::vector<std::unique_ptr<devicetest::CFakeInputPin>> EveryClassTree()
{
    std::vector<std::unique_ptr<devicetest::CFakeInputPin>> pins;
    // Also used as the pin's number and as the source of its data, so neighbouring pins do not
    // hold the same values.
    int n = 0;
    for (const std::string& name : kClassNames) {
        auto pin = std::make_unique<devicetest::CFakeInputPin>(nullptr, static_cast<std::uint16_t>(n));
        ICalibration* calibration = Factory().CreateByName(name, NewGuidString());
        calibration->SetInputPin(pin.get());
        calibration->SetName("cal " + std::to_string(n));
        calibration->SetCustom(n % 2 == 0);
        if (auto* table = InterfaceOf<ICalTableStyleCalibration>(calibration)) {
            // Row counts stay between 0 and 4: the table class at position 3 gets three rows. The
            // value set next is at row 20, so data beyond the rows in use is present too.
            table->SetRowCount(static_cast<std::int16_t>(n % 5));
            table->SetDeviceValue(20, n * 7);
        }
        if (auto* levels = InterfaceOf<ILevelsStyleCalibration>(calibration))
            levels->SetActiveLevel(n);
        if (auto* wheel = InterfaceOf<IRotWheelStyleCalibration>(calibration))
            wheel->SetPulsesPerRev(static_cast<std::int16_t>(n + 1));
        if (auto* speed = InterfaceOf<ISpeedCalibration>(calibration)) {
            speed->SetIsMagnetic(true);
            // Negative values go through the archive here: the CSpeedImplCalibration entries are
            // at positions 6 to 9 and get -6 to -9.
            speed->SetTriggerLevelSpeed(7, -n);
        }
        pin->SetCalibration(calibration);
        pins.push_back(std::move(pin));
        ++n;
    }
    return pins;
}

// The registry is emptied before writing so that both saves start from the same state, and again
// afterwards so that nothing recorded here reaches the next archive. CurrentArchive is reset
// because the archive is a local that ends with this function.
std::string SaveTree(const std::vector<IDevicePin*>& pins)
{
    std::ostringstream stream(std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(&stream, nullptr);
    PersistentRegistry().Clear();
    for (IDevicePin* pin : pins)
        SavePointer<IDevicePin>(&archive, pin);
    PersistentRegistry().Clear();
    CurrentArchive = nullptr;
    return stream.str();
}

TEST(CalibrationFactory, TreeWithEveryClassSavesLoadsAndSavesTheSameBytes)
{
    // The factories and the calibration model have to be in place before loading, which creates
    // pins and calibrations anew.
    devicetest::InstallFakeFactories();
    InstallCalibrationModel();
    // Owns the pins for the whole test; sourcePins holds plain pointers into it.
    auto source = EveryClassTree();
    std::vector<IDevicePin*> sourcePins;
    for (auto& pin : source)
        sourcePins.push_back(pin.get());
    const std::string bytes = SaveTree(sourcePins);

    std::istringstream in(bytes, std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(nullptr, &in);
    std::vector<std::unique_ptr<IDevicePin, void (*)(IDevicePin*)>> loaded;
    // The stream holds no count, so as many pointers are read as were written, in the same order.
    // That lets loaded[i] be compared with source[i] and kClassNames[i]. Loaded pins are owned
    // here and released through Destroy.
    for (std::size_t i = 0; i < source.size(); ++i)
        loaded.emplace_back(LoadOwnedPointer<IDevicePin>(&archive), [](IDevicePin* pin) { pin->Destroy(); });
    PersistentRegistry().Clear();
    CurrentArchive = nullptr;
    std::vector<IDevicePin*> loadedPins;
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        auto* pin = InterfaceOf<IInputPin>(loaded[i].get());
        ASSERT_NE(pin, nullptr);
        ASSERT_NE(pin->GetCalibration(), nullptr);
        EXPECT_EQ(pin->GetCalibration()->GetInputPin(), pin) << kClassNames[i];
        EXPECT_TRUE(pin->GetCalibration()->IsEqual(source[i]->GetCalibration())) << kClassNames[i];
        loadedPins.push_back(loaded[i].get());
    }
    // Equal bytes catch differences in the saved data that IsEqual might not look at.
    EXPECT_EQ(SaveTree(loadedPins), bytes);
}

} // namespace
