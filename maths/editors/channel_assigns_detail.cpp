/*
 * Edits a private copy of one channel maths entry and writes it back to the caller's entry when OK
 * passes its checks. The constructor builds the controls, fills them from the copy and then
 * connects the two combo boxes; after that the handlers keep the copy and the enabled state of the
 * controls in step. Input 1 and input 2 are each a channel or a whole number, and a stored channel
 * ID of 0 means the number is used. Check does the validation for both a single value field losing
 * focus and the whole form on OK. Identifier changes made by the output pickers lie between Begin
 * in the constructor and End in FormClose, so both calls have to stay paired.
 */
#include "maths/editors/channel_assigns_detail.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "device/kvr/dev_wft.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/integer_text.h"
#include "setup/field_units.h"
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
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// These two codes must agree with cases 3 and 4 of LayoutOf, because Check uses them to waive the
// equal units rule and to catch a zero divisor.
constexpr std::int16_t kMultiply = 3;
constexpr std::int16_t kDivide = 4;

// The input 2 group's caption and the scale label by operation; no caption:
// input 2 is not used.
struct OperationLayout {
    // An empty caption also makes ComboBoxOperationChange hide the whole input 2 group, and Check
    // then skips that input.
    QString Input2Caption;
    // Empty for operations without a scale, which hides both the label and the scale box.
    QString ScaleLabel;
};

// The cases are the operation codes stored in the entry. A code without a case, such as 0 or 5,
// yields two empty strings, so neither input 2 nor the scale is shown. A new operation that takes
// a second input needs a case here, or its input 2 cannot be edited and its channel ID is cleared
// on OK.
OperationLayout LayoutOf(std::int32_t operation)
{
    switch (operation) {
    case 1: return {QStringLiteral("Input 2 - Add this value to Input 1"), QString()};
    case 2: return {QStringLiteral("Input 2 - Subtract this value from Input 1"), QString()};
    case 3:
        return {QStringLiteral("Input 2 - Multiply Input 1 by this value"),
                QStringLiteral("then divide by scale factor of :")};
    case 4:
        return {QStringLiteral("Input 2 - Divide Input 1 by this value"),
                QStringLiteral("then multiply by scale factor of :")};
    case 12: return {QStringLiteral("Input 2 - Output is the minimum of Input 1 and Input 2"), QString()};
    case 13: return {QStringLiteral("Input 2 - Output is the maximum of Input 1 and Input 2"), QString()};
    case 14:
        return {QStringLiteral("Input 2 - Range for Output (Output will cycle from 0 to Input 2 value)"), QString()};
    case 15: return {QStringLiteral("Input 2 - Filter constant"), QString()};
    default: return {};
    }
}

// One table both fills the scale box and backs IsScale, so a scale added here is offered and
// accepted together. The values are 16-bit: the next power of ten, 100000, would not fit.
constexpr std::int16_t kScales[] = {1, 10, 100, 1000, 10000};

// Tests for exact membership of kScales, so 100 passes while 50 and 0 do not.
bool IsScale(std::int16_t scale)
{
    for (const std::int16_t allowed : kScales)
        if (scale == allowed)
            return true;
    return false;
}

