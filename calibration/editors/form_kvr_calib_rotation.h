#pragma once

#include "calibration/editors/form_calib_rotation.h"

class IInputPin;
class IRotWheelStyleCalibration;

// The rotational speed window on one input pin of the logger and its
// calibration; the pin keeps the timeout in milliseconds.
class TFormKVRCalibRotation : public TFormCalibRotation {
    Q_OBJECT
public:
    // The pin is not owned and outlives the window.
    TFormKVRCalibRotation(IInputPin* pin, QWidget* owner);
    ~TFormKVRCalibRotation() override;

protected:
    std::string GetCalibrationTitle() override;
    bool IsSpeedInput() override;
    bool IsCustomCalibration() override;
    bool IsCalibrated() override;
    std::int16_t GetSampleTeeth() override;
    std::int16_t GetPulsesPerRev() override;
    std::int16_t GetTimeoutOverride() override;
    bool LoadTableFile() override;
    void StoreTeethAndPulses(int teeth, int pulses) override;
    void SetSampleTeeth(int teeth) override;
    void SetTimeoutOverride(int hundredths) override;
    bool EditCustomCalibration() override;

    IInputPin* Pin;
    IRotWheelStyleCalibration* Calibration = nullptr;
};
