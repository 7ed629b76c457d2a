/*
 * Edits one channel comparison in a dialog: channel, operator, value or second channel, delay,
 * inversion and an optional trigger value modifier. The caller's comparison is copied on
 * construction, the dialog works on the copy, and only a fully accepted OK writes it back, so
 * Cancel leaves the caller's data as it was. Build creates the controls, loads them from the copy
 * and only then connects the signals. From there each change of operator, radio button or check
 * box runs UpdateEnabledStates, and the enabled states it sets decide what OK validates and which
 * fields it stores as zero. The units of the first channel govern how the value is shown and
 * parsed, so nearly everything stays disabled until they are known.
 */
#include "setup/conditions/condition_detail.h"

#include "app/channels/channel_assignment.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "channels/dictionary/channel_list_filer.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "setup/field_units.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The order the operator list offers.
const eCOMPARE_TYPE kOperatorOrder[] = {COMPARE_GREATER_EQUAL, COMPARE_LESS_EQUAL, COMPARE_EQUAL,  COMPARE_GREATER,
                                        COMPARE_LESS,          COMPARE_TRUE,       COMPARE_FALSE,  COMPARE_UPDATED,
                                        COMPARE_BIT_AND,       COMPARE_CHANGED_BY};

// Shown in place of a name when the channel list does not know the channel or there is no list at
// all.
const std::string kNotFound = "Channel Not Found";

QString Text(const std::string& text)
{
    return AnsiToUnicode(text);
}

// Takes the units by value, so the caller's m_units keep their absolute form. The modify-by amount
// is a change to the trigger value rather than a reading, and is therefore shown, checked and
// parsed in these relative units throughout.
DisplayUnits Relative(DisplayUnits units)
{
    units.MakeRelative();
    return units;
}

} // namespace

// With a device configuration, channels are picked through the document and OK also asks about
// channels that nothing generates. The comparison is read at once and written on OK, so it must
// not be null and must outlive the dialog.
TFormConditionDetail::TFormConditionDetail(QWidget* owner, COMPARISON* comparison, bool modifier,
                                           CDeviceConfig* config)
    : QDialog(owner), m_target(comparison), m_copy(*comparison), m_units(UnknownChannelUnits()), m_modifier(modifier),
      m_config(config), m_filer(config ? config->GetChannelListFiler() : nullptr)
{
    Build();
}

// Works from a channel list alone. Without a configuration the pick goes through the list and OK
// skips the questions about channels that are not generated.
TFormConditionDetail::TFormConditionDetail(QWidget* owner, COMPARISON* comparison, bool modifier,
                                           CChannelListFiler* filer)
    : QDialog(owner), m_target(comparison), m_copy(*comparison), m_units(UnknownChannelUnits()), m_modifier(modifier),
      m_config(nullptr), m_filer(filer)
{
    Build();
}

const ChannelList* TFormConditionDetail::Channels() const
{
    return m_filer ? m_filer->GetChannelList() : nullptr;
}

