#pragma once

#include "channels/units/display_units.h"

#include <QDialog>

#include <cstdint>

class CVehicle;
class IInputPin;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Settings for Speed / 1000 RPM Gear Detection": the vehicle whose diff and
// gear ratios the gear detection's speed per 1000 RPM come from, and the
// wheel: the speed pin's wheel calibration, or a circumference typed in.
class TFormGearDetectCalculation : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kUnitsValue = "Gear Detect Calculation Wheel Circumference Units";
    static constexpr const char* kCircumferenceValue = "Gear Detect Calculation Wheel Circumference value";

    // The pin of the speed channel (not owned) may be null.
    TFormGearDetectCalculation(QWidget* owner, IInputPin* pin);
    ~TFormGearDetectCalculation() override;

    void FormShow();
    void ButtonHelpClick();
    void ButtonOkClick();
    void ButtonChangeWheelCalClick();
    void ButtonChangeVehicleClick();
    void ComboBoxVehiclesChange();
    void ComboBoxUnitsChange();
    void ShowDetails();
    bool ValidateCalculation();

    // "n : d", or n / 1000 with three decimals when d is 0; empty when n is 0.
    static QString FormatRatio(std::uint16_t numerator, std::uint16_t denominator);
    // In metres; 0 when the text is not a length.
    double GetTypedCircumference() const;
    // The vehicle chosen by Calculate, or null.
    CVehicle* GetChosenVehicle() const { return m_vehicle; }
    const DisplayUnits& CircumferenceUnits() const { return m_units; }
    int HelpContext = 1016;

    QGroupBox* GroupBoxDetails;
    QComboBox* ComboBoxVehicles;
    QPushButton* ButtonChangeVehicle;
    QLineEdit* EditDiffRatio;
    QTableWidget* StringGridGearRatios;
    QGroupBox* GroupBoxSpeedInput;
    QLineEdit* EditCircumference;
    QLabel* LabelWheelUnits;
    QComboBox* ComboBoxUnits;
    QPushButton* ButtonChangeWheelCal;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FillLengthUnits();

    IInputPin* m_pin; // not owned
    DisplayUnits m_units;
    CVehicle* m_vehicle = nullptr;
};
