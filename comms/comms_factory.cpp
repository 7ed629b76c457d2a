#include "comms/comms_factory.h"

#include "comms/can_comms.h"
#include "comms/comms_messages.h"
#include "comms/commsexception.h"
#include "comms/gateway_to_can_msg_mode_comms_protocol.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/usb_gateway_driver.h"
#include "comms/winsock_gateway_driver.h"

namespace {

void CloseAndRelease(IGatewayDriver* driver)
{
    if (!driver)
        return;
    try {
        driver->Close();
    } catch (...) {
    }
    driver->Release();
}

// USB failures that say more than "no device here": the library is missing
// or wrong, or the device that was found cannot be used.
bool IsPassedOnUsbFailure(const CCommsException& e)
{
    if (e.Kind() != 3)
        return false;
    const unsigned code = static_cast<unsigned>(e.Code()) & 0x7FFFFFFFu;
    return code == 4 || code == 7 || code == 9 || code == 10;
}

std::unique_ptr<CTransportComms> OpenLocalUsb(CGatewayDriver_FT_Win32_Persist* driver,
                                              const CCommsFactorySettings& settings)
{
    auto protocol = std::make_unique<CGatewayToLocalCommsProtocol>(driver, 3);
    if (settings.allowShortReplies)
        protocol->SetFlags(GW_TRAIT_TRUST_READ_RESPONSE_LEN);
    protocol->SetFlags(GW_TRAIT_DROP_HANDLE_ON_RESET | GW_TRAIT_CLOSE_HANDLE_ON_RESET);
    protocol->OpenWithHandleReset(IsCommsQuiet(), 2, 0);
    protocol->SetMaxOutstanding(settings.usbOneOutstanding ? 1 : 2);
    protocol->SetMaxWriteBlockSize(1024);
    protocol->SetMaxReadBlockSize(32768);
    return protocol;
}

std::unique_ptr<CTransportComms> OpenUsbToCan(CGatewayDriver_FT_Win32_Persist* driver,
                                              const CCommsFactorySettings& settings)
{
    std::unique_ptr<CCANGatewayCommsProtocol> protocol = CreateCanGatewayProtocol(driver, settings);
    if (!protocol)
        return nullptr;
    try {
        protocol->OpenWithHandleReset(IsCommsQuiet(), 2, settings.skipPresenceCheck ? 4 : 0);
        if (settings.canMode == 0) {
            protocol->SetMaxOutstanding(settings.usbOneOutstanding ? 1 : 2);
            protocol->SetMaxWriteBlockSize(1024);
            protocol->SetMaxReadBlockSize(1024);
        }
    } catch (const CGatewayCommsException& e) {
        if (e.Kind() == 2 && e.Code() == 2)
            throw CGatewayCommsException(2, 3, e.Text());
        throw;
    } catch (const CCommsException& e) {
        // The addressed device did not answer: no route here.
        if (e.Kind() == 0 && e.Code() == 5)
            return nullptr;
        throw;
    }
    return protocol;
}

} // namespace

std::unique_ptr<CTransportComms> CreateTransportComms(const CCommsFactorySettings* settings)
{
    if (!settings)
        return nullptr;
    std::unique_ptr<CTransportComms> transport;
    if (settings->tryUsb)
        transport = CreateUsbTransport(*settings);
    if (!transport && settings->tryCan)
        transport = CreateCanTransport(*settings);
    if (transport)
        return transport;

    const bool usb = settings->tryUsb;
    const bool can = settings->tryCan || !settings->locations.empty() || settings->msgIdentifier != 0;
    const char* message = "";
    if (usb && can)
        message = "Unable to find a USB or CAN connection to the device.";
    else if (can)
        message = "Unable to find a CAN connection to the device.";
    else if (usb)
        message = "Unable to find a USB connection to the device.";
    throw CCommsException(0, 1, message);
}