void TFormConditionDetail::Build()
{
    // All operators start out allowed, and this must come before FillOperators, which lists only
    // those switched on. A caller narrows the list after construction with DisableOperator.
    for (const eCOMPARE_TYPE op : kOperatorOrder)
        m_operators[op] = true;
    setWindowTitle(QStringLiteral("Change Comparison"));
    HelpContext = m_modifier ? 1057 : 1084;
    auto* layout = new QVBoxLayout(this);

    GroupBoxComparison = new QGroupBox(QStringLiteral("Comparison"), this);
    auto* grid = new QGridLayout(GroupBoxComparison);
    auto addRow = [&](int row, QWidget* a, QWidget* b, QWidget* c) {
        if (a)
            grid->addWidget(a, row, 0);
        if (b)
            grid->addWidget(b, row, 1);
        if (c)
            grid->addWidget(c, row, 2);
    };
    EditChannel1 = new TStdChannelField(GroupBoxComparison);
    EditChannel1->setObjectName(QStringLiteral("EditChannel1"));
    // The channel fields only display names. The channel ID lives in m_copy and is changed by the
    // pickers, so typed text would have no effect on it.
    EditChannel1->setReadOnly(true);
    ButtonSelectChannel1 = new TStdButton(QStringLiteral("&Select..."), GroupBoxComparison);
    ButtonSelectChannel1->setObjectName(QStringLiteral("ButtonSelectChannel1"));
    auto* labelChannel = new QLabel(QStringLiteral("&Channel :"), GroupBoxComparison);
    // The label's shortcut goes to the button, because the field beside it is read-only and offers
    // nothing to type.
    labelChannel->setBuddy(ButtonSelectChannel1);
    addRow(0, labelChannel, EditChannel1, ButtonSelectChannel1);
    ComboBoxOperator = new TStdComboBox(GroupBoxComparison);
    ComboBoxOperator->setObjectName(QStringLiteral("ComboBoxOperator"));
    LabelOperator = new QLabel(QStringLiteral("&is :"), GroupBoxComparison);
    LabelOperator->setBuddy(ComboBoxOperator);
    addRow(1, LabelOperator, ComboBoxOperator, nullptr);
    RadioButtonValue = new TStdRadioButton(QStringLiteral("&Value :"), GroupBoxComparison);
    RadioButtonValue->setObjectName(QStringLiteral("RadioButtonValue"));
    EditValue = new TStdEdit(GroupBoxComparison);
    EditValue->setObjectName(QStringLiteral("EditValue"));
    LabelValueUnits = new QLabel(QStringLiteral("[units]"), GroupBoxComparison);
    LabelValueUnits->setObjectName(QStringLiteral("LabelValueUnits"));
    addRow(2, RadioButtonValue, EditValue, LabelValueUnits);
    RadioButtonChannel = new TStdRadioButton(QStringLiteral("Cha&nnel :"), GroupBoxComparison);
    RadioButtonChannel->setObjectName(QStringLiteral("RadioButtonChannel"));
    EditChannel2 = new TStdChannelField(GroupBoxComparison);
    EditChannel2->setObjectName(QStringLiteral("EditChannel2"));
    EditChannel2->setReadOnly(true);
    ButtonSelectChannel2 = new TStdButton(QStringLiteral("S&elect..."), GroupBoxComparison);
    ButtonSelectChannel2->setObjectName(QStringLiteral("ButtonSelectChannel2"));
    addRow(3, RadioButtonChannel, EditChannel2, ButtonSelectChannel2);
    EditDelayTime = new TStdEdit(GroupBoxComparison);
    EditDelayTime->setObjectName(QStringLiteral("EditDelayTime"));
    LabelDelay = new QLabel(QStringLiteral("&for :"), GroupBoxComparison);
    LabelDelay->setBuddy(EditDelayTime);
    LabelDelaySeconds = new QLabel(QStringLiteral("seconds"), GroupBoxComparison);
    addRow(4, LabelDelay, EditDelayTime, LabelDelaySeconds);
    layout->addWidget(GroupBoxComparison);

    GroupBoxAdvanced = new QGroupBox(QStringLiteral("Advanced"), this);
    auto* advanced = new QVBoxLayout(GroupBoxAdvanced);
    CheckBoxInvert = new TStdCheckBox(QStringLiteral("Re&verse the result of this com&parison"), GroupBoxAdvanced);
    CheckBoxInvert->setObjectName(QStringLiteral("CheckBoxInvert"));
    advanced->addWidget(CheckBoxInvert);

    GroupBoxModifier = new QGroupBox(QStringLiteral("Trigger value modifier"), this);
    auto* modifier = new QGridLayout(GroupBoxModifier);
    CheckBoxModifiersOn = new TStdCheckBox(QStringLiteral("Use &Trigger value modifier"), GroupBoxModifier);
    CheckBoxModifiersOn->setObjectName(QStringLiteral("CheckBoxModifiersOn"));
    modifier->addWidget(CheckBoxModifiersOn, 0, 0, 1, 3);
    EditModify = new TStdEdit(GroupBoxModifier);
    EditModify->setObjectName(QStringLiteral("EditModify"));
    LabelModify = new QLabel(QStringLiteral("&After alarm is activated, trigger value is modified by :"), GroupBoxModifier);
    LabelModify->setBuddy(EditModify);
    LabelModifyUnits = new QLabel(GroupBoxModifier);
    LabelModifyUnits->setObjectName(QStringLiteral("LabelModifyUnits"));
    modifier->addWidget(LabelModify, 1, 0);
    modifier->addWidget(EditModify, 1, 1);
    modifier->addWidget(LabelModifyUnits, 1, 2);
    EditModifyCount = new TStdEdit(GroupBoxModifier);
    EditModifyCount->setObjectName(QStringLiteral("EditModifyCount"));
    LabelModifyCount = new QLabel(QStringLiteral("&Maximum number of times trigger value is modified :"), GroupBoxModifier);
    LabelModifyCount->setBuddy(EditModifyCount);
    modifier->addWidget(LabelModifyCount, 2, 0);
    modifier->addWidget(EditModifyCount, 2, 1);
    CheckBoxResetDelay = new TStdCheckBox(QStringLiteral("&Reduce trigger value when alarm is inactive for :"),
                                          GroupBoxModifier);
    CheckBoxResetDelay->setObjectName(QStringLiteral("CheckBoxResetDelay"));
    EditResetDelay = new TStdEdit(GroupBoxModifier);
    EditResetDelay->setObjectName(QStringLiteral("EditResetDelay"));
    LabelResetSeconds = new QLabel(QStringLiteral("seconds"), GroupBoxModifier);
    modifier->addWidget(CheckBoxResetDelay, 3, 0);
    modifier->addWidget(EditResetDelay, 3, 1);
    modifier->addWidget(LabelResetSeconds, 3, 2);
    // Without the modifier its group is left out and "Advanced" moves up.
    layout->addWidget(GroupBoxModifier);
    layout->addWidget(GroupBoxAdvanced);
    // The group is built even when it is hidden, so the rest of the class can use its controls
    // without null checks.
    GroupBoxModifier->setVisible(m_modifier);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonOK = new TStdButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new TStdButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    layout->addLayout(buttons);

    // The list is still empty at this point, so FillOperators selects the operator stored in the
    // comparison.
    FillOperators();
    CheckBoxInvert->setChecked(m_copy.Invert != 0);
    ShowNames();
    const DisplayUnits& time = ConditionTimeUnits();
    EditDelayTime->setText(Text(time.Raw16ToText(m_copy.Delay, false)));
    const ChannelList* channels = Channels();
    // A channel that is unset or missing from the list leaves m_unitsKnown false. The value is
    // then not filled in, most controls stay disabled, and OK insists on a channel being selected
    // first.
    if (m_copy.Channel > 0 && channels && channels->HasChannel(m_copy.Channel)) {
        m_units = channels->GetDisplayUnits(m_copy.Channel);
        m_unitsKnown = true;
        EditValue->setText(Text(m_units.Raw16ToText(m_copy.Value, false)));
        LabelValueUnits->setText(Text(m_units.GetBracketedAbbreviation(false)));
        if (m_modifier) {
            const DisplayUnits relative = Relative(m_units);
            EditModify->setText(Text(relative.Raw16ToText(m_copy.ModifyBy, true)));
            LabelModifyUnits->setText(Text(relative.GetBracketedAbbreviation(false)));
        }
    }
    // The record has no flag of its own for the modifier: a nonzero amount means it is in use. In
    // the same way a reset delay above 0 ticks its box, which is why OK stores 0 for whatever is
    // switched off.
    CheckBoxModifiersOn->setChecked(m_copy.ModifyBy != 0);
    CheckBoxResetDelay->setChecked(m_copy.ResetDelay > 0);
    EditModifyCount->setText(QString::number(m_copy.ModifyCount));
    EditResetDelay->setText(Text(time.Raw16ToText(m_copy.ResetDelay, false)));
    (m_copy.Channel2 < 1 ? RadioButtonValue : RadioButtonChannel)->setChecked(true);
    // A second channel below 1 means the comparison is against the value. UpdateEnabledStates does
    // nothing until this flag is set, and as no signal is connected yet, the first run has to be
    // made by hand.
    m_built = true;
    UpdateEnabledStates();

    auto update = [this] { UpdateEnabledStates(); };
    connect(ComboBoxOperator, &QComboBox::currentIndexChanged, this, update);
    // Both radio buttons share one parent and exclude each other, so this one signal fires
    // whichever of them is chosen.
    connect(RadioButtonValue, &QRadioButton::toggled, this, update);
    connect(CheckBoxModifiersOn, &QCheckBox::toggled, this, update);
    connect(CheckBoxResetDelay, &QCheckBox::toggled, this, update);
    connect(ButtonSelectChannel1, &QPushButton::clicked, this, [this] { SelectChannel1Click(); });
    connect(ButtonSelectChannel2, &QPushButton::clicked, this, [this] { SelectChannel2Click(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ApplicationHelpContext(HelpContext); });
    // The filter rewrites or checks the value and delay when they lose the focus, and makes a
    // double-click on a channel field act like its Select button.
    EditValue->installEventFilter(this);
    EditDelayTime->installEventFilter(this);
    EditChannel1->installEventFilter(this);
    EditChannel2->installEventFilter(this);
}

void TFormConditionDetail::FillOperators()
{
    // A refill keeps what the user has selected by now; the stored operator counts only for the
    // first fill.
    const int selected = ComboBoxOperator->count() > 0 ? GetComboObject(*ComboBoxOperator) : m_copy.Operator;
    // Clearing and refilling would otherwise signal index changes while the list is incomplete. No
    // signal is sent for the final selection either, so a caller must run UpdateEnabledStates
    // afterwards.
    ComboBoxOperator->blockSignals(true);
    ComboBoxOperator->clear();
    // Each entry carries its operator number as item data, so the list order and any left-out
    // operators do not affect what is stored. An operator added to the order needs a
    // FindCompareType entry, as its text is read from there.
    for (const eCOMPARE_TYPE op : kOperatorOrder)
        if (m_operators[op])
            ComboBoxOperator->addItem(QString::fromLatin1(FindCompareType(op)->EditorText), static_cast<int>(op));
    // If the selected operator has just been disabled, the first remaining one takes its place.
    SelectComboObjectOrFirst(*ComboBoxOperator, selected);
    ComboBoxOperator->blockSignals(false);
}

void TFormConditionDetail::DisableOperator(eCOMPARE_TYPE op)
{
    m_operators[op] = false;
    FillOperators();
    UpdateEnabledStates();
}

// Refreshes both names from the IDs in m_copy. An ID of 0 or below shows as blank, which tells an
// unset channel from one that cannot be found.
void TFormConditionDetail::ShowNames()
{
    const ChannelList* channels = Channels();
    auto name = [channels](std::int16_t id) {
        if (id <= 0)
            return QString();
        return channels ? Text(channels->GetChannelName(id, kNotFound, "")) : Text(kNotFound);
    };
    EditChannel1->setText(name(m_copy.Channel));
    EditChannel2->setText(name(m_copy.Channel2));
}

// The order matters here: later lines read the enabled state that earlier ones have just set. The
// modifier box must be settled before its fields, the reset delay box before its edit, and the
// value and second channel before their unit label and button.
void TFormConditionDetail::UpdateEnabledStates()
{
    if (!m_built)
        return;
    const int op = GetComboObject(*ComboBoxOperator);
    // True, false and updated look at the first channel alone, so they take neither a value nor a
    // second channel, and with no operand there is nothing for the modifier to change.
    const bool operand = m_unitsKnown && op != COMPARE_TRUE && op != COMPARE_FALSE && op != COMPARE_UPDATED;
    CheckBoxModifiersOn->setEnabled(m_modifier && operand);
    const bool modifierOn = CheckBoxModifiersOn->isEnabled() && CheckBoxModifiersOn->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*> {LabelModify, EditModify, LabelModifyUnits, LabelModifyCount,
                                                        EditModifyCount, CheckBoxResetDelay})
        w->setEnabled(modifierOn);
    LabelModifyUnits->setVisible(modifierOn);
    const bool resetOn = CheckBoxResetDelay->isEnabled() && CheckBoxResetDelay->isChecked();
    EditResetDelay->setEnabled(resetOn);
    LabelResetSeconds->setEnabled(resetOn);
    RadioButtonValue->setEnabled(operand);
    RadioButtonChannel->setEnabled(operand);
    EditValue->setEnabled(operand && RadioButtonValue->isChecked());
    LabelValueUnits->setEnabled(EditValue->isEnabled());
    LabelValueUnits->setVisible(m_unitsKnown);
    EditChannel2->setEnabled(operand && !RadioButtonValue->isChecked());
    ButtonSelectChannel2->setEnabled(EditChannel2->isEnabled());
    // This is a different set from the operand rule: true and false still take a delay, while
    // changed-by takes an operand but no delay.
    const bool delay = m_unitsKnown && op != COMPARE_UPDATED && op != COMPARE_CHANGED_BY;
    LabelDelay->setEnabled(delay);
    EditDelayTime->setEnabled(delay);
    LabelDelaySeconds->setEnabled(delay);
    ComboBoxOperator->setEnabled(m_unitsKnown);
    LabelOperator->setEnabled(m_unitsKnown);
    CheckBoxInvert->setEnabled(m_unitsKnown);
    // Gives a usable start when the modifier is first switched on, as an unused count is stored as
    // 0 but validation needs at least 1. The test is on the exact text, so a count of 3 stays as
    // it is. The reset delay below gets its start value the same way.
    if (EditModifyCount->isEnabled() && EditModifyCount->text() == QStringLiteral("0"))
        EditModifyCount->setText(QStringLiteral("2"));
    if (EditResetDelay->isEnabled() && EditResetDelay->text() == QStringLiteral("0.00"))
        EditResetDelay->setText(QStringLiteral("10.00"));
}

