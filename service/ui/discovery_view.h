#pragma once

#include "service/engine/discovery_device.h"
#include "service/ui/discovery_dialog.h"

#include <QIcon>
#include <QStringList>

#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace qrn {

// The device-type code a device's instance name starts with: the part
// before the first ":", read as a whole hexadecimal number; -1 when the name
// has no ":" or the part is not one.
int DeviceTypeCodeOfName(const std::wstring& name);
// The device list's image (0 to 7) and icon resource for a type code.
int DeviceTypeImage(int code);
int DeviceTypeIcon(int code);

// The tab control's pages: the device list, one row per location, and the
// messages list.
class CDiscoveryDialog::CView {
public:
    // Item data of a device row: its key (type, name, location text) and the
    // icon resource of its picture; of a message row, its image.
    static constexpr int kKeyRole = 0x0100;
    static constexpr int kIconRole = 0x0101;
    static constexpr int kImageRole = 0x0102;

    CView(CDiscoveryDialog& dialog, QTabWidget* tabs);

    void Init();
    void Fill();
    void Clear();
    void AddRow(CQrnDiscoveryDevice& device, const CQrnDiscoveryDevice::CLocation& location);
    void UpdateRow(QTreeWidgetItem* row, const CQrnDiscoveryDevice::CLocation& location);
    void OnLocationAdded(const std::string& type, const std::string& name, const std::string& location);
    void OnLocationResolved(const std::string& type, const std::string& name, const std::string& location);
    void OnLocationRemoved(const std::string& type, const std::string& name, const std::string& location);
    void AddLogLine(std::int32_t level, const std::string& text);
    void UpdateWarningIcon();

    QTreeWidget* DeviceList() const { return m_devices; }
    QTreeWidget* MessageList() const { return m_messages; }
    int ListedDeviceCount() const { return m_listedDeviceCount; }
    int LowestLevel() const { return m_lowestLevel; }
    // The tab's image in the tab image list, -1 for none.
    int TabImage(int tab) const;

private:
    void AddPage(const QString& text, QWidget* page, int image);
    void SetTabImage(int tab, int image);
    QTreeWidgetItem* FindRow(const QStringList& key) const;
    CRef<CQrnDiscoveryDevice> FindDevice(const std::string& type, const std::string& name);

    CDiscoveryDialog& m_dialog;
    QTabWidget* m_tabs;
    QTreeWidget* m_devices = nullptr;
    QTreeWidget* m_messages = nullptr;
    int m_listedDeviceCount = 0;
    int m_lowestLevel = 5;
    QIcon m_tabImages[4];
    QIcon m_messageImages[3];
};

} // namespace qrn
