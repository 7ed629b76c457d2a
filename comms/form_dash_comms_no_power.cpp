/*
 * Waits for the CAN interface to get power, then closes as accepted so that the operation can go
 * on. Both constructors end in Build, which lays out the window and starts the timer; they differ
 * in whether Probe has a device to read or must open a connection of its own. Only the no-power
 * code restarts the timer, while Cancel rejects the dialog.
 */
#include "comms/form_dash_comms_no_power.h"

#include "comms/comms_messages.h"
#include "comms/commsexception.h"
#include "comms/dash_comms.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr std::uint32_t kNoPowerCode = 0xE0000002u;

} // namespace

TFormDashCommsNoPower::TFormDashCommsNoPower(CDeviceComms* device, QWidget* owner)
    : QDialog(owner)
    , m_device(device)
{
    Build(device ? device->GetDeviceName() : std::string("Device"));
}

TFormDashCommsNoPower::TFormDashCommsNoPower(const std::string& name, QWidget* owner)
    : QDialog(owner)
{
    // m_device stays null here, which makes Probe construct a temporary CDashComms in each round.
    Build(name);
}

void TFormDashCommsNoPower::Build(const std::string& name)
{
    setObjectName(QStringLiteral("FormDashCommsNoPower"));
    setWindowTitle(QStringLiteral("No Power"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The CAN interface cable has no power. "), this));
    LabelCable = new QLabel(QStringLiteral("Ensure the interface cable is connected to the ") + AnsiToUnicode(name)
                                + QStringLiteral("."),
                            this);
    layout->addWidget(LabelCable);
    layout->addWidget(new QLabel(QStringLiteral("Only select Cancel if you wish to abort the operation."), this));
    layout->addWidget(new QLabel(QStringLiteral("The operation will restart when power is connected."), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    Timer = new QTimer(this);
    Timer->setInterval(200);
    connect(Timer, &QTimer::timeout, this, &TFormDashCommsNoPower::Probe);
    Timer->start();
}

void TFormDashCommsNoPower::showEvent(QShowEvent* event)
{
    CenterFormOnOwner(this);
    QDialog::showEvent(event);
}

void TFormDashCommsNoPower::Probe()
{
    // The timer stays off while a round runs and while an error message is up; only the last line
    // turns it on again.
    Timer->stop();
    try {
        if (m_device)
            m_device->GetSerialNumber();
        else
            CDashComms probe(kDashCommsRememberIdentity, nullptr, {});
        accept();
        return;
    } catch (const CANException& e) {
        // Another CAN error is no longer a power failure, so the wait ends as accepted without
        // showing it. The cast compares the code as unsigned, since the constant has its top bit
        // set.
        if (static_cast<std::uint32_t>(e.Code()) != kNoPowerCode) {
            accept();
            return;
        }
    } catch (const Exception& e) {
        // Anything else stops the waiting: the user sees why and cancels.
        ShowCommsErrorMessage(e.Message(), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    Timer->start();
}