// Returns whether a channel was chosen, while changed reports separately that the channel list was
// altered. The two are independent, so callers have to handle a changed list even when no channel
// was chosen. The channel is passed by reference, which lets the picker write straight into
// m_copy.
bool TFormConditionDetail::SelectChannel(std::int16_t& channel, bool& changed)
{
    changed = false;
    if (m_config)
        return PickChannel(this, channel, 0, -1, m_config, &changed);
    return PickChannelFromList(this, channel, 0, -1, m_filer, &changed);
}

void TFormConditionDetail::SelectChannel1Click()
{
    bool changed = false;
    if (SelectChannel(m_copy.Channel, changed)) {
        ShowNames();
        const ChannelList* channels = Channels();
        if (channels && channels->HasChannel(m_copy.Channel)) {
            const DisplayUnits units = channels->GetDisplayUnits(m_copy.Channel);
            // With equal units the typed value still means the same and is kept. With other units
            // it would be read on a different scale, so the value and the modify-by amount go back
            // to 0 and the unit labels follow.
            if (!m_unitsKnown || !SameUnits(units, m_units)) {
                m_units = units;
                m_unitsKnown = true;
                LabelValueUnits->setText(Text(m_units.GetBracketedAbbreviation(false)));
                EditValue->setText(Text(m_units.Raw16ToText(0, false)));
                if (m_modifier) {
                    const DisplayUnits relative = Relative(m_units);
                    LabelModifyUnits->setText(Text(relative.GetBracketedAbbreviation(false)));
                    EditModify->setText(Text(relative.Raw16ToText(0, true)));
                }
            }
        }
        UpdateEnabledStates();
    }
    // The list may have been edited in the picker without a choice being made, so the names shown
    // can be out of date even when the block above was skipped.
    if (changed) {
        ShowNames();
        m_channelListChanged = true;
    }
}

