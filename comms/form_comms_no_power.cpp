/*
 * Asks the user to power the CAN interface and retries until the operation can go on. The
 * constructor builds the window and starts a 200 ms timer; each tick runs Probe, which reads the
 * device's serial number and hands a communications failure to the handler. A successful read, or
 * a handler that returns true, closes the dialog as accepted, while Cancel rejects it.
 */
#include "comms/form_comms_no_power.h"

#include "comms/comms_exception_handler.h"
#include "comms/device_comms.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFormCommsNoPower::TFormCommsNoPower(QWidget* owner, CCommsExceptionHandler* handler)
    : QDialog(owner)
    , m_handler(handler)
{
    setObjectName(QStringLiteral("FormCommsNoPower"));
    setWindowTitle(QStringLiteral("No Power"));
    std::string name = "Device";
    if (handler) {
        name = handler->GetDeviceName();
        // A throw here leaves the name the handler gave, so the window can still be built when no
        // device can be had.
        try {
            if (CDeviceComms* device = handler->GetDevice())
                name = device->GetDeviceName();
        } catch (...) {
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The CAN interface has no power. "), this));
    LabelCable = new QLabel(QStringLiteral("Ensure the interface cable is connected to the ") + AnsiToUnicode(name)
                                + QStringLiteral("."),
                            this);
    layout->addWidget(LabelCable);
    Label3 = new QLabel(QStringLiteral("Only select Cancel if you wish to abort the operation."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(Label3);
    layout->addWidget(new QLabel(QStringLiteral("The operation will restart when power is connected."), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    Timer = new QTimer(this);
    Timer->setInterval(200);
    connect(Timer, &QTimer::timeout, this, &TFormCommsNoPower::Probe);
    Timer->start();
}

void TFormCommsNoPower::showEvent(QShowEvent* event)
{
    CenterFormOnOwner(this);
    QDialog::showEvent(event);
}

void TFormCommsNoPower::Probe()
{
    // Stopped during the probe so that no second round can start if the handler runs an event
    // loop; the next 200 ms count from the end of this round.
    Timer->stop();
    bool ok = false;
    // Without a handler or a device ok stays false, and the dialog waits on until Cancel.
    CDeviceComms* device = m_handler ? m_handler->GetDevice() : nullptr;
    try {
        if (device) {
            device->GetSerialNumber();
            ok = true;
        }
    } catch (const CCommsException& e) {
        ok = m_handler->Handle(e);
    }
    if (ok) {
        accept();
        return;
    }
    Timer->start();
}
