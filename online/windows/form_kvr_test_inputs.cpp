/*
 * Shows live input values beside a device tree and polls the logger on a timer. Start reads the
 * configuration, BuildTree makes a pin object for each input, RebuildShownList picks the rows for
 * the selected node, and then the timer starts. A poll writes into m_raw, which the pin objects
 * point to, so a repaint is enough to show new readings. The table model keeps no rows of its own:
 * it reads m_shown and the sort state by reference. m_lists owns the pins and m_shown only borrows
 * them.
 */
#include "online/windows/form_kvr_test_inputs.h"

#include "app/help/html_help.h"
#include "comms/memory_areas.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "foundation/form_placement.h"
#include "foundation/registry_keys.h"
#include "online/windows/online_config_reader.h"
#include "online/windows/test_inputs_pin.h"
#include "platform/exception.h"
#include "platform/registry.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kRegistryKey = QStringLiteral("Test Inputs Form");
const QString kSplitterValue = QStringLiteral("SplitterPosition");
const QString kColumnWidthValue = QStringLiteral("ColumnWidth");
// Holds a node's index into m_lists. A node without input pins has no value under this role, which
// AppendPins tells apart from index 0.
constexpr int kListRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kChannelColumn = 3;

struct Column {
    const char* Caption;
    int Width;
};
constexpr Column kColumns[] = {
    {"Device", 96}, {"Pin No.", 83}, {"Description", 80}, {"Channel Name", 120}, {"Value", 100},
};
constexpr int kColumnCount = 5;

} // namespace

