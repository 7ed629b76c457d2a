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

CustomCalibrationControls MakeCustomCalibrationControls(QWidget* box, const QString& caption)
{
    CustomCalibrationControls controls {};
    controls.Enable = new TStdCheckBox(box);
    controls.Enable->setText(caption);
    controls.Enable->setObjectName("CheckBoxEnableCustom");
    controls.Change = MakeButton("Ch&ange...", "ButtonChangeCustom", box);
    controls.Load = MakeButton("&Load...", "ButtonLoad", box);
    return controls;
}

QGroupBox* MakeCustomCalibrationBox(QWidget* window, CustomCalibrationControls& controls)
{
    auto* box = new QGroupBox(window);
    box->setObjectName("GroupBoxCustom");
    controls = MakeCustomCalibrationControls(box);
    auto* row = new QHBoxLayout(box);
    row->addWidget(controls.Enable, 1);
    row->addWidget(controls.Change);
    row->addWidget(controls.Load);
    return box;
}

bool ConfirmChangeToCustom(QWidget* window, bool custom)
{
    return custom
           || ShowMessageBox("Changing to a custom calibration will lose the current settings.\n\nAre you sure you want "
                             "to change to a custom calibration ?",
                             window->windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
                  == IDYES;
}

CalibButtonRow MakeCalibButtonRow(TSetupDialog* window, bool withCheck)
{
    CalibButtonRow row {};
    row.Ok = MakeButton("OK", "ButtonOk", window);
    row.Ok->setDefault(true);
    row.Cancel = MakeButton("Cancel", "ButtonCancel", window);
    row.Check = withCheck ? MakeButton("&Check", "ButtonCheck", window) : nullptr;
    row.Help = MakeButton("&Help", "ButtonHelp", window);
    row.Layout = new QHBoxLayout;
    if (!withCheck)
        row.Layout->addStretch();
    row.Layout->addWidget(row.Ok);
    row.Layout->addWidget(row.Cancel);
    if (withCheck) {
        row.Layout->addWidget(row.Check);
        row.Layout->addStretch();
    }
    row.Layout->addWidget(row.Help);
    QObject::connect(row.Cancel, &QPushButton::clicked, window, &QDialog::reject);
    QObject::connect(row.Help, &QPushButton::clicked, window, [window] { window->ButtonHelpClick(); });
    return row;
}