// The second channel does not affect m_units: values stay in the units of the first, and a
// mismatch between the two is raised only on OK.
void TFormConditionDetail::SelectChannel2Click()
{
    bool changed = false;
    const bool chosen = SelectChannel(m_copy.Channel2, changed);
    if (chosen || changed)
        ShowNames();
    if (changed)
        m_channelListChanged = true;
}

bool TFormConditionDetail::ValidateEdit(QLineEdit* edit)
{
    // Text left in a disabled field must not block OK, since that field plays no part in the
    // comparison.
    if (!edit->isEnabled())
        return true;
    const DisplayUnits& time = ConditionTimeUnits();
    if (edit == EditValue)
        return ValidateUnitsShortEdit(edit, -32768, 32767, QStringLiteral("value"), this, m_units, true, true);
    if (edit == EditDelayTime)
        return ValidateUnitsShortEdit(edit, 0, 32767, QStringLiteral("delay time"), this, time, true, false);
    // The lower limit is 1 because a stored amount of 0 would read as "modifier off" the next time
    // the dialog opens.
    if (edit == EditModify)
        return ValidateUnitsShortEdit(edit, 1, 32767, QStringLiteral("modify by"), this, Relative(m_units), true, true);
    if (edit == EditModifyCount)
        return ValidateIntegerEdit(edit, 1, 32767, QStringLiteral("modify count"), this, true);
    if (edit == EditResetDelay)
        return ValidateUnitsShortEdit(edit, 0, 32767, QStringLiteral("modify delay"), this, time, true, false);
    return true;
}

