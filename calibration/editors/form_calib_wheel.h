#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TStdButton;

// "Wheel Speed Calibration": the rotational speed window with the wheel's
// rolling circumference and its length unit added; the timeout goes to the
// calibration with the other values. The window reaches its pin only
// through the operations below.
class TFormCalibWheel : public TSetupDialog {
    Q_OBJECT
public:
    explicit TFormCalibWheel(QWidget* owner);
    ~TFormCalibWheel() override;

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
    QLabel* LabelCircumference;
    QLineEdit* EditCircumference;
    QLabel* LabelUnits;
    QComboBox* ComboBoxUnits;
    QCheckBox* CheckBoxEnableCustom;
    TStdButton* ButtonChangeCustom;
    TStdButton* ButtonLoad;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    // The units the circumference is shown and typed in.
    DisplayUnits CircumferenceUnits;

    void FormShow() override;
    void ButtonOkClick();
    void EditCircumferenceExit();
    void ComboBoxUnitsChange();
    void CheckBoxEnableCustomClick();
    void ButtonChangeCustomClick();
    void CheckBoxTimeoutClick();
    void ButtonLoadClick();

protected:
    virtual std::string GetCalibrationTitle() = 0;
    virtual DisplayUnits GetCircumferenceUnits() = 0;
    virtual bool IsCustomCalibration() = 0;
    virtual bool IsCalibrated() = 0;
    virtual std::int16_t GetSampleTeeth() = 0;
    virtual std::int16_t GetPulsesPerRev() = 0;
    virtual std::int16_t GetCircumference() = 0;
    virtual std::int16_t GetTimeoutOverride() = 0;
    virtual bool LoadTableFile() = 0;
    virtual void SetCircumferenceUnits(std::int16_t unitId) = 0;
    // Raises EConvertError when the calibration refuses the values.
    virtual void StoreValues(int teeth, int pulses, std::int16_t circumference) = 0;
    virtual void SetSampleTeeth(int teeth) = 0;
    virtual void SetTimeoutOverride(int hundredths) = 0;
    virtual bool EditCustomCalibration() = 0;

private:
    void LoadValues();
    void LoadPulsesAndCircumference();
    void UpdateEnabled();
    bool Store();
    bool Shown = false;
};
