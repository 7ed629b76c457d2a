#include "calibration/editors/form_calib_switch.h"

#include "app/controls/std_controls.h"
#include "calibration/editors/calib_editor_frame.h"
#include "calibration/hot_keys.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <set>

TFormCalibSwitch::TFormCalibSwitch(QWidget* owner) : TSetupDialog(owner)
{
    HelpContext = 1041;
    setObjectName("FormCalibSwitch");
    setWindowTitle("Switch Calibration");

    RadioGroupPolarity = new QGroupBox("Polarity", this);
    RadioGroupPolarity->setObjectName("RadioGroupPolarity");
    PolarityItems = new QButtonGroup(this);
    auto* items = new QVBoxLayout(RadioGroupPolarity);
    for (int index = 0; index < 2; ++index) {
        auto* item = new QRadioButton(RadioGroupPolarity);
        PolarityItems->addButton(item, index);
        items->addWidget(item);
    }

    QHBoxLayout* buttons = MakeCalibButtonRow(this, ButtonOk, ButtonCancel, nullptr, ButtonHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroupPolarity);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
}

TFormCalibSwitch::~TFormCalibSwitch() = default;

void TFormCalibSwitch::FormShow()
{
    // Filled on the first show only.
    if (Shown)
        return;
    Shown = true;
    setWindowTitle(AnsiToUnicode(GetCalibrationTitle() + " Calibration"));
    std::set<char> used;
    RegisterCaptionHotKey(used, UnicodeToAnsi(ButtonOk->text()));
    RegisterCaptionHotKey(used, UnicodeToAnsi(ButtonCancel->text()));
    for (int index = 0; index < 2; ++index)
        PolarityItems->button(index)->setText(AnsiToUnicode(PickUniqueHotKey(used, GetPolarityText(index))));
    const int selected = IsCalibrated() ? GetPolarity() : 0;
    if (QAbstractButton* item = PolarityItems->button(selected == 1 ? 1 : 0))
        item->setChecked(true);
    RadioGroupPolarity->layout()->activate();
    layout()->activate();
    adjustSize();
    CenterFormOnOwner(this);
}

void TFormCalibSwitch::ButtonOkClick()
{
    SetPolarity(PolarityItems->checkedId() == 1 ? 1 : 0);
    accept();
}
