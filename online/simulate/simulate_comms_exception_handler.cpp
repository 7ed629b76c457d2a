/*
 * Answers communication failures for a simulation window, largely by wrapping the base handler.
 * Several handlers return true without asking anything while the window is inactive, and a refused
 * retry ends in CloseWindow, which passes a close request to the pane. The pane is held in a
 * QPointer that turns null on deletion, so it is tested again after steps that can run events.
 * HandleGatewayError has the longest path: it keeps a wait window open and probes the device until
 * it answers or the wait ends.
 */
#include "online/simulate/simulate_comms_exception_handler.h"

#include "comms/dash_comms.h"
#include "comms/form_comms_no_power.h"
#include "comms/form_no_comms_connection.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"
#include "foundation/prompt.h"
#include "online/simulate/live_channels_pane.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QLabel>

#include <cstdint>

namespace {

// A connection that is gone, not a reply that went wrong: a USB driver
// failure with the top bit of its code set, or a gateway reply status with
// bit 28 set.
bool IsBrokenConnection(const CCommsException& e)
{
    // Unsigned, so that the top bit is tested as a plain bit and not as a sign. For kind 3,
    // 0x80000005 counts as broken and 0x00000005 does not.
    const auto code = static_cast<std::uint32_t>(e.Code());
    return (e.Kind() == 3 && (code & 0x80000000u) != 0) || (e.Kind() == 6 && (code & 0x10000000u) != 0);
}

} // namespace

CSimulateCommsExceptionHandler::CSimulateCommsExceptionHandler(TLiveChannelsPane* pane)
    : CCommsExceptionHandler(nullptr, std::string(), TLiveChannelsPane::kRetryLimit), m_pane(pane)
{
}

bool CSimulateCommsExceptionHandler::IsActive() const
{
    return m_pane && m_pane->window()->isActiveWindow();
}

bool CSimulateCommsExceptionHandler::IsVisible() const
{
    return m_pane && m_pane->window()->isVisible();
}

QString CSimulateCommsExceptionHandler::Title() const
{
    return m_pane ? AnsiToUnicode(m_pane->GetTitleText()) : QString();
}

QWidget* CSimulateCommsExceptionHandler::DialogOwner() const
{
    // Dialogs belong to the window only while it is visible; otherwise the pane's main form owns
    // them, or nothing once the pane is gone.
    if (IsVisible())
        return m_pane->window();
    return m_pane ? m_pane->MainForm() : nullptr;
}

void CSimulateCommsExceptionHandler::CloseWindow()
{
    if (m_pane)
        m_pane->PostCloseRequest();
}

CDeviceComms* CSimulateCommsExceptionHandler::GetDevice()
{
    return m_pane ? m_pane->GetComms(false) : nullptr;
}

QString CSimulateCommsExceptionHandler::GetRetryPrompt()
{
    // The window is named only when the user can see it; a hidden one keeps the base wording.
    if (!IsVisible())
        return CCommsExceptionHandler::GetRetryPrompt();
    return QStringLiteral("Select Retry to try again or Cancel to close the ") + Title() + QStringLiteral(" window.");
}

QString CSimulateCommsExceptionHandler::GetCannotCompleteText()
{
    if (!IsVisible())
        return CCommsExceptionHandler::GetCannotCompleteText();
    return QStringLiteral("The ") + Title() + QStringLiteral(" operation cannot continue.");
}

std::unique_ptr<QDialog> CSimulateCommsExceptionHandler::CreateNoPowerForm()
{
    auto form = std::make_unique<TFormCommsNoPower>(DialogOwner(), this);
    if (IsVisible())
        form->Label3->setText(QStringLiteral("Select Cancel to close the ") + Title() + QStringLiteral(" window."));
    return form;
}

bool CSimulateCommsExceptionHandler::HandleDeviceChanged()
{
    // Reload unless the device itself reports that it is the same one: having no device object, or
    // failing to ask it, both leave this true.
    bool reload = true;
    if (CDeviceComms* device = GetDevice()) {
        try {
            reload = device->IsDifferentDevice();
        } catch (const CCommsException&) {
            reload = true;
        }
    }
    if (reload && m_pane)
        m_pane->RequestConfigurationReload();
    return true;
}

bool CSimulateCommsExceptionHandler::HandleCableNotConnected()
{
    if (!IsActive())
        return true;
    const bool retry = CCommsExceptionHandler::HandleCableNotConnected();
    if (!retry)
        CloseWindow();
    return retry;
}

bool CSimulateCommsExceptionHandler::HandleInterfaceOwnedElsewhere(const CANException& e)
{
    if (!IsActive())
        return true;
    return CCommsExceptionHandler::HandleInterfaceOwnedElsewhere(e);
}

