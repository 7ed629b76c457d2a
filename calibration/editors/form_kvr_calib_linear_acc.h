#pragma once

#include "calibration/editors/form_calib_linear_acc.h"

class IAvLinearAccCalibration;
class IInputPin;

// The linear accelerometer window on one input pin of the logger and its
// calibration. An analog pin that was "Off" is measured ratiometrically from
// here on, with a fresh calibration.
class TFormKVRCalibLinearAcc : public TFormCalibLinearAcc {
    Q_OBJECT
public:
    // The pin is not owned and outlives the window.
    TFormKVRCalibLinearAcc(IInputPin* pin, QWidget* owner);
    ~TFormKVRCalibLinearAcc() override;

protected:
    std::string GetPinName() override;
    std::string GetPinNumber() override;
    std::string GetCalibrationTitle() override;
    void FillMethodList(QComboBox* combo) override;
    std::uint16_t GetDefaultMethod() override { return 2; }
    std::uint16_t GetMeasurementMethod() override;
    DisplayUnits GetInputUnits() override;
    DisplayUnits GetChannelUnits() override;
    bool IsCustomCalibration() override;
    bool IsCalibrated() override;
    double GetZeroValue() override;
    double GetScaleFactor() override;
    double GetInputMin() override;
    double GetInputMax() override;
    double GetDefaultZeroValue() override { return 2.5; }
    double GetDefaultScaleFactor() override { return 2.0; }
    bool LoadTableFile() override;
    void ApplyValues() override;
    double SnapInputValue(double value) override;
    // Stores nothing and answers false unless both values convert.
    bool StoreValues(std::uint16_t method, double zero, double scale) override;
    bool EditCustomCalibration() override;
    bool ReadDeviceValue(std::uint16_t method, double& value) override;
    bool ReadDeviceValueOver(CDashComms* comms, std::uint16_t method, double& value) override;

    IInputPin* Pin;
    IAvLinearAccCalibration* Calibration = nullptr;
};
