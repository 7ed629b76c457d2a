// The device tree of the Connections window and the device commands.
#include "connections/form_connections.h"

#include "app/channels/channel_assignment.h"
#include "app/dialogs/dialog_seam.h"
#include "connections/connection_props.h"
#include "connections/default_pins.h"
#include "connections/logger_props.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/gexnet_visitor.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/slave_devices_mgr.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>

#include <functional>
#include <vector>

namespace {

constexpr int kDeviceRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr std::int16_t kLoggerType = 6;

bool IsInterfaceModule(std::int16_t type)
{
    return type == 1 || type == 7;
}

// Visits every device of a tree, depth first, each before its slaves.
void ForEachDevice(IQuarnDevice* device, const std::function<void(IQuarnDevice&)>& action)
{
    if (device == nullptr)
        return;
    action(*device);
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(device)) {
        for (IQuarnDevice* slave : slaves->GetSlaves())
            ForEachDevice(slave, action);
    }
}

struct GroupCounts {
    int Devices = 0;
    int DisplayCapable = 0;
    int Expanders = 0;
    int InterfaceModules = 0;
};

GroupCounts CountGroups(IQuarnDevice* root)
{
    GroupCounts counts;
    ForEachDevice(root, [&counts](IQuarnDevice& device) {
        ++counts.Devices;
        if (device.IsDashLoggerType())
            ++counts.DisplayCapable;
        if (device.IsExpanderType())
            ++counts.Expanders;
        if (IsInterfaceModule(device.GetHardwareType()))
            ++counts.InterfaceModules;
    });
    return counts;
}

int NodeImage(const IQuarnDevice& device)
{
    if (device.GetHardwareType() == kLoggerType)
        return 0;
    return device.IsDashLoggerType() ? 2 : 1;
}

QString DisplayText(const IQuarnDevice& device)
{
    return AnsiToUnicode(device.GetDisplayText());
}

} // namespace

bool TFormKVRConnections::CanAddPeripheral(int devices, int displayCapable, int expanders, int interfaceModules)
{
    if (devices >= kMaxDevices)
        return false;
    for (std::int16_t type : GetAcceptedPeripheralTypes()) {
        if (IsDashLoggerDeviceType(type) && displayCapable >= kMaxDisplayCapable)
            continue;
        if (IsExpanderDeviceType(type) && expanders >= kMaxExpanders)
            continue;
        if (IsInterfaceModule(type) && interfaceModules >= kMaxInterfaceModules)
            continue;
        return true;
    }
    return false;
}

bool TFormKVRConnections::CanAdd() const
{
    const GroupCounts counts = CountGroups(m_workingCopy);
    return CanAddPeripheral(counts.Devices, counts.DisplayCapable, counts.Expanders, counts.InterfaceModules);
}

IQuarnDevice* TFormKVRConnections::SelectedDevice() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    return item ? reinterpret_cast<IQuarnDevice*>(item->data(0, kDeviceRole).value<quintptr>()) : nullptr;
}

ISlaveDevicesMgr* TFormKVRConnections::SlaveListFor(IQuarnDevice* device) const
{
    for (IQuarnDevice* at = device; at != nullptr; at = at->GetParent()) {
        if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(at))
            return slaves;
    }
    return nullptr;
}

QTreeWidgetItem* TFormKVRConnections::AddNode(QTreeWidgetItem* parent, IQuarnDevice* device)
{
    if (device == nullptr)
        return nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    item->setText(0, DisplayText(*device));
    item->setData(0, kDeviceRole, QVariant::fromValue(reinterpret_cast<quintptr>(device)));
    const int image = NodeImage(*device);
    item->setData(0, kImageRole, image);
    static const QStyle::StandardPixmap kImages[] = {QStyle::SP_ComputerIcon, QStyle::SP_DriveHDIcon,
                                                     QStyle::SP_DesktopIcon};
    item->setIcon(0, TreeView1->style()->standardIcon(kImages[image]));
    return item;
}

