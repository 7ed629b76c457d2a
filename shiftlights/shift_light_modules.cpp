/*
 * Edits the two shift light modules offered on the tabs, working on m_record, which is read from
 * the device image and converted to a working form on opening. ShowModule loads the module of the
 * current tab into the controls; the handlers then change that module or its brightness store,
 * rebuild the pattern list and refresh what is enabled. m_rows keeps a pair of renderers per list
 * row, which the timer advances and the cell delegate draws. ButtonOKClick settles dependent
 * fields, converts a copy back and writes it, and FormClose commits or discards the channel
 * identifier changes.
 */
#include "shiftlights/shift_light_modules.h"

#include "app/channels/channel_assignment.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "config/tree/function_sections.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "shiftlights/shift_light_module_preview.h"
#include "shiftlights/shift_light_pattern.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kStateName = QStringLiteral("Shift Light Modules");
// Two YRK modules can share a bus because one can answer to 40 and the other to 44. The other
// types are put on 40 when the form is accepted.
constexpr std::int16_t kCanId = 40;
constexpr std::int16_t kAlternateCanId = 44;
constexpr std::int16_t kBuiltInBus = 4;
constexpr int kYrkCMaxRows = 4;

// Tells whether a module occupies a bus the user can choose. The other two kinds take no part in
// the bus conflict check, and the bus box is hidden for them.
bool IsOnBus(const SHIFT_LIGHT_MODULE& m)
{
    return m.ModuleType != kModuleTypeNone && m.ModuleType != kModuleTypeBuiltIn;
}

// Paints the true and false pictures of the pattern rows.
class PatternCellDelegate : public QStyledItemDelegate {
public:
    PatternCellDelegate(TFormShiftLightModules* form, QObject* parent) : QStyledItemDelegate(parent), m_form(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The channel name is ordinary item text, so the base class can paint it. The two pattern
        // columns have no text and are drawn by the form.
        if (index.column() == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // The base paint is skipped for these cells, so the background, including the selection
        // colour, has to be filled here before the lights are drawn.
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        m_form->DrawPatternCell(*painter, option.rect, index.row(), index.column(), text);
    }

private:
    TFormShiftLightModules* m_form;
};

QPushButton* Button(const QString& caption, const char* name)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QSlider* TrackBar(const char* name)
{
    auto* bar = new QSlider(Qt::Horizontal);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 100);
    return bar;
}

TStdChannelField* ChannelField(const char* name)
{
    auto* field = new TStdChannelField;
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    return field;
}

} // namespace

