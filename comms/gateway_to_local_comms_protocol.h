#pragma once

#include "comms/gateway_comms_protocol.h"

// The device that holds the gateway itself (the logger over USB or the
// network): PHY 0, and a handle needs no mode request.
class CGatewayToLocalCommsProtocol : public CGatewayCommsProtocol {
public:
    // The driver is owned. Sends per block: 3 for USB, 5 for IP.
    CGatewayToLocalCommsProtocol(IGatewayDriver* driver, int maxSendsPerBlock);

    std::string GetDescription() override;
    bool OpenHandle(unsigned bitsToSet, unsigned bitsToClear) override;
    void ConfigureHandle() override;
    [[noreturn]] void ThrowResponseError(const std::string& context, const std::uint8_t* header) override;
    bool IsRetryableStatus(const std::uint8_t* header) override;
};
