/*
 * Runs the setup window for fuel used, fuel remaining and laps remaining. FormCreate copies the
 * stored block into m_section, the handlers edit that copy, and OK validates it, stores the
 * control values into it and writes it back. The table m_outputs links each generated output's
 * channel in m_section to its check box, field and button, so one set of handlers serves the seven
 * outputs. UpdateEnables derives what can be edited from the check boxes and choosers, and the
 * validation and StoreSection read those enabled states, so it has to run after a change to
 * either. An id of 0 or less means no channel throughout.
 */
#include "setup/calculations/form_fuel_prediction.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "channels/units/display_units.h"
#include "config/document/device_config_helper.h"
#include "config/tree/calc_sections.h"
#include "details/details_collection.h"
#include "details/details_combos.h"
#include "details/event_details.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "setup/calculations/calculation_controls.h"
#include "setup/conditions/condition_panels.h"
#include "setup/conditions/condition_scroll_box.h"
#include "setup/minmax/min_max_controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char* const kCaption = "Fuel Prediction Setup";
// Item data of the Off entry, kept apart from the methods 0, 1 and 2. FuelUsedOn goes by the
// index, and StoreSection skips the method while it is off, so this value does not reach the
// section.
constexpr std::int32_t kMethodOff = 1003;
// For the two inputs, the default is what AssignDefaultInput fills in, and the category is handed
// to the channel picker.
constexpr std::int16_t kRawFuelUsedDefault = 7087;
constexpr std::int16_t kRawFuelUsedCategory = 2;
constexpr std::int16_t kFuelLevelDefault = 6063;
constexpr std::int16_t kFuelLevelCategory = 38;
// The channel whose availability ValidateSettings tests when a lap-based output is assigned.
constexpr std::int16_t kBeaconChannel = 110;
constexpr std::int32_t kVolumeType = 13;
constexpr std::int32_t kUnitlessType = 22;

// With a buddy set, the letter marked by & in the caption moves the focus to that control.
QLabel* MakeLabel(const QString& caption, const char* name, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (buddy != nullptr)
        label->setBuddy(buddy);
    return label;
}

QLineEdit* MakeEdit(const char* name, QWidget* parent, int width = 60)
{
    auto* edit = new TStdEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(width);
    return edit;
}

QComboBox* MakeCombo(const char* name, QWidget* parent)
{
    auto* combo = new TStdComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumWidth(200);
    return combo;
}

QCheckBox* MakeBox(const QString& caption, const char* name, QWidget* parent)
{
    auto* box = new TStdCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Tabs appear in the order of these calls, so the Build methods' order in the constructor is the
// order of the pages.
QWidget* MakePage(const char* name, const QString& caption, QTabWidget* pages)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, caption);
    return page;
}

// An empty area that FormCreate later hands to PlaceConditionPanel. The minimum size reserves room
// before the panel is there.
QWidget* MakePlaceholder(const char* name, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setMinimumSize(480, 110);
    return panel;
}

// A group of outputs: each line a check box, the channel field and its button.
QGroupBox* MakeGenerate(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Generate"), parent);
    // The grid is installed here because AddOutputLine takes it back from the group without
    // checking its type.
    new QGridLayout(group);
    return group;
}

// The three controls are returned through references to the form's pointers, so they are set once
// this returns and the row table can use them.
void AddOutputLine(QGroupBox* group, QCheckBox*& box, QLineEdit*& field, QPushButton*& select, const QString& caption,
                   const char* boxName, const char* fieldName, const QString& selectCaption, const char* selectName)
{
    // An unchecked cast: the group must come from MakeGenerate, which gives it a grid.
    auto* grid = static_cast<QGridLayout*>(group->layout());
    box = MakeBox(caption, boxName, group);
    field = MakeChannelField(fieldName, group);
    select = MakeDialogButton(selectCaption, selectName, group);
    // Read once before the widgets are added, since adding them makes the grid grow. Qt counts one
    // row in an empty grid, so the four lines of the Fuel Used page land in rows 1, 2, 3 and 4.
    const int line = grid->rowCount();
    grid->addWidget(box, line, 0);
    grid->addWidget(field, line, 1);
    grid->addWidget(select, line, 2);
    grid->setColumnStretch(1, 1);
}

} // namespace

