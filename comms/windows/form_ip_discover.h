#pragma once

#include "comms/ip_discovery.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

// Pauses a timer for a scope: stopped at construction (when there is one)
// and started again at destruction, also when the scope ends by an exception.
class CTimerMgr {
public:
    explicit CTimerMgr(QTimer* timer);
    ~CTimerMgr();
    CTimerMgr(const CTimerMgr&) = delete;
    CTimerMgr& operator=(const CTimerMgr&) = delete;

private:
    QTimer* m_timer;
};

// "Connected Devices": the devices that network discovery finds, kept
// current every 200 ms while shown. In select mode choosing one gives its
// serial number; otherwise the window only shows them.
class TFormDeviceConnectionIPDiscover : public QDialog {
public:
    static constexpr int kTickMs = 200;

    TFormDeviceConnectionIPDiscover(QWidget* owner, bool selectMode);
    ~TFormDeviceConnectionIPDiscover() override;

    // After an OK result; 0 when none was chosen.
    std::uint16_t GetSelectedSerial() const { return m_selectedSerial; }

    // One refresh of the list from discovery; read errors keep the rows.
    void Timer1Timer();
    // The Select button and a double click on a row.
    void ButtonSelectClick();
    void ListViewDevicesChange();

    QTreeWidget* ListViewDevices = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* ButtonSelect = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool RowsAreCurrent() const;
    // The note under the list: that it updates, or that no service answers.
    void ShowServiceState();
    void FillRows();

    bool m_selectMode;
    std::uint16_t m_selectedSerial = 0;
    std::vector<CEthernetDevice> m_devices;
    // The window's own picture of the network, from creation to destruction;
    // null when it could not be made (the list then stays empty).
    std::unique_ptr<CIpDeviceDiscoveryCache> m_cache;
};

// The "Type" column of a device: its instance name, "KVR" when it has none.
QString DiscoveredDeviceType(const CEthernetDevice& device);