// Builds the controls, loads the record, and only then connects the signals, so that adding tabs
// and items does not run handlers on a half-built form. The configuration is held as a plain
// pointer and must outlive the form.
TFormShiftLightModules::TFormShiftLightModules(QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_config(config)
{
    HelpContext = 1073;
    KeepRectIn(CListViewFormStates::Instance().GetState(kStateName));
    setObjectName(QStringLiteral("FormShiftLightModules"));
    setWindowTitle(QStringLiteral("Shift Light Module Setup"));

    TabControl = new QTabBar;
    TabControl->setObjectName("TabControl");
    ComboBoxYRKType = new QComboBox;
    ComboBoxYRKType->setObjectName("ComboBoxYRKType");
    // The item order is part of the logic: ShowModule uses the module type as the index, and
    // ComboBoxYRKTypeChange uses the index as the module type.
    ComboBoxYRKType->addItems({"None", "YRK", "YRK-C", "F6xx"});
    LabelCANBus = new QLabel(QStringLiteral("CA&N Bus :"));
    LabelCANBus->setObjectName("LabelCANBus");
    ComboBoxCANBus = new QComboBox;
    ComboBoxCANBus->setObjectName("ComboBoxCANBus");
    LabelCANBus->setBuddy(ComboBoxCANBus);
    CheckBoxAltCANID = new QCheckBox(QStringLiteral("Alternate CAN ID"));
    CheckBoxAltCANID->setObjectName("CheckBoxAltCANID");
    auto* deviceLabel = new QLabel(QStringLiteral("&Device :"));
    deviceLabel->setBuddy(ComboBoxYRKType);
    auto* moduleGroup = new QGroupBox(QStringLiteral("Module"));
    auto* moduleLayout = new QHBoxLayout(moduleGroup);
    moduleLayout->addWidget(deviceLabel);
    moduleLayout->addWidget(ComboBoxYRKType);
    moduleLayout->addSpacing(16);
    moduleLayout->addWidget(LabelCANBus);
    moduleLayout->addWidget(ComboBoxCANBus);
    moduleLayout->addSpacing(16);
    moduleLayout->addWidget(CheckBoxAltCANID);
    moduleLayout->addStretch();

    ListViewPatterns = new TListView;
    ListViewPatterns->setObjectName("ListViewPatterns");
    ListViewPatterns->setAccessibleName(QStringLiteral("Patterns"));
    ListViewPatterns->setColumnCount(3);
    ListViewPatterns->setHeaderLabels({"Channel", "True Pattern", "False Pattern"});
    ListViewPatterns->setColumnWidth(0, 160);
    ListViewPatterns->setColumnWidth(1, 280);
    ListViewPatterns->setColumnWidth(2, 280);
    ListViewPatterns->setRootIsDecorated(false);
    ListViewPatterns->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewPatterns->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewPatterns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewPatterns->setItemDelegate(new PatternCellDelegate(this, ListViewPatterns));
    ListViewPatterns->setMinimumSize(730, 180);
    ButtonAdd = Button("&Add...", "ButtonAdd");
    ButtonEdit = Button("&Edit...", "ButtonEdit");
    ButtonRemove = Button("&Remove", "ButtonRemove");
    ButtonRemoveAll = Button("Remo&ve All", "ButtonRemoveAll");
    ButtonMoveUp = Button(QString(), "ButtonMoveUp");
    ButtonMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ButtonMoveDown = Button(QString(), "ButtonMoveDown");
    ButtonMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* patternGroup = new QGroupBox(QStringLiteral("Patterns"));
    auto* patternLayout = new QHBoxLayout(patternGroup);
    patternLayout->addWidget(ListViewPatterns, 1);
    auto* patternButtons = new QVBoxLayout;
    for (QPushButton* button : {ButtonAdd, ButtonEdit, ButtonRemove, ButtonRemoveAll, ButtonMoveUp, ButtonMoveDown})
        patternButtons->addWidget(button);
    patternButtons->addStretch();
    patternLayout->addLayout(patternButtons);

    RadioButtonBLFixed = new QRadioButton(QStringLiteral("&Fixed Brightness:"));
    RadioButtonBLFixed->setObjectName("RadioButtonBLFixed");
    RadioButtonBLChannel = new QRadioButton(QStringLiteral("Use &Channel Value :"));
    RadioButtonBLChannel->setObjectName("RadioButtonBLChannel");
    RadioButtonBLDual = new QRadioButton(QStringLiteral("Dual Brightness"));
    RadioButtonBLDual->setObjectName("RadioButtonBLDual");
    TrackBarBLBrightness = TrackBar("TrackBarBLBrightness");
    TrackBarBLBrightnessHigh = TrackBar("TrackBarBLBrightnessHigh");
    TrackBarBLBrightnessLow = TrackBar("TrackBarBLBrightnessLow");
    LabelBLBrightness = new QLabel;
    LabelBLBrightness->setObjectName("LabelBLBrightness");
    LabelBLBrightnessHigh = new QLabel;
    LabelBLBrightnessHigh->setObjectName("LabelBLBrightnessHigh");
    LabelBLBrightnessLow = new QLabel;
    LabelBLBrightnessLow->setObjectName("LabelBLBrightnessLow");
    LabelBLHigh = new QLabel(QStringLiteral("High Value :"));
    LabelBLLow = new QLabel(QStringLiteral("Low Value :"));
    EditBrightnessChannel = ChannelField("EditBrightnessChannel");
    BttnBrightnessChannelSelector = Button("Select", "BttnBrightnessChannelSelector");
    EditBrightnessHighLowChannel = ChannelField("EditBrightnessHighLowChannel");
    BttnBrightnessHighLowChannelSelector = Button("Select", "BttnBrightnessHighLowChannelSelector");
    auto* brightnessGroup = new QGroupBox(QStringLiteral("Brightness"));
    auto* grid = new QGridLayout(brightnessGroup);
    grid->addWidget(RadioButtonBLFixed, 0, 0);
    grid->addWidget(TrackBarBLBrightness, 0, 1, 1, 2);
    grid->addWidget(LabelBLBrightness, 0, 3);
    grid->addWidget(RadioButtonBLChannel, 1, 0);
    grid->addWidget(EditBrightnessChannel, 1, 1, 1, 2);
    grid->addWidget(BttnBrightnessChannelSelector, 1, 3);
    grid->addWidget(RadioButtonBLDual, 2, 0);
    grid->addWidget(EditBrightnessHighLowChannel, 2, 1, 1, 2);
    grid->addWidget(BttnBrightnessHighLowChannelSelector, 2, 3);
    grid->addWidget(LabelBLHigh, 3, 1);
    grid->addWidget(TrackBarBLBrightnessHigh, 3, 2);
    grid->addWidget(LabelBLBrightnessHigh, 3, 3);
    grid->addWidget(LabelBLLow, 4, 1);
    grid->addWidget(TrackBarBLBrightnessLow, 4, 2);
    grid->addWidget(LabelBLBrightnessLow, 4, 3);

    CheckBoxActiveChan = new QCheckBox(QStringLiteral("A&ctive Patterns :"));
    CheckBoxActiveChan->setObjectName("CheckBoxActiveChan");
    EditActiveChan = ChannelField("EditActiveChan");
    ButtonSelectActiveChan = Button("Select", "ButtonSelectActiveChan");
    auto* outputGroup = new QGroupBox(QStringLiteral("Output"));
    auto* outputLayout = new QHBoxLayout(outputGroup);
    outputLayout->addWidget(CheckBoxActiveChan);
    outputLayout->addWidget(EditActiveChan, 1);
    outputLayout->addWidget(ButtonSelectActiveChan);

    ButtonPreview = Button("&Preview...", "ButtonPreview");
    ButtonOK = Button("OK", "ButtonOK");
    ButtonOK->setDefault(true);
    ButtonCancel = Button("Cancel", "ButtonCancel");
    ButtonHelp = Button("&Help", "ButtonHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonPreview);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);

    auto* page = new QVBoxLayout;
    page->addWidget(moduleGroup);
    page->addWidget(patternGroup, 1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(brightnessGroup, 1);
    lower->addWidget(outputGroup, 1, Qt::AlignTop);
    page->addLayout(lower);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabControl);
    layout->addLayout(page, 1);
    layout->addLayout(buttons);

    TimerRefresh = new QTimer(this);
    TimerRefresh->setInterval(20);

    // Opening: the record in working form; modules 3 and 4 are carried as they are.
    const std::uint8_t* section = nullptr;
    GetShiftLightModuleSettings(m_config->GetConstImage(), section);
    m_record = ReadShiftLightModules(section);
    // ButtonOKClick makes the same call on the copy it writes, so the two calls must stay paired;
    // likewise the mask conversion in the loop below has its counterpart there.
    SwapColourHalves(m_record);
    // Opens the set of identifier changes that the active-patterns handlers add to. FormClose ends
    // it, by commit after OK and by discard otherwise.
    m_config->BeginIdentChanges();
    for (int k = 0; k < 2; ++k) {
        SHIFT_LIGHT_MODULE& m = m_record.Modules[k];
        ModuleMasksFromImage(m);
        TabControl->addTab(QStringLiteral("YRK %1").arg(k + 1));
        // Patterns are parked per tab in two sets, one for YRK-C and one for the other types, so
        // that ComboBoxYRKTypeChange can choose which of them to load.
        m_generalSets[k] = SHIFT_LIGHT_MODULE{};
        m_yrkcSets[k] = SHIFT_LIGHT_MODULE{};
        m_brightness[k] = BrightnessStore{};
        if (m.ModuleType == kModuleTypeYrkC) {
            // A YRK-C module without patterns starts with the presets. The flag set here is shared
            // by both tabs and later decides whether a change away from YRK-C carries the YRK-C
            // patterns along.
            if (!ModuleHasPatterns(m)) {
                InsertPresetPatterns(m);
                m_presetsInserted = true;
            }
            m_yrkcSets[k] = m;
        } else {
            m_generalSets[k] = m;
        }
        BrightnessStore& store = m_brightness[k];
        // A module with no brightness mode opens as fixed at 50 %, so one of the three radio
        // buttons always applies. ButtonOKClick sets the mode back to 0 if the module type is
        // none.
        if (m.BrightnessMode == 0) {
            m.BrightnessMode = 1;
            m.Brightness = 50;
        }
        if (m.BrightnessMode == 2) {
            // An id of 0 means no channel was chosen, and the store then keeps the channel it was
            // initialised with. The same holds for the dual mode below.
            if (m.BrightnessChannel.Id != 0)
                store.Channel = m.BrightnessChannel.Id;
        } else if (m.BrightnessMode == 3) {
            if (m.BrightnessChannel.Id != 0)
                store.DualChannel = m.BrightnessChannel.Id;
            store.High = m.Brightness;
            store.Low = m.BrightnessLow;
        } else {
            store.Fixed = m.Brightness;
        }
        // Remembers the type whose light layout the pattern masks follow; RecentreModuleMasks
        // needs it as the starting point when the type changes.
        m_previousType[k] = m.ModuleType;
    }
    const char* buses[] = {"0", "1", "2 (Expansion)", "3 (Expansion)", "4 (Expansion)", "5 (Expansion)"};
    // Position and bus number are the same here, and they must remain so: ShowModule selects the
    // item by using CanBus as the index.
    for (int bus = 0; bus < 6; ++bus)
        ComboBoxCANBus->addItem(QString::fromLatin1(buses[bus]), bus);

    connect(TabControl, &QTabBar::currentChanged, this, &TFormShiftLightModules::TabControlChange);
    // The activated signal of a combo box and the clicked signal of a button come from the user's
    // action, not from setCurrentIndex or setChecked. The form can therefore set these controls
    // from code without running their handlers.
    connect(ComboBoxYRKType, &QComboBox::activated, this, &TFormShiftLightModules::ComboBoxYRKTypeChange);
    connect(ComboBoxCANBus, &QComboBox::activated, this, &TFormShiftLightModules::ComboBoxCANBusChange);
    connect(CheckBoxAltCANID, &QCheckBox::clicked, this, &TFormShiftLightModules::CheckBoxAltCANIDClick);
    for (QRadioButton* radio : {RadioButtonBLFixed, RadioButtonBLChannel, RadioButtonBLDual})
        connect(radio, &QRadioButton::clicked, this, &TFormShiftLightModules::RadioButtonBLTypeClick);
    // Unlike clicked, valueChanged is also emitted when code moves the slider, so loading a module
    // reaches TrackBarChanged too.
    for (QSlider* bar : {TrackBarBLBrightness, TrackBarBLBrightnessHigh, TrackBarBLBrightnessLow})
        connect(bar, &QSlider::valueChanged, this, [this, bar](int value) { TrackBarChanged(bar, value); });
    connect(BttnBrightnessChannelSelector, &QPushButton::clicked, this,
            &TFormShiftLightModules::BttnBrightnessChannelSelectorClick);
    connect(BttnBrightnessHighLowChannelSelector, &QPushButton::clicked, this,
            &TFormShiftLightModules::BttnBrightnessHighLowChannelSelectorClick);
    connect(CheckBoxActiveChan, &QCheckBox::clicked, this, &TFormShiftLightModules::CheckBoxActiveChanClick);
    connect(ButtonSelectActiveChan, &QPushButton::clicked, this, &TFormShiftLightModules::ButtonSelectActiveChanClick);
    // The field is read-only and has no double-click signal of its own; eventFilter turns a double
    // click on it into a press of its Select button.
    EditActiveChan->installEventFilter(this);
    connect(ButtonAdd, &QPushButton::clicked, this, &TFormShiftLightModules::ButtonAddClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &TFormShiftLightModules::ButtonEditClick);
    connect(ListViewPatterns, &QTreeWidget::itemDoubleClicked, this, &TFormShiftLightModules::ButtonEditClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFormShiftLightModules::ButtonRemoveClick);
    connect(ButtonRemoveAll, &QPushButton::clicked, this, &TFormShiftLightModules::ButtonRemoveAllClick);
    connect(ButtonMoveUp, &QPushButton::clicked, this, &TFormShiftLightModules::ButtonMoveUpClick);
    connect(ButtonMoveDown, &QPushButton::clicked, this, &TFormShiftLightModules::ButtonMoveDownClick);
    connect(ListViewPatterns, &QTreeWidget::itemSelectionChanged, this, &TFormShiftLightModules::EnableControls);
    connect(TimerRefresh, &QTimer::timeout, this, &TFormShiftLightModules::TimerRefreshTimer);
    connect(ButtonPreview, &QPushButton::clicked, this, &TFormShiftLightModules::ButtonPreviewClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormShiftLightModules::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormShiftLightModules::ButtonHelpClick);

    m_current = 0;
    ShowModule();
    TimerRefresh->start();
}

TFormShiftLightModules::~TFormShiftLightModules() = default;

void TFormShiftLightModules::TabControlChange()
{
    // With no current tab the index is -1. Clamping keeps m_current usable as an index into the
    // two-element stores.
    m_current = std::clamp(TabControl->currentIndex(), 0, 1);
    ShowModule();
}

// Loads the current module into the controls. While m_showing is set, ComboBoxCANBusChange returns
// at once, so a half-loaded set of controls is not taken for a choice. The list is rebuilt before
// EnableControls, which counts its rows.
void TFormShiftLightModules::ShowModule()
{
    m_showing = true;
    SHIFT_LIGHT_MODULE& m = Current();
    // The built-in module is not offered; it shows no item.
    ComboBoxYRKType->setCurrentIndex(m.ModuleType >= 0 && m.ModuleType < ComboBoxYRKType->count() ? m.ModuleType : -1);
    UpdateAltCanIdBox();
    // This is a copy because the SetTrackBar calls below write to the tab's live store. Sliders
    // that the mode does not use are set to 50 for the fixed one and 0 for the high and low ones,
    // and the live store takes these values as well.
    const BrightnessStore store = m_brightness[m_current];
    if (m.BrightnessMode == 2) {
        RadioButtonBLChannel->setChecked(true);
        SetTrackBar(TrackBarBLBrightnessHigh, 0);
        SetTrackBar(TrackBarBLBrightnessLow, 0);
        SetTrackBar(TrackBarBLBrightness, 50);
    } else if (m.BrightnessMode == 3) {
        RadioButtonBLDual->setChecked(true);
        SetTrackBar(TrackBarBLBrightnessHigh, store.High);
        SetTrackBar(TrackBarBLBrightnessLow, store.Low);
        SetTrackBar(TrackBarBLBrightness, 50);
    } else {
        RadioButtonBLFixed->setChecked(true);
        SetTrackBar(TrackBarBLBrightness, store.Fixed);
        SetTrackBar(TrackBarBLBrightnessHigh, 0);
        SetTrackBar(TrackBarBLBrightnessLow, 0);
    }
    // Must come before the list is rebuilt: the row handlers use the row number directly as the
    // index into Patterns, which is right only when the used entries stand first.
    CompactEntries();
    CheckBoxActiveChan->setChecked(m.ActivePatternsChannel.Id > 0);
    ShowChannelNames();
    // A bus outside the list is shown as 0. The call to ComboBoxCANBusChange below then puts the
    // bus shown into the record, so a stored 7 becomes 0.
    const int bus = m.CanBus >= 0 && m.CanBus < ComboBoxCANBus->count() ? m.CanBus : 0;
    ComboBoxCANBus->setCurrentIndex(bus);
    m_showing = false;
    // Called directly because setting the index does not emit activated. It applies the conflict
    // rules to the module being shown, so merely changing tabs can alter a CAN ID or ask the user
    // a question.
    ComboBoxCANBusChange();
    RebuildPatternList();
    EnableControls();
}

// The value is read back from the slider, which limits it to 0 to 100: a stored 120 is shown, and
// kept, as 100.
void TFormShiftLightModules::SetTrackBar(QSlider* bar, int value)
{
    bar->setValue(value);
    TrackBarChanged(bar, bar->value()); // also when the position did not move
}

// The position goes to the current tab's store, not to the record; RadioButtonBLTypeClick and
// ButtonOKClick copy it over. m_current must therefore be right before code moves a slider.
void TFormShiftLightModules::TrackBarChanged(QSlider* bar, int value)
{
    BrightnessStore& store = m_brightness[m_current];
    const QString text = QString::number(value) + QStringLiteral(" %");
    if (bar == TrackBarBLBrightness) {
        store.Fixed = static_cast<std::int16_t>(value);
        LabelBLBrightness->setText(text);
    } else if (bar == TrackBarBLBrightnessHigh) {
        store.High = static_cast<std::int16_t>(value);
        LabelBLBrightnessHigh->setText(text);
    } else {
        store.Low = static_cast<std::int16_t>(value);
        LabelBLBrightnessLow->setText(text);
    }
}

// Moves the empty entries to the end and keeps the others in order: channels 12, 0, 30 become 12,
// 30, 0. The partition has to be stable, since the user arranges the order with the move buttons.
void TFormShiftLightModules::CompactEntries()
{
    auto& patterns = Current().Patterns;
    std::stable_partition(patterns.begin(), patterns.end(), [](const YRK_PATTERN& p) { return p.EnableChannel != 0; });
}

void TFormShiftLightModules::ShowChannelNames()
{
    // Both brightness fields are filled from the store, so the channel of the mode that is not
    // selected stays visible too.
    const BrightnessStore& store = m_brightness[m_current];
    ShowChannelName(m_config, EditBrightnessChannel, store.Channel);
    ShowChannelName(m_config, EditBrightnessHighLowChannel, store.DualChannel);
    ShowChannelName(m_config, EditActiveChan, Current().ActivePatternsChannel.Id);
}

int TFormShiftLightModules::RowCount() const
{
    return ListViewPatterns->topLevelItemCount();
}

// Gives -1 when nothing is selected. The list allows a single selection, so the first item is the
// whole of it.
int TFormShiftLightModules::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ListViewPatterns->selectedItems();
    return selected.isEmpty() ? -1 : ListViewPatterns->indexOfTopLevelItem(selected.front());
}

// A row out of range is ignored, so callers may pass RowCount() - 1 even when the list is empty.
void TFormShiftLightModules::SelectRow(int row)
{
    if (row >= 0 && row < RowCount())
        ListViewSelectItem(ListViewPatterns, ListViewPatterns->topLevelItem(row), ListViewPatterns);
}

// Recreates the list rows and their renderers together from the record, so row n of the list and
// m_rows[n] belong to the same pattern. It has to run after a change to the patterns or to the
// module type, because the number of lights is fixed when a renderer is created.
void TFormShiftLightModules::RebuildPatternList()
{
    const int selected = SelectedRow();
    {
        // Clearing drops the selection, and the signal for that would run EnableControls in the
        // middle of the rebuild. The selected row was noted above for the same reason.
        const QSignalBlocker blocker(ListViewPatterns);
        ListViewPatterns->clear();
    }
    m_rows.clear();
    const SHIFT_LIGHT_MODULE& m = Current();
    const unsigned lights = LightCountForType(m.ModuleType);
    const ChannelList* channels = m_config->GetChannelList();
    // Each renderer has a module of its own with the row's pattern in slot 0, so it is state 0
    // that has to be true, whatever the row number.
    std::array<std::int16_t, kPatternsPerModule> trueStates{};
    trueStates[0] = 1;
    for (std::size_t i = 0; i < kPatternsPerModule; ++i) {
        const YRK_PATTERN& p = m.Patterns[i];
        if (p.EnableChannel <= 0)
            continue;
        const std::string name = channels ? channels->GetChannelName(p.EnableChannel, "Channel Not Found", "")
                                          : std::string("Channel Not Found");
        // RowCount() is one past the last row, so this cell starts a new row. The channel id
        // travels as the pointer value itself and is not an address.
        ListViewSetCell(ListViewPatterns, RowCount(), 0, QString::fromLatin1(name.c_str()),
                        reinterpret_cast<void*>(static_cast<std::intptr_t>(p.EnableChannel)));
        PatternRow row;
        // The renderers start without a canvas; DrawPatternCell lends them one for the length of a
        // single draw.
        row.TruePicture = std::make_unique<CYRKCanvasRenderer>(nullptr, lights, true, nullptr);
        row.FalsePicture = std::make_unique<CYRKCanvasRenderer>(nullptr, lights, false, nullptr);
        row.TruePicture->GetModule().Patterns[0] = p;
        row.FalsePicture->GetModule().Patterns[0] = p;
        row.TruePicture->SetPatternStates(trueStates.data());
        m_rows.push_back(std::move(row));
    }
    // The selection is restored by position, not by pattern. After the last of four rows is
    // removed, row 3 is limited to row 2; with no rows left the result is -1, which SelectRow
    // ignores.
    if (selected >= 0)
        SelectRow(std::min(selected, RowCount() - 1));
}

void TFormShiftLightModules::DrawPatternCell(QPainter& painter, const QRect& rect, int row, int column,
                                             const QColor& text) const
{
    // A list row is created before its renderers are added to m_rows, so a row without pictures is
    // simply left unpainted.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    CYRKCanvasRenderer* renderer = column == 1 ? m_rows[row].TruePicture.get() : m_rows[row].FalsePicture.get();
    // The view uses the same painter for its other cells, so the pen and brush set here must not
    // leak out.
    painter.save();
    painter.setPen(QPen(text, 0));
    painter.setBrush(text);
    renderer->SetCanvas(&painter);
    // QRect::right() is the last column inside the rectangle, and Draw is given the edge just past
    // it: a cell at 160 with width 280 has right() 439 and passes 440.
    renderer->Draw(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
    // The painter is valid just for this paint event. Taking it back keeps the next timer tick
    // from reaching a renderer that still points to it.
    renderer->SetCanvas(nullptr);
    painter.restore();
}

// Advances both pictures of every row, then asks for one repaint of the list. The drawing itself
// happens later, when the delegate calls DrawPatternCell.
void TFormShiftLightModules::TimerRefreshTimer()
{
    for (PatternRow& row : m_rows) {
        row.TruePicture->Update();
        row.FalsePicture->Update();
    }
    ListViewPatterns->viewport()->update();
}

void TFormShiftLightModules::EnableControls()
{
    const SHIFT_LIGHT_MODULE& m = Current();
    const int rows = RowCount();
    const int selected = SelectedRow();
    const bool onBus = IsOnBus(m);
    LabelCANBus->setVisible(onBus);
    ComboBoxCANBus->setVisible(onBus);
    // Adding stops at four rows for a YRK-C and at the size of the pattern array for the other
    // types. With no module type there is nothing to add to.
    const bool full = m.ModuleType == kModuleTypeNone || (m.ModuleType == kModuleTypeYrkC && rows >= kYrkCMaxRows) ||
                      rows >= static_cast<int>(kPatternsPerModule);
    ButtonAdd->setEnabled(!full);
    ButtonEdit->setEnabled(selected >= 0);
    ButtonRemove->setEnabled(selected >= 0);
    ButtonMoveUp->setEnabled(selected > 0);
    // The last row cannot move down, as the slot after it is empty or lies outside the array.
    ButtonMoveDown->setEnabled(selected >= 0 && selected < rows - 1);
    // Without patterns the brightness, output and preview controls have nothing to act on, so they
    // follow the row count.
    const bool any = rows > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{ButtonRemoveAll, RadioButtonBLFixed, RadioButtonBLChannel,
                                                            RadioButtonBLDual, CheckBoxActiveChan, ButtonPreview})
        control->setEnabled(any);
    EditActiveChan->setEnabled(any && CheckBoxActiveChan->isChecked());
    ButtonSelectActiveChan->setEnabled(any && CheckBoxActiveChan->isChecked());
    // Has to come last, because it reads the enabled state that the loop above gave to the radio
    // buttons.
    EnableBrightnessControls();
}

void TFormShiftLightModules::EnableBrightnessControls()
{
    const bool channel = RadioButtonBLChannel->isEnabled() && RadioButtonBLChannel->isChecked();
    const bool fixed = RadioButtonBLFixed->isEnabled() && RadioButtonBLFixed->isChecked();
    const bool dual = RadioButtonBLDual->isEnabled() && RadioButtonBLDual->isChecked();
    EditBrightnessChannel->setEnabled(channel);
    BttnBrightnessChannelSelector->setEnabled(channel);
    TrackBarBLBrightness->setEnabled(fixed);
    LabelBLBrightness->setEnabled(fixed);
    for (QWidget* control : std::initializer_list<QWidget*>{EditBrightnessHighLowChannel,
                                                            BttnBrightnessHighLowChannelSelector,
                                                            TrackBarBLBrightnessHigh, TrackBarBLBrightnessLow,
                                                            LabelBLHigh, LabelBLLow, LabelBLBrightnessHigh,
                                                            LabelBLBrightnessLow})
        control->setEnabled(dual);
}

void TFormShiftLightModules::UpdateAltCanIdBox()
{
    const SHIFT_LIGHT_MODULE& m = Current();
    const SHIFT_LIGHT_MODULE& other = m_record.Modules[1 - m_current];
    CheckBoxAltCANID->setVisible(m.ModuleType == kModuleTypeYrk);
    CheckBoxAltCANID->setChecked(m.CanId == kAlternateCanId);
    // Two YRK modules on one bus need different IDs, which ComboBoxCANBusChange assigns. The box
    // is locked in that case so that a click cannot make them equal.
    const bool shared = m.ModuleType == kModuleTypeYrk && other.ModuleType == kModuleTypeYrk && m.CanBus == other.CanBus;
    CheckBoxAltCANID->setEnabled(!shared);
}

// Parks the patterns under the old type, then loads the set that belongs to the chosen one. The
// parking must come first, since each branch below overwrites the module's patterns.
void TFormShiftLightModules::ComboBoxYRKTypeChange()
{
    const int k = m_current;
    SHIFT_LIGHT_MODULE& m = Current();
    const SHIFT_LIGHT_MODULE& other = Other();
    const auto chosen = static_cast<std::int16_t>(std::max(ComboBoxYRKType->currentIndex(), 0));
    const std::int16_t old = m.ModuleType;
    // Puts this module on a bus apart from the other one, whatever bus it had before. With the
    // other on bus 0 it goes to 1; with the other on bus 2, or built in, it goes to 0. If the
    // other already uses the alternate ID, the bus is left alone.
    if (chosen != kModuleTypeNone && other.ModuleType != kModuleTypeNone && other.CanId != kAlternateCanId) {
        m.CanBus = static_cast<std::int16_t>(other.CanBus == 0 && other.ModuleType != kModuleTypeBuiltIn ? 1 : 0);
        ComboBoxCANBus->setCurrentIndex(std::clamp<int>(m.CanBus, 0, ComboBoxCANBus->count() - 1));
    }
    (old == kModuleTypeYrkC ? m_yrkcSets[k] : m_generalSets[k]).Patterns = m.Patterns;
    // Only a YRK may keep the alternate ID, so a change to another type drops it.
    if (chosen != kModuleTypeYrk)
        m.CanId = kCanId;
    if (chosen == kModuleTypeNone) {
        m.Patterns.fill(YRK_PATTERN{});
        m.ModuleType = kModuleTypeNone;
        m.CanId = 0;
    } else if (chosen == kModuleTypeYrkC) {
        m.Patterns = m_yrkcSets[k].Patterns;
        m.ModuleType = kModuleTypeYrkC;
        if (!ModuleHasPatterns(m)) {
            InsertPresetPatterns(m);
            m_presetsInserted = true;
        }
        // With presets in use, a later change back loads the general set, whose masks still follow
        // the earlier type, so that type must stay remembered. Without presets the YRK-C patterns
        // themselves move on, and YRK-C becomes the starting layout.
        if (!m_presetsInserted)
            m_previousType[k] = kModuleTypeYrkC;
    } else {
        // Opened as YRK-C with its own patterns and changed to YRK, the module takes those
        // patterns along. Opened as YRK and switched to YRK-C, it receives presets, and switching
        // back loads the parked YRK patterns instead of them. Between two general types the set
        // loaded is the one parked a moment ago.
        m.Patterns = (old == kModuleTypeYrkC && !m_presetsInserted ? m_yrkcSets[k] : m_generalSets[k]).Patterns;
        if (ModuleHasPatterns(m))
            RecentreModuleMasks(m, m_previousType[k], chosen);
        // Updated after the recentring, which still needs the old value to know which layout the
        // masks come from.
        m_previousType[k] = chosen;
        m.ModuleType = chosen;
    }
    UpdateAltCanIdBox();
    RebuildPatternList();
    EnableControls();
}

void TFormShiftLightModules::ComboBoxCANBusChange()
{
    if (m_showing)
        return;
    SHIFT_LIGHT_MODULE& m = Current();
    SHIFT_LIGHT_MODULE& other = Other();
    // An empty selection counts as bus 0; otherwise the number comes from the item's data.
    const int bus = ComboBoxCANBus->currentIndex() >= 0 ? GetComboObject(*ComboBoxCANBus) : 0;
    bool accepted = true;
    if (IsOnBus(m) && IsOnBus(other) && other.CanBus == bus) {
        // A YRK resolves the conflict without asking by taking the ID the other does not use: 44
        // beside a 40, and 40 beside a 44.
        if (m.ModuleType == kModuleTypeYrk) {
            m.CanId = other.CanId == kAlternateCanId ? kCanId : kAlternateCanId;
            CheckBoxAltCANID->setChecked(m.CanId == kAlternateCanId);
            CheckBoxAltCANID->setEnabled(false);
        } else if (other.ModuleType != kModuleTypeYrk) {
            // Neither module is a YRK here, so the alternate ID cannot separate them and the user
            // must decide. The text names the other tab: from the first tab 2 - 0 gives YRK 2,
            // from the second 2 - 1 gives YRK 1.
            const QString question =
                QStringLiteral("Only one shift light module can be used on a CAN bus. YRK %1 is currently "
                               "configured to use the selected bus.\r\n\r\nAre you sure you want to use the "
                               "selected bus for this shift light module instead ?")
                    .arg(2 - m_current);
            // Yes makes the modules trade buses. With this one on 0 and the other on 1, choosing 1
            // moves the other to 0. It works because this module's CanBus still holds the old bus
            // until the assignment further down.
            if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES)
                other.CanBus = m.CanBus;
            else
                accepted = false;
        }
    } else {
        CheckBoxAltCANID->setEnabled(true);
    }
    // After a refusal the record is unchanged, and the box is put back to the bus it holds.
    if (accepted)
        m.CanBus = static_cast<std::int16_t>(bus);
    else
        ComboBoxCANBus->setCurrentIndex(std::clamp<int>(m.CanBus, 0, ComboBoxCANBus->count() - 1));
    // Has the last word on the alternate ID box: it sets the tick and the enabled state again from
    // the record, once the bus is settled.
    UpdateAltCanIdBox();
}

