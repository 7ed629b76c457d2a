// The pin lists of the Connections window and the pin commands.
#include "connections/form_connections.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/list_view.h"
#include "app/dialogs/dialog_seam.h"
#include "calibration/calibration_factory.h"
#include "calibration/editors/calib_speed_levels.h"
#include "calibration/editors/calibration_file_dialogs.h"
#include "calibration/editors/calibration_files.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/data_types.h"
#include "channels/units/display_units.h"
#include "config/document/device_config_helper.h"
#include "connections/aux_output_seam.h"
#include "connections/pin_settings.h"
#include "device/auxiliary_mode.h"
#include "device/calibration_interfaces.h"
#include "device/device_config.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"
#include "device/quarn_device.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// One column of a pin list. Captions are converted with fromLatin1, so they must stay Latin-1, and
// a width is where a column starts before it is grown to fit. The position in the tables below is
// the column index that the row and sort methods use as a bare number, so inserting a column means
// changing those numbers too.
struct ListColumn {
    const char* Caption;
    int Width;
};

// Caption and width of each column in the window's layout.
const std::vector<ListColumn> kInputColumns {{"Connection", 96}, {"Input", 70},       {"Pin No.", 70},
                                             {"Channel", 160},   {"Calibration", 160}, {"Default", 70},
                                             {"", 17}};
const std::vector<ListColumn> kOutputColumns {{"Connection", 96}, {"Output", 70}, {"Pin No.", 70}, {"Enabled", 70},
                                              {"Mode", 160},      {"Settings", 160}, {"", 17}};
// Internal pins have no pin number column, so the columns from Channel onwards sit one place to
// the left of their places in the input list: Channel is column 2 here and 3 there, and the
// untitled last column is 5 here and 6 there.
const std::vector<ListColumn> kInternalColumns {{"Connection", 96}, {"Input", 70},   {"Channel", 160},
                                                {"Calibration", 160}, {"Default", 70}, {"", 17}};

// The window's images by index: 3 a pin set up consistently, 4 one that
// needs attention, 5 and 6 the ascending and descending sort column, 7 the
// anti-aliasing filter.
constexpr int kImageOk = 3;
constexpr int kImageAttention = 4;
constexpr int kImageAscending = 5;
constexpr int kImageDescending = 6;
constexpr int kImageFilter = 7;
// Stored under the image role when a cell shows no picture; ImageIcon turns it into an empty icon,
// which also removes a picture set earlier.
constexpr int kNoImage = -1;

// The lambda channel whose calibration is fixed.
constexpr int kLambdaInputType = 3;
constexpr std::int16_t kLambdaMethod = 7;
// Compared with the Spare1 field of the channel entry: a lambda channel carrying this value keeps
// an editable calibration.
constexpr std::int16_t kEditableLambdaWord = 3;

const char* const kChannelNotFound = "Channel Not Found";

QIcon ImageIcon(const QWidget* widget, int image)
{
    switch (image) {
    case kImageOk: return widget->style()->standardIcon(QStyle::SP_DialogYesButton);
    case kImageAttention: return widget->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    case kImageAscending: return widget->style()->standardIcon(QStyle::SP_ArrowUp);
    case kImageDescending: return widget->style()->standardIcon(QStyle::SP_ArrowDown);
    // The picture beside the window's "= Use anti-aliasing filter" note.
    case kImageFilter: return widget->style()->standardIcon(QStyle::SP_DialogApplyButton);
    default: return {};
    }
}

// Stores the image index as data beside the icon, so code that reads the item can tell which image
// it has without comparing icons. The icon comes from the style of the item's own tree, so the
// item must already be in a tree for an index other than kNoImage.
void SetImage(QTreeWidgetItem* item, int column, int image)
{
    item->setData(column, TFormKVRConnections::kImageRole, image);
    item->setIcon(column, ImageIcon(item->treeWidget(), image));
}

// Builds an empty pin list from a column table. Sorting and row marking are left to this window's
// own code, so the widget's built-in sorting is not turned on.
QTreeWidget* MakePinList(QWidget* parent, const QString& name, const std::vector<ListColumn>& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    // Several rows can be selected together because clearing and loading a calibration work on
    // groups; commands for a single pin test the number of selected rows themselves.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy Qt emits customContextMenuRequested, which BuildPinPage connects to the pin
    // menus.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setStretchLastSection(false);
    // Without a minimum of 0 the style's own minimum section size could widen the 17 pixel
    // untitled column.
    list->header()->setMinimumSectionSize(0);
    // The header emits sectionClicked only while its sections are clickable, and sorting starts
    // from that signal.
    list->header()->setSectionsClickable(true);
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList captions;
    for (const ListColumn& column : columns)
        captions << QString::fromLatin1(column.Caption);
    list->setHeaderLabels(captions);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        list->setColumnWidth(i, columns[static_cast<std::size_t>(i)].Width);
    // A device name longer than its column is shown whole while there is room.
    FitColumnsToContents(*list);
    return list;
}

// Reads back the pin address that AddInputRow or AddOutputRow stored in column 0. The result is
// null for a null item or a row without a stored address. The row does not own the pin, and the
// address is not checked here, so a list must be refilled when its pins are replaced.
IDevicePin* PinOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<IDevicePin*>(item->data(0, TFormKVRConnections::kPinRole).value<quintptr>())
                : nullptr;
}

