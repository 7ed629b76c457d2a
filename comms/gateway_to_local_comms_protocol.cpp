/*
 * Speaks the gateway protocol to the device that holds the gateway itself. Opening connects
 * through the base class and then marks the handle configured in local state alone. Failed
 * responses end in an exception: this class words its own status codes and hands the others to the
 * base.
 */
#include "comms/gateway_to_local_comms_protocol.h"

#include "comms/commsexception.h"

CGatewayToLocalCommsProtocol::CGatewayToLocalCommsProtocol(IGatewayDriver* driver, int maxSendsPerBlock)
    : CGatewayCommsProtocol(0, 0, driver, GW_TRAIT_RESTART_COMMAND | GW_TRAIT_ERASE_WITH_LENGTH,
                            maxSendsPerBlock)
{
}

std::string CGatewayToLocalCommsProtocol::GetDescription()
{
    return "Local Device via " + CGatewayCommsProtocol::GetDescription();
}

bool CGatewayToLocalCommsProtocol::OpenHandle(unsigned bitsToSet, unsigned bitsToClear)
{
    // Bit 0 counts when it is set and not also cleared: set 1 with clear 1 passes false.
    Connect(((bitsToSet & ~bitsToClear) & 1u) != 0);
    ConfigureHandle();
    return true;
}

void CGatewayToLocalCommsProtocol::ConfigureHandle()
{
    m_gw_state = GWS_HANDLE_CONFIGURED;
}

void CGatewayToLocalCommsProtocol::ThrowResponseError(const std::string& context, const std::uint8_t* header)
{
    const int status = header[4];
    const char* text = nullptr;
    switch (status) {
    case 64: text = "Past end of memory, or sector size mismatch"; break;
    case 65: text = "Past end of memory, or sector offset mismatch"; break;
    case 66: text = "Flash memory erase failed"; break;
    case 67: text = "Invalid memory base"; break;
    case 68: text = "Memory set failed"; break;
    // This call must not return, because text is still null for the concatenation below.
    default: CGatewayCommsProtocol::ThrowResponseError(context, header);
    }
    throw CGatewayCommsException(6, status, context + " " + text);
}

bool CGatewayToLocalCommsProtocol::IsRetryableStatus(const std::uint8_t* header)
{
    // 68, a failed memory set, is retried; 64 to 67 are not.
    const int status = header[4];
    return status == 2 || status == 3 || status == 68 || status >= 128;
}
