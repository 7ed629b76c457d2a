/*
 * Edits the shift light settings in a working copy, m_record, read from the configuration image
 * when the window is built. The radio buttons choose a method for up and down shifts, and
 * EnableControls() turns that choice into enabled and disabled controls; the checks and the saving
 * both go by that state. Outputs are addressed by an index shared by kOutputs, OutputChannel() and
 * the arrays of boxes, fields and buttons. Values are checked on leaving a control and again on
 * OK, which then converts the texts, writes the section and restores the image if the closing
 * query refuses.
 */
#include "shiftlights/form_shift_lights.h"

#include "app/channels/channel_assignment.h"
#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"
#include "config/tree/function_sections.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/enabled_colour.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>

namespace {

constexpr std::int32_t kRotationalSpeed = 9;
// Like kDefaultGearChannel, put in by AdjustInputs() when the input is needed but empty, and
// passed to the picker as its default.
constexpr std::int16_t kDefaultRpmChannel = 1;
constexpr std::int16_t kRpmCategory = 35;
constexpr std::int16_t kDefaultGearChannel = 124;
constexpr std::int16_t kGearCategory = 87;
constexpr std::int16_t kOutputCategory = 6;
constexpr int kColumnWidth = 45;
constexpr int kRowHeight = 17;
constexpr int kSettingsLeft = 12;
constexpr int kSettingsTop = 16;
constexpr int kSettingsMargin = 12;
// Whole height of the settings box while the method is Off; LayoutSettings() takes the top and
// bottom margins from it to size the label.
constexpr int kUpOffHeight = 125;
constexpr int kDownOffHeight = 69;

// What differs between the outputs. Name goes into messages, Caption carries the & of the shortcut
// key, DefaultChannel is what a newly ticked box tries to take, and Rpm limits the picker to
// rotational speed channels.
struct OutputInfo {
    const char* Name;
    const char* Caption;
    std::int16_t DefaultChannel;
    bool Rpm;
};

// The position is the output index, so the order has to match the cases in OutputChannel(): entry
// 4, Up Shift RPM with default 6005, belongs to UpShiftRpmChannel. The up outputs must stay
// together ahead of kFirstDownOutput.
const OutputInfo kOutputs[TFormShiftLights::kOutputCount] = {
    {"Up Shift Light 1", "Light &1", 6006, false},   {"Up Shift Light 2", "Light &2", 6007, false},
    {"Up Shift Light 3", "Light &3", 6008, false},   {"Up Shift Light 4", "Light &4", 6009, false},
    {"Up Shift RPM", "Up Shift &RPM", 6005, true},   {"Down Shift Light", "Shift &Light", 6010, false},
    {"Down Shift RPM", "&Down Shift RPM", 7013, true},
};

// Like the other makers without a parent argument, returns a widget that gets its parent, and so
// its owner, through the layout it is added to.
QLabel* MakeLabel(const QString& caption, const char* name)
{
    auto* label = new QLabel(caption);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* MakeButton(const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

// Read-only, because the name changes only through a picker; ShowChannelNames() writes it from the
// id in m_record.
TStdChannelField* MakeChannelField(const QString& name)
{
    auto* field = new TStdChannelField;
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setMinimumWidth(220);
    return field;
}

QLineEdit* MakeEdit(const char* name)
{
    auto* edit = new TStdEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(70);
    return edit;
}

QRadioButton* MakeRadio(const QString& caption, const char* name)
{
    auto* radio = new QRadioButton(caption);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

// Row 0 and column 0 are headings, so values start at cell 1, 1. The scroll bars can be off
// because FitGridSize() later makes the grid as large as its cells, and the section minimum of 1
// lets the 17 pixel rows apply even in styles with a larger minimum.
TClipStringGrid* MakeGrid(const char* name, int columns, int rows, QWidget* parent)
{
    auto* grid = new TClipStringGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColumnCount(columns);
    grid->setRowCount(rows);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    for (int column = 0; column < columns; ++column)
        grid->setColumnWidth(column, kColumnWidth);
    for (int row = 0; row < rows; ++row)
        grid->setRowHeight(row, kRowHeight);
    ScaleGridToScreen(*grid);
    return grid;
}

// The heading column widens to its longest heading; the grid takes exactly
// the room of its cells.
void FitGridSize(TClipStringGrid* grid)
{
    int headings = grid->columnWidth(0);
    // Reads the heading texts, so they have to be in the grid before this runs; 8 pixels are added
    // as room around the text.
    for (int row = 0; row < grid->rowCount(); ++row)
        headings = std::max(headings, grid->fontMetrics().horizontalAdvance(grid->Cells(0, row)) + 8);
    grid->setColumnWidth(0, headings);
    const int columns = grid->columnCount();
    const int rows = grid->rowCount();
    int width = 2 * grid->frameWidth();
    for (int column = 0; column < columns; ++column)
        width += grid->columnWidth(column);
    int height = 2 * grid->frameWidth();
    for (int row = 0; row < rows; ++row)
        height += grid->rowHeight(row);
    grid->setFixedSize(width, height);
}

// A cell editor is a descendant of its grid, so it counts as inside. A null widget, as when no
// widget had the focus before, is inside nothing.
bool Inside(const QWidget* widget, const QWidget* container)
{
    return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

// The warning for a default channel that another function already makes;
// the pieces differ between windows, so they are given here.
QString DefaultChannelInUseText(const QString& outputName, const QString& channelName, const QString& generator)
{
    QString text = QStringLiteral("The default channel for the ") + outputName + QStringLiteral(" Output is \"")
        + channelName + QStringLiteral("\".\nThis channel is already being generated");
    text += generator.isEmpty() ? QStringLiteral(".") : QStringLiteral(" by\n\n\"") + generator + QStringLiteral("\".");
    return text + QStringLiteral("\n\nYou will need to manually select a different channel for this Output.");
}

// The name of the function that generates the channel; empty when unknown.
QString GeneratorName(CDeviceConfig* config, std::int16_t id)
{
    std::unique_ptr<CConfigTreeBase> tree;
    if (config == nullptr || !config->CreateConfigTree(tree, 0))
        return {};
    // Only this kind of tree is asked for a source text; another kind, a failed build or an
    // unknown channel all give an empty string, and the warning then leaves the generator out.
    auto* kvrTree = dynamic_cast<CDeviceConfigTree<Dev_WFT>*>(tree.get());
    std::string text;
    if (kvrTree == nullptr || !kvrTree->GetChannelSourceText(id, text))
        return {};
    return AnsiToUnicode(text);
}

} // namespace

QString TFormShiftLights::OutputName(int output)
{
    return QString::fromLatin1(kOutputs[output].Name);
}

// Works in a fixed order: build the controls, read the section into m_record, fill the headings
// and size the grids, set the controls from the record, lay out and enable, and connect the
// signals last. Filling the controls therefore runs none of the handlers, which could otherwise
// show questions while the window is still opening.
TFormShiftLights::TFormShiftLights(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner), m_config(config), m_rpmUnits(kRotationalSpeed, 2, -1, -1), m_filterUnits(2, 1, -3, -1)
{
    HelpContext = 1074;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("FormShiftLights"));
    setWindowTitle(QStringLiteral("Shift Lights Setup"));

    PageControl = new QTabWidget;
    PageControl->setObjectName("PageControl");
    TabSheetMethod = new QWidget;
    TabSheetMethod->setObjectName("TabSheetMethod");
    TabSheetUpShift = new QWidget;
    TabSheetUpShift->setObjectName("TabSheetUpShift");
    TabSheetDownShift = new QWidget;
    TabSheetDownShift->setObjectName("TabSheetDownShift");
    PageControl->addTab(TabSheetMethod, QStringLiteral("Method"));
    PageControl->addTab(TabSheetUpShift, QStringLiteral("Up Shift"));
    PageControl->addTab(TabSheetDownShift, QStringLiteral("Down Shift"));

    // Method page.
    auto* rpmGroup = new QGroupBox(QStringLiteral("Engine RPM input"));
    auto* rpmLabel = new QLabel(QStringLiteral("Engine &RPM channel :"));
    EditRPMChannel = MakeChannelField("EditRPMChannel");
    rpmLabel->setBuddy(EditRPMChannel);
    ButtonSelectRPMChannel = MakeButton(QStringLiteral("Select..."), "ButtonSelectRPMChannel");
    LabelHysteresis = MakeLabel(QStringLiteral("H&ysteresis :"), "LabelHysteresis");
    EditHysteresis = MakeEdit("EditHysteresis");
    LabelHysteresis->setBuddy(EditHysteresis);
    LabelHysteresisUnits = MakeLabel(QStringLiteral("RPM"), "LabelHysteresisUnits");
    LabelFilter = MakeLabel(QStringLiteral("Fil&ter :"), "LabelFilter");
    EditFilter = MakeEdit("EditFilter");
    LabelFilter->setBuddy(EditFilter);
    LabelFilterUnits = MakeLabel(QStringLiteral("msec"), "LabelFilterUnits");
    auto* rpm = new QGridLayout(rpmGroup);
    rpm->addWidget(rpmLabel, 0, 0);
    rpm->addWidget(EditRPMChannel, 0, 1, 1, 3);
    rpm->addWidget(ButtonSelectRPMChannel, 0, 4);
    rpm->addWidget(LabelHysteresis, 1, 0);
    rpm->addWidget(EditHysteresis, 1, 1);
    rpm->addWidget(LabelHysteresisUnits, 1, 2);
    rpm->addWidget(LabelFilter, 2, 0);
    rpm->addWidget(EditFilter, 2, 1);
    rpm->addWidget(LabelFilterUnits, 2, 2);
    rpm->setColumnStretch(3, 1);

    auto* gearGroup = new QGroupBox(QStringLiteral("Current Gear input"));
    auto* gearLabel = new QLabel(QStringLiteral("&Current Gear channel :"));
    EditGearChannel = MakeChannelField("EditGearChannel");
    gearLabel->setBuddy(EditGearChannel);
    ButtonSelectGearChannel = MakeButton(QStringLiteral("Select..."), "ButtonSelectGearChannel");
    auto* gear = new QHBoxLayout(gearGroup);
    gear->addWidget(gearLabel);
    gear->addWidget(EditGearChannel, 1);
    gear->addWidget(ButtonSelectGearChannel);

    auto* upMethod = new QGroupBox(QStringLiteral("Up Shift method"));
    RadioButtonUpSimple = MakeRadio(QStringLiteral("&Simple"), "RadioButtonUpSimple");
    RadioButtonUpGear = MakeRadio(QStringLiteral("&Gear Dependent"), "RadioButtonUpGear");
    RadioButtonUpOff = MakeRadio(QStringLiteral("&Off"), "RadioButtonUpOff");
    auto* up = new QVBoxLayout(upMethod);
    for (QRadioButton* radio : {RadioButtonUpSimple, RadioButtonUpGear, RadioButtonUpOff})
        up->addWidget(radio);
    auto* downMethod = new QGroupBox(QStringLiteral("Down Shift method"));
    RadioButtonDownGear = MakeRadio(QStringLiteral("G&ear Dependent"), "RadioButtonDownGear");
    RadioButtonDownSimple = MakeRadio(QStringLiteral("Si&mple"), "RadioButtonDownSimple");
    RadioButtonDownOff = MakeRadio(QStringLiteral("O&ff"), "RadioButtonDownOff");
    auto* down = new QVBoxLayout(downMethod);
    for (QRadioButton* radio : {RadioButtonDownGear, RadioButtonDownSimple, RadioButtonDownOff})
        down->addWidget(radio);
    auto* methods = new QHBoxLayout;
    methods->addWidget(upMethod);
    methods->addWidget(downMethod);
    auto* methodPage = new QVBoxLayout(TabSheetMethod);
    methodPage->addWidget(rpmGroup);
    methodPage->addWidget(gearGroup);
    methodPage->addLayout(methods);
    methodPage->addStretch();

    // Up Shift page: settings laid out by hand, outputs in a grid layout.
    GroupBoxUpSettings = new QGroupBox(QStringLiteral("Settings"));
    GroupBoxUpSettings->setObjectName("GroupBoxUpSettings");
    // Both grids and the Off label share one spot in the box, and LayoutSettings() shows one of
    // them at a time.
    StringGridUpSimple = MakeGrid("StringGridUpSimple", 2, 5, GroupBoxUpSettings);
    StringGridUpGear = MakeGrid("StringGridUpGear", kShiftGearCount + 1, 5, GroupBoxUpSettings);
    LabelUpOff = new QLabel(QStringLiteral("The Up Shift method is Off.  Click the Method tab and select an Up "
                                           "Shift method."),
                            GroupBoxUpSettings);
    LabelUpOff->setObjectName("LabelUpOff");
    LabelUpOff->setWordWrap(true);
    LabelUpOff->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    GroupBoxDownSettings = new QGroupBox(QStringLiteral("Settings"));
    GroupBoxDownSettings->setObjectName("GroupBoxDownSettings");
    LabelDownShiftThresholdRPM = new QLabel(QStringLiteral("Down Shift &RPM :"), GroupBoxDownSettings);
    LabelDownShiftThresholdRPM->setObjectName("LabelDownShiftThresholdRPM");
    EditDownShiftThresholdRPM = new TStdEdit(GroupBoxDownSettings);
    EditDownShiftThresholdRPM->setObjectName("EditDownShiftThresholdRPM");
    EditDownShiftThresholdRPM->setFixedWidth(70);
    LabelDownShiftThresholdRPM->setBuddy(EditDownShiftThresholdRPM);
    StringGridDownGear = MakeGrid("StringGridDownGear", kShiftGearCount + 1, 2, GroupBoxDownSettings);
    LabelDownOff = new QLabel(QStringLiteral("The Down Shift method is Off.  Click the Method tab and select a "
                                             "Down Shift method."),
                              GroupBoxDownSettings);
    LabelDownOff->setObjectName("LabelDownOff");
    LabelDownOff->setWordWrap(true);
    LabelDownOff->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* upGenerate = new QGroupBox(QStringLiteral("Generate"));
    auto* downGenerate = new QGroupBox(QStringLiteral("Generate"));
    auto* upOutputs = new QGridLayout(upGenerate);
    auto* downOutputs = new QGridLayout(downGenerate);
    for (int k = 0; k < kOutputCount; ++k) {
        CheckBoxOutput[k] = new TStdCheckBox(QString::fromLatin1(kOutputs[k].Caption));
        CheckBoxOutput[k]->setObjectName(QStringLiteral("CheckBoxOutput%1").arg(k));
        EditOutput[k] = MakeChannelField(QStringLiteral("EditOutput%1").arg(k));
        ButtonSelectOutput[k] = MakeButton(QStringLiteral("Select..."), QStringLiteral("ButtonSelectOutput%1").arg(k));
        // Rows start again at 0 on the Down Shift page, hence the subtraction.
        QGridLayout* outputs = k < kFirstDownOutput ? upOutputs : downOutputs;
        const int row = k < kFirstDownOutput ? k : k - kFirstDownOutput;
        outputs->addWidget(CheckBoxOutput[k], row, 0);
        outputs->addWidget(EditOutput[k], row, 1);
        outputs->addWidget(ButtonSelectOutput[k], row, 2);
    }
    upOutputs->setColumnStretch(1, 1);
    downOutputs->setColumnStretch(1, 1);
    auto* upPage = new QVBoxLayout(TabSheetUpShift);
    upPage->addWidget(GroupBoxUpSettings, 0, Qt::AlignLeft);
    upPage->addWidget(upGenerate);
    upPage->addStretch();
    auto* downPage = new QVBoxLayout(TabSheetDownShift);
    downPage->addWidget(GroupBoxDownSettings, 0, Qt::AlignLeft);
    downPage->addWidget(downGenerate);
    downPage->addStretch();

    ButtonOk = MakeButton(QStringLiteral("OK"), "ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = MakeButton(QStringLiteral("Cancel"), "ButtonCancel");
    ButtonHelp = MakeButton(QStringLiteral("&Help"), "ButtonHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    // Opening: the working copy, all zero when the image has no such section.
    const std::uint8_t* section = nullptr;
    if (m_config != nullptr && GetShiftLightSettings(m_config->GetConstImage(), section) && section != nullptr)
        m_record = ReadShiftLights(section);
    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    PageControl->setCurrentWidget(TabSheetMethod);

    SetGridCell(*StringGridUpSimple, 0, 0, QStringLiteral("Light"));
    SetGridCell(*StringGridUpSimple, 1, 0, QStringLiteral("RPM"));
    SetGridCell(*StringGridUpGear, 0, 0, QStringLiteral("Gear"));
    SetGridCell(*StringGridDownGear, 0, 0, QStringLiteral("Gear"));
    SetGridCell(*StringGridDownGear, 0, 1, QStringLiteral("RPM"));
    for (int light = 1; light <= kUpLightOutputs; ++light) {
        SetGridCell(*StringGridUpSimple, 0, light, QString::number(light));
        SetGridCell(*StringGridUpGear, 0, light, QStringLiteral("Light %1").arg(light));
    }
    for (int gear = 1; gear <= kShiftGearCount; ++gear) {
        SetGridCell(*StringGridUpGear, gear, 0, QString::number(gear));
        SetGridCell(*StringGridDownGear, gear, 0, QString::number(gear));
    }
    for (TClipStringGrid* grid : {StringGridUpSimple, StringGridUpGear, StringGridDownGear})
        FitGridSize(grid);

    // Off is not stored as a method: a direction is on when at least one of its outputs has a
    // channel. With UpShiftMethod 1 but every up channel 0 the window opens with Off selected.
    // ButtonOkClick() keeps to this by clearing the channels of a direction that is Off. A method
    // other than 1 reads as Simple.
    bool upActive = false;
    bool downActive = false;
    for (int k = 0; k < kOutputCount; ++k) {
        const bool on = OutputChannel(k) > 0;
        CheckBoxOutput[k]->setChecked(on);
        (k < kFirstDownOutput ? upActive : downActive) |= on;
    }
    RadioButtonUpGear->setChecked(upActive && m_record.UpShiftMethod == 1);
    RadioButtonUpSimple->setChecked(upActive && m_record.UpShiftMethod != 1);
    RadioButtonUpOff->setChecked(!upActive);
    RadioButtonDownGear->setChecked(downActive && m_record.DownShiftMethod == 1);
    RadioButtonDownSimple->setChecked(downActive && m_record.DownShiftMethod != 1);
    RadioButtonDownOff->setChecked(!downActive);

    const auto rpmText = [this](std::int16_t raw) { return AnsiToUnicode(m_rpmUnits.Raw16ToText(raw, false)); };
    for (int gear = 1; gear <= kShiftGearCount; ++gear) {
        for (int light = 1; light <= kUpLightOutputs; ++light)
            SetGridCell(*StringGridUpGear, gear, light, rpmText(m_record.UpShiftRpm[gear - 1][light - 1]));
        SetGridCell(*StringGridDownGear, gear, 1, rpmText(m_record.DownShiftRpm[gear - 1]));
    }
    // Simple shows the values of gear 1, because its OK writes the same RPM to every gear; the
    // Down Shift RPM field below does the same.
    for (int light = 1; light <= kUpLightOutputs; ++light)
        SetGridCell(*StringGridUpSimple, 1, light, rpmText(m_record.UpShiftRpm[0][light - 1]));
    EditFilter->setText(AnsiToUnicode(m_filterUnits.Raw16ToText(m_record.Filter, false)));
    EditHysteresis->setText(rpmText(m_record.Hysteresis));
    EditDownShiftThresholdRPM->setText(rpmText(m_record.DownShiftRpm[0]));

    ShowChannelNames();
    LayoutSettings();
    EnableControls();

    connect(ButtonOk, &QPushButton::clicked, this, &TFormShiftLights::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormShiftLights::ButtonHelpClick);
    connect(ButtonSelectRPMChannel, &QPushButton::clicked, this, &TFormShiftLights::ButtonSelectRPMChannelClick);
    connect(ButtonSelectGearChannel, &QPushButton::clicked, this, &TFormShiftLights::ButtonSelectGearChannelClick);
    for (int k = 0; k < kOutputCount; ++k) {
        connect(ButtonSelectOutput[k], &QPushButton::clicked, this, [this, k] { ButtonSelectClick(k); });
        // clicked is not emitted by setChecked(), so code that ticks a box calls CheckBoxChecked()
        // itself where the channel has to follow.
        connect(CheckBoxOutput[k], &QCheckBox::clicked, this, [this, k] { CheckBoxChecked(k); });
    }
    for (TClipStringGrid* grid : {StringGridUpSimple, StringGridUpGear, StringGridDownGear}) {
        // A move within a grid checks the whole grid, since the cell just left may hold bad text.
        connect(grid, &QTableWidget::currentCellChanged, this, [this, grid] { StringGridSelectCell(grid); });
        grid->OnTablePasted = [this](TClipStringGrid* sender) { StringGridTablePasted(sender); };
    }
    // Leaving an edit or a grid (its cell editor included) checks it.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Nothing is checked when the application loses focus, when focus goes to another window
        // such as a message box, or when the user is on the way to Cancel. Otherwise the warning
        // for a bad value could set off the next check.
        if (now == nullptr || now->window() != this || LeavingForCancel())
            return;
        if (old == EditFilter)
            EditFilterExit();
        else if (old == EditHysteresis)
            EditHysteresisExit();
        else if (old == EditDownShiftThresholdRPM)
            EditDownShiftThresholdRPMExit();
        for (TClipStringGrid* grid : {StringGridUpSimple, StringGridUpGear, StringGridDownGear}) {
            // Moving between a grid and its own cell editor is not leaving it.
            if (Inside(old, grid) && !Inside(now, grid))
                StringGridExit(grid);
        }
    });
    // The cell editors' keys reach the item delegate before any filter on
    // the editors; the application's filter sees them first. It also takes
    // the double-clicks on the channel fields.
    qApp->installEventFilter(this);
    // Attached last, so that loading does not run them.
    for (QRadioButton* radio : {RadioButtonUpSimple, RadioButtonUpGear, RadioButtonUpOff})
        connect(radio, &QRadioButton::clicked, this, &TFormShiftLights::RadioButtonUpClick);
    for (QRadioButton* radio : {RadioButtonDownGear, RadioButtonDownSimple, RadioButtonDownOff})
        connect(radio, &QRadioButton::clicked, this, &TFormShiftLights::RadioButtonDownClick);
}

// Both hooks hang on the application object and have to go first: deleting the child widgets later
// can move the focus and send events, which could reach handlers of a window already half
// destroyed.
TFormShiftLights::~TFormShiftLights()
{
    qApp->removeEventFilter(this);
    disconnect(m_focusConnection);
}

// Maps an output index to its id in m_record and returns a reference, so callers both read and
// write through it. 0 to 3 index the light array; the three named cases sit elsewhere in the
// record. The index must be one of kOutputs, as the default case does no check.
std::int16_t& TFormShiftLights::OutputChannel(int output)
{
    switch (output) {
    case 4: return m_record.UpShiftRpmChannel.Id;
    case 5: return m_record.DownShiftLightChannel.Id;
    case 6: return m_record.DownShiftRpmChannel.Id;
    default: return m_record.UpShiftLightChannels[static_cast<std::size_t>(output)].Id;
    }
}

QWidget* TFormShiftLights::OutputPage(int output) const
{
    return output < kFirstDownOutput ? TabSheetUpShift : TabSheetDownShift;
}

// Without a configuration or a helper the answer is false: TakeDefaultChannel() then takes the
// default as free, and ValidateInput() reports the input as not generated.
bool TFormShiftLights::IsGenerated(std::int16_t id) const
{
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    return helper != nullptr && helper->IsChannelAvailable(id);
}

void TFormShiftLights::ShowChannelNames()
{
    ShowChannelName(m_config, EditRPMChannel, m_record.RpmChannel.Id);
    ShowChannelName(m_config, EditGearChannel, m_record.GearChannel.Id);
    for (int k = 0; k < kOutputCount; ++k)
        ShowChannelName(m_config, EditOutput[k], OutputChannel(k));
}

// Shows the editor that fits each direction's method and sizes the settings box around it. Needs
// the grid sizes from FitGridSize() and the radio buttons already set.
void TFormShiftLights::LayoutSettings()
{
    // Styles that draw the title above the frame need more than 16 pixels.
    const int top = std::max(kSettingsTop, GroupBoxUpSettings->fontMetrics().height() + 8);
    // Shows one widget of a set and fits the box to it. A positive offHeight fixes the height of
    // the whole box: with 125 and a top of 24 the label gets 125 - 24 - 12 = 89 pixels, and the
    // box comes out at 24 + 89 + 12 = 125 again. With 0 the widget keeps its own size.
    const auto place = [top](QGroupBox* group, QWidget* shown, const std::vector<QWidget*>& all, int offHeight) {
        for (QWidget* widget : all)
            widget->setVisible(widget == shown);
        QSize size = shown->size();
        if (offHeight > 0) {
            size.setHeight(offHeight - top - kSettingsMargin);
            shown->resize(size);
        }
        shown->move(kSettingsLeft, top);
        group->setFixedSize(kSettingsLeft + size.width() + kSettingsMargin, top + size.height() + kSettingsMargin);
    };
    // Both labels wrap at the width of the up gear grid, so the Up Shift box is as wide for Off as
    // for Gear Dependent.
    const int offWidth = StringGridUpGear->width();
    LabelUpOff->resize(offWidth, LabelUpOff->height());
    LabelDownOff->resize(offWidth, LabelDownOff->height());
    const std::vector<QWidget*> up = {StringGridUpSimple, StringGridUpGear, LabelUpOff};
    if (RadioButtonUpSimple->isChecked())
        place(GroupBoxUpSettings, StringGridUpSimple, up, 0);
    else if (RadioButtonUpGear->isChecked())
        place(GroupBoxUpSettings, StringGridUpGear, up, 0);
    else
        place(GroupBoxUpSettings, LabelUpOff, up, kUpOffHeight);

    // Simple needs a label and an edit side by side, which place() cannot do with its single
    // widget, so this branch hides the others and computes the box itself.
    const bool simple = RadioButtonDownSimple->isChecked();
    LabelDownShiftThresholdRPM->setVisible(simple);
    EditDownShiftThresholdRPM->setVisible(simple);
    if (simple) {
        StringGridDownGear->hide();
        LabelDownOff->hide();
        const int labelWidth = LabelDownShiftThresholdRPM->sizeHint().width();
        const int editHeight = EditDownShiftThresholdRPM->sizeHint().height();
        LabelDownShiftThresholdRPM->setGeometry(kSettingsLeft, top, labelWidth, editHeight);
        EditDownShiftThresholdRPM->move(kSettingsLeft + labelWidth + 6, top);
        EditDownShiftThresholdRPM->resize(EditDownShiftThresholdRPM->width(), editHeight);
        GroupBoxDownSettings->setFixedSize(kSettingsLeft + labelWidth + 6 + EditDownShiftThresholdRPM->width()
                                               + kSettingsMargin,
                                           top + editHeight + kSettingsMargin);
    } else if (RadioButtonDownGear->isChecked()) {
        place(GroupBoxDownSettings, StringGridDownGear, {StringGridDownGear, LabelDownOff}, 0);
    } else {
        place(GroupBoxDownSettings, LabelDownOff, {StringGridDownGear, LabelDownOff}, kDownOffHeight);
    }
}

// Derives the enabled states from the radio buttons and the ticks. The rest relies on it:
// ValidateShiftLights() skips disabled controls and ButtonOkClick() stores no channel for a
// disabled output, so it has to run after a change to a method or a tick.
void TFormShiftLights::EnableControls()
{
    const bool upOff = RadioButtonUpOff->isChecked();
    const bool downOff = RadioButtonDownOff->isChecked();
    // The RPM input serves both directions and is needed while either is on; the gear input only
    // while either is gear dependent.
    const bool inputs = !(upOff && downOff);
    for (QWidget* control : {static_cast<QWidget*>(EditRPMChannel), static_cast<QWidget*>(ButtonSelectRPMChannel),
                             static_cast<QWidget*>(EditFilter), static_cast<QWidget*>(EditHysteresis),
                             static_cast<QWidget*>(LabelFilterUnits), static_cast<QWidget*>(LabelHysteresisUnits)})
        control->setEnabled(inputs);
    const bool gear = RadioButtonUpGear->isChecked() || RadioButtonDownGear->isChecked();
    EditGearChannel->setEnabled(gear);
    ButtonSelectGearChannel->setEnabled(gear);

    bool upField = false;
    bool downField = false;
    for (int k = 0; k < kOutputCount; ++k) {
        const bool down = k >= kFirstDownOutput;
        // Three levels: the direction must be on for the box, the box ticked for the field and
        // button, and at least one field of the direction enabled for its RPM entries.
        const bool box = !(down ? downOff : upOff);
        CheckBoxOutput[k]->setEnabled(box);
        const bool field = box && CheckBoxOutput[k]->isChecked();
        EditOutput[k]->setEnabled(field);
        ButtonSelectOutput[k]->setEnabled(field);
        (down ? downField : upField) |= field;
    }
    for (TClipStringGrid* grid : {StringGridUpSimple, StringGridUpGear}) {
        grid->setEnabled(upField);
        ShowEnabledState(*grid);
    }
    EditDownShiftThresholdRPM->setEnabled(downField);
    StringGridDownGear->setEnabled(downField);
    ShowEnabledState(*StringGridDownGear);
}

// Gives an input that is now needed its default and clears one that is not. Turning both
// directions Off sets the RPM channel to 0, and turning one on again gives channel 1, not the one
// picked before.
void TFormShiftLights::AdjustInputs()
{
    const bool bothOff = RadioButtonUpOff->isChecked() && RadioButtonDownOff->isChecked();
    if (bothOff && m_record.RpmChannel.Id > 0)
        m_record.RpmChannel.Id = 0;
    else if (!bothOff && m_record.RpmChannel.Id <= 0)
        m_record.RpmChannel.Id = kDefaultRpmChannel;
    const bool gear = RadioButtonUpGear->isChecked() || RadioButtonDownGear->isChecked();
    if (gear && m_record.GearChannel.Id <= 0)
        m_record.GearChannel.Id = kDefaultGearChannel;
    else if (!gear && m_record.GearChannel.Id > 0)
        m_record.GearChannel.Id = 0;
    ShowChannelNames();
}

void TFormShiftLights::RadioButtonUpClick()
{
    LayoutSettings();
    EnableControls();
    AdjustInputs();
    const bool anyLight = std::any_of(CheckBoxOutput.begin(), CheckBoxOutput.begin() + kUpLightOutputs,
                                      [](const QCheckBox* box) { return box->isChecked(); });
    // With no light ticked, the first one is ticked. As setChecked() does not emit clicked,
    // CheckBoxChecked() has to be called here; it tries to take the default channel and then
    // updates the enabled states.
    if (!anyLight) {
        CheckBoxOutput[0]->setChecked(true);
        CheckBoxChecked(0);
    }
}

void TFormShiftLights::RadioButtonDownClick()
{
    LayoutSettings();
    EnableControls();
    AdjustInputs();
    // Same step for down shifts, but only the first down output counts; a ticked box further down
    // does not prevent it.
    if (!CheckBoxOutput[kFirstDownOutput]->isChecked()) {
        CheckBoxOutput[kFirstDownOutput]->setChecked(true);
        CheckBoxChecked(kFirstDownOutput);
    }
}

// Stores the output's default channel if nothing generates it yet. If it is already generated, the
// channel stays as it was, 0 for a box just ticked, and a warning names the generator when known.
// The box stays ticked, so ValidateShiftLights() asks about the missing channel on OK.
void TFormShiftLights::TakeDefaultChannel(int output)
{
    std::int16_t& channel = OutputChannel(output);
    const std::int16_t fallback = kOutputs[output].DefaultChannel;
    if (!IsGenerated(fallback)) {
        channel = fallback;
        return;
    }
    QString name;
    const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    if (list != nullptr)
        name = AnsiToUnicode(list->GetChannelName(fallback, "Channel Not Found", ""));
    ShowMessageBox(DefaultChannelInUseText(OutputName(output), name, GeneratorName(m_config, fallback)),
                   windowTitle(), MB_OK | MB_ICONWARNING);
}

// Keeps the tick and the channel in step. Ticking takes the default only when the id is 0, and the
// ident is added only if a channel was obtained. Unticking asks first; a refusal puts the tick
// back, and consent removes the ident before the id is overwritten with 0.
void TFormShiftLights::CheckBoxChecked(int output)
{
    std::int16_t& channel = OutputChannel(output);
    if (CheckBoxOutput[output]->isChecked()) {
        if (channel == 0) {
            TakeDefaultChannel(output);
            if (channel > 0 && m_config != nullptr)
                m_config->AddIdent(channel);
        }
    } else if (channel > 0) {
        if (ConfirmClearChannel(this, channel, m_config, true)) {
            if (m_config != nullptr)
                m_config->RemoveIdent(channel);
            channel = 0;
        } else {
            CheckBoxOutput[output]->setChecked(true);
        }
    }
    ShowChannelNames();
    EnableControls();
}

// Picks straight into the record and touches no idents, as the channel is an input here and not
// one the shift lights generate.
void TFormShiftLights::ButtonSelectRPMChannelClick()
{
    PickChannelFiltered(this, m_record.RpmChannel.Id, kDefaultRpmChannel, kRpmCategory, m_config,
                        DataTypeSet{kRotationalSpeed}, {}, 0);
    ShowChannelNames();
}

void TFormShiftLights::ButtonSelectGearChannelClick()
{
    PickChannel(this, m_record.GearChannel.Id, kDefaultGearChannel, kGearCategory, m_config);
    ShowChannelNames();
}

void TFormShiftLights::ButtonSelectClick(int output)
{
    std::int16_t& channel = OutputChannel(output);
    // A copy, so that the old id is still in the record when its ident has to be removed. A
    // cancelled pick leaves the record as it was.
    std::int16_t picked = channel;
    const std::int16_t fallback = kOutputs[output].DefaultChannel;
    const bool chosen = kOutputs[output].Rpm
        ? PickChannelFilteredConfirm(this, picked, fallback, kOutputCategory, m_config,
                                     DataTypeSet{kRotationalSpeed}, {}, 0)
        : PickChannelConfirm(this, picked, fallback, kOutputCategory, m_config);
    if (chosen) {
        if (m_config != nullptr) {
            if (channel > 0)
                m_config->RemoveIdent(channel);
            m_config->AddIdent(picked);
        }
        channel = picked;
    }
    ShowChannelNames();
}

// The focus has already moved when focusChanged is sent, so this sees where the user is going. It
// keeps a bad value from holding up Cancel.
bool TFormShiftLights::LeavingForCancel() const
{
    return QApplication::focusWidget() == ButtonCancel;
}

// Like the next exit handlers, names its control as the only one to check, so leaving one field
// raises no questions about the others.
void TFormShiftLights::EditFilterExit()
{
    ValidateShiftLights(EditFilter);
}

void TFormShiftLights::EditHysteresisExit()
{
    ValidateShiftLights(EditHysteresis);
}

void TFormShiftLights::EditDownShiftThresholdRPMExit()
{
    ValidateShiftLights(EditDownShiftThresholdRPM);
}

void TFormShiftLights::StringGridExit(TClipStringGrid* grid)
{
    ValidateShiftLights(grid);
}

// m_selecting is set while code moves the current cell itself. Without it, the jump to a bad cell
// could start the check again and show the same message twice.
bool TFormShiftLights::StringGridSelectCell(TClipStringGrid* grid)
{
    if (m_selecting)
        return true;
    return ValidateShiftLights(grid);
}

void TFormShiftLights::StringGridTablePasted(TClipStringGrid* grid)
{
    ValidateShiftLights(grid);
}

// Returns true for a key that is used up here. Escape closes the window even from an open cell
// editor. Enter starts editing a cell, or ends it by storing the text and checking the grid; as it
// is used up, it does not reach the default OK button.
bool TFormShiftLights::StringGridKeyDown(TClipStringGrid* grid, int key)
{
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (QLineEdit* editor = GetGridInplaceEditor(*grid)) {
        const int column = grid->currentColumn();
        const int row = grid->currentRow();
        // The editor does not get to handle the key, so its text has to be put into the cell here
        // before the check reads the grid.
        grid->SetCell(column, row, editor->text());
        if (ValidateShiftLights(grid)) {
            m_selecting = true;
            SelectGridCell(*grid, column, row);
            m_selecting = false;
        }
    } else {
        StartGridCellEdit(*grid);
    }
    return true;
}

// Only a warning: false is returned just when the user agrees to pick another channel, and the
// focus is then on that field. Answering No, or a channel that is generated, gives true. An id of
// 0 or less means no channel.
bool TFormShiftLights::ValidateInput(TStdChannelField* field, std::int16_t channel, const QString& name)
{
    QString question;
    if (channel <= 0)
        question = QStringLiteral("There is no input channel selected for ") + name
            + QStringLiteral(".\n\nDo you want to select a channel now ?");
    else if (!IsGenerated(channel))
        question = QStringLiteral("The selected input channel for ") + name
            + QStringLiteral(" is not being generated.\n\nDo you want to select a different channel now ?");
    if (question.isEmpty() || ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    PageControl->setCurrentWidget(TabSheetMethod);
    field->setFocus();
    return false;
}

// Checks the value cells row by row and stops at the first bad one, which is opened for editing on
// its tab. The upper limit 32767 is the largest value a signed 16-bit field of the record can
// hold. A text that passes is written back as the check left it.
bool TFormShiftLights::ValidateGrid(TClipStringGrid* grid, const QString& name, QWidget* page)
{
    for (int row = grid->FixedRows(); row < grid->rowCount(); ++row) {
        for (int column = grid->FixedCols(); column < grid->columnCount(); ++column) {
            QString text = grid->Cells(column, row);
            if (ValidateUnitsShort(text, 0, 32767, name, this, m_rpmUnits, false)) {
                grid->SetCell(column, row, text);
                continue;
            }
            PageControl->setCurrentWidget(page);
            grid->setFocus();
            m_selecting = true;
            SelectGridCell(*grid, column, row);
            StartGridCellEdit(*grid);
            m_selecting = false;
            return false;
        }
    }
    return true;
}

// With only set, checks that one control; with nullptr, checks everything in order and stops at
// the first failure, leaving the focus there. True means go on, which includes questions answered
// with No. Only enabled controls count, so EnableControls() decides what is checked.
bool TFormShiftLights::ValidateShiftLights(QObject* only)
{
    const auto step = [only](const QObject* control) { return only == nullptr || only == control; };
    if (step(EditRPMChannel) && EditRPMChannel->isEnabled()
        && !ValidateInput(EditRPMChannel, m_record.RpmChannel.Id, QStringLiteral("Engine RPM")))
        return false;
    if (step(EditGearChannel) && EditGearChannel->isEnabled()
        && !ValidateInput(EditGearChannel, m_record.GearChannel.Id, QStringLiteral("Current Gear")))
        return false;
    // Disabled edits cannot be corrected, so only enabled ones are checked.
    for (auto [edit, name, units] : {std::tuple{EditFilter, "filter", &m_filterUnits},
                                     std::tuple{EditHysteresis, "hysteresis", &m_rpmUnits}}) {
        if (step(edit) && edit->isEnabled()
            && !ValidateUnitsShortEdit(edit, 0, 32767, QString::fromLatin1(name), this, *units, true, false)) {
            PageControl->setCurrentWidget(TabSheetMethod);
            edit->setFocus();
            return false;
        }
    }
    for (TClipStringGrid* grid : {StringGridUpSimple, StringGridUpGear}) {
        // isHidden() tells only whether the grid itself was hidden by LayoutSettings().
        // isVisible() would also be false for a grid on a tab that is not in front, and its values
        // would go unchecked.
        if (step(grid) && grid->isEnabled() && !grid->isHidden()
            && !ValidateGrid(grid, QStringLiteral("Up Shift RPM"), TabSheetUpShift))
            return false;
    }
    if (step(EditDownShiftThresholdRPM) && EditDownShiftThresholdRPM->isEnabled()
        && !EditDownShiftThresholdRPM->isHidden()
        && !ValidateUnitsShortEdit(EditDownShiftThresholdRPM, 0, 32767, QStringLiteral("Down Shift RPM"), this,
                                   m_rpmUnits, true, false)) {
        PageControl->setCurrentWidget(TabSheetDownShift);
        EditDownShiftThresholdRPM->setFocus();
        return false;
    }
    if (step(StringGridDownGear) && StringGridDownGear->isEnabled() && !StringGridDownGear->isHidden()
        && !ValidateGrid(StringGridDownGear, QStringLiteral("Down Shift RPM"), TabSheetDownShift))
        return false;
    if (only != nullptr)
        return true;
    for (int k = 0; k < kOutputCount; ++k) {
        // An enabled field means the direction is on and the box is ticked; it can lack a channel
        // when the default was already generated elsewhere. Answering No lets the output go on
        // with 0.
        if (!EditOutput[k]->isEnabled() || OutputChannel(k) > 0)
            continue;
        const QString question = QStringLiteral("There is no Output channel selected for the ") + OutputName(k)
            + QStringLiteral(" output.\n\nDo you want to select a channel now ?");
        if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES) {
            PageControl->setCurrentWidget(OutputPage(k));
            ButtonSelectOutput[k]->setFocus();
            return false;
        }
    }
    return true;
}

// Throws for text that cannot be converted; ButtonOkClick() catches that.
std::int16_t TFormShiftLights::GridValue(TClipStringGrid* grid, int column, int row) const
{
    return m_rpmUnits.TextToRaw16(UnicodeToAnsi(grid->Cells(column, row)));
}

// Runs in stages: check everything, convert the texts into m_record, ask about missing lights,
// then write the image. Answering Yes to such a question leaves the image untouched and the window
// open, though m_record already has the new values.
void TFormShiftLights::ButtonOkClick()
{
    if (!ValidateShiftLights(nullptr))
        return;
    try {
        if (EditFilter->isEnabled())
            m_record.Filter = m_filterUnits.TextToRaw16(UnicodeToAnsi(EditFilter->text()));
        if (EditHysteresis->isEnabled())
            m_record.Hysteresis = m_rpmUnits.TextToRaw16(UnicodeToAnsi(EditHysteresis->text()));
        // Clears the channels of outputs that are unticked or whose direction is Off. Off is
        // stored in this way alone, as neither method value stands for it.
        for (int k = 0; k < kOutputCount; ++k) {
            if (!(CheckBoxOutput[k]->isEnabled() && CheckBoxOutput[k]->isChecked()))
                OutputChannel(k) = 0;
        }
        // Simple writes each light's RPM to every gear, so the value in the row of light 2 goes to
        // index 1 of all gears. With Off, neither branch runs, and the method and the RPM table
        // stay as loaded.
        if (RadioButtonUpSimple->isChecked()) {
            m_record.UpShiftMethod = 0;
            for (int light = 1; light <= kUpLightOutputs; ++light) {
                const std::int16_t rpm = GridValue(StringGridUpSimple, 1, light);
                for (auto& gear : m_record.UpShiftRpm)
                    gear[light - 1] = rpm;
            }
        } else if (RadioButtonUpGear->isChecked()) {
            m_record.UpShiftMethod = 1;
            for (int gear = 1; gear <= kShiftGearCount; ++gear) {
                for (int light = 1; light <= kUpLightOutputs; ++light)
                    m_record.UpShiftRpm[gear - 1][light - 1] = GridValue(StringGridUpGear, gear, light);
            }
        }
    } catch (const Exception&) {
        // Only a control the checks skip (disabled) can hold such text; its
        // value stays as it was.
    }
    // No is accepted, so a setup without any light channel can be saved after the question.
    if (!RadioButtonUpOff->isChecked()) {
        const bool anyLight = std::any_of(m_record.UpShiftLightChannels.begin(),
                                          m_record.UpShiftLightChannels.begin() + kUpLightOutputs,
                                          [](const SHIFT_LIGHT_CHANX& c) { return c.Id > 0; });
        if (!anyLight
            && ShowMessageBox(QStringLiteral("You should enter at least one Up Shift Light channel for Up Shift "
                                             "Lights to work properly.\n\nDo you want to select one now ?"),
                              windowTitle(), MB_YESNO | MB_ICONWARNING)
                == IDYES) {
            PageControl->setCurrentWidget(TabSheetUpShift);
            return;
        }
    }
    try {
        if (RadioButtonDownSimple->isChecked()) {
            m_record.DownShiftMethod = 0;
            const std::int16_t rpm = m_rpmUnits.TextToRaw16(UnicodeToAnsi(EditDownShiftThresholdRPM->text()));
            m_record.DownShiftRpm.fill(rpm);
        } else if (RadioButtonDownGear->isChecked()) {
            m_record.DownShiftMethod = 1;
            for (int gear = 1; gear <= kShiftGearCount; ++gear)
                m_record.DownShiftRpm[gear - 1] = GridValue(StringGridDownGear, gear, 1);
        }
    } catch (const Exception&) {
    }
    if (!RadioButtonDownOff->isChecked() && m_record.DownShiftLightChannel.Id <= 0
        && ShowMessageBox(QStringLiteral("You should enter a Down Shift Light channel for the Down Shift Light to "
                                         "work properly.\n\nDo you want to select one now ?"),
                          windowTitle(), MB_YESNO | MB_ICONWARNING)
            == IDYES) {
        PageControl->setCurrentWidget(TabSheetDownShift);
        return;
    }

    CImageWriteHandle image = m_config != nullptr ? m_config->WriteImage() : CImageWriteHandle();
    // Looks the section up in the bytes of the current Edit() call, so no pointer is kept from one
    // call to the next.
    const auto sectionIn = [](std::span<std::uint8_t> bytes) {
        std::uint8_t* section = nullptr;
        return GetShiftLightSettings(bytes, section) ? section : nullptr;
    };
    // The first Edit() only asks whether the section is there. Without a configuration or a
    // section there is nothing to write, and the window closes as accepted.
    if (m_config == nullptr
        || !image.Edit([&](std::span<std::uint8_t> bytes) { return sectionIn(bytes) != nullptr; })) {
        CloseAccepted();
        return;
    }
    // The channel-limit check counts the image, so the record goes in first.
    CImageRestorePoint before(m_config);
    image.Edit([&](std::span<std::uint8_t> bytes) { WriteShiftLights(m_record, sectionIn(bytes)); });
    // A refusal puts the image back but keeps m_record, so the user can change something and press
    // OK again.
    if (!FormCloseQuery()) {
        before.Restore();
        return;
    }
    CloseAccepted();
}

// Sees the events of widgets throughout the application and has to pick out its own. A
// double-click on an enabled channel field works like its Select button; keys count only inside
// the three grids. Everything else goes on to the base class.
bool TFormShiftLights::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isEnabled()) {
        if (watched == EditRPMChannel) {
            ButtonSelectRPMChannelClick();
            return true;
        }
        if (watched == EditGearChannel) {
            ButtonSelectGearChannelClick();
            return true;
        }
        for (int k = 0; k < kOutputCount; ++k) {
            if (watched == EditOutput[k]) {
                ButtonSelectClick(k);
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        for (TClipStringGrid* grid : {StringGridUpSimple, StringGridUpGear, StringGridDownGear}) {
            // A key pressed in a cell editor arrives with the editor as widget, hence the test
            // with Inside().
            if (Inside(widget, grid) && StringGridKeyDown(grid, static_cast<QKeyEvent*>(event)->key()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
