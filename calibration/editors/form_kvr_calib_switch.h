#pragma once

#include "calibration/editors/form_calib_switch.h"

class IDigBoolCalibration;
class IInputPin;

// The switch window on one input pin of the logger and its calibration:
// polarity 0 is active low, 1 active high.
class TFormKVRCalibSwitch : public TFormCalibSwitch {
    Q_OBJECT
public:
    // The pin is not owned and outlives the window.
    TFormKVRCalibSwitch(IInputPin* pin, QWidget* owner);
    ~TFormKVRCalibSwitch() override;

protected:
    std::string GetCalibrationTitle() override;
    std::string GetPolarityText(int index) override;
    bool IsCalibrated() override;
    int GetPolarity() override;
    void SetPolarity(int index) override;

    IInputPin* Pin;
    IDigBoolCalibration* Calibration = nullptr;
};
