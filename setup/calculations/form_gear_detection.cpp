/*
 * Runs the dialog that edits the gear detection block of a device configuration, by sensor value
 * per gear or by speed per 1000 engine RPM. The block is copied from the configuration image into
 * m_section, the controls work on that copy, and OK writes it back in one go. A method change
 * picks default channels and passes through UpdateSource, which decides the units and whether the
 * one-row gear grid is usable. The grid holds text until OK, when StoreTable turns it into raw
 * gear values and sorted thresholds. Cells can also be filled from a live reading of the device or
 * from vehicle ratios and wheel size.
 */
#include "setup/calculations/form_gear_detection.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "calibration/test_input_value.h"
#include "channels/dictionary/channel_list.h"
#include "comms/commsexception.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/memory_areas.h"
#include "config/document/device_config_helper.h"
#include "config/tree/calc_sections.h"
#include "device/device_config.h"
#include "details/details_collection.h"
#include "details/event_details.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/image_restore_point.h"
#include "device/input_pin_seeker.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"
#include "device/quarn_device.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "setup/calculations/calculation_controls.h"
#include "setup/calculations/form_gear_detect_calculation.h"
#include "setup/minmax/min_max_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

const char* const kCaption = "Gear Detection Setup";
// Item data for the Off entry only. It never reaches m_section.Method, because
// ComboBoxMethodChange copies the item data only when the index is above 0. Off is expressed by an
// output channel ID of 0 instead.
constexpr std::int32_t kMethodOff = 1001;
// These two values are both the combo box item data and what is stored in m_section.Method, so
// changing one changes the meaning of saved configurations.
constexpr std::int16_t kSensorMethod = 0;
constexpr std::int16_t kRatioMethod = 1;
// Each default and category pair goes to the channel picker. The defaults are also what
// ComboBoxMethodChange assigns when a method is switched on with no channel set.
constexpr std::int16_t kOutputDefault = 124;
constexpr std::int16_t kOutputCategory = 87;
constexpr std::int16_t kSpeedDefault = 120;
constexpr std::int16_t kSpeedCategory = 50;
constexpr std::int16_t kSensorDefault = 18;
constexpr std::int16_t kSensorCategory = 54;
constexpr std::int16_t kRpmDefault = 1;
constexpr std::int16_t kRpmCategory = 35;
constexpr std::int32_t kRotationalSpeedType = 9;
constexpr std::int16_t kLogicMethod = 3;
// Length used for the value and threshold loops. The grid offers gears 0 to 10, which is eleven,
// so the last slot of GearValues is always left empty.
constexpr int kGearSlots = 12;

const QString kNotAnalogText = QStringLiteral("The selected Input channel is not connected to an analog input.\n"
                                              "Only analog inputs can be read.");

