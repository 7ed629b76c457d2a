#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"

#include <cstdint>
#include <string>

class CDashComms;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TStdButton;
struct CheckCalResult;

// "Linear Acceleration Calibration": the input value at zero and its change
// per channel unit, with the pin's method, or a custom table instead. The
// window reaches its pin only through the operations below.
class TFormCalibLinearAcc : public TSetupDialog {
    Q_OBJECT
public:
    explicit TFormCalibLinearAcc(QWidget* owner);
    ~TFormCalibLinearAcc() override;

    QGroupBox* GroupBoxDimensions;
    QLabel* LabelScaleFactor;
    QLineEdit* EditScaleFactor;
    QLabel* LabelScaleUnits;
    QLabel* LabelZeroValue;
    QLineEdit* EditZeroValue;
    QLabel* LabelZeroUnits;
    QLabel* LabelMethod;
    QComboBox* ComboBoxMethod;
    TStdButton* ButtonZero;
    QGroupBox* GroupBoxCustom;
    QCheckBox* CheckBoxEnableCustom;
    TStdButton* ButtonChangeCustom;
    TStdButton* ButtonLoad;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonCheck;
    TStdButton* ButtonHelp;

    void FormShow() override;
    // The fields left for anything but Cancel; false when refused.
    bool EditZeroValueExit();
    bool EditScaleFactorExit();
    void ButtonOkClick();
    void ButtonZeroClick();
    void ButtonCheckClick();
    void CheckBoxEnableCustomClick();
    void ButtonChangeCustomClick();
    void ButtonLoadClick();

    // One round of the check window over its connection.
    void MeasureCheckValue(CDashComms* comms, CheckCalResult* result);
    // The code of the selected method; 0 when none is.
    std::uint16_t SelectedMethod() const;

protected:
    virtual std::string GetPinName() = 0;
    virtual std::string GetPinNumber() = 0;
    virtual std::string GetCalibrationTitle() = 0;
    virtual void FillMethodList(QComboBox* combo) = 0;
    virtual std::uint16_t GetDefaultMethod() = 0;
    virtual std::uint16_t GetMeasurementMethod() = 0;
    virtual DisplayUnits GetInputUnits() = 0;
    virtual DisplayUnits GetChannelUnits() = 0;
    virtual bool IsCustomCalibration() = 0;
    virtual bool IsCalibrated() = 0;
    virtual double GetZeroValue() = 0;
    virtual double GetScaleFactor() = 0;
    virtual double GetInputMin() = 0;
    virtual double GetInputMax() = 0;
    virtual double GetDefaultZeroValue() = 0;
    virtual double GetDefaultScaleFactor() = 0;
    virtual bool LoadTableFile() = 0;
    virtual void ApplyValues() {}
    virtual double SnapInputValue(double value) { return value; }
    virtual bool StoreValues(std::uint16_t method, double zero, double scale) = 0;
    virtual bool EditCustomCalibration() = 0;
    virtual bool ReadDeviceValue(std::uint16_t, double&) { return false; }
    // comms is the check window's open connection.
    virtual bool ReadDeviceValueOver(CDashComms*, std::uint16_t, double&) { return false; }

    double ZeroValue = 0.0;
    double ScaleFactor = 0.0;
    std::string ZeroText;
    std::string ScaleText;
    bool ValuesLoaded = false;
    bool Initialising = true;

private:
    void UpdateEnabled();
    void LoadValues();
    bool ValidateZero();
    bool ValidateScale();
};