bool TFormConditionDetail::ValidateAll()
{
    // Stops at the first field that fails, so the user deals with one problem at a time.
    for (QLineEdit* edit : {EditValue, EditDelayTime, EditModify, EditModifyCount, EditResetDelay})
        if (!ValidateEdit(edit))
            return false;
    return true;
}

// Without a configuration or its helper there is no way to tell, and the channel counts as
// generated, so the user is not asked about it.
bool TFormConditionDetail::IsGenerated(std::int16_t id) const
{
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    return helper == nullptr || helper->IsChannelAvailable(id);
}

// Anything but Yes counts as no, including closing the message.
bool TFormConditionDetail::Ask(const QString& text, unsigned flags)
{
    return ShowMessageBox(text, windowTitle(), flags) == IDYES;
}

void TFormConditionDetail::Inform(const QString& text, QWidget* focus)
{
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
    focus->setFocus();
}

void TFormConditionDetail::ButtonOKClick()
{
    if (!m_unitsKnown) {
        Inform(QStringLiteral("You must select a channel to proceed."), ButtonSelectChannel1);
        return;
    }
    // Here Yes means going back to choose another channel, and No accepts the channel as it is.
    // The later questions are worded the other way round: there Yes continues.
    if (m_config && !IsGenerated(m_copy.Channel)
        && Ask(QStringLiteral("The selected channel is not being generated.\n\n"
                              "Do you want to change your selection now ?"),
               MB_YESNO | MB_ICONWARNING)) {
        ButtonSelectChannel1->setFocus();
        return;
    }
    // Must come before the texts are converted below, so that the conversions work on entries
    // which have already passed their range checks.
    if (!ValidateAll())
        return;
    if (RadioButtonChannel->isChecked() && EditChannel2->isEnabled()) {
        if (m_copy.Channel2 < 1) {
            Inform(QStringLiteral("You must select a channel to compare against."), ButtonSelectChannel2);
            return;
        }
        if (m_config && !IsGenerated(m_copy.Channel2)
            && Ask(QStringLiteral("The selected comparison channel is not being generated.\n\n"
                                  "Do you want to change your selection now ?"),
                   MB_YESNO | MB_ICONWARNING)) {
            ButtonSelectChannel2->setFocus();
            return;
        }
        DisplayUnits second = UnknownChannelUnits();
        // A missing list is thrown as the same kind of error as a failed lookup, so both end in
        // one message and leave the dialog open.
        try {
            if (!Channels())
                throw EChannelNotFound();
            second = Channels()->GetDisplayUnits(m_copy.Channel2);
        } catch (const Exception& error) {
            ShowMessageBox(AnsiToUnicode(error.what()), windowTitle(), MB_OK | MB_ICONERROR);
            return;
        }
        const QString tail = QStringLiteral("In most cases this will render the comparison invalid.\n\n"
                                            "If you decide to proceed, you should use the Online|Simulate...\n"
                                            "function to verify that the comparison works as expected.\n\n"
                                            "Are you sure you want to compare these channels?");
        // No is the default button, so pressing Enter without reading does not accept a doubtful
        // comparison.
        const unsigned question = MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2;
        // At most one of the two questions appears: this one needs equal data types and the next
        // needs different ones. Resolution is compared only where the data type already agrees.
        if (second.GetDataType() == m_units.GetDataType()
            && second.GetDecimalExponent() != m_units.GetDecimalExponent()
            && !Ask(QStringLiteral("The selected channels have different base resolutions.\n") + tail, question))
            return;
        if (second.GetDataType() != m_units.GetDataType()
            && !Ask(QStringLiteral("The selected channels have different data types.\n") + tail, question))
            return;
    }
    // From here on m_copy is being filled, yet a return further down still leaves the caller's
    // comparison untouched, because that is assigned only at the very end.
    m_copy.Operator = static_cast<std::int16_t>(GetComboObject(*ComboBoxOperator));
    if (EditValue->isEnabled())
        m_copy.Value = m_units.TextToRaw16(UnicodeToAnsi(EditValue->text()));
    if (m_copy.Operator == COMPARE_BIT_AND) {
        if (m_copy.Value == 0) {
            Inform(QStringLiteral("The comparison entered is always false.\n\n"
                                  "You should change the comparison before continuing."),
                   ComboBoxOperator);
            return;
        }
        // Data type 22 stands for channels without units here, for which bit tests make sense; on
        // other channels the user has to confirm.
        if (m_units.GetDataType() != 22
            && !Ask(QStringLiteral("The Bit And operator should normally only be used on channels which have no units.\n"
                                   "Are you sure you want to use the Bit And operator for this channel ?"),
                    MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2)) {
            ComboBoxOperator->setFocus();
            return;
        }
    }
    // The edit is enabled only when the modifier box is ticked and the operator takes an operand,
    // so this one test covers all of that. When it fails, all three modifier fields become 0, even
    // if the comparison came in with values in them.
    const bool modifierOn = m_modifier && EditModify->isEnabled();
    m_copy.ModifyBy = modifierOn ? Relative(m_units).TextToRaw16(UnicodeToAnsi(EditModify->text())) : 0;
    // The count was checked to lie between 1 and 32767, so the cast to 16 bits loses nothing.
    m_copy.ModifyCount = modifierOn ? static_cast<std::int16_t>(EditModifyCount->text().trimmed().toInt()) : 0;
    m_copy.ResetDelay = modifierOn && EditResetDelay->isEnabled()
        ? ConditionTimeUnits().TextToRaw16(UnicodeToAnsi(EditResetDelay->text()))
        : 0;
    m_copy.Invert = CheckBoxInvert->isChecked() ? 1 : 0;
    // A delay typed before changing to an operator that takes none is dropped rather than stored
    // unseen.
    m_copy.Delay = EditDelayTime->isEnabled() ? ConditionTimeUnits().TextToRaw16(UnicodeToAnsi(EditDelayTime->text())) : 0;
    // Build takes a second channel below 1 as "compare with the value", so an unused one has to be
    // cleared. This waits until OK so that switching between the radio buttons does not lose the
    // chosen channel.
    if (!EditChannel2->isEnabled())
        m_copy.Channel2 = 0;
    *m_target = m_copy;
    accept();
}

