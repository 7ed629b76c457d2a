#include "comms/comms_exception_handler.h"

#include "comms/comms_messages.h"
#include "comms/device_comms.h"
#include "comms/form_comms_no_power.h"
#include "comms/interrupted_send.h"
#include "comms/process_window.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/process_id.h"

#include <QApplication>

namespace {

QString Text(const CCommsException& e)
{
    return AnsiToUnicode(e.Text());
}

QString Ansi(const std::string& text)
{
    return AnsiToUnicode(text);
}

} // namespace

QString InterfaceFirmwareUpdateText()
{
    return QStringLiteral("The Quarn QCB Firmware must be updated. To perform the update, Click :\n\n"
                          "'Start->All Programs->Quarn->USB to CAN Adapter->Upgrade QCB Firmware'\n\n"
                          "See the readme file for detailed upgrade instructions.");
}

CCommsExceptionHandler::CCommsExceptionHandler(CDeviceComms* device, const std::string& caption, int retryLimit)
    : m_retryLimit(retryLimit)
{
    SetDevice(device);
    m_caption = Ansi(caption.empty() ? m_deviceName : caption);
}

void CCommsExceptionHandler::SetRetryLimit(int limit)
{
    m_retryLimit = limit;
    m_retryCount = 0;
}

void CCommsExceptionHandler::SetDevice(CDeviceComms* device)
{
    m_device = device;
    m_deviceName = device ? device->GetDeviceName() : std::string("Device");
}

bool CCommsExceptionHandler::HandleForDevice(const std::exception& e, CDeviceComms* device)
{
    SetDevice(device);
    return Handle(e);
}

bool CCommsExceptionHandler::Handle(const std::exception& e)
{
    if (const auto* halt = dynamic_cast<const CANHaltException*>(&e))
        return DescribeHalt(*halt);
    if (const auto* can = dynamic_cast<const CANException*>(&e)) {
        switch (static_cast<std::uint32_t>(can->Code())) {
        case 5:
        case 0xE000000Eu: return HandleInterfaceOwnedElsewhere(*can);
        case 0xE0000001u: return HandleCableNotConnected();
        case 0xE0000002u: return HandleNoPower(*can);
        case 0xE0000009u: return HandleTimeout(*can);
        case 0xE000000Au: return HandleDeviceChanged();
        case 0xE000000Bu: return HandleBusErrors(*can);
        case 0xE0000101u: return HandleInvalidMemoryBase(*can);
        default: return ReportError(*can);
        }
    }
    if (const auto* gateway = dynamic_cast<const CGatewayCommsException*>(&e)) {
        if (gateway->Kind() == 2 && gateway->Code() == 3)
            return HandleInterfaceFirmwareUpdate(*gateway);
        if (gateway->Kind() == 2 && gateway->Code() == 2)
            return HandleGatewayTooOld(*gateway);
        return HandleGatewayError(*gateway);
    }
    if (const auto* comms = dynamic_cast<const CCommsException*>(&e))
        return HandleCommsError(*comms);
    return false;
}

QString CCommsExceptionHandler::GetRetryPrompt()
{
    return QStringLiteral("Select Retry to try again or Cancel to abort the operation.");
}

QString CCommsExceptionHandler::GetCannotCompleteText()
{
    return QStringLiteral("The operation cannot be completed.\n");
}

int CCommsExceptionHandler::AskRetry(const QString& text)
{
    if (IsCommsQuiet()) {
        AddCommsQuietMessage(text);
        return IDCANCEL;
    }
    return ShowMessageBox(text + QStringLiteral("\n\n") + GetRetryPrompt(), m_caption, MB_RETRYCANCEL | MB_ICONERROR);
}

void CCommsExceptionHandler::ShowError(const QString& text)
{
    ShowCommsErrorMessage(GetCannotCompleteText() + QStringLiteral("\n") + text, m_caption, MB_OK | MB_ICONWARNING);
}

std::unique_ptr<QDialog> CCommsExceptionHandler::CreateNoPowerForm()
{
    return std::make_unique<TFormCommsNoPower>(QApplication::activeWindow(), this);
}

bool CCommsExceptionHandler::CountAndAsk(const QString& text)
{
    ++m_retryCount;
    if (m_retryCount < m_retryLimit)
        return AskRetry(text) != IDCANCEL;
    ShowError(text);
    return false;
}