// The order matters: the pages create the controls, the row table then takes their pointers,
// FormCreate reads that table to show the section, and the signals are connected last.
TFormFuelPrediction::TFormFuelPrediction(CDeviceConfig* config, QWidget* owner) : TSetupDialog(owner), m_config(config)
{
    HelpContext = 1015;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("TFormFuelPrediction"));
    setWindowTitle(QString::fromUtf8(kCaption));

    PageControl1 = new TStdTabControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    BuildCalculationPage();
    BuildFuelUsedPage();
    BuildFuelRemainingPage();
    BuildLapsRemainingPage();
    BuildSaveFuelUsedPage();

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // Each row is channel, display name, default id, picker category, check box, field and button.
    // The channel pointers point into m_section, so writing through a row edits the section and
    // the rows are valid only for this object. The rows are placed by their index constants
    // because ValidateSettings picks single rows by them.
    FUEL_PREDICTION& s = m_section;
    m_outputs[kFuelRemainingRow] = {&s.FuelRemaining, "Fuel Remaining", 6020, 10, CheckBoxFuelRemaining,
                                    EditFuelRemaining, ButtonSelectFuelRemaining};
    m_outputs[kFuelUsedRow] = {&s.FuelUsed, "Fuel Used", 7088, 137, CheckBoxFuelUsed, EditFuelUsed,
                               ButtonSelectFuelUsed};
    m_outputs[kFuelUsageRow] = {&s.FuelUsage, "Fuel Usage", 7336, 137, CheckBoxFuelUsage, EditFuelUsage,
                                ButtonSelectFuelUsage};
    m_outputs[kFuelUsedPerLapRow] = {&s.FuelUsedPerLap, "Fuel Used per Lap", 7410, 137, CheckBoxFuelUsedPerLap,
                                     EditFuelUsedPerLap, ButtonSelectFuelUsedPerLap};
    m_outputs[kLapsByTankRow] = {&s.LapsRemainingByTank, "Laps Remaining (by Laps per Tank)", 6021, 10,
                                 CheckBoxLapsByTank, EditLapsRemLapsPerTank, ButtonSelectLapsRemLapsPerTank};
    m_outputs[kLapsByLastLapRow] = {&s.LapsRemainingByLastLap, "Laps Remaining (by Last Lap)", 7424, 10,
                                    CheckBoxLapsByLastLap, EditLapsRemLastLap, ButtonSelectLapsRemLastLap};
    m_outputs[kTotalFuelUsedRow] = {&s.TotalFuelUsed, "Total Fuel Used", 8910, 137, CheckBoxTotalFuelUsed,
                                    EditTotalFuelUsed, ButtonTotalFuelUsed};

    // Needs the filled table and the finished controls, and makes the condition panels that
    // UpdateEnables uses without a null test. Nothing is connected yet, so filling the controls
    // cannot run a handler.
    FormCreate();

    for (Output& row : m_outputs) {
        QCheckBox* box = row.Box;
        // The clicked signal comes from the user and not from setChecked, so code that ticks a box
        // and wants the effects must call CheckBoxChecked itself, as NeedsFuelRemaining does.
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxChecked(box); });
        QPushButton* select = row.Select;
        connect(select, &QPushButton::clicked, this, [this, select] { ButtonSelectOutputChannelClick(select); });
        QLineEdit* field = row.Field;
        // A double-click on the field acts like its Select button. The enabled test keeps the two
        // in step, because UpdateEnables disables the button together with the field.
        OnDoubleClick(field, [this, field] {
            if (field->isEnabled())
                ButtonSelectOutputChannelClick(field);
        });
    }
    connect(ButtonSelectRawFuelUsed, &QPushButton::clicked, this, [this] { ButtonSelectRawFuelUsedClick(); });
    OnDoubleClick(EditRawFuelUsed, [this] {
        if (EditRawFuelUsed->isEnabled())
            ButtonSelectRawFuelUsedClick();
    });
    connect(ButtonSelectFuelLevel, &QPushButton::clicked, this, [this] { ButtonSelectFuelLevelClick(); });
    OnDoubleClick(EditFuelLevel, [this] {
        if (EditFuelLevel->isEnabled())
            ButtonSelectFuelLevelClick();
    });
    // The control passed on tells ButtonChangeDetailsClick whether to edit the vehicle or the
    // venue, so the button and the double-click on its field can share that method.
    connect(ButtonChangeTankCapacity, &QPushButton::clicked, this,
            [this] { ButtonChangeDetailsClick(ButtonChangeTankCapacity); });
    connect(ButtonChangeLapsPerTank, &QPushButton::clicked, this,
            [this] { ButtonChangeDetailsClick(ButtonChangeLapsPerTank); });
    OnDoubleClick(EditTankCapacity, [this] {
        if (EditTankCapacity->isEnabled())
            ButtonChangeDetailsClick(EditTankCapacity);
    });
    OnDoubleClick(EditLapsPerTank, [this] {
        if (EditLapsPerTank->isEnabled())
            ButtonChangeDetailsClick(EditLapsPerTank);
    });
    // The activated signal is sent for a user's choice and not for setCurrentIndex, which is why
    // FormCreate calls ComboBoxMethodChange itself after choosing the stored method.
    connect(ComboBoxMethod, &QComboBox::activated, this, [this] { ComboBoxMethodChange(); });
    connect(ComboBoxFuelRemainMethod, &QComboBox::activated, this, [this] { ComboBoxFuelRemainMethodChange(); });
    connect(ComboBoxVehicles, &QComboBox::activated, this, [this] { ComboBoxVehiclesChange(); });
    connect(ComboBoxVenues, &QComboBox::activated, this, [this] { ComboBoxVenuesChange(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    // Needs no undo of the section, because the edits up to here sit in m_section and the image is
    // written only on OK.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
}

TFormFuelPrediction::~TFormFuelPrediction() = default;

void TFormFuelPrediction::BuildCalculationPage()
{
    TabSheetCalculation = MakePage("TabSheetCalculation", QStringLiteral("Calculation"), PageControl1);
    auto* details = new QGroupBox(QStringLiteral("Fuel Used calculation details"), TabSheetCalculation);
    ComboBoxMethod = MakeCombo("ComboBoxMethod", details);
    EditRawFuelUsed = MakeChannelField("EditRawFuelUsed", details);
    ButtonSelectRawFuelUsed = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectRawFuelUsed", details);
    LabelFuelMathsTitle = MakeLabel(QStringLiteral("fuel usage"), "LabelFuelMathsTitle", details);
    // The labels and fields read as one formula from left to right. With a raw value of 100, adder
    // 5, multiplier 2 and divisor 10 it reads (100 + 5) × 2 ÷ 10 = 21.
    LabelFuelMaths1 = MakeLabel(QStringLiteral("= ( raw channel + "), "LabelFuelMaths1", details);
    EditAdder = MakeEdit("EditAdder", details);
    LabelFuelMaths2 = MakeLabel(QString::fromUtf8(") \u00d7"), "LabelFuelMaths2", details);
    EditMultiplier = MakeEdit("EditMultiplier", details);
    LabelFuelMaths3 = MakeLabel(QString::fromUtf8("\u00f7 "), "LabelFuelMaths3", details);
    EditDivisor = MakeEdit("EditDivisor", details);
    // Empty until ComboBoxMethodChange sets ml or ul/s. The minimum width keeps room for either.
    LabelFuelMathsUnits = MakeLabel(QString(), "LabelFuelMathsUnits", details);
    LabelFuelMathsUnits->setMinimumWidth(30);
    CheckBoxIgnoreZero = MakeBox(QStringLiteral("Ignore zero values"), "CheckBoxIgnoreZero", details);
    auto* grid = new QGridLayout(details);
    grid->addWidget(MakeLabel(QStringLiteral("&Method :"), "LabelMethod", details, ComboBoxMethod), 0, 0);
    grid->addWidget(ComboBoxMethod, 0, 1, 1, 2);
    grid->addWidget(MakeLabel(QStringLiteral("&Raw Fuel Used input channel :"), "LabelRawFuelUsed", details,
                              EditRawFuelUsed),
                    1, 0);
    grid->addWidget(EditRawFuelUsed, 1, 1);
    grid->addWidget(ButtonSelectRawFuelUsed, 1, 2);
    auto* maths = new QHBoxLayout;
    // The casts give the list one element type. Without them the mix of labels and line edits
    // would not form a list that the loop can deduce.
    for (QWidget* part : {static_cast<QWidget*>(LabelFuelMathsTitle), static_cast<QWidget*>(LabelFuelMaths1),
                          static_cast<QWidget*>(EditAdder), static_cast<QWidget*>(LabelFuelMaths2),
                          static_cast<QWidget*>(EditMultiplier), static_cast<QWidget*>(LabelFuelMaths3),
                          static_cast<QWidget*>(EditDivisor), static_cast<QWidget*>(LabelFuelMathsUnits)})
        maths->addWidget(part);
    maths->addStretch();
    grid->addLayout(maths, 2, 0, 1, 3);
    grid->addWidget(CheckBoxIgnoreZero, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    auto* reset = new QGroupBox(QStringLiteral("Reset Fuel Used Conditions"), TabSheetCalculation);
    PanelPlaceholder = MakePlaceholder("PanelPlaceholder", reset);
    auto* resetLayout = new QVBoxLayout(reset);
    resetLayout->addWidget(new QLabel(
        QStringLiteral("Reset the Fuel Used value if any of the following conditions apply :"), reset));
    resetLayout->addWidget(PanelPlaceholder, 1);

    auto* page = new QVBoxLayout(TabSheetCalculation);
    page->addWidget(details);
    page->addWidget(reset, 1);
}

void TFormFuelPrediction::BuildFuelUsedPage()
{
    TabSheetFuelUsed = MakePage("TabSheetFuelUsed", QStringLiteral("Fuel Used"), PageControl1);
    QGroupBox* generate = MakeGenerate(TabSheetFuelUsed);
    AddOutputLine(generate, CheckBoxFuelUsed, EditFuelUsed, ButtonSelectFuelUsed, QStringLiteral("&Fuel Used"),
                  "CheckBoxFuelUsed", "EditFuelUsed", QStringLiteral("&Select..."), "ButtonSelectFuelUsed");
    AddOutputLine(generate, CheckBoxFuelUsage, EditFuelUsage, ButtonSelectFuelUsage, QStringLiteral("Fuel &Usage"),
                  "CheckBoxFuelUsage", "EditFuelUsage", QStringLiteral("S&elect..."), "ButtonSelectFuelUsage");
    AddOutputLine(generate, CheckBoxFuelUsedPerLap, EditFuelUsedPerLap, ButtonSelectFuelUsedPerLap,
                  QStringLiteral("Fuel Used per &Lap"), "CheckBoxFuelUsedPerLap", "EditFuelUsedPerLap",
                  QStringLiteral("Sele&ct..."), "ButtonSelectFuelUsedPerLap");
    AddOutputLine(generate, CheckBoxTotalFuelUsed, EditTotalFuelUsed, ButtonTotalFuelUsed,
                  QStringLiteral("&Total Fuel Used"), "CheckBoxTotalFuelUsed", "EditTotalFuelUsed",
                  QStringLiteral("Sel&ect..."), "ButtonTotalFuelUsed");
    // Kept as a member, unlike the other reset group, because UpdateEnables disables the whole
    // group while Total Fuel Used is unticked.
    GroupBoxResetTotalFuelUsed = new QGroupBox(QStringLiteral("Reset Total Fuel Used Conditions"), TabSheetFuelUsed);
    GroupBoxResetTotalFuelUsed->setObjectName(QStringLiteral("GroupBoxResetTotalFuelUsed"));
    PanelResetTotalFuelUsed = MakePlaceholder("PanelResetTotalFuelUsed", GroupBoxResetTotalFuelUsed);
    auto* resetLayout = new QVBoxLayout(GroupBoxResetTotalFuelUsed);
    resetLayout->addWidget(
        new QLabel(QStringLiteral("Reset the Total Fuel Used value if any of the following conditions apply :"),
                   GroupBoxResetTotalFuelUsed));
    resetLayout->addWidget(PanelResetTotalFuelUsed, 1);
    auto* page = new QVBoxLayout(TabSheetFuelUsed);
    page->addWidget(generate);
    page->addWidget(GroupBoxResetTotalFuelUsed, 1);
}

void TFormFuelPrediction::BuildFuelRemainingPage()
{
    TabSheetFuelRemaining = MakePage("TabSheetFuelRemaining", QStringLiteral("Fuel Remaining"), PageControl1);
    auto* details = new QGroupBox(QStringLiteral("Details"), TabSheetFuelRemaining);
    // Filled in FormCreate, where the fuel level sensor is the second entry. LevelSensorChosen
    // depends on that position.
    ComboBoxFuelRemainMethod = MakeCombo("ComboBoxFuelRemainMethod", details);
    EditFuelLevel = MakeChannelField("EditFuelLevel", details);
    ButtonSelectFuelLevel = MakeDialogButton(QStringLiteral("S&elect..."), "ButtonSelectFuelLevel", details);
    EditFilter = MakeEdit("EditFilter", details);
    LabelFilterUnits = MakeLabel(QStringLiteral("msec"), "LabelFilterUnits", details);
    ComboBoxVehicles = MakeCombo("ComboBoxVehicles", details);
    EditTankCapacity = MakeEdit("EditTankCapacity", details, 70);
    // The capacity belongs to the chosen vehicle, not to this section, so it is shown here and
    // changed through the vehicle's own details window.
    EditTankCapacity->setReadOnly(true);
    LabelTankCapacityUnits = MakeLabel(QString(), "LabelTankCapacityUnits", details);
    LabelTankCapacityUnits->setMinimumWidth(30);
    ButtonChangeTankCapacity = MakeDialogButton(QStringLiteral("&Edit..."), "ButtonChangeTankCapacity", details);
    auto* grid = new QGridLayout(details);
    grid->addWidget(MakeLabel(QStringLiteral("&Method :"), "LabelFuelRemainMethod", details, ComboBoxFuelRemainMethod),
                    0, 0);
    grid->addWidget(ComboBoxFuelRemainMethod, 0, 1, 1, 3);
    grid->addWidget(MakeLabel(QStringLiteral("Fuel &Level input channel :"), "LabelFuelLevel", details, EditFuelLevel),
                    1, 0);
    grid->addWidget(EditFuelLevel, 1, 1, 1, 2);
    grid->addWidget(ButtonSelectFuelLevel, 1, 3);
    grid->addWidget(MakeLabel(QStringLiteral("&Filter :"), "LabelFilter", details, EditFilter), 2, 0);
    auto* filter = new QHBoxLayout;
    filter->addWidget(EditFilter);
    filter->addWidget(LabelFilterUnits);
    filter->addStretch();
    grid->addLayout(filter, 2, 1, 1, 3);
    grid->addWidget(MakeLabel(QStringLiteral("Fuel &Tank capacity :"), "LabelTankCapacity", details, ComboBoxVehicles),
                    3, 0);
    grid->addWidget(ComboBoxVehicles, 3, 1);
    auto* capacity = new QHBoxLayout;
    capacity->addWidget(EditTankCapacity);
    capacity->addWidget(LabelTankCapacityUnits);
    grid->addLayout(capacity, 3, 2);
    grid->addWidget(ButtonChangeTankCapacity, 3, 3);
    grid->setColumnStretch(1, 1);
    QGroupBox* generate = MakeGenerate(TabSheetFuelRemaining);
    AddOutputLine(generate, CheckBoxFuelRemaining, EditFuelRemaining, ButtonSelectFuelRemaining,
                  QStringLiteral("Fuel &Remaining"), "CheckBoxFuelRemaining", "EditFuelRemaining",
                  QStringLiteral("&Select..."), "ButtonSelectFuelRemaining");
    auto* page = new QVBoxLayout(TabSheetFuelRemaining);
    page->addWidget(details);
    page->addWidget(generate);
    page->addStretch();
}

void TFormFuelPrediction::BuildLapsRemainingPage()
{
    TabSheetLapsRemaining = MakePage("TabSheetLapsRemaining", QStringLiteral("Laps Remaining"), PageControl1);
    QGroupBox* generate = MakeGenerate(TabSheetLapsRemaining);
    AddOutputLine(generate, CheckBoxLapsByTank, EditLapsRemLapsPerTank, ButtonSelectLapsRemLapsPerTank,
                  QStringLiteral("Laps Remaining (by Laps per &Tank)"), "CheckBoxLapsByTank", "EditLapsRemLapsPerTank",
                  QStringLiteral("&Select..."), "ButtonSelectLapsRemLapsPerTank");
    AddOutputLine(generate, CheckBoxLapsByLastLap, EditLapsRemLastLap, ButtonSelectLapsRemLastLap,
                  QStringLiteral("Laps Remaining (by &Last Lap)"), "CheckBoxLapsByLastLap", "EditLapsRemLastLap",
                  QStringLiteral("S&elect..."), "ButtonSelectLapsRemLastLap");
    auto* details = new QGroupBox(QStringLiteral("Details"), TabSheetLapsRemaining);
    ComboBoxVenues = MakeCombo("ComboBoxVenues", details);
    EditLapsPerTank = MakeEdit("EditLapsPerTank", details, 70);
    // Read-only for the same reason as the tank capacity: the value is part of the venue's
    // details.
    EditLapsPerTank->setReadOnly(true);
    ButtonChangeLapsPerTank = MakeDialogButton(QStringLiteral("&Edit..."), "ButtonChangeLapsPerTank", details);
    auto* grid = new QGridLayout(details);
    grid->addWidget(MakeLabel(QStringLiteral("L&aps per tank :"), "LabelLapsPerTank", details, ComboBoxVenues), 0, 0);
    grid->addWidget(ComboBoxVenues, 0, 1);
    grid->addWidget(EditLapsPerTank, 0, 2);
    grid->addWidget(ButtonChangeLapsPerTank, 0, 3);
    grid->setColumnStretch(1, 1);
    auto* page = new QVBoxLayout(TabSheetLapsRemaining);
    page->addWidget(generate);
    page->addWidget(details);
    page->addStretch();
}

void TFormFuelPrediction::BuildSaveFuelUsedPage()
{
    TabSheetSaveFuelUsed = MakePage("TabSheetSaveFuelUsed", QStringLiteral("Save Fuel Used"), PageControl1);
    auto* group = new QGroupBox(QStringLiteral("Save Fuel Used Conditions"), TabSheetSaveFuelUsed);
    PanelSaveFuelUsed = MakePlaceholder("PanelSaveFuelUsed", group);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("Save the Fuel Used and Total Fuel Used values if any of the "
                                                "following conditions apply :"),
                                 group));
    layout->addWidget(PanelSaveFuelUsed, 1);
    auto* page = new QVBoxLayout(TabSheetSaveFuelUsed);
    page->addWidget(group, 1);
}

// Fills the controls from the section. The choosers and panels come first, then the ticks and
// names, and the call that works out the enabled states comes last.
void TFormFuelPrediction::FormCreate()
{
    const std::uint8_t* block = nullptr;
    // The whole block is copied as bytes, so m_section must have exactly the stored layout.
    // Without a configuration, or if the block is not found, m_section keeps its initial contents.
    if (m_config != nullptr && GetFuelPredictionSettings(m_config->GetConstImage(), block))
        std::memcpy(&m_section, block, sizeof m_section);
    // Comes before the AddIdent and RemoveIdent calls that the check boxes and the output picker
    // make later.
    if (m_config != nullptr)
        m_config->BeginIdentChanges();

    ComboBoxMethod->addItem(QStringLiteral("Off"), kMethodOff);
    ComboBoxMethod->addItem(QStringLiteral("Incrementing Fuel Used Value"), 0);
    ComboBoxMethod->addItem(QStringLiteral("Fuel Used Pulse"), 1);
    ComboBoxMethod->addItem(QStringLiteral("Fuel Usage Value"), 2);
    // Off has no method number of its own in the section: a raw input channel of 0 or less stands
    // for it. StoreSection writes it the same way, so the two must be changed together.
    if (m_section.RawFuelUsed.ID <= 0)
        ComboBoxMethod->setCurrentIndex(0);
    else
        SelectComboObjectOrFirst(*ComboBoxMethod, m_section.FuelUsedMethod);
    ComboBoxFuelRemainMethod->addItem(QStringLiteral("Tank Capacity minus Fuel Used"));
    ComboBoxFuelRemainMethod->addItem(QStringLiteral("Fuel Level sensor"));
    // The method is not stored either. A fuel level channel above 0 means the sensor, and
    // StoreSection clears that id when the tank method is chosen.
    ComboBoxFuelRemainMethod->setCurrentIndex(m_section.FuelLevel.ID > 0 ? 1 : 0);
    PageControl1->setCurrentWidget(TabSheetCalculation);

    // Handed to the panels as their callback. RefreshAll refreshes a panel in turn, which is why
    // it guards against being entered again.
    const auto refresh = [this] { RefreshAll(); };
    // The sizes 6, 3 and 3 here are the same as the capacities StoreSection uses when it empties
    // these arrays, so they have to be changed together.
    FuelUsedResetPanel = PlaceConditionPanel(this, 6, 0, m_config, PanelPlaceholder,
                                             m_section.FuelUsedResetConditions, refresh);
    TotalFuelUsedResetPanel = PlaceConditionPanel(this, 3, 0, m_config, PanelResetTotalFuelUsed,
                                                  m_section.TotalFuelUsedResetConditions, refresh);
    SaveFuelUsedPanel = PlaceConditionPanel(this, 3, 0, m_config, PanelSaveFuelUsed,
                                            m_section.SaveFuelUsedConditions, refresh);

    // A tick stands for a channel id above 0. The setter that sends no click avoids
    // CheckBoxChecked, which could assign a default or ask to clear a channel.
    for (const Output& row : m_outputs)
        SetCheckedNoClick(row.Box, row.Channel->ID > 0);
    SetCheckedNoClick(CheckBoxIgnoreZero, m_section.IgnoreZeroValues != 0);

    FillComboWithVehicles(*ComboBoxVehicles);
    // The button is enabled only if the current vehicle was found in the list. The venue below
    // works the same way.
    ButtonChangeTankCapacity->setEnabled(SelectComboVehicle(*ComboBoxVehicles, GetCurrentVehicle()));
    FillComboWithVenues(*ComboBoxVenues);
    ButtonChangeLapsPerTank->setEnabled(SelectComboVenue(*ComboBoxVenues, GetCurrentVenue()));

    ShowDetails();
    RefreshChannelNames();
    // Must stay last: it sets the formula's captions and then calls UpdateEnables, which uses the
    // three condition panels, the combo selections and the ticks set above.
    ComboBoxMethodChange();
}

// Accepts a row's box, field or button, so a handler can serve all three. Returns null for any
// other control, and callers test for that.
TFormFuelPrediction::Output* TFormFuelPrediction::OutputOf(const QObject* control)
{
    for (Output& row : m_outputs)
        if (control == row.Box || control == row.Field || control == row.Select)
            return &row;
    return nullptr;
}

bool TFormFuelPrediction::FuelUsedOn() const
{
    // Index 0 is Off. An empty selection, index -1, counts as off too.
    return ComboBoxMethod->currentIndex() > 0;
}

bool TFormFuelPrediction::LevelSensorChosen() const
{
    return ComboBoxFuelRemainMethod->currentIndex() == 1;
}

// Without a configuration or a helper the answer is false. A true answer therefore also proves
// that m_config is not null, which AssignDefaultChannel relies on.
bool TFormFuelPrediction::Generated(std::int16_t id) const
{
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    return helper != nullptr && helper->IsChannelAvailable(id);
}

void TFormFuelPrediction::RefreshChannelNames()
{
    for (const Output& row : m_outputs)
        ShowChannelName(m_config, row.Field, row.Channel->ID);
    ShowChannelName(m_config, EditRawFuelUsed, m_section.RawFuelUsed.ID);
    ShowChannelName(m_config, EditFuelLevel, m_section.FuelLevel.ID);
}

void TFormFuelPrediction::RefreshAll()
{
    // Stops the recursion if refreshing a panel calls back into this method.
    if (m_busy)
        return;
    m_busy = true;
    RefreshChannelNames();
    if (FuelUsedResetPanel != nullptr)
        FuelUsedResetPanel->Box->Refresh();
    m_busy = false;
}

// Clears first and fills afterwards, so having no selection or a size of 0 or less leaves the
// fields blank instead of showing the previous vehicle or venue.
void TFormFuelPrediction::ShowDetails()
{
    EditTankCapacity->clear();
    LabelTankCapacityUnits->clear();
    EditLapsPerTank->clear();
    if (const CVehicle* vehicle = GetComboVehicle(*ComboBoxVehicles); vehicle != nullptr
                                                                       && vehicle->Data->TankSize > 0) {
        try {
            const DisplayUnits units(kVolumeType, vehicle->Data->TankSizeUnits, -1, -1);
            EditTankCapacity->setText(AnsiToUnicode(units.Raw16ToText(vehicle->Data->TankSize, false)));
            LabelTankCapacityUnits->setText(AnsiToUnicode(units.GetAbbreviation()));
        } catch (const Exception&) {
            // A unit the volume type does not have shows nothing.
        }
    }
    if (const CVenue* venue = GetComboVenue(*ComboBoxVenues); venue != nullptr && venue->Data->LapsPerTank > 0) {
        // The value is held in hundredths of a lap, so a stored 1250 stands for 12.5 laps.
        const DisplayUnits hundredths(kUnitlessType, 0, -2, -1);
        EditLapsPerTank->setText(AnsiToUnicode(hundredths.Raw16ToText(venue->Data->LapsPerTank, false)));
    }
}

// Fills an input only while it is empty: a raw fuel used id of 0 becomes 7087, while an id chosen
// earlier is kept. Availability is not tested here. InputChecked asks about that on OK.
void TFormFuelPrediction::AssignDefaultInput(Input input)
{
    CHANX& reference = input == Input::RawFuelUsed ? m_section.RawFuelUsed : m_section.FuelLevel;
    if (reference.ID > 0)
        return;
    reference.ID = input == Input::RawFuelUsed ? kRawFuelUsedDefault : kFuelLevelDefault;
    RefreshChannelNames();
}

// Works out the enabled states from the ticks and choosers, and fills or clears the fields that
// depend on them. It can be called repeatedly without losing typed text. The outputs are done
// first because later steps read the enabled state of EditFuelRemaining and
// EditLapsRemLapsPerTank.
void TFormFuelPrediction::UpdateEnables()
{
    for (const Output& row : m_outputs) {
        row.Field->setEnabled(row.Box->isEnabled() && row.Box->isChecked());
        row.Select->setEnabled(row.Field->isEnabled());
    }

    const bool on = FuelUsedOn();
    EditRawFuelUsed->setEnabled(on);
    ButtonSelectRawFuelUsed->setEnabled(on);
    // Offered for method 0, the incrementing value, and disabled for the pulse and usage methods.
    CheckBoxIgnoreZero->setEnabled(on && GetComboObject(*ComboBoxMethod) == 0);
    if (on)
        AssignDefaultInput(Input::RawFuelUsed);

    // The formula is shown once when it comes on, so what the user types
    // survives the other controls' changes.
    const bool formulaShown = EditMultiplier->isEnabled() && !EditMultiplier->text().isEmpty();
    // Runs after formulaShown is worked out, because that test reads the enabled state from before
    // this change.
    for (QWidget* part : {static_cast<QWidget*>(EditAdder), static_cast<QWidget*>(EditMultiplier),
                          static_cast<QWidget*>(EditDivisor), static_cast<QWidget*>(LabelFuelMathsTitle),
                          static_cast<QWidget*>(LabelFuelMaths1), static_cast<QWidget*>(LabelFuelMaths2),
                          static_cast<QWidget*>(LabelFuelMaths3), static_cast<QWidget*>(LabelFuelMathsUnits)})
        part->setEnabled(on);
    // Clearing the fields makes formulaShown false next time, so switching the method on again
    // shows the values held in m_section, not what was typed before.
    if (!on) {
        EditAdder->clear();
        EditMultiplier->clear();
        EditDivisor->clear();
    } else if (!formulaShown) {
        // A zero multiplier or divisor, as in an empty section, becomes 1. With an adder of 0 the
        // formula then leaves the raw value unchanged, and the fields start with numbers that
        // NonZeroChecked accepts.
        if (m_section.Multiplier == 0)
            m_section.Multiplier = 1;
        if (m_section.Divisor == 0)
            m_section.Divisor = 1;
        EditAdder->setText(QString::number(m_section.Adder));
        EditMultiplier->setText(QString::number(m_section.Multiplier));
        EditDivisor->setText(QString::number(m_section.Divisor));
    }

    FuelUsedResetPanel->SetEditable(on, false);
    const bool total = CheckBoxTotalFuelUsed->isChecked();
    TotalFuelUsedResetPanel->SetEditable(total, false);
    PanelResetTotalFuelUsed->setEnabled(total);
    GroupBoxResetTotalFuelUsed->setEnabled(total);
    // These conditions save both Fuel Used and Total Fuel Used, so either output is enough to make
    // them editable.
    SaveFuelUsedPanel->SetEditable(CheckBoxFuelUsed->isChecked() || total, false);

    // How fuel remaining is worked out matters only when that output is ticked, so the chooser
    // follows its field. The sensor and tank controls below follow the chooser in turn.
    ComboBoxFuelRemainMethod->setEnabled(EditFuelRemaining->isEnabled());
    const bool level = ComboBoxFuelRemainMethod->isEnabled() && LevelSensorChosen();
    EditFuelLevel->setEnabled(level);
    ButtonSelectFuelLevel->setEnabled(level);
    if (level)
        AssignDefaultInput(Input::FuelLevel);

    // The same pattern as the formula: the filter text is filled in when the field comes into use
    // and then left to the user. It is read before setEnabled changes the state it tests.
    const bool filterShown = EditFilter->isEnabled() && !EditFilter->text().isEmpty();
    EditFilter->setEnabled(level);
    LabelFilterUnits->setEnabled(level);
    if (!level)
        EditFilter->clear();
    else if (!filterShown)
        EditFilter->setText(QString::number(m_section.FuelLevelFilter));

    // The tank capacity is needed only by the method that subtracts fuel used from it, so it is
    // enabled exactly when the chooser is enabled and the sensor is not chosen.
    const bool tank = ComboBoxFuelRemainMethod->isEnabled() && !LevelSensorChosen();
    EditTankCapacity->setEnabled(tank);
    LabelTankCapacityUnits->setEnabled(tank);
    ComboBoxVehicles->setEnabled(tank && ComboBoxVehicles->count() > 0);
    ButtonChangeTankCapacity->setEnabled(ComboBoxVehicles->isEnabled() && ComboBoxVehicles->currentIndex() >= 0);

    // Laps per tank serves only the output of that name, so its controls follow that output's
    // field. The button also needs a venue to be selected.
    EditLapsPerTank->setEnabled(EditLapsRemLapsPerTank->isEnabled());
    ComboBoxVenues->setEnabled(EditLapsPerTank->isEnabled() && ComboBoxVenues->count() > 0);
    ButtonChangeLapsPerTank->setEnabled(ComboBoxVenues->isEnabled() && ComboBoxVenues->currentIndex() >= 0);
}

// Brings captions and input channel in line with the method. Off clears the raw input, since that
// id is what marks the calculation as off. The earlier choice is not remembered: with channel 500
// set, choosing Off gives 0, and choosing a method again gives the default 7087.
void TFormFuelPrediction::ComboBoxMethodChange()
{
    if (FuelUsedOn()) {
        // Method 2 reads a rate, so its formula yields ul/s, while the other two yield an amount
        // in ml.
        const bool usage = GetComboObject(*ComboBoxMethod) == 2;
        LabelFuelMathsTitle->setText(usage ? QStringLiteral("Fuel usage") : QStringLiteral("Fuel used"));
        LabelFuelMathsUnits->setText(usage ? QStringLiteral("ul/s") : QStringLiteral("ml"));
        AssignDefaultInput(Input::RawFuelUsed);
    } else if (m_section.RawFuelUsed.ID > 0) {
        m_section.RawFuelUsed.ID = 0;
        RefreshChannelNames();
    }
    UpdateEnables();
}

void TFormFuelPrediction::ComboBoxFuelRemainMethodChange()
{
    if (LevelSensorChosen())
        AssignDefaultInput(Input::FuelLevel);
    UpdateEnables();
}

// Gives an output its default channel unless that channel is already available from elsewhere. In
// that case the id stays empty and a message names the generator if one is found, so callers must
// test the id afterwards.
void TFormFuelPrediction::AssignDefaultChannel(Output& row)
{
    // An id below 0 is no channel either.
    if (row.Channel->ID > 0 || row.Default < 1)
        return;
    if (!Generated(row.Default)) {
        row.Channel->ID = row.Default;
        return;
    }
    // m_config needs no null test here, because Generated has just returned true.
    const ChannelList* list = m_config->GetChannelList();
    const std::string name =
        list != nullptr ? list->GetChannelName(row.Default, "Channel Not Found", "") : "Channel Not Found";
    std::string text = std::string("The default channel for the ") + row.Name + " Output is \"" + name +
                       "\".\nThis channel is already being generated";
    std::string generator;
    if (FindChannelGenerator(m_config, row.Default, generator))
        text += " by\n\n\"" + generator + "\".";
    else
        text += ".";
    text += "\n\nYou will need to manually select a different channel for this Output.";
    ShowMessageBox(AnsiToUnicode(text), windowTitle(), MB_OK | MB_ICONWARNING);
}

// Ticking an output without a channel tries its default. If the default is taken, the box stays
// ticked with an empty field, the user can pick a channel, and OK asks about it if none was
// chosen. Unticking clears the channel after a confirmation.
void TFormFuelPrediction::CheckBoxChecked(const QObject* sender)
{
    Output* row = OutputOf(sender);
    if (row == nullptr)
        return;
    if (row->Box->isChecked()) {
        if (row->Channel->ID <= 0) {
            AssignDefaultChannel(*row);
            // Registers the new channel only if AssignDefaultChannel really set one.
            if (row->Channel->ID > 0 && m_config != nullptr)
                m_config->AddIdent(row->Channel->ID);
            RefreshChannelNames();
        }
    } else if (row->Channel->ID > 0) {
        // Asks before the channel is dropped. The ident is removed while the row still holds the
        // old id, as it is lost on the next step.
        if (ConfirmClearChannel(this, row->Channel->ID, m_config, true)) {
            if (m_config != nullptr)
                m_config->RemoveIdent(row->Channel->ID);
            row->Channel->ID = 0;
            RefreshChannelNames();
        } else {
            // The user refused, so the tick goes back. The silent setter keeps this from running
            // the handler again.
            SetCheckedNoClick(row->Box, true);
        }
    }
    // Needed on each path, since even a tick without a channel must enable the field and its
    // button.
    UpdateEnables();
}

void TFormFuelPrediction::ButtonSelectOutputChannelClick(const QObject* sender)
{
    Output* row = OutputOf(sender);
    if (row == nullptr)
        return;
    // The picker works on a copy, so a cancelled choice leaves the row alone and the old id is
    // still known when its ident has to be removed.
    std::int16_t chosen = row->Channel->ID;
    bool edited = false;
    if (PickChannelConfirm(this, chosen, row->Default, row->Category, m_config, &edited)) {
        // The old ident goes before the new one is added. Changing 6020 to 6021 removes 6020,
        // stores 6021 and then adds 6021. Choosing the same channel again removes and adds the
        // same id, which leaves it registered.
        if (m_config != nullptr)
            m_config->RemoveIdent(row->Channel->ID);
        row->Channel->ID = chosen;
        if (m_config != nullptr)
            m_config->AddIdent(chosen);
        if (edited)
            RefreshAll();
        else
            RefreshChannelNames();
    } else if (edited) {
        // Channels can be edited inside the picker even when the choice is cancelled, so the names
        // shown here may be out of date.
        RefreshAll();
    }
}

// Unlike the outputs, an input is picked straight into m_section and registers no ident, since
// this window reads the channel and does not generate it. The fuel level picker works the same
// way.
void TFormFuelPrediction::ButtonSelectRawFuelUsedClick()
{
    bool edited = false;
    const bool picked =
        PickChannel(this, m_section.RawFuelUsed.ID, kRawFuelUsedDefault, kRawFuelUsedCategory, m_config, &edited);
    if (edited)
        RefreshAll();
    else if (picked)
        RefreshChannelNames();
}

void TFormFuelPrediction::ButtonSelectFuelLevelClick()
{
    bool edited = false;
    const bool picked =
        PickChannel(this, m_section.FuelLevel.ID, kFuelLevelDefault, kFuelLevelCategory, m_config, &edited);
    if (edited)
        RefreshAll();
    else if (picked)
        RefreshChannelNames();
}

// The lap controls lead to the venue, and any other sender leads to the vehicle. With nothing
// selected in the list no window opens, and the fields are reloaded only after a real change.
void TFormFuelPrediction::ButtonChangeDetailsClick(const QObject* sender)
{
    IEventDetails& details = GetEventDetails();
    bool changed = false;
    if (sender == ButtonChangeLapsPerTank || sender == EditLapsPerTank) {
        if (CVenue* venue = GetComboVenue(*ComboBoxVenues))
            changed = details.EditVenue(this, *venue);
    } else if (CVehicle* vehicle = GetComboVehicle(*ComboBoxVehicles)) {
        changed = details.EditVehicle(this, *vehicle);
    }
    if (changed)
        ShowDetails();
}

void TFormFuelPrediction::ComboBoxVehiclesChange()
{
    // The details button needs a selected entry, because the edit acts on whatever the list shows.
    ButtonChangeTankCapacity->setEnabled(ComboBoxVehicles->currentIndex() >= 0);
    ShowDetails();
}

void TFormFuelPrediction::ComboBoxVenuesChange()
{
    ButtonChangeLapsPerTank->setEnabled(ComboBoxVenues->currentIndex() >= 0);
    ShowDetails();
}

// Callers compare the answer with IDYES and take anything else as a wish to go on.
int TFormFuelPrediction::Ask(const std::string& text, unsigned icon)
{
    return ShowMessageBox(AnsiToUnicode(text), windowTitle(), MB_YESNO | icon);
}

// Brings the page forward before setting the focus, so the field is visible when it receives it. A
// missing or disabled control is passed over and only the page changes.
void TFormFuelPrediction::ShowPage(QWidget* page, QWidget* focus)
{
    PageControl1->setCurrentWidget(page);
    if (focus != nullptr && focus->isEnabled())
        focus->setFocus();
}

// The checks below answer true when the validation may go on.
bool TFormFuelPrediction::InputChecked(std::int16_t id, const char* name, QWidget* page, QLineEdit* field)
{
    // An empty text means there is nothing to ask. An id above 0 that is not available and an id
    // of 0 or less get different questions. Answering No accepts the state as it is, while Yes
    // shows the field and stops the OK.
    std::string text;
    if (id > 0 && !Generated(id))
        text = std::string("The ") + name + " input channel is not being generated.\n\nDo you want to assign a "
                                            "different channel now ?";
    else if (id <= 0)
        text = std::string("The ") + name + " input channel has not been specified.\n\nDo you want to select a "
                                            "channel now ?";
    if (text.empty() || Ask(text, MB_ICONQUESTION) != IDYES)
        return true;
    ShowPage(page, field);
    return false;
}

// Covers two cases for an output on the Fuel Used page. With a channel set, the fuel used method
// has to be on. Without a channel, a ticked output asks for one, and an unticked one passes.
bool TFormFuelPrediction::NeedsFuelUsed(const Output& row)
{
    if (row.Channel->ID > 0) {
        if (FuelUsedOn() && EditRawFuelUsed->isEnabled())
            return true;
        if (Ask(std::string("The ") + row.Name + " Output channel requires the Fuel Used calculation\nmethod to be "
                                                 "switched on.\n\nDo you want to switch it on now ?",
                MB_ICONQUESTION)
            != IDYES)
            return true;
        ShowPage(TabSheetCalculation);
        return false;
    }
    if (!row.Field->isEnabled())
        return true;
    if (Ask(std::string("There is no Output channel selected for the ") + row.Name
                + " channel.\n\nDo you want to select a channel now ?",
            MB_ICONWARNING)
        != IDYES)
        return true;
    // The page is fixed, so this check suits only the outputs placed on it. ValidateSettings
    // passes Fuel Used, Fuel Usage and Fuel Used per Lap.
    ShowPage(TabSheetFuelUsed);
    return false;
}

// Asks only when an output is ticked, which is what enables its field, but has no channel. This
// happens when the default was already taken at the time of ticking.
bool TFormFuelPrediction::Configured(const Output& row, QWidget* page, QWidget* focus)
{
    if (!row.Field->isEnabled() || row.Channel->ID > 0)
        return true;
    if (Ask(std::string("There is no Output channel configured for the ") + row.Name
                + " channel.\n\nDo you want to select a channel now ?",
            MB_ICONWARNING)
        != IDYES)
        return true;
    ShowPage(page, focus);
    return false;
}

bool TFormFuelPrediction::NeedsFuelRemaining(const Output& row)
{
    // An output that is off or has no channel needs nothing from fuel remaining. The missing
    // channel is a matter for Configured, which runs earlier.
    if (!row.Field->isEnabled() || row.Channel->ID <= 0)
        return true;
    if (m_section.FuelRemaining.ID > 0 && EditFuelRemaining->isEnabled())
        return true;
    if (Ask(std::string("The ") + row.Name + " Output channel requires the Fuel Remaining calculation\nto be "
                                             "switched on.\n\nDo you want to switch it on now ?",
            MB_ICONQUESTION)
        != IDYES)
        return true;
    ShowPage(TabSheetFuelRemaining);
    if (CheckBoxFuelRemaining->isEnabled()) {
        // setChecked sends no clicked signal, so the handler is called directly to assign the
        // default channel and update the enabled states.
        CheckBoxFuelRemaining->setChecked(true);
        CheckBoxChecked(CheckBoxFuelRemaining);
    }
    if (EditFuelRemaining->isEnabled())
        EditFuelRemaining->setFocus();
    // Ends this OK even though the output is now ticked, so the user can look at the page and
    // press OK again.
    return false;
}

bool TFormFuelPrediction::NonZeroChecked(QLineEdit* edit, const char* name)
{
    // The range check comes first, because toInt gives 0 for text that is not a number and would
    // bring up the wrong message. The limits are those of the 16-bit fields that StoreSection
    // casts to.
    if (!ValidateIntegerEdit(edit, -32768, 32767, QString::fromLatin1(name), this, true))
        return false;
    if (edit->text().trimmed().toInt() != 0)
        return true;
    ShowMessageBox(QStringLiteral("The %1 must not be zero.\nEnter a new value for the %1.").arg(QLatin1String(name)),
                   windowTitle(), MB_OK | MB_ICONINFORMATION);
    edit->selectAll();
    ShowPage(TabSheetCalculation, edit);
    return false;
}

// Runs the checks in order and stops at the first one that sends the user back, so one question is
// followed up at a time. A question answered with No lets the next check run. The checks rely on
// the enabled states set by UpdateEnables.
bool TFormFuelPrediction::ValidateSettings()
{
    if (EditRawFuelUsed->isEnabled()
        && !InputChecked(m_section.RawFuelUsed.ID, "Raw Fuel Used", TabSheetCalculation, EditRawFuelUsed))
        return false;
    for (const OutputRow index : {kFuelUsedRow, kFuelUsageRow, kFuelUsedPerLapRow})
        if (!NeedsFuelUsed(m_outputs[index]))
            return false;
    // Gathers whether an assigned output depends on laps: Fuel Used per Lap here, and the two laps
    // remaining outputs further down. It is used for the warning at the end.
    bool beacon = m_section.FuelUsedPerLap.ID > 0;
    if (!Configured(m_outputs[kFuelRemainingRow], TabSheetFuelRemaining, ButtonSelectFuelRemaining)
        || !Configured(m_outputs[kLapsByTankRow], TabSheetLapsRemaining, ButtonSelectLapsRemLapsPerTank)
        || !Configured(m_outputs[kLapsByLastLapRow], TabSheetLapsRemaining, ButtonSelectLapsRemLastLap)
        || !Configured(m_outputs[kTotalFuelUsedRow], TabSheetFuelUsed, ButtonTotalFuelUsed))
        return false;

    // The inputs of the fuel remaining calculation matter only when that output is both ticked and
    // assigned.
    if (ComboBoxFuelRemainMethod->isEnabled() && m_section.FuelRemaining.ID > 0 && EditFuelRemaining->isEnabled()) {
        if (LevelSensorChosen()) {
            if (!InputChecked(m_section.FuelLevel.ID, "Fuel Level", TabSheetFuelRemaining, EditFuelLevel))
                return false;
            if (EditFilter->isEnabled() && !ValidateIntegerEdit(EditFilter, 0, 65535, QStringLiteral("filter"), this, true))
                return false;
        } else {
            // The tank method subtracts fuel used, so it needs that calculation switched on as
            // well as a tank size above 0.
            if ((!FuelUsedOn() || !EditRawFuelUsed->isEnabled())
                && Ask(std::string("The Fuel Remaining Output channel requires the Fuel Used calculation\nmethod "
                                   "to be switched on.\n\nDo you want to switch it on now ?"),
                       MB_ICONQUESTION)
                    == IDYES) {
                ShowPage(TabSheetCalculation);
                return false;
            }
            const CVehicle* vehicle = GetComboVehicle(*ComboBoxVehicles);
            if ((vehicle == nullptr || vehicle->Data->TankSize <= 0)
                && Ask("The vehicle's Fuel Tank Capacity has not been set.\n\nDo you want to set this now ?",
                       MB_ICONQUESTION)
                    == IDYES) {
                ShowPage(TabSheetFuelRemaining);
                return false;
            }
        }
    }

    const Output& byTank = m_outputs[kLapsByTankRow];
    if (!NeedsFuelRemaining(byTank))
        return false;
    beacon = beacon || (byTank.Field->isEnabled() && byTank.Channel->ID > 0);
    const CVenue* venue = GetComboVenue(*ComboBoxVenues);
    // A missing venue is treated like one without laps per tank. A ticked output is enough for
    // this question.
    if (EditLapsRemLapsPerTank->isEnabled() && (venue == nullptr || venue->Data->LapsPerTank <= 0)
        && Ask("The Laps Per Tank for the venue has not been set.\n\nDo you want to set this now ?", MB_ICONQUESTION)
            == IDYES) {
        ShowPage(TabSheetLapsRemaining);
        return false;
    }

    const Output& byLastLap = m_outputs[kLapsByLastLapRow];
    if (!NeedsFuelRemaining(byLastLap))
        return false;
    beacon = beacon || (byLastLap.Field->isEnabled() && byLastLap.Channel->ID > 0);
    // The estimate from the last lap is based on Fuel Used per Lap, so that output has to be
    // ticked and assigned as well.
    if (EditLapsRemLastLap->isEnabled() && byLastLap.Channel->ID > 0
        && (m_section.FuelUsedPerLap.ID <= 0 || !EditFuelUsedPerLap->isEnabled())
        && Ask("The Laps Remaining (by Last Lap) Output channel requires that Fuel Used per Lap\nis generated.\n\n"
               "Do you want to switch it on now ?",
               MB_ICONQUESTION)
            == IDYES) {
        ShowPage(TabSheetFuelUsed);
        // Switches the missing output on for the user in the same way as NeedsFuelRemaining, and
        // likewise ends this OK.
        if (CheckBoxFuelUsedPerLap->isEnabled()) {
            CheckBoxFuelUsedPerLap->setChecked(true);
            CheckBoxChecked(CheckBoxFuelUsedPerLap);
        }
        if (EditFuelUsedPerLap->isEnabled())
            EditFuelUsedPerLap->setFocus();
        return false;
    }

    // The formula fields are enabled only while the method is on, so an Off setting passes without
    // a test of their empty text. The adder is checked for range alone because 0 is a valid adder.
    if (EditMultiplier->isEnabled() && !NonZeroChecked(EditMultiplier, "multiplier"))
        return false;
    if (EditDivisor->isEnabled() && !NonZeroChecked(EditDivisor, "divisor"))
        return false;
    if (EditAdder->isEnabled() && !ValidateIntegerEdit(EditAdder, -32768, 32767, QStringLiteral("adder"), this, true))
        return false;
    // A warning only: the settings are accepted without the beacon channel.
    if (beacon && !Generated(kBeaconChannel))
        ShowMessageBox(QStringLiteral("There are output channels assigned that rely on the\nBeacon channel.  The "
                                      "Beacon channel is not being generated."),
                       windowTitle(), MB_OK | MB_ICONWARNING);
    return true;
}

// Moves what the controls hold into m_section. It must follow a successful ValidateSettings,
// because the conversions here turn text that is not a number into 0 and cut larger values to 16
// bits without a message.
void TFormFuelPrediction::StoreSection()
{
    FUEL_PREDICTION& s = m_section;
    // Off is stored as an empty raw input, and the stored method number is left alone. FormCreate
    // reads it back the same way.
    if (!FuelUsedOn())
        s.RawFuelUsed.ID = 0;
    else
        s.FuelUsedMethod = static_cast<std::int16_t>(GetComboObject(*ComboBoxMethod));
    if (!LevelSensorChosen())
        s.FuelLevel.ID = 0;
    // With the method off the formula fields are empty, so storing them would replace the kept
    // values with 0.
    if (FuelUsedOn()) {
        s.Adder = static_cast<std::int16_t>(EditAdder->text().trimmed().toInt());
        s.Multiplier = static_cast<std::int16_t>(EditMultiplier->text().trimmed().toInt());
        s.Divisor = static_cast<std::int16_t>(EditDivisor->text().trimmed().toInt());
    }
    if (ComboBoxFuelRemainMethod->isEnabled() && LevelSensorChosen()) {
        // Checked only while the fuel remaining output is set: a text that
        // is not a filter keeps the stored one.
        bool number = false;
        const unsigned filter = EditFilter->text().trimmed().toUInt(&number);
        // The limit prevents a cut-off value: 70000 is a number but does not fit 16 bits, so the
        // stored filter is kept.
        if (number && filter <= 65535)
            s.FuelLevelFilter = static_cast<std::uint16_t>(filter);
    }
    // Has to come before the decimals are worked out below, so that they belong to the channels
    // that are really stored.
    for (const Output& row : m_outputs)
        if (!row.Box->isChecked())
            row.Channel->ID = 0;

    // A disabled panel has its whole array and count reset, so conditions of an output that is
    // switched off do not stay in the section.
    const auto save = [](TFormConditionPanel* panel, COMPARISON* comparisons, int capacity, std::int16_t& count) {
        if (panel->Box->isEnabled()) {
            panel->Box->SaveComparisons(comparisons, &count);
        } else {
            std::fill(comparisons, comparisons + capacity, COMPARISON {});
            count = 0;
        }
    };
    save(FuelUsedResetPanel, s.FuelUsedResetConditions, 6, s.FuelUsedResetCount);
    save(TotalFuelUsedResetPanel, s.TotalFuelUsedResetConditions, 3, s.TotalFuelUsedResetCount);
    save(SaveFuelUsedPanel, s.SaveFuelUsedConditions, 3, s.SaveFuelUsedCount);

    // Finds how many decimals a channel is displayed with, from its data type's base units and its
    // exponent. A missing configuration, an unknown channel or a type that raises an exception
    // gives 0.
    const auto decimals = [this](std::int16_t id) -> std::int16_t {
        const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
        CHANNEL_LIST_ENTRY entry {};
        if (list == nullptr || !list->TryGetChannel(id, entry))
            return 0;
        try {
            return DisplayUnits::GetBaseUnits(entry.DataType).GetDisplayDecimals(entry.DecimalExponent);
        } catch (const Exception&) {
            return 0;
        }
    };
    s.FuelUsedDecimals = decimals(s.FuelUsed.ID);
    s.TotalFuelUsedDecimals = decimals(s.TotalFuelUsed.ID);
    s.IgnoreZeroValues = CheckBoxIgnoreZero->isChecked() ? 1 : 0;
}

// Validates, stores, writes the image and makes the chosen venue and vehicle current, then asks
// FormCloseQuery whether the window may close. What can be put back is recorded before it is
// changed.
void TFormFuelPrediction::ButtonOkClick()
{
    // Zero is QDialog's rejected result, so an OK that is stopped below does not leave an accepted
    // result behind.
    setResult(0);
    if (!ValidateSettings())
        return;
    StoreSection();
    // Remembered before SetCurrent replaces them, so that a refused close can bring them back.
    CVehicle* vehicleBefore = GetCurrentVehicle();
    CVenue* venueBefore = GetCurrentVenue();
    // Has to be created before the image is written, since it is what restores the earlier
    // contents.
    CImageRestorePoint before(m_config);
    CImageWriteHandle image = m_config != nullptr ? m_config->WriteImage() : CImageWriteHandle();
    image.Edit([this](std::span<std::uint8_t> bytes) {
        std::uint8_t* block = nullptr;
        // Looks the block up again in the writable bytes and copies the section over it. If it is
        // not found, nothing is written.
        if (m_config != nullptr && GetFuelPredictionSettings(bytes, block))
            std::memcpy(block, &m_section, sizeof m_section);
    });
    CVenueVect::Instance().SetCurrent(GetComboVenue(*ComboBoxVenues));
    CVehicleVect::Instance().SetCurrent(GetComboVehicle(*ComboBoxVehicles));
    // Asked after the write, so the query runs with the new settings in place. That is why a
    // refusal has to undo the image, the venue and the vehicle together.
    if (!FormCloseQuery()) {
        // Refused: nothing of this OK stays, so Cancel still changes nothing.
        before.Restore();
        CVenueVect::Instance().SetCurrent(venueBefore);
        CVehicleVect::Instance().SetCurrent(vehicleBefore);
        return;
    }
    // Reached only when the checks have passed and the close was allowed.
    CloseAccepted();
}