// The role holds an IDevicePin address, so the input side is reached through InterfaceOf and not
// by a direct cast. Callers test the result for null.
IInputPin* InputPinOf(const QTreeWidgetItem* item)
{
    return InterfaceOf<IInputPin>(PinOf(item));
}

IOutputPin* OutputPinOf(const QTreeWidgetItem* item)
{
    return InterfaceOf<IOutputPin>(PinOf(item));
}

// Result of looking up a pin's channel. Entry is meaningful only when Found is true, so callers
// test Found first.
struct ChannelFacts {
    bool Found = false;
    CHANNEL_LIST_ENTRY Entry;
};

ChannelFacts LookUp(const IInputPin* pin)
{
    ChannelFacts facts;
    facts.Found = pin->GetChannelEntry(&facts.Entry);
    return facts;
}

// The channel's units; a data type the units do not know shows unitless.
DisplayUnits UnitsOf(const CHANNEL_LIST_ENTRY& entry)
{
    // DisplayUnits can throw while it is being built. Catching it here lets one channel with odd
    // units still show as a row instead of stopping the filling of the whole list.
    try {
        return DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
    } catch (const Exception&) {
        return DisplayUnits(dtUnitless, 0, 0, -1);
    }
}

// The lambda input whose calibration follows its channel.
bool IsFixedLambda(const IInputPin* pin, const ChannelFacts& facts)
{
    // Four tests must hold together: input type 3, a channel that is found, an air-fuel ratio data
    // type, and a Spare1 other than 3. With Spare1 at 0 the calibration is fixed, so SelectChannel
    // sets the method itself and a double click opens no editor; with Spare1 at 3 the pin is
    // treated like other inputs.
    return pin->GetInputType() == kLambdaInputType && facts.Found && facts.Entry.DataType == dtAirFuelRatio
        && facts.Entry.Spare1 != kEditableLambdaWord;
}

bool HasChannel(const IInputPin* pin)
{
    // Zero and negative ids mean that no channel is assigned. A positive id may still have no
    // entry in the channel list, so this is a weaker test than the Found flag from LookUp.
    return pin->GetChannelId() > 0;
}

bool IsEditable(const IInputPin* pin)
{
    // A pin without a calibration counts as editable, so that the Change Cal command can be used
    // to create the first one.
    return pin->GetCalibration() == nullptr || pin->GetCalibration()->IsEditable();
}

ISpeedCalibration* SpeedCalibrationOf(const IInputPin* pin)
{
    return InterfaceOf<ISpeedCalibration>(pin->GetCalibration());
}

bool IsSpeedPin(const IInputPin* pin)
{
    // The tests run from left to right: the calibration must offer the speed interface, the
    // channel must exist, and the pin must be calibrated. SpeedLevels applies the last two again
    // before it opens its dialog.
    return SpeedCalibrationOf(pin) != nullptr && LookUp(pin).Found && IsPinCalibrated(pin);
}

bool ShowsFilterIcon(const IInputPin* pin)
{
    return pin->IsAnalog() && pin->GetFilterEnabled() && HasChannel(pin);
}

QString CalibrationText(const IInputPin* pin)
{
    // The order of the tests decides the text. No known channel gives an empty cell, even if a
    // calibration exists; then comes "Not Calibrated"; a standard calibration shows its
    // description; a custom one shows its name, or "Calibrated" when the name is empty.
    if (!LookUp(pin).Found)
        return {};
    if (!IsPinCalibrated(pin))
        return QStringLiteral("Not Calibrated");
    const ICalibration* calibration = pin->GetCalibration();
    if (calibration == nullptr)
        return {};
    if (!calibration->IsCustom())
        return AnsiToUnicode(calibration->GetDescription());
    return calibration->GetName().empty() ? QStringLiteral("Calibrated") : AnsiToUnicode(calibration->GetName());
}

int CompareTexts(const QString& a, const QString& b)
{
    // The collator is built once, on the first call, and then reused, because a sort calls this
    // for many pairs. Case is ignored, so "Map" and "map" compare as equal and give 0.
    static const QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(a, b);
}

} // namespace

// ---- Building ------------------------------------------------------------------