void TFormKVRConnections::VisitDevice(IQuarnDevice* device, std::vector<QTreeWidgetItem*>& stack)
{
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(device);
    const bool ownSlaves = slaves != nullptr && slaves->HasSlaves();
    const auto nodeDevice = [](const QTreeWidgetItem* item) {
        return reinterpret_cast<IQuarnDevice*>(item->data(0, kDeviceRole).value<quintptr>());
    };
    const bool parentMatches = !stack.empty() && nodeDevice(stack.back()) == device->GetParent();
    const auto underPopped = [&stack, this, device] {
        stack.pop_back();
        return AddNode(stack.empty() ? nullptr : stack.back(), device);
    };
    if (ownSlaves) {
        QTreeWidgetItem* item = stack.empty() || parentMatches ? AddNode(nullptr, device) : underPopped();
        stack.push_back(item);
    } else if (parentMatches) {
        AddNode(stack.back(), device);
    } else if (!stack.empty()) {
        underPopped();
    } else {
        AddNode(nullptr, device);
    }
    if (slaves != nullptr) {
        for (IQuarnDevice* slave : slaves->GetSlaves())
            VisitDevice(slave, stack);
    }
}

void TFormKVRConnections::RebuildTree()
{
    TreeView1->setUpdatesEnabled(false);
    TreeView1->clear();
    std::vector<QTreeWidgetItem*> stack;
    if (m_workingCopy)
        VisitDevice(m_workingCopy, stack);
    TreeView1->setUpdatesEnabled(true);
    if (QTreeWidgetItem* top = TreeView1->topLevelItem(0)) {
        TreeView1->scrollToItem(top);
        top->setExpanded(true);
        TreeView1->setCurrentItem(top);
    }
    if (isVisible())
        FitDevicePanel();
}

QTreeWidgetItem* TFormKVRConnections::FindNode(QTreeWidgetItem* from, const IQuarnDevice* device) const
{
    if (from == nullptr)
        return nullptr;
    if (reinterpret_cast<IQuarnDevice*>(from->data(0, kDeviceRole).value<quintptr>()) == device)
        return from;
    for (int i = 0; i < from->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindNode(from->child(i), device))
            return found;
    }
    return nullptr;
}

void TFormKVRConnections::UpdateDeviceMenus()
{
    IQuarnDevice* device = SelectedDevice();
    m_propertiesAction->setEnabled(device != nullptr);
    m_addAction->setEnabled(CanAdd());
    m_removeAction->setEnabled(device != nullptr && device->GetParent() != nullptr);
}

QMenu* TFormKVRConnections::DeviceMenu() const
{
    IQuarnDevice* device = SelectedDevice();
    if (device == nullptr)
        return nullptr;
    return InterfaceOf<ISlaveDevicesMgr>(device) ? PopupMenuConnections : PopupMenuSlaveConnections;
}

void TFormKVRConnections::ShowDeviceMenu(const QPoint& at, bool showAdd)
{
    m_slaveAddAction->setVisible(showAdd);
    if (QMenu* menu = DeviceMenu())
        menu->popup(at);
}

void TFormKVRConnections::TreeMouseDown(const QPoint& at, Qt::MouseButton button)
{
    QTreeWidgetItem* item = TreeView1->itemAt(at);
    if (item == nullptr)
        item = TreeView1->topLevelItem(0);
    if (item != nullptr)
        TreeView1->setCurrentItem(item);
    UpdateDeviceMenus();
    if (button == Qt::RightButton)
        ShowDeviceMenu(TreeView1->viewport()->mapToGlobal(at), false);
}

bool TFormKVRConnections::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TreeMouseDown(mouse->position().toPoint(), mouse->button());
        return mouse->button() == Qt::RightButton;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormKVRConnections::IsDuplicate(const IQuarnDevice* device)
{
    if (device == nullptr)
        return false;
    bool duplicate = false;
    ForEachDevice(m_workingCopy, [device, &duplicate](IQuarnDevice& other) {
        if (&other == device || other.GetHardwareType() != device->GetHardwareType())
            return;
        if (device->IsExpanderType() ? other.GetBaseAddress() == device->GetBaseAddress()
                                     : other.GetSerialNumber() == device->GetSerialNumber())
            duplicate = true;
    });
    if (duplicate) {
        ShowMessageBox(QStringLiteral("A device with the same hardware type and serial number already exists in the "
                                      "configuration.\n\nAll devices in the configuration must be unique."),
                       QStringLiteral("Duplicate Entry"), MB_OK | MB_ICONINFORMATION);
    }
    return duplicate;
}

