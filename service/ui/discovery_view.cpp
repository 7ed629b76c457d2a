/*
 * Keeps the two tabs of the status window: a device list with one row per location, and a list of
 * log lines. Fill reads the engine's browsers, devices and locations in one sweep, and the
 * location handlers then change single rows, found again through the key stored in them.
 * AddLogLine and Fill both end in UpdateWarningIcon, which combines the device count with the
 * lowest log level. Init must run first, since the other methods use the lists it creates.
 */
#include "service/ui/discovery_view.h"

#include "service/common/split_string.h"
#include "service/common/text_conversion.h"
#include "service/engine/device_address.h"
#include "service/engine/discovery_engine.h"
#include "service/ui/ui_images.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cwctype>

namespace qrn {

namespace {

struct DeviceTypeEntry {
    int code;
    int icon;
};

// The device list's images, in this order; the last is every other kind.
constexpr DeviceTypeEntry kDeviceTypes[] = {{21, 1006}, {18, 1007}, {25, 1007}, {32, 1007},
                                            {16, 1008}, {27, 1008}, {5, 1009},   {-1, 1005}};
constexpr int kDeviceTypeCount = int(std::size(kDeviceTypes));
// The tab images 1004, 1003, 1002, 1005, by index.
constexpr int kTabIcons[] = {1004, 1003, 1002, 1005};
constexpr int kDevicesTabImage = 3;
constexpr int kMessagesTab = 1;

QString Wide(const std::string& text)
{
    return QString::fromStdWString(FromUtf8(text));
}

// AddRow takes the location text from FormatLocationText and the event handlers take it as the
// engine sent it; the two spellings must agree, or FindRow misses the row and it is neither
// updated nor removed.
QStringList RowKey(const std::string& type, const std::string& name, const std::string& location)
{
    return {Wide(type), Wide(name), Wide(location)};
}

QTreeWidget* MakeList(QWidget* parent, const char* name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setIconSize(QSize(16, 16));
    list->header()->setStretchLastSection(false);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return list;
}

} // namespace

// Reads the part before the first colon as a hexadecimal code, -1 when there is no colon, nothing
// before it or a character that is no digit. At most 7 digits keep the value within an int, the
// largest being 0xFFFFFFF.
int DeviceTypeCodeOfName(const std::wstring& name)
{
    std::vector<std::wstring> parts;
    SplitString(name, L":", parts);
    if (parts.size() < 2 || parts[0].empty() || parts[0].size() > 7)
        return -1;
    int code = 0;
    for (const wchar_t c : parts[0]) {
        if (!std::iswxdigit(c) || c > 0x7F)
            return -1;
        // "1b" gives 1, then 1 * 16 + 11 = 27, which DeviceTypeIcon maps to icon 1008.
        code = code * 16 + (c <= L'9' ? c - L'0' : (std::towlower(c) - L'a' + 10));
    }
    return code;
}

int DeviceTypeImage(int code)
{
    for (int i = 0; i < kDeviceTypeCount; ++i) {
        if (kDeviceTypes[i].code == code)
            return i;
    }
    // An unlisted code gets the last entry, index 7 and icon 1005, the same as -1.
    return kDeviceTypeCount - 1;
}

int DeviceTypeIcon(int code)
{
    return kDeviceTypes[DeviceTypeImage(code)].icon;
}

CDiscoveryDialog::CView::CView(CDiscoveryDialog& dialog, QTabWidget* tabs) : m_dialog(dialog), m_tabs(tabs) {}

void CDiscoveryDialog::CView::Init()
{
    for (int i = 0; i < 4; ++i)
        m_tabImages[i] = LoadServiceIcon(kTabIcons[i]);
    // The first three tab images double as message images, indexed by log level: 0 shows 1004, 1
    // shows 1003, 2 shows 1002.
    for (int i = 0; i < 3; ++i)
        m_messageImages[i] = LoadServiceIcon(kTabIcons[i]);

    m_devices = MakeList(m_tabs, "206");
    m_devices->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_devices->setAllColumnsShowFocus(true);
    m_devices->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Properties"), QStringLiteral("Address"),
                                QStringLiteral("Interface")});
    const int widths[] = {100, 175, 200, 200};
    for (int column = 0; column < 4; ++column)
        m_devices->setColumnWidth(column, widths[column]);
    AddPage(QStringLiteral("Devices"), m_devices, kDevicesTabImage);

    m_messages = MakeList(m_tabs, "207");
    m_messages->setHeaderLabels({QStringLiteral("Messages")});
    m_messages->setColumnWidth(0, 600);
    // Added second, so its tab index is 1, as kMessagesTab expects; -1 leaves the tab without an
    // icon until a log line sets one.
    AddPage(QStringLiteral("Messages"), m_messages, -1);

    m_tabs->setCurrentIndex(0);
}