QWidget* TFormKVRConnections::BuildPinPage(PinList list)
{
    // These arrays and the column tables are indexed by the PinList value, so their order must
    // match the enumeration: input, output, internal.
    static const char* const kListNames[] = {"ListViewInputPins", "ListViewOutputPins", "ListViewInternalPins"};
    static const char* const kAccessibleNames[] = {"Input Pins", "Output Pins", "Internal Pins"};
    static const char* const kComboNames[] = {"ComboBoxInputPinFilter", "ComboBoxOutputPinFilter",
                                              "ComboBoxInternalPinFilter"};
    const std::vector<ListColumn>* columns[] = {&kInputColumns, &kOutputColumns, &kInternalColumns};

    auto* page = new QWidget(PageControl1);
    auto* filterLabel = new QLabel(QStringLiteral("&Filter :"), page);
    QComboBox* combo = new QComboBox(page);
    combo->setObjectName(QString::fromLatin1(kComboNames[list]));
    combo->setMaxVisibleItems(20);
    combo->setMinimumWidth(180);
    filterLabel->setBuddy(combo);
    QTreeWidget* view = MakePinList(page, QString::fromLatin1(kListNames[list]), *columns[list]);
    view->setAccessibleName(QString::fromLatin1(kAccessibleNames[list]));
    m_pinLists[list] = view;
    m_filterCombos[list] = combo;

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(combo);
    filterRow->addStretch(1);
    auto* buttonRow = new QHBoxLayout;
    // Creates a button and appends it to the row, so the order of the calls below is the order on
    // screen. The object name is set here as well, and the internal page adds a suffix to keep its
    // names apart from those of the input page.
    const auto button = [page, buttonRow](const char* caption, const QString& name) {
        auto* made = new QPushButton(QString::fromLatin1(caption), page);
        made->setObjectName(name);
        buttonRow->addWidget(made);
        return made;
    };
    if (list == OutputList) {
        BttnChangeMode = button("Ch&ange...", QStringLiteral("BttnChangeMode"));
        BttnClearMode = button("&Clear", QStringLiteral("BttnClearMode"));
        connect(BttnChangeMode, &QPushButton::clicked, this, [this] { ChangeOutputMode(); });
        connect(BttnClearMode, &QPushButton::clicked, this, [this] { ClearOutputModes(); });
        connect(view, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeOutputMode(); });
    } else {
        const QString suffix = list == InternalList ? QStringLiteral("Internal") : QString();
        // The input and internal pages share the same commands but have separate buttons, so each
        // set is kept under its list and the list is captured in the handlers.
        InputButtons& buttons = m_inputButtons[list];
        buttons.Channel = button("C&hannel...", QStringLiteral("ButtonChanSelect") + suffix);
        buttons.Clear = button("&Clear", QStringLiteral("ButtonChanClear") + suffix);
        buttons.LoadCal = button("&Load Cal...", QStringLiteral("ButtonLoadCal") + suffix);
        buttons.CalChange = button("Chan&ge Cal...", QStringLiteral("ButtonCalChange") + suffix);
        buttons.SpeedLevels = button("Spd Le&vels...", QStringLiteral("ButtonCalSpdLevels") + suffix);
        buttons.Settings = button("Se&ttings...", QStringLiteral("ButtonSettings") + suffix);
        connect(buttons.Channel, &QPushButton::clicked, this, [this, list] { SelectChannel(list); });
        connect(buttons.Clear, &QPushButton::clicked, this, [this, list] { ClearChannels(list); });
        connect(buttons.LoadCal, &QPushButton::clicked, this, [this, list] { LoadCalibration(list); });
        connect(buttons.CalChange, &QPushButton::clicked, this, [this, list] { ChangeCalibration(list); });
        connect(buttons.SpeedLevels, &QPushButton::clicked, this, [this, list] { SpeedLevels(list); });
        connect(buttons.Settings, &QPushButton::clicked, this, [this, list] { PinSettings(list); });
        connect(view, &QTreeWidget::itemDoubleClicked, this, [this, list] { ListViewInputPinsDblClick(list); });
    }
    buttonRow->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(filterRow);
    layout->addWidget(view, 1);
    layout->addLayout(buttonRow);

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // RebuildFilters can reset the combo box here without calling this handler again. The filters
    // must be rebuilt before filling, because FillList uses the combo index to pick from them. The
    // buttons are refreshed last, since the selection may have changed without a signal.
    connect(combo, &QComboBox::activated, this, [this, list] {
        RebuildFilters(list);
        FillList(list);
        m_pinLists[list]->scrollToTop();
        if (list == OutputList)
            UpdateOutputButtons();
        else
            UpdateInputButtons(list);
    });
    connect(view, &QTreeWidget::itemSelectionChanged, this, [this, list] {
        if (list == OutputList)
            UpdateOutputButtons();
        else
            UpdateInputButtons(list);
    });
    connect(view->header(), &QHeaderView::sectionClicked, this,
            [this, list](int column) { ListViewPinsColumnClick(list, column); });
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the view, which would be off by the height of the header.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, list, view](const QPoint& at) { ShowPinMenu(list, view->viewport()->mapToGlobal(at)); });

    // One menu serves both the input and the internal list. It is made with the input page, so
    // that page must be built before UpdateInputButtons runs for either list.
    if (list == InputList) {
        PopupMenuInputPins = new QMenu(this);
        PopupMenuInputPins->setObjectName(QStringLiteral("PopupMenuInputPins"));
        // The list is worked out when an entry is chosen and not when the menu is built, because
        // the same entry may act on the input or the internal page.
        const auto item = [this](const char* caption, void (TFormKVRConnections::*command)(PinList)) {
            return PopupMenuInputPins->addAction(QString::fromLatin1(caption), this,
                                                 [this, command] { (this->*command)(ActiveInputList()); });
        };
        // The index of an action must match its place in the states and controls arrays of
        // UpdateInputButtons, which enables buttons and actions in one loop.
        m_inputActions[0] = item("Select C&hannel...", &TFormKVRConnections::SelectChannel);
        m_inputActions[1] = item("C&lear", &TFormKVRConnections::ClearChannels);
        PopupMenuInputPins->addSeparator();
        m_inputActions[2] = item("&Load Calibration...", &TFormKVRConnections::LoadCalibration);
        m_inputActions[3] = item("Chan&ge Calibration...", &TFormKVRConnections::ChangeCalibration);
        m_inputActions[4] = item("Speed Le&vels...", &TFormKVRConnections::SpeedLevels);
        m_inputActions[5] = item("Pin Se&ttings...", &TFormKVRConnections::PinSettings);
    } else if (list == OutputList) {
        PopupMenuOutputPins = new QMenu(this);
        PopupMenuOutputPins->setObjectName(QStringLiteral("PopupMenuOutputPins"));
        m_changeModeAction =
            PopupMenuOutputPins->addAction(QStringLiteral("Select C&hannel..."), this, [this] { ChangeOutputMode(); });
        m_clearModeAction =
            PopupMenuOutputPins->addAction(QStringLiteral("C&lear"), this, [this] { ClearOutputModes(); });
    }
    return page;
}

