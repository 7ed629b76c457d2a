/*
 * Builds the controls that calibration editor windows share and asks the question before a switch
 * to a custom calibration. The new widgets come back through reference or pointer parameters,
 * while their Qt parents own and delete them. Only Cancel and Help are connected here; the window
 * has to connect the other buttons and the check box itself.
 */
#include "calibration/editors/calib_editor_frame.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/setup_dialog.h"
#include "foundation/prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>

namespace {

TStdButton* MakeButton(const char* caption, const char* name, QWidget* parent)
{
    auto* button = new TStdButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// Creates the controls without a layout, so the caller has to place them; MakeCustomCalibrationBox
// puts them in a row.
void MakeCustomCalibrationControls(QWidget* box, QCheckBox*& enable, TStdButton*& change, TStdButton*& load,
                                   const QString& caption)
{
    enable = new TStdCheckBox(caption, box);
    enable->setObjectName("CheckBoxEnableCustom");
    change = MakeButton("Ch&ange...", "ButtonChangeCustom", box);
    load = MakeButton("&Load...", "ButtonLoad", box);
}

QGroupBox* MakeCustomCalibrationBox(QWidget* window, QCheckBox*& enable, TStdButton*& change, TStdButton*& load)
{
    auto* box = new QGroupBox(window);
    box->setObjectName("GroupBoxCustom");
    MakeCustomCalibrationControls(box, enable, change, load);
    auto* row = new QHBoxLayout(box);
    row->addWidget(enable, 1);
    row->addWidget(change);
    row->addWidget(load);
    return box;
}

// When custom is already true nothing is asked and the result is true. Otherwise only Yes gives
// true, and the second button is the default, so pressing Enter does not discard the settings.
bool ConfirmChangeToCustom(QWidget* window, bool custom)
{
    return custom
           || ShowMessageBox("Changing to a custom calibration will lose the current settings.\n\nAre you sure you want "
                             "to change to a custom calibration ?",
                             window->windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
                  == IDYES;
}

// A null check means a row without a Check button; otherwise it must point to the variable that
// receives the button.
QHBoxLayout* MakeCalibButtonRow(TSetupDialog* window, TStdButton*& ok, TStdButton*& cancel, TStdButton** check,
                                TStdButton*& help)
{
    ok = MakeButton("OK", "ButtonOk", window);
    ok->setDefault(true);
    cancel = MakeButton("Cancel", "ButtonCancel", window);
    if (check != nullptr)
        *check = MakeButton("&Check", "ButtonCheck", window);
    help = MakeButton("&Help", "ButtonHelp", window);
    // The row has no parent yet, so the caller must add it to a layout of the window.
    auto* row = new QHBoxLayout;
    // Without Check the stretch comes first and pushes all buttons to the right. With Check it
    // comes after that button, so only Help stands at the right edge.
    if (check == nullptr)
        row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    if (check != nullptr) {
        row->addWidget(*check);
        row->addStretch();
    }
    row->addWidget(help);
    QObject::connect(cancel, &QPushButton::clicked, window, &QDialog::reject);
    // Passing window as the context object ends the connection when the window is destroyed, so
    // the captured pointer is not used afterwards.
    QObject::connect(help, &QPushButton::clicked, window, [window] { window->ButtonHelpClick(); });
    return row;
}