std::unique_ptr<CTransportComms> CreateUsbTransport(const CCommsFactorySettings& settings)
{
    std::vector<int> accepted;
    if (settings.usbDeviceNumber != 0 && settings.usbDeviceNumber != kUsbToCanDeviceNumber)
        accepted.push_back(static_cast<int>(settings.usbDeviceNumber));
    accepted.push_back(static_cast<int>(kUsbToCanDeviceNumber));

    auto* driver = new CGatewayDriver_FT_Win32_Persist;
    driver->SetAcceptedNumbers(accepted);
    if (settings.usbTimeoutMs != 0)
        driver->SetReadTimeout(static_cast<int>(settings.usbTimeoutMs));
    bool opened = false;
    try {
        opened = driver->Open();
    } catch (const CCommsException& e) {
        CloseAndRelease(driver);
        if (IsPassedOnUsbFailure(e))
            throw;
        return nullptr;
    } catch (...) {
        CloseAndRelease(driver);
        return nullptr;
    }
    if (!opened) {
        CloseAndRelease(driver);
        return nullptr;
    }

    const auto number = static_cast<std::uint32_t>(driver->GetSelectedDeviceNumber());
    if (number == settings.usbDeviceNumber)
        return OpenLocalUsb(driver, settings);
    if (number == kUsbToCanDeviceNumber)
        return OpenUsbToCan(driver, settings);
    CloseAndRelease(driver);
    return nullptr;
}

std::unique_ptr<CTransportComms> CreateCanTransport(const CCommsFactorySettings& settings)
{
    if (settings.canMode != 0 || settings.locations.empty())
        return nullptr;
    const CDeviceLocation& location = settings.locations.front();
    try {
        return std::make_unique<CCANComms>(location.requestId, location.responseId, settings.allowShortReplies,
                                           settings.canModeValue);
    } catch (const CANException& e) {
        const auto code = static_cast<std::uint32_t>(e.Code());
        if (code == kCanErrorNoInterface || code == 0xE0000001u)
            return nullptr;
        throw;
    }
}

std::unique_ptr<CCANGatewayCommsProtocol> CreateCanGatewayProtocol(IGatewayDriver* driver,
                                                                   const CCommsFactorySettings& settings)
{
    if (settings.canMode == 1)
        return std::make_unique<CGatewayToCANMsgModeCommsProtocol>(driver, settings.msgExtendedId,
                                                                   settings.msgIdentifier, settings.msgMask,
                                                                   settings.canBus, settings.canModeValue);
    if (settings.canMode == 0 && !settings.locations.empty()) {
        auto protocol = std::make_unique<CGatewayToCANCommsProtocol>(driver, settings.locations, settings.canBus,
                                                                     settings.commsVersion, settings.canModeValue);
        protocol->SetRebaseDeviceType(settings.rebaseDeviceType);
        if (settings.allowShortReplies)
            protocol->SetFlags(GW_TRAIT_TRUST_READ_RESPONSE_LEN);
        protocol->SetFlags(GW_TRAIT_CLOSE_HANDLE_ON_RESET);
        return protocol;
    }
    CloseAndRelease(driver);
    return nullptr;
}

std::unique_ptr<CTransportComms> CreateIpTransport(const CCommsFactorySettings* settings)
{
    if (!settings)
        return nullptr;
    auto* driver = new CGatewayDriver_WinSock(settings->ipSettings);
    bool opened = false;
    try {
        opened = driver->Open();
    } catch (...) {
        CloseAndRelease(driver);
        throw;
    }
    if (!opened) {
        CloseAndRelease(driver);
        throw CCommsException(0, 1, "Could not get an IP connection to the device.");
    }
    auto protocol = std::make_unique<CGatewayToLocalCommsProtocol>(driver, 5);
    if (settings->allowShortReplies)
        protocol->SetFlags(GW_TRAIT_TRUST_READ_RESPONSE_LEN);
    if (settings->ipLinkResetsWithDevice)
        protocol->SetFlags(GW_TRAIT_ABORT_DRIVER_ON_RESET | GW_TRAIT_DROP_HANDLE_ON_RESET);
    protocol->OpenWithHandleReset(IsCommsQuiet(), 0, 0);
    protocol->SetMaxOutstanding(settings->ipMaxOutstanding);
    protocol->SetMaxWriteBlockSize(settings->ipMaxWriteBlock);
    protocol->SetMaxReadBlockSize(settings->ipMaxReadBlock);
    protocol->SetFlags(GW_TRAIT_KEEP_HANDLE);
    return protocol;
}