bool CCommsExceptionHandler::HandleDeviceChanged()
{
    if (!m_device || !m_device->IsDifferentDevice())
        return true;
    const QString name = Ansi(m_deviceName);
    bool different = true;
    while (different && m_retryCount < m_retryLimit) {
        if (AskRetry(QStringLiteral("The ") + name + QStringLiteral(" has been changed. Please re-attach the original ")
                     + name)
            == IDCANCEL)
            return false;
        different = m_device->IsDifferentDevice();
        ++m_retryCount;
    }
    if (different) {
        ShowError(QStringLiteral("The ") + name + QStringLiteral(" has been changed."));
        return false;
    }
    return true;
}

bool CCommsExceptionHandler::HandleCableNotConnected()
{
    return CountAndAsk(QStringLiteral("The CAN interface cable is not connected to the computer."));
}

bool CCommsExceptionHandler::HandleInterfaceOwnedElsewhere(const CANException& e)
{
    QString text = QStringLiteral("Another program has control of the CAN interface.");
    if (e.Value1() != e.Value2()) {
        const auto owner = CurrentProcessId() ^ e.Value1() ^ e.Value2();
        std::string title;
        if (FindProcessWindowTitle(owner, title) && !title.empty())
            text = QStringLiteral("'") + Ansi(title) + QStringLiteral("' has control of the CAN interface.");
    }
    text += QStringLiteral("\nClose the other program and try again.");
    return CountAndAsk(text);
}

bool CCommsExceptionHandler::HandleNoPower(const CANException&)
{
    if (!(m_options & kOfferNoPowerWindow))
        return false;
    std::unique_ptr<QDialog> form = CreateNoPowerForm();
    ClearOption(kOfferNoPowerWindow);
    const int result = form->exec();
    SetOption(kOfferNoPowerWindow);
    return result == QDialog::Accepted;
}

bool CCommsExceptionHandler::ReportError(const CCommsException& e)
{
    ShowError(Text(e));
    return true;
}

bool CCommsExceptionHandler::DescribeHalt(const CANHaltException& e)
{
    const QString name = Ansi(m_deviceName);
    const QString code = QStringLiteral("Halt Error Code: ") + Ansi(e.HaltReasonName());
    QString text;
    switch (e.HaltReason()) {
    case WRONG_CFG_VER:
    case GEXCFG_VERSION:
        text = QStringLiteral("The ") + name
            + QStringLiteral(" contains a configuration file that is not compatible with the version of firmware it "
                             "contains.\n\n")
            + QStringLiteral("You should send a new configuration to the device to return to normal operation.\n\n")
            + code;
        break;
    case CFG_CRC_ERROR:
    case GEXCFG_CRC:
    case GEXCFG_HW_NUM:
    case GEXCFG_SERIAL_NUM:
    case GEXCFG_CAN_BUS:
    case GEXCFG_PACKET_SIZE:
    case GEXCFG_LEN:
    case BAD_CFG:
        // A send that did not finish explains a bad configuration better than its CRC does.
        text = QStringLiteral("The ") + name
            + (ConfigurationSendWasInterrupted()
                   ? QStringLiteral(" contains an incomplete configuration: a send of a configuration to it was "
                                    "interrupted before it finished.\n\n")
                   : QStringLiteral(" contains an invalid configuration file.\n\n"))
            + QStringLiteral("You should send a new configuration to the device to return to normal operation.\n\n")
            + code;
        break;
    default:
        text = QStringLiteral("The ") + name + QStringLiteral(" has stopped operating due to an internal error.\n")
            + QStringLiteral("You should contact your Quarn dealer for advice.\n")
            + QStringLiteral("Please quote the error code given below.\n\n") + code;
        break;
    }
    ShowCommsErrorMessage(text, m_caption, MB_OK | MB_ICONERROR);
    return false;
}

bool CCommsExceptionHandler::HandleGatewayTooOld(const CCommsException& e)
{
    ShowError(Text(e));
    return true;
}

bool CCommsExceptionHandler::HandleInterfaceFirmwareUpdate(const CCommsException&)
{
    ShowError(InterfaceFirmwareUpdateText());
    return true;
}

bool CCommsExceptionHandler::HandleGatewayError(const CCommsException& e)
{
    ShowError(Text(e));
    return true;
}

bool CCommsExceptionHandler::HandleCommsError(const CCommsException& e)
{
    ShowError(Text(e));
    return true;
}
