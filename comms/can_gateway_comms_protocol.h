#pragma once

#include "comms/gateway_comms_protocol.h"

// Base of the transports that reach a CAN device through a gateway: the CAN
// statuses and their retries. Handles are configured by the subclasses.
class CCANGatewayCommsProtocol : public CGatewayCommsProtocol {
public:
    // The driver is owned.
    CCANGatewayCommsProtocol(int phy, std::uint8_t interfaceIndex, IGatewayDriver* driver,
                             std::uint16_t extraTraits, int canMode);

    // The mode given at construction when it is 1 to 5, else 0.
    int GetCanMode() const;
    [[noreturn]] void ThrowResponseError(const std::string& context, const std::uint8_t* header) override;
    bool IsRetryableStatus(const std::uint8_t* header) override;

private:
    int m_canMode;
};