// The owner-data list: rows formatted only when the view asks for them.
class TestInputsModel : public QAbstractTableModel {
public:
    // The three references are to members of the form, so the model sees a change at once but
    // cannot notice it. Whoever changes m_shown or the sort state must call Reset or Repaint
    // afterwards.
    TestInputsModel(const std::vector<ITestInputsPin*>& shown, const int& sortColumn, const bool& descending,
                    QObject* parent)
        : QAbstractTableModel(parent), m_shown(shown), m_sortColumn(sortColumn), m_descending(descending)
    {
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kColumnCount; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row is checked against the current size of m_shown, because the view may still hold
        // an index from before the list got shorter.
        if (role != Qt::DisplayRole || index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_shown.size())
            return {};
        const ITestInputsPin* pin = m_shown[static_cast<std::size_t>(index.row())];
        switch (index.column()) {
        case 0:
            return QString::fromStdString(pin->GetDeviceText());
        case 1:
            return QString::fromStdString(pin->GetPinNumberText());
        case 2:
            return QString::fromStdString(pin->GetDescription());
        case 3:
            return QString::fromStdString(pin->GetChannelText());
        case 4:
            return QString::fromStdString(pin->GetValueText());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromLatin1(kColumns[section].Caption);
        // The arrow is drawn as the header's icon, so it moves to another column only when
        // headerDataChanged makes the header ask again.
        if (role == Qt::DecorationRole && section == m_sortColumn) {
            QStyle* style = QApplication::style();
            return style->standardIcon(m_descending ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp);
        }
        return {};
    }

    // For a change in which rows exist. The view drops its selection and counts the rows anew.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    // For new values or a new order of the same rows. The number of rows must not have changed
    // since the last Reset; the header is refreshed too, for the sort arrow.
    void Repaint()
    {
        // An empty list has no last row: rowCount - 1 would be -1 and give an invalid index.
        if (!m_shown.empty())
            emit dataChanged(index(0, 0), index(rowCount({}) - 1, kColumnCount - 1), {Qt::DisplayRole});
        emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    }

private:
    const std::vector<ITestInputsPin*>& m_shown;
    const int& m_sortColumn;
    const bool& m_descending;
};

// The base class gets Start as a callback, so the constructor only builds the controls and reads
// nothing from the device. m_raw gets its full size of 8 * 57 = 456 zeros here, so pins have a
// buffer to read from before the first poll.
TFormKVRTestInputs::TFormKVRTestInputs(QWidget* owner)
    : TStartOnShowDialog(owner, [this] { Start(); }), m_session(LiveDevice {}, "Test Inputs"), m_raw(RawReadingCount, 0)
{
    setObjectName("FormKVRTestInputs");
    setWindowTitle(QStringLiteral("Test Inputs"));
    setMinimumSize(400, 300);
    m_reader = LoggerConfigReader();

    m_panelSplit = new QWidget(this);
    m_panelSplit->setObjectName("PanelSplit");
    // The panel's resize events go through eventFilter, which applies the splitter limits again
    // for the new width.
    m_panelSplit->installEventFilter(this);
    Splitter = new QSplitter(Qt::Horizontal, m_panelSplit);
    Splitter->setObjectName("Splitter");
    Splitter->setOpaqueResize(true);
    Splitter->setChildrenCollapsible(false);
    auto* splitLayout = new QHBoxLayout(m_panelSplit);
    splitLayout->setContentsMargins(0, 0, 0, 0);
    splitLayout->addWidget(Splitter);

    m_panelLeft = new QWidget(Splitter);
    m_panelLeft->setObjectName("PanelLeft");
    auto* left = new QVBoxLayout(m_panelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    auto* devicesLabel = new QLabel(QStringLiteral("&Devices :"), m_panelLeft);
    TreeView1 = new QTreeWidget(m_panelLeft);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setAccessibleName(QStringLiteral("Devices"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    devicesLabel->setBuddy(TreeView1);
    left->addWidget(devicesLabel);
    left->addWidget(TreeView1, 1);

    auto* right = new QWidget(Splitter);
    right->setObjectName("PanelRight");
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* pinsLabel = new QLabel(QStringLiteral("&Pins :"), right);
    ListViewValues = new QTableView(right);
    ListViewValues->setObjectName("ListViewValues");
    ListViewValues->setAccessibleName(QStringLiteral("Pins"));
    m_model = new TestInputsModel(m_shown, m_sortColumn, m_descending, ListViewValues);
    ListViewValues->setModel(m_model);
    ListViewValues->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewValues->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewValues->setShowGrid(false);
    ListViewValues->setWordWrap(false);
    ListViewValues->verticalHeader()->hide();
    ListViewValues->verticalHeader()->setDefaultSectionSize(ListViewValues->fontMetrics().height() + 6);
    ListViewValues->horizontalHeader()->setSectionsClickable(true);
    ListViewValues->horizontalHeader()->setHighlightSections(false);
    ListViewValues->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < kColumnCount; ++i)
        ListViewValues->setColumnWidth(i, kColumns[i].Width);
    pinsLabel->setBuddy(ListViewValues);
    rightLayout->addWidget(pinsLabel);
    rightLayout->addWidget(ListViewValues, 1);
    Splitter->setStretchFactor(1, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName("PanelButtons");
    ButtonClose = new QPushButton(QStringLiteral("&Close"), panel);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setDefault(true);
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), panel);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panelSplit, 1);
    layout->addWidget(panel);
    resize(640, 420);
    Splitter->setSizes({kDefaultSplitterPosition, 640 - kDefaultSplitterPosition});

    TimerGrabValues = new QTimer(this);
    TimerGrabValues->setObjectName("TimerGrabValues");
    TimerGrabValues->setInterval(kPollMs);
    connect(TimerGrabValues, &QTimer::timeout, this, &TFormKVRTestInputs::TimerGrabValuesTimer);
    // Connected before the tree is filled, so the setCurrentItem call in BuildTree already fills
    // the list through this handler.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { RebuildShownList(); });
    connect(ListViewValues->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFormKVRTestInputs::ListViewValuesColumnClick);
    // A drag beyond the limits is put back here: with a panel 640 wide, a drag to 600 ends at 540.
    connect(Splitter, &QSplitter::splitterMoved, this, [this](int position) { SetLeftPanelWidth(position); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpCommand(HELP_FINDER, 0); });
}

// The timer stops first so that no poll runs during the teardown, and the borrowed pointers go
// before their owners. A pin is put into one list only, when AddDevice creates it, so it is
// released once. This happens in the body, while m_raw, which the pins point to, still exists.
TFormKVRTestInputs::~TFormKVRTestInputs()
{
    TimerGrabValues->stop();
    m_shown.clear();
    for (std::vector<ITestInputsPin*>& list : m_lists) {
        for (ITestInputsPin* pin : list)
            pin->Release();
    }
}

void TFormKVRTestInputs::PlaceOnFirstShow()
{
    RestoreLayout();
}

// Passes the event on after adjusting the width, so the panel's own layout still handles the
// resize.
bool TFormKVRTestInputs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panelSplit && event->type() == QEvent::Resize)
        SetLeftPanelWidth(LeftPanelWidth());
    return QDialog::eventFilter(watched, event);
}

// The result is ignored: the layout is saved whether the window was accepted or rejected. The
// timer stops before that, so no further poll is started for a closing window.
void TFormKVRTestInputs::FormClose(bool)
{
    TimerGrabValues->stop();
    SaveLayout();
}

