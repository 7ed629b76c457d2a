/*
 * Connects the device model's hooks to the calibration factory through two small adapter
 * functions, and to the pin check directly. The adapters fetch the factory on each call, so
 * installing the hooks does not touch it.
 */
#include "calibration/calibration_model.h"

#include "calibration/calibration_factory.h"
#include "calibration/pin_helpers.h"
#include "device/calibration_interfaces.h"
#include "device/pin_calibration_check.h"

namespace {

ICalibration* MakeByName(const std::string& className, const std::string& id)
{
    return CCalibrationFactory::Instance()->CreateByName(className, id);
}

bool MakeDefault(IInputPin& pin)
{
    return CCalibrationFactory::Instance()->CreateDefaultForPin(&pin);
}

} // namespace

void InstallCalibrationModel()
{
    SetCalibrationMaker(&MakeByName);
    SetDefaultCalibrationMaker(&MakeDefault);
    SetPinCalibratedCheck(&CheckPinCalibrated);
}