TFormKVRConnections::PinList TFormKVRConnections::ActiveInputList() const
{
    // Compares the tab index with the PinList value directly, so the order of the tabs must follow
    // the enumeration. On the output tab this returns InputList.
    return PageControl1->currentIndex() == InternalList ? InternalList : InputList;
}

void TFormKVRConnections::ShowPinMenu(PinList list, const QPoint& at)
{
    if (list == OutputList) {
        UpdateOutputButtons();
        PopupMenuOutputPins->popup(at);
    } else {
        // The shared menu may still carry the states of the other list, for example after
        // UpdateAllButtons, which ends with the internal one. Refreshing just before the popup
        // makes the entries fit the list that was clicked.
        UpdateInputButtons(list);
        PopupMenuInputPins->popup(at);
    }
}

// ---- Filters and filling --------------------------------------------------------

void TFormKVRConnections::RebuildFilters(PinList list)
{
    QComboBox* combo = m_filterCombos[list];
    // The text must be read before clear() empties the combo box. The choice is kept by name and
    // not by index, because the new set of filters may have another length or order.
    const QString remembered = combo->currentIndex() >= 0 ? combo->currentText() : QString();
    m_filters[list] = list == InputList    ? CreateInputPinFilters()
                      : list == OutputList ? CreateOutputPinFilters()
                                           : CreateInternalPinFilters();
    combo->clear();
    // Falls back to the first filter when the remembered name is gone. If two filters share that
    // name, the later one is chosen, since the loop does not stop at a match.
    int chosen = 0;
    for (std::size_t i = 0; i < m_filters[list].size(); ++i) {
        const QString name = AnsiToUnicode(m_filters[list][i]->GetName());
        combo->addItem(name);
        if (name == remembered)
            chosen = static_cast<int>(i);
    }
    // With no filters the index is -1, which FillList takes as a reason to leave the list empty.
    combo->setCurrentIndex(combo->count() > 0 ? chosen : -1);
}

// Walks the rows from top to bottom, so the result is in the order shown on screen and its front
// is the topmost selected row. The pointers stay valid only until the list is cleared, so commands
// must finish with them before calling FillList.
std::vector<QTreeWidgetItem*> TFormKVRConnections::SelectedRows(PinList list) const
{
    std::vector<QTreeWidgetItem*> rows;
    QTreeWidget* view = m_pinLists[list];
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        if (view->topLevelItem(i)->isSelected())
            rows.push_back(view->topLevelItem(i));
    }
    return rows;
}

// Rebuilds the rows from the selected device and the chosen filter, then sorts and restores the
// selection. With no device or no valid filter the list ends up empty.
void TFormKVRConnections::FillList(PinList list)
{
    QTreeWidget* view = m_pinLists[list];
    // Pins are remembered instead of rows because clear() deletes the row items. The addresses are
    // only compared later and not followed, so a pin that has gone simply matches nothing.
    std::set<IDevicePin*> remembered;
    for (QTreeWidgetItem* row : SelectedRows(list))
        remembered.insert(PinOf(row));

    view->setUpdatesEnabled(false);
    {
        // Clearing a list with selected rows would otherwise emit a selection change and update
        // the buttons from a half-built list. The block ends before the selection is restored, so
        // that step does reach the buttons.
        const QSignalBlocker blocker(view);
        view->clear();
        IQuarnDevice* device = SelectedDevice();
        const int chosen = m_filterCombos[list]->currentIndex();
        if (device != nullptr && chosen >= 0 && chosen < static_cast<int>(m_filters[list].size())) {
            CBasePinFilter& filter = *m_filters[list][static_cast<std::size_t>(chosen)];
            // The filter collects pins while the device passes them to it, and the same object may
            // be used for several fillings. Without this call pins from the last filling could
            // appear again.
            filter.Clear();
            device->Accept(filter);
            for (IDevicePin* pin : filter.GetPins()) {
                // A pin offering both interfaces is shown as an input, because the input test
                // comes first.
                if (auto* input = InterfaceOf<IInputPin>(pin))
                    AddInputRow(list, input);
                else if (auto* output = InterfaceOf<IOutputPin>(pin))
                    AddOutputRow(output);
            }
        }
    }
    view->setUpdatesEnabled(true);
    GrowColumnsToRows(list);
    SortList(list);
    view->clearSelection();
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        if (remembered.count(PinOf(view->topLevelItem(i))) != 0)
            view->topLevelItem(i)->setSelected(true);
    }
}