void TFormShiftLightModules::CheckBoxAltCANIDClick()
{
    Current().CanId = CheckBoxAltCANID->isChecked() ? kAlternateCanId : kCanId;
}

// The record has one Brightness, used by the fixed and the dual mode, and one BrightnessChannel,
// used by the channel and the dual mode. The store keeps the values of each mode apart, so
// choosing a mode copies its own values over the shared fields.
void TFormShiftLightModules::RadioButtonBLTypeClick()
{
    SHIFT_LIGHT_MODULE& m = Current();
    const BrightnessStore& store = m_brightness[m_current];
    if (RadioButtonBLFixed->isChecked()) {
        m.BrightnessMode = 1;
        m.Brightness = store.Fixed;
    } else if (RadioButtonBLChannel->isChecked()) {
        m.BrightnessMode = 2;
        m.BrightnessChannel.Id = store.Channel;
    } else if (RadioButtonBLDual->isChecked()) {
        m.BrightnessMode = 3;
        m.BrightnessChannel.Id = store.DualChannel;
        m.Brightness = store.High;
        m.BrightnessLow = store.Low;
    }
    EnableBrightnessControls();
}

void TFormShiftLightModules::BttnBrightnessChannelSelectorClick()
{
    // The pick stays in the store; it enters the record when the mode is clicked again or when the
    // form is accepted.
    PickChannel(this, m_brightness[m_current].Channel, 0, -1, m_config);
    ShowChannelNames();
}

