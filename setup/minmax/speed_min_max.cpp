/*
 * Edits the speed part of the min/max section in m_section, a private copy that goes back to the
 * configuration as a whole on OK. The two outputs run through the same code by way of m_min and
 * m_max, which pair pointers into that copy with the controls of their side. A click or a pick
 * changes the copy and then calls Refresh, which rebuilds the controls from it. Typed hysteresis
 * goes the other way: it stays in the edit until ButtonOkClick has validated both sides and Store
 * converts it.
 */
#include "setup/minmax/speed_min_max.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "setup/field_units.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/outputs/form_aux_output_mode_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLineEdit* MakeEdit(const char* name, QWidget* parent)
{
    auto* edit = new TStdEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLabel* MakeLabel(const QString& caption, const char* name, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Fails for an unset id, a missing channel list or an id that is not in the list. The units
// argument is then left as it was, so a caller must go by the result and not by the units.
bool TryUnits(const CDeviceConfig* config, std::int16_t id, DisplayUnits& units)
{
    const ChannelList* channels = config != nullptr ? config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY channel {};
    if (id <= 0 || channels == nullptr || !channels->TryGetChannel(id, channel))
        return false;
    units = DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1);
    return true;
}

} // namespace

TFormSpeedMinMax::TFormSpeedMinMax(QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_config(config), m_section(minmax_section::Read(config)), m_inputUnits(UnknownChannelUnits())
{
    HelpContext = 1020;
    setObjectName(QStringLiteral("TFormSpeedMinMax"));
    setWindowTitle(QStringLiteral("Min / Max Speed"));

    auto* channelBox = new QGroupBox(QStringLiteral("Channel"), this);
    LabelInput = MakeLabel(QStringLiteral("Input channel :"), "LabelInput", channelBox);
    EditInput = MakeChannelField("EditInput", channelBox);
    ButtonSelectMinMaxOut = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectMinMaxOut", channelBox);
    LabelMinHysteresis = MakeLabel(QStringLiteral("Minimum Hysteresis :"), "LabelMinHysteresis", channelBox);
    EditHysteresisMinUnits = MakeEdit("EditHysteresisMinUnits", channelBox);
    LabelMinUnits = MakeLabel(QString(), "LabelMinUnits", channelBox);
    LabelMaxHysteresis = MakeLabel(QStringLiteral("Maximum Hysteresis :"), "LabelMaxHysteresis", channelBox);
    EditHysteresisMaxUnits = MakeEdit("EditHysteresisMaxUnits", channelBox);
    LabelMaxUnits = MakeLabel(QString(), "LabelMaxUnits", channelBox);
    // These labels start out empty and are filled by UpdateUnits; the minimum width keeps room for
    // the text.
    for (QLabel* units : {LabelMinUnits, LabelMaxUnits})
        units->setMinimumWidth(60);
    auto* channel = new QGridLayout(channelBox);
    channel->addWidget(LabelInput, 0, 0);
    channel->addWidget(EditInput, 0, 1);
    channel->addWidget(ButtonSelectMinMaxOut, 0, 2);
    channel->addWidget(LabelMinHysteresis, 1, 0);
    channel->addWidget(EditHysteresisMinUnits, 1, 1);
    channel->addWidget(LabelMinUnits, 1, 2);
    channel->addWidget(LabelMaxHysteresis, 2, 0);
    channel->addWidget(EditHysteresisMaxUnits, 2, 1);
    channel->addWidget(LabelMaxUnits, 2, 2);

    auto* generateBox = new QGroupBox(QStringLiteral("Generate"), this);
    CheckBoxMinHysteresis = new TStdCheckBox(QStringLiteral("Minimum Corner speed :"), generateBox);
    CheckBoxMinHysteresis->setObjectName(QStringLiteral("CheckBoxMinHysteresis"));
    EditMinOutput = MakeChannelField("EditMinOutput", generateBox);
    ButtonSelectMinHysteresisOut =
        MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectMinHysteresisOut", generateBox);
    CheckBoxMaxHysteresis = new TStdCheckBox(QStringLiteral("Maximum Straight speed :"), generateBox);
    CheckBoxMaxHysteresis->setObjectName(QStringLiteral("CheckBoxMaxHysteresis"));
    EditMaxOutput = MakeChannelField("EditMaxOutput", generateBox);
    ButtonSelectMaxHysteresisOut =
        MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectMaxHysteresisOut", generateBox);
    auto* generate = new QGridLayout(generateBox);
    generate->addWidget(CheckBoxMinHysteresis, 0, 0);
    generate->addWidget(EditMinOutput, 0, 1);
    generate->addWidget(ButtonSelectMinHysteresisOut, 0, 2);
    generate->addWidget(CheckBoxMaxHysteresis, 1, 0);
    generate->addWidget(EditMaxOutput, 1, 1);
    generate->addWidget(ButtonSelectMaxHysteresisOut, 1, 2);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    // The event filter recognises Cancel by this mark and lets the user leave a hysteresis field
    // for it without validation.
    CAuxOutputModeEditorForm::MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(channelBox);
    layout->addWidget(generateBox);
    layout->addLayout(buttons);

    // Both sides hold pointers into m_section, so later changes must be made inside that member;
    // the controls they name have to exist by now.
    SPEED_MIN_MAX& speed = m_section.Speed;
    m_min = {&speed.MinimumOutput, &speed.MinimumHysteresis, kMinimumOutput, CheckBoxMinHysteresis, EditMinOutput,
             ButtonSelectMinHysteresisOut, LabelMinHysteresis, EditHysteresisMinUnits, LabelMinUnits};
    m_max = {&speed.MaximumOutput, &speed.MaximumHysteresis, kMaximumOutput, CheckBoxMaxHysteresis, EditMaxOutput,
             ButtonSelectMaxHysteresisOut, LabelMaxHysteresis, EditHysteresisMaxUnits, LabelMaxUnits};

    connect(ButtonSelectMinMaxOut, &QPushButton::clicked, this, [this] { ButtonSelectMinMaxOutClick(); });
    connect(ButtonSelectMinHysteresisOut, &QPushButton::clicked, this,
            [this] { ButtonSelectMinHysteresisOutClick(); });
    connect(ButtonSelectMaxHysteresisOut, &QPushButton::clicked, this,
            [this] { ButtonSelectMaxHysteresisOutClick(); });
    // The boxes are wired to clicked, which Qt emits for user actions and not for setChecked.
    // Setting them from the stored outputs below therefore does not run BoxClicked and put
    // defaults into the copy.
    connect(CheckBoxMinHysteresis, &QCheckBox::clicked, this, [this] { CheckBoxMinHysteresisClick(); });
    connect(CheckBoxMaxHysteresis, &QCheckBox::clicked, this, [this] { CheckBoxMaxHysteresisClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    EditHysteresisMinUnits->installEventFilter(this);
    EditHysteresisMaxUnits->installEventFilter(this);

    // Opened before any pick can add or remove an ident; FormClose ends it with the outcome of the
    // dialog.
    m_identChanges.Begin(m_config);
    // The boxes have to be set before Refresh, because it takes the enabled state and the known
    // units of each side from them.
    CheckBoxMinHysteresis->setChecked(speed.MinimumOutput.ID > 0);
    CheckBoxMaxHysteresis->setChecked(speed.MaximumOutput.ID > 0);
    Refresh();
}

TFormSpeedMinMax::~TFormSpeedMinMax() = default;

void TFormSpeedMinMax::Refresh()
{
    // Setting texts and states may lead back here, so a nested call returns at once and the outer
    // one finishes the work.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // The controls come first: this step may reset the input ID to 0, and UpdateUnits must see
    // that value when it looks up the input's units.
    RefreshControls();
    UpdateUnits();
    m_refreshing = false;
}

void TFormSpeedMinMax::RefreshControls()
{
    for (Side* side : {&m_min, &m_max}) {
        const bool on = side->Box->isChecked();
        for (QWidget* control : {static_cast<QWidget*>(side->Field), static_cast<QWidget*>(side->Select),
                                 static_cast<QWidget*>(side->Edit), static_cast<QWidget*>(side->Label),
                                 static_cast<QWidget*>(side->Units)})
            control->setEnabled(on);
        ShowChannelName(m_config, side->Field, side->Output->ID);
        // Without an output the side shows nothing, whatever name was just written. Clearing the
        // hysteresis text matters beyond looks, as Store treats an empty text as a side that is
        // switched off.
        if (side->Output->ID < 1) {
            side->Field->clear();
            side->Edit->clear();
            side->Units->clear();
        }
    }
    // The input serves both sides, so it stays selectable while at least one of them is ticked.
    const bool either = CheckBoxMinHysteresis->isChecked() || CheckBoxMaxHysteresis->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(LabelInput), static_cast<QWidget*>(EditInput),
                             static_cast<QWidget*>(ButtonSelectMinMaxOut)})
        control->setEnabled(either);
    SPEED_MIN_MAX& speed = m_section.Speed;
    // An input without any output has no use and is dropped from the copy. With MinimumOutput 7305
    // and MaximumOutput 0 it is kept; once the minimum is unticked too, both are 0 and the input
    // becomes 0.
    if (speed.Input.ID < 1 || (speed.MinimumOutput.ID == 0 && speed.MaximumOutput.ID == 0)) {
        EditInput->clear();
        speed.Input.ID = 0;
    } else {
        ShowChannelName(m_config, EditInput, speed.Input.ID);
    }
}

void TFormSpeedMinMax::UpdateUnits()
{
    // When the lookup fails, m_inputUnits still holds the previous units. The Known flags are what
    // tell Validate whether they may be used.
    const bool inputKnown = TryUnits(m_config, m_section.Speed.Input.ID, m_inputUnits);
    for (Side* side : {&m_min, &m_max}) {
        side->Known = false;
        // An unset output keeps its units label empty.
        if (side->Output->ID >= 1)
            side->Units->setText(inputKnown ? QString::fromStdString(m_inputUnits.GetBracketedAbbreviation(false))
                                            : QString());
        DisplayUnits outputUnits = UnknownChannelUnits();
        // The output's own units are not used. The lookup only proves that the output is in the
        // channel list, while the hysteresis is shown in the units of the input channel.
        if (inputKnown && side->Output->ID >= 1 && side->Box->isChecked()
            && TryUnits(m_config, side->Output->ID, outputUnits)) {
            // Once the field has been left, its text is no longer refilled from the section. A
            // typed value reaches the section only in Store, so refilling would replace it with
            // the old number.
            if (!side->Left)
                side->Edit->setText(QString::fromStdString(m_inputUnits.Raw16ToText(*side->Hysteresis, true)));
            side->Known = true;
        }
        // Without known units a typed text could not be converted to a raw value, so the field is
        // locked.
        side->Edit->setReadOnly(!side->Known);
    }
}

// Unticking only clears the output ID. Ticking a side that has no output fills in a complete
// default: for the minimum that is output 7305, raw hysteresis 200 and input 121. The input is
// shared, so this also sets it for the other side. A side that already has an output keeps its
// values.
void TFormSpeedMinMax::BoxClicked(Side& side)
{
    if (!side.Box->isChecked()) {
        side.Output->ID = 0;
    } else if (side.Output->ID <= 0) {
        side.Output->ID = side.DefaultOutput;
        *side.Hysteresis = kHysteresis;
        m_section.Speed.Input.ID = kGroundSpeed;
    }
    Refresh();
}

void TFormSpeedMinMax::CheckBoxMinHysteresisClick()
{
    BoxClicked(m_min);
}

void TFormSpeedMinMax::CheckBoxMaxHysteresisClick()
{
    BoxClicked(m_max);
}

// Picks into a local ID, so that the old output is still at hand when its ident is exchanged for
// the new one. The ident calls must come before the assignment for the same reason.
void TFormSpeedMinMax::SelectOutput(Side& side)
{
    bool changed = false;
    std::int16_t id = side.Output->ID;
    if (PickChannelConfirm(this, id, -1, 119, m_config, &changed)) {
        if (m_config != nullptr) {
            m_config->RemoveIdent(side.Output->ID);
            m_config->AddIdent(id);
        }
        side.Output->ID = id;
        Refresh();
    }
    // Checked apart from the pick's result, so that a channel edit is reported even if no output
    // was chosen.
    if (changed)
        ChannelDataChanged = true;
}

void TFormSpeedMinMax::ButtonSelectMinHysteresisOutClick()
{
    SelectOutput(m_min);
}

void TFormSpeedMinMax::ButtonSelectMaxHysteresisOutClick()
{
    SelectOutput(m_max);
}

void TFormSpeedMinMax::ButtonSelectMinMaxOutClick()
{
    // The picker works directly on the ID in the section copy, so a confirmed pick only needs the
    // refresh, which also brings in the new input's units.
    if (PickChannel(this, m_section.Speed.Input.ID, -1, -1, m_config))
        Refresh();
}

void TFormSpeedMinMax::EditExit(Side& side)
{
    // Set before validation, so that a later refresh respects the typed text whatever the verdict
    // was. The verdict itself only counts in ButtonOkClick.
    side.Left = true;
    Validate(&side);
}

void TFormSpeedMinMax::EditHysteresisMinUnitsExit()
{
    EditExit(m_min);
}

void TFormSpeedMinMax::EditHysteresisMaxUnitsExit()
{
    EditExit(m_max);
}

// With a side given, checks just that side, as when its field is left. With null, checks both and
// first warns when the ground speed channel is not available. That warning does not affect the
// result, so OK goes on after it.
bool TFormSpeedMinMax::Validate(Side* only)
{
    const SPEED_MIN_MAX& speed = m_section.Speed;
    if (only == nullptr && (speed.MinimumOutput.ID > 0 || speed.MaximumOutput.ID > 0)) {
        CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
        if (helper != nullptr && !helper->IsChannelAvailable(kGroundSpeed))
            ShowMessageBox(QStringLiteral("The input channel is not being generated.\n\nYou should configure the "
                                          "Ground Speed calculation in the \"Calculations|Speed and Distance\" "
                                          "dialog."),
                           windowTitle(), MB_OK | MB_ICONWARNING);
    }
    for (Side* side : {&m_min, &m_max}) {
        if (only != nullptr && only != side)
            continue;
        // Disabled fields and fields without known units are passed over. The limits 0 and 32767
        // are the non-negative range of the 16-bit hysteresis in the record.
        if (side->Edit->isEnabled() && side->Known
            && !ValidateUnitsShortEdit(side->Edit, 0, 32767, QStringLiteral("hysteresis"), this, m_inputUnits, true,
                                       true))
            return false;
    }
    return true;
}

void TFormSpeedMinMax::Store(Side& side)
{
    // An empty hysteresis switches the side off just as an unticked box does: with output 7305 and
    // no text, both the output and the hysteresis are stored as 0.
    if (side.Edit->text().isEmpty() || !side.Box->isChecked() || !side.Edit->isEnabled()) {
        *side.Hysteresis = 0;
        side.Output->ID = 0;
    } else {
        *side.Hysteresis = m_inputUnits.TextToRaw16(side.Edit->text().toStdString());
    }
}

void TFormSpeedMinMax::ButtonOkClick()
{
    // Validation must come before both Store calls, as they overwrite the IDs and hysteresis in
    // the copy. A refusal leaves the dialog open with the copy still as it was.
    if (!Validate(nullptr))
        return;
    Store(m_min);
    Store(m_max);
    minmax_section::Write(m_config, m_section);
    accept();
}

bool TFormSpeedMinMax::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_min.Edit || watched == m_max.Edit)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window or to a popup such as the context menu does not count as
        // leaving the field. By the time this event arrives, focusWidget is the widget that gains
        // the focus, which is how a move to Cancel is noticed.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !CAuxOutputModeEditorForm::IsCancelButton(QApplication::focusWidget()))
            EditExit(watched == m_min.Edit ? m_min : m_max);
    }
    // The event is passed on in every case, so the edit still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void TFormSpeedMinMax::FormClose(bool ok)
{
    m_identChanges.End(ok);
}