// A null name leaves the object name unset, as for the plain explanatory texts on the Output page.
QLabel* MakeLabel(const QString& caption, const char* name, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    if (name != nullptr)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

QRadioButton* MakeRadio(const QString& caption, const char* name, QWidget* parent)
{
    auto* radio = new TStdRadioButton(caption, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

QLineEdit* MakeValueEdit(const char* name, QWidget* parent)
{
    auto* edit = new TStdEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// The entry is copied at once, so it must not be null, and the pointer must still be valid when OK
// writes through it. Edits in between touch m_entry alone, which is why Cancel has nothing to undo
// in the caller's entry.
TFormChannelAssignsDetail::TFormChannelAssignsDetail(CHANNEL_MATHS_ENTRY* entry, QWidget* owner, Document* document)
    : TSetupDialog(owner), m_target(entry), m_entry(*entry), m_document(document), m_units1(UnknownChannelUnits()),
      m_units2(UnknownChannelUnits())
{
    HelpContext = 1012;
    setObjectName(QStringLiteral("TFormChannelAssignsDetail"));
    setWindowTitle(QStringLiteral("Change Channel Maths"));
    BuildControls();

    PageControl1->setCurrentWidget(TabSheetInputs);
    // Opened before the user can reach a picker, so that the identifier changes PickOutput makes
    // fall inside the scope that FormClose ends.
    m_identChanges.Begin(m_document);
    LabelSourceValue1Units->setVisible(false);
    LabelSourceValue2Units->setVisible(false);
    // Needs the controls from BuildControls. Besides the texts it sets the known flags and units
    // that Check compares, so they are right even if the user presses OK without picking a
    // channel.
    UpdateChannels();

    ConditionPanel = new TFormConditionPanel(PanelPlaceholder, channel_maths::kConditions, 0, m_document, false);
    (new QVBoxLayout(PanelPlaceholder))->addWidget(ConditionPanel);
    // Loads from the copy; the way back is SaveComparisons in ButtonOkClick, so edits in the box
    // do not reach m_entry before OK.
    ConditionPanel->Box->LoadComparisons(m_entry.Conditions);
    // Hooked up after LoadComparisons, so loading the stored conditions cannot set
    // ChannelListChanged through this handler.
    ConditionPanel->Box->OnRefresh = [this] { RefreshFromBox(); };
    ConditionPanel->show();

    // The operation code is attached as item data, so the number that goes into the entry need not
    // be parsed from the caption.
    for (int code = 0; code < channel_maths::kOperations; ++code)
        ComboBoxOperation->addItem(channel_maths::OperationName(code), code);
    SelectComboObjectOrFirst(*ComboBoxOperation, m_entry.Operation);
    // The scale itself is the item data: the third item carries 100, not its position 2.
    for (const std::int16_t scale : kScales)
        ComboBoxMultDivScale->addItem(QString::number(scale), scale);
    SelectComboObjectOrFirst(*ComboBoxMultDivScale, m_entry.Scale);

    // ID 0 marks a plain number. For a channel the value field is left blank instead of showing a
    // number that is not in use.
    const bool value1 = m_entry.Input1.ID == 0;
    RadioButtonSourceValue1->setChecked(value1);
    RadioButtonSourceChannel1->setChecked(!value1);
    if (value1)
        EditSourceValue1->setText(QString::number(m_entry.Value1));
    const bool value2 = m_entry.Input2.ID == 0;
    RadioButtonSourceValue2->setChecked(value2);
    RadioButtonSourceChannel2->setChecked(!value2);
    if (value2)
        EditSourceValue2->setText(QString::number(m_entry.Value2));
    // setChecked does not emit clicked, so the handlers are called by hand to bring the enabled
    // states in line with the radio buttons.
    RadioButtonSource1Click();
    RadioButtonSource2Click();
    // Reads the operation back from the box into m_entry and sets up input 2 and the scale
    // controls. The scale has no such call here, so a stored scale outside the list stays in
    // m_entry until ButtonOkClick replaces it.
    ComboBoxOperationChange();

    // Ticked without running the click handler, which could otherwise ask the user to confirm
    // clearing a channel. The enabled state is therefore applied separately on the next line.
    SetCheckedNoClick(CheckBoxConditionResult, m_entry.ConditionResult.ID > 0);
    ApplyConditionResultRule();

    // Handlers of the user's changes only; the filling above set what they would.
    connect(ComboBoxOperation, &QComboBox::currentIndexChanged, this, [this] { ComboBoxOperationChange(); });
    connect(ComboBoxMultDivScale, &QComboBox::currentIndexChanged, this, [this] { ComboBoxMultDivScaleChange(); });
}

// The controls belong to their Qt parents and go with the window; the document and the caller's
// entry are not owned, so nothing is released by hand.
TFormChannelAssignsDetail::~TFormChannelAssignsDetail() = default;

// Creates the controls and connects the buttons, radio buttons and check box. The combo boxes are
// left unconnected for the constructor, which fills them first. The control members have no
// initial value, so nothing may use them before this has run.
void TFormChannelAssignsDetail::BuildControls()
{
    PageControl1 = new TStdTabControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheetInputs = new QWidget(PageControl1);
    TabSheetInputs->setObjectName(QStringLiteral("TabSheetInputs"));
    TabSheetOutput = new QWidget(PageControl1);
    TabSheetOutput->setObjectName(QStringLiteral("TabSheetOutput"));
    PageControl1->addTab(TabSheetInputs, QStringLiteral("Inputs"));
    PageControl1->addTab(TabSheetOutput, QStringLiteral("Output"));

    // One input group; the second numbers its names 2 and has other accelerators.
    struct InputControls {
        // The fields hold the addresses of the form's own pointer members, so buildInput can set
        // those members while building either group with the same code.
        QRadioButton** Value;
        QLineEdit** ValueEdit;
        QLabel** Units;
        QRadioButton** Channel;
        QLineEdit** ChannelField;
        QPushButton** Select;
        QLabel** BaseRes;
        QLabel** BaseResVal;
    };
    // Each group box is the parent of its own two radio buttons. Qt makes radio buttons exclusive
    // among siblings, so choosing a channel for input 1 does not disturb the choice for input 2.
    auto buildInput = [](QGroupBox* group, bool second, const InputControls& c) {
        *c.Value = MakeRadio(second ? QStringLiteral("Val&ue :") : QStringLiteral("&Value :"),
                             second ? "RadioButtonSourceValue2" : "RadioButtonSourceValue1", group);
        *c.ValueEdit = MakeValueEdit(second ? "EditSourceValue2" : "EditSourceValue1", group);
        *c.Units = MakeLabel(QString(), second ? "LabelSourceValue2Units" : "LabelSourceValue1Units", group);
        *c.Channel = MakeRadio(second ? QStringLiteral("Cha&nnel :") : QStringLiteral("&Channel :"),
                               second ? "RadioButtonSourceChannel2" : "RadioButtonSourceChannel1", group);
        *c.ChannelField = MakeChannelField(second ? "EditSourceChannel2" : "EditSourceChannel1", group);
        *c.Select = MakeDialogButton(second ? QStringLiteral("S&elect") : QStringLiteral("&Select"),
                                     second ? "ButtonSelectSourceChannel2" : "ButtonSelectSourceChannel1", group);
        *c.BaseRes = MakeLabel(QStringLiteral("Base Resolution :"), second ? "LabelInput2BaseRes" : "LabelInput1BaseRes",
                               group);
        *c.BaseResVal = MakeLabel(QString(), second ? "LabelInput2BaseResVal" : "LabelInput1BaseResVal", group);
        (*c.BaseResVal)->setMinimumWidth(120);
        auto* grid = new QGridLayout(group);
        grid->addWidget(*c.Value, 0, 0);
        grid->addWidget(*c.ValueEdit, 0, 1);
        grid->addWidget(*c.Units, 0, 2);
        grid->addWidget(*c.Channel, 1, 0);
        grid->addWidget(*c.ChannelField, 1, 1);
        grid->addWidget(*c.Select, 1, 2);
        grid->addWidget(*c.BaseRes, 2, 0);
        grid->addWidget(*c.BaseResVal, 2, 1);
        grid->setColumnStretch(1, 1);
    };
    auto* group1 = new QGroupBox(QStringLiteral("Input 1"), TabSheetInputs);
    group1->setObjectName(QStringLiteral("GroupBoxSource1"));
    buildInput(group1, false,
               {&RadioButtonSourceValue1, &EditSourceValue1, &LabelSourceValue1Units, &RadioButtonSourceChannel1,
                &EditSourceChannel1, &ButtonSelectSourceChannel1, &LabelInput1BaseRes, &LabelInput1BaseResVal});
    // Made without a title; ComboBoxOperationChange sets it, since the wording depends on the
    // operation.
    GroupBoxSource2 = new QGroupBox(TabSheetInputs);
    GroupBoxSource2->setObjectName(QStringLiteral("GroupBoxSource2"));
    buildInput(GroupBoxSource2, true,
               {&RadioButtonSourceValue2, &EditSourceValue2, &LabelSourceValue2Units, &RadioButtonSourceChannel2,
                &EditSourceChannel2, &ButtonSelectSourceChannel2, &LabelInput2BaseRes, &LabelInput2BaseResVal});

    auto* calculation = new QGroupBox(QStringLiteral("Calculation Type"), TabSheetInputs);
    calculation->setObjectName(QStringLiteral("GroupBoxCalculation"));
    ComboBoxOperation = new TStdComboBox(calculation);
    ComboBoxOperation->setObjectName(QStringLiteral("ComboBoxOperation"));
    ComboBoxOperation->setMinimumWidth(180);
    auto* operationLabel = MakeLabel(QStringLiteral("&Operation :"), "LabelOperation", calculation);
    operationLabel->setBuddy(ComboBoxOperation);
    LabelMultDivScale = MakeLabel(QString(), "LabelMultDivScale", calculation);
    ComboBoxMultDivScale = new TStdComboBox(calculation);
    ComboBoxMultDivScale->setObjectName(QStringLiteral("ComboBoxMultDivScale"));
    auto* calculationLayout = new QHBoxLayout(calculation);
    calculationLayout->addWidget(operationLabel);
    calculationLayout->addWidget(ComboBoxOperation);
    calculationLayout->addSpacing(12);
    calculationLayout->addWidget(LabelMultDivScale);
    calculationLayout->addWidget(ComboBoxMultDivScale);
    calculationLayout->addStretch();

    auto* inputs = new QVBoxLayout(TabSheetInputs);
    inputs->addWidget(group1);
    inputs->addWidget(GroupBoxSource2);
    inputs->addWidget(calculation);
    inputs->addStretch();

    auto* condition = new QGroupBox(QStringLiteral("Condition"), TabSheetOutput);
    condition->setObjectName(QStringLiteral("GroupBoxCondition"));
    PanelPlaceholder = new QWidget(condition);
    PanelPlaceholder->setObjectName(QStringLiteral("PanelPlaceholder"));
    PanelPlaceholder->setMinimumSize(520, 150);
    auto* conditionLayout = new QVBoxLayout(condition);
    conditionLayout->addWidget(MakeLabel(
        QStringLiteral("Assign expression to Output Channel if any of the following conditions apply :"), nullptr,
        condition));
    conditionLayout->addWidget(MakeLabel(QStringLiteral("(leave blank to assign always)"), nullptr, condition));
    conditionLayout->addWidget(PanelPlaceholder, 1);

    auto* output = new QGroupBox(QStringLiteral("Output Channel"), TabSheetOutput);
    output->setObjectName(QStringLiteral("GroupBoxOutput"));
    EditToChannel = MakeChannelField("EditToChannel", output);
    ButtonSelectToChannel = MakeDialogButton(QStringLiteral("&Select"), "ButtonSelectToChannel", output);
    LabelOutput1BaseResVal = MakeLabel(QString(), "LabelOutput1BaseResVal", output);
    auto* outputLayout = new QGridLayout(output);
    outputLayout->addWidget(EditToChannel, 0, 0, 1, 2);
    outputLayout->addWidget(ButtonSelectToChannel, 0, 2);
    outputLayout->addWidget(MakeLabel(QStringLiteral("Base Resolution :"), "LabelOutput1BaseRes", output), 1, 0);
    outputLayout->addWidget(LabelOutput1BaseResVal, 1, 1);
    outputLayout->setColumnStretch(1, 1);

    auto* result = new QGroupBox(QStringLiteral("Condition Result"), TabSheetOutput);
    result->setObjectName(QStringLiteral("GroupBoxConditionResult"));
    CheckBoxConditionResult = new TStdCheckBox(QStringLiteral("Condition Result Channel :"), result);
    CheckBoxConditionResult->setObjectName(QStringLiteral("CheckBoxConditionResult"));
    EditConditionResultChannel = MakeChannelField("EditConditionResultChannel", result);
    ButtonSelectConditionResultChannel =
        MakeDialogButton(QStringLiteral("S&elect"), "ButtonSelectConditionResultChannel", result);
    auto* resultLayout = new QHBoxLayout(result);
    resultLayout->addWidget(CheckBoxConditionResult);
    resultLayout->addWidget(EditConditionResultChannel, 1);
    resultLayout->addWidget(ButtonSelectConditionResultChannel);

    auto* outputPage = new QVBoxLayout(TabSheetOutput);
    outputPage->addWidget(condition, 1);
    outputPage->addWidget(output);
    outputPage->addWidget(result);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    // The mark is what ValidateOnExit looks for, so that leaving a half-typed number by way of
    // Cancel does not bring up an error message.
    CAuxOutputModeEditorForm::MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // The clicked signal is raised by the user's action and not by setChecked, so filling the form
    // does not run these handlers.
    connect(RadioButtonSourceValue1, &QRadioButton::clicked, this, [this] { RadioButtonSource1Click(); });
    connect(RadioButtonSourceChannel1, &QRadioButton::clicked, this, [this] { RadioButtonSource1Click(); });
    connect(RadioButtonSourceValue2, &QRadioButton::clicked, this, [this] { RadioButtonSource2Click(); });
    connect(RadioButtonSourceChannel2, &QRadioButton::clicked, this, [this] { RadioButtonSource2Click(); });
    connect(ButtonSelectSourceChannel1, &QPushButton::clicked, this, [this] { ButtonSelectSourceChannel1Click(); });
    connect(ButtonSelectSourceChannel2, &QPushButton::clicked, this, [this] { ButtonSelectSourceChannel2Click(); });
    connect(ButtonSelectToChannel, &QPushButton::clicked, this, [this] { ButtonSelectToChannelClick(); });
    connect(ButtonSelectConditionResultChannel, &QPushButton::clicked, this,
            [this] { ButtonSelectConditionResultChannelClick(); });
    // A double click acts like the Select button. The enabled test keeps it from opening the
    // picker while the input is set to a plain number.
    OnDoubleClick(EditSourceChannel1, [this] {
        if (EditSourceChannel1->isEnabled())
            ButtonSelectSourceChannel1Click();
    });
    OnDoubleClick(EditSourceChannel2, [this] {
        if (EditSourceChannel2->isEnabled())
            ButtonSelectSourceChannel2Click();
    });
    // No enabled test here, unlike the other channel fields, because this form never disables the
    // output field.
    OnDoubleClick(EditToChannel, [this] { ButtonSelectToChannelClick(); });
    OnDoubleClick(EditConditionResultChannel, [this] {
        if (EditConditionResultChannel->isEnabled())
            ButtonSelectConditionResultChannelClick();
    });
    connect(CheckBoxConditionResult, &QCheckBox::clicked, this, [this] { CheckBoxConditionResultClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // Lets eventFilter see the fields lose focus, which is where a single value is checked.
    EditSourceValue1->installEventFilter(this);
    EditSourceValue2->installEventFilter(this);
}

// Renews the names alone, which is what RefreshFromBox needs after channel data changed;
// UpdateChannels adds the resolutions and units.
void TFormChannelAssignsDetail::ShowNames()
{
    ShowChannelName(m_document, EditSourceChannel1, m_entry.Input1.ID);
    ShowChannelName(m_document, EditSourceChannel2, m_entry.Input2.ID);
    ShowChannelName(m_document, EditToChannel, m_entry.Output.ID);
    ShowChannelName(m_document, EditConditionResultChannel, m_entry.ConditionResult.ID);
}

// Has to run after an ID in m_entry changes through a picker: Check relies on the units stored
// here, and old ones would let it compare the previous channels.
void TFormChannelAssignsDetail::UpdateChannels()
{
    ShowNames();
    const CChannelListFiler* filer = m_document != nullptr ? m_document->GetChannelListFiler() : nullptr;
    ShowChannelResolution(filer, LabelInput1BaseResVal, m_entry.Input1.ID);
    ShowChannelResolution(filer, LabelInput2BaseResVal, m_entry.Input2.ID);
    ShowChannelResolution(filer, LabelOutput1BaseResVal, m_entry.Output.ID);
    const ChannelList* channels = m_document != nullptr ? m_document->GetChannelList() : nullptr;
    // Reports false when there is no channel list, the ID is not found, or the units cannot be
    // built. The units argument then keeps its former value, so it means nothing without the
    // matching known flag.
    auto unitsOf = [channels](std::int16_t id, DisplayUnits& units) {
        CHANNEL_LIST_ENTRY channel {};
        if (channels == nullptr || !channels->TryGetChannel(id, channel))
            return false;
        try {
            units = DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1);
        } catch (const Exception&) {
            return false;
        }
        return true;
    };
    m_units1Known = unitsOf(m_entry.Input1.ID, m_units1);
    m_units2Known = unitsOf(m_entry.Input2.ID, m_units2);
}

void TFormChannelAssignsDetail::RefreshFromBox()
{
    // Set ahead of the guard, so the change is recorded even when the call arrives during a
    // refresh.
    ChannelListChanged = true;
    // Box->Refresh may call back through OnRefresh into this method; the flag ends such a nested
    // call instead of letting it recurse.
    if (m_refreshing)
        return;
    m_refreshing = true;
    ShowNames();
    ConditionPanel->Box->Refresh();
    m_refreshing = false;
}

// Switches between the two ways of giving input 1 without clearing the one not chosen, so the user
// can switch back. The enabled state matters beyond looks: Check validates the number only if its
// field is enabled.
void TFormChannelAssignsDetail::RadioButtonSource1Click()
{
    const bool value = RadioButtonSourceValue1->isChecked();
    EditSourceValue1->setEnabled(value);
    EditSourceChannel1->setEnabled(!value);
    LabelInput1BaseRes->setEnabled(!value);
    ButtonSelectSourceChannel1->setEnabled(!value);
    LabelInput1BaseResVal->setVisible(!value);
}

void TFormChannelAssignsDetail::RadioButtonSource2Click()
{
    const bool value = RadioButtonSourceValue2->isChecked();
    EditSourceValue2->setEnabled(value);
    EditSourceChannel2->setEnabled(!value);
    LabelInput2BaseRes->setEnabled(!value);
    ButtonSelectSourceChannel2->setEnabled(!value);
    LabelInput2BaseResVal->setVisible(!value);
}

// Also called by the constructor, so it must work before any user change. Hiding input 2 leaves
// its channel and value in m_entry: going from add to an operation without input 2 and back loses
// nothing, and the channel ID is cleared only on OK.
void TFormChannelAssignsDetail::ComboBoxOperationChange()
{
    m_entry.Operation = static_cast<std::int16_t>(GetComboObject(*ComboBoxOperation));
    const OperationLayout layout = LayoutOf(m_entry.Operation);
    GroupBoxSource2->setVisible(!layout.Input2Caption.isEmpty());
    GroupBoxSource2->setTitle(layout.Input2Caption);
    const bool scaled = !layout.ScaleLabel.isEmpty();
    LabelMultDivScale->setVisible(scaled);
    LabelMultDivScale->setText(layout.ScaleLabel);
    ComboBoxMultDivScale->setVisible(scaled);
}

void TFormChannelAssignsDetail::ComboBoxMultDivScaleChange()
{
    m_entry.Scale = static_cast<std::int16_t>(GetComboObject(*ComboBoxMultDivScale));
}

// Shared by the output and the condition result. The argument refers to a field of m_entry, so
// assigning it updates the entry directly.
bool TFormChannelAssignsDetail::PickOutput(std::int16_t& id)
{
    bool changed = false;
    // The picker works on a copy because the old ID is still needed afterwards to remove its
    // identifier.
    std::int16_t chosen = id;
    const bool picked = PickChannelConfirm(this, chosen, -1, -1, m_document, &changed);
    if (picked) {
        if (m_document != nullptr) {
            // Must come before id is overwritten: going from channel 10 to 20 removes 10 and adds
            // 20, while the other order would remove 20.
            m_document->RemoveIdent(id);
            m_document->AddIdent(chosen);
        }
        id = chosen;
        UpdateChannels();
    }
    // Tested apart from picked, so channel data edited inside the picker is shown even when no
    // channel was chosen.
    if (changed)
        RefreshFromBox();
    return picked;
}

void TFormChannelAssignsDetail::ButtonSelectToChannelClick()
{
    PickOutput(m_entry.Output.ID);
}

void TFormChannelAssignsDetail::ButtonSelectConditionResultChannelClick()
{
    PickOutput(m_entry.ConditionResult.ID);
}

void TFormChannelAssignsDetail::ButtonSelectSourceChannel1Click()
{
    bool changed = false;
    // The picker writes straight into the entry. Inputs make no identifier changes here, unlike
    // PickOutput, so no copy of the old ID is needed.
    if (PickChannel(this, m_entry.Input1.ID, -1, -1, m_document, &changed))
        UpdateChannels();
    if (changed)
        RefreshFromBox();
}

void TFormChannelAssignsDetail::ButtonSelectSourceChannel2Click()
{
    bool changed = false;
    if (PickChannel(this, m_entry.Input2.ID, -1, -1, m_document, &changed))
        UpdateChannels();
    if (changed)
        RefreshFromBox();
}

void TFormChannelAssignsDetail::ApplyConditionResultRule()
{
    const bool enabled = CheckBoxConditionResult->isChecked();
    EditConditionResultChannel->setEnabled(enabled);
    ButtonSelectConditionResultChannel->setEnabled(enabled);
}

// Clearing the box drops the channel once the user confirms; ticking it just enables the controls,
// and the ID stays 0 until a channel is picked.
void TFormChannelAssignsDetail::CheckBoxConditionResultClick()
{
    if (!CheckBoxConditionResult->isChecked()) {
        if (ConfirmClearChannel(this, m_entry.ConditionResult.ID, m_document, true)) {
            // The identifier is removed while the ID is still known, before the next statement
            // sets it to 0.
            if (m_document != nullptr)
                m_document->RemoveIdent(m_entry.ConditionResult.ID);
            m_entry.ConditionResult.ID = 0;
            UpdateChannels();
        } else {
            // The user refused, so the tick is put back without a click, which leaves the channel
            // as it was.
            SetCheckedNoClick(CheckBoxConditionResult, true);
        }
    }
    ApplyConditionResultRule();
}

// Asks isHidden and not isVisible: a widget on a tab page that is not current is not visible, and
// with the Output page in front input 2 would wrongly count as unused.
bool TFormChannelAssignsDetail::InputGroupShown() const
{
    return !GroupBoxSource2->isHidden();
}

// Returns false in every case so that Check can report and fail in one statement. The page is
// brought forward first, so the control given the focus is on show when the message closes.
bool TFormChannelAssignsDetail::Inform(const QString& text, QWidget* page, QWidget* focus)
{
    if (page != nullptr)
        PageControl1->setCurrentWidget(page);
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
    if (focus != nullptr)
        focus->setFocus();
    return false;
}

// Without a document or a helper there is nothing to ask, so the channel counts as generated and
// no warning appears.
bool TFormChannelAssignsDetail::IsGenerated(std::int16_t id) const
{
    CDeviceConfigHelper* helper = m_document != nullptr ? m_document->GetHelper() : nullptr;
    return helper == nullptr || helper->IsChannelAvailable(id);
}

// Returns true if the data may be used. Valid numbers are stored in m_entry as they are checked,
// even if a later test fails; the caller's entry is still untouched then.
bool TFormChannelAssignsDetail::Check(QLineEdit* edit)
{
    auto value = [this](QLineEdit* field, const QString& name, std::int16_t& stored) {
        // The limits are those of a 16-bit integer, so the cast below cannot lose digits: 32767 is
        // stored as it is and 32768 is turned down here.
        if (!ValidateIntegerEdit(field, -32768, 32767, name, this, true))
            return false;
        stored = static_cast<std::int16_t>(StrToInt(UnicodeToAnsi(field->text())));
        return true;
    };
    if ((edit == nullptr || edit == EditSourceValue1) && EditSourceValue1->isEnabled()
        && !value(EditSourceValue1, QStringLiteral("source value 1"), m_entry.Value1))
        return false;
    // A number for input 2 matters only if the operation shows the group and the field is enabled;
    // otherwise leftover text there must not block OK.
    if ((edit == nullptr || edit == EditSourceValue2) && InputGroupShown() && EditSourceValue2->isEnabled()
        && !value(EditSourceValue2, QStringLiteral("source value 2"), m_entry.Value2))
        return false;
    // A field losing focus ends here. The tests below concern the finished entry and would be
    // premature while the user is still filling it in.
    if (edit != nullptr)
        return true;

    // One of the two targets is enough: an entry may set just the condition result. ButtonOkClick
    // has by now cleared that ID if its box is not ticked.
    if (m_entry.Output.ID <= 0 && m_entry.ConditionResult.ID <= 0)
        return Inform(QStringLiteral("You must select an output channel to proceed."), TabSheetOutput,
                      ButtonSelectToChannel);

    // A channel that nothing generates is allowed once the user says so.
    auto notGenerated = [this](const QString& text, QWidget* focus) {
        // The question is whether to change the selection, so Yes stops the OK and any other
        // answer keeps the channel. The caller turns the true returned below into a failed check.
        if (ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        PageControl1->setCurrentWidget(TabSheetInputs);
        focus->setFocus();
        return true;
    };
    const bool channel1 = RadioButtonSourceChannel1->isChecked();
    if (channel1) {
        if (m_entry.Input1.ID <= 0)
            return Inform(QStringLiteral("You must select an Input channel."), TabSheetInputs,
                          ButtonSelectSourceChannel1);
        if (!IsGenerated(m_entry.Input1.ID)
            && notGenerated(QStringLiteral("The Input channel is not being generated.\n\n"
                                           "Do you want to change your selection now ?"),
                            ButtonSelectSourceChannel1))
            return false;
    }
    if (!InputGroupShown())
        return true;
    if (RadioButtonSourceChannel2->isChecked()) {
        if (m_entry.Input2.ID <= 0)
            return Inform(QStringLiteral("You must select a second Input channel for this operation."),
                          TabSheetInputs, ButtonSelectSourceChannel2);
        if (!IsGenerated(m_entry.Input2.ID)
            && notGenerated(QStringLiteral("The second Input channel is not being generated.\n\n"
                                           "Do you want to change your selection now ?"),
                            ButtonSelectSourceChannel2))
            return false;
        // Compared only when both inputs are channels. Two channels for the minimum (12) need
        // equal units, and unknown units count as different; for multiply (3) the comparison is
        // skipped.
        if (channel1 && m_entry.Operation != kMultiply && m_entry.Operation != kDivide
            && (!m_units1Known || !m_units2Known || m_units1 != m_units2)) {
            PageControl1->setCurrentWidget(TabSheetInputs);
            ShowMessageBox(QStringLiteral("The units or resolution for Input channel 1 and Input channel 2 are "
                                          "different.\n"
                                          "The Input channels must have the same units and resolution.\n"
                                          "You should select channels with identical units to proceed."),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            ButtonSelectSourceChannel1->setFocus();
            return false;
        }
        return true;
    }
    // Reached only when input 2 is a plain number. Value2 was taken from the field earlier in this
    // same call, so the test sees what is on screen.
    if (m_entry.Operation == kDivide && m_entry.Value2 == 0) {
        Inform(QStringLiteral("This operation would cause a division by zero error.\n"
                              "You should change the second Input value."),
               TabSheetInputs, nullptr);
        // Done here instead of passing the field to Inform, so that the whole text is selected and
        // typing replaces the zero.
        EditSourceValue2->selectAll();
        EditSourceValue2->setFocus();
        return false;
    }
    return true;
}

void TFormChannelAssignsDetail::ValidateOnExit(QLineEdit* edit)
{
    // An empty field is left alone until OK, so the user can move about a form that is not filled
    // in yet. Qt already reports the widget gaining the focus at this point, which is how a move
    // to Cancel is recognised.
    if (edit->text().isEmpty() || CAuxOutputModeEditorForm::IsCancelButton(QApplication::focusWidget()))
        return;
    Check(edit);
}

bool TFormChannelAssignsDetail::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EditSourceValue1 || watched == EditSourceValue2) && event->type() == QEvent::FocusOut) {
        auto* edit = static_cast<QLineEdit*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup such as the context menu is not leaving
        // the field, so neither triggers a message. A field that has been disabled is skipped, as
        // its number is not in use.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && edit->isEnabled())
            ValidateOnExit(edit);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormChannelAssignsDetail::ButtonOkClick()
{
    // Keeps the result at QDialog's Rejected value while a failed check leaves the window open;
    // accept sets it at the end.
    setResult(0);
    // Must precede Check, which accepts a condition result channel in place of an output. It also
    // turns a negative stored ID, shown as unticked, into 0.
    if (!CheckBoxConditionResult->isChecked())
        m_entry.ConditionResult.ID = 0;
    if (!Check(nullptr))
        return;
    // Done after Check has passed, so a refused OK keeps the channel for a user who switches back.
    // The zero is what makes the next opening show the number.
    if (RadioButtonSourceValue1->isChecked())
        m_entry.Input1.ID = 0;
    if (!InputGroupShown() || RadioButtonSourceValue2->isChecked())
        m_entry.Input2.ID = 0;
    // Catches a stored scale that the box does not offer and the user did not touch: 50 becomes 1.
    if (!IsScale(m_entry.Scale))
        m_entry.Scale = 1;
    // Has to come before the copy to the caller's entry, or the edited conditions and their count
    // would be left behind.
    ConditionPanel->Box->SaveComparisons(m_entry.Conditions, &m_entry.ConditionCount);
    *m_target = m_entry;
    accept();
}

// Ends the scope begun in the constructor and passes on whether the window closed with OK, for the
// identifier changes made by PickOutput and the condition result box.
void TFormChannelAssignsDetail::FormClose(bool ok)
{
    m_identChanges.End(ok);
}