QLabel* MakeLabel(const QString& caption, const char* name, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// One shared object for showing, checking and parsing the delay, so the text written in FormCreate
// and the text read in ButtonOkClick use the same scaling.
const DisplayUnits& TFormGearDetection::DelayUnits()
{
    static const DisplayUnits units(2, 2, -2, -1);
    return units;
}

// Builds the controls, then loads the data, then connects the signals. The initial m_sourceUnits
// is only a starting value, replaced as soon as UpdateSource finds a usable source channel.
TFormGearDetection::TFormGearDetection(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner), m_config(config), m_sourceUnits(22, 0, 0, -1)
{
    HelpContext = 1017;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("TFormGearDetection"));
    setWindowTitle(QString::fromUtf8(kCaption));

    GroupBoxMethod = new QGroupBox(QStringLiteral("Gear Detection Method"), this);
    GroupBoxMethod->setObjectName(QStringLiteral("GroupBoxMethod"));
    ComboBoxMethod = new TStdComboBox(GroupBoxMethod);
    ComboBoxMethod->setObjectName(QStringLiteral("ComboBoxMethod"));
    ComboBoxMethod->setMinimumWidth(180);
    auto* methodLayout = new QHBoxLayout(GroupBoxMethod);
    QLabel* methodLabel = MakeLabel(QStringLiteral("&Method :"), "LabelMethod", GroupBoxMethod);
    methodLabel->setBuddy(ComboBoxMethod);
    methodLayout->addWidget(methodLabel);
    methodLayout->addWidget(ComboBoxMethod);
    methodLayout->addStretch();

    GroupBoxInputs = new QGroupBox(QStringLiteral("Input channels"), this);
    GroupBoxInputs->setObjectName(QStringLiteral("GroupBoxInputs"));
    LabelSourceChannel1 = MakeLabel(QStringLiteral("&Input channel :"), "LabelSourceChannel1", GroupBoxInputs);
    EditSourceChannel1 = MakeChannelField("EditSourceChannel1", GroupBoxInputs);
    LabelSourceChannel1->setBuddy(EditSourceChannel1);
    ButtonSelectSourceChannel1 =
        MakeDialogButton(QStringLiteral("S&elect..."), "ButtonSelectSourceChannel1", GroupBoxInputs);
    LabelSourceChannel2 =
        MakeLabel(QStringLiteral("En&gine RPM channel :"), "LabelSourceChannel2", GroupBoxInputs);
    EditSourceChannel2 = MakeChannelField("EditSourceChannel2", GroupBoxInputs);
    LabelSourceChannel2->setBuddy(EditSourceChannel2);
    ButtonSelectSourceChannel2 =
        MakeDialogButton(QStringLiteral("Se&lect..."), "ButtonSelectSourceChannel2", GroupBoxInputs);
    auto* inputs = new QGridLayout(GroupBoxInputs);
    inputs->addWidget(LabelSourceChannel1, 0, 0);
    inputs->addWidget(EditSourceChannel1, 0, 1);
    inputs->addWidget(ButtonSelectSourceChannel1, 0, 2);
    inputs->addWidget(LabelSourceChannel2, 1, 0);
    inputs->addWidget(EditSourceChannel2, 1, 1);
    inputs->addWidget(ButtonSelectSourceChannel2, 1, 2);
    inputs->setColumnStretch(1, 1);

    GroupBoxSource = new QGroupBox(QStringLiteral("Sensor"), this);
    GroupBoxSource->setObjectName(QStringLiteral("GroupBoxSource"));
    LabelSourceType = MakeLabel(QStringLiteral("Sensor &Values :"), "LabelSourceType", GroupBoxSource);
    StringGridSource = new TClipStringGrid(GroupBoxSource);
    StringGridSource->setObjectName(QStringLiteral("StringGridSource"));
    StringGridSource->setAccessibleName(QStringLiteral("Sensor Values"));
    StringGridSource->horizontalHeader()->setDefaultSectionSize(58);
    StringGridSource->verticalHeader()->setDefaultSectionSize(24);
    // With both scroll bars off, whatever does not fit cannot be reached, so the fixed height and
    // minimum width below have to hold the whole table: 2 rows of 24 and 12 columns of 58, which
    // is 696 wide before the frame.
    StringGridSource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridSource->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridSource->setWordWrap(false);
    StringGridSource->setFixedHeight(2 * 24 + 2 * StringGridSource->frameWidth() + 2);
    StringGridSource->setMinimumWidth(12 * 58 + 2 * StringGridSource->frameWidth() + 2);
    LabelSourceType->setBuddy(StringGridSource);
    ButtonReadValue = MakeDialogButton(QStringLiteral("Read Val&ue"), "ButtonReadValue", GroupBoxSource);
    ButtonCalculate = MakeDialogButton(QStringLiteral("Calcula&te..."), "ButtonCalculate", GroupBoxSource);
    auto* source = new QVBoxLayout(GroupBoxSource);
    source->addWidget(LabelSourceType);
    source->addWidget(StringGridSource);
    // The two buttons share one place; only one of them shows.
    auto* sourceButtons = new QHBoxLayout;
    sourceButtons->addStretch();
    sourceButtons->addWidget(ButtonReadValue);
    sourceButtons->addWidget(ButtonCalculate);
    source->addLayout(sourceButtons);

    GroupBoxSettings = new QGroupBox(QStringLiteral("Settings"), this);
    GroupBoxSettings->setObjectName(QStringLiteral("GroupBoxSettings"));
    EditOutputChannel = MakeChannelField("EditOutputChannel", GroupBoxSettings);
    ButtonSelectOutputChannel =
        MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectOutputChannel", GroupBoxSettings);
    EditAcceptDelay = new TStdEdit(GroupBoxSettings);
    EditAcceptDelay->setObjectName(QStringLiteral("EditAcceptDelay"));
    EditAcceptDelay->setFixedWidth(70);
    auto* settings = new QGridLayout(GroupBoxSettings);
    QLabel* outputLabel = MakeLabel(QStringLiteral("&Output Channel :"), "LabelOutputChannel", GroupBoxSettings);
    outputLabel->setBuddy(EditOutputChannel);
    settings->addWidget(outputLabel, 0, 0);
    settings->addWidget(EditOutputChannel, 0, 1);
    settings->addWidget(ButtonSelectOutputChannel, 0, 2);
    QLabel* delayLabel = MakeLabel(QStringLiteral("Acceptance &Delay :"), "LabelAcceptDelay", GroupBoxSettings);
    delayLabel->setBuddy(EditAcceptDelay);
    settings->addWidget(delayLabel, 1, 0);
    auto* delay = new QHBoxLayout;
    delay->addWidget(EditAcceptDelay);
    delay->addWidget(MakeLabel(QStringLiteral("seconds"), "LabelAcceptDelayUnits", GroupBoxSettings));
    delay->addStretch();
    settings->addLayout(delay, 1, 1, 1, 2);
    settings->setColumnStretch(1, 1);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* group : {static_cast<QWidget*>(GroupBoxMethod), static_cast<QWidget*>(GroupBoxInputs),
                           static_cast<QWidget*>(GroupBoxSource), static_cast<QWidget*>(GroupBoxSettings)})
        layout->addWidget(group);
    layout->addLayout(buttons);

    // Has to come after all the controls exist, as it fills them, and before the connections, so
    // that loading the stored values does not set off the handlers that react to the user.
    FormCreate();

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // SelectMethodItem can put the selection back without calling this handler again.
    connect(ComboBoxMethod, &QComboBox::activated, this, [this] { ComboBoxMethodChange(); });
    connect(ButtonSelectOutputChannel, &QPushButton::clicked, this, [this] { ButtonSelectOutputChannelClick(); });
    connect(ButtonSelectSourceChannel1, &QPushButton::clicked, this, [this] { ButtonSelectSourceChannel1Click(); });
    connect(ButtonSelectSourceChannel2, &QPushButton::clicked, this, [this] { ButtonSelectSourceChannel2Click(); });
    const auto onDoubleClick = [this](QLineEdit* field, void (TFormGearDetection::*action)()) {
        OnDoubleClick(field, [this, field, action] {
            // The fields are disabled while the method is Off. The test keeps a double click from
            // opening the channel picker in that state, just as the disabled button does.
            if (field->isEnabled())
                (this->*action)();
        });
    };
    onDoubleClick(EditOutputChannel, &TFormGearDetection::ButtonSelectOutputChannelClick);
    onDoubleClick(EditSourceChannel1, &TFormGearDetection::ButtonSelectSourceChannel1Click);
    onDoubleClick(EditSourceChannel2, &TFormGearDetection::ButtonSelectSourceChannel2Click);
    connect(ButtonReadValue, &QPushButton::clicked, this, [this] { ButtonReadValueClick(); });
    connect(ButtonCalculate, &QPushButton::clicked, this, [this] { ButtonCalculateClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // Moving to another cell only once the values are good.
    connect(StringGridSource, &QTableWidget::currentCellChanged, this, [this](int, int, int row, int column) {
        // ValidateGridValues itself moves the current cell to a bad value, which raises this
        // signal again; m_validatingGrid stops that recursion. The row and column are negative
        // when the grid has no current cell, and the visibility test keeps the check quiet until
        // the dialog is on screen.
        if (row >= 0 && column >= 0 && !m_validatingGrid && isVisible())
            ValidateGridValues();
    });
    // Lets eventFilter see Enter before the grid does.
    StringGridSource->installEventFilter(this);
    // Leaving the grid or the delay checks them, unless the user cancels.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A null old widget means focus is arriving from nowhere in this application, so nothing
        // was left. Going to Cancel must not raise a complaint about values that are about to be
        // dropped.
        if (old == nullptr || now == ButtonCancel || !isVisible())
            return;
        // The in-place cell editor is a child of the grid, so moving between the grid and its
        // editor is not leaving it. A null new widget, as when another application takes over,
        // does count as leaving.
        const bool leftGrid = (old == StringGridSource || StringGridSource->isAncestorOf(old))
                           && now != StringGridSource && (now == nullptr || !StringGridSource->isAncestorOf(now));
        // The checks may show a message box and move the focus, so they wait for the next turn of
        // the event loop instead of running inside Qt's focus change. By then the dialog may be
        // closed or another check running, which is why the conditions are tested again.
        if (leftGrid)
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && !m_validatingGrid)
                    ValidateGridValues();
            });
        else if (old == EditAcceptDelay)
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    ValidateSettings(EditAcceptDelay);
            });
    });
}

