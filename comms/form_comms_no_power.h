#pragma once

#include <QDialog>

class CCommsExceptionHandler;
class QLabel;
class QPushButton;
class QTimer;

// Waits while the CAN interface has no power, probing the device every
// 200 ms; closes with OK once the handler says the operation can go on.
class TFormCommsNoPower : public QDialog {
    Q_OBJECT
public:
    TFormCommsNoPower(QWidget* owner, CCommsExceptionHandler* handler);

    // One timer round; the timer calls it.
    void Probe();

    QLabel* LabelCable;
    // The line on Cancel, which a window's own handler may reword.
    QLabel* Label3;
    QPushButton* ButtonCancel;
    QTimer* Timer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CCommsExceptionHandler* m_handler; // not owned
};
