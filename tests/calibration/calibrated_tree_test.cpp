/*
 * Builds a logger with one slave device, puts calibrations of thirteen classes on the slave's
 * input pins, and sends the whole tree through an in-memory archive. The loaded tree is compared
 * with the original by IsEqual, by the calibration classes found on its pins and by saving it
 * again, which must give the same bytes. The calibration model is installed and the persistent
 * registry cleared before the devices are built.
 */
#include "calibration_test_support.h"

#include "calibration/calibration_factory.h"
#include "calibration/calibration_model.h"
#include "device/calibration_interfaces.h"
#include "device/device_pointer_archive.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "foundation/live_objects.h"
#include "foundation/string_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Devices are released through their own Destroy and not with delete, so a unique_ptr to one needs
// this deleter.
struct DestroyDevice {
    void operator()(IQuarnDevice* device) const
    {
        if (device)
            device->Destroy();
    }
};
using DevicePtr = std::unique_ptr<IQuarnDevice, DestroyDevice>;

std::string SaveTree(IQuarnDevice* root)
{
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    CGexnetArchiveSaver saver(stream, root);
    // EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(saver.Save());
    return stream.str();
}

// Input pins of the device, each given a calibration of the classes in turn
// (the speed classes on speed pins) until every class has one.
std::vector<std::string> CalibrateEveryPin(IQuarnDevice& device)
{
    const std::vector<std::string> plain = {
        "CAvAnglePercentCalibration", "CAvBoolCalibration", "CAvLinearAccCalibration",
        "CBasicCalTableStyleCalibration", "CBasicCalibration", "CDigBoolCalibration", "CDigWheelCalibration",
        "CDigRotSpeedCalibration", "CBasicRotWheelStyleCalibration"};
    // Nine plain names and these four make the thirteen that the test asks for.
    const std::vector<std::string> speed = {
        "CSpeedImplCalibration<CDigWheelCalibration>", "CSpeedImplCalibration<CDigRotSpeedCalibration>",
        "CSpeedImplCalibration<CDigBoolCalibration>", "CSpeedImplCalibration<CBasicRotWheelStyleCalibration>"};
    std::vector<IInputPin*> pins;
    InterfaceOf<IPinsManager>(&device)->GetInputPins(pins);
    std::vector<std::string> given;
    std::size_t nextPlain = 0;
    std::size_t nextSpeed = 0;
    // Each calibrated pin gets an id of its own, from 300 up. The id is advanced as it is used, so
    // the data below takes the next number: the pin on 300 gets 301 * 10 = 3010 as a table value.
    std::int16_t channel = 300;
    for (IInputPin* pin : pins) {
        const bool isSpeed = pin->IsSpeed();
        // A pin is passed over when the list for its kind is used up. The loop goes on, because a
        // later pin may be of the other kind and still have a class waiting.
        if ((isSpeed && nextSpeed == speed.size()) || (!isSpeed && nextPlain == plain.size()))
            continue;
        const std::string& name = isSpeed ? speed[nextSpeed++] : plain[nextPlain++];
        pin->SetChannelId(channel++);
        ICalibration* calibration = CCalibrationFactory::Instance()->CreateByName(name, NewGuidString());
        calibration->SetInputPin(pin);
        // Cut to twelve characters, so the four speed classes all get the name "CSpeedImplCa";
        // they are told apart by class and id.
        calibration->SetName(name.substr(0, 12));
        // Data is set through whichever interfaces the calibration offers. These checks do not
        // exclude each other: one object may pass several of them.
        if (auto* table = InterfaceOf<ICalTableStyleCalibration>(calibration)) {
            table->SetRowCount(2);
            table->SetDeviceValue(1, channel * 10);
        }
        if (auto* levels = InterfaceOf<ILevelsStyleCalibration>(calibration))
            levels->SetActiveLevel(channel);
        if (auto* trigger = InterfaceOf<ISpeedCalibration>(calibration)) {
            trigger->SetIsMagnetic(true);
            trigger->SetTriggerLevelCount(2);
            trigger->SetTriggerLevelSpeed(1, channel);
        }
        pin->SetCalibration(calibration);
        given.push_back(name);
    }
    return given;
}

TEST(CalibratedTree, AConfigurationWhosePinsCarryCalibrationsOpens)
{
    InstallCalibrationModel();
    PersistentRegistry().Clear();
    auto* factory = CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    DevicePtr root(factory->CreateMainDevice(nullptr));
    ASSERT_NE(root, nullptr);
    // An RQV3 below the logger: it has speed pins and plenty of others.
    IQuarnDevice* display = factory->CreateSlaveDevice(3, root.get());
    ASSERT_NE(display, nullptr);
    InterfaceOf<ISlaveDevicesMgr>(root.get())->AddSlave(display);
    const std::vector<std::string> given = CalibrateEveryPin(*display);
    // Without this check a device with too few pins would leave some classes untested while the
    // rest still passed.
    ASSERT_EQ(given.size(), 13u) << "the logger has room for every class";
    const std::string first = SaveTree(root.get());

    std::stringstream in(first, std::ios::in | std::ios::binary);
    CGexnetArchiveLoader loader(in);
    IQuarnDevice* loaded = loader.GetRoot();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(root.get()));
    const std::vector<IQuarnDevice*>& slaves = InterfaceOf<ISlaveDevicesMgr>(loaded)->GetSlaves();
    ASSERT_EQ(slaves.size(), 1u);
    std::vector<IInputPin*> pins;
    InterfaceOf<IPinsManager>(slaves[0])->GetInputPins(pins);
    std::vector<std::string> found;
    for (IInputPin* pin : pins) {
        if (ICalibration* calibration = pin->GetCalibration()) {
            // The link must hold in both directions after loading: the pin has the calibration and
            // the calibration points back at that same pin.
            EXPECT_EQ(calibration->GetInputPin(), pin);
            found.push_back(calibration->GetClassName());
        }
    }
    // Sorting makes this a comparison of which classes came back, and how often, whatever the
    // order in which the pins were filled.
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = given;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(SaveTree(loaded), first);
}

} // namespace
