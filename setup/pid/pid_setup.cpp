/*
 * Lets the user edit the PID controllers of a configuration in two windows, a list and an editor
 * for one controller. The list works on a copy of the whole section and writes it to the image on
 * OK; the editor works on a copy of one record and puts it back into the list's copy on its own
 * OK, so Cancel at either level drops the values entered there. In the editor, RefreshForm shows
 * the channel names and units, ApplyEnableRules decides which fields count, and CheckEdit turns
 * text into raw values in m_entry. The three term pages keep their own copies, which StoreTerm
 * moves into m_entry when a page is left or OK is pressed.
 */
#include "setup/pid/pid_setup.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "setup/field_units.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/outputs/form_aux_output_mode_editor.h"
#include "setup/pid/pid_component_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// An ID of 0 or below means no channel and gives an empty text, while a positive ID without a
// configuration or channel list still gives "Channel Not Found", so a used slot never looks empty.
QString DictionaryName(CDeviceConfig* config, std::int16_t id)
{
    if (id <= 0)
        return {};
    const ChannelList* list = config != nullptr ? config->GetChannelList() : nullptr;
    return AnsiToUnicode(list != nullptr ? list->GetChannelName(id, "Channel Not Found", "") : "Channel Not Found");
}

// The units of a listed channel with whole raw values; false when unknown.
bool ChannelUnits(CDeviceConfig* config, std::int16_t id, DisplayUnits& units)
{
    // Every path that returns false leaves units as it was, so a caller must go by the result and
    // not by the units it still holds.
    const ChannelList* list = config != nullptr ? config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY channel {};
    if (id <= 0 || list == nullptr || !list->TryGetChannel(id, channel))
        return false;
    try {
        // The units are built from the dictionary entry and the constructor may throw on values it
        // does not accept; such a channel then counts as unknown instead of ending the refresh.
        units = DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

QString UnitsText(const DisplayUnits& units, std::int16_t raw)
{
    return AnsiToUnicode(units.Raw16ToText(raw, true));
}

QLineEdit* ValueEdit(const char* name, QWidget* parent)
{
    auto* edit = new TStdEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(110);
    return edit;
}

QLabel* UnitsLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(50);
    return label;
}

} // namespace

// The exponent of -2 makes one raw step a hundredth: raw 1 reads as 0.01 and raw 150 as 1.50. The
// object is static because CheckEdit keeps a pointer to it in its field table.
const DisplayUnits& PidSamplePeriodUnits()
{
    static const DisplayUnits units(2, 1, -2, -1);
    return units;
}

// ---- list window

TFormPIDSetup::TFormPIDSetup(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner), m_config(config), m_section(pid_section::Read(config))
{
    HelpContext = 1021;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("TFormPIDSetup"));
    setWindowTitle(QStringLiteral("PID Control Setup"));
    // Row 0 holds the column titles, hence the extra row: controller i sits in row i + 1
    // throughout this window.
    StringGridPIDs = new QTableWidget(pid_section::kControllers + 1, 3, this);
    StringGridPIDs->setObjectName(QStringLiteral("StringGridPIDs"));
    StringGridPIDs->setAccessibleName(QStringLiteral("PID Controllers"));
    StringGridPIDs->horizontalHeader()->hide();
    StringGridPIDs->verticalHeader()->hide();
    StringGridPIDs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridPIDs->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridPIDs->setSelectionMode(QAbstractItemView::SingleSelection);
    SetGridFixedRows(*StringGridPIDs, 1);
    StringGridPIDs->setColumnWidth(0, 50);
    StringGridPIDs->setColumnWidth(1, 180);
    StringGridPIDs->setColumnWidth(2, 180);
    ButtonChange = MakeDialogButton(QStringLiteral("&Change..."), "ButtonChange", this);
    ButtonClear = MakeDialogButton(QStringLiteral("Cl&ear"), "ButtonClear", this);
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(ButtonChange);
    listButtons->addWidget(ButtonClear);
    listButtons->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGridPIDs, 1);
    layout->addLayout(listButtons);
    layout->addLayout(buttons);

    connect(ButtonChange, &QPushButton::clicked, this, [this] { ButtonChangeClick(); });
    connect(StringGridPIDs, &QTableWidget::cellDoubleClicked, this, [this] { ButtonChangeClick(); });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    ScaleAndFitGrid(*StringGridPIDs, true);
    SetGridCell(*StringGridPIDs, 0, 0, QStringLiteral("PID"));
    SetGridCell(*StringGridPIDs, 1, 0, QStringLiteral("Feedback Channel"));
    SetGridCell(*StringGridPIDs, 2, 0, QStringLiteral("Output Channel"));
    for (int i = 0; i < pid_section::kControllers; ++i)
        SetGridCell(*StringGridPIDs, 0, i + 1, QString::number(i + 1));
    FillRows();
    SelectController(0);
}

TFormPIDSetup::~TFormPIDSetup() = default;

// The names come from m_section and not from the image, so the grid also shows changes that OK has
// not written yet. It has to run again after each change to a record.
void TFormPIDSetup::FillRows()
{
    for (int i = 0; i < pid_section::kControllers; ++i) {
        SetGridCell(*StringGridPIDs, 1, i + 1, DictionaryName(m_config, m_section.Controllers[i].Feedback.ID));
        SetGridCell(*StringGridPIDs, 2, i + 1, DictionaryName(m_config, m_section.Controllers[i].Output.ID));
    }
}