void TFormShiftLightModules::BttnBrightnessHighLowChannelSelectorClick()
{
    PickChannel(this, m_brightness[m_current].DualChannel, 0, -1, m_config);
    ShowChannelNames();
}

// The tick is not stored as such: ShowModule derives it from the channel id being above 0, so a
// tick left without a channel is gone when the tab is shown again.
void TFormShiftLightModules::CheckBoxActiveChanClick()
{
    std::int16_t& channel = Current().ActivePatternsChannel.Id;
    if (CheckBoxActiveChan->isChecked()) {
        if (channel == 0 && !m_config->GetHelper()->IsChannelAvailable(kActivePatternsChannel)) {
            channel = kActivePatternsChannel;
            m_config->AddIdent(channel);
        }
    } else if (ConfirmClearChannel(this, channel, m_config, true)) {
        // The identifier must be removed while the id is still known, so the channel is cleared
        // afterwards.
        if (channel > 0)
            m_config->RemoveIdent(channel);
        channel = 0;
    } else {
        // The user declined, so the tick comes back. setChecked does not emit clicked, and this
        // handler is not entered again.
        CheckBoxActiveChan->setChecked(true);
    }
    ShowChannelNames();
    EnableControls();
}

void TFormShiftLightModules::ButtonSelectActiveChanClick()
{
    std::int16_t& channel = Current().ActivePatternsChannel.Id;
    // The picker works on a copy, so a false result leaves the record and the identifiers as they
    // were. On success the old identifier goes before the new one is added, which also works out
    // when the same channel is picked again.
    std::int16_t picked = channel;
    if (PickChannelConfirm(this, picked, 0, -1, m_config)) {
        if (channel > 0)
            m_config->RemoveIdent(channel);
        channel = picked;
        m_config->AddIdent(channel);
    }
    ShowChannelNames();
}