TFormGearDetection::~TFormGearDetection() = default;

void TFormGearDetection::FormCreate()
{
    // m_section keeps its initial contents when there is no configuration or the image has no gear
    // detection block.
    const std::uint8_t* block = nullptr;
    if (m_config != nullptr && GetGearDetectionSettings(m_config->GetConstImage(), block))
        std::memcpy(&m_section, block, sizeof m_section);
    // Has to come before ComboBoxMethodChange below, which already calls AddIdent for a stored
    // output channel.
    if (m_config != nullptr)
        m_config->BeginIdentChanges();

    StringGridSource->horizontalHeader()->hide();
    StringGridSource->verticalHeader()->hide();
    StringGridSource->setRowCount(2);
    StringGridSource->setColumnCount(1);
    ScaleAndFitGrid(*StringGridSource, true);
    // Taken after ScaleAndFitGrid, so the widths ShowValueGrid sets later are based on the fitted
    // size and not on the 58 given in the constructor.
    m_defaultColumnWidth = StringGridSource->horizontalHeader()->defaultSectionSize();
    EditAcceptDelay->setText(AnsiToUnicode(DelayUnits().Raw16ToText(m_section.AcceptanceDelay, false)));

    ComboBoxMethod->addItem(QStringLiteral("Off"), kMethodOff);
    ComboBoxMethod->addItem(QStringLiteral("Sensor"), kSensorMethod);
    ComboBoxMethod->addItem(QStringLiteral("Speed / RPM"), kRatioMethod);
    // The order matters: the item is selected first, ComboBoxMethodChange then reads it to fill in
    // channels and labels, and UpdateSource sets the units and columns. The first of these may
    // clear the grid, so the stored gear values are written only after them.
    SelectMethodItem();
    ComboBoxMethodChange();
    UpdateSource();

    if (m_sourceValid) {
        const bool ratios = m_section.Method == kRatioMethod;
        // In ratio mode gear 0 has no cell, since column 0 is the caption, and gear n sits in
        // column n. In sensor mode gear 0 is shown and the gears move one to the right, so gear 3
        // is in column 3 for ratios but in column 4 for sensor values.
        for (int gear = ratios ? 1 : 0; gear <= 10; ++gear) {
            const std::int16_t value = m_section.GearValues[gear];
            const int column = ratios ? gear : gear + 1;
            if (value != GEAR_DETECTION::kEmpty)
                StringGridSource->SetCell(column, 1, AnsiToUnicode(m_sourceUnits.Raw16ToText(value, false)));
        }
    }
}

// Shows what m_section says, and so also serves to undo a choice that was refused. The stored
// method counts only while there is an output channel; without one the selection is Off.
void TFormGearDetection::SelectMethodItem()
{
    if (m_section.GearOutput.ID > 0)
        SelectComboObjectOrFirst(*ComboBoxMethod, m_section.Method);
    else
        ComboBoxMethod->setCurrentIndex(0);
}

// False when there is no configuration or no helper, so a channel then counts as not generated.
bool TFormGearDetection::Generated(std::int16_t id) const
{
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    return helper != nullptr && helper->IsChannelAvailable(id);
}

// Returns true when the field may be used: it already had a channel, there is no default to give,
// or the default was free and is now set. When something else already generates the default
// channel, the user is told what does, the field stays as it was and the result is false.
bool TFormGearDetection::AssignDefaultChannel(const char* caption, std::int16_t defaultId, CHANX& field)
{
    if (field.ID != 0 || defaultId < 1)
        return true;
    if (!Generated(defaultId)) {
        field.ID = defaultId;
        return true;
    }
    // m_config cannot be null here, because Generated returns true only with a configuration.
    const ChannelList* list = m_config->GetChannelList();
    const std::string name =
        list != nullptr ? list->GetChannelName(defaultId, "Channel Not Found", "") : "Channel Not Found";
    std::string text = std::string("The default channel for the ") + caption + " Output is \"" + name +
                       "\".\nThis channel is already being generated";
    std::string generator;
    if (FindChannelGenerator(m_config, defaultId, generator))
        text += " by\n\n\"" + generator + "\".";
    else
        text += ".";
    ShowMessageBox(AnsiToUnicode(text), windowTitle(), MB_OK | MB_ICONERROR);
    return false;
}

