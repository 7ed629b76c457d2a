#pragma once

#include <QString>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QWidget;
class TSetupDialog;
class TStdButton;

// The frame the calibration editors share around their own settings; the
// controls land in the editor's members named by the arguments.

// The switch to a custom calibration table and its Change and Load buttons,
// children of the box they stand in.
void MakeCustomCalibrationControls(QWidget* box, QCheckBox*& enable, TStdButton*& change, TStdButton*& load,
                                   const QString& caption = QStringLiteral("C&ustom Calibration"));
// The same controls as a box of their own (GroupBoxCustom), in a row.
QGroupBox* MakeCustomCalibrationBox(QWidget* window, QCheckBox*& enable, TStdButton*& change, TStdButton*& load);
// Whether Change goes on to the custom table: at once when the calibration
// is custom already, else when the user agrees to lose the current settings.
bool ConfirmChangeToCustom(QWidget* window, bool custom);

// The row under the settings. With Check (not null), OK, Cancel and Check
// stand on the left and Help on the right; without, the row stands on the
// right. OK is the default button, Cancel rejects and Help opens the window's
// help page; OK's and Check's work is the window's own.
QHBoxLayout* MakeCalibButtonRow(TSetupDialog* window, TStdButton*& ok, TStdButton*& cancel, TStdButton** check,
                                TStdButton*& help);