// The index must lie inside the pattern array; both callers check it. The editor's result is not
// looked at, since they rebuild the list in either case.
void TFormShiftLightModules::EditEntry(int index)
{
    TFormShiftLightPattern editor(this, Current().ModuleType, Current().Patterns[index], m_config);
    ExecDialog(editor);
}

void TFormShiftLightModules::ButtonAddClick()
{
    // The entries are compacted, so the row count is also the index of the first free slot: with
    // three rows the new pattern goes to Patterns[3].
    const int index = RowCount();
    if (index >= static_cast<int>(kPatternsPerModule))
        return;
    // Starts the editor from a blank entry. If its EnableChannel is still 0 afterwards,
    // RebuildPatternList skips it and no row appears.
    Current().Patterns[index] = YRK_PATTERN{};
    EditEntry(index);
    RebuildPatternList();
    EnableControls();
}

void TFormShiftLightModules::ButtonEditClick()
{
    const int index = SelectedRow();
    // A double click in the list arrives here too, without passing the button's enabled state, so
    // the selection is checked again.
    if (index < 0 || index >= static_cast<int>(kPatternsPerModule))
        return;
    EditEntry(index);
    RebuildPatternList();
    EnableControls();
}

void TFormShiftLightModules::ButtonRemoveClick()
{
    const int index = SelectedRow();
    if (index < 0)
        return;
    // Blanking leaves a gap, which compacting closes: removing row 1 from channels 5, 8, 9 gives
    // 5, 0, 9 and then 5, 9, 0. The rebuild keeps the position, so channel 9 is selected next.
    Current().Patterns[index] = YRK_PATTERN{};
    CompactEntries();
    RebuildPatternList();
    EnableControls();
}

