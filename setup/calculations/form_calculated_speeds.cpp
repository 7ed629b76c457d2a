/*
 * Edits the speed and distance calculations over m_section, a copy of the configuration's section.
 * The table m_rows ties each channel reference to its field, Select button and, for some, a check
 * box, so one set of handlers serves all eleven channels. Methods and check boxes decide through
 * UpdateEnables which controls are enabled, and that state is then read as "in use" by validation
 * and storing. OK validates, stores the controls into m_section, writes it to the image and puts
 * the image back if closing is refused.
 */
#include "setup/calculations/form_calculated_speeds.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "config/tree/calc_sections.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "setup/calculations/calculation_controls.h"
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
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

const char* const kCaption = "Speed and Distance Setup";
constexpr int kPanelOptions = TFormConditionPanel::ButtonsRight;
// Default output channels of the two slip methods; DefaultOf chooses between them.
constexpr std::int16_t kSpeedDifferenceSlip = 123;
constexpr std::int16_t kPercentDifferenceSlip = 7244;

// Indexes into m_rows. kRowCount gives the number of names above it, so it has to stay last.
enum Row {
    kGroundLeftRow,
    kGroundRightRow,
    kGroundOutputRow,
    kGCorrectionRow,
    kDriveLeftRow,
    kDriveRightRow,
    kDriveOutputRow,
    kSlipOutputRow,
    kLapDistanceRow,
    kTripDistanceRow,
    kOdometerRow,
    kRowCount,
};

// With a buddy, the mnemonic in the caption moves the focus to that control, as the label itself
// cannot take it.
QLabel* MakeLabel(const QString& caption, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(caption, parent);
    if (buddy != nullptr)
        label->setBuddy(buddy);
    return label;
}

QLineEdit* MakeEdit(const char* name, QWidget* parent)
{
    auto* edit = new TStdEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(50);
    edit->setMaximumWidth(70);
    return edit;
}

QComboBox* MakeChooser(const char* name, std::initializer_list<const char*> items, QWidget* parent)
{
    auto* combo = new TStdComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumWidth(170);
    // Each item carries its position as data, and that number is what the section stores as the
    // method. With "Off" first, "Left" becomes 1 and "Right" 2, so reordering the items would
    // change the meaning of stored configurations.
    int number = 0;
    for (const char* item : items)
        combo->addItem(QString::fromUtf8(item), number++);
    return combo;
}

QCheckBox* MakeCheckBox(const QString& caption, const char* name, QWidget* parent)
{
    auto* box = new TStdCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Tabs appear in the order in which the pages are made.
QWidget* MakePage(const char* name, const QString& caption, QTabWidget* pages)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, caption);
    return page;
}

// Reserves room for a condition panel, which FormCreate puts in later.
QWidget* MakePlaceholder(const char* name, QWidget* parent, int width, int height)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setMinimumSize(width, height);
    return panel;
}

// Lays out a "Generate" group of one output: a check box or label, the field and its button.
void LayOutGenerate(QGroupBox* group, QWidget* lead, QLineEdit* field, QPushButton* select)
{
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(lead);
    layout->addWidget(field, 1);
    layout->addWidget(select);
}

// The field's enabled state is more than looks: CheckChannelField skips disabled fields and
// StoreSection clears their channels. Field and button therefore have to change together.
void SetEnabledPair(QWidget* field, QWidget* select, bool enabled)
{
    field->setEnabled(enabled);
    select->setEnabled(enabled);
}

} // namespace