void TFormGearDetection::ComboBoxMethodChange()
{
    // Kept to tell a real change of method from picking the same one again or from a refused
    // change.
    const std::int16_t before = m_section.Method;
    bool clearGrid = false;
    if (ComboBoxMethod->currentIndex() > 0) {
        // Switching directly between Sensor and Speed / RPM keeps the output channel, since the
        // field is then already filled. The default is tried only when coming from Off, so a
        // refusal puts the selection back to Off.
        if (AssignDefaultChannel("Gear Output", kOutputDefault, m_section.GearOutput)) {
            if (m_config != nullptr)
                m_config->AddIdent(m_section.GearOutput.ID);
            m_section.Method = static_cast<std::int16_t>(GetComboObject(*ComboBoxMethod));
        } else {
            SelectMethodItem();
        }
    } else if (m_section.GearOutput.ID > 0) {
        // Switching off gives up the output channel, so the user has to agree first. On a refusal
        // the stored method is selected again and the rest of the function runs as if nothing had
        // been picked.
        if (ConfirmClearChannel(this, m_section.GearOutput.ID, m_config, true)) {
            if (m_config != nullptr)
                m_config->RemoveIdent(m_section.GearOutput.ID);
            m_section.GearOutput.ID = 0;
        } else {
            SelectMethodItem();
        }
    }
    // The two methods need different kinds of source channel. Zeroing the IDs lets the code below
    // choose the defaults of the new method, and the old gear values go because they were in other
    // units.
    if (m_section.Method != before) {
        m_section.SourceChannel.ID = 0;
        m_section.RpmChannel.ID = 0;
        clearGrid = true;
    }

    // Read from the combo box only now, as the code above may have put the selection back.
    const bool off = ComboBoxMethod->currentIndex() <= 0;
    for (QWidget* control : {static_cast<QWidget*>(EditOutputChannel), static_cast<QWidget*>(ButtonSelectOutputChannel),
                             static_cast<QWidget*>(EditAcceptDelay), static_cast<QWidget*>(EditSourceChannel1),
                             static_cast<QWidget*>(ButtonSelectSourceChannel1),
                             static_cast<QWidget*>(EditSourceChannel2),
                             static_cast<QWidget*>(ButtonSelectSourceChannel2)})
        control->setEnabled(!off);
    // Method keeps its last value while Off. Picking the same method again is therefore not seen
    // as a change, but the source ID of 0 set here still makes the branches below assign a default
    // and clear the grid.
    if (off) {
        m_section.SourceChannel.ID = 0;
        m_section.RpmChannel.ID = 0;
        clearGrid = true;
        SetRpmRowVisible(false);
    } else if (m_section.Method == kRatioMethod) {
        if (m_section.SourceChannel.ID < 1) {
            m_section.SourceChannel.ID = kSpeedDefault;
            clearGrid = true;
        }
        if (m_section.RpmChannel.ID < 1)
            m_section.RpmChannel.ID = kRpmDefault;
        GroupBoxSource->setTitle(QStringLiteral("Ratios"));
        LabelSourceChannel1->setText(QStringLiteral("S&peed channel :"));
        LabelSourceChannel2->setText(QStringLiteral("En&gine RPM channel :"));
        LabelSourceType->setText(QStringLiteral("Speed / 1000 &RPM :"));
        ButtonReadValue->hide();
        ButtonCalculate->show();
        SetRpmRowVisible(true);
    } else {
        if (m_section.SourceChannel.ID < 1) {
            m_section.SourceChannel.ID = kSensorDefault;
            clearGrid = true;
        }
        GroupBoxSource->setTitle(QStringLiteral("Sensor"));
        LabelSourceChannel1->setText(QStringLiteral("&Input channel :"));
        LabelSourceType->setText(QStringLiteral("Sensor &Values :"));
        ButtonReadValue->show();
        ButtonCalculate->hide();
        SetRpmRowVisible(false);
    }
    // UpdateSource has to follow the clearing, because it writes the headings again and takes the
    // units from the channel chosen above.
    if (clearGrid) {
        ClearStringGrid(*StringGridSource);
        UpdateSource();
    }
    // Last, since it looks at whether the RPM row is hidden, which the branches above decide.
    RefreshChannelNames();
}

void TFormGearDetection::SetRpmRowVisible(bool visible)
{
    LabelSourceChannel2->setVisible(visible);
    EditSourceChannel2->setVisible(visible);
    ButtonSelectSourceChannel2->setVisible(visible);
}

// Works out m_sourceValid and m_sourceUnits from the source channel and shapes the grid to match.
// It must be called after any change to the method or source channel, because validation,
// StoreTable and the calculation all read those two members.
void TFormGearDetection::UpdateSource()
{
    const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY entry {};
    m_sourceValid = m_section.SourceChannel.ID > 0 && list != nullptr
                 && list->TryGetChannel(m_section.SourceChannel.ID, entry);
    const bool ratios = m_section.Method == kRatioMethod;
    if (m_sourceValid) {
        try {
            // Ratios use a fixed decimal exponent of -1 in place of the channel's own, so their
            // resolution does not depend on which speed channel is chosen. Sensor values keep the
            // exponent of the channel.
            m_sourceUnits = DisplayUnits(entry.DataType, entry.Units, ratios ? -1 : entry.DecimalExponent, -1);
        } catch (const Exception&) {
            // A dictionary entry of no known units is no source.
            m_sourceValid = false;
        }
    }
    if (!m_sourceValid)
        ShowNoSourceGrid();
    else
        ShowValueGrid(ratios);
    ButtonReadValue->setEnabled(m_sourceValid);
    ButtonCalculate->setEnabled(m_sourceValid);
    LabelSourceType->setEnabled(StringGridSource->isEnabled());
}

// The disabled grid is also a signal to others: ValidateSettings skips a grid that is not enabled.
// With no fixed columns and an empty second row, a call to ValidateGridValues finds nothing to
// check either.
void TFormGearDetection::ShowNoSourceGrid()
{
    TClipStringGrid& grid = *StringGridSource;
    grid.setShowGrid(false);
    grid.setRowCount(2);
    grid.setColumnCount(1);
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    StretchLastGridColumn(grid);
    grid.SetCell(0, 0, QStringLiteral("No source selected"));
    grid.SetCell(0, 1, QString());
    ClearGridSelection(grid);
    grid.setEnabled(false);
}

// Writes only the headings and the shape. The gear values in row 1 belong to the callers, so a new
// source channel picked with the button does not by itself blank them.
void TFormGearDetection::ShowValueGrid(bool ratios)
{
    TClipStringGrid& grid = *StringGridSource;
    grid.setShowGrid(true);
    grid.setRowCount(2);
    grid.setColumnCount(ratios ? 11 : 12);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    // ShowNoSourceGrid stretches its single column, so the widths are set afresh. Ratios have 11
    // columns with the first one doubled to hold the longer unit caption, which comes to 12
    // widths, the same as the 12 columns of the sensor table.
    for (int column = 0; column < grid.columnCount(); ++column)
        grid.setColumnWidth(column, m_defaultColumnWidth);
    if (ratios)
        grid.setColumnWidth(0, 2 * m_defaultColumnWidth);
    StretchLastGridColumn(grid);
    const std::string abbreviation = m_sourceUnits.GetAbbreviation();
    const QString units = abbreviation.empty() ? QStringLiteral("units") : AnsiToUnicode(abbreviation);
    grid.SetCell(0, 0, QStringLiteral("Gear"));
    grid.SetCell(0, 1, ratios ? units + QStringLiteral("/1000 rpm") : units);
    // Headings follow the same mapping as FormCreate and StoreTable: column 1 reads "1" for ratios
    // and "0" for sensor values. All three places have to change together.
    for (int column = 1; column < grid.columnCount(); ++column)
        grid.SetCell(column, 0, QString::number(ratios ? column : column - 1));
    grid.setEnabled(true);
    SelectFirstGridCell(grid);
}

