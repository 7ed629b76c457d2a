#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/references/ident_set.h"
#include "connections/pin_filters.h"

#include <array>
#include <cstdint>
#include <vector>

class CDeviceConfig;
class IQuarnDevice;
class ISlaveDevicesMgr;
class IInputPin;
class IOutputPin;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The "Connections" window: the device tree of the configuration (the logger
// and the peripherals on its CAN buses) and the pins of the selected device.
// Every change goes to a private copy of the whole tree; only OK writes it
// back. The channel identifiers it assigns or frees are recorded at an
// identifier change level of its own while it is open.
class TFormKVRConnections : public TSetupDialog {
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

    // The pin lists: input, output and internal, in the order of their tabs.
    enum PinList { InputList = 0, OutputList = 1, InternalList = 2 };
    // Item data of the pin lists: the pin (IDevicePin*, not owned) in column
    // 0, and in the header and in each cell the index of the image shown.
    static constexpr int kPinRole = 0x0100;
    static constexpr int kImageRole = 0x0101;
    QTreeWidget* PinListView(PinList list) const { return m_pinLists[list]; }
    QComboBox* PinFilterCombo(PinList list) const { return m_filterCombos[list]; }
    int SortColumn(PinList list) const { return m_sortColumns[list]; }
    bool SortDescending(PinList list) const { return m_sortDescending[list]; }
    QMenu* PopupMenuInputPins;
    QMenu* PopupMenuOutputPins;

    // The pin commands: on the given input or internal list, or on the output list.
    void SelectChannel(PinList list);
    void ClearChannels(PinList list);
    void LoadCalibration(PinList list);
    void ChangeCalibration(PinList list);
    void SpeedLevels(PinList list);
    void PinSettings(PinList list);
    void ChangeOutputMode();
    void ClearOutputModes();
    void ListViewInputPinsDblClick(PinList list);
    void ListViewPinsColumnClick(PinList list, int column);
    // The peripheral menu's template commands, on the selected device.
    void SaveSetupTemplate();
    void LoadSetupTemplate();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildPinPage(PinList list);
    void FormShow() override;
    int SplitterRule(int width) const;
    void SetDevicePanelWidth(int width);
    // Widens a device panel of at least the layout's width until the device
    // names need no scrolling, the window with it where the screen has room.
    void FitDevicePanel();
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
    // The channels of the device's and its slaves' input pins and their
    // diagnostic channels.
    static IdentSet SubtreeChannels(IQuarnDevice* device);
    void UpdateDeviceMenus();
    void ShowDeviceMenu(const QPoint& at, bool showAdd);
    void TreeMouseDown(const QPoint& at, Qt::MouseButton button);

    void RebuildFilters(PinList list);
    void FillList(PinList list);
    void FillAllLists();
    // Widens the columns narrower than their rows or their caption.
    void GrowColumnsToRows(PinList list);
    void AddInputRow(PinList list, IInputPin* pin);
    void AddOutputRow(IOutputPin* pin);
    void UpdateInputRow(QTreeWidgetItem* item);
    void UpdateOutputRow(QTreeWidgetItem* item);
    void UpdateInputButtons(PinList list);
    void UpdateOutputButtons();
    void UpdateAllButtons();
    void SetHeaderImages(PinList list);
    void SortList(PinList list);
    int CompareRows(PinList list, const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;
    std::vector<QTreeWidgetItem*> SelectedRows(PinList list) const;
    // The list of the active tab among the input and internal lists.
    PinList ActiveInputList() const;
    void ShowPinMenu(PinList list, const QPoint& at);

    CDeviceConfig* m_config;
    IQuarnDevice* m_workingCopy = nullptr; // owned
    bool m_savedDisplayMode;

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

    std::array<PinFilterList, 3> m_filters;
    std::array<QComboBox*, 3> m_filterCombos {};
    std::array<int, 3> m_sortColumns {0, 0, 0};
    std::array<bool, 3> m_sortDescending {false, false, false};
    struct InputButtons {
        QPushButton* Channel;
        QPushButton* Clear;
        QPushButton* LoadCal;
        QPushButton* CalChange;
        QPushButton* SpeedLevels;
        QPushButton* Settings;
    };
    std::array<InputButtons, 3> m_inputButtons {};
    QPushButton* BttnChangeMode = nullptr;
    QPushButton* BttnClearMode = nullptr;
    // The menu items, in the order of the buttons above.
    std::array<QAction*, 6> m_inputActions {};
    QAction* m_changeModeAction = nullptr;
    QAction* m_clearModeAction = nullptr;
};
