#pragma once

#include "commssetup/comms_setup_record.h"

#include <QFrame>

#include <cstdint>
#include <string>
#include <vector>

class CDeviceConfig;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class TListView;
class TToggleListBox;

// The templates of one interface of the communications window, over the
// window's working copy of the communications settings block: a CAN bus,
// which may hold any of the 64 CAN slots, or a serial port with its one
// template. Channels it starts or stops generating go to the document's
// pending identifier changes.
class TFrameCommsTemplate : public QFrame {
    Q_OBJECT
public:
    // One channel of the selected template with every entry that names it.
    struct CListItemState {
        std::vector<int> entries;
        std::int16_t channel = 0;
        std::string name;
    };

    explicit TFrameCommsTemplate(QWidget* parent = nullptr);

    // The block and the rate word are the window's (not owned).
    void SetupCan(CDeviceConfig* config, std::uint8_t* block, std::uint8_t* busRateWord, int bus);
    void SetupSerial(CDeviceConfig* config, std::uint8_t* block, int serialIndex);
    // The free slots are shared by all CAN buses: the window calls this when
    // a CAN page comes up.
    void UpdateAvailable();

    void ButtonSelectClick();
    void ButtonNewClick();
    void ButtonEditClick();
    void ButtonRemoveClick();
    void ButtonRemoveAllClick();
    void ButtonMoveUpClick();
    void ButtonMoveDownClick();

    QLabel* LabelSections;
    QLabel* LabelAvailable;
    TListView* ListViewSelector;
    QPushButton* ButtonSelect;
    QPushButton* ButtonNew;
    QPushButton* ButtonEdit;
    QPushButton* ButtonRemove;
    QPushButton* ButtonRemoveAll;
    QPushButton* ButtonMoveUp;
    QPushButton* ButtonMoveDown;
    QLabel* LabelChannels;
    TToggleListBox* ListBoxChannels;
    QGroupBox* GroupBoxOptions;
    QLabel* LabelInterfaceType;
    QComboBox* ComboBoxInterfaceType;
    QLabel* LabelCANRate;
    QComboBox* ComboBoxCANRate;
    QLabel* LabelRS232BaudRate;
    QComboBox* ComboBoxRS232BaudRate;
    QLabel* LabelActualBaud;
    QMenu* PopupMenu1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Initialise();
    void FullRefresh();
    void RefillList();
    void SelectionChange();
    void FillChannelList(int slotData);
    // The item data of the selection (slot + 0x6000, serial index + 0x8000); -1 without.
    int SelectedData() const;
    // The tick of a channel line: 1 when all its entries generate, 0 when none does, 2 between.
    int GroupState(int item) const;
    void SelectSlot(int slotData);
    int FreeSlot() const;

    RS232_COMMS_SETUP Serial() const;
    void SetSerial(const RS232_COMMS_SETUP& setup);
    CAN_COMMS_SETUP Can(int slot) const;
    void SetCan(int slot, const CAN_COMMS_SETUP& setup);
    bool HasContent(int slotData) const;
    bool IsTransmit(int slotData) const;
    // The slot of the same bus with content before (-1) or after (+1) the slot, or -1.
    int NeighbourSlot(int slot, int step) const;
    void ClearTemplate(int slotData);
    // Received channels of a freshly loaded template that something else
    // generates stop being generated here.
    template <class Record>
    void CheckLoadedAllocation(Record& setup);
    void Inform(const QString& text);
    bool BaseAddressConflict(const CAN_COMMS_SETUP& setup, int slot, bool sameKind, QString& owner) const;
    bool PanelStudioReserved(const CAN_COMMS_SETUP& setup) const;
    // The first standard base address on the frame's bus that no peripheral
    // and no other section uses; 0 when there is none.
    std::uint32_t FreeBaseAddress(int slot) const;
    void Edit(int slotData, bool isNew);

    CDeviceConfig* m_config = nullptr;
    std::uint8_t* m_block = nullptr;
    std::uint8_t* m_busRateWord = nullptr;
    bool m_serial = false;
    int m_serialIndex = -1;
    int m_bus = 0;
    bool m_filling = false;
    int m_shownSlotData = -1;
    std::vector<CListItemState> m_groups;
};