// The order of the steps matters: the pages create the controls, m_rows then takes their pointers,
// FormCreate fills the controls through those rows, and the signals are connected last.
TFormCalculatedSpeeds::TFormCalculatedSpeeds(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner), m_config(config)
{
    HelpContext = 1024;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("TFormCalculatedSpeeds"));
    setWindowTitle(QString::fromUtf8(kCaption));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setUsesScrollButtons(false);
    BuildGroundPage();
    BuildDrivePage();
    BuildSlipPage();
    BuildLapDistancePage();
    BuildTripDistancePage();
    BuildOdometerPage();

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    // Lets ValidateOnExit recognise the button when the focus moves to it.
    CAuxOutputModeEditorForm::MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    using S = CALCULATED_SPEEDS;
    // Channels with a default id of 0 get nothing filled in by themselves. Rows that name no check
    // box leave Box null, which the code tests before using it.
    m_rows[kGroundLeftRow] = {&S::GroundLeft, "Ground Speed Left input", "Ground Speed Left Input", 0, -1, false,
                              EditGroundLeft, ButtonSelectGroundLeft};
    m_rows[kGroundRightRow] = {&S::GroundRight, "Ground Speed Right input", "Ground Speed Right Input", 0, -1,
                               false, EditGroundRight, ButtonSelectGroundRight};
    m_rows[kGroundOutputRow] = {&S::GroundOutput, "Ground Speed output", "Ground Speed Output", 121, 50, true,
                                EditGroundOutput, ButtonSelectGroundOutput};
    m_rows[kGCorrectionRow] = {&S::GroundGCorrection, "Ground Speed G Correction", "G Correction Input", 16, 19,
                               false, EditGroundGCorrection, ButtonSelectGroundGCorrection, CheckBoxGroundGCorrection};
    m_rows[kDriveLeftRow] = {&S::DriveLeft, "Drive Speed Left input", "Drive Speed Left Input", 0, -1, false,
                             EditDriveLeft, ButtonSelectDriveLeft};
    m_rows[kDriveRightRow] = {&S::DriveRight, "Drive Speed Right input", "Drive Speed Right Input", 0, -1, false,
                              EditDriveRight, ButtonSelectDriveRight};
    m_rows[kDriveOutputRow] = {&S::DriveOutput, "Drive Speed output", "Drive Speed Output", 120, 50, true,
                               EditDriveOutput, ButtonSelectDriveOutput};
    // The default given here is that of the percent method; DefaultOf replaces it while the speed
    // difference is chosen.
    m_rows[kSlipOutputRow] = {&S::SlipOutput, "Wheel Slip output", "Slip Output", kPercentDifferenceSlip, 9, true,
                              EditSlipOutput, ButtonSelectSlipOutput};
    m_rows[kLapDistanceRow] = {&S::LapDistanceOutput, "Lap Distance output", "Lap Distance Output", 125, 148, true,
                               EditLapDistance, ButtonSelectLapDistance, CheckBoxLapDistance};
    m_rows[kTripDistanceRow] = {&S::TripDistanceOutput, "Trip Distance output", "Trip Distance Output", 7428, 148,
                                true, EditTripDistance, ButtonSelectTripDistance, CheckBoxTripDistance};
    m_rows[kOdometerRow] = {&S::OdometerOutput, "Odometer output", "Odometer Output", 7430, 148, true, EditOdometer,
                            ButtonSelectOdometer, CheckBoxOdometer};

    // Runs after the rows are filled, because it shows the channel names through them, and before
    // the connections, so that setting the stored methods does not run the change handlers with
    // their default channels and questions.
    FormCreate();

    for (const ChannelRow& row : m_rows) {
        QPushButton* select = row.Select;
        connect(select, &QPushButton::clicked, this, [this, select] { ButtonSelectClick(select); });
        QLineEdit* field = row.Field;
        // A double click on the field does the same as its Select button, but the enabled state
        // has to be asked for here.
        OnDoubleClick(field, [this, field] {
            if (field->isEnabled())
                ButtonSelectClick(field);
        });
        // The clicked signal comes from the user only and not from setChecked, so code can set a
        // box without starting CheckBoxChecked.
        if (QCheckBox* box = row.Box)
            connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxChecked(box); });
    }
    // Unlike clicked, currentIndexChanged is also sent when code changes the selection;
    // MethodChange has to block it when it puts a method back.
    connect(ComboBoxGroundMethod, &QComboBox::currentIndexChanged, this, [this] { ComboBoxGroundMethodChange(); });
    connect(ComboBoxDriveMethod, &QComboBox::currentIndexChanged, this, [this] { ComboBoxDriveMethodChange(); });
    connect(ComboBoxSlipMethod, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSlipMethodChange(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // The filter reports when the focus leaves a percentage, so it can be checked at once instead
    // of at OK only.
    for (QLineEdit* edit : {EditGroundPercent, EditDrivePercent, EditResetPercent})
        edit->installEventFilter(this);
}

TFormCalculatedSpeeds::~TFormCalculatedSpeeds() = default;

// Builds the inputs, the method with its limit and the output. The controls are only created here;
// their contents and enabled states come from FormCreate.
void TFormCalculatedSpeeds::BuildGroundPage()
{
    TabSheetGround = MakePage("TabSheetGround", QStringLiteral("Ground Speed"), PageControl1);
    auto* inputs = new QGroupBox(QStringLiteral("Input Channels"), TabSheetGround);
    EditGroundLeft = MakeChannelField("EditGroundLeft", inputs);
    ButtonSelectGroundLeft = MakeDialogButton(QStringLiteral("&Select"), "ButtonSelectGroundLeft", inputs);
    EditGroundRight = MakeChannelField("EditGroundRight", inputs);
    ButtonSelectGroundRight = MakeDialogButton(QStringLiteral("S&elect"), "ButtonSelectGroundRight", inputs);
    CheckBoxGroundGCorrection = MakeCheckBox(QStringLiteral("&G Correction"), "CheckBoxGroundGCorrection", inputs);
    EditGroundGCorrection = MakeChannelField("EditGroundGCorrection", inputs);
    ButtonSelectGroundGCorrection =
        MakeDialogButton(QStringLiteral("Sele&ct"), "ButtonSelectGroundGCorrection", inputs);
    auto* grid = new QGridLayout(inputs);
    grid->addWidget(MakeLabel(QStringLiteral("&Left :"), inputs, EditGroundLeft), 0, 0);
    grid->addWidget(EditGroundLeft, 0, 1);
    grid->addWidget(ButtonSelectGroundLeft, 0, 2);
    grid->addWidget(MakeLabel(QStringLiteral("&Right  :"), inputs, EditGroundRight), 1, 0);
    grid->addWidget(EditGroundRight, 1, 1);
    grid->addWidget(ButtonSelectGroundRight, 1, 2);
    grid->addWidget(CheckBoxGroundGCorrection, 2, 0);
    grid->addWidget(EditGroundGCorrection, 2, 1);
    grid->addWidget(ButtonSelectGroundGCorrection, 2, 2);

    auto* method = new QGroupBox(TabSheetGround);
    // The items stand for GroundMethod 0 to 5 in this order. UpdateEnables and ValidateSettings
    // compare with these numbers, such as 4 for the average and 5 for the ABS method.
    ComboBoxGroundMethod = MakeChooser(
        "ComboBoxGroundMethod", {"Off", "Left", "Right", "Fastest", "Average", "4 Wheel (ABS)"}, method);
    EditGroundPercent = MakeEdit("EditGroundPercent", method);
    auto* methodLayout = new QHBoxLayout(method);
    methodLayout->addWidget(MakeLabel(QStringLiteral("&Method :"), method, ComboBoxGroundMethod));
    methodLayout->addWidget(ComboBoxGroundMethod);
    methodLayout->addSpacing(16);
    methodLayout->addWidget(MakeLabel(QStringLiteral("Limi&t for Average :"), method, EditGroundPercent));
    methodLayout->addWidget(EditGroundPercent);
    methodLayout->addWidget(MakeLabel(QStringLiteral("%"), method));
    methodLayout->addStretch();

    auto* generate = new QGroupBox(QStringLiteral("Generate"), TabSheetGround);
    EditGroundOutput = MakeChannelField("EditGroundOutput", generate);
    ButtonSelectGroundOutput = MakeDialogButton(QStringLiteral("Se&lect"), "ButtonSelectGroundOutput", generate);
    LayOutGenerate(generate, MakeLabel(QStringLiteral("Ground Spee&d :"), generate, EditGroundOutput),
                      EditGroundOutput, ButtonSelectGroundOutput);

    auto* page = new QVBoxLayout(TabSheetGround);
    page->addWidget(inputs);
    page->addWidget(method);
    page->addWidget(generate);
    page->addStretch();
}

// Mirrors the ground page without a G correction; its percentage belongs to the balance.
void TFormCalculatedSpeeds::BuildDrivePage()
{
    TabSheetDrive = MakePage("TabSheetDrive", QStringLiteral("Drive Speed"), PageControl1);
    auto* inputs = new QGroupBox(QStringLiteral("Input Channels"), TabSheetDrive);
    EditDriveLeft = MakeChannelField("EditDriveLeft", inputs);
    ButtonSelectDriveLeft = MakeDialogButton(QStringLiteral("&Select"), "ButtonSelectDriveLeft", inputs);
    EditDriveRight = MakeChannelField("EditDriveRight", inputs);
    ButtonSelectDriveRight = MakeDialogButton(QStringLiteral("S&elect"), "ButtonSelectDriveRight", inputs);
    auto* grid = new QGridLayout(inputs);
    grid->addWidget(MakeLabel(QStringLiteral("&Left :"), inputs, EditDriveLeft), 0, 0);
    grid->addWidget(EditDriveLeft, 0, 1);
    grid->addWidget(ButtonSelectDriveLeft, 0, 2);
    grid->addWidget(MakeLabel(QStringLiteral("&Right  :"), inputs, EditDriveRight), 1, 0);
    grid->addWidget(EditDriveRight, 1, 1);
    grid->addWidget(ButtonSelectDriveRight, 1, 2);

    auto* method = new QGroupBox(TabSheetDrive);
    // "Balance" gets the number 3, the one method for which UpdateEnables opens the percentage and
    // both inputs.
    ComboBoxDriveMethod = MakeChooser("ComboBoxDriveMethod", {"Off", "Left", "Right", "Balance"}, method);
    EditDrivePercent = MakeEdit("EditDrivePercent", method);
    auto* methodLayout = new QHBoxLayout(method);
    methodLayout->addWidget(MakeLabel(QStringLiteral("&Method :"), method, ComboBoxDriveMethod));
    methodLayout->addWidget(ComboBoxDriveMethod);
    methodLayout->addSpacing(16);
    methodLayout->addWidget(MakeLabel(QStringLiteral("&Drive Wheel Balance :"), method, EditDrivePercent));
    methodLayout->addWidget(EditDrivePercent);
    methodLayout->addWidget(MakeLabel(QStringLiteral("%"), method));
    methodLayout->addStretch();

    auto* generate = new QGroupBox(QStringLiteral("Generate"), TabSheetDrive);
    EditDriveOutput = MakeChannelField("EditDriveOutput", generate);
    ButtonSelectDriveOutput = MakeDialogButton(QStringLiteral("&Select"), "ButtonSelectDriveOutput", generate);
    LayOutGenerate(generate, MakeLabel(QStringLiteral("Dri&ve Speed :"), generate, EditDriveOutput),
                      EditDriveOutput, ButtonSelectDriveOutput);

    auto* page = new QVBoxLayout(TabSheetDrive);
    page->addWidget(inputs);
    page->addWidget(method);
    page->addWidget(generate);
    page->addStretch();
}

// The page has no input fields: slip works on the ground and drive outputs of the other pages.
// ValidateSettings asks for them if they are missing, and StoreSection copies them into the slip
// sources.
void TFormCalculatedSpeeds::BuildSlipPage()
{
    TabSheetSlip = MakePage("TabSheetSlip", QStringLiteral("Slip"), PageControl1);
    auto* method = new QGroupBox(TabSheetSlip);
    ComboBoxSlipMethod =
        MakeChooser("ComboBoxSlipMethod", {"Off", "Percent Difference", "Speed Difference"}, method);
    auto* methodLayout = new QHBoxLayout(method);
    methodLayout->addWidget(MakeLabel(QStringLiteral("&Method :"), method, ComboBoxSlipMethod));
    methodLayout->addWidget(ComboBoxSlipMethod);
    methodLayout->addStretch();

    auto* generate = new QGroupBox(QStringLiteral("Generate"), TabSheetSlip);
    EditSlipOutput = MakeChannelField("EditSlipOutput", generate);
    ButtonSelectSlipOutput = MakeDialogButton(QStringLiteral("&Select"), "ButtonSelectSlipOutput", generate);
    LayOutGenerate(generate, MakeLabel(QStringLiteral("&Wheel Slip :"), generate, EditSlipOutput),
                      EditSlipOutput, ButtonSelectSlipOutput);

    auto* page = new QVBoxLayout(TabSheetSlip);
    page->addWidget(method);
    page->addWidget(generate);
    page->addStretch();
}

// The Lap Distance check box governs the whole page: without it the reset conditions, the beacon
// percentage, the beacon conditions and both flags are disabled.
void TFormCalculatedSpeeds::BuildLapDistancePage()
{
    TabSheetLapDistance = MakePage("TabSheetLapDistance", QStringLiteral("Lap Distance"), PageControl1);
    auto* reset = new QGroupBox(QStringLiteral("Reset"), TabSheetLapDistance);
    PanelLapPlaceholder = MakePlaceholder("PanelLapPlaceholder", reset, 525, 101);
    auto* resetLayout = new QVBoxLayout(reset);
    resetLayout->addWidget(
        MakeLabel(QStringLiteral("Reset lap distance when any of the following conditions apply :"), reset));
    resetLayout->addWidget(PanelLapPlaceholder, 1);

    auto* generate = new QGroupBox(QStringLiteral("Generate"), TabSheetLapDistance);
    CheckBoxLapDistance = MakeCheckBox(QStringLiteral("&Lap Distance"), "CheckBoxLapDistance", generate);
    EditLapDistance = MakeChannelField("EditLapDistance", generate);
    ButtonSelectLapDistance = MakeDialogButton(QStringLiteral("&Select"), "ButtonSelectLapDistance", generate);
    LayOutGenerate(generate, CheckBoxLapDistance, EditLapDistance, ButtonSelectLapDistance);

    auto* beacon = new QGroupBox(QStringLiteral("Missed Beacon Correction"), TabSheetLapDistance);
    EditResetPercent = MakeEdit("EditResetPercent", beacon);
    // Stays empty until FormCreate places the panel, just as the placeholder for the reset
    // conditions does.
    PanelBeaconConditions = MakePlaceholder("PanelBeaconConditions", beacon, 525, 101);
    CheckBoxIncLapCount = MakeCheckBox(QStringLiteral("Increase Lap &Number"), "CheckBoxIncLapCount", beacon);
    CheckBoxResetLapDistance = MakeCheckBox(QStringLiteral("Reset Lap &Distance"), "CheckBoxResetLapDistance", beacon);
    auto* percent = new QHBoxLayout;
    percent->addWidget(
        MakeLabel(QStringLiteral("If beacon is not detected, apply c&orrection after :"), beacon, EditResetPercent));
    percent->addWidget(EditResetPercent);
    percent->addWidget(MakeLabel(QStringLiteral("% of lap length, or when any of these conditions apply:"), beacon));
    percent->addStretch();
    auto* flags = new QHBoxLayout;
    flags->addWidget(CheckBoxIncLapCount);
    flags->addWidget(CheckBoxResetLapDistance);
    flags->addStretch();
    auto* beaconLayout = new QVBoxLayout(beacon);
    beaconLayout->addLayout(percent);
    beaconLayout->addWidget(PanelBeaconConditions, 1);
    beaconLayout->addLayout(flags);

    auto* page = new QVBoxLayout(TabSheetLapDistance);
    page->addWidget(reset, 1);
    page->addWidget(generate);
    page->addWidget(beacon, 1);
}

// Like the lap page without the beacon group; its conditions follow the Trip Distance check box
// alone.
void TFormCalculatedSpeeds::BuildTripDistancePage()
{
    TabSheetTripDistance = MakePage("TabSheetTripDistance", QStringLiteral("Trip Distance"), PageControl1);
    auto* reset = new QGroupBox(QStringLiteral("Reset"), TabSheetTripDistance);
    PanelTripPlaceholder = MakePlaceholder("PanelTripPlaceholder", reset, 525, 101);
    auto* resetLayout = new QVBoxLayout(reset);
    resetLayout->addWidget(
        MakeLabel(QStringLiteral("Reset trip distance when any of the following conditions apply :"), reset));
    resetLayout->addWidget(PanelTripPlaceholder, 1);

    auto* generate = new QGroupBox(QStringLiteral("Generate"), TabSheetTripDistance);
    CheckBoxTripDistance = MakeCheckBox(QStringLiteral("&Trip Distance"), "CheckBoxTripDistance", generate);
    EditTripDistance = MakeChannelField("EditTripDistance", generate);
    ButtonSelectTripDistance = MakeDialogButton(QStringLiteral("&Select"), "ButtonSelectTripDistance", generate);
    LayOutGenerate(generate, CheckBoxTripDistance, EditTripDistance, ButtonSelectTripDistance);

    auto* page = new QVBoxLayout(TabSheetTripDistance);
    page->addWidget(reset, 1);
    page->addWidget(generate);
    page->addStretch();
}

// The odometer has no reset conditions, so a check box with its channel is the whole page.
void TFormCalculatedSpeeds::BuildOdometerPage()
{
    TabSheetOdometer = MakePage("TabSheetOdometer", QStringLiteral("Odometer"), PageControl1);
    auto* generate = new QGroupBox(QStringLiteral("Generate"), TabSheetOdometer);
    CheckBoxOdometer = MakeCheckBox(QStringLiteral("&Odometer"), "CheckBoxOdometer", generate);
    EditOdometer = MakeChannelField("EditOdometer", generate);
    ButtonSelectOdometer = MakeDialogButton(QStringLiteral("&Select"), "ButtonSelectOdometer", generate);
    LayOutGenerate(generate, CheckBoxOdometer, EditOdometer, ButtonSelectOdometer);
    auto* page = new QVBoxLayout(TabSheetOdometer);
    page->addWidget(generate);
    page->addStretch();
}

// Loads the section and brings the controls into line with it. The condition panels have to exist
// before UpdateEnables, which sets whether they can be edited.
void TFormCalculatedSpeeds::FormCreate()
{
    const std::uint8_t* block = nullptr;
    // A copy is taken, so nothing the user changes touches the image before OK.
    if (m_config != nullptr && GetCalculatedSpeedsConfig(m_config->GetConstImage(), block))
        std::memcpy(&m_section, block, sizeof m_section);
    // Opened before any channel can be picked or cleared, so that the identifiers added and
    // removed in this window fall into its own level.
    if (m_config != nullptr)
        m_config->BeginIdentChanges();

    // Shared by the three panels: an edit in one of them refreshes the channel names and all the
    // panels.
    const auto refresh = [this] { RefreshAll(); };
    TripConditions = PlaceConditionPanel(this, 3, kPanelOptions, m_config, PanelTripPlaceholder,
                                         m_section.TripResetConditions, refresh);
    LapConditions = PlaceConditionPanel(this, 3, kPanelOptions, m_config, PanelLapPlaceholder,
                                        m_section.LapResetConditions, refresh);
    BeaconConditions = PlaceConditionPanel(this, 3, kPanelOptions, m_config, PanelBeaconConditions,
                                           m_section.MissedBeaconConditions, refresh);

    SelectComboObjectOrFirst(*ComboBoxGroundMethod, m_section.GroundMethod);
    EditGroundPercent->setText(QString::number(m_section.LimitForAverage));
    SelectComboObjectOrFirst(*ComboBoxDriveMethod, m_section.DriveMethod);
    EditDrivePercent->setText(QString::number(m_section.DriveBalance));
    // The boxes of the channel rows have no stored flag; a box is checked when its channel is set.
    // A trip distance output with id 0 thus opens unchecked.
    SetCheckedNoClick(CheckBoxTripDistance, m_section.TripDistanceOutput.ID > 0);
    SetCheckedNoClick(CheckBoxOdometer, m_section.OdometerOutput.ID > 0);
    SetCheckedNoClick(CheckBoxGroundGCorrection, m_section.GroundGCorrection.ID > 0);
    SelectComboObjectOrFirst(*ComboBoxSlipMethod, m_section.SlipMethod);
    SetCheckedNoClick(CheckBoxLapDistance, m_section.LapDistanceOutput.ID > 0);
    EditResetPercent->setText(QString::number(m_section.MissedBeaconPercent));
    // These two boxes do have stored flags, and any value other than 0 counts as set. StoreSection
    // writes them back as 1 or 0.
    SetCheckedNoClick(CheckBoxResetLapDistance, m_section.ResetLapDistance != 0);
    SetCheckedNoClick(CheckBoxIncLapCount, m_section.IncreaseLapNumber != 0);

    RefreshChannelNames();
    // Must follow all the settings above, as it derives the enabled states from the choosers and
    // boxes.
    UpdateEnables();
    PageControl1->setCurrentWidget(TabSheetGround);
}

// Accepts the field, the Select button or the check box of a row, so handlers can pass on
// whichever control they were called for. Null is returned for controls outside the table, such as
// the percentage edits.
TFormCalculatedSpeeds::ChannelRow* TFormCalculatedSpeeds::LookUpChannelField(const QObject* control)
{
    if (control == nullptr)
        return nullptr;
    for (ChannelRow& row : m_rows)
        if (control == row.Field || control == row.Select || (row.Box != nullptr && control == row.Box))
            return &row;
    return nullptr;
}

// The slip row is recognised by its address, so the argument has to be an element of m_rows and
// not a copy.
std::int16_t TFormCalculatedSpeeds::DefaultOf(const ChannelRow& row) const
{
    // Reads the chooser and not the stored method, which MethodChange updates only afterwards.
    // Choosing Speed Difference, number 2, therefore gives 123 at once; otherwise the answer is
    // 7244.
    if (&row == &m_rows[kSlipOutputRow])
        return GetComboObject(*ComboBoxSlipMethod) == 2 ? kSpeedDifferenceSlip : kPercentDifferenceSlip;
    return row.DefaultId;
}

// Fills an empty reference with its default. False means only that the control belongs to no row;
// a default that is already generated elsewhere still returns true, so the method or box stays on
// and the output is left empty for the user to pick.
bool TFormCalculatedSpeeds::AssignDefaultChannel(const QObject* control)
{
    ChannelRow* row = LookUpChannelField(control);
    if (row == nullptr)
        return false;
    CHANX& reference = ReferenceOf(*row);
    const std::int16_t defaultId = DefaultOf(*row);
    // A channel that is already set is kept, and rows without a default have nothing to assign.
    // Neither counts as a failure.
    if (reference.ID != 0 || defaultId <= 0)
        return true;
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // Only outputs are tested: two generators for one channel would clash, while an input is meant
    // to read a channel generated elsewhere.
    if (row->Output && helper != nullptr && helper->IsChannelAvailable(defaultId)) {
        const ChannelList* list = m_config->GetChannelList();
        const std::string name =
            list != nullptr ? list->GetChannelName(defaultId, "Channel Not Found", "") : "Channel Not Found";
        std::string text = std::string("The default channel for the ") + row->DefaultName + " is \"" + name +
                           "\".\nThis channel is already being generated";
        std::string generator;
        // The source is named if the configuration tree has one; otherwise the sentence simply
        // ends.
        if (FindChannelGenerator(m_config, defaultId, generator))
            text += " by\n\n\"" + generator + "\".";
        else
            text += ".";
        text += "\n\nYou will need to manually select a different channel for this Output.";
        ShowMessageBox(QString::fromStdString(text), windowTitle(), MB_OK | MB_ICONWARNING);
        return true;
    }
    reference.ID = defaultId;
    return true;
}

// Returns false if the control has no row or the user declines, and then the reference is
// unchanged. An empty reference passes without a question.
bool TFormCalculatedSpeeds::ClearChannelField(const QObject* control)
{
    ChannelRow* row = LookUpChannelField(control);
    if (row == nullptr)
        return false;
    CHANX& reference = ReferenceOf(*row);
    if (reference.ID != 0) {
        // Inputs only refer to a channel, so they are cleared without a question and without
        // touching the identifiers.
        if (row->Output) {
            if (!ConfirmClearChannel(this, reference.ID, m_config, true))
                return false;
            // Needs the old id, so it has to come before the reference is zeroed.
            if (m_config != nullptr)
                m_config->RemoveIdent(reference.ID);
        }
        reference.ID = 0;
    }
    RefreshChannelNames();
    return true;
}

void TFormCalculatedSpeeds::ButtonClearClick(const QObject* sender)
{
    ClearChannelField(sender);
}

// Common to the three methods. Off gives up the output channel, any other method makes sure of
// one, and the new number is stored only if that succeeds. The output must be the field of a row,
// because the lookup's result is used without a test.
void TFormCalculatedSpeeds::MethodChange(QComboBox* chooser, std::int16_t& stored, QLineEdit* output)
{
    const std::int16_t method = static_cast<std::int16_t>(GetComboObject(*chooser));
    bool passes = true;
    if (method != 0)
        passes = AssignDefaultChannel(output);
    else if (ReferenceOf(*LookUpChannelField(output)).ID > 0)
        passes = ClearChannelField(output);
    if (passes) {
        stored = method;
    } else {
        // If the user chooses Off but keeps the channel, the chooser goes back to the stored
        // method, say 3 for Fastest. Without the blocker that would signal another change and
        // enter this method again.
        const QSignalBlocker quiet(chooser);
        SelectComboObjectOrFirst(*chooser, stored);
    }
    RefreshChannelNames();
    UpdateEnables();
}

void TFormCalculatedSpeeds::ComboBoxGroundMethodChange()
{
    MethodChange(ComboBoxGroundMethod, m_section.GroundMethod, EditGroundOutput);
}

void TFormCalculatedSpeeds::ComboBoxDriveMethodChange()
{
    MethodChange(ComboBoxDriveMethod, m_section.DriveMethod, EditDriveOutput);
}

void TFormCalculatedSpeeds::ComboBoxSlipMethodChange()
{
    if (GetComboObject(*ComboBoxSlipMethod) != 0) {
        // A default of the method left behind makes way for the new one's.
        CHANX& slip = m_section.SlipOutput;
        // Changing from Percent Difference with 7244 to Speed Difference empties the reference,
        // and MethodChange then fills in 123. A channel picked by hand matches neither test and
        // stays. Coming from Off, whatever id is left is dropped. This has to run before
        // MethodChange, which overwrites the stored method and keeps any id that is set.
        const std::int16_t stored = m_section.SlipMethod;
        if ((stored == 2 && slip.ID == kSpeedDifferenceSlip) || (stored == 1 && slip.ID == kPercentDifferenceSlip)
            || stored == 0)
            slip.ID = 0;
    }
    MethodChange(ComboBoxSlipMethod, m_section.SlipMethod, EditSlipOutput);
}

// By the time of the click the box already shows its new state, so a step that fails has to turn
// it back.
void TFormCalculatedSpeeds::CheckBoxChecked(const QObject* sender)
{
    ChannelRow* row = LookUpChannelField(sender);
    if (row == nullptr || row->Box == nullptr)
        return;
    if (row->Box->isChecked()) {
        if (AssignDefaultChannel(row->Box))
            RefreshChannelNames();
        else
            SetCheckedNoClick(row->Box, false);
    } else if (!ClearChannelField(row->Box)) {
        // The user declined to clear the channel, so the box is checked again to agree with the
        // reference.
        SetCheckedNoClick(row->Box, true);
    }
    UpdateEnables();
}

// Serves the Select buttons and the double clicks on the fields alike.
void TFormCalculatedSpeeds::ButtonSelectClick(const QObject* sender)
{
    ChannelRow* row = LookUpChannelField(sender);
    if (row == nullptr)
        return;
    CHANX& reference = ReferenceOf(*row);
    // The picker is given -1 where the row has no default.
    const std::int16_t defaultId = DefaultOf(*row) > 0 ? DefaultOf(*row) : -1;
    bool edited = false;
    if (row->Output) {
        // The picker works on a copy, because the old id is still needed to take back its
        // identifier.
        std::int16_t chosen = reference.ID;
        if (PickChannelConfirm(this, chosen, defaultId, row->Category, m_config, &edited)) {
            // The old identifier goes before the new one is added. In the other order, picking the
            // same channel again would remove the identifier just added.
            if (m_config != nullptr)
                m_config->RemoveIdent(reference.ID);
            reference.ID = chosen;
            if (m_config != nullptr)
                m_config->AddIdent(chosen);
        }
    } else {
        // An input is picked straight into the section and changes no identifiers, as it generates
        // nothing.
        PickChannel(this, reference.ID, defaultId, row->Category, m_config, &edited);
    }
    // If the channel dictionary was edited, names may have changed in the condition panels too;
    // otherwise the fields are enough. This holds whether or not a channel was chosen.
    if (edited)
        RefreshAll();
    else
        RefreshChannelNames();
}

// Shows the names from the ids in m_section, so it can be called after any change, even one that
// was refused.
void TFormCalculatedSpeeds::RefreshChannelNames()
{
    for (const ChannelRow& row : m_rows)
        ShowChannelName(m_config, row.Field, ReferenceOf(row).ID);
}

void TFormCalculatedSpeeds::RefreshAll()
{
    // This method is also the panels' refresh callback. The flag stops a refresh started here from
    // coming back in through a panel.
    if (m_busy)
        return;
    m_busy = true;
    RefreshChannelNames();
    for (TFormConditionPanel* panel : {LapConditions, TripConditions, BeaconConditions})
        panel->Box->Refresh();
    m_busy = false;
}

// Derives all enabled states from the choosers and boxes, so it can be run again at any time. It
// has to follow each change of them, because validation and StoreSection go by the result.
void TFormCalculatedSpeeds::UpdateEnables()
{
    const std::int32_t g = GetComboObject(*ComboBoxGroundMethod);
    const std::int32_t d = GetComboObject(*ComboBoxDriveMethod);
    const std::int32_t s = GetComboObject(*ComboBoxSlipMethod);
    EditGroundPercent->setEnabled(g == 4);
    // Left alone needs only the left input and Right only the right one, while Fastest, Average
    // and the ABS method need both. Method 4, for example, opens both inputs, the limit and the
    // output.
    SetEnabledPair(EditGroundLeft, ButtonSelectGroundLeft, g == 1 || g == 3 || g == 4 || g == 5);
    SetEnabledPair(EditGroundRight, ButtonSelectGroundRight, g == 2 || g == 3 || g == 4 || g == 5);
    CheckBoxGroundGCorrection->setEnabled(g != 0);
    // The correction needs a ground speed to correct, so with the method Off its channel is closed
    // even if the box is still checked.
    SetEnabledPair(EditGroundGCorrection, ButtonSelectGroundGCorrection,
                   CheckBoxGroundGCorrection->isEnabled() && CheckBoxGroundGCorrection->isChecked());
    SetEnabledPair(EditGroundOutput, ButtonSelectGroundOutput, g != 0);
    EditDrivePercent->setEnabled(d == 3);
    SetEnabledPair(EditDriveLeft, ButtonSelectDriveLeft, d == 1 || d == 3);
    SetEnabledPair(EditDriveRight, ButtonSelectDriveRight, d == 2 || d == 3);
    SetEnabledPair(EditDriveOutput, ButtonSelectDriveOutput, d != 0);
    SetEnabledPair(EditSlipOutput, ButtonSelectSlipOutput, s != 0);
    for (QCheckBox* box : {CheckBoxLapDistance, CheckBoxTripDistance, CheckBoxOdometer})
        box->setEnabled(true);
    SetEnabledPair(EditLapDistance, ButtonSelectLapDistance, CheckBoxLapDistance->isChecked());
    // Read after the line above has set it, since the rest of the lap page follows the field.
    const bool lap = EditLapDistance->isEnabled();
    for (QWidget* control : {static_cast<QWidget*>(EditResetPercent), static_cast<QWidget*>(CheckBoxResetLapDistance),
                             static_cast<QWidget*>(CheckBoxIncLapCount)})
        control->setEnabled(lap);
    LapConditions->SetEditable(lap, false);
    BeaconConditions->SetEditable(lap, false);
    SetEnabledPair(EditTripDistance, ButtonSelectTripDistance, CheckBoxTripDistance->isChecked());
    TripConditions->SetEditable(EditTripDistance->isEnabled(), false);
    SetEnabledPair(EditOdometer, ButtonSelectOdometer, CheckBoxOdometer->isChecked());
}

// Yes means that the user wants to go and change something, so the callers treat it as a failed
// check and No as permission to continue.
bool TFormCalculatedSpeeds::Ask(const QString& text)
{
    return ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

// Checks one channel for being set and, if asked, for being generated. Both are questions and not
// hard errors: with an empty Left input the answer No lets it pass empty. Fields without a row and
// disabled fields pass at once.
bool TFormCalculatedSpeeds::CheckChannelField(QLineEdit* field, QCheckBox* box, QWidget* focus, QWidget* page,
                                              bool checkGeneration, bool mustBeSet, const char* name)
{
    ChannelRow* row = LookUpChannelField(field);
    if (row == nullptr)
        return true;
    const std::int16_t id = ReferenceOf(*row).ID;
    const QString fieldName = QString::fromUtf8(name);
    bool passes = true;
    if (field->isEnabled() && mustBeSet && id <= 0)
        passes = !Ask(QStringLiteral("A channel has not been entered for ") + fieldName
                      + QStringLiteral(".\n\nDo you want to assign a channel now ?"));
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // Asked only if the first question did not already stop the check, so a field raises one
    // question at most. An id of 0 cannot get here.
    if (passes && field->isEnabled() && id > 0 && checkGeneration && helper != nullptr
        && !helper->IsChannelAvailable(id)) {
        const ChannelList* list = m_config->GetChannelList();
        // The entry itself is not used; the lookup only decides whether the message can name the
        // channel.
        CHANNEL_LIST_ENTRY entry {};
        if (list != nullptr && list->TryGetChannel(id, entry))
            passes = !Ask(fieldName + QStringLiteral(" uses the following channel:\n\n     ")
                          + QString::fromStdString(list->GetChannelName(id, "Channel Not Found", ""))
                          + QStringLiteral("\n\nThis channel is not being generated.  Do you want to change your "
                                           "selection ?"));
        else
            passes = !Ask(fieldName + QStringLiteral(" uses a channel that\nis not being generated.\n\nDo you want to "
                                                     "change your selection ?"));
    }
    if (!passes) {
        // The page has to be in front before the focus can go to a control on it.
        PageControl1->setCurrentWidget(page);
        if (box != nullptr) {
            // Checking the box and updating the enabled states comes before setFocus, because a
            // disabled control cannot take the focus.
            SetCheckedNoClick(box, true);
            UpdateEnables();
        }
        focus->setFocus();
    }
    return passes;
}

bool TFormCalculatedSpeeds::CheckField(QLineEdit* field, const QWidget* control, QWidget* page, QWidget* focus,
                                       bool checkGeneration, bool mustBeSet, QCheckBox* box)
{
    // Without a control every field is checked, otherwise only the one given. When a percentage
    // edit is left, this lets all channel fields pass unseen.
    if (control != nullptr && control != field)
        return true;
    const ChannelRow* row = LookUpChannelField(field);
    // The row is used without a test, so the field must be one of the table's.
    return CheckChannelField(field, box, focus, page, checkGeneration, mustBeSet, row->ValidationName);
}

// With null, as on OK, everything is checked; with a control, just that one, and the checks across
// pages are left out. It stops at the first failure, so the order of the calls is the order in
// which the user meets the messages.
bool TFormCalculatedSpeeds::ValidateSettings(const QWidget* control)
{
    const bool all = control == nullptr;
    // Unlike the channel questions, this one cannot be passed: the message has only an OK button
    // and the window stays open on the drive page.
    if (all && GetComboObject(*ComboBoxGroundMethod) == 5 && GetComboObject(*ComboBoxDriveMethod) == 0) {
        ShowMessageBox(QStringLiteral("The ground speed method \"4 Wheel (ABS)\" requires a drive speed\nmethod to "
                                      "be selected. Any drive speed method can be used."),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
        PageControl1->setCurrentWidget(TabSheetDrive);
        return false;
    }
    const auto percent = [&](QLineEdit* edit, const char* name) {
        // Asks isHidden and not isVisible, because an edit on a tab that is not in front is
        // invisible but still in use.
        if ((!all && control != edit) || edit->isHidden() || !edit->isEnabled())
            return true;
        return ValidateIntegerEdit(edit, 0, 100, QString::fromUtf8(name), this, true);
    };
    if (!percent(EditGroundPercent, "limit for average") || !percent(EditDrivePercent, "drive wheel balancee"))
        return false;
    // The inputs must be generated somewhere, so they are checked for it. The outputs are
    // generated by these calculations themselves and only have to be set.
    if (!CheckField(EditGroundLeft, control, TabSheetGround, EditGroundLeft, true, true)
        || !CheckField(EditGroundRight, control, TabSheetGround, EditGroundRight, true, true)
        || !CheckField(EditGroundOutput, control, TabSheetGround, EditGroundOutput, false, true)
        || !CheckField(EditDriveLeft, control, TabSheetDrive, EditDriveLeft, true, true)
        || !CheckField(EditDriveRight, control, TabSheetDrive, EditDriveRight, true, true)
        || !CheckField(EditDriveOutput, control, TabSheetDrive, EditDriveOutput, false, true)
        || !CheckField(EditTripDistance, control, TabSheetTripDistance, ButtonSelectTripDistance, false, true)
        || !CheckField(EditOdometer, control, TabSheetOdometer, ButtonSelectOdometer, false, true))
        return false;
    if (!percent(EditResetPercent, "correction percentage"))
        return false;
    // The G correction may be left empty even when its box is checked, but a channel that is set
    // has to be generated. Its box is passed along to be checked again if the user wants to change
    // it.
    if (!CheckField(EditGroundGCorrection, control, TabSheetGround, EditGroundGCorrection, true, false,
                    CheckBoxGroundGCorrection)
        || !CheckField(EditLapDistance, control, TabSheetLapDistance, ButtonSelectLapDistance, false, true))
        return false;
    const bool noGroundOutput = m_section.GroundOutput.ID <= 0;
    // Slip is computed from the two outputs. Answering No accepts the settings without them.
    if (all && GetComboObject(*ComboBoxSlipMethod) != 0 && (noGroundOutput || m_section.DriveOutput.ID <= 0)
        && Ask(QStringLiteral("Wheel slip calculation requires a Ground Speed output channel\nand a Drive Speed "
                              "output channel.\n\nDo you want to assign these channels now ?"))) {
        // If both are missing the ground page comes first; the drive page follows at the next OK.
        PageControl1->setCurrentWidget(noGroundOutput ? TabSheetGround : TabSheetDrive);
        return false;
    }
    if (!CheckField(EditSlipOutput, control, TabSheetSlip, EditSlipOutput, false, true))
        return false;
    // The distances are derived from the ground speed. One question covers them all: with lap
    // distance and odometer set it names "Lap Distance and Odometer".
    if (all && noGroundOutput) {
        QStringList needing;
        if (CheckBoxLapDistance->isChecked() && m_section.LapDistanceOutput.ID > 0)
            needing << QStringLiteral("Lap Distance");
        if (CheckBoxTripDistance->isChecked() && m_section.TripDistanceOutput.ID > 0)
            needing << QStringLiteral("Trip Distance");
        if (CheckBoxOdometer->isChecked() && m_section.OdometerOutput.ID > 0)
            needing << QStringLiteral("Odometer");
        if (!needing.isEmpty()
            && Ask(QStringLiteral("The Ground Speed output channel is required for calculation\nof ")
                   + needing.join(QStringLiteral(" and "))
                   + QStringLiteral(".\n\nDo you want to assign the Ground Speed channel now ?"))) {
            PageControl1->setCurrentWidget(TabSheetGround);
            return false;
        }
    }
    return true;
}

// When the focus leaves an edit, focusWidget already gives the control receiving it. Going to
// Cancel must not raise a message about a value that is about to be dropped. The result is not
// used, as nothing has to be stopped here.
void TFormCalculatedSpeeds::ValidateOnExit(QLineEdit* edit)
{
    if (!CAuxOutputModeEditorForm::IsCancelButton(QApplication::focusWidget()))
        ValidateSettings(edit);
}

bool TFormCalculatedSpeeds::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut
        && (watched == EditGroundPercent || watched == EditDrivePercent || watched == EditResetPercent)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window or opening a menu is not leaving the edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ValidateOnExit(static_cast<QLineEdit*>(watched));
    }
    // The event is passed on in every case, so the edit still handles losing the focus itself.
    return QDialog::eventFilter(watched, event);
}

// Takes the controls over into m_section. Channels are already there, since picking and clearing
// change them directly; what remains are numbers, flags, conditions and the clearing of whatever
// is disabled.
void TFormCalculatedSpeeds::StoreSection()
{
    CALCULATED_SPEEDS& s = m_section;
    const auto shown = [](const QLineEdit* edit) { return !edit->isHidden() && edit->isEnabled(); };
    // An unused percentage is stored as 0, so a limit typed for the average does not survive a
    // change to another method.
    s.LimitForAverage = shown(EditGroundPercent) ? static_cast<std::int16_t>(EditGroundPercent->text().toInt()) : 0;
    s.DriveBalance = shown(EditDrivePercent) ? static_cast<std::int16_t>(EditDrivePercent->text().toInt()) : 0;
    s.GroundMethod = static_cast<std::int16_t>(GetComboObject(*ComboBoxGroundMethod));
    s.DriveMethod = static_cast<std::int16_t>(GetComboObject(*ComboBoxDriveMethod));
    // The distance and slip sources are copies of the outputs, made here so that they need no
    // fields of their own. The whole reference is copied, not just the id.
    s.DistanceGroundSource = s.GroundOutput;
    if (!EditGroundGCorrection->isEnabled())
        s.GroundGCorrection.ID = 0;
    s.SlipMethod = static_cast<std::int16_t>(GetComboObject(*ComboBoxSlipMethod));
    s.SlipGroundSource = s.GroundOutput;
    s.SlipDriveSource = s.DriveOutput;
    if (!EditSlipOutput->isEnabled())
        s.SlipOutput.ID = 0;
    if (!EditLapDistance->isEnabled())
        s.LapDistanceOutput.ID = 0;

    // A disabled panel means that its calculation is off, so its three comparisons are blanked and
    // the count set to 0. The 3 matches both the array length and the capacity given to the
    // panels.
    const auto saveConditions = [](TFormConditionPanel* panel, COMPARISON* comparisons, std::int16_t& count) {
        if (panel->Box->isEnabled()) {
            panel->Box->SaveComparisons(comparisons, &count);
        } else {
            std::fill(comparisons, comparisons + 3, COMPARISON{});
            count = 0;
        }
    };
    saveConditions(LapConditions, s.LapResetConditions, s.LapResetCount);
    // A disabled edit is not checked: only a whole number it holds is taken.
    bool whole = false;
    const int percent = EditResetPercent->text().trimmed().toInt(&whole);
    // "12.5" is not a whole number and "100000" does not fit 16 bits; in both cases the percentage
    // read from the image stays.
    if (whole && percent >= std::numeric_limits<std::int16_t>::min()
        && percent <= std::numeric_limits<std::int16_t>::max())
        s.MissedBeaconPercent = static_cast<std::int16_t>(percent);
    s.ResetLapDistance = CheckBoxResetLapDistance->isChecked() ? 1 : 0;
    s.IncreaseLapNumber = CheckBoxIncLapCount->isChecked() ? 1 : 0;
    saveConditions(TripConditions, s.TripResetConditions, s.TripResetCount);
    saveConditions(BeaconConditions, s.MissedBeaconConditions, s.MissedBeaconCount);

    // The remaining references, each with the field whose enabled state decides about it. With the
    // ground method Left, the Right field is disabled, so a channel chosen earlier for Right is
    // dropped.
    const std::pair<QLineEdit*, CHANX*> cleared[] = {
        {EditGroundLeft, &s.GroundLeft},       {EditGroundRight, &s.GroundRight},
        {EditGroundOutput, &s.GroundOutput},   {EditDriveLeft, &s.DriveLeft},
        {EditDriveRight, &s.DriveRight},       {EditDriveOutput, &s.DriveOutput},
        {EditTripDistance, &s.TripDistanceOutput}, {EditOdometer, &s.OdometerOutput},
    };
    // Only the id is zeroed; the other word of the reference keeps its value.
    for (const auto& [edit, reference] : cleared)
        if (!edit->isEnabled())
            reference->ID = 0;
}

// Validates first, because StoreSection clears disabled channels in m_section and must not run
// while the user is still sent back to a page.
void TFormCalculatedSpeeds::ButtonOkClick()
{
    setResult(0);
    if (!ValidateSettings(nullptr))
        return;
    StoreSection();
    // Has to be made before the image is edited, as it holds the state to go back to.
    CImageRestorePoint before(m_config);
    CImageWriteHandle image = m_config != nullptr ? m_config->WriteImage() : CImageWriteHandle();
    image.Edit([this](std::span<std::uint8_t> bytes) {
        std::uint8_t* block = nullptr;
        // The section is located again in the bytes being edited, and nothing is written if the
        // image has none.
        if (m_config != nullptr && GetCalculatedSpeedsConfig(bytes, block))
            std::memcpy(block, &m_section, sizeof m_section);
    });
    // Asked after the write, when the image already holds the new settings.
    if (!FormCloseQuery()) {
        // Refused: nothing of this OK stays, so Cancel still changes nothing.
        before.Restore();
        return;
    }
    CloseAccepted();
}