void TFormShiftLightModules::ButtonRemoveAllClick()
{
    Current().Patterns.fill(YRK_PATTERN{});
    RebuildPatternList();
    EnableControls();
}

void TFormShiftLightModules::ButtonMoveUpClick()
{
    const int i = SelectedRow();
    if (i <= 0)
        return;
    std::swap(Current().Patterns[i - 1], Current().Patterns[i]);
    RebuildPatternList();
    // The rebuild selects the old position again, which now holds the neighbour; this moves the
    // selection along with the pattern.
    SelectRow(i - 1);
    EnableControls();
}

void TFormShiftLightModules::ButtonMoveDownClick()
{
    const int i = SelectedRow();
    // Stopping at the last row keeps a pattern from being swapped with an empty slot, which would
    // open a gap.
    if (i < 0 || i >= RowCount() - 1)
        return;
    std::swap(Current().Patterns[i], Current().Patterns[i + 1]);
    RebuildPatternList();
    SelectRow(i + 1);
    EnableControls();
}

void TFormShiftLightModules::ButtonPreviewClick()
{
    // The preview gets the module as edited so far, before OK. Its list rows double as pattern
    // indexes, so it depends on the entries being compacted.
    TFormShiftLightModulePreview preview(this, m_config, Current());
    ExecDialog(preview);
}

