#include "connections/form_connections.h"

#include "config/document/device_config_helper.h"
#include "connections/build_output.h"
#include "connections/device_tree_image.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "device/hardware_types.h"
#include "device/quarn_device.h"
#include "device/validator.h"
#include "foundation/feedback_collector.h"
#include "foundation/form_placement.h"
#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "platform/registry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kRegistryKey = QStringLiteral("Connections Form");
const QString kSplitterValue = QStringLiteral("SplitterPosition");
const QString kColumnWidthValue = QStringLiteral("ColumnWidth");

} // namespace

TFormKVRConnections::TFormKVRConnections(QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner, kHelpContext), m_config(config), m_savedDisplayMode(DisplayModuleMode)
{
    if (m_config && m_config->GetRootDevice())
        m_workingCopy = m_config->GetRootDevice()->Clone(nullptr);
    BuildControls();
    if (m_config)
        m_config->BeginIdentChanges();
    RebuildTree();
    UpdateDeviceMenus();
    for (PinList list : {InputList, OutputList, InternalList}) {
        RebuildFilters(list);
        SetHeaderImages(list);
    }
    FillAllLists();
    UpdateAllButtons();
    ReadColumnWidths();
}

TFormKVRConnections::~TFormKVRConnections()
{
    // The tree and the lists report their selection while they are taken
    // down; nobody listens then.
    TreeView1->disconnect(this);
    for (QTreeWidget* list : m_pinLists)
        list->disconnect(this);
    if (m_workingCopy)
        m_workingCopy->Destroy();
}

void TFormKVRConnections::BuildControls()
{
    setObjectName(QStringLiteral("FormKVRConnections"));
    setWindowTitle(QStringLiteral("Connections"));
    setMinimumSize(582, 400);
    resize(654, 540);

    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    Image1 = new QLabel(PanelButtons);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(17, 17));
    Image1->setGeometry(8, 15, 17, 17);
    auto* filterText = new QLabel(QStringLiteral("= Use anti-aliasing filter on the device"), PanelButtons);
    filterText->move(30, 16);
    filterText->adjustSize();
    ButtonOK = new QPushButton(QStringLiteral("OK"), PanelButtons);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), PanelButtons);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new QPushButton(QStringLiteral("Help"), PanelButtons);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    PanelSplit = new QWidget(this);
    PanelSplit->setObjectName(QStringLiteral("PanelSplit"));
    Splitter = new QSplitter(Qt::Horizontal, PanelSplit);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setOpaqueResize(true);
    Splitter->setChildrenCollapsible(false);
    auto* splitLayout = new QHBoxLayout(PanelSplit);
    splitLayout->setContentsMargins(0, 0, 0, 0);
    splitLayout->addWidget(Splitter);

    PanelConnections = new QWidget(Splitter);
    PanelConnections->setObjectName(QStringLiteral("PanelConnections"));
    PanelConnections->setMinimumWidth(1);
    auto* devicesLabel = new QLabel(QStringLiteral("De&vices :"), PanelConnections);
    TreeView1 = new QTreeWidget(PanelConnections);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setAccessibleName(QStringLiteral("Devices"));
    TreeView1->setHeaderHidden(true);
    // A device name longer than the panel is scrolled to, never cut.
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    TreeView1->setMinimumWidth(1);
    devicesLabel->setBuddy(TreeView1);
    TreeView1->viewport()->installEventFilter(this);
    ButtonEdit = new QToolButton(PanelConnections);
    ButtonEdit->setObjectName(QStringLiteral("ButtonEdit"));
    ButtonEdit->setText(QStringLiteral("&Edit..."));
    auto* deviceLayout = new QVBoxLayout(PanelConnections);
    deviceLayout->setContentsMargins(0, 0, 0, 0);
    deviceLayout->addWidget(devicesLabel);
    deviceLayout->addWidget(TreeView1, 1);
    deviceLayout->addWidget(ButtonEdit, 0, Qt::AlignLeft);

    PageControl1 = new QTabWidget(Splitter);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setMinimumWidth(1);
    PageControl1->addTab(BuildPinPage(InputList), QStringLiteral("Input Pins"));
    PageControl1->addTab(BuildPinPage(OutputList), QStringLiteral("Output Pins"));
    PageControl1->addTab(BuildPinPage(InternalList), QStringLiteral("Internal Pins"));
    Splitter->setStretchFactor(1, 1);
    connect(Splitter, &QSplitter::splitterMoved, this, [this](int position) { SetDevicePanelWidth(position); });

    PopupMenuConnections = new QMenu(this);
    PopupMenuConnections->setObjectName(QStringLiteral("PopupMenuConnections"));
    m_addAction = PopupMenuConnections->addAction(QStringLiteral("&Add..."), this, [this] { AddPeripheral(); });
    PopupMenuConnections->addSeparator();
    m_propertiesAction =
        PopupMenuConnections->addAction(QStringLiteral("&Properties..."), this, [this] { EditProperties(); });

    PopupMenuSlaveConnections = new QMenu(this);
    PopupMenuSlaveConnections->setObjectName(QStringLiteral("PopupMenuSlaveConnections"));
    m_slaveAddAction = PopupMenuSlaveConnections->addAction(QStringLiteral("&Add..."), this, [this] { AddPeripheral(); });
    m_removeAction = PopupMenuSlaveConnections->addAction(QStringLiteral("&Remove"), this, [this] { RemovePeripheral(); });
    PopupMenuSlaveConnections->addSeparator();
    PopupMenuSlaveConnections->addAction(QStringLiteral("&Load Setup Template..."), this,
                                         [this] { LoadSetupTemplate(); });
    PopupMenuSlaveConnections->addAction(QStringLiteral("&Save Setup Template..."), this,
                                         [this] { SaveSetupTemplate(); });
    PopupMenuSlaveConnections->addSeparator();
    PopupMenuSlaveConnections->addAction(QStringLiteral("&Properties"), this, [this] { EditProperties(); });

    connect(ButtonEdit, &QToolButton::clicked, this,
            [this] { ShowDeviceMenu(ButtonEdit->mapToGlobal(ButtonEdit->rect().bottomLeft()), true); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { EditProperties(); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this] {
        if (isVisible())
            FitDevicePanel();
    });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] {
        UpdateDeviceMenus();
        FillAllLists();
        // Another device's pins are shown from the first, not from where the
        // last device's list was left.
        for (QTreeWidget* view : m_pinLists)
            view->scrollToTop();
        UpdateAllButtons();
    });
}

