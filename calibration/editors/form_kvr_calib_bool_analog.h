#pragma once

#include "calibration/editors/form_calib_bool_analog.h"

class IAvBoolCalibration;
class IInputPin;

// The analog on/off window on one input pin of the logger and its
// calibration. A pin that was "Off" gets its first usable method here and a
// fresh calibration.
class TFormKVRCalibBoolAnalog : public TFormCalibBoolAnalog {
    Q_OBJECT
public:
    // The pin is not owned and outlives the window.
    TFormKVRCalibBoolAnalog(IInputPin* pin, QWidget* owner);
    ~TFormKVRCalibBoolAnalog() override;

protected:
    std::string GetCalibrationTitle() override;
    std::string GetInactiveLevelName() override;
    std::string GetActiveLevelName() override;
    DisplayUnits GetInputUnits() override;
    bool IsCalibrated() override;
    double GetInactiveValue() override;
    double GetActiveValue() override;
    double GetRangeHigh() override;
    double GetRangeLow() override;
    double GetDefaultInactiveValue() override { return 2.0; }
    double GetDefaultActiveValue() override { return 3.0; }
    double SnapInputValue(double value) override;
    bool StoreValues(double inactive, double active) override;

    IInputPin* Pin;
    IAvBoolCalibration* Calibration = nullptr;
};
