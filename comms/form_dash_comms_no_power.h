#pragma once

#include <QDialog>

#include <string>

class CDeviceComms;
class QLabel;
class QPushButton;
class QTimer;

// Waits while the CAN interface has no power: every 200 ms it reads the
// device's serial number (or, without a device, connects anew) and closes
// with OK on any outcome but another no-power failure.
class TFormDashCommsNoPower : public QDialog {
    Q_OBJECT
public:
    TFormDashCommsNoPower(CDeviceComms* device, QWidget* owner);
    TFormDashCommsNoPower(const std::string& name, QWidget* owner);

    // One timer round; the timer calls it.
    void Probe();

    QLabel* LabelCable;
    QPushButton* ButtonCancel;
    QTimer* Timer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build(const std::string& name);

    CDeviceComms* m_device = nullptr; // not owned
};