void TFormConditionDetail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

bool TFormConditionDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The button's state is checked so that a double-click cannot open a picker which the
        // current settings have disabled, as for the second channel while a value is in use.
        if (watched == EditChannel1 && ButtonSelectChannel1->isEnabled())
            SelectChannel1Click();
        else if (watched == EditChannel2 && ButtonSelectChannel2->isEnabled())
            SelectChannel2Click();
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a popup does not end the entry. A message box raised by a
        // check also takes the focus this way, and must not set off another check.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == EditDelayTime) {
                // Written back in normal form; a text that does not parse is left for OK.
                try {
                    const DisplayUnits& time = ConditionTimeUnits();
                    EditDelayTime->setText(Text(time.Raw16ToText(time.TextToRaw16(UnicodeToAnsi(EditDelayTime->text())), false)));
                } catch (const Exception&) {
                }
            } else if (watched == EditValue && !EditValue->text().isEmpty()
                       && QApplication::focusWidget() != ButtonCancel) {
                // By now the focus has already moved, so a user heading for Cancel is not bothered
                // about a bad value. The result can be ignored because OK validates again, and an
                // empty value is left for OK too.
                ValidateEdit(EditValue);
            }
        }
    }
    // Events are passed on in every case, so the controls still do their own focus and mouse
    // handling.
    return QDialog::eventFilter(watched, event);
}
