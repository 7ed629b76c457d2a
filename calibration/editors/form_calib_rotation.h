#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TStdButton;

// "Rotational Speed Calibration": the pulses per revolution of a speed
// input, the teeth sampled for one measurement and an optional timeout, or a
// custom table instead. The window reaches its pin only through the
// operations below.
class TFormCalibRotation : public TSetupDialog {
    Q_OBJECT
public:
    explicit TFormCalibRotation(QWidget* owner);
    ~TFormCalibRotation() override;

    QGroupBox* GroupBoxSensor;
    QLabel* LabelSampleTeeth;
    QLineEdit* EditSampleTeeth;
    QSpinBox* UpDownSampleTeeth;
    QLabel* LabelTimeout;
    QLineEdit* EditTimeout;
    QLabel* LabelTimeoutUnits;
    QCheckBox* CheckBoxTimeout;
    QGroupBox* GroupBoxCalibration;
    QLabel* LabelPulsesPerRev;
    QLineEdit* EditPulsesPerRev;
    QSpinBox* UpDownPulsesPerRev;
    QCheckBox* CheckBoxEnableCustom;
    TStdButton* ButtonChangeCustom;
    TStdButton* ButtonLoad;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void FormShow() override;
    void ButtonOkClick();
    void CheckBoxEnableCustomClick();
    void ButtonChangeCustomClick();
    void CheckBoxTimeoutClick();
    void ButtonLoadClick();

    // Seconds with two decimals; a raw value counts hundredths.
    static const DisplayUnits& TimeoutUnits();

protected:
    virtual std::string GetCalibrationTitle() = 0;
    virtual bool IsSpeedInput() = 0;
    virtual bool IsCustomCalibration() = 0;
    virtual bool IsCalibrated() = 0;
    virtual std::int16_t GetSampleTeeth() = 0;
    virtual std::int16_t GetPulsesPerRev() = 0;
    virtual std::int16_t GetTimeoutOverride() = 0;
    virtual bool LoadTableFile() = 0;
    virtual void StoreTeethAndPulses(int teeth, int pulses) = 0;
    virtual void SetSampleTeeth(int teeth) = 0;
    virtual void SetTimeoutOverride(int hundredths) = 0;
    virtual bool EditCustomCalibration() = 0;

private:
    void LoadValues();
    void LoadPulses();
    void UpdateEnabled();
    bool Store();
    bool Shown = false;
};
