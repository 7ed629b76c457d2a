#pragma once

#include "device/calibration.h"
#include "device/prototype_factory.h"

#include <string>

// Where every calibration comes from: by class name for archives, and the
// default calibration of an input pin by its input type and channel.
class CCalibrationFactory : public CPrototypeFactory<CCalibrationFactory, std::string, ICalibration> {
public:
    // Makes the pin's default calibration and gives it to the pin, which
    // destroys the one it held; false, leaving the pin without one, when
    // there is no default (an analog or digital input without channel).
    bool CreateDefaultForPin(IInputPin* pin);

private:
    friend class CSingleton<CCalibrationFactory>;
    CCalibrationFactory();
};