void TFormKVRConnections::GrowColumnsToRows(PinList list)
{
    // Device names and pin texts are the rows' own: a column narrower than
    // its rows or its caption (with the sort image) grows to show them whole.
    QTreeWidget* view = m_pinLists[list];
    for (int column = 0; column < view->columnCount(); ++column) {
        // The cast is needed because QTreeView makes sizeHintForColumn protected, while the base
        // class has it public. Columns grow but do not shrink: at a width of 96, a need of 120
        // gives 120 and a need of 70 leaves 96, so a width the user has enlarged is kept.
        const int needs = std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column),
                                   view->header()->sectionSizeHint(column));
        if (needs > view->columnWidth(column))
            view->setColumnWidth(column, needs);
    }
}

void TFormKVRConnections::FillAllLists()
{
    for (PinList list : {InputList, OutputList, InternalList})
        FillList(list);
}

// Pins that have no name or are hidden get no row, even when the filter returned them.
void TFormKVRConnections::AddInputRow(PinList list, IInputPin* pin)
{
    if (pin->GetPinName().empty() || !pin->GetIsVisible())
        return;
    auto* item = new QTreeWidgetItem(m_pinLists[list]);
    // The pin is converted to IDevicePin before its address becomes a number, since PinOf turns
    // the number back into exactly that type. With several base classes the address of the
    // IInputPin part may differ, and storing that one would give PinOf a wrong pointer.
    item->setData(0, kPinRole, QVariant::fromValue(reinterpret_cast<quintptr>(static_cast<IDevicePin*>(pin))));
    item->setText(1, AnsiToUnicode(pin->GetPinName()));
    if (list == InputList)
        item->setText(2, AnsiToUnicode(pin->GetConnectorPin()));
    UpdateInputRow(item);
}

void TFormKVRConnections::AddOutputRow(IOutputPin* pin)
{
    if (pin->GetPinName().empty() || !pin->GetIsVisible())
        return;
    auto* item = new QTreeWidgetItem(m_pinLists[OutputList]);
    item->setData(0, kPinRole, QVariant::fromValue(reinterpret_cast<quintptr>(static_cast<IDevicePin*>(pin))));
    UpdateOutputRow(item);
}

// Refreshes one row in place from its pin, so a command can show its result without refilling the
// list and losing the scroll position. It does not sort again, so a changed row stays where it is.
void TFormKVRConnections::UpdateInputRow(QTreeWidgetItem* item)
{
    IInputPin* pin = InputPinOf(item);
    if (pin == nullptr)
        return;
    item->setText(0, pin->GetDevice() ? AnsiToUnicode(pin->GetDevice()->GetDisplayText()) : QString());
    // For an internal pin the channel is column 2 and the untitled column 5; for other inputs they
    // are 3 and 6, matching the column tables.
    const int channelColumn = pin->IsInternal() ? 2 : 3;
    const int untitled = channelColumn + 3;
    const ChannelFacts facts = LookUp(pin);
    // Old texts and images are cleared first, as the row may have shown a channel before. A pin
    // with id 12 and no entry then shows "Channel Not Found", while one with id 0 stays blank.
    if (!facts.Found) {
        SetImage(item, 0, kNoImage);
        for (int column = channelColumn; column <= untitled; ++column)
            item->setText(column, QString());
        if (HasChannel(pin))
            item->setText(channelColumn, QString::fromLatin1(kChannelNotFound));
        SetImage(item, untitled, kNoImage);
        return;
    }
    const DisplayUnits units = UnitsOf(facts.Entry);
    SetImage(item, 0, pin->IsValid() ? kImageOk : kImageAttention);
    // Unitless channels show the full units name and others the abbreviation, inside the brackets
    // after the channel name.
    const std::string unitText = facts.Entry.DataType == dtUnitless ? units.GetUnitsName() : units.GetAbbreviation();
    item->setText(channelColumn,
                  AnsiToUnicode(FixedFieldText(facts.Entry.Name, CHANNEL_LIST_ENTRY::kNameSize) + " [" + unitText
                                + "]"));
    item->setText(channelColumn + 1, CalibrationText(pin));
    item->setText(channelColumn + 2, AnsiToUnicode(units.Raw16ToText(pin->GetChannelDefault(), true)));
    item->setText(untitled, QString());
    SetImage(item, untitled, pin->IsAnalog() && pin->GetFilterEnabled() ? kImageFilter : kNoImage);
}

void TFormKVRConnections::UpdateOutputRow(QTreeWidgetItem* item)
{
    IOutputPin* pin = OutputPinOf(item);
    if (pin == nullptr)
        return;
    const IAuxiliaryMode* mode = pin->GetAuxiliaryMode();
    // Three states: no image for a pin that is not configured, then the consistent or the
    // attention image depending on IsValid. Validity is not asked for a pin without a
    // configuration, so unused outputs carry no warning.
    SetImage(item, 0, !pin->IsConfigured() ? kNoImage : pin->IsValid() ? kImageOk : kImageAttention);
    item->setText(0, pin->GetDevice() ? AnsiToUnicode(pin->GetDevice()->GetDisplayText()) : QString());
    item->setText(1, AnsiToUnicode(pin->GetName()));
    item->setText(2, AnsiToUnicode(pin->GetPinName()));
    item->setText(3, AnsiToUnicode(pin->GetEnabledText()));
    item->setText(4, mode ? AnsiToUnicode(mode->GetModeName()) : QString());
    item->setText(5, mode ? AnsiToUnicode(mode->GetDescription()) : QString());
}

