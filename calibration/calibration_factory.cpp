/*
 * Chooses and builds the default calibration of an input pin, and registers a prototype of each
 * class it can choose. ChooseFor looks at the input type first and at the channel's entry second,
 * and returns a new object with a flag setting. CreateDefaultForPin applies that setting and hands
 * the object to the pin. A class added to ChooseFor needs a prototype in the constructor as well,
 * or it cannot be created by its name.
 */
#include "calibration/calibration_factory.h"

#include "calibration/analog_table_calibrations.h"
#include "calibration/calibration_base.h"
#include "calibration/levels_calibrations.h"
#include "calibration/measurement_methods.h"
#include "calibration/rot_wheel_calibrations.h"
#include "calibration/speed_calibrations.h"
#include "calibration/table_style_calibration.h"
#include "channels/dictionary/channel_list_entry.h"
#include "device/device_pin.h"

namespace {

// The channel word that marks a wheel-speed channel, and the lambda channel
// word under which an air fuel ratio channel stays editable.
constexpr std::int16_t kWheelSpeedWord = 1;
constexpr std::int16_t kEditableLambdaWord = 3;

enum class Flags { EditableAndLoadable, EditableOnly, NotEditable };

// A null Calibration means that the pin has no default; Set then has no effect.
struct Choice {
    ICalibration* Calibration = nullptr;
    Flags Set = Flags::EditableAndLoadable;
};

template <class C>
Choice Make(IInputPin* pin, Flags flags = Flags::EditableAndLoadable)
{
    return {new C(pin), flags};
}

// The input types whose calibrations are wrapped in CSpeedImplCalibration.
bool IsSpeedCapable(int type)
{
    return type == 5 || type == 12 || type == 13 || type == 15 || type == 26 || type == 30;
}

bool IsOtherDigital(int type)
{
    return type == 6 || type == 14 || type == 25 || type == 29;
}

// The order of the tests matters: types that need no channel are settled before the
// missing-channel checks, and the last return takes whatever is left. The caller receives a new
// object that no pin holds yet.
Choice ChooseFor(IInputPin* pin)
{
    // Zeroed first, so that the fields read below are defined even when the pin has no channel. A
    // zero there proves nothing about the channel, hence the checks of found.
    CHANNEL_LIST_ENTRY entry {};
    const bool found = pin->GetChannelEntry(&entry);
    const std::int16_t dataType = entry.DataType;
    const std::int16_t word46 = entry.Spare1;
    const int type = pin->GetInputType();
    // The cast folds both ends of the range into one test: -1 becomes 4294967295 and is caught
    // along with 35 and above.
    if (static_cast<unsigned>(type) > 34)
        return Make<CBasicCalibration>(pin);
    if (type == 3) {
        // Only a known air fuel ratio channel can be fixed. With word46 at 1 it is not editable,
        // with 3 it is; a pin without a channel also stays editable.
        const bool fixed = found && dataType == caldata::kAirFuelRatio && word46 != kEditableLambdaWord;
        return Make<CBasicCalibration>(pin, fixed ? Flags::NotEditable : Flags::EditableAndLoadable);
    }
    if (type == 4 || type == 24)
        return Make<CDigBoolCalibration>(pin, Flags::EditableOnly);
    if (IsSpeedCapable(type)) {
        if (!found)
            return {};
        // The wheel word comes before the data type, so a marked channel gets the wheel
        // calibration whatever its data type is.
        if (word46 == kWheelSpeedWord)
            return Make<CSpeedImplCalibration<CDigWheelCalibration>>(pin);
        if (dataType == caldata::kRotationalSpeed)
            return Make<CSpeedImplCalibration<CDigRotSpeedCalibration>>(pin);
        if (dataType == caldata::kOffOn)
            return Make<CSpeedImplCalibration<CDigBoolCalibration>>(pin);
        return Make<CSpeedImplCalibration<CBasicRotWheelStyleCalibration>>(pin);
    }
    // The same decisions in the same order as above, but without the speed wrapper; the two blocks
    // should be kept in step.
    if (IsOtherDigital(type)) {
        if (!found)
            return {};
        if (word46 == kWheelSpeedWord)
            return Make<CDigWheelCalibration>(pin);
        if (dataType == caldata::kRotationalSpeed)
            return Make<CDigRotSpeedCalibration>(pin);
        if (dataType == caldata::kOffOn)
            return Make<CDigBoolCalibration>(pin);
        return Make<CBasicRotWheelStyleCalibration>(pin);
    }
    if (!found)
        return {};
    if (dataType == caldata::kAnglePercentage)
        return Make<CAvAnglePercentCalibration>(pin);
    if (dataType == caldata::kOffOn)
        return Make<CAvBoolCalibration>(pin);
    if (dataType == caldata::kAcceleration)
        return Make<CAvLinearAccCalibration>(pin);
    return Make<CBasicCalTableStyleCalibration>(pin);
}

} // namespace

// The prototypes are made without a pin. Each wrapped speed class is a class of its own and needs
// its own entry beside the plain one.
CCalibrationFactory::CCalibrationFactory()
{
    Register(new CAvAnglePercentCalibration());
    Register(new CAvBoolCalibration());
    Register(new CAvLinearAccCalibration());
    Register(new CBasicCalTableStyleCalibration());
    Register(new CBasicCalibration());
    Register(new CDigBoolCalibration());
    Register(new CSpeedImplCalibration<CDigWheelCalibration>());
    Register(new CSpeedImplCalibration<CDigRotSpeedCalibration>());
    Register(new CSpeedImplCalibration<CDigBoolCalibration>());
    Register(new CSpeedImplCalibration<CBasicRotWheelStyleCalibration>());
    Register(new CDigWheelCalibration());
    Register(new CDigRotSpeedCalibration());
    Register(new CBasicRotWheelStyleCalibration());
}

bool CCalibrationFactory::CreateDefaultForPin(IInputPin* pin)
{
    if (!pin)
        return false;
    const Choice choice = ChooseFor(pin);
    if (ICalibration* calibration = choice.Calibration) {
        switch (choice.Set) {
        case Flags::EditableAndLoadable:
            calibration->SetEditable(true);
            calibration->SetFileLoadable(true);
            break;
        // This case and the next leave the file-loadable flag as the new object came with it.
        case Flags::EditableOnly:
            calibration->SetEditable(true);
            break;
        case Flags::NotEditable:
            calibration->SetEditable(false);
            break;
        }
    }
    // Runs for a null choice too; returning earlier would leave the pin with its old calibration.
    pin->SetCalibration(choice.Calibration);
    return choice.Calibration != nullptr;
}
