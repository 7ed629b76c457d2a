#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class TStdButton;

// "Boolean Analog Input Calibration": the input values of the inactive and
// the active level of an analog input used as an on/off signal. The window
// reaches its pin only through the operations below.
class TFormCalibBoolAnalog : public TSetupDialog {
    Q_OBJECT
public:
    explicit TFormCalibBoolAnalog(QWidget* owner);
    ~TFormCalibBoolAnalog() override;

    QGroupBox* GroupBoxSettings;
    QLabel* LabelInactiveLevel;
    QLineEdit* EditInactiveValue;
    QLabel* LabelInactiveUnits;
    QLabel* LabelActiveLevel;
    QLineEdit* EditActiveValue;
    QLabel* LabelActiveUnits;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void FormShow() override;
    void ButtonOkClick();
    // A field left for anything but Cancel; false when it was refused.
    bool ValidateOnExit(QLineEdit* edit);

protected:
    virtual std::string GetCalibrationTitle() = 0;
    virtual std::string GetInactiveLevelName() = 0;
    virtual std::string GetActiveLevelName() = 0;
    virtual DisplayUnits GetInputUnits() = 0;
    virtual bool IsCalibrated() = 0;
    virtual double GetInactiveValue() = 0;
    virtual double GetActiveValue() = 0;
    virtual double GetRangeHigh() = 0;
    virtual double GetRangeLow() = 0;
    virtual double GetDefaultInactiveValue() = 0;
    virtual double GetDefaultActiveValue() = 0;
    virtual double SnapInputValue(double value) { return value; }
    virtual bool StoreValues(double inactive, double active) = 0;

    std::string InactiveText;
    std::string ActiveText;
    double ActiveValue = 0.0;
    double InactiveValue = 0.0;

private:
    bool ValidateField(QLineEdit* edit, const std::string& fieldName, std::string& lastText, double& value);
    bool Shown = false;
};
