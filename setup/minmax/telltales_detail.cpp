/*
 * Edits one tell-tale in m_entry, a copy of the caller's record, which is written back in a single
 * assignment when OK passes its checks. The output, reset and start handlers change the copy at
 * once, while the type and the conditions stay in their controls until ButtonOkClick collects
 * them. Control states follow from two helpers: UpdateOutputControls for the output box and
 * SetResetControls for the reset channel. Output picks also add and remove idents in the
 * configuration itself, which is why m_identChanges brackets the life of the dialog and is ended
 * with its outcome.
 */
#include "setup/minmax/telltales_detail.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "setup/conditions/condition_panels.h"
#include "setup/minmax/min_max_controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QRadioButton* MakeRadio(const QString& caption, const char* name, QWidget* parent)
{
    auto* radio = new TStdRadioButton(caption, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

} // namespace

// The record is copied at once, so it must not be null, and it has to stay valid until the dialog
// closes because OK writes through the same pointer.
TFormSetupTelltalesDetail::TFormSetupTelltalesDetail(TELLTALE_ENTRY* record, QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_record(record), m_entry(*record), m_config(config)
{
    setObjectName(QStringLiteral("TFormSetupTelltalesDetail"));
    setWindowTitle(QStringLiteral("Change Tell-tale"));

    auto* inputBox = new QGroupBox(QStringLiteral("Input"), this);
    EditSource = MakeChannelField("EditSource", inputBox);
    ButtonSelectSource = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectSource", inputBox);
    RadioButtonMinimum = MakeRadio(QStringLiteral("&Minimum"), "RadioButtonMinimum", inputBox);
    RadioButtonMaximum = MakeRadio(QStringLiteral("Ma&ximum"), "RadioButtonMaximum", inputBox);
    RadioButtonAverage = MakeRadio(QStringLiteral("A&verage"), "RadioButtonAverage", inputBox);
    PanelCondition = new QWidget(inputBox);
    PanelCondition->setObjectName(QStringLiteral("PanelCondition"));
    // Keeps room for the condition panel, which is created further down and placed in this widget.
    PanelCondition->setMinimumSize(520, 150);
    auto* types = new QHBoxLayout;
    types->addWidget(RadioButtonMinimum);
    types->addWidget(RadioButtonMaximum);
    types->addWidget(RadioButtonAverage);
    types->addStretch();
    auto* input = new QGridLayout(inputBox);
    input->addWidget(new QLabel(QStringLiteral("Channel :"), inputBox), 0, 0);
    input->addWidget(EditSource, 0, 1);
    input->addWidget(ButtonSelectSource, 0, 2);
    input->addWidget(new QLabel(QStringLiteral("Type :"), inputBox), 1, 0);
    input->addLayout(types, 1, 1, 1, 2);
    input->addWidget(
        new QLabel(QStringLiteral("Check for minimum / maximum if any of the following conditions apply :"), inputBox),
        2, 0, 1, 3);
    input->addWidget(new QLabel(QStringLiteral("(leave blank to always check)"), inputBox), 3, 0, 1, 3);
    input->addWidget(PanelCondition, 4, 0, 1, 3);

    auto* outputBox = new QGroupBox(QStringLiteral("Output"), this);
    OutPutCheckBox = new TStdCheckBox(QStringLiteral("Channel :"), outputBox);
    OutPutCheckBox->setObjectName(QStringLiteral("OutPutCheckBox"));
    EditOutput = MakeChannelField("EditOutput", outputBox);
    ButtonSelectOutput = MakeDialogButton(QStringLiteral("S&elect..."), "ButtonSelectOutput", outputBox);
    LabelReset = new QLabel(QStringLiteral("Reset Output Channel :"), outputBox);
    LabelReset->setObjectName(QStringLiteral("LabelReset"));
    // Radio buttons exclude each other among siblings of one parent. These belong to the output
    // box and the type buttons to the input box, so the two choices stay independent; moving them
    // under a common parent would merge them.
    RadioButtonNoReset = MakeRadio(QStringLiteral("&Do not reset"), "RadioButtonNoReset", outputBox);
    RadioButtonResetOnLap = MakeRadio(QStringLiteral("Reset on &End Of Lap"), "RadioButtonResetOnLap", outputBox);
    RadioButtonOnChannelTrue = MakeRadio(QStringLiteral("Reset on channel true"), "RadioButtonOnChannelTrue", outputBox);
    RadioButtonResetTelemetry = MakeRadio(QStringLiteral("Reset after &transmitting End Of Lap telemetry"),
                                          "RadioButtonResetTelemetry", outputBox);
    LabelResetChannel = new QLabel(QStringLiteral("Reset Channel :"), outputBox);
    LabelResetChannel->setObjectName(QStringLiteral("LabelResetChannel"));
    EditResetChannel = MakeChannelField("EditResetChannel", outputBox);
    StdButtonSelectResetChannel =
        MakeDialogButton(QStringLiteral("Se&lect..."), "StdButtonSelectResetChannel", outputBox);
    StdCheckBoxChannelStart = new TStdCheckBox(QStringLiteral("Start channel with zero value"), outputBox);
    StdCheckBoxChannelStart->setObjectName(QStringLiteral("StdCheckBoxChannelStart"));
    auto* output = new QGridLayout(outputBox);
    output->addWidget(OutPutCheckBox, 0, 0);
    output->addWidget(EditOutput, 0, 1);
    output->addWidget(ButtonSelectOutput, 0, 2);
    output->addWidget(LabelReset, 1, 0);
    output->addWidget(RadioButtonNoReset, 1, 1, 1, 2);
    output->addWidget(RadioButtonResetOnLap, 2, 1, 1, 2);
    output->addWidget(RadioButtonOnChannelTrue, 3, 1, 1, 2);
    output->addWidget(RadioButtonResetTelemetry, 4, 1, 1, 2);
    output->addWidget(LabelResetChannel, 5, 0);
    output->addWidget(EditResetChannel, 5, 1);
    output->addWidget(StdButtonSelectResetChannel, 5, 2);
    output->addWidget(StdCheckBoxChannelStart, 6, 0, 1, 3);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inputBox, 1);
    layout->addWidget(outputBox);
    layout->addLayout(buttons);

    connect(ButtonSelectSource, &QPushButton::clicked, this, [this] { ButtonSelectSourceClick(); });
    connect(ButtonSelectOutput, &QPushButton::clicked, this, [this] { ButtonSelectOutputClick(); });
    connect(StdButtonSelectResetChannel, &QPushButton::clicked, this, [this] { StdButtonSelectResetChannelClick(); });
    // A double click on a channel field does the same as the Select button beside it.
    OnDoubleClick(EditSource, [this] { ButtonSelectSourceClick(); });
    OnDoubleClick(EditOutput, [this] { ButtonSelectOutputClick(); });
    OnDoubleClick(EditResetChannel, [this] { StdButtonSelectResetChannelClick(); });
    connect(OutPutCheckBox, &QCheckBox::clicked, this, [this] { OutPutCheckBoxClick(); });
    connect(RadioButtonNoReset, &QRadioButton::clicked, this, [this] { RadioButtonNoResetClick(); });
    connect(RadioButtonResetOnLap, &QRadioButton::clicked, this, [this] { RadioButtonResetOnLapClick(); });
    connect(RadioButtonOnChannelTrue, &QRadioButton::clicked, this, [this] { RadioButtonOnChannelTrueClick(); });
    connect(RadioButtonResetTelemetry, &QRadioButton::clicked, this, [this] { RadioButtonResetTelemetryClick(); });
    connect(StdCheckBoxChannelStart, &QCheckBox::clicked, this, [this] { StdCheckBoxChannelStartClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Has to be open before the output handlers can touch the configuration's idents.
    m_identChanges.Begin(m_config);
    ShowNames();
    // Types 0, 1 and 2 select a button. Any other stored value leaves all three unchecked, and OK
    // then stores 0.
    RadioButtonMinimum->setChecked(m_entry.Type == 0);
    RadioButtonMaximum->setChecked(m_entry.Type == 1);
    RadioButtonAverage->setChecked(m_entry.Type == 2);

    ConditionPanel = new TFormConditionPanel(PanelCondition, minmax_section::kConditions, 0, m_config, false);
    (new QVBoxLayout(PanelCondition))->addWidget(ConditionPanel);
    ConditionPanel->Box->LoadComparisons(m_entry.Conditions);
    // Set only after the conditions are loaded, so that loading them cannot mark the channel list
    // as changed. From here on a refresh asked for by the condition box also updates the channel
    // names of this dialog.
    ConditionPanel->Box->OnRefresh = [this] {
        ChannelListChanged = true;
        RefreshRows();
    };

    // The click handlers write to m_entry, so the stored state is put into the controls without
    // going through them. A handler run here could, for example, set ResetChannel to 0.
    SetCheckedNoClick(OutPutCheckBox, m_entry.Output.ID != 0);
    UpdateOutputControls();
    SetCheckedNoClick(StdCheckBoxChannelStart, m_entry.StartWithZero != 0);
    // Runs after UpdateOutputControls, which selects "Do not reset" when there is no output; the
    // stored mode has the last word on the button. A mode outside 1 to 3 is shown as no reset, but
    // the value in m_entry stays until a button is clicked.
    switch (m_entry.ResetMode) {
    case 2:
        SetCheckedNoClick(RadioButtonOnChannelTrue, true);
        SetResetControls(true);
        break;
    case 1:
        SetCheckedNoClick(RadioButtonResetOnLap, true);
        SetResetControls(false);
        break;
    case 3:
        SetCheckedNoClick(RadioButtonResetTelemetry, true);
        SetResetControls(false);
        break;
    default:
        SetCheckedNoClick(RadioButtonNoReset, true);
        SetResetControls(false);
        break;
    }
    // The field is enabled only for mode 2; for the others SetResetControls has just blanked it.
    // The record holds this ID unsigned, while the channel functions take a signed one.
    if (EditResetChannel->isEnabled())
        ShowChannelName(m_config, EditResetChannel, static_cast<std::int16_t>(m_entry.ResetChannel));
}

TFormSetupTelltalesDetail::~TFormSetupTelltalesDetail() = default;

// Covers the input and output only. The reset channel's name is written where that channel is
// loaded or picked.
void TFormSetupTelltalesDetail::ShowNames()
{
    ShowChannelName(m_config, EditSource, m_entry.Input.ID);
    ShowChannelName(m_config, EditOutput, m_entry.Output.ID);
}

void TFormSetupTelltalesDetail::RefreshRows()
{
    // Box->Refresh may call OnRefresh, which leads back here; the flag ends that loop after one
    // pass.
    if (m_refreshing)
        return;
    m_refreshing = true;
    ShowNames();
    ConditionPanel->Box->Refresh();
    m_refreshing = false;
}

// Changes only what is shown. Callers that give up the reset channel must clear it in m_entry
// themselves, as SetResetMode does.
void TFormSetupTelltalesDetail::SetResetControls(bool enabled)
{
    LabelResetChannel->setEnabled(enabled);
    EditResetChannel->setEnabled(enabled);
    StdButtonSelectResetChannel->setEnabled(enabled);
    if (!enabled)
        EditResetChannel->clear();
}

// Ticking the box enables the reset buttons but not the reset channel controls, which follow the
// chosen mode through SetResetMode. Unticking blanks the output and disables both groups.
void TFormSetupTelltalesDetail::UpdateOutputControls()
{
    const bool on = OutPutCheckBox->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*> {EditOutput, ButtonSelectOutput, RadioButtonNoReset,
                                                             RadioButtonResetOnLap, RadioButtonOnChannelTrue,
                                                             RadioButtonResetTelemetry, StdCheckBoxChannelStart,
                                                             LabelReset})
        control->setEnabled(on);
    if (!on) {
        EditOutput->clear();
        SetResetControls(false);
        // The stored reset mode stays as it was.
        SetCheckedNoClick(RadioButtonNoReset, true);
    }
}

void TFormSetupTelltalesDetail::OutPutCheckBoxClick()
{
    // Only unticking changes the entry. Ticking just opens the controls, and the output still has
    // to be picked before OK accepts it. The ident is removed first, while the ID is still known.
    if (!OutPutCheckBox->isChecked()) {
        if (m_config != nullptr)
            m_config->RemoveIdent(m_entry.Output.ID);
        m_entry.Output.ID = 0;
        m_entry.ResetChannel = 0;
    }
    UpdateOutputControls();
}

// Keeps the rule that a reset channel belongs to mode 2 alone. Going from mode 2 with channel 500
// to mode 3 sets ResetChannel to 0, blanks the field and disables its controls.
void TFormSetupTelltalesDetail::SetResetMode(std::int16_t mode)
{
    m_entry.ResetMode = mode;
    if (mode != 2)
        m_entry.ResetChannel = 0;
    SetResetControls(mode == 2);
}

void TFormSetupTelltalesDetail::RadioButtonNoResetClick()
{
    SetResetMode(0);
}

void TFormSetupTelltalesDetail::RadioButtonResetOnLapClick()
{
    SetResetMode(1);
}

void TFormSetupTelltalesDetail::RadioButtonOnChannelTrueClick()
{
    SetResetMode(2);
}

void TFormSetupTelltalesDetail::RadioButtonResetTelemetryClick()
{
    SetResetMode(3);
}

void TFormSetupTelltalesDetail::StdCheckBoxChannelStartClick()
{
    // Stored as exactly 1 or 0, although loading takes any non-zero value as ticked.
    m_entry.StartWithZero = StdCheckBoxChannelStart->isChecked() ? 1 : 0;
}

void TFormSetupTelltalesDetail::ButtonSelectSourceClick()
{
    bool changed = false;
    if (PickChannel(this, m_entry.Input.ID, -1, -1, m_config, &changed)) {
        // Edited channel data can also affect the condition rows, so they are refreshed as well; a
        // plain pick only needs the names.
        if (changed)
            RefreshRows();
        else
            ShowNames();
    }
    // Outside the branch above, so channel edits are reported even when the pick itself was
    // cancelled.
    if (changed)
        ChannelListChanged = true;
}

void TFormSetupTelltalesDetail::ButtonSelectOutputClick()
{
    // A declined clearing leaves the output as it is.
    if (!ConfirmClearChannel(this, m_entry.Output.ID, m_config, true))
        return;
    // The old output is given up before the picker opens, with its ident removed while the ID is
    // still there. The picker therefore starts from no channel, and cancelling it leaves the
    // output empty; with the box still ticked, OK then asks for one.
    if (m_config != nullptr)
        m_config->RemoveIdent(m_entry.Output.ID);
    m_entry.Output.ID = 0;
    ShowNames();
    bool changed = false;
    std::int16_t id = m_entry.Output.ID;
    // The new ID goes into a local first and reaches the entry only after a confirmed pick,
    // together with its ident.
    if (PickChannelConfirm(this, id, -1, 187, m_config, &changed)) {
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

void TFormSetupTelltalesDetail::StdButtonSelectResetChannelClick()
{
    // Starts from no channel instead of the current one. The entry and the field change only on a
    // confirmed pick, so cancelling keeps the earlier reset channel.
    std::int16_t id = 0;
    if (PickChannel(this, id, -1, 0, m_config)) {
        m_entry.ResetChannel = static_cast<std::uint16_t>(id);
        ShowChannelName(m_config, EditResetChannel, id);
    }
}

// Moves the focus to the button that supplies the missing channel once the message is closed. It
// does not stop anything itself, so the caller has to return.
void TFormSetupTelltalesDetail::AskForChannel(const QString& what, QWidget* focus)
{
    ShowMessageBox(QStringLiteral("You should select an ") + what + QStringLiteral(" channel to proceed"),
                   windowTitle(), MB_OK | MB_ICONINFORMATION);
    focus->setFocus();
}

// Every check that fails returns before the caller's record is touched, leaving the dialog open
// for a correction. The order decides which message appears first: input, availability, output,
// then reset channel.
void TFormSetupTelltalesDetail::ButtonOkClick()
{
    if (m_entry.Input.ID <= 0) {
        AskForChannel(QStringLiteral("input"), ButtonSelectSource);
        return;
    }
    // Only a question, not a condition: answering No continues with the channel as chosen. Without
    // a configuration or a helper the question is skipped.
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    if (helper != nullptr && !helper->IsChannelAvailable(m_entry.Input.ID)
        && ShowMessageBox(QStringLiteral("The input channel is not being generated.\n\n"
                                         "Do you want to change your selection now ?"),
                          windowTitle(), MB_YESNO | MB_ICONWARNING)
               == IDYES) {
        ButtonSelectSource->setFocus();
        return;
    }
    // An unticked box is a valid choice and needs no output.
    if (OutPutCheckBox->isChecked() && m_entry.Output.ID < 1) {
        AskForChannel(QStringLiteral("output"), ButtonSelectOutput);
        return;
    }
    // The signed cast refuses values above 32767 along with 0: a stored 65535 becomes -1 and
    // counts as not selected.
    if (RadioButtonOnChannelTrue->isChecked() && static_cast<std::int16_t>(m_entry.ResetChannel) < 1) {
        AskForChannel(QStringLiteral("reset"), StdButtonSelectResetChannel);
        return;
    }
    // Minimum is the fallback, so 0 is stored both when it is selected and when no type button is.
    m_entry.Type = RadioButtonMaximum->isChecked() ? 1 : RadioButtonAverage->isChecked() ? 2 : 0;
    // The conditions must be saved before they are counted, as the count is taken from the entry.
    // It is the number of the last used slot and not a tally: with only slot 2 filled,
    // ConditionCount is 2.
    ConditionPanel->Box->SaveComparisons(m_entry.Conditions, nullptr);
    m_entry.ConditionCount = minmax_section::LastConditionInUse(m_entry.Conditions);
    *m_record = m_entry;
    accept();
}

void TFormSetupTelltalesDetail::FormClose(bool ok)
{
    // Passes on whether the dialog ended with OK, which closes the scope begun in the constructor.
    m_identChanges.End(ok);
}
