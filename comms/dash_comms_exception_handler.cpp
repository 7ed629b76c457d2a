/*
 * Turns device failures into messages and decides whether the operation may go on. For an invalid
 * configuration the first handler reads the halt location back from the device and adds it to the
 * message; the second builds on it, sending ordinary failures through one counted question to the
 * user and ending the operation on outdated gateways or interface firmware. A false result means
 * no retry.
 */
#include "comms/dash_comms_exception_handler.h"

#include "comms/comms_messages.h"
#include "comms/device_comms.h"
#include "comms/form_dash_comms_no_power.h"
#include "comms/memory_areas.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"

#include <cstring>

namespace {

// Removes the tolerated reason again on every way out.
class ToleratedHalt {
public:
    ToleratedHalt(CDeviceComms& device, eHALT_REASON reason) : m_device(device), m_reason(reason)
    {
        m_device.IgnoreHaltReason(m_reason);
    }
    ~ToleratedHalt() { m_device.RemoveIgnoredHaltReason(m_reason); }
    ToleratedHalt(const ToleratedHalt&) = delete;
    ToleratedHalt& operator=(const ToleratedHalt&) = delete;

private:
    CDeviceComms& m_device;
    eHALT_REASON m_reason;
};

} // namespace

bool CHaltLocnCommsExceptionHandler::DescribeHalt(const CANHaltException& e)
{
    CDeviceComms* device = GetDevice();
    // Other halts, and failures that come without a device to ask, get the base class's
    // description.
    if (e.HaltReason() != BAD_CFG || !device)
        return CCommsExceptionHandler::DescribeHalt(e);

    std::uint16_t high = 0;
    std::uint8_t low[4] = {};
    {
        // The device is still halted for this reason, so the reason is tolerated while its control
        // words are read. The inner scope ends that before the message is shown.
        ToleratedHalt tolerated(*device, BAD_CFG);
        device->ReadSwapped(reinterpret_cast<std::uint8_t*>(&high), 2, MemoryArea::Control,
                            ControlWord::HaltLocationHigh);
        device->ReadSwapped(low, 4, MemoryArea::Control, ControlWord::HaltLocationLow);
    }
    // Read swapped, each 16-bit word is in host order; the upper half first.
    std::uint16_t upper = 0;
    std::uint16_t lower = 0;
    std::memcpy(&upper, low, 2);
    std::memcpy(&lower, low + 2, 2);
    // Words 0x0001 and 0x2345 combine to 0x00012345.
    const std::uint32_t location = (std::uint32_t(upper) << 16) | lower;
    std::int32_t asRead = 0;
    std::memcpy(&asRead, low, 4);

    QString text = QStringLiteral("The ") + AnsiToUnicode(GetDeviceName())
        + QStringLiteral(" contains an invalid configuration file.\n\n")
        + QStringLiteral("You should send a new configuration to the device to return to normal operation.\n\n")
        + QStringLiteral("Halt Error Code: ") + AnsiToUnicode(e.HaltReasonName());
    // Values that are all zeros, or all ones and thus -1 when signed, are not taken as a location.
    // A high word of 2 with the location above shows as 0x0002:0x00012345.
    if (static_cast<std::int16_t>(high) > 0 || asRead > 0)
        text += QStringLiteral("\nHalt Location: ") + AnsiToUnicode(FormatString("0x%04X:0x%08X", high, location));
    else
        text += QStringLiteral("\n(Could not determine halt location)");
    ShowCommsErrorMessage(text, GetCaption(), MB_OK | MB_ICONERROR);
    return false;
}

// Starts without a device, so code here must allow for GetDevice() being null until a failure
// supplies one.
CPWCommsExceptionHandler::CPWCommsExceptionHandler(const std::string& caption, int retryLimit)
    : CHaltLocnCommsExceptionHandler(nullptr, caption, retryLimit)
{
}

std::unique_ptr<QDialog> CPWCommsExceptionHandler::CreateNoPowerForm()
{
    // With no device to name, the form gets the plain word "Device" instead.
    std::unique_ptr<TFormDashCommsNoPower> form =
        GetDevice() ? std::make_unique<TFormDashCommsNoPower>(GetDevice(), nullptr)
                    : std::make_unique<TFormDashCommsNoPower>(std::string("Device"), nullptr);
    form->setWindowTitle(GetCaption());
    return form;
}

bool CPWCommsExceptionHandler::ReportError(const CCommsException& e)
{
    // The header's inline overrides all come here, which is what makes the different failures
    // share one count.
    return CountAndAsk(AnsiToUnicode(e.Text()));
}

bool CPWCommsExceptionHandler::HandleGatewayTooOld(const CCommsException& e)
{
    // Shown once without being counted, since the result is false whatever the user does.
    ShowError(AnsiToUnicode(e.Text()));
    return false;
}

bool CPWCommsExceptionHandler::HandleInterfaceFirmwareUpdate(const CCommsException& e)
{
    // The base class does its part, but its answer is dropped so that the operation ends either
    // way.
    CCommsExceptionHandler::HandleInterfaceFirmwareUpdate(e);
    return false;
}
