#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <vector>

class CDeviceConfig;
class IQuarnDevice;
class ISlaveDevicesMgr;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The "Connections" window: the device tree of the configuration (the logger
// and the peripherals on its CAN buses) and the pins of the selected device.
// Every change goes to a private copy of the whole tree; only OK writes it
// back. The channel identifiers it assigns or frees are recorded at an
// identifier change level of its own while it is open.
class TFormKVRConnections : public QDialog {
public:
    static constexpr int kHelpContext = 1034;
    static constexpr int kDefaultSplitterPosition = 163;
    static constexpr int kMinDevicePanelWidth = 83;
    static constexpr int kMinPinPanelWidth = 483;
    static constexpr int kButtonPanelHeight = 47;
    // Devices of a working copy, the logger included, and per group.
    static constexpr int kMaxDevices = 8;
    static constexpr int kMaxDisplayCapable = 1;
    static constexpr int kMaxExpanders = 2;
    static constexpr int kMaxInterfaceModules = 6;

    TFormKVRConnections(QWidget* owner, CDeviceConfig* config);
    ~TFormKVRConnections() override;

    // Whether a peripheral of some accepted type is within the limits, given
    // the devices of a tree and its counts of display-capable devices,
    // expanders and vehicle interface modules.
    static bool CanAddPeripheral(int devices, int displayCapable, int expanders, int interfaceModules);

    IQuarnDevice* WorkingCopy() const { return m_workingCopy; }
    int DevicePanelWidth() const;
    int SplitWidth() const;
    int SplitterWidth() const;

    void ButtonOKClick();
    // The device menu commands, on the selected device.
    void AddPeripheral();
    void RemovePeripheral();
    void EditProperties();
    // The menu a right click or the Edit button shows for the selected device.
    QMenu* DeviceMenu() const;
    // Shows "Duplicate Entry" and returns true when another device of the
    // working copy clashes with this one.
    bool IsDuplicate(const IQuarnDevice* device);

    QMenu* PopupMenuConnections;
    QMenu* PopupMenuSlaveConnections;
    QTreeWidget* TreeView1;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormShow();
    int SplitterRule(int width) const;
    void SetDevicePanelWidth(int width);
    void PanelSplitResize();
    void ReadColumnWidths();
    void SaveSettings();
    bool Commit();

    void RebuildTree();
    void VisitDevice(IQuarnDevice* device, std::vector<QTreeWidgetItem*>& stack);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, IQuarnDevice* device);
    QTreeWidgetItem* FindNode(QTreeWidgetItem* from, const IQuarnDevice* device) const;
    IQuarnDevice* SelectedDevice() const;
    ISlaveDevicesMgr* SlaveListFor(IQuarnDevice* device) const;
    bool CanAdd() const;
    void UpdateDeviceMenus();
    void ShowDeviceMenu(const QPoint& at, bool showAdd);
    void TreeMouseDown(const QPoint& at, Qt::MouseButton button);

    CDeviceConfig* m_config;
    IQuarnDevice* m_workingCopy = nullptr; // owned
    bool m_savedDisplayMode;
    bool m_closed = false;

    QWidget* PanelButtons;
    QLabel* Image1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
    QWidget* PanelSplit;
    QWidget* PanelConnections;
    QToolButton* ButtonEdit;
    QSplitter* Splitter;
    QTabWidget* PageControl1;
    std::array<QTreeWidget*, 3> m_pinLists {};
    QAction* m_addAction;
    QAction* m_propertiesAction;
    QAction* m_slaveAddAction;
    QAction* m_removeAction;
};
