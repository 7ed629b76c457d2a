#include "device/auxiliary_mode.h"
#include "device/calibration.h"
#include "device/device_pin.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_factory.h"
#include "device/quarn_device.h"

#include "foundation/missing_wiring.h"

namespace {

CalibrationMaker g_calibrationMaker = nullptr;
AuxiliaryModeMaker g_auxiliaryModeMaker = nullptr;

} // namespace

IQuarnDevice* qrn::CPersistenceTraits<IQuarnDevice>::CreateByName(const std::string& className, const std::string& id)
{
    return CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateByName(className, id);
}

IDevicePin* qrn::CPersistenceTraits<IDevicePin>::CreateByName(const std::string& className, const std::string& id)
{
    return CSingleton<CPinsFactory>::Instance()->CreateByName(className, id);
}

void SetCalibrationMaker(CalibrationMaker maker)
{
    g_calibrationMaker = maker;
}

ICalibration* qrn::CPersistenceTraits<ICalibration>::CreateByName(const std::string& className, const std::string& id)
{
    if (!g_calibrationMaker)
        throw EMissingWiring("SetCalibrationMaker");
    return g_calibrationMaker(className, id);
}

void SetAuxiliaryModeMaker(AuxiliaryModeMaker maker)
{
    g_auxiliaryModeMaker = maker;
}

IAuxiliaryMode* qrn::CPersistenceTraits<IAuxiliaryMode>::CreateByName(const std::string& className,
                                                                      const std::string& id)
{
    if (!g_auxiliaryModeMaker)
        throw EMissingWiring("SetAuxiliaryModeMaker");
    return g_auxiliaryModeMaker(className, id);
}
