#pragma once

#include "calibration/editors/form_calib_angle_percent.h"

class IAvAnglePercentCalibration;
class IInputPin;

// The angle/percent window on one input pin of the logger and its
// calibration. A pin that was "Off" is measured ratiometrically from here on.
class TFormKVRCalibAnglePercent : public TFormCalibAnglePercent {
    Q_OBJECT
public:
    // The pin is not owned and outlives the window.
    TFormKVRCalibAnglePercent(IInputPin* pin, QWidget* owner);
    ~TFormKVRCalibAnglePercent() override;

protected:
    std::string GetPinName() override;
    std::string GetPinNumber() override;
    std::string GetCalibrationTitle() override;
    DisplayUnits GetInputUnits() override;
    DisplayUnits GetChannelUnits() override;
    bool IsCustomCalibration() override;
    bool IsCalibrated() override;
    double GetClosedValue() override;
    double GetOpenValue() override;
    double GetRangeLow() override;
    double GetRangeHigh() override;
    double GetDefaultClosedValue() override { return GetRangeLow(); }
    double GetDefaultOpenValue() override { return GetRangeHigh(); }
    double SnapInputValue(double value) override;
    bool LoadTableFile() override;
    void ApplyValues() override;
    bool StoreValues(double closed, double open) override;
    bool EditCustomCalibration() override;
    bool ReadDeviceValue(double& value) override;
    bool ReadDeviceValueOver(CDashComms* comms, double& value) override;

    IInputPin* Pin;
    IAvAnglePercentCalibration* Calibration = nullptr;

private:
    double DeviceValue(std::int32_t device);
};