void TFormGearDetection::RefreshChannelNames()
{
    ShowChannelName(m_config, EditOutputChannel, m_section.GearOutput.ID);
    ShowChannelName(m_config, EditSourceChannel1, m_section.SourceChannel.ID);
    // Tests isHidden and not isVisible, because the first call comes from the constructor, when no
    // child of the unshown dialog is visible yet.
    if (!EditSourceChannel2->isHidden())
        ShowChannelName(m_config, EditSourceChannel2, m_section.RpmChannel.ID);
}

std::string TFormGearDetection::SourceChannelCaption(bool accelerator) const
{
    if (m_section.Method == kRatioMethod)
        return accelerator ? "S&peed channel" : "Speed channel";
    return accelerator ? "&Input channel" : "Input channel";
}

std::string TFormGearDetection::RpmChannelCaption(bool accelerator)
{
    return accelerator ? "En&gine RPM channel" : "Engine RPM channel";
}

void TFormGearDetection::ButtonSelectOutputChannelClick()
{
    // The picker works on a copy so that the old ID is still in m_section for RemoveIdent. The old
    // channel is released before the new one is registered.
    std::int16_t chosen = m_section.GearOutput.ID;
    bool edited = false;
    if (PickChannelConfirm(this, chosen, kOutputDefault, kOutputCategory, m_config, &edited)) {
        if (m_config != nullptr)
            m_config->RemoveIdent(m_section.GearOutput.ID);
        m_section.GearOutput.ID = chosen;
        if (m_config != nullptr)
            m_config->AddIdent(chosen);
        // The names are refreshed even when no channel was picked, if the picker reports an edit,
        // as a name on display may then be out of date.
        RefreshChannelNames();
    } else if (edited) {
        RefreshChannelNames();
    }
}

void TFormGearDetection::ButtonSelectSourceChannel1Click()
{
    const bool ratios = m_section.Method == kRatioMethod;
    bool edited = false;
    if (PickChannel(this, m_section.SourceChannel.ID, ratios ? kSpeedDefault : kSensorDefault,
                    ratios ? kSpeedCategory : kSensorCategory, m_config, &edited)) {
        RefreshChannelNames();
        // Another channel may have other units or none that are known, so the grid headings and
        // buttons have to be worked out again.
        UpdateSource();
    } else if (edited) {
        RefreshChannelNames();
    }
}

void TFormGearDetection::ButtonSelectSourceChannel2Click()
{
    bool edited = false;
    // Offers only channels of the rotational speed type. The RPM channel has no part in the units
    // of the grid, so no UpdateSource is needed here.
    if (PickChannelFiltered(this, m_section.RpmChannel.ID, kRpmDefault, kRpmCategory, m_config,
                            DataTypeSet {kRotationalSpeedType}, ChannelAcceptCallback(), 0, &edited)
        || edited)
        RefreshChannelNames();
}

// The fixed columns hold captions, so their count is the index of the first gear: 1 with a valid
// source, 0 in the grid shown without one.
int TFormGearDetection::FirstValueColumn() const
{
    return StringGridSource->FixedCols();
}

// Checks the cells from left to right and stops at the first bad one, which is selected and opened
// for editing. Empty cells pass, since a gear may be unused; gaps between gears are the business
// of CheckGearTable.
bool TFormGearDetection::ValidateGridValues()
{
    // Held for the whole check, as both the message box and the selection of the bad cell would
    // otherwise start this check again through the cell and focus handlers.
    m_validatingGrid = true;
    TClipStringGrid& grid = *StringGridSource;
    bool good = true;
    for (int column = FirstValueColumn(); column < grid.columnCount() && good; ++column) {
        QString text = grid.Cells(column, 1).trimmed();
        if (text.isEmpty())
            continue;
        if (ValidateUnitsShort(text, -32768, 32766, QStringLiteral("Column %1").arg(column + 1), this, m_sourceUnits,
                               false)) {
            grid.SetCell(column, 1, text);
            continue;
        }
        SelectGridCell(grid, column, 1);
        grid.setFocus();
        StartGridCellEdit(grid);
        good = false;
    }
    m_validatingGrid = false;
    return good;
}

