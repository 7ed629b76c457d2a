/*
 * Builds and runs a tabbed dialog that edits the lap beacon, the lap and split time outputs and
 * two lap counters. The constructor creates the pages, gathers each output's controls into a row
 * of m_outputs, connects the signals and lets FormCreate load the values. Output channels go into
 * the helper's Settings as they change, while StoreSettings reads the beacon type, the numbers and
 * the direction buttons. OK runs ValidateFields, StoreSettings, the helper's Commit and the
 * channel limit check, in that order, and restores the device image if the limit check refuses.
 */
#include "setup/calculations/form_lap_time_number.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/exception.h"
#include "device/image_restore_point.h"
#include "setup/conditions/condition_panels.h"
#include "setup/conditions/condition_scroll_box.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/outputs/form_aux_output_mode_editor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

const char* const kCaption = "Lap Time and Number Setup";
// Every output opens the picker with this category; the default channel and the data type are what
// differ between outputs.
constexpr std::int16_t kPickerCategory = 11;

// As with the other makers below, the parent owns the new widget and Qt deletes it along with that
// parent, so the returned pointer must not be deleted by hand.
QLabel* MakeLabel(const QString& caption, const char* name, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The width cap keeps the layouts from stretching a short number field across the page.
QLineEdit* MakeEdit(const char* name, QWidget* parent)
{
    auto* edit = new TStdEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(90);
    return edit;
}

// Not editable, so the user can only choose a listed item. An index of -1 then means that nothing
// is selected, as in an empty list.
TStdComboBox* MakeDropDown(const char* name, QWidget* parent)
{
    auto* combo = new TStdComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    return combo;
}

QCheckBox* MakeCheckBox(const QString& caption, const char* name, QWidget* parent)
{
    auto* box = new TStdCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Radio buttons with the same parent exclude one another in Qt, so the parent passed here decides
// which buttons form one choice. Each pair in this dialog has a group box or panel of its own for
// that reason.
QRadioButton* MakeRadio(const QString& caption, const char* name, QWidget* parent)
{
    auto* radio = new TStdRadioButton(caption, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

QGroupBox* MakeGroup(const QString& caption, const char* name, QWidget* parent)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

QWidget* MakePanel(const char* name, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

// Stays empty until FormCreate has the helper create a condition panel for it. The minimum size
// reserves the room in the layout beforehand.
QWidget* MakeConditionPlaceholder(const char* name, QWidget* parent)
{
    QWidget* panel = MakePanel(name, parent);
    panel->setMinimumSize(480, 110);
    return panel;
}

// Text that is empty, not a number or too large for an int gives 0, with no error. StoreSettings
// relies on ValidateFields having checked the ranges first.
int NumberIn(const QLineEdit* edit)
{
    return edit->text().trimmed().toInt();
}

} // namespace

// The order of the steps matters: the title is set before the helper that takes it, the pages
// exist before m_outputs copies their pointers, and FormCreate comes last because it needs all of
// these.
TFormLapTimeNumber::TFormLapTimeNumber(QWidget* owner, CDeviceConfig* config) : TSetupDialog(owner), m_config(config)
{
    HelpContext = 1019;
    setObjectName(QStringLiteral("TFormLapTimeNumber"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_helper = std::make_unique<CLapTimeNumberHelper>(config, windowTitle());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Without scroll buttons no tab is moved out of view behind arrows.
    PageControl1->setUsesScrollButtons(false);
    BuildBeaconPage();
    BuildTimePage();
    BuildSplitsPage();
    // The page builder stores the controls of each counter in their members itself and returns
    // only the page. The rows of m_outputs below need both.
    TabSheetLapCounter1 = BuildCounterPage(0);
    TabSheetLapCounter2 = BuildCounterPage(1);
    BuildOptionsPage();

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    // The mark lets ValidateOnExit recognise this button, so that a user who moves to Cancel is
    // not stopped by a message about a wrong number.
    CAuxOutputModeEditorForm::MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // The position in this array is the output index that lap_settings::OutputChannel and
    // lap_settings::OutputAt take, so the rows must keep the order used there. Index 2, for
    // example, is the split time, although its page comes after the one that holds index 3. The
    // last member is the page ValidateFields opens when the output lacks a channel.
    m_outputs[0] = {CheckBoxLapTime, EditLapTimeChannel, ButtonSelectLapTime, TabSheetTime};
    m_outputs[1] = {CheckBoxRunningLapTime, EditRunningLapTimeChannel, ButtonSelectRunningLapTime, TabSheetTime};
    m_outputs[2] = {CheckBoxSplitTime, EditSplitTimesChannel, ButtonSelectSplitTimes, TabSheetSplits};
    m_outputs[3] = {CheckBoxLapSpeed, EditLapSpeedChannel, ButtonSelectLapSpeed, TabSheetTime};
    m_outputs[4] = {CheckBoxLapCounter1, EditLapCounter1Channel, ButtonSelectLapCounter1, TabSheetLapCounter1};
    m_outputs[5] = {CheckBoxLapCounter2, EditLapCounter2Channel, ButtonSelectLapCounter2, TabSheetLapCounter2};
    for (const Output& output : m_outputs) {
        QCheckBox* box = output.Box;
        // The clicked signal comes from the user and not from setChecked, so loading a box does
        // not run CheckBoxClick.
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxClick(box); });
        QPushButton* select = output.Select;
        connect(select, &QPushButton::clicked, this, [this, select] { SelectOutputChannelClick(select); });
        QLineEdit* field = output.Field;
        // A double click on the field does the same as its Select button, since OutputOf finds the
        // row from either control.
        OnDoubleClick(field, [this, field] { SelectOutputChannelClick(field); });
    }
    // Unlike clicked, this signal also fires when code changes the index, which is why
    // ComboBeaconTypeChange tests m_loading.
    connect(ComboBeaconType, &QComboBox::currentIndexChanged, this, [this] { ComboBeaconTypeChange(); });
    connect(ComboBoxUnitsSelector, &QComboBox::currentIndexChanged, this, [this] { ComboBoxUnitsSelectorChange(); });
    connect(RadioCoordsEntry, &QRadioButton::clicked, this, [this] { RadioCoordsEntryClick(); });
    connect(RadioPushBttnEntry, &QRadioButton::clicked, this, [this] { RadioPushBttnEntryClick(); });
    OnDoubleClick(ChannelFieldPushBttnChanHolder, [this] { ChannelFieldPushBttnChanHolderDblClick(); });
    connect(StdButtonEditCoordinates, &QPushButton::clicked, this, [this] { StdButtonEditCoordinatesClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // These three edits are checked as soon as the user leaves them. The beacon ID, the ignore
    // time and the radius are not watched here and are checked on OK.
    for (QLineEdit* edit : {EditLap1Preset, EditLap2Preset, EditLapCountHoldoff})
        edit->installEventFilter(this);

    FormCreate();
}

// The condition panels go with their placeholders, after the helper.
TFormLapTimeNumber::~TFormLapTimeNumber() = default;

// Puts two alternative panels below the beacon type: mode and ID in row 1, the GPS entry in row 2.
// SetBeaconState shows or hides the first, ShowGpsEntry and HideGpsEntry the second, and a hidden
// panel takes no room in the layout.
void TFormLapTimeNumber::BuildBeaconPage()
{
    TabSheetBeacon = MakePanel("TabSheetBeacon", PageControl1);
    PageControl1->addTab(TabSheetBeacon, QStringLiteral("Beacon"));

    QGroupBox* lapBeacon = MakeGroup(QStringLiteral("Lap Beacon"), "GroupBoxBeacon1", TabSheetBeacon);
    QLabel* typeLabel = MakeLabel(QStringLiteral("&Beacon Type :"), "LabelBeaconType", lapBeacon);
    ComboBeaconType = MakeDropDown("ComboBeaconType", lapBeacon);
    ComboBeaconType->setMinimumWidth(220);
    typeLabel->setBuddy(ComboBeaconType);

    PanelBeaconModeEntry = MakePanel("PanelBeaconModeEntry", lapBeacon);
    LabelMode = MakeLabel(QStringLiteral("&Mode :"), "LabelMode", PanelBeaconModeEntry);
    ComboMode = MakeDropDown("ComboMode", PanelBeaconModeEntry);
    // The list position is what LoadBeaconControls selects and what StoreSettings passes to
    // Wn2ModeOfItem, so the items must be added in index order.
    for (int item = 0; item < lap_settings::kWn2ModeItems; ++item)
        ComboMode->addItem(QString::fromUtf8(lap_settings::Wn2ModeText(item)));
    LabelMode->setBuddy(ComboMode);
    // The doubled ampersand shows as a single one; a lone ampersand marks the shortcut letter,
    // here the I, which moves the focus to the buddy edit.
    LabelBeaconId = MakeLabel(QStringLiteral("&ID (Tens && Units) :"), "LabelBeaconId", PanelBeaconModeEntry);
    EditBeaconId = MakeEdit("EditBeaconId", PanelBeaconModeEntry);
    LabelBeaconId->setBuddy(EditBeaconId);
    auto* mode = new QGridLayout(PanelBeaconModeEntry);
    mode->setContentsMargins(0, 0, 0, 0);
    mode->addWidget(LabelMode, 0, 0);
    mode->addWidget(ComboMode, 0, 1);
    mode->addWidget(LabelBeaconId, 1, 0);
    mode->addWidget(EditBeaconId, 1, 1);
    mode->setColumnStretch(2, 1);

    PanelGpsBeaconModeEntry = MakePanel("PanelGpsBeaconModeEntry", lapBeacon);
    QLabel* trigger = MakeLabel(QStringLiteral("Trigger :"), "LabelTrigger", PanelGpsBeaconModeEntry);
    RadioCoordsEntry = MakeRadio(QStringLiteral("&Coordinate :"), "RadioCoordsEntry", PanelGpsBeaconModeEntry);
    StdButtonEditCoordinates =
        MakeDialogButton(QStringLiteral("&Edit..."), "StdButtonEditCoordinates", PanelGpsBeaconModeEntry);
    // Both trigger controls start disabled, and SetTrigger later enables the one that belongs to
    // the chosen trigger.
    StdButtonEditCoordinates->setEnabled(false);
    RadioPushBttnEntry = MakeRadio(QStringLiteral("&Push-button :"), "RadioPushBttnEntry", PanelGpsBeaconModeEntry);
    ChannelFieldPushBttnChanHolder = MakeChannelField("ChannelFieldPushBttnChanHolder", PanelGpsBeaconModeEntry);
    ChannelFieldPushBttnChanHolder->setEnabled(false);
    QLabel* radius = MakeLabel(QStringLiteral("&Detection Radius :"), "LabelGPSLineLength", PanelGpsBeaconModeEntry);
    EditGPSLineLength = MakeEdit("EditGPSLineLength", PanelGpsBeaconModeEntry);
    radius->setBuddy(EditGPSLineLength);
    ComboBoxUnitsSelector = MakeDropDown("ComboBoxUnitsSelector", PanelGpsBeaconModeEntry);
    ComboBoxUnitsSelector->setMinimumWidth(140);
    auto* gps = new QGridLayout(PanelGpsBeaconModeEntry);
    gps->setContentsMargins(0, 0, 0, 0);
    gps->addWidget(trigger, 0, 0);
    gps->addWidget(RadioCoordsEntry, 0, 1);
    gps->addWidget(StdButtonEditCoordinates, 0, 2, Qt::AlignLeft);
    gps->addWidget(RadioPushBttnEntry, 1, 1);
    gps->addWidget(ChannelFieldPushBttnChanHolder, 1, 2, 1, 2);
    gps->addWidget(radius, 2, 0);
    gps->addWidget(EditGPSLineLength, 2, 1);
    gps->addWidget(ComboBoxUnitsSelector, 2, 2, Qt::AlignLeft);
    // Hidden from the start, so a beacon type other than GPS needs no extra step to keep it out of
    // sight while loading.
    PanelGpsBeaconModeEntry->setVisible(false);

    auto* beacon = new QGridLayout(lapBeacon);
    beacon->addWidget(typeLabel, 0, 0);
    beacon->addWidget(ComboBeaconType, 0, 1, Qt::AlignLeft);
    beacon->addWidget(PanelBeaconModeEntry, 1, 0, 1, 2);
    beacon->addWidget(PanelGpsBeaconModeEntry, 2, 0, 1, 2);
    beacon->setColumnStretch(1, 1);

    QGroupBox* ignore = MakeGroup(QString(), "GroupBoxBeacon2", TabSheetBeacon);
    QLabel* ignoreLabel = MakeLabel(QStringLiteral("Ignore &Time :"), "Label10", ignore);
    EditIgnoreTime = MakeEdit("EditIgnoreTime", ignore);
    ignoreLabel->setBuddy(EditIgnoreTime);
    auto* ignoreLayout = new QHBoxLayout(ignore);
    ignoreLayout->addWidget(ignoreLabel);
    ignoreLayout->addWidget(EditIgnoreTime);
    ignoreLayout->addWidget(MakeLabel(QStringLiteral("sec"), "Label13", ignore));
    ignoreLayout->addStretch();

    auto* page = new QVBoxLayout(TabSheetBeacon);
    page->addWidget(lapBeacon);
    page->addWidget(ignore);
    page->addStretch();
}

// The three outputs on this page share one set of reset conditions, which UpdateEnables keeps
// editable while at least one of them is on.
void TFormLapTimeNumber::BuildTimePage()
{
    TabSheetTime = MakePanel("TabSheetTime", PageControl1);
    PageControl1->addTab(TabSheetTime, QStringLiteral("Lap Time"));
    QGroupBox* generate = MakeGroup(QStringLiteral("Generate"), "GroupBox1", TabSheetTime);
    CheckBoxLapTime = MakeCheckBox(QStringLiteral("&Lap Time"), "CheckBoxLapTime", generate);
    EditLapTimeChannel = MakeChannelField("EditLapTimeChannel", generate);
    ButtonSelectLapTime = MakeDialogButton(QStringLiteral("S&elect..."), "ButtonSelectLapTime", generate);
    CheckBoxRunningLapTime = MakeCheckBox(QStringLiteral("&Running Lap Time"), "CheckBoxRunningLapTime", generate);
    EditRunningLapTimeChannel = MakeChannelField("EditRunningLapTimeChannel", generate);
    ButtonSelectRunningLapTime =
        MakeDialogButton(QStringLiteral("Se&lect..."), "ButtonSelectRunningLapTime", generate);
    CheckBoxLapSpeed = MakeCheckBox(QStringLiteral("Lap &Speed"), "CheckBoxLapSpeed", generate);
    EditLapSpeedChannel = MakeChannelField("EditLapSpeedChannel", generate);
    ButtonSelectLapSpeed = MakeDialogButton(QStringLiteral("Sele&ct..."), "ButtonSelectLapSpeed", generate);
    auto* grid = new QGridLayout(generate);
    int row = 0;
    // The braced list can be looped over only because its tuples all have the same type. The
    // counter puts each output on a grid line of its own, 0 to 2.
    for (auto [box, field, select] : {std::tuple{CheckBoxLapTime, EditLapTimeChannel, ButtonSelectLapTime},
                                      std::tuple{CheckBoxRunningLapTime, EditRunningLapTimeChannel,
                                                 ButtonSelectRunningLapTime},
                                      std::tuple{CheckBoxLapSpeed, EditLapSpeedChannel, ButtonSelectLapSpeed}}) {
        grid->addWidget(box, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(select, row, 2);
        ++row;
    }

    QGroupBox* reset = MakeGroup(QStringLiteral("Reset Condition"), "GroupBox5", TabSheetTime);
    QLabel* label =
        MakeLabel(QStringLiteral("Reset Lap Time when any of the following conditions apply :"), "Label9", reset);
    PanelTimeConditions = MakeConditionPlaceholder("PanelTimeConditions", reset);
    auto* resetLayout = new QVBoxLayout(reset);
    resetLayout->addWidget(label);
    resetLayout->addWidget(PanelTimeConditions, 1);

    auto* page = new QVBoxLayout(TabSheetTime);
    page->addWidget(generate);
    page->addWidget(reset, 1);
}

// The two radio buttons hold a single flag: StoreSettings writes SplitFromLapBeacon as 1 for the
// lap beacon and 0 for the previous beacon.
void TFormLapTimeNumber::BuildSplitsPage()
{
    TabSheetSplits = MakePanel("TabSheetSplits", PageControl1);
    PageControl1->addTab(TabSheetSplits, QStringLiteral("Split Times"));
    QGroupBox* generate = MakeGroup(QStringLiteral("Generate"), "GroupBox2", TabSheetSplits);
    CheckBoxSplitTime = MakeCheckBox(QStringLiteral("Split Lap &Times"), "CheckBoxSplitTime", generate);
    EditSplitTimesChannel = MakeChannelField("EditSplitTimesChannel", generate);
    ButtonSelectSplitTimes = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectSplitTimes", generate);
    auto* grid = new QHBoxLayout(generate);
    grid->addWidget(CheckBoxSplitTime);
    grid->addWidget(EditSplitTimesChannel);
    grid->addWidget(ButtonSelectSplitTimes);

    QGroupBox* based =
        MakeGroup(QStringLiteral("Calculate split times based on"), "SplitBeaconGroupBox", TabSheetSplits);
    RadioButtonPreviousBeacon = MakeRadio(QStringLiteral("&Previous beacon"), "RadioButtonPreviousBeacon", based);
    RadioButtonLapBeacon = MakeRadio(QStringLiteral("&Lap beacon"), "RadioButtonLapBeacon", based);
    auto* basedLayout = new QVBoxLayout(based);
    basedLayout->addWidget(RadioButtonPreviousBeacon);
    basedLayout->addWidget(RadioButtonLapBeacon);

    auto* page = new QVBoxLayout(TabSheetSplits);
    page->addWidget(generate);
    page->addWidget(based);
    page->addStretch();
}

// Builds one page for either counter, so that both keep the same layout. The argument counts from
// 0 while captions and names count from 1: 0 builds "Lap Counter 1", and any other value builds
// "Lap Counter 2".
QWidget* TFormLapTimeNumber::BuildCounterPage(int counter)
{
    const bool first = counter == 0;
    QWidget* sheet = MakePanel(first ? "TabSheetLapCounter1" : "TabSheetLapCounter2", PageControl1);
    PageControl1->addTab(sheet, first ? QStringLiteral("Lap Counter 1") : QStringLiteral("Lap Counter 2"));

    QGroupBox* generate = MakeGroup(QStringLiteral("Generate"), first ? "GroupBox3" : "GroupBox4", sheet);
    QCheckBox* box = MakeCheckBox(first ? QStringLiteral("&Lap Counter 1") : QStringLiteral("&Lap Counter 2"),
                                  first ? "CheckBoxLapCounter1" : "CheckBoxLapCounter2", generate);
    QLineEdit* field = MakeChannelField(first ? "EditLapCounter1Channel" : "EditLapCounter2Channel", generate);
    QPushButton* select = MakeDialogButton(QStringLiteral("&Select..."),
                                           first ? "ButtonSelectLapCounter1" : "ButtonSelectLapCounter2", generate);
    auto* generateLayout = new QHBoxLayout(generate);
    generateLayout->addWidget(box);
    generateLayout->addWidget(field);
    generateLayout->addWidget(select);

    QGroupBox* direction =
        MakeGroup(QStringLiteral("Direction"), first ? "GroupBoxLap1Count" : "GroupBoxLap2Count", sheet);
    QRadioButton* up =
        MakeRadio(QStringLiteral("Count &up"), first ? "RadioButtonLap1CountUp" : "RadioButtonLap2CountUp", direction);
    QRadioButton* down = MakeRadio(QStringLiteral("Count &down"),
                                   first ? "RadioButtonLap1CountDown" : "RadioButtonLap2CountDown", direction);
    auto* directionLayout = new QVBoxLayout(direction);
    directionLayout->addWidget(up);
    directionLayout->addWidget(down);

    QGroupBox* preset =
        MakeGroup(QStringLiteral("Preset Value"), first ? "GroupBoxLap1Preset" : "GroupBoxLap2Preset", sheet);
    QLabel* presetLabel = MakeLabel(QStringLiteral("&Preset :"), first ? "LabelLap1Preset" : "LabelLap2Preset", preset);
    QLineEdit* presetEdit = MakeEdit(first ? "EditLap1Preset" : "EditLap2Preset", preset);
    presetLabel->setBuddy(presetEdit);
    QLabel* conditionsLabel = MakeLabel(
        first ? QStringLiteral("Set Lap Counter 1 to preset if any of the following conditions apply :")
              : QStringLiteral("Set Lap Counter 2 to preset if any of the following conditions apply :"),
        first ? "Label5" : "Label12", preset);
    QWidget* placeholder =
        MakeConditionPlaceholder(first ? "PanelLap1PresetConditions" : "PanelLap2PresetConditions", preset);
    auto* presetLayout = new QGridLayout(preset);
    presetLayout->addWidget(presetLabel, 0, 0);
    presetLayout->addWidget(presetEdit, 0, 1, Qt::AlignLeft);
    presetLayout->addWidget(conditionsLabel, 1, 0, 1, 3);
    presetLayout->addWidget(placeholder, 2, 0, 1, 3);
    presetLayout->setColumnStretch(2, 1);
    presetLayout->setRowStretch(2, 1);

    QGroupBox* options = MakeGroup(QStringLiteral("Options"), first ? "GroupBox6" : "GroupBox7", sheet);
    QCheckBox* firstBeacon =
        MakeCheckBox(QStringLiteral("&Increment lap number on first beacon"),
                     first ? "CheckBoxCountfirstBeaconLapCounter1" : "CheckBoxCountfirstBeaconLapCounter2", options);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(firstBeacon);

    auto* row = new QHBoxLayout;
    row->addWidget(direction);
    row->addWidget(options, 1);
    auto* page = new QVBoxLayout(sheet);
    page->addWidget(generate);
    page->addLayout(row);
    page->addWidget(preset, 1);

    // The rest of the class reaches these controls through named members, so a control added to
    // the page that is needed later must be stored in both branches.
    if (first) {
        CheckBoxLapCounter1 = box;
        EditLapCounter1Channel = field;
        ButtonSelectLapCounter1 = select;
        RadioButtonLap1CountUp = up;
        RadioButtonLap1CountDown = down;
        EditLap1Preset = presetEdit;
        PanelLap1PresetConditions = placeholder;
        CheckBoxCountfirstBeaconLapCounter1 = firstBeacon;
    } else {
        CheckBoxLapCounter2 = box;
        EditLapCounter2Channel = field;
        ButtonSelectLapCounter2 = select;
        RadioButtonLap2CountUp = up;
        RadioButtonLap2CountDown = down;
        EditLap2Preset = presetEdit;
        PanelLap2PresetConditions = placeholder;
        CheckBoxCountfirstBeaconLapCounter2 = firstBeacon;
    }
    return sheet;
}

// The holdoff entered here is one value for both counters, unlike the preset and the direction,
// which each counter has for itself.
void TFormLapTimeNumber::BuildOptionsPage()
{
    TabSheetOptions = MakePanel("TabSheetOptions", PageControl1);
    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));
    QGroupBox* counters = MakeGroup(QStringLiteral("Lap Counters"), "GroupBoxLapCounters", TabSheetOptions);
    QLabel* label = MakeLabel(QStringLiteral("L&ap Count Holdoff :"), "Label1", counters);
    EditLapCountHoldoff = MakeEdit("EditLapCountHoldoff", counters);
    label->setBuddy(EditLapCountHoldoff);
    auto* layout = new QHBoxLayout(counters);
    layout->addWidget(label);
    layout->addWidget(EditLapCountHoldoff);
    layout->addWidget(MakeLabel(QStringLiteral("sec"), "Label2", counters));
    layout->addStretch();
    auto* page = new QVBoxLayout(TabSheetOptions);
    page->addWidget(counters);
    page->addStretch();
}

// Fills the controls from the helper's Settings. The condition panels must be created and the
// output fields switched on or off before UpdateEnables runs, since it uses the panels without a
// null test and reads the state of the fields.
void TFormLapTimeNumber::FormCreate()
{
    // Stays set to the end of the method, because filling and selecting in the beacon list fires
    // the change signal, and its handler would then reset the mode and ID being loaded.
    m_loading = true;
    LAP_TIME_NUMBER_SETTINGS& settings = m_helper->Settings;
    PageControl1->setCurrentWidget(TabSheetBeacon);

    // Any value but 0 selects the lap beacon, so a stored 5 shows like a 1 and is saved as 1. The
    // count directions below work the same way.
    SetCheckedNoClick(settings.SplitFromLapBeacon != 0 ? RadioButtonLapBeacon : RadioButtonPreviousBeacon, true);
    SetCheckedNoClick(settings.LapCounters[0].CountDown != 0 ? RadioButtonLap1CountDown : RadioButtonLap1CountUp,
                      true);
    SetCheckedNoClick(settings.LapCounters[1].CountDown != 0 ? RadioButtonLap2CountDown : RadioButtonLap2CountUp,
                      true);

    // All three panels receive the same callback, so an edit reported by one of them also
    // refreshes the names in the other two.
    const auto refresh = [this] { FullRefresh(); };
    TimeConditions = m_helper->CreateConditionPanel(3, PanelTimeConditions, settings.ResetConditions, refresh, this);
    Lap1PresetConditions = m_helper->CreateConditionPanel(6, PanelLap1PresetConditions,
                                                          settings.LapCounters[0].PresetConditions, refresh, this);
    Lap2PresetConditions = m_helper->CreateConditionPanel(6, PanelLap2PresetConditions,
                                                          settings.LapCounters[1].PresetConditions, refresh, this);

    // Allows digits only, so no minus sign can be typed, but an empty edit still passes. The range
    // is left to ValidateFields. The presets get no such validator because they may be negative.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    EditBeaconId->setValidator(new QRegularExpressionValidator(digits, EditBeaconId));
    EditIgnoreTime->setValidator(new QRegularExpressionValidator(digits, EditIgnoreTime));

    CLapTimeNumberHelper::FillBeaconTypes(*ComboBeaconType);
    LoadBeaconControls();

    EditLapCountHoldoff->setText(QString::number(settings.LapCountHoldoff));
    EditLap1Preset->setText(QString::number(settings.LapCounters[0].Preset));
    EditLap2Preset->setText(QString::number(settings.LapCounters[1].Preset));

    RefreshChannelNames();
    // An output counts as on when its channel ID is above 0; there is no separate flag. With ID 0
    // the box is cleared, and the Select button and the field are disabled.
    for (int index = 0; index < lap_settings::kOutputCount; ++index) {
        const Output& output = m_outputs[index];
        const bool on = lap_settings::OutputChannel(settings, index)->ID > 0;
        SetCheckedNoClick(output.Box, on);
        output.Select->setEnabled(on);
        output.Field->setEnabled(on);
    }

    UpdateEnables();
    // Comes after the loop above, which decides whether the field is enabled. For a counter that
    // is off, the stored flag is not shown, and StoreSettings writes 0 for it.
    if (EditLapCounter1Channel->isEnabled())
        SetCheckedNoClick(CheckBoxCountfirstBeaconLapCounter1, settings.LapCounters[0].IncrementOnFirstBeacon != 0);
    if (EditLapCounter2Channel->isEnabled())
        SetCheckedNoClick(CheckBoxCountfirstBeaconLapCounter2, settings.LapCounters[1].IncrementOnFirstBeacon != 0);
    m_loading = false;
}

// Shows the stored beacon. SetBeaconState writes to the mode and ID controls for every type but
// WN2, so its place relative to the loading of those values differs between the cases.
void TFormLapTimeNumber::LoadBeaconControls()
{
    LAP_TIME_NUMBER_SETTINGS& settings = m_helper->Settings;
    const lap_settings::StoredBeacon beacon = lap_settings::ReadBeaconType(settings);
    // Noted before ShowGpsEntry fills the unit list, because a change of that list's index runs
    // the handler that uses this value as the old unit.
    if (beacon.Type == kBeaconGps)
        m_previousUnitIndex = settings.GpsRadiusUnits;
    switch (beacon.Type) {
    case kBeaconWn2:
        CLapTimeNumberHelper::SelectBeaconType(*ComboBeaconType, kBeaconWn2);
        // Mode and ID may be loaded before SetBeaconState here, since for WN2 it returns before it
        // resets them.
        ComboMode->setCurrentIndex(beacon.ModeItem);
        EditBeaconId->setText(QString::number(beacon.Id));
        SetBeaconState(BeaconState::Wn2);
        break;
    case kBeaconGps:
        SetBeaconState(BeaconState::Gps);
        CLapTimeNumberHelper::SelectBeaconType(*ComboBeaconType, kBeaconGps);
        ShowGpsEntry();
        break;
    case kBeaconWnxSplits:
        CLapTimeNumberHelper::SelectBeaconType(*ComboBeaconType, kBeaconWnxSplits);
        SetBeaconState(BeaconState::Splits);
        // Has to follow SetBeaconState, which puts 0 in this edit for the splits type and would
        // wipe a loaded ID.
        EditBeaconId->setText(QString::number(beacon.Id));
        break;
    default:
        CLapTimeNumberHelper::SelectBeaconType(*ComboBeaconType, beacon.Type);
        SetBeaconState(BeaconState::WithoutId);
        break;
    }
    // WN2 is left out because selecting item 0 would replace the mode just loaded, and GPS because
    // its entry has to stay open.
    if (beacon.Type != kBeaconWn2 && beacon.Type != kBeaconGps) {
        HideGpsEntry();
        ComboMode->setCurrentIndex(0);
    }
    // The text shown depends on the beacon type as well as on the stored time, so the same stored
    // value need not read the same for two types.
    EditIgnoreTime->setText(QString::number(lap_settings::ShownIgnoreTime(settings.IgnoreTime, beacon.Type)));
    // A stored radius below the default, such as 0 in settings that never used GPS, is raised to
    // the default before it is shown.
    const std::int16_t radius = std::max(settings.GpsDetectionRadius, lap_settings::kDefaultRadius);
    // For GPS the unit list has been filled by now through ShowGpsEntry, so the text comes out in
    // the selected unit.
    EditGPSLineLength->setText(QString::fromStdString(RadiusUnits().RawU32ToText(radius, false)));
}

// Takes the unit from the data of the selected item, not from its position in the list. With
// nothing selected, as before the list is first filled, unit 0 is used.
DisplayUnits TFormLapTimeNumber::RadiusUnits() const
{
    const int item = ComboBoxUnitsSelector->currentIndex();
    const std::int16_t unit = item >= 0 ? static_cast<std::int16_t>(ComboBoxUnitsSelector->itemData(item).toInt()) : 0;
    return DisplayUnits(m_radiusDataType, unit, m_radiusExponent, 0);
}

// Shows and enables the mode and ID controls that fit the beacon type. For all types but WN2 it
// also resets them to item 0 and "0", so callers must load stored values afterwards.
void TFormLapTimeNumber::SetBeaconState(BeaconState state)
{
    PanelBeaconModeEntry->setVisible(state != BeaconState::Gps);
    // The panel is hidden for GPS, but its controls are still read: ValidateFields checks the ID
    // for every type, and the 0 written here passes.
    if (state == BeaconState::Gps) {
        ComboMode->setCurrentIndex(0);
        EditBeaconId->setText(QStringLiteral("0"));
        return;
    }
    const bool wn2 = state == BeaconState::Wn2;
    const bool withId = state != BeaconState::WithoutId;
    ComboMode->setEnabled(wn2);
    LabelMode->setEnabled(wn2);
    EditBeaconId->setEnabled(withId);
    LabelBeaconId->setEnabled(withId);
    // WN2 uses both controls, so what they hold is kept.
    if (wn2)
        return;
    ComboMode->setCurrentIndex(0);
    EditBeaconId->setText(QStringLiteral("0"));
    // Clears the stored ID at once and not only on OK, since this type has no ID to enter.
    if (state == BeaconState::WithoutId)
        m_helper->Settings.BeaconId = 0;
}

// Switches the controls after the user picks another beacon type. GPS returns early because the
// call at the end would close the GPS entry again.
void TFormLapTimeNumber::ComboBeaconTypeChange()
{
    if (m_loading)
        return;
    switch (CLapTimeNumberHelper::GetBeaconType(*ComboBeaconType)) {
    case kBeaconGps:
        SetBeaconState(BeaconState::Gps);
        ShowGpsEntry();
        return;
    case kBeaconWn2:
        SetBeaconState(BeaconState::Wn2);
        break;
    case kBeaconWnxSplits:
        SetBeaconState(BeaconState::Splits);
        break;
    default:
        SetBeaconState(BeaconState::WithoutId);
        break;
    }
    // Every type but GPS leaves the GPS entry, WN2 too.
    HideGpsEntry();
}

// Opens the entry with the trigger the helper reports from its settings, so a stored push-button
// trigger is shown as such.
void TFormLapTimeNumber::ShowGpsEntry()
{
    PanelGpsBeaconModeEntry->setVisible(true);
    SetTrigger(m_helper->IsPushButtonTrigger());
}

// Also drops the point generator channel, because it serves the push-button trigger of the GPS
// entry. For the button beacon type StoreSettings sets that input again on OK.
void TFormLapTimeNumber::HideGpsEntry()
{
    PanelGpsBeaconModeEntry->setVisible(false);
    m_helper->ClearPointGeneratorChannel();
}

// Brings the units, the two trigger controls and the radio buttons in line with one choice. Only
// the push-button side writes a channel to the settings; a switch to coordinates needs the channel
// cleared by the caller, as RadioCoordsEntryClick does.
void TFormLapTimeNumber::SetTrigger(bool pushButton)
{
    m_helper->FillDistanceUnits(*ComboBoxUnitsSelector);
    if (!pushButton) {
        ChannelFieldPushBttnChanHolder->clear();
        ChannelFieldPushBttnChanHolder->setEnabled(false);
        StdButtonEditCoordinates->setEnabled(true);
    } else {
        StdButtonEditCoordinates->setEnabled(false);
        ChannelFieldPushBttnChanHolder->setEnabled(true);
        // The channel has to be set before its name is read on the next line, or the field would
        // show the earlier one.
        m_helper->SetPointGeneratorChannel(lap_settings::kBeaconChannel);
        ChannelFieldPushBttnChanHolder->setText(QString::fromStdString(m_helper->GetPointGeneratorChannelName()));
    }
    SetCheckedNoClick(RadioCoordsEntry, !pushButton);
    SetCheckedNoClick(RadioPushBttnEntry, pushButton);
}

// The channel is cleared before SetTrigger runs, since SetTrigger empties the field on screen but
// leaves the setting alone.
void TFormLapTimeNumber::RadioCoordsEntryClick()
{
    m_helper->ClearPointGeneratorChannel();
    m_helper->Settings.BeaconId = 0;
    SetTrigger(false);
}

// The ID of 1 against 0 for coordinates holds only while the dialog is open: StoreSettings writes
// 1 for both GPS triggers.
void TFormLapTimeNumber::RadioPushBttnEntryClick()
{
    m_helper->Settings.BeaconId = 1;
    SetTrigger(true);
    ChoosePushButtonChannel();
}

void TFormLapTimeNumber::ChannelFieldPushBttnChanHolderDblClick()
{
    ChoosePushButtonChannel();
}

// No picker opens here: the trigger always takes lap_settings::kBeaconChannel, so a double click
// on the field sets the same channel once more.
void TFormLapTimeNumber::ChoosePushButtonChannel()
{
    m_helper->SetPointGeneratorChannel(lap_settings::kBeaconChannel);
    ChannelFieldPushBttnChanHolder->setText(QString::fromStdString(m_helper->GetPointGeneratorChannelName()));
    SetTrigger(true);
}

void TFormLapTimeNumber::StdButtonEditCoordinatesClick()
{
    m_helper->EditGpsCoordinates(this);
}

// When the signal arrives the radius text is still in the previous unit while the list already
// shows the new one, so the conversion needs the remembered index as well.
void TFormLapTimeNumber::ComboBoxUnitsSelectorChange()
{
    CLapTimeNumberHelper::ConvertRadiusText(*ComboBoxUnitsSelector, m_previousUnitIndex, m_radiusDataType,
                                            m_radiusExponent, *EditGPSLineLength);
}

// Accepts the box, the field or the button of an output, so that one handler can serve all the
// rows. Returns -1 for any other object; callers must stop on that before they index m_outputs.
int TFormLapTimeNumber::OutputOf(const QObject* sender) const
{
    for (int index = 0; index < lap_settings::kOutputCount; ++index) {
        const Output& output = m_outputs[index];
        if (sender == output.Box || sender == output.Field || sender == output.Select)
            return index;
    }
    return -1;
}

// Turns an output on or off. Turning it on gives it a default channel and registers that as
// generated; turning it off asks for confirmation, then releases the channel and sets its ID to 0.
// The enabled state of the controls is set last, from the final state of the box.
void TFormLapTimeNumber::CheckBoxClick(const QObject* sender)
{
    if (m_loading)
        return;
    const int index = OutputOf(sender);
    const lap_settings::LapOutput* info = lap_settings::OutputAt(index);
    // Tested before m_outputs is indexed, since an unknown sender gives index -1.
    if (info == nullptr)
        return;
    const Output& output = m_outputs[index];
    CHANX& channel = *lap_settings::OutputChannel(m_helper->Settings, index);
    if (output.Box->isChecked()) {
        // Runs before the split time question, so a channel may already be assigned when the user
        // declines.
        m_helper->ApplyDefaultOutputChannel(info->Name, info->DefaultChannel, channel.ID);
        if (output.Box == CheckBoxSplitTime) {
            // No is the default button, so pressing Enter by habit does not enable split times.
            const int answer = ShowMessageBox(
                QStringLiteral("Split Time generation requires careful setup of the beacon hardware.\nIncorrect "
                               "setup may result in incorrect lap times or no lap times.\n\nAre you sure you want "
                               "to enable Split Time generation ?"),
                windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
            if (answer != IDYES) {
                // The box is cleared in code, which sends no clicked signal, so the method calls
                // itself. That second pass finds the box off and takes the branch that gives up
                // the channel.
                SetCheckedNoClick(output.Box, false);
                CheckBoxClick(output.Box);
                return;
            }
        }
        m_helper->AddGeneratedChannel(channel.ID);
    } else if (ConfirmClearChannel(this, channel.ID, m_config, true)) {
        // The old ID is needed for the removal, so it may be set to 0 only afterwards.
        if (m_config != nullptr)
            m_config->RemoveIdent(channel.ID);
        channel.ID = 0;
        SetCheckedNoClick(output.Box, false);
        RefreshChannelNames();
    } else {
        // The click has already cleared the box, so a refusal has to tick it again to match the
        // channel that is kept.
        SetCheckedNoClick(output.Box, true);
    }
    // Must come before UpdateEnables, which looks at the enabled state of the fields and not at
    // the boxes.
    output.Select->setEnabled(output.Box->isChecked());
    output.Field->setEnabled(output.Box->isChecked());
    UpdateEnables();
    RefreshChannelNames();
}

// Lets the user pick another channel for an output that is on. The new channel is registered as
// generated only after the old one has been removed from the configuration.
void TFormLapTimeNumber::SelectOutputChannelClick(const QObject* sender)
{
    const int index = OutputOf(sender);
    const lap_settings::LapOutput* info = lap_settings::OutputAt(index);
    if (info == nullptr)
        return;
    CHANX& channel = *lap_settings::OutputChannel(m_helper->Settings, index);
    // The picker takes the types it offers: the output's own only.
    const DataTypeSet offered {info->DataType};
    // The picker works on a copy, so leaving it without a choice keeps the output's channel.
    std::int16_t id = channel.ID;
    bool edited = false;
    if (PickChannelFilteredConfirm(this, id, info->DefaultChannel, kPickerCategory, m_config, offered, {}, 0,
                                   &edited)) {
        // Uses the ID still stored in the settings, so it has to run before the new one is
        // assigned.
        if (m_config != nullptr)
            m_config->RemoveIdent(channel.ID);
        channel.ID = id;
        m_helper->AddGeneratedChannel(id);
        // If channels were edited in the picker, names used in the conditions may have changed
        // too, so the panels are refreshed along with the outputs.
        if (edited)
            FullRefresh();
        else
            RefreshChannelNames();
    } else if (edited) {
        // Edits made in the picker count even when no channel was chosen, so the names are renewed
        // here as well.
        FullRefresh();
    }
}

// Reads the names from the settings each time, so it must be called after a channel ID changes. It
// rewrites the output fields only, not the condition panels.
void TFormLapTimeNumber::RefreshChannelNames()
{
    for (int index = 0; index < lap_settings::kOutputCount; ++index)
        m_outputs[index].Field->setText(QString::fromStdString(
            m_helper->GetChannelName(lap_settings::OutputChannel(m_helper->Settings, index)->ID)));
}

// This method is also the callback of the panels it refreshes. The flag ends a nested call at
// once, where otherwise a panel that reports its own refresh could start an endless loop.
void TFormLapTimeNumber::FullRefresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    RefreshChannelNames();
    // FormCreate creates the panels one after another, so a callback during that time can find
    // some of them still null.
    for (TFormConditionPanel* panel : {TimeConditions, Lap1PresetConditions, Lap2PresetConditions})
        if (panel != nullptr)
            panel->Box->Refresh();
    m_refreshing = false;
}

// Derives what can be edited from the enabled state of the channel fields. Those must be up to
// date before the call, and the three condition panels must exist.
void TFormLapTimeNumber::UpdateEnables()
{
    // The split times do not reset with the lap time.
    TimeConditions->SetEditable(EditLapTimeChannel->isEnabled() || EditRunningLapTimeChannel->isEnabled() ||
                                    EditLapSpeedChannel->isEnabled(),
                                false);
    const bool splits = EditSplitTimesChannel->isEnabled();
    RadioButtonPreviousBeacon->setEnabled(splits);
    RadioButtonLapBeacon->setEnabled(splits);
    // Lists both counters so that one loop treats them alike; a control that depends on its
    // counter being on belongs in this table.
    const struct {
        QLineEdit* Channel;
        QRadioButton* Up;
        QRadioButton* Down;
        QLineEdit* Preset;
        QCheckBox* FirstBeacon;
        TFormConditionPanel* Panel;
    } counters[] = {
        {EditLapCounter1Channel, RadioButtonLap1CountUp, RadioButtonLap1CountDown, EditLap1Preset,
         CheckBoxCountfirstBeaconLapCounter1, Lap1PresetConditions},
        {EditLapCounter2Channel, RadioButtonLap2CountUp, RadioButtonLap2CountDown, EditLap2Preset,
         CheckBoxCountfirstBeaconLapCounter2, Lap2PresetConditions},
    };
    for (const auto& counter : counters) {
        const bool on = counter.Channel->isEnabled();
        // The casts give the list a single element type, without which the compiler could not
        // deduce it from the mixed widget classes.
        for (QWidget* control : {static_cast<QWidget*>(counter.Up), static_cast<QWidget*>(counter.Down),
                                 static_cast<QWidget*>(counter.Preset), static_cast<QWidget*>(counter.FirstBeacon)})
            control->setEnabled(on);
        // Reads the preset edit just switched above, so the conditions can be edited exactly when
        // the preset can.
        counter.Panel->SetEditable(counter.Preset->isEnabled(), false);
    }
}

// With a control it checks that one field; with null it checks all of them and then asks the
// questions that concern the dialog as a whole. Returns false at the first failure, so the user
// sees one problem at a time and OK stops there.
bool TFormLapTimeNumber::ValidateFields(const QWidget* control)
{
    const bool all = control == nullptr;
    const int type = CLapTimeNumberHelper::GetBeaconType(*ComboBeaconType);
    if (all || control == EditBeaconId) {
        // Two digits are the normal limit, because StoreSettings adds the ID to the mode times
        // 100. The splits type does not accept 0, so after a switch to it an ID has to be entered.
        // In WN2 mode items 14 and 15 the limit is 31: an ID of 40 passes with item 3 but is
        // refused with item 14.
        std::int32_t lo = 0;
        std::int32_t hi = 99;
        if (type == kBeaconWnxSplits)
            lo = 1;
        else if (type == kBeaconWn2 && (ComboMode->currentIndex() == 14 || ComboMode->currentIndex() == 15))
            hi = 31;
        if (!ValidateIntegerEdit(EditBeaconId, lo, hi, QStringLiteral("lap beacon id"), this, true))
            return false;
    }
    // The lower limit depends on the beacon type, so a time accepted for one type may be refused
    // after a switch to another. The upper limit is the largest value the 16-bit setting can hold.
    if ((all || control == EditIgnoreTime)
        && !ValidateIntegerEdit(EditIgnoreTime, lap_settings::LowestIgnoreTime(type), 32767,
                                QStringLiteral("ignore time"), this, true))
        return false;
    // The radius is checked only for GPS, since for other types its edit is hidden and
    // StoreSettings does not read it.
    if (type == kBeaconGps && (all || control == EditGPSLineLength)) {
        if (!ValidateUnitsUIntEdit(EditGPSLineLength, 0, 32767, QStringLiteral("gps line length"), this,
                                   RadiusUnits(), false, false))
            return false;
        // Tests the text shown in the field, so a push-button trigger without a channel name stops
        // the check here.
        if (RadioPushBttnEntry->isChecked() && ChannelFieldPushBttnChanHolder->text().isEmpty()) {
            ShowMessageBox(QStringLiteral("Please select a beacon channel."), QStringLiteral("Supply beacon channel"),
                           MB_OK);
            return false;
        }
    }
    if ((all || control == EditLapCountHoldoff)
        && !ValidateIntegerEdit(EditLapCountHoldoff, 0, 32767, QStringLiteral("lap count holdoff"), this, true))
        return false;
    // A preset may be negative, and the limits are those of the 16-bit field it is stored in. The
    // same holds for the second counter.
    if ((all || control == EditLap1Preset)
        && !ValidateIntegerEdit(EditLap1Preset, -32768, 32767, QStringLiteral("lap counter 1 preset"), this, true))
        return false;
    if ((all || control == EditLap2Preset)
        && !ValidateIntegerEdit(EditLap2Preset, -32768, 32767, QStringLiteral("lap counter 2 preset"), this, true))
        return false;
    // The questions below concern several controls together and would be a nuisance each time a
    // single edit is left.
    if (!all)
        return true;
    // Two counters on one channel are allowed if the user insists: only Yes stops the OK and opens
    // the page of the first counter, while No carries on.
    if (EditLapCounter1Channel->isEnabled() && EditLapCounter2Channel->isEnabled()
        && m_helper->LapCounterOutputsClash()
        && ShowMessageBox(QStringLiteral("The output channels assigned to Lap Counter 1 and Lap Counter 2 are "
                                         "identical.\n\nDo you want to assign different channels now ?"),
                          windowTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        PageControl1->setCurrentWidget(TabSheetLapCounter1);
        return false;
    }
    // An output that is on but has no channel is a question, not an error. On Yes the page is
    // opened before the focus is set, because a field on a hidden page cannot take it; on No the
    // loop goes on to the next output.
    for (int index = 0; index < lap_settings::kOutputCount; ++index) {
        const Output& output = m_outputs[index];
        if (lap_settings::OutputChannel(m_helper->Settings, index)->ID > 0 || !output.Field->isEnabled())
            continue;
        const QString question = QStringLiteral("No output channel has been selected for the ")
                                 + QString::fromUtf8(lap_settings::OutputAt(index)->Name)
                                 + QStringLiteral(" channel.\n\nDo you want to select a channel now ?");
        if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES) {
            PageControl1->setCurrentWidget(output.Page);
            output.Field->setFocus();
            return false;
        }
    }
    // Comes last, so the beacon channel is looked at only after every field has passed.
    return m_helper->CheckBeaconChannel(ComboBeaconType, RadioCoordsEntry, RadioPushBttnEntry);
}

// Stays silent when the focus has gone to a Cancel button, so a wrong entry cannot get in the way
// of closing the dialog. The result is not used: the user gets the message, and OK checks
// everything again.
void TFormLapTimeNumber::ValidateOnExit(QLineEdit* edit)
{
    if (!CAuxOutputModeEditorForm::IsCancelButton(QApplication::focusWidget()))
        ValidateFields(edit);
}

// Only observes the edits: the event is always passed on to the base class, so the edit still
// handles its own loss of focus.
bool TFormLapTimeNumber::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut
        && (watched == EditLap1Preset || watched == EditLap2Preset || watched == EditLapCountHoldoff)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window or opening a menu is not leaving the edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ValidateOnExit(static_cast<QLineEdit*>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

// Moves the controls into the helper's Settings without touching the device image, which Commit
// does later. It expects ValidateFields to have passed, because the numbers are narrowed to 16
// bits here with no further check.
void TFormLapTimeNumber::StoreSettings()
{
    LAP_TIME_NUMBER_SETTINGS& settings = m_helper->Settings;
    settings.SplitFromLapBeacon = RadioButtonLapBeacon->isChecked() ? 1 : 0;
    settings.LapCounters[0].CountDown = RadioButtonLap1CountDown->isChecked() ? 1 : 0;
    settings.LapCounters[1].CountDown = RadioButtonLap2CountDown->isChecked() ? 1 : 0;

    // Conditions in a disabled box belong to outputs that are off, so they are cleared instead of
    // saved. The presets of the two counters follow the same rule.
    if (TimeConditions->Box->isEnabled())
        TimeConditions->Box->SaveComparisons(settings.ResetConditions, &settings.ResetConditionCount);
    else
        m_helper->ClearResetConditions();
    TFormConditionPanel* presets[] = {Lap1PresetConditions, Lap2PresetConditions};
    for (int counter = 0; counter < 2; ++counter) {
        LAP_COUNTER_SETTINGS& lapCounter = settings.LapCounters[counter];
        if (presets[counter]->Box->isEnabled())
            presets[counter]->Box->SaveComparisons(lapCounter.PresetConditions, &lapCounter.PresetConditionCount);
        else
            m_helper->ClearPresetConditions(counter);
    }

    const int type = CLapTimeNumberHelper::GetBeaconType(*ComboBeaconType);
    if (type == kBeaconGps) {
        // The source is 2 for GPS; the other branch writes 1 for WN2, 3 for the button and 0 for
        // the remaining types.
        settings.BeaconSource = 2;
        // Serves both as the lower limit and as the value that stays if the text cannot be read,
        // so the stored radius is never below the default.
        std::int16_t radius = lap_settings::kDefaultRadius;
        try {
            radius = std::max(RadiusUnits().TextToRaw16(EditGPSLineLength->text().toStdString()), radius);
        } catch (const Exception&) {
            // Checked before; the least radius if it still does not read.
        }
        settings.GpsDetectionRadius = radius;
        // Stores the position in the unit list, not the unit held as item data. LoadBeaconControls
        // reads it back as an index.
        settings.GpsRadiusUnits = static_cast<std::int16_t>(ComboBoxUnitsSelector->currentIndex());
        settings.BeaconId = 1;
        const bool pushButton = RadioPushBttnEntry->isChecked();
        // Exactly one of the two gets the beacon channel and the other gets 0: the input for a
        // push button, the output for coordinates.
        settings.GpsPointGeneratorInput.ID = pushButton ? lap_settings::kBeaconChannel : 0;
        settings.GpsBeaconOutput.ID = pushButton ? 0 : lap_settings::kBeaconChannel;
    } else {
        settings.BeaconSource = type == kBeaconWn2 ? 1 : (type == kBeaconButton ? 3 : 0);
        m_helper->ResetGpsSettings();
        const int mode = lap_settings::Wn2ModeOfItem(ComboMode->currentIndex());
        // Packs mode and ID into one number, with the mode in the hundreds: mode 3 with ID 7 gives
        // 307. An ID above 99 would spill into the mode, which the check in ValidateFields
        // prevents.
        settings.BeaconId = static_cast<std::int16_t>(mode * 100 + NumberIn(EditBeaconId));
        // Set after ResetGpsSettings, so that the reset cannot wipe it out.
        if (type == kBeaconButton)
            settings.GpsPointGeneratorInput.ID = lap_settings::kBeaconChannel;
    }

    // The casts lose nothing, because ValidateFields keeps these four numbers within 16 bits.
    settings.IgnoreTime = static_cast<std::int16_t>(NumberIn(EditIgnoreTime));
    settings.LapCountHoldoff = static_cast<std::int16_t>(NumberIn(EditLapCountHoldoff));
    settings.LapCounters[0].Preset = static_cast<std::int16_t>(NumberIn(EditLap1Preset));
    settings.LapCounters[1].Preset = static_cast<std::int16_t>(NumberIn(EditLap2Preset));
    m_helper->UpdateLapSpeedDecimals();
    // Requires the counter itself to be on, so a tick left in the disabled option box is not
    // stored.
    settings.LapCounters[0].IncrementOnFirstBeacon =
        CheckBoxLapCounter1->isChecked() && CheckBoxCountfirstBeaconLapCounter1->isChecked() ? 1 : 0;
    settings.LapCounters[1].IncrementOnFirstBeacon =
        CheckBoxLapCounter2->isChecked() && CheckBoxCountfirstBeaconLapCounter2->isChecked() ? 1 : 0;
}

// The checks that need only the controls run first, while the channel limit is tested on the
// committed image. That is why a refusal at the end needs the restore point.
void TFormLapTimeNumber::ButtonOkClick()
{
    setResult(0);
    if (!ValidateFields(nullptr))
        return;
    StoreSettings();
    // Has to be created before Commit, as it keeps the state to go back to.
    CImageRestorePoint before(m_config);
    m_helper->Commit();
    if (!FormCloseQuery()) {
        // Refused: nothing of this OK stays, so Cancel still changes nothing.
        before.Restore();
        return;
    }
    CloseAccepted();
}

// Meant to run after Commit, so that the limit is checked with the new settings in place; false
// keeps the dialog open.
bool TFormLapTimeNumber::FormCloseQuery()
{
    return m_helper->CheckChannelLimit();
}