// Completes the record from the brightness stores, clears what the chosen types and modes do not
// use, and writes the result. Both modules are handled, whichever tab is showing.
void TFormShiftLightModules::ButtonOKClick()
{
    // This is the position of the last module with patterns, not the number of such modules: if
    // only YRK 2 has patterns, the count is 2.
    m_record.ModuleCount = 0;
    for (int k = 0; k < 2; ++k) {
        if (ModuleHasPatterns(m_record.Modules[k]))
            m_record.ModuleCount = static_cast<std::int16_t>(k + 1);
    }
    for (int k = 0; k < 2; ++k) {
        SHIFT_LIGHT_MODULE& m = m_record.Modules[k];
        const BrightnessStore& store = m_brightness[k];
        // Mode 0 must be set before the switch, whose default branch then clears the brightness
        // fields of a module with no type.
        if (m.ModuleType == kModuleTypeNone)
            m.BrightnessMode = 0;
        switch (m.BrightnessMode) {
        case 1:
            m.BrightnessChannel = {};
            m.Brightness = store.Fixed;
            m.BrightnessLow = 0;
            break;
        case 2:
            m.BrightnessChannel.Id = store.Channel;
            m.Brightness = 0;
            m.BrightnessLow = 0;
            break;
        case 3:
            m.BrightnessChannel.Id = store.DualChannel;
            m.Brightness = store.High;
            m.BrightnessLow = store.Low;
            break;
        default:
            m.BrightnessChannel = {};
            m.Brightness = 0;
            m.BrightnessLow = 0;
        }
        if (m.ModuleType == kModuleTypeNone) {
            m.CanBus = 0;
            m.CanId = 0;
        } else {
            // A YRK keeps the ID it was given, 40 or 44. A YRK whose ID is still 0 and the other
            // types get 40.
            if (!(m.ModuleType == kModuleTypeYrk && m.CanId != 0))
                m.CanId = kCanId;
            if (m.ModuleType == kModuleTypeBuiltIn)
                m.CanBus = kBuiltInBus;
        }
    }
    // The conversion runs on a copy, so m_record stays in working form. The steps reverse those of
    // opening: there the colours were swapped before the masks were converted, here the masks go
    // first.
    SHIFT_LIGHT_MODULES image = m_record;
    for (int k = 0; k < 2; ++k)
        ModuleMasksToImage(image.Modules[k]);
    SwapColourHalves(image);
    m_config->WriteImage().Edit([&image](std::span<std::uint8_t> bytes) {
        std::uint8_t* section = nullptr;
        // The section is located again inside the bytes that Edit hands over; the pointer found on
        // opening belongs to a read-only view.
        GetShiftLightModuleSettings(bytes, section);
        WriteShiftLightModules(image, section);
    });
    accept();
}

void TFormShiftLightModules::FormShow()
{
    PlaceWindow();
    if (RectState() != nullptr)
        RectState()->RestoreColumnWidths(ListViewPatterns);
}

void TFormShiftLightModules::FormClose(bool ok)
{
    // Ticks are stopped first, so no picture is advanced or repainted while the form closes.
    TimerRefresh->stop();
    if (ok)
        m_config->CommitIdentChanges();
    else
        m_config->DiscardIdentChanges();
    // Window position and column widths are kept after Cancel as well as after OK, for FormShow to
    // restore.
    if (RectState() != nullptr) {
        RectState()->SaveWindowRect(this);
        RectState()->SaveColumnWidths(ListViewPatterns);
    }
}

bool TFormShiftLightModules::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditActiveChan && event->type() == QEvent::MouseButtonDblClick && EditActiveChan->isEnabled()) {
        ButtonSelectActiveChanClick();
        // Returning true ends the event here, so the field does not also handle the double click
        // itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