void TFormPIDSetup::SelectController(int index)
{
    StringGridPIDs->setCurrentCell(index + 1, 0);
}

// Turns the grid row back into a controller index: row 4 gives 3. The title row gives -1 and a
// grid with no current cell gives -2 before the test; both come back as -1, which the callers take
// as nothing to do.
int TFormPIDSetup::SelectedController() const
{
    const int index = StringGridPIDs->currentRow() - 1;
    return index >= 0 && index < pid_section::kControllers ? index : -1;
}

void TFormPIDSetup::ButtonChangeClick()
{
    const int index = SelectedController();
    if (index < 0)
        return;
    // The editor gets a pointer into m_section, which stays in place while the editor runs, and it
    // writes there only when its OK succeeds.
    TFormPIDSetupDetail detail(m_config, nullptr, &m_section.Controllers[index]);
    ExecDialog(detail);
    // The rows are filled whatever way the editor closed, since its channel pickers can report a
    // changed dictionary even when the record itself is not stored.
    FillRows();
}

void TFormPIDSetup::ButtonClearClick()
{
    const int index = SelectedController();
    if (index < 0)
        return;
    // No is the default button, so a stray Enter does not wipe the controller.
    if (ShowMessageBox(QStringLiteral("Are you sure you want to remove all settings for PID %1 ?").arg(index + 1),
                       windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        != IDYES)
        return;
    PID_CONTROLLER& pid = m_section.Controllers[index];
    if (m_config != nullptr) {
        // The idents must go before the record is zeroed, because their IDs are read from it. Only
        // channels the controller puts out are removed, its own output and one per term; the aim,
        // feedback, feed forward, multiplier and activation channels are merely inputs here.
        m_config->RemoveIdent(pid.Output.ID);
        for (const PID_COMPONENT& term : pid.Terms)
            m_config->RemoveIdent(term.Output.ID);
    }
    // All zeros is the empty state of a controller: no channels, constants of 0 and no term
    // limits. The image keeps the old record until OK is pressed in this window.
    std::memset(static_cast<void*>(&pid), 0, sizeof pid);
    FillRows();
}

void TFormPIDSetup::ButtonOkClick()
{
    // The channel count check may keep the window open after the write.
    CImageRestorePoint before(m_config);
    pid_section::Write(m_config, m_section);
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // On a failed count the image goes back to the state saved before the write, but m_section
    // keeps the edits, so the user can change something and press OK again. Without a helper there
    // is no count to check and the window closes.
    if (helper != nullptr && !helper->CheckChannelCount(true)) {
        before.Restore();
        return;
    }
    CloseAccepted();
}

// ---- editor

TFormPIDSetupDetail::TFormPIDSetupDetail(CDeviceConfig* config, QWidget* owner, PID_CONTROLLER* record)
    : TSetupDialog(owner), m_config(config), m_record(record), m_entry(*record),
      m_outputUnits(UnknownChannelUnits()), m_feedbackUnits(UnknownChannelUnits())
{
    // The record was already copied into m_entry by the initializer list and is written again on
    // OK, so it must not be null and must outlive this window. A null configuration is allowed:
    // channels then count as unknown.
    HelpContext = 1009;
    setObjectName(QStringLiteral("TFormPIDSetupDetail"));
    setWindowTitle(QStringLiteral("Change PID Control"));
    PageControl1 = new TStdTabControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    TabSheetFeedback = new QWidget;
    TabSheetFeedback->setObjectName(QStringLiteral("TabSheetFeedback"));
    auto* aim = new QGroupBox(QStringLiteral("Aim Value"), TabSheetFeedback);
    RadioButtonAimValueConstant = new TStdRadioButton(QStringLiteral("&Constant :"), aim);
    RadioButtonAimValueConstant->setObjectName(QStringLiteral("RadioButtonAimValueConstant"));
    EditAimValue = ValueEdit("EditAimValue", aim);
    LabelAimValueUnits = UnitsLabel("LabelAimValueUnits", aim);
    RadioButtonAimValueChannel = new TStdRadioButton(QStringLiteral("Cha&nnel :"), aim);
    RadioButtonAimValueChannel->setObjectName(QStringLiteral("RadioButtonAimValueChannel"));
    EditAimValueChannel = MakeChannelField("EditAimValueChannel", aim);
    ButtonSelectAimValueChannel = MakeDialogButton(QStringLiteral("Selec&t..."), "ButtonSelectAimValueChannel", aim);
    auto* aimLayout = new QGridLayout(aim);
    aimLayout->addWidget(RadioButtonAimValueConstant, 0, 0);
    aimLayout->addWidget(EditAimValue, 0, 1);
    aimLayout->addWidget(LabelAimValueUnits, 0, 2);
    aimLayout->addWidget(RadioButtonAimValueChannel, 1, 0);
    aimLayout->addWidget(EditAimValueChannel, 1, 1, 1, 2);
    aimLayout->addWidget(ButtonSelectAimValueChannel, 1, 3);
    aimLayout->setColumnStretch(2, 1);

    auto* feedback = new QGroupBox(QStringLiteral("Feedback"), TabSheetFeedback);
    EditFeedbackChannel = MakeChannelField("EditFeedbackChannel", feedback);
    ButtonSelectFeedbackChannel =
        MakeDialogButton(QStringLiteral("S&elect..."), "ButtonSelectFeedbackChannel", feedback);
    EditSamplePeriod = ValueEdit("EditSamplePeriod", feedback);
    LabelSamplePeriodUnits = UnitsLabel("LabelSamplePeriodUnits", feedback);
    auto* feedbackLayout = new QGridLayout(feedback);
    auto* feedbackLabel = new QLabel(QStringLiteral("&Feedback Channel :"), feedback);
    // The channel field is filled through the picker, so the label's shortcut leads to the Select
    // button and not to the field.
    feedbackLabel->setBuddy(ButtonSelectFeedbackChannel);
    feedbackLayout->addWidget(feedbackLabel, 0, 0);
    feedbackLayout->addWidget(EditFeedbackChannel, 0, 1, 1, 2);
    feedbackLayout->addWidget(ButtonSelectFeedbackChannel, 0, 3);
    auto* periodLabel = new QLabel(QStringLiteral("Sam&ple Period :"), feedback);
    periodLabel->setBuddy(EditSamplePeriod);
    feedbackLayout->addWidget(periodLabel, 1, 0);
    feedbackLayout->addWidget(EditSamplePeriod, 1, 1);
    feedbackLayout->addWidget(LabelSamplePeriodUnits, 1, 2);
    feedbackLayout->setColumnStretch(2, 1);

    auto* hysteresis = new QGroupBox(QStringLiteral("Hysteresis"), TabSheetFeedback);
    LabelHysteresisLowerLimit = new QLabel(QStringLiteral("&Lower error limit :"), hysteresis);
    EditHysteresisLowerLimit = ValueEdit("EditHysteresisLowerLimit", hysteresis);
    LabelHysteresisLowerLimitUnits = UnitsLabel("LabelHysteresisLowerLimitUnits", hysteresis);
    LabelHysteresisUpperLimit = new QLabel(QStringLiteral("&Upper error limit :"), hysteresis);
    EditHysteresisUpperLimit = ValueEdit("EditHysteresisUpperLimit", hysteresis);
    LabelHysteresisUpperLimitUnits = UnitsLabel("LabelHysteresisUpperLimitUnits", hysteresis);
    LabelHysteresisLowerLimit->setBuddy(EditHysteresisLowerLimit);
    LabelHysteresisUpperLimit->setBuddy(EditHysteresisUpperLimit);
    auto* hysteresisLayout = new QGridLayout(hysteresis);
    hysteresisLayout->addWidget(LabelHysteresisLowerLimit, 0, 0);
    hysteresisLayout->addWidget(EditHysteresisLowerLimit, 0, 1);
    hysteresisLayout->addWidget(LabelHysteresisLowerLimitUnits, 0, 2);
    hysteresisLayout->addWidget(LabelHysteresisUpperLimit, 1, 0);
    hysteresisLayout->addWidget(EditHysteresisUpperLimit, 1, 1);
    hysteresisLayout->addWidget(LabelHysteresisUpperLimitUnits, 1, 2);
    hysteresisLayout->setColumnStretch(2, 1);

    auto* feedForward = new QGroupBox(QStringLiteral("Feed Forward"), TabSheetFeedback);
    CheckBoxLinearisationChannel = new TStdCheckBox(QStringLiteral("Feed For&ward channel :"), feedForward);
    CheckBoxLinearisationChannel->setObjectName(QStringLiteral("CheckBoxLinearisationChannel"));
    EditLinearisationChannel = MakeChannelField("EditLinearisationChannel", feedForward);
    ButtonSelectLinearisationChannel =
        MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectLinearisationChannel", feedForward);
    auto* feedForwardLayout = new QHBoxLayout(feedForward);
    feedForwardLayout->addWidget(CheckBoxLinearisationChannel);
    feedForwardLayout->addWidget(EditLinearisationChannel, 1);
    feedForwardLayout->addWidget(ButtonSelectLinearisationChannel);
    auto* feedbackPage = new QGridLayout(TabSheetFeedback);
    feedbackPage->addWidget(aim, 0, 0);
    feedbackPage->addWidget(feedback, 0, 1);
    feedbackPage->addWidget(hysteresis, 1, 0);
    feedbackPage->addWidget(feedForward, 1, 1);
    feedbackPage->setRowStretch(2, 1);

    TabSheetOutput = new QWidget;
    TabSheetOutput->setObjectName(QStringLiteral("TabSheetOutput"));
    auto* output = new QGroupBox(QStringLiteral("Output"), TabSheetOutput);
    EditOutputChannel = MakeChannelField("EditOutputChannel", output);
    ButtonSelectOutputChannel = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectOutputChannel", output);
    auto* outputLayout = new QHBoxLayout(output);
    outputLayout->addWidget(new QLabel(QStringLiteral("Output Channel :"), output));
    outputLayout->addWidget(EditOutputChannel, 1);
    outputLayout->addWidget(ButtonSelectOutputChannel);
    auto* outputLimits = new QGroupBox(QStringLiteral("Output Limits"), TabSheetOutput);
    LabelOutputLimitsMinimum = new QLabel(QStringLiteral("&Minimum value :"), outputLimits);
    EditOutputLimitsMinimum = ValueEdit("EditOutputLimitsMinimum", outputLimits);
    LabelOutputLimitsMinimumUnits = UnitsLabel("LabelOutputLimitsMinimumUnits", outputLimits);
    LabelOutputLimitsMaximum = new QLabel(QStringLiteral("M&aximum value :"), outputLimits);
    EditOutputLimitsMaximum = ValueEdit("EditOutputLimitsMaximum", outputLimits);
    LabelOutputLimitsMaximumUnits = UnitsLabel("LabelOutputLimitsMaximumUnits", outputLimits);
    LabelOutputLimitsMinimum->setBuddy(EditOutputLimitsMinimum);
    LabelOutputLimitsMaximum->setBuddy(EditOutputLimitsMaximum);
    auto* limitsLayout = new QGridLayout(outputLimits);
    limitsLayout->addWidget(LabelOutputLimitsMinimum, 0, 0);
    limitsLayout->addWidget(EditOutputLimitsMinimum, 0, 1);
    limitsLayout->addWidget(LabelOutputLimitsMinimumUnits, 0, 2);
    limitsLayout->addWidget(LabelOutputLimitsMaximum, 1, 0);
    limitsLayout->addWidget(EditOutputLimitsMaximum, 1, 1);
    limitsLayout->addWidget(LabelOutputLimitsMaximumUnits, 1, 2);
    limitsLayout->setColumnStretch(2, 1);
    auto* outputPage = new QVBoxLayout(TabSheetOutput);
    outputPage->addWidget(output);
    outputPage->addWidget(outputLimits);
    outputPage->addStretch();

    // The frames are made without a parent because addTab gives them one, and with it an owner.
    FrameProportionalComponent = new TFramePIDComponent(nullptr, "FrameProportionalComponent");
    FrameIntegralComponent = new TFramePIDComponent(nullptr, "FrameIntegralComponent");
    FrameDerivativeComponent = new TFramePIDComponent(nullptr, "FrameDerivativeComponent");
    // The order of the tabs is relied on elsewhere: PageChanged takes pages 2, 3 and 4 as terms 0,
    // 1 and 2. A page inserted before the terms, or a new order of the terms, needs a change there
    // too.
    PageControl1->addTab(TabSheetFeedback, QStringLiteral("Feedback"));
    PageControl1->addTab(TabSheetOutput, QStringLiteral("Output"));
    PageControl1->addTab(FrameProportionalComponent, QStringLiteral("Proportional Term"));
    PageControl1->addTab(FrameIntegralComponent, QStringLiteral("Integral Term"));
    PageControl1->addTab(FrameDerivativeComponent, QStringLiteral("Derivative Term"));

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
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // The handlers hang on clicked, which Qt does not emit for setChecked. Setting a button from
    // code therefore calls for an explicit ApplyEnableRules, as at the end of this constructor.
    connect(RadioButtonAimValueConstant, &QRadioButton::clicked, this, [this] { CheckedChanged(); });
    connect(RadioButtonAimValueChannel, &QRadioButton::clicked, this, [this] { CheckedChanged(); });
    connect(ButtonSelectOutputChannel, &QPushButton::clicked, this, [this] { ButtonSelectOutputChannelClick(); });
    OnDoubleClick(EditOutputChannel, [this] { ButtonSelectOutputChannelClick(); });
    connect(ButtonSelectFeedbackChannel, &QPushButton::clicked, this, [this] { ButtonSelectFeedbackChannelClick(); });
    OnDoubleClick(EditFeedbackChannel, [this] { ButtonSelectFeedbackChannelClick(); });
    connect(ButtonSelectAimValueChannel, &QPushButton::clicked, this, [this] { ButtonSelectAimValueChannelClick(); });
    OnDoubleClick(EditAimValueChannel, [this] { ButtonSelectAimValueChannelClick(); });
    connect(ButtonSelectLinearisationChannel, &QPushButton::clicked, this,
            [this] { ButtonSelectLinearisationChannelClick(); });
    OnDoubleClick(EditLinearisationChannel, [this] { ButtonSelectLinearisationChannelClick(); });
    connect(CheckBoxLinearisationChannel, &QCheckBox::clicked, this, [this] { CheckBoxLinearisationChannelClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // Connected only after the tabs are in, because adding the first tab emits currentChanged and
    // would run PageChanged on a half-built window.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    // The event filter goes on value edits only; it casts the watched object to QLineEdit without
    // a test, so no other kind of widget may be added here.
    for (QLineEdit* edit : {EditAimValue, EditSamplePeriod, EditHysteresisLowerLimit, EditHysteresisUpperLimit,
                            EditOutputLimitsMinimum, EditOutputLimitsMaximum})
        edit->installEventFilter(this);

    // The frames need their configuration before the first RefreshForm, which asks each of them to
    // show its names. OnRefresh leads back here, so a channel chosen on a term page also updates
    // the other pages.
    for (int term = 0; term < pid_section::kTerms; ++term) {
        Frame(term)->SetDocument(m_config);
        Frame(term)->OnRefresh = [this] { RefreshForm(); };
    }
    m_identChanges.Begin(m_config);
    PageControl1->setCurrentWidget(TabSheetFeedback);
    // This has to come before the stored values are shown. Units that become known for the first
    // time make RefreshForm fill in default limits and clear the aim value, which would overwrite
    // the record's own numbers. It also hands the frames the output units before LoadTerm runs.
    RefreshForm();
    for (int term = 0; term < pid_section::kTerms; ++term)
        Frame(term)->LoadTerm(m_entry.Terms[term]);
    // A period of 0, as in an empty record, is below the lowest value CheckEdit takes, so it is
    // raised to 1, shown as 0.01. The caller's record changes only if OK is pressed.
    if (m_entry.SamplePeriod == 0)
        m_entry.SamplePeriod = 1;
    EditSamplePeriod->setText(UnitsText(PidSamplePeriodUnits(), m_entry.SamplePeriod));
    LabelSamplePeriodUnits->setText(AnsiToUnicode(PidSamplePeriodUnits().GetBracketedAbbreviation(false)));
    // The record has no separate flag for the kind of aim: a positive channel ID means the
    // channel, anything else the constant.
    RadioButtonAimValueChannel->setChecked(m_entry.Aim.ID > 0);
    RadioButtonAimValueConstant->setChecked(m_entry.Aim.ID <= 0);
    // The stored limits replace the full range that RefreshForm has just written. With no known
    // output channel the fields stay blank, since a raw number cannot be shown without units.
    if (m_outputKnown) {
        EditOutputLimitsMinimum->setText(UnitsText(m_outputUnits, m_entry.OutputMinimum));
        EditOutputLimitsMaximum->setText(UnitsText(m_outputUnits, m_entry.OutputMaximum));
    }
    if (m_feedbackKnown) {
        EditHysteresisLowerLimit->setText(UnitsText(m_feedbackUnits, m_entry.LowerError));
        EditHysteresisUpperLimit->setText(UnitsText(m_feedbackUnits, m_entry.UpperError));
        // In channel mode the constant field is left empty, as RefreshForm cleared it, so that a
        // meaningless stored number is not shown.
        if (RadioButtonAimValueConstant->isChecked())
            EditAimValue->setText(UnitsText(m_feedbackUnits, m_entry.AimConstant));
    }
    CheckBoxLinearisationChannel->setChecked(m_entry.FeedForward.ID > 0);
    // The rules were last applied inside RefreshForm, before the radio buttons and the check box
    // had their states, so they are applied once more.
    ApplyEnableRules();
}

TFormPIDSetupDetail::~TFormPIDSetupDetail() = default;

// Uses the same order as Terms in the record, so one index serves both. The index is not checked
// and must be from 0 to 2.
TFramePIDComponent* TFormPIDSetupDetail::Frame(int term) const
{
    TFramePIDComponent* frames[] = {FrameProportionalComponent, FrameIntegralComponent, FrameDerivativeComponent};
    return frames[term];
}

// Brings every name, unit and enable state in line with m_entry and the dictionary. Typed values
// survive as long as their units stay the same. New defaults go only into the text fields here;
// m_entry follows when CheckEdit reads them.
void TFormPIDSetupDetail::RefreshForm()
{
    // The frames are called below and hold a callback to this method; the flag turns such a nested
    // call into a no-op instead of an endless loop.
    if (m_refreshing)
        return;
    m_refreshing = true;
    ShowChannelName(m_config, EditOutputChannel, m_entry.Output.ID);
    ShowChannelName(m_config, EditFeedbackChannel, m_entry.Feedback.ID);
    ShowChannelName(m_config, EditAimValueChannel, m_entry.Aim.ID);
    ShowChannelName(m_config, EditLinearisationChannel, m_entry.FeedForward.ID);

    // A copy is needed because ChannelUnits overwrites m_outputUnits, and the comparison below
    // wants the units from before.
    const DisplayUnits previousOutput = m_outputUnits;
    const bool outputWasKnown = m_outputKnown;
    m_outputKnown = ChannelUnits(m_config, m_entry.Output.ID, m_outputUnits);
    if (m_outputKnown) {
        const QString abbreviation = AnsiToUnicode(m_outputUnits.GetBracketedAbbreviation(false));
        LabelOutputLimitsMinimumUnits->setText(abbreviation);
        LabelOutputLimitsMaximumUnits->setText(abbreviation);
        // Limits typed for other units would mean something else now, so they are replaced by the
        // full 16-bit range. For a channel in tenths without conversion that reads -3276.8 to
        // 3276.7. Choosing another channel with equal units keeps what the user typed.
        if (!outputWasKnown || m_outputUnits != previousOutput) {
            EditOutputLimitsMinimum->setText(UnitsText(m_outputUnits, -32768));
            EditOutputLimitsMaximum->setText(UnitsText(m_outputUnits, 32767));
        }
    } else {
        for (QLabel* label : {LabelOutputLimitsMinimumUnits, LabelOutputLimitsMaximumUnits})
            label->clear();
        // Besides blanking the text, the unknown state makes the next known channel count as new,
        // so the fields are filled again even if its units match the ones still held.
        EditOutputLimitsMinimum->clear();
        EditOutputLimitsMaximum->clear();
    }

    const DisplayUnits previousFeedback = m_feedbackUnits;
    const bool feedbackWasKnown = m_feedbackKnown;
    m_feedbackKnown = ChannelUnits(m_config, m_entry.Feedback.ID, m_feedbackUnits);
    if (m_feedbackKnown) {
        const QString abbreviation = AnsiToUnicode(m_feedbackUnits.GetBracketedAbbreviation(false));
        for (QLabel* label : {LabelHysteresisLowerLimitUnits, LabelHysteresisUpperLimitUnits, LabelAimValueUnits})
            label->setText(abbreviation);
        // Zero is the one value that lies in both error ranges, at most 0 for the lower and at
        // least 0 for the upper. The aim value is in the feedback channel's units as well, but it
        // has no neutral default and is left for the user to enter.
        if (!feedbackWasKnown || m_feedbackUnits != previousFeedback) {
            EditHysteresisLowerLimit->setText(UnitsText(m_feedbackUnits, 0));
            EditHysteresisUpperLimit->setText(UnitsText(m_feedbackUnits, 0));
            EditAimValue->clear();
        }
    } else {
        for (QLabel* label : {LabelHysteresisLowerLimitUnits, LabelHysteresisUpperLimitUnits, LabelAimValueUnits})
            label->clear();
        for (QLineEdit* edit : {EditHysteresisLowerLimit, EditHysteresisUpperLimit, EditAimValue})
            edit->clear();
    }
    // Must follow both unit lookups, since the rules read m_outputKnown and m_feedbackKnown.
    ApplyEnableRules();
    for (int term = 0; term < pid_section::kTerms; ++term) {
        Frame(term)->SetOutputUnits(m_outputUnits, m_outputKnown);
        Frame(term)->RefreshNames();
    }
    m_refreshing = false;
}

// The enabled state is more than looks: CheckEdit skips disabled fields and CheckAll tests it to
// see whether feed forward is in use. Changing a rule here changes what is checked and stored.
void TFormPIDSetupDetail::ApplyEnableRules()
{
    for (QWidget* control : std::initializer_list<QWidget*> {LabelOutputLimitsMinimum, EditOutputLimitsMinimum,
                                                             LabelOutputLimitsMinimumUnits, LabelOutputLimitsMaximum,
                                                             EditOutputLimitsMaximum, LabelOutputLimitsMaximumUnits})
        control->setEnabled(m_outputKnown);
    for (QWidget* control : std::initializer_list<QWidget*> {
             LabelHysteresisLowerLimit, EditHysteresisLowerLimit, LabelHysteresisLowerLimitUnits,
             LabelHysteresisUpperLimit, EditHysteresisUpperLimit, LabelHysteresisUpperLimitUnits})
        control->setEnabled(m_feedbackKnown);
    // The constant is shown and read in the feedback channel's units, so it cannot be edited
    // before that channel is known, even when the constant is chosen.
    const bool constant = m_feedbackKnown && RadioButtonAimValueConstant->isChecked();
    EditAimValue->setEnabled(constant);
    LabelAimValueUnits->setEnabled(constant);
    EditAimValueChannel->setEnabled(RadioButtonAimValueChannel->isChecked());
    ButtonSelectAimValueChannel->setEnabled(RadioButtonAimValueChannel->isChecked());
    EditLinearisationChannel->setEnabled(CheckBoxLinearisationChannel->isChecked());
    ButtonSelectLinearisationChannel->setEnabled(CheckBoxLinearisationChannel->isChecked());
}

void TFormPIDSetupDetail::CheckedChanged()
{
    ApplyEnableRules();
}

void TFormPIDSetupDetail::ButtonSelectOutputChannelClick()
{
    bool changed = false;
    // The picker works on a local copy, so that m_entry still holds the old ID when the old ident
    // has to be removed.
    std::int16_t id = m_entry.Output.ID;
    const bool picked = PickChannelConfirm(this, id, -1, -1, m_config, &changed);
    if (picked) {
        if (m_config != nullptr) {
            // The old ident is removed before the new one is added; with the same channel picked
            // again this order leaves it added, where the reverse would end with a removal.
            m_config->RemoveIdent(m_entry.Output.ID);
            m_config->AddIdent(id);
        }
        m_entry.Output.ID = id;
    }
    // The dictionary may have changed although no channel was picked, and the names and units
    // shown can then be out of date.
    if (picked || changed)
        RefreshForm();
}

void TFormPIDSetupDetail::ButtonSelectFeedbackChannelClick()
{
    bool changed = false;
    // The picker gets the ID in m_entry itself. Unlike the output channel, an input belongs to
    // whatever generates it, so no ident is added or removed.
    if (PickChannel(this, m_entry.Feedback.ID, -1, -1, m_config, &changed) || changed)
        RefreshForm();
}

void TFormPIDSetupDetail::ButtonSelectAimValueChannelClick()
{
    bool changed = false;
    if (PickChannel(this, m_entry.Aim.ID, -1, -1, m_config, &changed) || changed)
        RefreshForm();
}

void TFormPIDSetupDetail::ButtonSelectLinearisationChannelClick()
{
    bool changed = false;
    if (PickChannel(this, m_entry.FeedForward.ID, -1, -1, m_config, &changed) || changed)
        RefreshForm();
}

void TFormPIDSetupDetail::CheckBoxLinearisationChannelClick()
{
    // Clearing the tick drops the channel at once, and the refresh blanks its name; ticking again
    // starts without a channel. When the box is ticked, only the rules below have to run.
    if (!CheckBoxLinearisationChannel->isChecked()) {
        m_entry.FeedForward = CHANX {};
        RefreshForm();
    }
    ApplyEnableRules();
}

// Without a helper the answer is true, so that the "not being generated" questions are not asked
// when nothing can tell.
bool TFormPIDSetupDetail::IsGenerated(std::int16_t id) const
{
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    return helper == nullptr || helper->IsChannelAvailable(id);
}

// Yes means the user wants to go back and change something, so callers stop their check on true.
// Any other answer lets the check go on.
bool TFormPIDSetupDetail::Ask(const QString& question)
{
    return ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

void TFormPIDSetupDetail::FocusOn(QWidget* control)
{
    for (int page = 0; page < PageControl1->count(); ++page)
        if (PageControl1->widget(page)->isAncestorOf(control)) {
            // The blocker keeps this page change from running PageChanged, which could store a
            // term and ask questions in the middle of a check. Since that method also keeps m_page
            // up to date, it is set by hand here.
            const QSignalBlocker blocker(PageControl1);
            PageControl1->setCurrentIndex(page);
            m_page = page;
        }
    control->setFocus();
}

void TFormPIDSetupDetail::Refuse(const QString& text, QWidget* focus)
{
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
    FocusOn(focus);
}

// Checks one field, or all enabled ones for null, and on success writes the raw value into
// m_entry. The limits in the table are raw values, not the displayed ones. Fields are handled in
// table order up to the first failure, so earlier ones have been stored by then. An edit that is
// not in the table passes.
bool TFormPIDSetupDetail::CheckEdit(QLineEdit* edit)
{
    const struct {
        QLineEdit* Edit;
        const char* Name;
        std::int16_t Lowest;
        std::int16_t Highest;
        const DisplayUnits* Units;
        std::int16_t* Value;
    } fields[] = {
        {EditOutputLimitsMinimum, "output limits minimum", -32768, 32767, &m_outputUnits, &m_entry.OutputMinimum},
        {EditOutputLimitsMaximum, "output limits maximum", -32768, 32767, &m_outputUnits, &m_entry.OutputMaximum},
        {EditHysteresisLowerLimit, "lower error limit", -32768, 0, &m_feedbackUnits, &m_entry.LowerError},
        {EditHysteresisUpperLimit, "upper error limit", 0, 32767, &m_feedbackUnits, &m_entry.UpperError},
        {EditAimValue, "aim value", -32768, 32767, &m_feedbackUnits, &m_entry.AimConstant},
        {EditSamplePeriod, "sample period", 1, 32767, &PidSamplePeriodUnits(), &m_entry.SamplePeriod},
    };
    for (const auto& field : fields) {
        if (edit != nullptr && edit != field.Edit)
            continue;
        // A disabled field keeps its value in m_entry. The aim constant is the exception: the full
        // check sets it to 0 when it is not in use, so no stale constant is stored beside an aim
        // channel.
        if (!field.Edit->isEnabled()) {
            if (edit == nullptr && field.Edit == EditAimValue)
                m_entry.AimConstant = 0;
            continue;
        }
        // In the full check the field's page is brought to the front first, so that a message
        // refers to something the user can see. A check on leaving a field must not pull the focus
        // back like this.
        if (edit == nullptr)
            FocusOn(field.Edit);
        // The range is tested before the conversion, so the result fits 16 bits. A sample period
        // of 0.25 is stored as 25, while 0 falls below the lowest raw value of 1 and is refused.
        if (!ValidateUnitsShortEdit(field.Edit, field.Lowest, field.Highest, QString::fromLatin1(field.Name), this,
                                    *field.Units, true, true))
            return false;
        *field.Value = field.Units->TextToRaw16(UnicodeToAnsi(field.Edit->text()));
    }
    return true;
}

// Runs the checks in a fixed order and stops at the first one that fails or that the user wants to
// act on. The value fields come first, so that the later comparisons in m_entry use what is on
// screen.
bool TFormPIDSetupDetail::CheckAll()
{
    // The full check turns the pages while it visits the fields, so the page in view is noted here
    // and shown again once they have passed.
    const int page = PageControl1->currentIndex();
    if (!CheckEdit(nullptr))
        return false;
    {
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(page);
    }
    if (EditLinearisationChannel->isEnabled()) {
        const std::int16_t id = m_entry.FeedForward.ID;
        // Feed forward is optional, so both cases only ask: a chosen channel that is not
        // generated, and a ticked box without a channel. Answering No to the second goes on with
        // ID 0, which loads as unticked next time.
        const bool yes = id > 0
            ? !IsGenerated(id)
                && Ask(QStringLiteral("The Feed Forward input channel is not being generated.\n\n"
                                      "Do you want to change your selection now ?"))
            : Ask(QStringLiteral("There is no Input channel selected for the Feed Forward input channel.\n\n"
                                 "Do you want to select a channel now ?"));
        if (yes) {
            FocusOn(EditLinearisationChannel);
            return false;
        }
    }
    // The flag is also false for an ID that the dictionary does not list or whose units cannot be
    // built, so a name in the record alone is not enough. Unlike the questions, this cannot be
    // waved through.
    if (!m_outputKnown) {
        Refuse(QStringLiteral("There is no Output channel selected.\nYou should select a Output channel to proceed."),
               ButtonSelectOutputChannel);
        return false;
    }
    if (!m_feedbackKnown) {
        Refuse(QStringLiteral("There is no feedback channel selected.\n"
                              "You should select a feedback channel to proceed."),
               ButtonSelectFeedbackChannel);
        return false;
    }
    // The channel exists but nothing generates it at present; the user may keep it, for instance
    // to set up its source later.
    if (!IsGenerated(m_entry.Feedback.ID)
        && Ask(QStringLiteral("The feedback channel is not being generated.\n\n"
                              "Do you want to change your selection now ?"))) {
        FocusOn(ButtonSelectFeedbackChannel);
        return false;
    }
    // With a constant aim there is no channel to test. Otherwise a missing channel is refused,
    // while one that is not generated only raises a question.
    if (RadioButtonAimValueChannel->isChecked()) {
        if (m_entry.Aim.ID <= 0) {
            Refuse(QStringLiteral("There is no aim value channel selected.\n"
                                  "You should select an aim value channel to proceed."),
                   ButtonSelectAimValueChannel);
            return false;
        }
        if (!IsGenerated(m_entry.Aim.ID)
            && Ask(QStringLiteral("The aim value channel is not being generated.\n\n"
                                  "Do you want to change your selection now ?"))) {
            FocusOn(ButtonSelectAimValueChannel);
            return false;
        }
    }
    // Given null, a frame runs its full term check, and the first term that fails ends the whole
    // check.
    for (int term = 0; term < pid_section::kTerms; ++term)
        if (!Frame(term)->CheckEdit(nullptr))
            return false;
    // Both are raw values in the same units, so they compare directly. Equal limits are refused
    // here, for example 100 and 100, whereas in a term equal limits mean that there are none.
    if (EditOutputLimitsMinimum->isEnabled() && EditOutputLimitsMaximum->isEnabled()
        && m_entry.OutputMinimum >= m_entry.OutputMaximum) {
        Refuse(QStringLiteral("The output limits entered are not valid.\n"
                              "The lower limit must be less than the upper limit.\n"
                              "You should enter new limits to proceed"),
               EditOutputLimitsMinimum);
        EditOutputLimitsMinimum->selectAll();
        return false;
    }
    return true;
}

void TFormPIDSetupDetail::PageChanged(int index)
{
    // The signal arrives after the switch and only names the new page, so m_page is what tells
    // which page is being left.
    const int left = m_page;
    m_page = index;
    // Pages 0 and 1 have no term to store. Going from page 3 to page 0, for example, stores the
    // integral term, index 1.
    if (left < 2 || left >= 2 + pid_section::kTerms)
        return;
    // Leaving a term page stores the term; a failed check stays on the page.
    if (!Frame(left - 2)->StoreTerm(m_entry.Terms[left - 2])) {
        // Going back has to be silent. After a failed move from page 2 to page 3, an unblocked
        // switch would call this method again with page 3 as the one being left, and would store
        // the integral term.
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(left);
        m_page = left;
    }
}

void TFormPIDSetupDetail::ButtonOkClick()
{
    // Every early return below leaves the window open with this result; only accept changes it.
    setResult(QDialog::Rejected);
    if (!CheckBoxLinearisationChannel->isChecked())
        m_entry.FeedForward = CHANX {};
    // Nothing has reached the caller's record so far, so a failed check leaves it untouched.
    if (!CheckAll())
        return;
    // The full check has just checked the terms: their questions come once.
    for (int term = 0; term < pid_section::kTerms; ++term)
        Frame(term)->StoreTerm(m_entry.Terms[term], false);
    // The aim channel is kept until this point, so that switching between the two radio buttons
    // while editing does not lose it. The finished entry is then copied to the caller's record in
    // one piece.
    if (RadioButtonAimValueConstant->isChecked())
        m_entry.Aim = CHANX {};
    *m_record = m_entry;
    accept();
}

bool TFormPIDSetupDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* edit = static_cast<QLineEdit*>(watched);
        // Checking is left out when another window takes over or a popup such as the context menu
        // opens, because the user has not finished with the field. An empty field waits for the
        // full check, and moving to Cancel should not raise a complaint about a value that is
        // being dropped.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !edit->text().isEmpty()
            && QApplication::focusWidget() != ButtonCancel)
            CheckEdit(edit);
    }
    // The event is passed on whatever the check said, so the edit still handles its own loss of
    // focus.
    return QDialog::eventFilter(watched, event);
}

// Closes the ident changes begun in the constructor and passes on the outcome, because the output
// picker has already changed idents in the configuration while the window was open.
void TFormPIDSetupDetail::FormClose(bool ok)
{
    m_identChanges.End(ok);
}