void TFormKVRConnections::AddPeripheral()
{
    if (!CanAdd())
        return;
    IQuarnDevice* target = SelectedDevice() ? SelectedDevice() : m_workingCopy;
    ISlaveDevicesMgr* slaves = SlaveListFor(target);
    if (slaves == nullptr)
        return;
    const GroupCounts counts = CountGroups(m_workingCopy);
    IQuarnDevice* made = nullptr;
    TFormKVRConnectionProps props(this, m_config, slaves, &made, counts.DisplayCapable == 0,
                                  counts.Expanders < kMaxExpanders, counts.InterfaceModules < kMaxInterfaceModules);
    for (;;) {
        const int result = ExecDialog(props);
        if (result == QDialog::Accepted && made != nullptr) {
            if (IsDuplicate(made))
                continue;
        } else if (made != nullptr) {
            made->Destroy();
            made = nullptr;
        }
        break;
    }
    if (made == nullptr)
        return;
    slaves->AddSlave(made);
    if (m_config)
        ApplyDefaultPins(*made, *m_config);
    QTreeWidgetItem* parentNode = FindNode(TreeView1->topLevelItem(0), slaves);
    if (parentNode != nullptr) {
        QTreeWidgetItem* node = AddNode(parentNode, made);
        parentNode->setExpanded(true);
        TreeView1->setCurrentItem(node);
        // An open node gives no expansion to fit the panel on: its new
        // device's name is shown whole all the same.
        if (isVisible())
            FitDevicePanel();
    } else {
        RebuildTree();
    }
    TreeView1->setFocus();
    UpdateDeviceMenus();
}

IdentSet TFormKVRConnections::SubtreeChannels(IQuarnDevice* device)
{
    IdentSet channels;
    ForEachDevice(device, [&channels](IQuarnDevice& each) {
        if (auto* pins = InterfaceOf<IPinsManager>(&each)) {
            std::vector<IInputPin*> inputs;
            if (pins->GetInputPins(inputs)) {
                for (IInputPin* pin : inputs) {
                    if (pin->GetChannelId() > 0)
                        channels.insert(pin->GetChannelId());
                }
            }
        }
        if (each.GetDiagnosticChannel() > 0)
            channels.insert(each.GetDiagnosticChannel());
    });
    return channels;
}

void TFormKVRConnections::RemovePeripheral()
{
    IQuarnDevice* device = SelectedDevice();
    if (device == nullptr || device == m_workingCopy)
        return;
    const QString text = DisplayText(*device);
    auto* ownSlaves = InterfaceOf<ISlaveDevicesMgr>(device);
    if (ownSlaves != nullptr && ownSlaves->HasSlaves()) {
        const int answer = ShowMessageBox(
            QStringLiteral("The selected device ") + text + QStringLiteral(" has children devices associated along.\n\n")
                + QStringLiteral("If you remove the selected device its children devices would be removed as well.\n\n")
                + QStringLiteral("Would you still like to delete the ") + text + QStringLiteral("  device"),
            QStringLiteral("Delete children confirmation"), MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES)
            return;
    }
    // The channels of the whole subtree go with it.
    const IdentSet channels = SubtreeChannels(device);
    if (!channels.empty() && !ClearSelectedChannels(this, channels, m_config, true))
        return;
    auto* parentSlaves = InterfaceOf<ISlaveDevicesMgr>(device->GetParent());
    if (parentSlaves == nullptr)
        return;
    parentSlaves->RemoveSlave(device);
    RebuildTree();
    UpdateDeviceMenus();
    if (m_config) {
        for (std::int16_t id : channels)
            m_config->RemoveIdent(id);
    }
}

void TFormKVRConnections::EditProperties()
{
    IQuarnDevice* device = SelectedDevice();
    if (device == nullptr)
        return;
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(device)) {
        TFormKVRProps props(this, slaves);
        props.setWindowTitle(QStringLiteral("Base CAN Properties"));
        ExecDialog(props);
        return;
    }
    ISlaveDevicesMgr* slaves = SlaveListFor(device);
    IQuarnDevice* backup = device->Clone(device->GetParent());
    IQuarnDevice* place = device;
    {
        TFormKVRConnectionProps props(this, m_config, slaves, &place, false, false, false);
        props.setWindowTitle(AnsiToUnicode(device->GetName()) + QStringLiteral("(")
                             + AnsiToUnicode(device->GetHardwareName()) + QStringLiteral(") ") + props.windowTitle());
        for (;;) {
            if (ExecDialog(props) == QDialog::Accepted) {
                if (IsDuplicate(device))
                    continue;
            } else {
                device->Assign(backup);
            }
            break;
        }
    }
    if (QTreeWidgetItem* item = TreeView1->currentItem())
        item->setText(0, DisplayText(*device));
    backup->Destroy();
    // A longer name widens the panel as a device added does.
    if (isVisible())
        FitDevicePanel();
}
