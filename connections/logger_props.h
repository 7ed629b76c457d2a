#pragma once

#include <QDialog>

#include <array>

class ISlaveDevicesMgr;
class QLabel;
class QLineEdit;
class QPushButton;

// The base CAN identifier of each of a main unit's six peripheral buses.
// Each bus's peripherals take the 32 identifiers from its base; the window
// shows that block beside each base and writes the bases back only on OK.
class TFormKVRProps : public QDialog {
public:
    static constexpr int kBusCount = 6;
    static constexpr int kHelpContext = 1030;

    // The slave list is not owned.
    TFormKVRProps(QWidget* owner, ISlaveDevicesMgr* slaves);

    // When the bus's field loses the focus: the text limited to the valid
    // range and aligned, or, for text that is not hexadecimal, an empty
    // address label and the text kept.
    void EditBaseCANIDExit(int bus);
    void ButtonOKClick();

    QLineEdit* BaseEdit(int bus) const { return m_edits[static_cast<std::size_t>(bus)]; }
    QLabel* AddressLabel(int bus) const { return m_addressLabels[static_cast<std::size_t>(bus)]; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AlignText(int bus);
    void ShowAddresses(int bus);

    ISlaveDevicesMgr* m_slaves;
    std::array<QLineEdit*, kBusCount> m_edits {};
    std::array<QLabel*, kBusCount> m_addressLabels {};
};