// ---- Buttons ----------------------------------------------------------------------

void TFormKVRConnections::UpdateInputButtons(PinList list)
{
    // Works out the six states once and applies them to the list's own buttons and to the shared
    // menu.
    std::vector<IInputPin*> pins;
    for (QTreeWidgetItem* row : SelectedRows(list)) {
        if (IInputPin* pin = InputPinOf(row))
            pins.push_back(pin);
    }
    const bool one = pins.size() == 1;
    // Null unless exactly one pin is selected, so each state that uses it must test one first and
    // rely on && stopping there.
    const IInputPin* first = one ? pins.front() : nullptr;
    const bool anyChannel = std::any_of(pins.begin(), pins.end(), [](const IInputPin* pin) { return HasChannel(pin); });
    // The order here, in controls and in m_inputActions must be the same. Clearing needs at least
    // one pin with a channel, loading is decided for the whole selection, and the rest need a
    // single pin. Two selected pins of which one has a channel leave Clear enabled and Channel
    // disabled.
    const bool states[] = {
        one,
        anyChannel,
        CanLoadCalibrationFile(pins),
        one && HasChannel(first) && IsEditable(first),
        one && HasChannel(first) && IsSpeedPin(first),
        one && HasChannel(first),
    };
    const InputButtons& buttons = m_inputButtons[list];
    QPushButton* const controls[] = {buttons.Channel,   buttons.Clear,       buttons.LoadCal,
                                     buttons.CalChange, buttons.SpeedLevels, buttons.Settings};
    for (std::size_t i = 0; i < std::size(states); ++i) {
        controls[i]->setEnabled(states[i]);
        m_inputActions[i]->setEnabled(states[i]);
    }
}

void TFormKVRConnections::UpdateOutputButtons()
{
    const std::vector<QTreeWidgetItem*> rows = SelectedRows(OutputList);
    const bool anyMode = std::any_of(rows.begin(), rows.end(), [](const QTreeWidgetItem* row) {
        const IOutputPin* pin = OutputPinOf(row);
        return pin != nullptr && pin->GetAuxiliaryMode() != nullptr;
    });
    BttnChangeMode->setEnabled(rows.size() == 1);
    m_changeModeAction->setEnabled(rows.size() == 1);
    BttnClearMode->setEnabled(anyMode);
    m_clearModeAction->setEnabled(anyMode);
}

void TFormKVRConnections::UpdateAllButtons()
{
    UpdateInputButtons(InputList);
    UpdateOutputButtons();
    UpdateInputButtons(InternalList);
}

// ---- Sorting ----------------------------------------------------------------------

void TFormKVRConnections::SetHeaderImages(PinList list)
{
    QTreeWidget* view = m_pinLists[list];
    QTreeWidgetItem* header = view->headerItem();
    for (int column = 0; column < view->columnCount(); ++column) {
        // Just the sort column gets an arrow; setting the others to no image removes the arrow
        // from the previous one.
        const int image = column != m_sortColumns[list]   ? kNoImage
                          : m_sortDescending[list] ? kImageDescending
                                                   : kImageAscending;
        header->setData(column, kImageRole, image);
        header->setIcon(column, ImageIcon(view, image));
    }
}

void TFormKVRConnections::ListViewPinsColumnClick(PinList list, int column)
{
    // A click on the current sort column turns the direction round, while another column starts
    // ascending. Clicking 2, 2 and then 4 on a list sorted by column 0 gives 2 ascending, 2
    // descending, 4 ascending.
    if (column == m_sortColumns[list]) {
        m_sortDescending[list] = !m_sortDescending[list];
    } else {
        m_sortColumns[list] = column;
        m_sortDescending[list] = false;
    }
    SetHeaderImages(list);
    SortList(list);
}

int TFormKVRConnections::CompareRows(PinList list, const QTreeWidgetItem* a, const QTreeWidgetItem* b) const
{
    const int column = m_sortColumns[list];
    if (column == 0) {
        // Two devices can show the same text, so their position in the device tree decides next
        // and keeps the pins of one device together. A pin without a device counts as position 0.
        const int byText = CompareTexts(a->text(0), b->text(0));
        if (byText != 0)
            return byText;
        const IQuarnDevice* deviceA = PinOf(a) ? PinOf(a)->GetDevice() : nullptr;
        const IQuarnDevice* deviceB = PinOf(b) ? PinOf(b)->GetDevice() : nullptr;
        const int positionA = deviceA ? deviceA->GetTreePosition() : 0;
        const int positionB = deviceB ? deviceB->GetTreePosition() : 0;
        return positionA < positionB ? -1 : positionA > positionB ? 1 : 0;
    }
    // These columns are compared by their shown text, so a pin number sorts as text too: "10"
    // comes before "9".
    if (list == OutputList || (column >= 1 && column <= 4))
        return CompareTexts(a->text(column), b->text(column));
    if (column == 6) {
        const IInputPin* pinA = InputPinOf(a);
        const IInputPin* pinB = InputPinOf(b);
        // The untitled column has no text, so the filter image is turned into 1 or 0. Ascending
        // order therefore puts the rows without it first.
        const int iconA = pinA && ShowsFilterIcon(pinA) ? 1 : 0;
        const int iconB = pinB && ShowsFilterIcon(pinB) ? 1 : 0;
        return iconA - iconB;
    }
    // Rows compare as equal for a column not handled above, such as Default at 5 in the input
    // list. The stable sort then leaves them in their present order.
    return 0;
}