bool CSimulateCommsExceptionHandler::HandleNoPower(const CANException& e)
{
    // Tested before the activity check, so with the option off the result is false even for an
    // inactive window.
    if (!(GetOptions() & kOfferNoPowerWindow))
        return false;
    if (!IsActive())
        return true;
    const bool retry = CCommsExceptionHandler::HandleNoPower(e);
    if (!retry)
        CloseWindow();
    return retry;
}

bool CSimulateCommsExceptionHandler::HandleTimeout(const CANException&)
{
    if (!IsActive())
        return true;
    // Timeouts met while the window is inactive have returned above and are not counted. Were the
    // limit 3, the first two would ask the user and the third would show the error without a
    // question.
    if (++m_timeouts >= m_retryLimit) {
        ShowError(QStringLiteral("Communications timeout."));
        return true;
    }
    // On Cancel, AskRetryOrClose has already requested the close, so nothing is left to do here.
    if (AskRetryOrClose(QStringLiteral("Communications timeout. Please ensure the KVR is connected.")) == IDCANCEL)
        return true;
    // The pane may have been deleted while the question was open.
    if (m_pane)
        m_pane->RequestConfigurationReload();
    return false;
}

bool CSimulateCommsExceptionHandler::ReportError(const CCommsException& e)
{
    if (!IsActive())
        return true;
    const bool retry = CCommsExceptionHandler::ReportError(e);
    if (!retry)
        CloseWindow();
    return retry;
}

bool CSimulateCommsExceptionHandler::DescribeHalt(const CANHaltException& e)
{
    if (!IsActive())
        return true;
    // The base result is dropped: with the window active, a halt closes it and returns false
    // whatever the base answered.
    CCommsExceptionHandler::DescribeHalt(e);
    CloseWindow();
    return false;
}

bool CSimulateCommsExceptionHandler::HandleGatewayError(const CCommsException& e)
{
    if (!GetDevice() || !IsBrokenConnection(e))
        return true;
    bool answer = false;
    // A failure that arrives while the wait below is running also leaves here with false, because
    // the option is cleared for that time.
    if (!(GetOptions() & kOfferReconnectWindow))
        return answer;
    // Failures inside the wait must not open a second wait window.
    ClearOption(kOfferReconnectWindow);
    {
        QWidget* owner = DialogOwner();
        auto form = std::make_unique<TFormNoCommsConnection>(owner, QStringLiteral("Communications Error"),
                                                             QStringLiteral("Connection Broken"),
                                                             AnsiToUnicode(e.Text()));
        // Ownership of the form moves to the manager on the next line, so this guarded pointer is
        // what tells whether the form still exists.
        QPointer<TFormNoCommsConnection> dialog = form.get();
        CNonBlockingModalDlgMgr shown(std::move(form), owner);
        for (;;) {
            // Evaluated afresh on each round, because the events handled below can cancel or
            // delete the dialog, delete the pane or take away its comms object.
            if (!dialog || dialog->CancelRequested() || !m_pane || !m_pane->GetComms(false))
                break;
            try {
                // The serial number serves only as a probe and is not kept: a call that returns
                // without throwing proves that the device answers again.
                m_pane->GetComms(false)->GetSerialNumber();
                answer = true;
                break;
            } catch (const CCommsException& failure) {
                if (dialog)
                    dialog->SetMessage(AnsiToUnicode(failure.Text()));
            }
            // Events are handled on both sides of the wait so that a Cancel is noticed on the next
            // round. The pane is tested in between, because this call can delete it and the wait
            // goes through it.
            QApplication::processEvents();
            if (!m_pane)
                break;
            m_pane->DeviceAccess().Wait(kReconnectIntervalMs);
            QApplication::processEvents();
        }
    }
    // Restored only after the inner block has destroyed the manager, so the next broken connection
    // can open a wait window again.
    SetOption(kOfferReconnectWindow);
    if (!answer)
        CloseWindow();
    return answer;
}

bool CSimulateCommsExceptionHandler::HandleCommsError(const CCommsException& e)
{
    // The USB driver's failures reach the handler as plain comms failures;
    // a pulled cable among them is a broken connection.
    if (e.Kind() == 3)
        return HandleGatewayError(e);
    // Among the remaining kinds only code 11 shuts the window down; other codes return true and
    // leave it open.
    if (e.Code() != 11 || !m_pane)
        return true;
    m_pane->FlushMessageQueue();
    ShowError(AnsiToUnicode(e.Text()) + QStringLiteral("\n\nClosing the ") + Title() + QStringLiteral(" window."));
    // Tested again, since the pane may have gone while the error was shown.
    if (m_pane)
        m_pane->ShutDownForm();
    return true;
}

int CSimulateCommsExceptionHandler::AskRetryOrClose(const QString& text)
{
    const int answer = AskRetry(text);
    if (answer == IDCANCEL) {
        // The notice comes before the close request, while the title can still be read from the
        // pane. A hidden window gets the request without a notice.
        if (IsVisible())
            ShowError(QStringLiteral("Closing the ") + Title() + QStringLiteral(" window."));
        CloseWindow();
    }
    return answer;
}