void TFormKVRTestInputs::Start()
{
    // Without a configuration there are no devices to list, so the window closes itself and the
    // timer is never started.
    if (!ReadOnlineConfig(m_reader, m_config)) {
        reject();
        return;
    }
    BuildTree();
    RebuildShownList();
    // The window may already be closed at this point, and a timer started now would poll for a
    // window that FormClose has finished with.
    if (!Closed())
        TimerGrabValues->start();
}

// Ends with the root selected, so the list first shows the pins of the whole tree. A configuration
// without a root device leaves the tree empty and nothing selected.
void TFormKVRTestInputs::BuildTree()
{
    TreeView1->setUpdatesEnabled(false);
    TreeView1->clear();
    IQuarnDevice* root = m_config->GetRootDevice();
    if (root)
        AddDevice(root, nullptr);
    TreeView1->setUpdatesEnabled(true);
    if (QTreeWidgetItem* top = TreeView1->topLevelItem(0)) {
        TreeView1->scrollToItem(top);
        top->setExpanded(true);
        TreeView1->setCurrentItem(top);
    }
}

// Adds the node for one device, then calls itself for its slaves, so the tree follows the nesting
// of the devices. The root, which has no parent node, is labelled with its hardware name and the
// others with their display text.
void TFormKVRTestInputs::AddDevice(IQuarnDevice* device, QTreeWidgetItem* parent)
{
    int image = IsDisplayCapableType(device->GetHardwareType()) ? ImageDisplay : ImageDevice;
    // Tested after the display check and so overrides it: type 6 gets the logger image whatever
    // IsDisplayCapableType answers.
    if (device->GetHardwareType() == 6)
        image = ImageLogger;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    item->setText(0, QString::fromStdString(parent ? device->GetDisplayText() : device->GetHardwareName()));
    item->setData(0, kImageRole, image);
    QStyle* style = QApplication::style();
    // The order must follow the Image enum, whose values index this array: ImageLogger is 0,
    // ImageDevice 1 and ImageDisplay 2.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_ComputerIcon, QStyle::SP_DriveHDIcon,
                                            QStyle::SP_DesktopIcon};
    item->setIcon(0, style->standardIcon(icons[image]));

    auto* pins = InterfaceOf<IPinsManager>(device);
    if (pins && pins->HasInputPins()) {
        std::vector<IInputPin*> inputs;
        pins->GetInputPins(inputs);
        std::vector<ITestInputsPin*> list;
        for (IInputPin* input : inputs) {
            if (input)
                list.push_back(new CTestInputsGexnetPin(input, &m_raw));
        }
        // Taken before the push_back, so the current size is the index the new list is about to
        // get: 0 for the first device with input pins, 1 for the second.
        item->setData(0, kListRole, static_cast<int>(m_lists.size()));
        m_lists.push_back(std::move(list));
    }
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(device);
    if (slaves && slaves->HasSlaves()) {
        for (IQuarnDevice* slave : slaves->GetSlaves()) {
            if (slave)
                AddDevice(slave, item);
        }
    }
}

// Collects the pins of the node and of everything below it, so selecting a device also shows its
// slaves. The pointers are copied but stay owned by m_lists.
void TFormKVRTestInputs::AppendPins(QTreeWidgetItem* item)
{
    const QVariant list = item->data(0, kListRole);
    if (list.isValid()) {
        for (ITestInputsPin* pin : m_lists[static_cast<std::size_t>(list.toInt())])
            m_shown.push_back(pin);
    }
    for (int i = 0; i < item->childCount(); ++i)
        AppendPins(item->child(i));
}

// Runs whenever another node becomes current. The rows are filtered before sorting, and the model
// is reset last, once m_shown has its final content. With no current node the list ends up empty.
void TFormKVRTestInputs::RebuildShownList()
{
    m_shown.clear();
    if (QTreeWidgetItem* item = TreeView1->currentItem())
        AppendPins(item);
    // Pins left out here stay in m_lists. The test is made when the list is rebuilt and not at
    // each poll, so the number of rows stays the same between rebuilds.
    std::erase_if(m_shown, [](const ITestInputsPin* pin) { return pin->GetDescription().empty() || !pin->IsShown(); });
    Sort();
    m_model->Reset();
}

void TFormKVRTestInputs::Sort()
{
    const int column = m_sortColumn;
    const bool descending = m_descending;
    std::sort(m_shown.begin(), m_shown.end(), [column, descending](const ITestInputsPin* a, const ITestInputsPin* b) {
        // Descending order swaps the arguments instead of negating the result. A negated test
        // would answer true for two equal pins both ways round, which std::sort does not allow.
        return descending ? TestInputsPinLess(*b, *a, column) : TestInputsPinLess(*a, *b, column);
    });
}

