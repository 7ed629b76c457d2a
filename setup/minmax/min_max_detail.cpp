/*
 * Edits one running min/max entry: its channels, conditions, type, hysteresis and start option.
 * The window works on its own copy of the record and writes it back through the caller's pointer
 * once OK has passed every check. The input channel decides the units of the hysteresis, so each
 * new input resets that field, and without a known channel it is disabled. Ident changes made
 * while picking outputs are bracketed from the constructor to FormClose. ChannelListChanged tells
 * the caller that channel names may have changed, even if the window was cancelled.
 */
#include "setup/minmax/min_max_detail.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "setup/field_units.h"
#include "setup/conditions/condition_panels.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/outputs/form_aux_output_mode_editor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

// The record must outlive the window, as OK writes through the pointer. The units start as the
// unknown channel placeholder until UpdateHysteresisUnits looks up the input.
TFormMinMaxDetail::TFormMinMaxDetail(MIN_MAX_ENTRY* record, QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_record(record), m_entry(*record), m_config(config), m_units(UnknownChannelUnits())
{
    HelpContext = 1022;
    setObjectName(QStringLiteral("TFormMinMaxDetail"));
    setWindowTitle(QStringLiteral("Change Running Min / Max"));

    GroupBoxChannels = new QGroupBox(QStringLiteral("Channels"), this);
    EditSource = MakeChannelField("EditSource", GroupBoxChannels);
    ButtonSelectSource = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectSource", GroupBoxChannels);
    EditOutput = MakeChannelField("EditOutput", GroupBoxChannels);
    ButtonSelectOutput = MakeDialogButton(QStringLiteral("S&elect..."), "ButtonSelectOutput", GroupBoxChannels);
    auto* channels = new QGridLayout(GroupBoxChannels);
    channels->addWidget(new QLabel(QStringLiteral("Input Channel :"), GroupBoxChannels), 0, 0);
    channels->addWidget(EditSource, 0, 1);
    channels->addWidget(ButtonSelectSource, 0, 2);
    channels->addWidget(new QLabel(QStringLiteral("Output Channel :"), GroupBoxChannels), 1, 0);
    channels->addWidget(EditOutput, 1, 1);
    channels->addWidget(ButtonSelectOutput, 1, 2);

    GroupBoxCondition = new QGroupBox(QStringLiteral("Condition"), this);
    LabelCondition = new QLabel(QStringLiteral("Check for minimum / maximum if any of the following conditions apply :  "
                                               "(leave blank to always check)"),
                                GroupBoxCondition);
    LabelCondition->setObjectName(QStringLiteral("LabelCondition"));
    LabelCondition->setWordWrap(true);
    PanelCondition = new QWidget(GroupBoxCondition);
    PanelCondition->setObjectName(QStringLiteral("PanelCondition"));
    PanelCondition->setMinimumSize(520, 150);
    auto* condition = new QVBoxLayout(GroupBoxCondition);
    condition->addWidget(LabelCondition);
    condition->addWidget(PanelCondition, 1);

    auto* typeBox = new QGroupBox(QStringLiteral("Min/Max Type"), this);
    RadioButtonMinimum = new TStdRadioButton(QStringLiteral("&Minimum"), typeBox);
    RadioButtonMinimum->setObjectName(QStringLiteral("RadioButtonMinimum"));
    RadioButtonMaximum = new TStdRadioButton(QStringLiteral("Ma&ximum"), typeBox);
    RadioButtonMaximum->setObjectName(QStringLiteral("RadioButtonMaximum"));
    auto* type = new QVBoxLayout(typeBox);
    type->addWidget(RadioButtonMinimum);
    type->addWidget(RadioButtonMaximum);

    auto* hysteresisBox = new QGroupBox(QStringLiteral("Hysteresis"), this);
    LabelHysteresis = new QLabel(QStringLiteral("Hyste&resis :"), hysteresisBox);
    LabelHysteresis->setObjectName(QStringLiteral("LabelHysteresis"));
    EditHysteresis = new TStdEdit(hysteresisBox);
    EditHysteresis->setObjectName(QStringLiteral("EditHysteresis"));
    LabelHysteresis->setBuddy(EditHysteresis);
    LabelHysteresisUnits = new QLabel(hysteresisBox);
    LabelHysteresisUnits->setObjectName(QStringLiteral("LabelHysteresisUnits"));
    LabelHysteresisUnits->setMinimumWidth(50);
    auto* hysteresis = new QHBoxLayout(hysteresisBox);
    hysteresis->addWidget(LabelHysteresis);
    hysteresis->addWidget(EditHysteresis);
    hysteresis->addWidget(LabelHysteresisUnits);

    auto* optionsBox = new QGroupBox(QStringLiteral("Options"), this);
    StdCheckBoxChannelStart = new TStdCheckBox(QStringLiteral("Start channel with zero value"), optionsBox);
    StdCheckBoxChannelStart->setObjectName(QStringLiteral("StdCheckBoxChannelStart"));
    (new QVBoxLayout(optionsBox))->addWidget(StdCheckBoxChannelStart);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    // The mark lets eventFilter recognise this button and skip the hysteresis check when focus
    // moves to it.
    CAuxOutputModeEditorForm::MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);

    auto* lower = new QHBoxLayout;
    lower->addWidget(typeBox);
    lower->addWidget(hysteresisBox);
    lower->addWidget(optionsBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxChannels);
    layout->addWidget(GroupBoxCondition, 1);
    layout->addLayout(lower);
    layout->addLayout(buttons);

    connect(ButtonSelectSource, &QPushButton::clicked, this, [this] { ButtonSelectSourceClick(); });
    connect(ButtonSelectOutput, &QPushButton::clicked, this, [this] { ButtonSelectOutputClick(); });
    OnDoubleClick(EditSource, [this] { ButtonSelectSourceClick(); });
    OnDoubleClick(EditOutput, [this] { ButtonSelectOutputClick(); });
    connect(StdCheckBoxChannelStart, &QCheckBox::clicked, this, [this] { StdCheckBoxChannelStartClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // Leaving the field is caught in eventFilter, which checks the value at that point.
    EditHysteresis->installEventFilter(this);

    // Must come before the user can pick an output, since picking changes idents. FormClose ends
    // it.
    m_identChanges.Begin(m_config);
    ShowNames();
    RadioButtonMaximum->setChecked(m_entry.Type == 1);
    // Any stored type other than 1 shows as Minimum and is saved as 0 on OK: a stored 2 would come
    // back as 0.
    RadioButtonMinimum->setChecked(m_entry.Type != 1);

    ConditionPanel = new TFormConditionPanel(PanelCondition, minmax_section::kConditions, 0, m_config, false);
    (new QVBoxLayout(PanelCondition))->addWidget(ConditionPanel);
    ConditionPanel->Box->LoadComparisons(m_entry.Conditions);
    // Set after the comparisons are loaded, so loading them can't mark the channel list as
    // changed. Later reports from the condition box refresh the names in the whole window.
    ConditionPanel->Box->OnRefresh = [this] {
        ChannelListChanged = true;
        RefreshRows();
    };

    UpdateHysteresisUnits();
    // Has to follow UpdateHysteresisUnits, which sets the field to zero for a known channel; the
    // stored value would be lost the other way round.
    if (m_unitsKnown)
        EditHysteresis->setText(QString::fromStdString(m_units.Raw16ToText(m_entry.Hysteresis, false)));
    StdCheckBoxChannelStart->setChecked(m_entry.StartWithZero != 0);
}

TFormMinMaxDetail::~TFormMinMaxDetail() = default;

void TFormMinMaxDetail::ShowNames()
{
    ShowChannelName(m_config, EditSource, m_entry.Input.ID);
    ShowChannelName(m_config, EditOutput, m_entry.Output.ID);
}

void TFormMinMaxDetail::RefreshRows()
{
    // Refreshing the condition box may report back through OnRefresh, which calls this method
    // again. The flag ends that loop after one pass.
    if (m_refreshing)
        return;
    m_refreshing = true;
    ShowNames();
    ConditionPanel->Box->Refresh();
    m_refreshing = false;
}

// Looks up the input channel and sets the units, the label and the field to match. It discards the
// text in the hysteresis field, so a caller that wants to keep a value must set it afterwards.
void TFormMinMaxDetail::UpdateHysteresisUnits()
{
    const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY channel {};
    // Units count as known if the input ID is above 0 and the channel list has that channel. The
    // tests run left to right, so a missing list is never dereferenced.
    m_unitsKnown = m_entry.Input.ID > 0 && channels != nullptr && channels->TryGetChannel(m_entry.Input.ID, channel);
    if (m_unitsKnown) {
        m_units = DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1);
        LabelHysteresisUnits->setText(QString::fromStdString(m_units.GetBracketedAbbreviation(false)));
        // A number typed for the former channel could mean another amount in the new units, so the
        // field starts again from raw 0.
        EditHysteresis->setText(QString::fromStdString(m_units.Raw16ToText(0, true)));
    } else {
        LabelHysteresisUnits->clear();
        EditHysteresis->clear();
    }
    LabelHysteresis->setEnabled(m_unitsKnown);
    // A disabled field is also skipped by Validate and eventFilter.
    EditHysteresis->setEnabled(m_unitsKnown);
}

void TFormMinMaxDetail::ButtonSelectSourceClick()
{
    bool changed = false;
    // The input ID is passed straight from the entry and no ident is added or removed for it,
    // unlike the output.
    if (PickChannel(this, m_entry.Input.ID, -1, -1, m_config, &changed)) {
        if (changed)
            RefreshRows();
        else
            ShowNames();
        UpdateHysteresisUnits();
    }
    // Outside the block above, because the channel list can be edited in the picker even when no
    // channel is picked.
    if (changed)
        ChannelListChanged = true;
}

void TFormMinMaxDetail::ButtonSelectOutputClick()
{
    bool changed = false;
    // Picks into a local copy, so the entry still holds the old ID when its ident is removed.
    // Going from 8100 to 8200 removes 8100, adds 8200 and then stores 8200.
    std::int16_t id = m_entry.Output.ID;
    if (PickChannelConfirm(this, id, -1, 119, m_config, &changed)) {
        if (m_config != nullptr) {
            m_config->RemoveIdent(m_entry.Output.ID);
            m_config->AddIdent(id);
        }
        m_entry.Output.ID = id;
        ShowNames();
    }
    if (changed) {
        RefreshRows();
        ChannelListChanged = true;
    }
}

void TFormMinMaxDetail::StdCheckBoxChannelStartClick()
{
    // Goes into the entry copy at once, as ButtonOkClick doesn't read this box.
    m_entry.StartWithZero = StdCheckBoxChannelStart->isChecked() ? 1 : 0;
}

void TFormMinMaxDetail::Inform(const QString& text, QWidget* focus)
{
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
    // Focus moves after the message is closed, which leaves the user on the control that needs
    // attention.
    if (focus != nullptr)
        focus->setFocus();
}

// With nullptr it checks the whole window, as OK does; with EditHysteresis it checks that field
// alone. False means the caller should stop and keep the window open.
bool TFormMinMaxDetail::Validate(QWidget* control)
{
    if (control == nullptr) {
        if (m_entry.Input.ID < 1) {
            Inform(QStringLiteral("You must select an Input channel to proceed."), ButtonSelectSource);
            return false;
        }
        CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
        // An input that isn't generated is a warning and not an error: Yes returns to the window,
        // No carries on with the channel as it is. Without a configuration or helper the question
        // is skipped.
        if (helper != nullptr && !helper->IsChannelAvailable(m_entry.Input.ID)
            && ShowMessageBox(QStringLiteral("The input channel is not being generated.\n\n"
                                             "Do you want to change your selection now ?"),
                              windowTitle(), MB_YESNO | MB_ICONINFORMATION)
                   == IDYES)
            return false;
    }
    // The limits 0 and 32767 cover the non-negative values of a signed 16-bit number. The check
    // needs real units, so it is left out while the channel is unknown.
    if ((control == nullptr || control == EditHysteresis) && EditHysteresis->isEnabled() && m_unitsKnown)
        return ValidateUnitsShortEdit(EditHysteresis, 0, 32767, QStringLiteral("hysteresis"), this, m_units, true,
                                      true);
    return true;
}

void TFormMinMaxDetail::EditHysteresisExit()
{
    Validate(EditHysteresis);
}

bool TFormMinMaxDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditHysteresis && event->type() == QEvent::FocusOut) {
        // Switching to another window or opening a popup also takes the focus away, but the user
        // hasn't finished with the field then, so no check is made. An empty field may be left
        // too; OK still checks it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && EditHysteresis->isEnabled()
            && !EditHysteresis->text().isEmpty()
            && !CAuxOutputModeEditorForm::IsCancelButton(QApplication::focusWidget()))
            EditHysteresisExit();
    }
    // The event is passed on in every case, so the field still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void TFormMinMaxDetail::ButtonOkClick()
{
    if (!Validate(nullptr))
        return;
    // Validate accepts an input ID above 0 that the channel list doesn't hold, if the user answers
    // No to its question. The hysteresis text can't be converted without that channel's units, so
    // OK stops here.
    if (!m_unitsKnown) {
        Inform(QStringLiteral("You must select an Input channel to proceed"), ButtonSelectSource);
        return;
    }
    if (m_entry.Output.ID <= 0) {
        Inform(QStringLiteral("You must select an Output channel to proceed."), ButtonSelectOutput);
        return;
    }
    // From here on nothing can refuse the input: the remaining controls are gathered into the
    // copy, which then replaces the caller's record in one assignment.
    m_entry.Hysteresis = m_units.TextToRaw16(EditHysteresis->text().toStdString());
    m_entry.Type = RadioButtonMaximum->isChecked() ? 1 : 0;
    ConditionPanel->Box->SaveComparisons(m_entry.Conditions, nullptr);
    // Worked out from the conditions just saved, so it must follow SaveComparisons; before it, the
    // count would describe the old list.
    m_entry.ConditionCount = minmax_section::LastConditionInUse(m_entry.Conditions);
    *m_record = m_entry;
    accept();
}

void TFormMinMaxDetail::FormClose(bool ok)
{
    // Ends what the constructor began and passes on whether the window was accepted.
    m_identChanges.End(ok);
}