void TFormKVRConnections::SortList(PinList list)
{
    QTreeWidget* view = m_pinLists[list];
    const QSignalBlocker blocker(view);
    std::vector<QTreeWidgetItem*> rows;
    // Taking a row out of the tree drops its selection, so the selected rows are noted here and
    // marked again at the end. The signal block keeps these steps from updating the buttons.
    std::set<QTreeWidgetItem*> selected;
    while (view->topLevelItemCount() > 0) {
        QTreeWidgetItem* row = view->topLevelItem(0);
        if (row->isSelected())
            selected.insert(row);
        // takeTopLevelItem hands the item over without deleting it. Until addTopLevelItem gives it
        // back, the rows vector holds the pointer, so an early return between the two loops would
        // lose the rows.
        rows.push_back(view->takeTopLevelItem(0));
    }
    const bool descending = m_sortDescending[list];
    // Equal rows keep their order either way.
    std::stable_sort(rows.begin(), rows.end(), [this, list, descending](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int order = CompareRows(list, a, b);
        // Descending order tests for a greater result instead of negating the ascending test,
        // which would report equal rows as ordered and break the strict ordering that stable_sort
        // requires.
        return descending ? order > 0 : order < 0;
    });
    for (QTreeWidgetItem* row : rows)
        view->addTopLevelItem(row);
    for (QTreeWidgetItem* row : selected)
        row->setSelected(true);
}

// ---- Input pin commands -----------------------------------------------------------

void TFormKVRConnections::SelectChannel(PinList list)
{
    const std::vector<QTreeWidgetItem*> rows = SelectedRows(list);
    IInputPin* pin = rows.size() == 1 ? InputPinOf(rows.front()) : nullptr;
    if (pin == nullptr)
        return;
    const std::int16_t current = pin->GetChannelId();
    // The user is asked about the present channel before the picker opens, so refusing changes
    // nothing.
    if (!ConfirmReassignChannel(this, current, m_config))
        return;
    IdentSet used;
    if (CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr)
        helper->GetUsedChannelIds(used);
    TFormChannelSelect picker(this, m_config, true, used, false, current);
    if (ExecDialog(picker) == QDialog::Accepted) {
        const std::int16_t chosen = picker.GetSelectedChannel();
        // The old id is taken out of the configuration while current still names it, and the new
        // one is added after the pin has it. Both steps are skipped when there is no
        // configuration.
        if (m_config)
            m_config->RemoveIdent(current);
        pin->SetChannelId(chosen);
        if (m_config)
            m_config->AddIdent(chosen);
        // The channel is looked up again because the test depends on the newly assigned one. The
        // method is set before the default calibration is created, so the factory sees the pin in
        // its final setup.
        if (IsFixedLambda(pin, LookUp(pin))) {
            pin->SetMethod(kLambdaMethod);
            CCalibrationFactory::Instance()->CreateDefaultForPin(pin);
        }
        UpdateInputRow(rows.front());
    }
    // Checked even when the picker was cancelled, since channels can be edited inside it and other
    // rows may show them. FillList deletes the row items, so it must come after the last use of
    // rows.
    if (picker.ChannelsEdited)
        FillList(list);
    UpdateInputButtons(list);
}

void TFormKVRConnections::ClearChannels(PinList list)
{
    // A set, so two selected pins on channel 12 put that id to the user once. The loop further
    // down still calls RemoveIdent once for each of the two pins.
    IdentSet channels;
    const std::vector<QTreeWidgetItem*> rows = SelectedRows(list);
    for (QTreeWidgetItem* row : rows) {
        if (IInputPin* pin = InputPinOf(row); pin != nullptr && HasChannel(pin))
            channels.insert(pin->GetChannelId());
    }
    if (channels.empty() || !ClearSelectedChannels(this, channels, m_config, true))
        return;
    for (QTreeWidgetItem* row : rows) {
        IInputPin* pin = InputPinOf(row);
        if (pin == nullptr || !HasChannel(pin))
            continue;
        // The id is read from the pin here, before Reset discards the pin's settings.
        if (m_config)
            m_config->RemoveIdent(pin->GetChannelId());
        pin->Reset();
        UpdateInputRow(row);
    }
    UpdateInputButtons(list);
}

void TFormKVRConnections::LoadCalibration(PinList list)
{
    const std::vector<QTreeWidgetItem*> rows = SelectedRows(list);
    // One pin goes to the loader for a single file, and several go together to
    // ApplyCalibrationFile, so one call covers the group. The rows are refreshed either way,
    // without a test of the result.
    if (rows.size() == 1) {
        if (IInputPin* pin = InputPinOf(rows.front())) {
            LoadCalibrationFile(pin, this);
            UpdateInputRow(rows.front());
        }
    } else if (rows.size() > 1) {
        std::vector<IInputPin*> pins;
        for (QTreeWidgetItem* row : rows) {
            if (IInputPin* pin = InputPinOf(row))
                pins.push_back(pin);
        }
        ApplyCalibrationFile(pins, this);
        for (QTreeWidgetItem* row : SelectedRows(list))
            UpdateInputRow(row);
    }
    UpdateInputButtons(list);
}