void CDiscoveryDialog::CView::AddPage(const QString& text, QWidget* page, int image)
{
    const int tab = m_tabs->addTab(page, text);
    SetTabImage(tab, image);
}

void CDiscoveryDialog::CView::SetTabImage(int tab, int image)
{
    m_tabs->setTabIcon(tab, image >= 0 ? m_tabImages[image] : QIcon());
    m_tabs->tabBar()->setTabData(tab, image);
}

int CDiscoveryDialog::CView::TabImage(int tab) const
{
    // A tab without stored data would also read as 0, a valid image, so SetTabImage has to come
    // first.
    return m_tabs->tabBar()->tabData(tab).toInt();
}

void CDiscoveryDialog::CView::Fill()
{
    const auto engine = CRef<CQrnDiscovery>::Adopt(GetDiscovery());
    m_listedDeviceCount = 0;
    m_devices->setUpdatesEnabled(false);
    const int browserCount = engine->GetBrowserCount();
    if (browserCount > 0) {
        std::vector<CQrnDiscoveryBrowser*> browsers(std::size_t(browserCount), nullptr);
        // The lists may change between the count and the fetch, so the loops run to the number
        // really returned.
        const unsigned taken = engine->GetBrowsers(browsers.data(), unsigned(browserCount));
        for (unsigned b = 0; b < taken; ++b) {
            const auto browser = CRef<CQrnDiscoveryBrowser>::Adopt(browsers[b]);
            const int deviceCount = browser->GetDeviceCount();
            if (deviceCount <= 0)
                continue;
            std::vector<CQrnDiscoveryDevice*> devices(std::size_t(deviceCount), nullptr);
            const unsigned found = browser->GetDevices(devices.data(), unsigned(deviceCount));
            // Counts devices, not rows: one without a location adds 1 here and no row.
            m_listedDeviceCount += int(found);
            for (unsigned d = 0; d < found; ++d) {
                const auto device = CRef<CQrnDiscoveryDevice>::Adopt(devices[d]);
                std::vector<CQrnDiscoveryDevice::CLocation> locations;
                device->GetLocations(locations);
                for (const auto& location : locations)
                    AddRow(*device.Get(), location);
            }
        }
    }
    m_devices->setUpdatesEnabled(true);
    m_devices->viewport()->update();
    UpdateWarningIcon();
}

// Log lines and their lowest level stay, so messages that came while the window was hidden are
// there at the next show.
void CDiscoveryDialog::CView::Clear()
{
    m_devices->setUpdatesEnabled(false);
    m_devices->clear();
    m_devices->setUpdatesEnabled(true);
}

void CDiscoveryDialog::CView::AddRow(CQrnDiscoveryDevice& device, const CQrnDiscoveryDevice::CLocation& location)
{
    const QString name = Wide(device.GetName());
    const int code = DeviceTypeCodeOfName(name.toStdWString());
    const QStringList key = RowKey(device.GetServiceType(), device.GetName(), FormatLocationText(location.key));
    // A location already listed (its event raced the fill) keeps its row.
    QTreeWidgetItem* row = FindRow(key);
    if (!row) {
        row = new QTreeWidgetItem(m_devices);
        row->setText(0, name);
        row->setIcon(0, LoadServiceIcon(DeviceTypeIcon(code)));
        row->setData(0, kKeyRole, key);
        row->setData(0, kIconRole, DeviceTypeIcon(code));
    }
    UpdateRow(row, location);
}

