#pragma once

#include <QString>

class QGroupBox;
class QHBoxLayout;
class QWidget;
class TSetupDialog;
class TStdButton;
class TStdCheckBox;

// The frame the calibration editors share around their own settings.

// The switch to a custom calibration table and its Change and Load buttons,
// children of the box they stand in.
struct CustomCalibrationControls {
    TStdCheckBox* Enable;
    TStdButton* Change;
    TStdButton* Load;
};
CustomCalibrationControls MakeCustomCalibrationControls(QWidget* box,
                                                        const QString& caption = QStringLiteral("C&ustom Calibration"));
// The same controls as a box of their own (GroupBoxCustom), in a row.
QGroupBox* MakeCustomCalibrationBox(QWidget* window, CustomCalibrationControls& controls);
// Whether Change goes on to the custom table: at once when the calibration
// is custom already, else when the user agrees to lose the current settings.
bool ConfirmChangeToCustom(QWidget* window, bool custom);

// The row under the settings. With Check, OK, Cancel and Check stand on the
// left and Help on the right; without, the row stands on the right. OK is the
// default button, Cancel rejects and Help opens the window's help page; OK's
// and Check's work is the window's own.
struct CalibButtonRow {
    TStdButton* Ok;
    TStdButton* Cancel;
    TStdButton* Check; // null without one
    TStdButton* Help;
    QHBoxLayout* Layout;
};
CalibButtonRow MakeCalibButtonRow(TSetupDialog* window, bool withCheck);