void TFormKVRConnections::ChangeCalibration(PinList list)
{
    const std::vector<QTreeWidgetItem*> rows = SelectedRows(list);
    IInputPin* pin = rows.size() == 1 ? InputPinOf(rows.front()) : nullptr;
    if (pin == nullptr)
        return;
    // The editor works on a copy and the pin takes it over only when Edit reports success. A
    // default calibration made for an uncalibrated pin is put on the copy as well, so cancelling
    // leaves the pin uncalibrated.
    IDevicePin* copy = pin->Clone(pin->GetDevice());
    if (IInputPin* clone = InterfaceOf<IInputPin>(copy)) {
        if (!IsPinCalibrated(clone))
            CCalibrationFactory::Instance()->CreateDefaultForPin(clone);
        if (ICalibration* calibration = clone->GetCalibration(); calibration != nullptr && calibration->Edit(this))
            pin->Assign(clone);
        UpdateInputRow(rows.front());
        UpdateInputButtons(list);
    }
    // The copy belongs to this method and is released on both outcomes, after Assign has taken
    // what it needs.
    copy->Destroy();
}

void TFormKVRConnections::SpeedLevels(PinList list)
{
    const std::vector<QTreeWidgetItem*> rows = SelectedRows(list);
    IInputPin* pin = rows.size() == 1 ? InputPinOf(rows.front()) : nullptr;
    // A pin without an editable speed calibration is ignored silently. The message further down is
    // for a speed pin that still lacks a channel or a valid calibration.
    if (pin == nullptr || SpeedCalibrationOf(pin) == nullptr || !pin->GetCalibration()->IsEditable())
        return;
    if (LookUp(pin).Found && IsPinCalibrated(pin)) {
        TFormKVRCalibSpeedLevels levels(this, pin);
        ExecDialog(levels);
        // The dialog gets the pin itself and its result is not tested, so the row is refreshed
        // however it was closed.
        UpdateInputRow(rows.front());
        return;
    }
    ShowMessageBox(QStringLiteral("You must configure a channel and calibration for this pin before configuring "
                                  "Hall/Magnetic settings for the sensor."),
                   QStringLiteral("Speed Sensor Calibration"), MB_OK | MB_ICONINFORMATION);
}

void TFormKVRConnections::PinSettings(PinList list)
{
    const std::vector<QTreeWidgetItem*> rows = SelectedRows(list);
    IInputPin* pin = rows.size() == 1 ? InputPinOf(rows.front()) : nullptr;
    if (pin == nullptr)
        return;
    TFormKVRPinSettings settings(this, pin);
    if (ExecDialog(settings) == QDialog::Accepted)
        UpdateInputRow(rows.front());
}

// Chooses the next useful step for the pin. Without a known channel it opens the channel picker;
// otherwise it opens the calibration editor, unless the calibration is fixed or not editable. With
// several rows selected the topmost decides, and the command then called does nothing because it
// needs exactly one row.
void TFormKVRConnections::ListViewInputPinsDblClick(PinList list)
{
    const std::vector<QTreeWidgetItem*> rows = SelectedRows(list);
    if (rows.empty())
        return;
    IInputPin* pin = InputPinOf(rows.front());
    if (pin == nullptr)
        return;
    const ChannelFacts facts = LookUp(pin);
    if (pin->GetChannelId() < 1 || !facts.Found) {
        SelectChannel(list);
        return;
    }
    if (!IsFixedLambda(pin, facts) && IsEditable(pin))
        ChangeCalibration(list);
}

// ---- Output pin commands ----------------------------------------------------------

void TFormKVRConnections::ChangeOutputMode()
{
    const std::vector<QTreeWidgetItem*> rows = SelectedRows(OutputList);
    IOutputPin* pin = rows.size() == 1 ? OutputPinOf(rows.front()) : nullptr;
    if (pin == nullptr)
        return;
    // The settings window edits a copy, and the pin is assigned from it when the window returns
    // true, so cancelling leaves the pin as it was. The copy is destroyed in both cases.
    IDevicePin* copy = pin->Clone(pin->GetDevice());
    if (IOutputPin* clone = InterfaceOf<IOutputPin>(copy); clone && ShowAuxOutputSettingsWindow(clone, this, m_config)) {
        pin->Assign(clone);
        UpdateOutputRow(rows.front());
        UpdateOutputButtons();
    }
    copy->Destroy();
}

void TFormKVRConnections::ClearOutputModes()
{
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit keeps the settings. An answer
    // other than Yes leaves the pins alone.
    if (ShowMessageBox(QStringLiteral("Are you sure you wish to remove all settings for these output pins ?"),
                       windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        != IDYES)
        return;
    for (QTreeWidgetItem* row : SelectedRows(OutputList)) {
        IOutputPin* pin = OutputPinOf(row);
        // Selected outputs without a mode are passed over, which fits the Clear button being
        // enabled as soon as one selected pin has a mode.
        if (pin == nullptr || pin->GetAuxiliaryMode() == nullptr)
            continue;
        pin->Reset();
        UpdateOutputRow(row);
    }
    UpdateOutputButtons();
}
