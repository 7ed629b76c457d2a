#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"

#include <string>

class CDashComms;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TStdButton;
struct CheckCalResult;

// "Angle Percent Calibration": the input values at 0 % and at 100 % of a
// position sensor, or a custom table instead. The window reaches its pin only
// through the operations below.
class TFormCalibAnglePercent : public TSetupDialog {
    Q_OBJECT
public:
    explicit TFormCalibAnglePercent(QWidget* owner);
    ~TFormCalibAnglePercent() override;

    QGroupBox* GroupBoxSettings;
    QLabel* LabelClosedValue;
    QLineEdit* EditClosedValue;
    QLabel* LabelClosedUnits;
    QLabel* LabelOpenValue;
    QLineEdit* EditOpenValue;
    QLabel* LabelOpenUnits;
    TStdButton* ButtonRealTimeClosed;
    TStdButton* ButtonRealTimeOpen;
    QGroupBox* GroupBoxCustom;
    QCheckBox* CheckBoxEnableCustom;
    TStdButton* ButtonChangeCustom;
    TStdButton* ButtonLoad;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonCheck;
    TStdButton* ButtonHelp;

    void FormShow() override;
    void ButtonOkClick();
    // A field left for anything but Cancel; false when it was refused.
    bool ValidateOnExit(QLineEdit* edit);
    void ButtonRealTimeClosedClick();
    void ButtonRealTimeOpenClick();
    void ButtonCheckClick();
    void CheckBoxEnableCustomClick();
    void ButtonChangeCustomClick();
    void ButtonLoadClick();

    // One round of the check window over its connection.
    void MeasureCheckValue(CDashComms* comms, CheckCalResult* result);

protected:
    virtual std::string GetPinName() = 0;
    virtual std::string GetPinNumber() = 0;
    virtual std::string GetCalibrationTitle() = 0;
    virtual DisplayUnits GetInputUnits() = 0;
    virtual DisplayUnits GetChannelUnits() = 0;
    virtual bool IsCustomCalibration() = 0;
    virtual bool IsCalibrated() = 0;
    virtual double GetClosedValue() = 0;
    virtual double GetOpenValue() = 0;
    virtual double GetRangeLow() = 0;
    virtual double GetRangeHigh() = 0;
    virtual double GetDefaultClosedValue() = 0;
    virtual double GetDefaultOpenValue() = 0;
    virtual double SnapInputValue(double value) { return value; }
    virtual bool LoadTableFile() = 0;
    virtual void ApplyValues() {}
    virtual bool StoreValues(double closed, double open) = 0;
    virtual bool EditCustomCalibration() = 0;
    virtual bool ReadDeviceValue(double&) { return false; }
    // comms is the check window's open connection.
    virtual bool ReadDeviceValueOver(CDashComms*, double&) { return false; }

    std::string ClosedText;
    std::string OpenText;
    double OpenValue = 0.0;
    double ClosedValue = 0.0;
    bool ValuesLoaded = false;
    bool Initialising = true;

private:
    void UpdateEnabled();
    void LoadValues();
    bool ValidateField(QLineEdit* edit, const char* fieldName, std::string& lastText, double& value);
    bool ValidateBoth();
    void ReadInto(QLineEdit* edit);
};
