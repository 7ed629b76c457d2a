#pragma once

#include "calibration/editors/form_calib_wheel.h"

#include <cstdint>

class IDigWheelCalibration;
class IInputPin;

// The wheel speed window on one input pin of the logger and its wheel
// calibration. The timeout is edited on a copy and reaches the pin only when
// the calibration stores the values.
class TFormKVRCalibWheel : public TFormCalibWheel {
    Q_OBJECT
public:
    // The pin is not owned and outlives the window.
    TFormKVRCalibWheel(IInputPin* pin, QWidget* owner);
    ~TFormKVRCalibWheel() override;

protected:
    std::string GetCalibrationTitle() override;
    DisplayUnits GetCircumferenceUnits() override;
    bool IsCustomCalibration() override;
    bool IsCalibrated() override;
    std::int16_t GetSampleTeeth() override;
    std::int16_t GetPulsesPerRev() override;
    std::int16_t GetCircumference() override;
    std::int16_t GetTimeoutOverride() override;
    bool LoadTableFile() override;
    void SetCircumferenceUnits(std::int16_t unitId) override;
    void StoreValues(int teeth, int pulses, std::int16_t circumference) override;
    void SetSampleTeeth(int teeth) override;
    void SetTimeoutOverride(int hundredths) override;
    bool EditCustomCalibration() override;

    IInputPin* Pin;
    IDigWheelCalibration* Calibration = nullptr;
    // Milliseconds, 0 for the default.
    std::int32_t TimeoutCopy = 0;
};
