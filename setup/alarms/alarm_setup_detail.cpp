/*
 * Builds and runs the dialog that edits one alarm record across three tab pages. The constructor
 * copies the caller's record into m_entry, creates the controls, connects them and then loads them
 * from that copy. Channel picks and the Include Value box write to m_entry at once, while the
 * other controls are read when OK is pressed. OK first collects the conditions, then runs
 * Validate, then fills the rest of m_entry and copies it back. The decimal places shown follow
 * m_resolution, which the unit list and the places field both work through.
 */
#include "setup/alarms/alarm_setup_detail.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "setup/conditions/condition_panels.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/outputs/form_aux_output_mode_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>
#include <list>

namespace {

// Limits of the arrow control for decimal places. Negative counts are accepted as well as positive
// ones.
constexpr int kMinDecimalPlaces = -12;
constexpr int kMaxDecimalPlaces = 12;
// Given to a blank record, so that a new alarm does not start with a redisplay time of zero.
constexpr std::int16_t kDefaultRedisplaySeconds = 60;

// Tells a blank record from one that has been filled in. The test covers the whole memory of the
// record, including padding bytes, so a single byte that is not zero makes it count as filled in.
bool IsAllZero(const ALARM_SETUP& record)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// The message field need not end in a NUL.
QString MessageText(const ALARM_SETUP& record)
{
    // strnlen stops at the size of the field, so a message that fills all its bytes is read in
    // full without running into the next field.
    return AnsiToUnicode(std::string(record.Message, strnlen(record.Message, alarm_section::kMessageBytes)));
}

// Makes a label owned by parent. With a buddy, the letter after & in the text moves the focus to
// that control; without one the label is plain text.
QLabel* Caption(const QString& text, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (buddy != nullptr)
        label->setBuddy(buddy);
    return label;
}

// Returns the control with its own type, so that creating, naming and storing it fit in one
// expression.
template <class Control>
Control* Named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

// record is dereferenced here, so it must not be null, and the pointer is kept for OK, so the
// record must outlive the dialog. config may be null: the methods here test it before they use it.
TFormAlarmSetupDetail::TFormAlarmSetupDetail(ALARM_SETUP* record, QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_record(record), m_entry(*record), m_config(config), m_ackUnits(2, 2, 0, -1)
{
    HelpContext = 1054;
    setObjectName(QStringLiteral("TFormAlarmSetupDetail"));
    setWindowTitle(QStringLiteral("Change Alarm"));

    PageControl = Named(new TStdTabControl(this), "PageControl");

    // Conditions page.
    TabSheetConditions = Named(new QWidget, "TabSheetConditions");
    PanelConditions = Named(new QWidget(TabSheetConditions), "PanelConditions");
    PanelConditions->setMinimumSize(560, 200);
    auto* modes = new QGroupBox(QStringLiteral("During these modes :"), TabSheetConditions);
    CheckBoxShowModeRace = Named(new TStdCheckBox(QStringLiteral("&RACE"), modes), "CheckBoxShowModeRace");
    CheckBoxShowModePractice =
        Named(new TStdCheckBox(QStringLiteral("&PRACTICE"), modes), "CheckBoxShowModePractice");
    CheckBoxShowModeWarmup = Named(new TStdCheckBox(QStringLiteral("&WARMUP"), modes), "CheckBoxShowModeWarmup");
    auto* modeLayout = new QHBoxLayout(modes);
    for (QCheckBox* box : {CheckBoxShowModeRace, CheckBoxShowModePractice, CheckBoxShowModeWarmup})
        modeLayout->addWidget(box);
    modeLayout->addStretch();
    auto* conditions = new QVBoxLayout(TabSheetConditions);
    conditions->addWidget(
        Caption(QStringLiteral("Activate Alarm if any of the following conditions apply :"), TabSheetConditions));
    conditions->addWidget(PanelConditions, 1);
    conditions->addWidget(modes);

    // Message page.
    TabSheetMessage = Named(new QWidget, "TabSheetMessage");
    auto* messageBox = new QGroupBox(QStringLiteral("Message"), TabSheetMessage);
    EditMessage = Named(new TStdEdit(messageBox), "EditMessage");
    CheckBoxFlashMessage =
        Named(new TStdCheckBox(QStringLiteral("&Flash Message"), messageBox), "CheckBoxFlashMessage");
    auto* messageLayout = new QHBoxLayout(messageBox);
    messageLayout->addWidget(Caption(QStringLiteral("&Text :"), messageBox, EditMessage));
    messageLayout->addWidget(EditMessage, 1);
    messageLayout->addWidget(CheckBoxFlashMessage);
    auto* valueBox = new QGroupBox(QStringLiteral("Value"), TabSheetMessage);
    CheckBoxIncludeValue = Named(new TStdCheckBox(QStringLiteral("Include Value"), valueBox), "CheckBoxIncludeValue");
    LabelValueChannel = Caption(QStringLiteral("Channel :"), valueBox);
    EditValueChannel = MakeChannelField("EditValueChannel", valueBox);
    ButtonSelectValueChannel =
        MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectValueChannel", valueBox);
    ComboBoxUnits = Named(new TStdComboBox(valueBox), "ComboBoxUnits");
    ComboBoxUnits->setMinimumWidth(200);
    LabelUnits = Caption(QStringLiteral("&Units :"), valueBox, ComboBoxUnits);
    EditDecimalPlaces = Named(new TStdEdit(valueBox), "EditDecimalPlaces");
    EditDecimalPlaces->setText(QStringLiteral("0"));
    EditDecimalPlaces->setMaximumWidth(50);
    LabelDecimalPlaces = Caption(QStringLiteral("Decimal &Places :"), valueBox, EditDecimalPlaces);
    // Arrows only: the edit beside them holds the number.
    UpDownDecimalPlaces = Named(new QSpinBox(valueBox), "UpDownDecimalPlaces");
    if (auto* number = UpDownDecimalPlaces->findChild<QLineEdit*>())
        number->hide();
    UpDownDecimalPlaces->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    UpDownDecimalPlaces->setFixedWidth(18);
    {
        const QSignalBlocker blocker(UpDownDecimalPlaces);
        UpDownDecimalPlaces->setRange(kMinDecimalPlaces, kMaxDecimalPlaces);
        UpDownDecimalPlaces->setValue(0);
    }
    // The two value buttons share valueBox as parent, and Qt makes radio buttons with the same
    // parent exclude each other. Moving one to another parent would let both be on.
    RadioButtonShowCurrentValue = Named(new TStdRadioButton(QStringLiteral("Sho&w current value"), valueBox),
                                        "RadioButtonShowCurrentValue");
    RadioButtonShowTriggeredValue =
        Named(new TStdRadioButton(QStringLiteral("Show &value when alarm was triggered"), valueBox),
              "RadioButtonShowTriggeredValue");
    auto* valueLayout = new QGridLayout(valueBox);
    valueLayout->addWidget(CheckBoxIncludeValue, 0, 0, 1, 3);
    valueLayout->addWidget(LabelValueChannel, 1, 0);
    valueLayout->addWidget(EditValueChannel, 1, 1);
    valueLayout->addWidget(ButtonSelectValueChannel, 1, 2);
    valueLayout->addWidget(LabelUnits, 2, 0);
    valueLayout->addWidget(ComboBoxUnits, 2, 1);
    valueLayout->addWidget(LabelDecimalPlaces, 3, 0);
    auto* places = new QHBoxLayout;
    places->addWidget(EditDecimalPlaces);
    places->addWidget(UpDownDecimalPlaces);
    places->addStretch();
    valueLayout->addLayout(places, 3, 1);
    valueLayout->addWidget(RadioButtonShowCurrentValue, 4, 0, 1, 3);
    valueLayout->addWidget(RadioButtonShowTriggeredValue, 5, 0, 1, 3);
    auto* message = new QVBoxLayout(TabSheetMessage);
    message->addWidget(messageBox);
    message->addWidget(valueBox);
    message->addStretch();

    // Options page.
    TabSheetOptions = Named(new QWidget, "TabSheetOptions");
    auto* lightBox = new QGroupBox(QStringLiteral("Warning Light"), TabSheetOptions);
    // The three light buttons form their own exclusive group through lightBox, apart from the
    // value buttons on the Message page.
    RadioButtonLightOff =
        Named(new TStdRadioButton(QStringLiteral("&Do not activate light"), lightBox), "RadioButtonLightOff");
    RadioButtonLightOn = Named(new TStdRadioButton(QStringLiteral("Ac&tivate light"), lightBox), "RadioButtonLightOn");
    RadioButtonLightFlash = Named(new TStdRadioButton(QStringLiteral("&Flash light"), lightBox), "RadioButtonLightFlash");
    auto* light = new QVBoxLayout(lightBox);
    for (QRadioButton* button : {RadioButtonLightOff, RadioButtonLightOn, RadioButtonLightFlash})
        light->addWidget(button);
    auto* ackBox = new QGroupBox(QStringLiteral("Acknowledgement"), TabSheetOptions);
    CheckBoxAckAuto = Named(new TStdCheckBox(QStringLiteral("&Automatically, after"), ackBox), "CheckBoxAckAuto");
    EditAckTime = Named(new TStdEdit(ackBox), "EditAckTime");
    EditAckTime->setMaximumWidth(60);
    LabelAckSeconds = Caption(QStringLiteral("seconds"), ackBox);
    EditRedisplayTime = Named(new TStdEdit(ackBox), "EditRedisplayTime");
    EditRedisplayTime->setMaximumWidth(60);
    auto* ack = new QGridLayout(ackBox);
    ack->addWidget(Caption(QStringLiteral("Remove message :"), ackBox), 0, 0, 1, 4);
    ack->addWidget(CheckBoxAckAuto, 1, 0);
    ack->addWidget(EditAckTime, 1, 1);
    ack->addWidget(LabelAckSeconds, 1, 2);
    ack->addWidget(Caption(QStringLiteral("or when acknowledge button is pressed"), ackBox), 2, 0, 1, 4);
    ack->addWidget(Caption(QStringLiteral("Do not display this message again &until"), ackBox, EditRedisplayTime), 3,
                   0);
    ack->addWidget(EditRedisplayTime, 3, 1);
    ack->addWidget(Caption(QStringLiteral("seconds have elapsed."), ackBox), 3, 2, 1, 2);
    ack->setColumnStretch(3, 1);
    auto* outputBox = new QGroupBox(QStringLiteral("Output Channel"), TabSheetOptions);
    CheckBoxOutputChannel =
        Named(new TStdCheckBox(QStringLiteral("Alarm Status Channel :"), outputBox), "CheckBoxOutputChannel");
    EditOutputChannel = MakeChannelField("EditOutputChannel", outputBox);
    ButtonSelectOutputChannel =
        MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectOutputChannel", outputBox);
    auto* output = new QHBoxLayout(outputBox);
    output->addWidget(CheckBoxOutputChannel);
    output->addWidget(EditOutputChannel, 1);
    output->addWidget(ButtonSelectOutputChannel);
    auto* options = new QVBoxLayout(TabSheetOptions);
    options->addWidget(lightBox);
    options->addWidget(ackBox);
    options->addWidget(outputBox);
    options->addStretch();

    // The pages were created without a parent; addTab hands them to the tab control, which then
    // deletes them with the dialog.
    PageControl->addTab(TabSheetConditions, QStringLiteral("Conditions"));
    PageControl->addTab(TabSheetMessage, QStringLiteral("Message"));
    PageControl->addTab(TabSheetOptions, QStringLiteral("Options"));

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    CAuxOutputModeEditorForm::MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    // The signals are connected before the record is loaded. The check boxes use clicked, which
    // setChecked does not emit, so loading asks no questions and clears no channel. The decimal
    // places field uses textChanged, which setText does emit, so loading that field also runs
    // EditDecimalPlacesChange.
    connect(CheckBoxIncludeValue, &QCheckBox::clicked, this, [this] { CheckBoxIncludeValueClick(); });
    connect(ButtonSelectValueChannel, &QPushButton::clicked, this, [this] { ButtonSelectValueChannelClick(); });
    // A double click does the same as the Select button. The enabled test keeps the picker shut
    // while Include Value is off.
    OnDoubleClick(EditValueChannel, [this] {
        if (EditValueChannel->isEnabled())
            ButtonSelectValueChannelClick();
    });
    connect(ComboBoxUnits, &QComboBox::activated, this, [this] { ComboBoxUnitsChange(); });
    connect(EditDecimalPlaces, &QLineEdit::textChanged, this, [this] { EditDecimalPlacesChange(); });
    // An arrow click writes its number into the edit, whose textChanged then updates m_resolution.
    // The edit is what Validate and OK read.
    connect(UpDownDecimalPlaces, &QSpinBox::valueChanged, this,
            [this](int value) { EditDecimalPlaces->setText(QString::number(value)); });
    connect(CheckBoxAckAuto, &QCheckBox::clicked, this, [this] { CheckBoxAckAutoClick(); });
    connect(CheckBoxOutputChannel, &QCheckBox::clicked, this, [this] { CheckBoxOutputChannelClick(); });
    connect(ButtonSelectOutputChannel, &QPushButton::clicked, this, [this] { ButtonSelectOutputChannelClick(); });
    OnDoubleClick(EditOutputChannel, [this] {
        if (EditOutputChannel->isEnabled())
            ButtonSelectOutputChannelClick();
    });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // The filter sees these two edits lose the focus and rewrites their text in the standard form,
    // see eventFilter.
    EditAckTime->installEventFilter(this);
    EditRedisplayTime->installEventFilter(this);

    // Must come before any pick, because selecting or clearing the output channel adds and removes
    // idents in the config at once. FormClose ends the scope.
    m_identChanges.Begin(m_config);
    // A blank record gets its starting values in the working copy: all three modes, light on and
    // 60 seconds until redisplay. After Cancel the caller's record is still blank.
    if (IsAllZero(m_entry)) {
        m_entry.RaceMode = 1;
        m_entry.PracticeMode = 1;
        m_entry.WarmupMode = 1;
        m_entry.WarningLight = 1;
        m_entry.RedisplayTime = kDefaultRedisplaySeconds;
    }

    CheckBoxIncludeValue->setChecked(m_entry.IncludeValue == 1);
    // The limit depends on whether a value is shown with the message. It is set before the text,
    // so a stored message that is too long is cut as it is loaded.
    EditMessage->setMaxLength(m_entry.IncludeValue == 1 ? alarm_section::kMessageWithValueLength
                                                        : alarm_section::kMessageLength);
    EditMessage->setText(MessageText(m_entry));
    CheckBoxShowModeRace->setChecked(m_entry.RaceMode == 1);
    CheckBoxShowModePractice->setChecked(m_entry.PracticeMode == 1);
    CheckBoxShowModeWarmup->setChecked(m_entry.WarmupMode == 1);
    CheckBoxFlashMessage->setChecked(m_entry.FlashMessage == 1);
    // WarningLight is 1 for on and 2 for flashing. Any other number shows as off, and OK then
    // stores 0: a stored 7 selects the off button and comes back as 0.
    RadioButtonLightOn->setChecked(m_entry.WarningLight == 1);
    RadioButtonLightFlash->setChecked(m_entry.WarningLight == 2);
    RadioButtonLightOff->setChecked(m_entry.WarningLight != 1 && m_entry.WarningLight != 2);

    // AcknowledgeTime holds both the tick and the time. 0 means no automatic removal, -1 means
    // automatic after 0 seconds, and other numbers are the seconds. So -1 shows a ticked box with
    // 0, while 0 leaves the box clear and the edit empty. ButtonOkClick does the reverse.
    CheckBoxAckAuto->setChecked(m_entry.AcknowledgeTime != 0);
    if (m_entry.AcknowledgeTime != 0)
        EditAckTime->setText(AnsiToUnicode(
            m_ackUnits.Raw16ToText(m_entry.AcknowledgeTime == -1 ? 0 : m_entry.AcknowledgeTime, false)));
    EditAckTime->setEnabled(CheckBoxAckAuto->isChecked());
    LabelAckSeconds->setEnabled(CheckBoxAckAuto->isChecked());
    EditRedisplayTime->setText(AnsiToUnicode(m_ackUnits.Raw16ToText(m_entry.RedisplayTime, false)));

    ShowNames();
    // A starting value that ValueChannelUnits replaces on success. Its data type is read after
    // that success, not before.
    DisplayUnits units(22, 0, 0, -1);
    if (m_entry.Value.Channel > 0 && ValueChannelUnits(units)) {
        try {
            // FillUnits goes first because it ends by writing decimal places worked out from
            // m_resolution, which is still 0 here. The stored number of places must overwrite that
            // result.
            FillUnits(units.GetDataType());
            SetDecimalPlacesText(m_entry.Value.DecimalPlaces);
            const DisplayUnits shown(units.GetDataType(), m_entry.Value.Units, 0, -1);
            // Uses the stored unit, whatever the list has selected. With 2 decimal places and a
            // units exponent of 1 the result is -(2 + 1) = -3.
            m_resolution = static_cast<std::int16_t>(-(m_entry.Value.DecimalPlaces + shown.GetUnitsExponent()));
        } catch (const Exception&) {
            // A unit the tables do not know leaves the controls as they are.
        }
    }
    // Comes after the loading above and reads both the Include Value box and the channel in
    // m_entry.
    EnableValueControls();

    PageControl->setCurrentWidget(TabSheetConditions);
    // RefreshNames uses ConditionPanel without a test, so the panel has to exist before the user
    // can reach a channel picker. It is created here, before the constructor returns.
    ConditionPanel = new TFormConditionPanel(PanelConditions, alarm_section::kConditions, 0, m_config, true);
    (new QVBoxLayout(PanelConditions))->addWidget(ConditionPanel);
    ConditionPanel->Box->LoadComparisons(m_entry.Conditions);
    // Hooked up after LoadComparisons, so loading the conditions does not mark the channel list as
    // changed. Later changes in the condition list also refresh the names on the other pages.
    ConditionPanel->Box->OnRefresh = [this] { RefreshNames(); };

    RadioButtonShowCurrentValue->setChecked(m_entry.ShowCurrentValue == 1);
    // A blank record has ShowCurrentValue at 0 and so starts on the triggered value. Ticking
    // Include Value later switches to the current value.
    RadioButtonShowTriggeredValue->setChecked(m_entry.ShowCurrentValue != 1);
    // The tick is not stored by itself: it stands for a status channel other than 0.
    CheckBoxOutputChannel->setChecked(m_entry.StatusChannel != 0);
    EditOutputChannel->setEnabled(CheckBoxOutputChannel->isChecked());
    ButtonSelectOutputChannel->setEnabled(CheckBoxOutputChannel->isChecked());
}

TFormAlarmSetupDetail::~TFormAlarmSetupDetail() = default;

// Looks up the channel in m_entry, not the text of the field. It returns false for no channel, no
// config, no channel list, an unlisted channel, or units that DisplayUnits rejects with an
// exception. In all those cases units keeps its earlier value.
bool TFormAlarmSetupDetail::ValueChannelUnits(DisplayUnits& units) const
{
    const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY channel {};
    if (m_entry.Value.Channel <= 0 || channels == nullptr || !channels->TryGetChannel(m_entry.Value.Channel, channel))
        return false;
    try {
        units = DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// The fields only display names. The ids are held in m_entry, so this has to follow a change of
// either id or of the channel list.
void TFormAlarmSetupDetail::ShowNames()
{
    ShowChannelName(m_config, EditValueChannel, m_entry.Value.Channel);
    ShowChannelName(m_config, EditOutputChannel, m_entry.StatusChannel);
}

void TFormAlarmSetupDetail::RefreshNames()
{
    // Set before the busy test, so the change is recorded even when the call returns early.
    ChannelListChanged = true;
    if (m_busy)
        return;
    // Refreshing the condition list can lead back here through OnRefresh. The flag ends such a
    // nested call instead of letting it recurse.
    m_busy = true;
    ShowNames();
    ConditionPanel->Box->Refresh();
    m_busy = false;
}

// Works in two levels: the channel and the radio buttons need Include Value, while the units and
// decimal places also need a channel. Validate and ButtonOkClick test isEnabled on these controls
// to decide whether to check and store the scaling, so the enabled state is more than appearance.
void TFormAlarmSetupDetail::EnableValueControls()
{
    const bool included = CheckBoxIncludeValue->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(LabelValueChannel), static_cast<QWidget*>(EditValueChannel),
                             static_cast<QWidget*>(ButtonSelectValueChannel),
                             static_cast<QWidget*>(RadioButtonShowCurrentValue),
                             static_cast<QWidget*>(RadioButtonShowTriggeredValue)})
        control->setEnabled(included);
    // With the box ticked and no channel yet, Select can be used but the units stay grey, as there
    // is no data type to list units for.
    const bool format = included && m_entry.Value.Channel > 0;
    for (QWidget* control : {static_cast<QWidget*>(LabelUnits), static_cast<QWidget*>(ComboBoxUnits),
                             static_cast<QWidget*>(LabelDecimalPlaces), static_cast<QWidget*>(EditDecimalPlaces),
                             static_cast<QWidget*>(UpDownDecimalPlaces)})
        control->setEnabled(format);
}

// Lists the units that belong to a data type and keeps each unit id as item data, which
// GetComboObject reads back. It can throw on a unit the tables do not know, so callers wrap it in
// a try block. The list is emptied first and may then be left empty or partly filled.
void TFormAlarmSetupDetail::FillUnits(std::int32_t dataType)
{
    ComboBoxUnits->clear();
    std::list<std::int16_t> unitIds;
    DisplayUnits::GetUnitsInfoList(dataType, unitIds);
    for (const std::int16_t unit : unitIds)
        ComboBoxUnits->addItem(AnsiToUnicode(DisplayUnits(dataType, unit, 0, -1).GetUnitsDescription()),
                               QVariant(static_cast<int>(unit)));
    // Reads the unit from m_entry, so a caller that changes the channel must set Value.Units
    // before calling FillUnits.
    SelectComboObjectOrFirst(*ComboBoxUnits, m_entry.Value.Units);
    // Selecting an item in code does not emit activated, so the decimal places are brought up to
    // date by a direct call.
    ComboBoxUnitsChange();
}

// Sets the edit and the arrows together. The blocker stops the arrows from writing back into the
// edit: for a stored 15 the arrows stop at their limit of 12, and without the blocker the edit
// would change from 15 to 12.
void TFormAlarmSetupDetail::SetDecimalPlacesText(int places)
{
    EditDecimalPlaces->setText(QString::number(places));
    const QSignalBlocker blocker(UpDownDecimalPlaces);
    UpDownDecimalPlaces->setValue(places);
}

// Keeps the resolution when the unit changes and works out how many decimal places it needs in the
// new unit. The choice is not stored in m_entry here; OK reads the list again.
void TFormAlarmSetupDetail::ComboBoxUnitsChange()
{
    DisplayUnits listed(22, 0, 0, -1);
    // Nothing is selected after the list was cleared, and without a listed channel there is no
    // data type to build the units from.
    if (ComboBoxUnits->currentIndex() < 0 || !ValueChannelUnits(listed))
        return;
    try {
        const DisplayUnits shown(listed.GetDataType(), static_cast<std::int16_t>(GetComboObject(*ComboBoxUnits)), 0,
                                 -1);
        SetDecimalPlacesText(shown.GetDisplayDecimals(m_resolution));
    } catch (const Exception&) {
    }
    // Called directly because textChanged stays silent when the new number equals the old one. It
    // sets m_resolution again from the places now shown and the new unit.
    EditDecimalPlacesChange();
}

// Turns the typed decimal places into m_resolution, the value that carries over to the next unit.
// 3 places with a units exponent of 0 give -3; 3 places with an exponent of -2 give -(3 - 2) = -1.
void TFormAlarmSetupDetail::EditDecimalPlacesChange()
{
    DisplayUnits listed(22, 0, 0, -1);
    if (ComboBoxUnits->currentIndex() < 0 || !ValueChannelUnits(listed))
        return;
    bool whole = false;
    const int places = EditDecimalPlaces->text().trimmed().toInt(&whole);
    // Text that is not yet a number, such as an empty field or a lone minus sign while typing,
    // keeps the last resolution.
    if (!whole)
        return;
    try {
        const DisplayUnits shown(listed.GetDataType(), static_cast<std::int16_t>(GetComboObject(*ComboBoxUnits)), 0,
                                 -1);
        m_resolution = static_cast<std::int16_t>(-(places + shown.GetUnitsExponent()));
    } catch (const Exception&) {
    }
}

// Applies the length limit that goes with the current state of Include Value. Text beyond the
// limit is lost, and changing the box back does not restore it.
void TFormAlarmSetupDetail::CutMessage()
{
    const int length =
        CheckBoxIncludeValue->isChecked() ? alarm_section::kMessageWithValueLength : alarm_section::kMessageLength;
    EditMessage->setMaxLength(length);
    if (EditMessage->text().size() > length)
        EditMessage->setText(EditMessage->text().left(length));
}

void TFormAlarmSetupDetail::CheckBoxIncludeValueClick()
{
    // Asks only when there is a channel to lose. A refusal ticks the box again and returns before
    // anything in m_entry has changed.
    if (!CheckBoxIncludeValue->isChecked() && m_entry.Value.Channel > 0
        && !ConfirmWarning("Are you sure you want to remove the assigned value channel from this alarm ?")) {
        SetCheckedNoClick(CheckBoxIncludeValue, true);
        return;
    }
    if (CheckBoxIncludeValue->isChecked()) {
        m_entry.IncludeValue = 1;
        RadioButtonShowCurrentValue->setChecked(true);
    } else {
        m_entry.IncludeValue = 0;
        // The channel goes from m_entry before EnableValueControls runs below, which turns the
        // unit and decimal controls off.
        m_entry.Value.Channel = 0;
        EditValueChannel->clear();
        ComboBoxUnits->clear();
        const QSignalBlocker blocker(EditDecimalPlaces);
        EditDecimalPlaces->clear();
    }
    CutMessage();
    EnableValueControls();
}

void TFormAlarmSetupDetail::ButtonSelectValueChannelClick()
{
    bool changed = false;
    // The picker works on a local id, so m_entry changes only after a pick that succeeded.
    std::int16_t id = m_entry.Value.Channel;
    if (PickChannel(this, id, -1, -1, m_config, &changed)) {
        m_entry.Value.Channel = id;
        ShowNames();
        const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
        CHANNEL_LIST_ENTRY channel {};
        if (channels != nullptr && channels->TryGetChannel(id, channel)) {
            // The unit and the resolution must be in place before FillUnits, which selects the
            // unit from m_entry and has ComboBoxUnitsChange work out the places from m_resolution.
            // The new channel thus starts with its own unit and resolution instead of those of the
            // channel before it.
            m_entry.Value.Units = channel.Units;
            m_resolution = channel.DecimalExponent;
            EnableValueControls();
            try {
                FillUnits(channel.DataType);
            } catch (const Exception&) {
            }
        }
    }
    // Tested outside the pick, since the channel list can be reported as changed even when no
    // channel was chosen.
    if (changed)
        RefreshNames();
}

// Unticking leaves the typed time in place but greyed. Validate and OK go by the enabled state of
// the edit, so the old text is ignored until the box is ticked again.
void TFormAlarmSetupDetail::CheckBoxAckAutoClick()
{
    EditAckTime->setEnabled(CheckBoxAckAuto->isChecked());
    LabelAckSeconds->setEnabled(CheckBoxAckAuto->isChecked());
}

void TFormAlarmSetupDetail::CheckBoxOutputChannelClick()
{
    if (!CheckBoxOutputChannel->isChecked()) {
        // Unticking gives up the status channel, which takes a confirmation. On yes its ident
        // leaves the config straight away and the id becomes 0; on no the box is ticked again and
        // the channel stays.
        if (ConfirmClearChannel(this, m_entry.StatusChannel, m_config, true)) {
            if (m_config != nullptr)
                m_config->RemoveIdent(m_entry.StatusChannel);
            m_entry.StatusChannel = 0;
            EditOutputChannel->clear();
        } else {
            SetCheckedNoClick(CheckBoxOutputChannel, true);
        }
    }
    // Reads the box after the question, because a refusal has changed it back.
    EditOutputChannel->setEnabled(CheckBoxOutputChannel->isChecked());
    ButtonSelectOutputChannel->setEnabled(CheckBoxOutputChannel->isChecked());
}

void TFormAlarmSetupDetail::ButtonSelectOutputChannelClick()
{
    bool changed = false;
    std::int16_t id = m_entry.StatusChannel;
    if (PickChannelConfirm(this, id, -1, 5, m_config, &changed)) {
        if (m_config != nullptr) {
            // The old ident is removed before the new one is added. If the same channel is picked
            // again it is still there at the end; in the other order it would be added and then
            // removed.
            m_config->RemoveIdent(m_entry.StatusChannel);
            m_config->AddIdent(id);
        }
        m_entry.StatusChannel = id;
        ShowNames();
    }
    if (changed)
        RefreshNames();
}

// Brings the page forward before giving the focus, so that the control is visible when it receives
// it. focus may be null when only the page matters.
void TFormAlarmSetupDetail::ShowPage(QWidget* page, QWidget* focus)
{
    PageControl->setCurrentWidget(page);
    if (focus != nullptr)
        focus->setFocus();
}

// Stops at the first problem and returns false with the page concerned in front. The yes/no
// questions are warnings: answering No carries on with the value as it is. A missing message or
// value channel has no such way past.
bool TFormAlarmSetupDetail::Validate()
{
    // Disabled fields are skipped, as their contents are not going to be stored. The page is shown
    // before the check so that any complaint appears over the field it is about.
    if (EditDecimalPlaces->isEnabled()) {
        PageControl->setCurrentWidget(TabSheetMessage);
        if (!ValidateSpinEdit(EditDecimalPlaces, *UpDownDecimalPlaces, QStringLiteral("decimal places"), this, true))
            return false;
    }
    if (EditAckTime->isEnabled()) {
        PageControl->setCurrentWidget(TabSheetOptions);
        if (!ValidateUnitsShortEdit(EditAckTime, 0, 32767, QStringLiteral("acknowledge time"), this, m_ackUnits, true,
                                    false))
            return false;
    }
    // The redisplay time has no box to turn it off, so it is checked on every OK.
    PageControl->setCurrentWidget(TabSheetOptions);
    if (!ValidateUnitsShortEdit(EditRedisplayTime, 0, 32767, QStringLiteral("redisplay time"), this, m_ackUnits, true,
                                false))
        return false;
    // The edit is enabled while Alarm Status Channel is ticked. Answering No saves the alarm with
    // status channel 0, and the box is then clear when the alarm is opened again.
    if (EditOutputChannel->isEnabled() && m_entry.StatusChannel <= 0
        && ShowMessageBox(QStringLiteral("There is no Output channel selected for the Alarm Status output channel.\n\n"
                                         "Do you want to select a channel now ?"),
                          windowTitle(), MB_YESNO | MB_ICONWARNING)
               == IDYES) {
        ShowPage(TabSheetOptions, ButtonSelectOutputChannel);
        return false;
    }
    if (EditMessage->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("You should enter a message for this alarm."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        ShowPage(TabSheetMessage, EditMessage);
        return false;
    }
    if (CheckBoxIncludeValue->isChecked()) {
        if (m_entry.Value.Channel <= 0) {
            ShowMessageBox(QStringLiteral("You should select a value channel for this message."), windowTitle(),
                           MB_OK | MB_ICONINFORMATION);
            ShowPage(TabSheetMessage, ButtonSelectValueChannel);
            return false;
        }
        CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
        // Without a helper the availability of the channel cannot be asked, so the question is
        // skipped.
        if (helper != nullptr && !helper->IsChannelAvailable(m_entry.Value.Channel)
            && ShowMessageBox(QStringLiteral("The value channel for this message is not being generated.\n\n"
                                             "Do you want to change your selection now ?"),
                              windowTitle(), MB_YESNO | MB_ICONWARNING)
                   == IDYES) {
            ShowPage(TabSheetMessage, ButtonSelectValueChannel);
            return false;
        }
    }
    return true;
}

// Each early return leaves the dialog open and the caller's record as it was, since everything up
// to the final copy works on m_entry.
void TFormAlarmSetupDetail::ButtonOkClick()
{
    // Writes the conditions and their count into m_entry, so the test below sees what is in the
    // panel now and not what was loaded.
    ConditionPanel->Box->SaveComparisons(m_entry.Conditions, &m_entry.ConditionCount);
    if (m_entry.ConditionCount == 0) {
        ShowMessageBox(QStringLiteral("You must assign at least one condition for this Alarm."), windowTitle(),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    if (!CheckBoxOutputChannel->isChecked())
        m_entry.StatusChannel = 0;
    if (!Validate())
        return;

    // Clearing the whole field first leaves no remains of a longer old message behind a shorter
    // new one.
    std::memset(m_entry.Message, 0, sizeof m_entry.Message);
    const std::string message = UnicodeToAnsi(EditMessage->text().left(alarm_section::kMessageLength));
    // The text was cut by characters above; this cuts by bytes as well, because one character can
    // take more than one byte in some ANSI code pages.
    std::memcpy(m_entry.Message, message.data(), std::min<std::size_t>(message.size(), alarm_section::kMessageLength));
    m_entry.RaceMode = CheckBoxShowModeRace->isChecked() ? 1 : 0;
    m_entry.PracticeMode = CheckBoxShowModePractice->isChecked() ? 1 : 0;
    m_entry.WarmupMode = CheckBoxShowModeWarmup->isChecked() ? 1 : 0;
    m_entry.FlashMessage = CheckBoxFlashMessage->isChecked() ? 1 : 0;
    if (EditAckTime->isEnabled()) {
        const std::int16_t seconds = m_ackUnits.TextToRaw16(UnicodeToAnsi(EditAckTime->text()));
        // Typed 0 is stored as -1, because 0 is kept for no automatic removal. 5 is stored as 5.
        // Validate has already limited the time to 0 to 32767, so a typed -1 does not get this
        // far.
        m_entry.AcknowledgeTime = seconds == 0 ? -1 : seconds;
    } else {
        m_entry.AcknowledgeTime = 0;
    }
    m_entry.WarningLight = RadioButtonLightOn->isChecked() ? 1 : RadioButtonLightFlash->isChecked() ? 2 : 0;
    m_entry.RedisplayTime = m_ackUnits.TextToRaw16(UnicodeToAnsi(EditRedisplayTime->text()));

    // The unit and places are stored together through the helper, which gets the address of
    // m_entry.Value and can refuse them. With no value channel the controls are disabled and the
    // step is skipped. If the config is not of the expected document type, OK stops with the same
    // message.
    if (ComboBoxUnits->isEnabled() && EditDecimalPlaces->isEnabled()) {
        auto* document = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(m_config);
        const auto unit = static_cast<std::int16_t>(GetComboObject(*ComboBoxUnits));
        const auto places = static_cast<std::int16_t>(EditDecimalPlaces->text().trimmed().toInt());
        if (document == nullptr
            || !document->GetHelperT()->SetChannelScaling(reinterpret_cast<std::uint8_t*>(&m_entry.Value), unit,
                                                          places)) {
            ShowMessageBox(QStringLiteral("The number of decimal places is outside the range for the Value channel."),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            ShowPage(TabSheetMessage, EditDecimalPlaces);
            return;
        }
    }
    // Everything that can still stop OK lies above. From here the whole record is copied in one
    // assignment and the dialog closes.
    m_entry.ShowCurrentValue = RadioButtonShowCurrentValue->isChecked() ? 1 : 0;
    *m_record = m_entry;
    accept();
}

// Passes the text through the raw value and back when the focus leaves either time field, so the
// user sees the number as it will be stored. Text that cannot be converted stays as typed.
bool TFormAlarmSetupDetail::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EditAckTime || watched == EditRedisplayTime) && event->type() == QEvent::FocusOut) {
        auto* edit = static_cast<QLineEdit*>(watched);
        try {
            const std::int16_t seconds = m_ackUnits.TextToRaw16(UnicodeToAnsi(edit->text()));
            edit->setText(AnsiToUnicode(m_ackUnits.Raw16ToText(seconds, false)));
        } catch (const Exception&) {
            // OK checks the field again and reports it.
        }
    }
    // The event still goes on to the base class and the edit, which need it for their own focus
    // handling.
    return QDialog::eventFilter(watched, event);
}

// Closes the scope opened in the constructor and passes on whether the dialog ended with OK.
void TFormAlarmSetupDetail::FormClose(bool ok)
{
    m_identChanges.End(ok);
}