int TFormKVRConnections::SplitWidth() const
{
    return PanelSplit->width();
}

int TFormKVRConnections::SplitterWidth() const
{
    return Splitter->handleWidth();
}

int TFormKVRConnections::DevicePanelWidth() const
{
    const QList<int> sizes = Splitter->sizes();
    return sizes.isEmpty() ? 0 : sizes.front();
}

int TFormKVRConnections::SplitterRule(int width) const
{
    if (width < kMinDevicePanelWidth)
        width = kMinDevicePanelWidth;
    const int largest = SplitWidth() - SplitterWidth() - kMinPinPanelWidth;
    if (width > largest)
        width = largest;
    return width;
}

void TFormKVRConnections::SetDevicePanelWidth(int width)
{
    const int applied = SplitterRule(width);
    const int rest = std::max(0, SplitWidth() - SplitterWidth() - applied);
    if (DevicePanelWidth() != applied)
        Splitter->setSizes({applied, rest});
}

void TFormKVRConnections::PanelSplitResize()
{
    const int current = DevicePanelWidth();
    PanelSplit->setGeometry(0, 8, width() - 8, height() - kButtonPanelHeight - 8);
    PanelButtons->setGeometry(0, height() - kButtonPanelHeight, width(), kButtonPanelHeight);
    const int y = 10;
    ButtonHelp->setGeometry(PanelButtons->width() - 8 - 75, y, 75, 27);
    ButtonCancel->setGeometry(ButtonHelp->x() - 6 - 75, y, 75, 27);
    ButtonOK->setGeometry(ButtonCancel->x() - 6 - 75, y, 75, 27);
    SetDevicePanelWidth(current);
}

void TFormKVRConnections::FormShow()
{
    TRegistry reg;
    OpenAppUserKey(reg);
    const bool opened = reg.OpenKey(kRegistryKey, false);
    PlaceFormWindow(800, 600, opened ? &reg : nullptr, this);
    int position = kDefaultSplitterPosition;
    if (opened && reg.ValueExists(kSplitterValue))
        position = reg.ReadInteger(kSplitterValue);
    PanelSplitResize();
    SetDevicePanelWidth(position);
    FitDevicePanel();
}