// Adds to the cell check that the filled gears must follow each other without a gap. With gears 1,
// 2 and 4 filled, the editor opens on gear 3; with 1 to 5 filled and the rest blank the table
// passes, and so does an entirely empty one.
bool TFormGearDetection::CheckGearTable()
{
    if (!ValidateGridValues())
        return false;
    TClipStringGrid& grid = *StringGridSource;
    int empty = -1;
    for (int column = FirstValueColumn(); column < grid.columnCount(); ++column) {
        const bool filled = !grid.Cells(column, 1).trimmed().isEmpty();
        if (!filled && empty < 0)
            empty = column;
        if (filled && empty >= 0) {
            ShowMessageBox(QStringLiteral("The Gear table contains an empty value.\nPlease make sure all the gears "
                                          "you are using have values."),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            // Selecting the cell raises the current cell signal, which would run the validation
            // from inside this one.
            m_validatingGrid = true;
            SelectGridCell(grid, empty, 1);
            grid.setFocus();
            StartGridCellEdit(grid);
            m_validatingGrid = false;
            return false;
        }
    }
    return true;
}

bool TFormGearDetection::ConfirmNotGeneratedChannel(std::int16_t id, const std::string& caption)
{
    const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY entry {};
    std::string text;
    if (list != nullptr && list->TryGetChannel(id, entry))
        text = caption + " uses the following channel:\n\n     " + list->GetChannelName(id, "", "") +
               "\n\nThis channel is not being generated.  ";
    else
        text = caption + "uses a channel that\nis not being generated.\n\n";
    text += "Do you want to change your selection ?";
    // The question is whether to change the selection, so No means the channel is accepted as it
    // is and gives true.
    return ShowMessageBox(AnsiToUnicode(text), windowTitle(), MB_YESNO | MB_ICONWARNING) == IDNO;
}

// True when the validation may go on.
bool TFormGearDetection::ChannelChecked(QLineEdit* edit, std::int16_t id, const std::string& caption)
{
    // A missing channel is allowed if the user insists: answering No lets the validation go on
    // with no channel, while Yes puts the focus on the field and stops it.
    if (id < 1) {
        if (ShowMessageBox(AnsiToUnicode("No channel has been specified for " + caption +
                                         ".\n\nDo you want to select a channel now ?"),
                           windowTitle(), MB_YESNO | MB_ICONWARNING)
            != IDYES)
            return true;
        edit->setFocus();
        return false;
    }
    // The user is asked only about a channel that nothing generates, because the question is not
    // reached once Generated is true.
    if (Generated(id) || ConfirmNotGeneratedChannel(id, caption))
        return true;
    edit->setFocus();
    return false;
}

// With null every setting is checked, as for OK; with a control only that one, as when the focus
// leaves the delay field. The checks stop at the first failure, so the user deals with one message
// at a time.
bool TFormGearDetection::ValidateSettings(const QWidget* control)
{
    const auto checks = [control](const QWidget* which) { return control == nullptr || control == which; };
    const bool on = ComboBoxMethod->currentIndex() > 0;
    // A delay the user cannot change, while detection is off, is not checked.
    if (checks(EditAcceptDelay) && EditAcceptDelay->isEnabled()
        && !ValidateUnitsShortEdit(EditAcceptDelay, 0, 32767, QStringLiteral("acceptance delay"), this, DelayUnits(),
                                   true, false))
        return false;
    if (checks(StringGridSource) && StringGridSource->isEnabled() && !CheckGearTable())
        return false;
    // Answering No passes the check with no output channel. ButtonOkClick then treats the missing
    // output as detection switched off.
    if (checks(EditOutputChannel) && EditOutputChannel->isEnabled() && on && m_section.GearOutput.ID < 1) {
        if (ShowMessageBox(QStringLiteral("No output channel has been specified.\n\nDo you want to select an output "
                                          "channel now ?"),
                           windowTitle(), MB_YESNO | MB_ICONWARNING)
            == IDYES) {
            EditOutputChannel->setFocus();
            return false;
        }
    }
    if (checks(EditSourceChannel1) && on && EditSourceChannel1->isEnabled()
        && !ChannelChecked(EditSourceChannel1, m_section.SourceChannel.ID, SourceChannelCaption(false)))
        return false;
    // Asks the combo box for the method, so the RPM channel is checked only where it is used.
    if (checks(EditSourceChannel2) && GetComboObject(*ComboBoxMethod) == kRatioMethod && EditSourceChannel2->isEnabled()
        && !ChannelChecked(EditSourceChannel2, m_section.RpmChannel.ID, RpmChannelCaption(false)))
        return false;
    return true;
}

// Turns the grid text into raw values, a gear count and a sorted threshold table. It expects a
// grid that ValidateSettings has passed, because the text is parsed here with no further check.
void TFormGearDetection::StoreTable()
{
    GEAR_DETECTION& s = m_section;
    s.GearCount = 0;
    // The table is emptied first, so gears whose cells were cleared do not keep the values that
    // were loaded. Without a valid source the result is zero gears.
    std::fill(std::begin(s.GearValues), std::end(s.GearValues), GEAR_DETECTION::kEmpty);
    if (!m_sourceValid)
        return;
    const TClipStringGrid& grid = *StringGridSource;
    const auto raw = [&](int column) { return m_sourceUnits.TextToRaw16(UnicodeToAnsi(grid.Cells(column, 1).trimmed())); };
    const auto filled = [&](int column) {
        return column < grid.columnCount() && !grid.Cells(column, 1).trimmed().isEmpty();
    };
    if (s.Method == kRatioMethod) {
        // Ratios have no cell for gear 0, so it is entered with the value 0 and takes part in the
        // sorting below as the lowest band.
        s.GearValues[0] = 0;
        for (int column = 1; column <= 10; ++column) {
            if (!filled(column))
                continue;
            s.GearValues[column] = raw(column);
            // The columns run upwards, so the last filled one decides the count: gears 1 to 5 give
            // 5.
            s.GearCount = static_cast<std::int16_t>(column);
        }
        for (int i = 0; i < kGearSlots; ++i) {
            s.Thresholds[i] = s.GearValues[i];
            s.ThresholdGears[i] = static_cast<std::int16_t>(i);
        }
    } else {
        // Here gear n comes from column n + 1. Gear 0 sets the count to 1 and gear 1 leaves it
        // there, so gears 0 and 1 together give 1, while gears 0 to 4 give 4.
        for (int gear = 0; gear <= 10; ++gear) {
            if (!filled(gear + 1))
                continue;
            s.GearValues[gear] = raw(gear + 1);
            if (gear == 0)
                s.GearCount = 1;
            else if (gear >= 2)
                s.GearCount = static_cast<std::int16_t>(gear);
        }
        for (int gear = 0; gear <= 10; ++gear)
            s.ThresholdGears[gear] = static_cast<std::int16_t>(gear);
        // The thresholds start as a copy, because GearValues has to stay in gear order while the
        // copy is sorted.
        for (int i = 0; i < kGearSlots; ++i)
            s.Thresholds[i] = s.GearValues[i];
    }
    // Sorts the thresholds upwards and carries the gear numbers along, since a sensor need not
    // rise with the gear. Values of 250, 100 and 400 for gears 0, 1 and 2 become 100, 250, 400
    // with gears 1, 0, 2.
    for (int i = 0; i < kGearSlots - 1; ++i)
        for (int j = i + 1; j < kGearSlots; ++j)
            if (s.Thresholds[j] < s.Thresholds[i]) {
                std::swap(s.Thresholds[i], s.Thresholds[j]);
                std::swap(s.ThresholdGears[i], s.ThresholdGears[j]);
            }
    // Replaces each value by the midpoint to the next higher one: 100, 250, 400 give 175 and 325,
    // and the slot after them becomes empty. Going upwards is needed, as slot k + 1 must still
    // hold its original value. Only the upper neighbour is tested for the empty mark, so this
    // relies on the marks having sorted behind the real values. The sum is taken in 32 bits
    // because two 16-bit values can exceed 16 bits.
    for (int k = 0; k < kGearSlots - 1; ++k)
        s.Thresholds[k] = s.Thresholds[k + 1] == GEAR_DETECTION::kEmpty
            ? GEAR_DETECTION::kEmpty
            : static_cast<std::int16_t>((std::int32_t(s.Thresholds[k]) + s.Thresholds[k + 1]) / 2);
    // Moves the midpoints up one slot so that each lines up with the gear above it. The example
    // ends as 0, 175, 325 against gears 1, 0, 2, so slot i holds the lower limit of its gear. The
    // loop runs downwards so that no midpoint is overwritten before it is copied.
    for (int k = kGearSlots - 2; k >= 0; --k)
        s.Thresholds[k + 1] = s.Thresholds[k];
    s.Thresholds[0] = 0;
}

void TFormGearDetection::ButtonOkClick()
{
    setResult(0);
    if (!ValidateSettings(nullptr))
        return;
    GEAR_DETECTION& s = m_section;
    // Off and a missing output channel are stored the same way, with all three channel IDs at 0.
    // The gear values and the delay in m_section are left as they were loaded.
    if (ComboBoxMethod->currentIndex() <= 0 || s.GearOutput.ID <= 0) {
        s.GearOutput.ID = 0;
        s.SourceChannel.ID = 0;
        s.RpmChannel.ID = 0;
    } else {
        StoreTable();
        s.AcceptanceDelay = DelayUnits().TextToRaw16(UnicodeToAnsi(EditAcceptDelay->text()));
        // The sensor method does not use the RPM channel, so none is stored with it.
        if (s.Method != kRatioMethod)
            s.RpmChannel.ID = 0;
    }
    // Has to be created before the image is written, as it is what brings the old contents back if
    // the closing is refused.
    CImageRestorePoint before(m_config);
    CImageWriteHandle image = m_config != nullptr ? m_config->WriteImage() : CImageWriteHandle();
    image.Edit([this](std::span<std::uint8_t> bytes) {
        std::uint8_t* block = nullptr;
        // The block is looked up again in the bytes being edited, and nothing is written if it is
        // not found there.
        if (m_config != nullptr && GetGearDetectionSettings(bytes, block))
            std::memcpy(block, &m_section, sizeof m_section);
    });
    if (!FormCloseQuery()) {
        // Refused: nothing of this OK stays, so Cancel still changes nothing.
        before.Restore();
        return;
    }
    CloseAccepted();
}

void TFormGearDetection::ButtonReadValueClick()
{
    const int column = StringGridSource->currentColumn();
    // Without a current cell the column is -1, and 0 is the caption column; neither is a gear that
    // a reading could go to.
    if (column < FirstValueColumn()) {
        ShowMessageBox(QStringLiteral("You should select a Gear column first"), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    bool read = false;
    {
        // The inner block ends the wait cursor before a message box can appear.
        AppWaitCursor wait;
        read = ReadInputValue(column);
    }
    if (!read)
        ShowMessageBox(kNotAnalogText, windowTitle(), MB_OK | MB_ICONINFORMATION);
    // Set by ReadRawInputTable when it gives up on the device. The dialog closes only here, after
    // the messages have been answered and ReadInputValue has returned.
    if (m_closeAfterRead) {
        m_closeAfterRead = false;
        reject();
    }
}

// Finds the pin that carries the source channel, reads the whole raw input table from the device
// and puts this pin's value into the given column. False means that no value was written to the
// grid.
bool TFormGearDetection::ReadInputValue(int column)
{
    AppWaitCursor wait;
    if (m_section.SourceChannel.ID <= 0 || m_config == nullptr || m_config->GetRootDevice() == nullptr)
        return false;
    CInputPinByChanIdSeeker seeker(m_section.SourceChannel.ID);
    m_config->GetRootDevice()->Accept(seeker);
    IInputPin* pin = seeker.GetPin();
    if (pin == nullptr || !pin->IsAnalog() || pin->GetMethod() == 0)
        return false;
    const IQuarnDevice* device = pin->GetDevice();
    // The table holds kPinsPerDevice entries for each device in tree order, so pin 5 of the device
    // at position 2 is entry 2 * kPinsPerDevice + 5. A pin without a device counts as position 0.
    const int index = (device != nullptr ? device->GetTreePosition() : 0) * kPinsPerDevice + pin->GetIndex();
    // A pin beyond the table has no reading.
    if (index < 0 || index >= kRawInputs)
        return false;
    if (!ReadRawInputTable()) {
        RestoreDefaultCursor();
        ShowMessageBox(QStringLiteral("Unable to read input value, the selected input source is not calibrated."),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const std::int32_t raw = m_rawInputs[static_cast<std::size_t>(index)];
    QString text;
    double value = 0.0;
    // A pin whose raw value can be converted shows it in the units of its calibration, and a logic
    // pin shows the raw number. For other pins the text stays empty, which clears the cell.
    if (GetTestInputValue(pin, raw, value))
        text = AnsiToUnicode(GetTestInputUnits(pin).ValueToText(value, false));
    else if (pin->GetMethod() == kLogicMethod)
        text = QString::number(raw);
    // Keeps the cell change from starting a validation while the reading is being put in; the
    // editor is opened afterwards so the user can adjust it.
    m_validatingGrid = true;
    StringGridSource->SetCell(column, 1, text);
    SelectGridCell(*StringGridSource, column, 1);
    m_validatingGrid = false;
    StartGridCellEdit(*StringGridSource);
    return true;
}

// Repeats the read until it succeeds or the exception handler decides against another try. The
// connection is kept in m_comms, so later readings reuse it and skip the device check as long as
// nothing has failed.
bool TFormGearDetection::ReadRawInputTable()
{
    CPWCommsExceptionHandler handler(UnicodeToAnsi(windowTitle()), 4);
    bool read = false;
    for (;;) {
        try {
            if (!m_comms) {
                m_comms = std::make_unique<CDashComms>(kDashCommsInteractive | kDashCommsRememberIdentity, nullptr,
                                                       std::set<eHALT_REASON> {});
                m_deviceVerified = false;
            }
            if (!m_deviceVerified) {
                if (!m_comms->IsExpectedDeviceType())
                    throw CCommsBadDeviceException();
                m_deviceVerified = true;
            }
            std::array<std::uint16_t, 2 * kRawInputs> words {};
            m_comms->ReadSwapped(reinterpret_cast<std::uint8_t*>(words.data()), static_cast<int>(sizeof words),
                                 MemoryArea::LiveInputs, 0);
            // Each input arrives as two 16-bit words, high word first: 0x0001 and 0x0002 make
            // 0x00010002, or 65538. Shifting as unsigned avoids overflow when the top bit is set,
            // and the final cast brings back the sign.
            for (int i = 0; i < kRawInputs; ++i)
                m_rawInputs[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
                    (std::uint32_t(words[static_cast<std::size_t>(2 * i)]) << 16)
                    | words[static_cast<std::size_t>(2 * i + 1)]);
            read = true;
            break;
        } catch (const CCommsException& e) {
            // After a failure another device may be on the line, so its type is checked again
            // before the next read.
            m_deviceVerified = false;
            if (!handler.HandleForDevice(e, m_comms.get()))
                break;
        }
    }
    // The flag is false here only when the loop was left after a failure, so giving up on a read
    // also closes the dialog.
    if (!m_deviceVerified)
        m_closeAfterRead = true;
    return read;
}

// Fills gears 1 to 10 with the speed at 1000 engine RPM, from the chosen vehicle's diff and gear
// ratios and the road speed at 1000 wheel RPM. The cells are overwritten without a question, and
// OK is still needed to store them.
void TFormGearDetection::ButtonCalculateClick()
{
    if (!m_sourceValid || m_section.SourceChannel.ID <= 0) {
        ShowMessageBox(QStringLiteral("There is no Speed channel selected.\nYou should select a Speed channel to "
                                      "proceed."),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
        ButtonSelectSourceChannel1->setFocus();
        return;
    }
    IInputPin* pin = nullptr;
    if (m_config != nullptr && m_config->GetRootDevice() != nullptr) {
        CInputPinByChanIdSeeker seeker(m_section.SourceChannel.ID);
        m_config->GetRootDevice()->Accept(seeker);
        pin = seeker.GetPin();
    }
    CHANNEL_LIST_ENTRY entry {};
    const std::string described = pin != nullptr && pin->GetChannelEntry(&entry)
        ? "\"" + GetPinChannelText(pin) + "\" channel"
        : std::string("Speed Input channel");
    // Stays null when the channel has no pin or the pin is not calibrated, and the circumference
    // typed into the calculation dialog is used instead. A pin that is calibrated, but not for
    // wheel speed, ends the calculation with a message.
    IDigWheelCalibration* wheel = nullptr;
    if (pin != nullptr && IsPinCalibrated(pin)) {
        auto* speed = InterfaceOf<ISpeedCalibration>(pin->GetCalibration());
        wheel = speed != nullptr ? InterfaceOf<IDigWheelCalibration>(static_cast<ICalibration*>(speed)) : nullptr;
        if (wheel == nullptr) {
            ShowMessageBox(AnsiToUnicode("The " + described +
                                         " does not have a Wheel Speed calibration assigned to it.\n"
                                         "Gear detection ratios can only be calculated using a Speed calibration "
                                         "table.\n\nUse a channel that is assigned to a \"Speed\" pin in the Input "
                                         "Pins dialog.\nAlso, ensure that the assigned channel is a Wheel Speed "
                                         "channel.\n\nFor example, use the \"Drive Speed\" or \"Wheel Speed\" "
                                         "channel."),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    TFormGearDetectCalculation calculation(this, pin);
    if (ExecDialog(calculation) != QDialog::Accepted)
        return;
    const CVehicle* vehicle = calculation.GetChosenVehicle();
    // A denominator of 0 marks a ratio stored in thousandths: 3700 and 0 give 3.7, while 37 and 10
    // give the same as a fraction. FormatRatio in the calculation dialog follows this rule.
    const auto ratio = [](std::uint16_t numerator, std::uint16_t denominator) {
        return denominator != 0 ? double(numerator) / denominator : numerator * 0.001;
    };
    double diff = 0.0;
    if (vehicle != nullptr) {
        std::uint16_t numerator = 0;
        std::uint16_t denominator = 0;
        numerator = vehicle->Data->DiffRatioFirst;
        denominator = vehicle->Data->DiffRatioSecond;
        diff = ratio(numerator, denominator);
    }
    // The road speed at 1000 wheel RPM.
    double speed = 0.0;
    if (wheel != nullptr) {
        // Takes the slope of the line through the first two calibration points and multiplies it
        // by the pulse rate at 1000 wheel RPM, which is the pulses per revolution times 1000 / 60.
        // With 4 pulses, dy of 1000 and x1 - x0 of 100 this is 4 * 1000 / 1000 * 16.67, or about
        // 66.7.
        double x0 = 0.0;
        double x1 = 0.0;
        DeviceToEngineeringValue(pin, wheel->GetDeviceValue(0), x0);
        DeviceToEngineeringValue(pin, wheel->GetDeviceValue(1), x1);
        const std::int32_t dy = wheel->GetChannelValue(1) - wheel->GetChannelValue(0);
        speed = wheel->GetPulsesPerRev() * dy / ((x1 - x0) * 10.0) * 1000.0 * (1.0 / 60.0);
    } else {
        // Metres per revolution times 1000 revolutions a minute times 60 minutes, divided by 1000
        // metres, leaves a factor of 60 to km/h. A circumference of 2 m gives 120.
        speed = calculation.GetTypedCircumference() * 60.0;
    }
    // Raw16ToText takes a whole raw number, so the speed is scaled by its display decimals first:
    // with one decimal, 12.0 becomes 120.
    const double scale = static_cast<double>(std::pow(10.0F, static_cast<float>(m_sourceUnits.GetDisplayDecimals())));
    for (int gear = 1; gear <= 10; ++gear) {
        std::uint16_t numerator = 0;
        std::uint16_t denominator = 0;
        if (vehicle != nullptr) {
            numerator = vehicle->Data->GearRatioFirst[gear - 1];
            denominator = vehicle->Data->GearRatioSecond[gear - 1];
        }
        QString text;
        // At 1000 engine RPM the wheel turns 1000 / (diff * gear) times a minute, so the wheel
        // speed is divided by both ratios: 120 with a diff of 4 and a gear of 2.5 gives 12. NAN
        // marks a gear without a ratio, whose cell is then blanked.
        const double value = numerator == 0 ? NAN : speed / (diff * ratio(numerator, denominator)) * scale;
        // No ratio, or none that gives a number, leaves the gear empty.
        if (!std::isnan(value)) {
            // Converting a double outside the 16-bit range is undefined, so the value is limited
            // before the cast, which then drops the fraction.
            const double clamped = std::clamp(value, -32768.0, 32767.0);
            text = AnsiToUnicode(m_sourceUnits.Raw16ToText(static_cast<std::int16_t>(clamped), false));
        }
        StringGridSource->SetCell(gear, 1, text);
    }
}

bool TFormGearDetection::eventFilter(QObject* watched, QEvent* event)
{
    // Enter opens the current cell for editing, or checks the values if an editor is already open.
    // Returning true consumes the key, which would otherwise travel on to the dialog and press the
    // default button, OK.
    if (watched == StringGridSource && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (GetGridInplaceEditor(*StringGridSource) != nullptr)
                ValidateGridValues();
            else
                StartGridCellEdit(*StringGridSource);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
