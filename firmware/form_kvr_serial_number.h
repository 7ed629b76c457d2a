#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class CDashComms;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

// "Show Serial Number": the logger's connection, serial number, device id and
// identification text on one tab, the peripheral devices a search finds on
// the other. Each tab is fetched once when first shown, again on Refresh.
class TFormKVRSerialNumber : public QDialog {
    Q_OBJECT
public:
    // Posted to itself: read the device details, search the peripherals.
    static constexpr int kReadDeviceDetailsMessage = 3024;
    static constexpr int kSearchPeripheralsMessage = 3025;

    explicit TFormKVRSerialNumber(QWidget* owner);
    ~TFormKVRSerialNumber() override;

    // How the details are read: a new comms object over the current
    // connection unless a test gives its own.
    using CommsFactory = std::function<std::unique_ptr<CDashComms>()>;
    void SetCommsFactory(CommsFactory factory) { m_makeComms = std::move(factory); }

    static const char* GetDeviceTypeName(unsigned char deviceType);

    QTabWidget* PageControl1;
    QWidget* TabSheetKVR;
    QGroupBox* GroupBoxKVR;
    QLabel* LabelKVRConnection;
    QLabel* LabelKVRSerial;
    QLabel* LabelKVRHardwareNum;
    QLabel* StaticTextKVRCopyRight;
    QPushButton* ButtonRefreshKVR;
    QWidget* TabSheetDevices;
    QTreeWidget* ListViewDevices;
    QLabel* PanelDeviceMessage;
    QPushButton* ButtonRefreshDevices;
    QPushButton* ButtonClose;

    // Close, Escape and the title bar's close all end with the OK result.
    void reject() override { accept(); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void TabSheetKVRShow();
    void TabSheetDevicesShow();
    void ButtonRefreshKVRClick();
    void ButtonRefreshDevicesClick();
    void ReadDeviceDetails();
    void SearchPeripheralDevices();
    void Post(int message);

    bool m_detailsRead = false;
    bool m_searched = false;
    bool m_shown = false;
    CommsFactory m_makeComms;
};