void TFormKVRConnections::FitDevicePanel()
{
    int needs = static_cast<QAbstractItemView*>(TreeView1)->sizeHintForColumn(0) + 2 * TreeView1->frameWidth();
    if (TreeView1->verticalScrollBar()->isVisibleTo(TreeView1))
        needs += TreeView1->verticalScrollBar()->sizeHint().width();
    const int extra = needs - TreeView1->width();
    // A panel the user made narrower than the layout's stays as narrow.
    if (extra <= 0 || DevicePanelWidth() < kDefaultSplitterPosition)
        return;
    // The pin panel keeps its width (its buttons need it): the window grows
    // by what the names need, as far as the screen lets it.
    const QRect area = screen()->availableGeometry();
    QRect frame = frameGeometry();
    const int grow = std::clamp(area.width() - frame.width(), 0, extra);
    if (grow > 0) {
        frame.setWidth(frame.width() + grow);
        frame.moveLeft(frame.left() - grow / 2);
        if (frame.right() > area.right())
            frame.moveRight(area.right());
        if (frame.left() < area.left())
            frame.moveLeft(area.left());
        setGeometry(geometry().translated(frame.topLeft() - frameGeometry().topLeft()).adjusted(0, 0, grow, 0));
    }
    SetDevicePanelWidth(DevicePanelWidth() + extra);
}

void TFormKVRConnections::ReadColumnWidths()
{
    TRegistry reg;
    OpenAppUserKey(reg);
    if (!reg.OpenKey(kRegistryKey, false))
        return;
    for (QTreeWidget* list : m_pinLists) {
        for (int i = 0; i < list->columnCount(); ++i) {
            const QString name = kColumnWidthValue + list->headerItem()->text(i);
            // A missing value stops the reading of that list.
            if (!reg.ValueExists(name))
                break;
            list->setColumnWidth(i, reg.ReadInteger(name));
        }
    }
    // A list shares its saved widths with another by caption (the output
    // list's "Pin No." is the input list's too): its own rows still show whole.
    for (PinList list : {InputList, OutputList, InternalList})
        GrowColumnsToRows(list);
}

void TFormKVRConnections::SaveSettings()
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (!reg.OpenKey(kRegistryKey, true))
            return;
        SaveWindowPlacement(reg, this);
        reg.WriteInteger(kSplitterValue, DevicePanelWidth());
        // The internal list's widths are read from the values the other two write.
        for (QTreeWidget* list : {m_pinLists[0], m_pinLists[1]}) {
            for (int i = 0; i < list->columnCount(); ++i)
                reg.WriteInteger(kColumnWidthValue + list->headerItem()->text(i), list->columnWidth(i));
        }
    } catch (const Exception&) {
        // The layout is simply not kept.
    }
}

void TFormKVRConnections::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PanelSplitResize();
}

bool TFormKVRConnections::Commit()
{
    IQuarnDevice* root = m_config->GetRootDevice();
    // A refusal by the channel limit puts the document back as it was.
    CImageRestorePoint image(m_config);
    IQuarnDevice* backup = root->Clone(nullptr);
    const auto serial = static_cast<std::uint16_t>(root->GetSerialNumber());

    m_config->AssignRootDevice(m_workingCopy);
    BuildDeviceTreeIntoImage(*m_config, serial);

    CDeviceConfigHelper* helper = m_config->GetHelper();
    if (helper != nullptr && !helper->CheckChannelCount(true)) {
        m_config->AssignRootDevice(backup);
        image.Restore();
        backup->Destroy();
        return false;
    }
    backup->Destroy();
    return true;
}

void TFormKVRConnections::ButtonOKClick()
{
    if (m_workingCopy == nullptr || m_config == nullptr) {
        accept();
        return;
    }
    CValidator validator;
    m_workingCopy->Accept(validator);
    const CFeedbackCollector& feedback = *validator.GetFeedbackCollector();
    if (!feedback.GetFeeds().empty() && ShowBuildOutput(this, feedback) != QDialog::Accepted)
        return;
    if (!m_workingCopy->IsEqual(m_config->GetRootDevice()) && !Commit())
        return;
    accept();
}

void TFormKVRConnections::FormClose(bool ok)
{
    if (!ok)
        DisplayModuleMode = m_savedDisplayMode;
    if (m_config)
        m_config->ResetIdentChanges();
    SaveSettings();
}
