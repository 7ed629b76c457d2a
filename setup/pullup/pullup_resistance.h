#pragma once

#include "channels/units/display_units.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the value of a resistive input's pull-up resistor within a range,
// in the units given; it knows nothing of pins or calibrations.
class TFormPullupResistance : public QDialog {
    Q_OBJECT
public:
    TFormPullupResistance(QWidget* owner, double minimum, double value, double maximum, const DisplayUnits& units);

    // The accepted value, else the initial one.
    double GetValue() const { return m_value; }

    void ButtonOkClick();
    void ButtonHelpClick();

    int HelpContext = 1036;

    QLineEdit* EditPullup;
    QLabel* LabelPullupUnits;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    double m_minimum;
    double m_maximum;
    DisplayUnits m_units;
    double m_value;
};

// Puts the dialog behind the calibration editors' pull-up seam.
void InstallPullupResistanceWindow();