// A click on the sorted column turns the order round, and a click on another starts it ascending.
// From the initial column 0 ascending, clicking 0 gives descending, clicking 4 then gives
// ascending by value, and clicking 3 changes nothing.
void TFormKVRTestInputs::ListViewValuesColumnClick(int column)
{
    if (column == kChannelColumn)
        return;
    if (column == m_sortColumn) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = false;
    }
    Sort();
    m_model->Repaint();
}

// Repaints without sorting, so a list ordered by value keeps its rows in place while the readings
// change, until the next click or selection.
void TFormKVRTestInputs::TimerGrabValuesTimer()
{
    // Stopped for the length of the read so that a slow transfer cannot overlap with the next
    // tick. The 200 ms count from the end of one poll, which makes five readings a second the
    // upper limit.
    TimerGrabValues->stop();
    const bool read = GrabValues();
    m_model->Repaint();
    if (!read) {
        // The window can have been closed while the read was going on; it must not be rejected a
        // second time.
        if (!Closed())
            reject();
        return;
    }
    TimerGrabValues->start();
}

// Reads from offset 0 of the live inputs straight into m_raw, inside the retry handling of the
// device access. The result is taken from the access state after the retries, and false makes the
// timer handler close the window.
bool TFormKVRTestInputs::GrabValues()
{
    m_access.Retry([this] { m_session.TransferOnWorker([this] { m_access.Read32(MemoryArea::LiveInputs, 0, m_raw); }); });
    return m_access.IsDeviceChecked();
}

int TFormKVRTestInputs::LeftPanelWidth() const
{
    const QList<int> sizes = Splitter->sizes();
    return sizes.isEmpty() ? 0 : sizes.front();
}

// Keeps both panes at least 100 wide where there is room. In a panel of 640, a width of 600
// becomes 540 and 30 becomes 100; in a panel of 150, 157 is first cut to 50 and then raised to
// 100.
int TFormKVRTestInputs::SplitterRule(int width) const
{
    // The lower bound wins when the panel is too narrow for both.
    width = std::min(width, m_panelSplit->width() - kSplitterMinSize);
    return std::max(width, kSplitterMinSize);
}

void TFormKVRTestInputs::SetLeftPanelWidth(int width)
{
    const int applied = SplitterRule(width);
    // The right pane gets what the handle and the left pane leave over, and 0 when the panel is
    // narrower than those two together.
    const int rest = std::max(0, m_panelSplit->width() - Splitter->handleWidth() - applied);
    if (LeftPanelWidth() != applied)
        Splitter->setSizes({applied, rest});
}

void TFormKVRTestInputs::RestoreLayout()
{
    int position = kDefaultSplitterPosition;
    bool opened = false;
    TRegistry reg;
    try {
        OpenAppUserKey(reg);
        opened = reg.OpenKey(kRegistryKey, false);
    } catch (const Exception&) {
        opened = false;
    }
    // Called even when the key could not be opened; the null registry then stands for having no
    // stored placement.
    PlaceFormWindow(width(), height(), opened ? &reg : nullptr, this);
    if (opened) {
        try {
            // The first value missing ends the reading; the rest keep their design values.
            if (reg.ValueExists(kSplitterValue)) {
                position = reg.ReadInteger(kSplitterValue);
                for (int i = 0; i < kColumnCount; ++i) {
                    // The value name contains the caption, as in "ColumnWidthPin No.", so changing
                    // a caption in kColumns loses the width stored for that column.
                    const QString name = kColumnWidthValue + QString::fromLatin1(kColumns[i].Caption);
                    if (!reg.ValueExists(name))
                        break;
                    ListViewValues->setColumnWidth(i, reg.ReadInteger(name));
                }
            }
        } catch (const Exception&) {
            // A layout that cannot be read keeps the design one.
        }
    }
    // The layout must be carried out first: SetLeftPanelWidth measures m_panelSplit, which would
    // otherwise still have its width from before the window was placed.
    layout()->activate();
    SetLeftPanelWidth(position);
}

// Uses the same key and value names as RestoreLayout and must change together with it. A registry
// failure ends the saving but does not stop the window from closing.
void TFormKVRTestInputs::SaveLayout()
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (!reg.OpenKey(kRegistryKey, true))
            return;
        SaveWindowPlacement(reg, this);
        reg.WriteInteger(kSplitterValue, LeftPanelWidth());
        for (int i = 0; i < kColumnCount; ++i)
            reg.WriteInteger(kColumnWidthValue + QString::fromLatin1(kColumns[i].Caption),
                             ListViewValues->columnWidth(i));
    } catch (const Exception&) {
        // The layout is simply not kept.
    }
}
