#include "comms/windows/form_ip_discover.h"

#include "device/kvr/dev_wft.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <exception>

namespace {

constexpr int kTypeColumn = 0;
constexpr int kSerialColumn = 1;
constexpr int kAddressColumn = 2;
const QString kListUpdatesText = QStringLiteral("This list will update automatically when new devices are connected.");

QStringList RowTexts(const CEthernetDevice& device)
{
    return {DiscoveredDeviceType(device), AnsiToUnicode(device.GetSerialNumberText()),
            AnsiToUnicode(device.GetAddressText(true))};
}

} // namespace

CTimerMgr::CTimerMgr(QTimer* timer) : m_timer(timer)
{
    if (m_timer)
        m_timer->stop();
}

CTimerMgr::~CTimerMgr()
{
    if (m_timer)
        m_timer->start();
}

QString DiscoveredDeviceType(const CEthernetDevice& device)
{
    return device.GetName().empty() ? QStringLiteral("KVR") : AnsiToUnicode(device.GetName());
}

TFormDeviceConnectionIPDiscover::TFormDeviceConnectionIPDiscover(QWidget* owner, bool selectMode)
    : QDialog(owner), m_selectMode(selectMode)
{
    setObjectName(QStringLiteral("FormDeviceConnectionIPDiscover"));
    setWindowTitle(QStringLiteral("Connected Devices"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    ListViewDevices = new QTreeWidget(this);
    ListViewDevices->setObjectName(QStringLiteral("ListViewDevices"));
    ListViewDevices->setAccessibleName(QStringLiteral("Connected Devices"));
    ListViewDevices->setColumnCount(3);
    ListViewDevices->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Serial"), QStringLiteral("IP Address")});
    ListViewDevices->setRootIsDecorated(false);
    ListViewDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewDevices->header()->resizeSection(kTypeColumn, 100);
    ListViewDevices->header()->resizeSection(kSerialColumn, 100);
    ListViewDevices->header()->setStretchLastSection(true);
    ListViewDevices->setMinimumSize(420, 180);
    Label2 = new QLabel(kListUpdatesText, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ButtonSelect = new QPushButton(QStringLiteral("&Select"), this);
    ButtonSelect->setObjectName(QStringLiteral("ButtonSelect"));
    ButtonCancel = new QPushButton(selectMode ? QStringLiteral("Cancel") : QStringLiteral("Close"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonSelect->setVisible(selectMode);
    if (selectMode)
        ButtonSelect->setDefault(true);
    else
        ButtonCancel->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label2, 1);
    buttons->addWidget(ButtonSelect);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListViewDevices, 1);
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(ButtonSelect, &QPushButton::clicked, this, [this] { ButtonSelectClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListViewDevices, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonSelectClick(); });
    connect(ListViewDevices, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewDevicesChange(); });

    try {
        m_cache = MakeIpDeviceDiscoveryCache();
    } catch (const std::exception&) {
        // No worker for the cache: the window lists nothing.
    }
    // The cache watches for every kind of service the KVR logger offers.
    std::vector<std::string> types;
    if (m_cache && Dev_WFT::GetDiscoveryServiceTypes(types)) {
        for (const std::string& type : types)
            m_cache->AddServiceType(type);
    }
    ListViewDevicesChange();
    ShowServiceState();
}

// The cache, and with it its worker, ends with the window.
TFormDeviceConnectionIPDiscover::~TFormDeviceConnectionIPDiscover() = default;

void TFormDeviceConnectionIPDiscover::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
    Timer1->start();
}

void TFormDeviceConnectionIPDiscover::hideEvent(QHideEvent* event)
{
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TFormDeviceConnectionIPDiscover::Timer1Timer()
{
    // Ticks never overlap, however long one takes.
    CTimerMgr paused(Timer1->isActive() ? Timer1 : nullptr);
    try {
        std::vector<CEthernetDevice> devices;
        if (m_cache)
            m_cache->GetDevices(devices);
        m_devices = std::move(devices);
        if (!RowsAreCurrent())
            FillRows();
        ShowServiceState();
    } catch (...) {
        // The next tick tries again; the rows stay as they were.
    }
}

bool TFormDeviceConnectionIPDiscover::RowsAreCurrent() const
{
    bool current = ListViewDevices->topLevelItemCount() == static_cast<int>(m_devices.size());
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        const CEthernetDevice& device = m_devices[i];
        // Known from its properties but not yet resolved.
        const std::string serial = device.GetSerialNumberText();
        if (m_cache && device.HasProperties() && !serial.empty() && device.GetAddressText(false).empty())
            m_cache->RequestResolve(serial);
        if (!current)
            continue;
        const QTreeWidgetItem* row = ListViewDevices->topLevelItem(static_cast<int>(i));
        const QStringList texts = RowTexts(device);
        for (int column = 0; column < texts.size(); ++column)
            current = current && row->text(column) == texts[column];
    }
    return current;
}

void TFormDeviceConnectionIPDiscover::FillRows()
{
    const int selected = ListViewDevices->currentItem() && ListViewDevices->currentItem()->isSelected()
        ? ListViewDevices->indexOfTopLevelItem(ListViewDevices->currentItem())
        : -1;
    ListViewDevices->setUpdatesEnabled(false);
    while (ListViewDevices->topLevelItemCount() > static_cast<int>(m_devices.size()))
        delete ListViewDevices->takeTopLevelItem(ListViewDevices->topLevelItemCount() - 1);
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        QTreeWidgetItem* row = ListViewDevices->topLevelItem(static_cast<int>(i));
        if (row == nullptr)
            row = new QTreeWidgetItem(ListViewDevices);
        const QStringList texts = RowTexts(m_devices[i]);
        for (int column = 0; column < texts.size(); ++column)
            row->setText(column, texts[column]);
        row->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    // Deleting rows may have moved the selection; only the same index counts.
    ListViewDevices->clearSelection();
    if (selected >= 0 && selected < ListViewDevices->topLevelItemCount())
        ListViewDevices->setCurrentItem(ListViewDevices->topLevelItem(selected));
    ListViewDevices->setUpdatesEnabled(true);
    ListViewDevicesChange();
}

void TFormDeviceConnectionIPDiscover::ListViewDevicesChange()
{
    ButtonSelect->setEnabled(!ListViewDevices->selectedItems().isEmpty());
}

void TFormDeviceConnectionIPDiscover::ButtonSelectClick()
{
    if (!m_selectMode)
        return;
    const QList<QTreeWidgetItem*> rows = ListViewDevices->selectedItems();
    if (rows.isEmpty())
        return;
    const int index = rows.front()->data(0, Qt::UserRole).toInt();
    if (index < 0 || index >= static_cast<int>(m_devices.size()))
        return;
    const std::string serial = m_devices[static_cast<std::size_t>(index)].GetSerialNumberText();
    m_selectedSerial = serial.empty() ? 0 : static_cast<std::uint16_t>(std::atol(serial.c_str()));
    accept();
}

void TFormDeviceConnectionIPDiscover::ShowServiceState()
{
    // An empty list for want of the service says so, not that it updates.
    const bool reachable = m_cache && m_cache->ServiceReachable();
    const QString text = reachable ? kListUpdatesText : QString::fromLatin1(kDiscoveryUnreachableText);
    if (Label2->text() != text)
        Label2->setText(text);
}