void CDiscoveryDialog::CView::UpdateRow(QTreeWidgetItem* row, const CQrnDiscoveryDevice::CLocation& location)
{
    row->setText(1, Wide(location.txt));
    std::wstring address;
    // Without a resolved address, or when the conversion fails, the column is set to empty, so an
    // older address does not linger.
    if (location.resolved) {
        CQrnDiscoveryDeviceAddress record;
        record.m_family = location.family;
        record.m_port = location.port;
        std::copy(std::begin(location.address), std::end(location.address), record.m_addr);
        record.m_interface = location.interface;
        if (!DeviceAddressToString(record, address))
            address.clear();
    }
    row->setText(2, QString::fromStdWString(address));
    QStringList properties;
    for (const auto& [name, value] : location.properties)
        properties << QStringLiteral("\"%1=%2\"").arg(QString::fromStdWString(name), QString::fromStdWString(value));
    row->setText(3, properties.join(QLatin1Char(' ')));
}

QTreeWidgetItem* CDiscoveryDialog::CView::FindRow(const QStringList& key) const
{
    for (int i = 0; i < m_devices->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_devices->topLevelItem(i);
        if (row->data(0, kKeyRole).toStringList() == key)
            return row;
    }
    return nullptr;
}

CRef<CQrnDiscoveryDevice> CDiscoveryDialog::CView::FindDevice(const std::string& type, const std::string& name)
{
    const auto engine = CRef<CQrnDiscovery>::Adopt(GetDiscovery());
    CQrnDiscoveryDevice* device = nullptr;
    if (!engine->FindDevice(type.c_str(), name.c_str(), &device))
        return {};
    return CRef<CQrnDiscoveryDevice>::Adopt(device);
}

void CDiscoveryDialog::CView::OnLocationAdded(const std::string& type, const std::string& name,
                                              const std::string& location)
{
    // The event carries text alone and is handled later than it was raised, so the device is
    // looked up again; if it or the location has gone by then, no row is made.
    const auto device = FindDevice(type, name);
    CQrnDiscoveryDevice::CLocation found;
    if (device && device->FindLocationByText(location, &found))
        AddRow(*device.Get(), found);
}

void CDiscoveryDialog::CView::OnLocationResolved(const std::string& type, const std::string& name,
                                                 const std::string& location)
{
    QTreeWidgetItem* row = FindRow(RowKey(type, name, location));
    // Resolving fills in an existing row and makes none, so a location removed in the meantime
    // does not come back.
    if (!row)
        return;
    const auto device = FindDevice(type, name);
    CQrnDiscoveryDevice::CLocation found;
    if (device && device->FindLocationByText(location, &found))
        UpdateRow(row, found);
}

void CDiscoveryDialog::CView::OnLocationRemoved(const std::string& type, const std::string& name,
                                                const std::string& location)
{
    // Deleting an item also takes it out of the tree; without a match FindRow returns null, and
    // the delete does nothing.
    delete FindRow(RowKey(type, name, location));
}

void CDiscoveryDialog::CView::AddLogLine(std::int32_t level, const std::string& text)
{
    // Levels outside 0 to 2 take the nearest image: 5 shows image 2.
    const int image = std::clamp(level, 0, 2);
    auto* row = new QTreeWidgetItem(m_messages);
    row->setText(0, Wide(text));
    row->setIcon(0, m_messageImages[image]);
    row->setData(0, kImageRole, image);
    // The tab keeps the image of the lowest level so far: after a 0, a later 1 or 2 leaves it
    // alone.
    if (level < m_lowestLevel) {
        m_lowestLevel = level;
        SetTabImage(kMessagesTab, image);
    }
    UpdateWarningIcon();
}

void CDiscoveryDialog::CView::UpdateWarningIcon()
{
    // Shown when the last Fill found no device and 0 is the lowest log level seen; one device is
    // enough to hide it.
    m_dialog.m_warningIcon->setVisible(m_listedDeviceCount == 0 && m_lowestLevel == 0);
}

} // namespace qrn
