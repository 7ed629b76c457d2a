#include "comms/can_gateway_comms_protocol.h"

#include "comms/commsexception.h"

CCANGatewayCommsProtocol::CCANGatewayCommsProtocol(int phy, std::uint8_t interfaceIndex, IGatewayDriver* driver,
                                                   std::uint16_t extraTraits, int canMode)
    : CGatewayCommsProtocol(phy, interfaceIndex, driver,
                            static_cast<std::uint16_t>(extraTraits | 0x20 | GW_TRAIT_RETRY_SEND
                                                       | GW_TRAIT_RETRY_READ),
                            3)
    , m_canMode(canMode)
{
}

int CCANGatewayCommsProtocol::GetCanMode() const
{
    return (m_canMode >= 1 && m_canMode <= 5) ? m_canMode : 0;
}

void CCANGatewayCommsProtocol::ThrowResponseError(const std::string& context, const std::uint8_t* header)
{
    const int status = header[4];
    if (status >= 128)
        throw CANException(0xE000007Fu + static_cast<std::uint32_t>(status), "CAN Error on Gateway");
    static const char* const texts[] = {
        "CAN Address type mismatch",
        "Memory offset too large for CAN",
        "CAN Response already configured, or invalid set/clear request",
        "Maximum number of CAN Responses already configured",
        "Bad CAN erase length specified",
        "Bad CAN mode specified for command",
        "Number of CAN RX/TX messages requested is bad (zero, or too long)",
        "CAN Bus Error",
    };
    if (status >= 64 && status <= 71) {
        int code = status * 65536;
        if (status == 71)
            code += 0x10000000;
        throw CGatewayCommsException(6, code, context + " " + texts[status - 64]);
    }
    CGatewayCommsProtocol::ThrowResponseError(context, header);
}

bool CCANGatewayCommsProtocol::IsRetryableStatus(const std::uint8_t* header)
{
    const int status = header[4];
    return status == 2 || status == 3 || status == 35 || status == 133;
}
