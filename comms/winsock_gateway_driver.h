#pragma once

#include "comms/gateway_driver.h"
#include "comms/ip_discovery.h"

#include <cstdint>
#include <vector>

// The gateway driver of an Ethernet connection: finds the device through
// discovery each time a link is needed, prefers its IPv6 record (UDP) over
// IPv4 (TCP), and forwards every operation to that socket driver.
class CGatewayDriver_WinSock : public CGatewayDriverBase {
public:
    explicit CGatewayDriver_WinSock(const CIPDiscoverySettings& settings);
    ~CGatewayDriver_WinSock() override = default;

    // The candidates in the order in which they are tried.
    bool FindDevices(std::vector<CEthernetDevice>& devices);

    bool Open() override;
    void Close() override;
    void CloseNoShutDown() override;
    void Flush() override;
    bool IsOpen() override;
    std::string GetDescription() override;
    int GetCapabilities() override;
    void Read(int count, std::uint8_t* buffer, int& received) override;
    void Write(int count, const std::uint8_t* data) override;
    void PushTimeout(int milliseconds) override;
    int PopTimeout() override;
    void ClearTimeouts() override;
    int GetOverlapLimit() override;
    int GetReserved() override;
    void SetPacketSizeHint(int kind, int size) override;
    void OnPacket(int kind, int sequence, int length, const std::uint8_t* data) override;

    // For tests: the socket driver now in use, or null.
    IGatewayDriver* InnerDriver() const { return m_driver_p.get(); }
    // The socket driver's, once one is open.
    int GetBaseTimeout() override;

private:
    CIPDiscoverySettings m_settings;
    GatewayDriverPtr m_driver_p;
    std::uint16_t m_sendPacketSize = 0;
    bool m_sendSizeSet = false;
    std::uint16_t m_receivePacketSize = 0;
    bool m_receiveSizeSet = false;
    std::vector<int> m_pushed; // the own stack of extra time-outs, innermost last
};
