#pragma once

#include "comms/can_gateway_comms_protocol.h"

#include <cstdint>
#include <vector>

// Where a CAN device may answer behind a gateway.
struct CDeviceLocation {
    std::int16_t requestId = 0;
    std::int16_t responseId = 0;
    // Addresses the device in a rebase; 0 = not known.
    std::uint16_t serialNumber = 0;
};

// A standard 11-bit identifier as the gateway carries it.
constexpr std::uint32_t StandardCanIdWord(std::uint32_t id)
{
    return 0x40000000u | ((id & 0x7FFu) << 18);
}

// A device rebased to its own pair answers here until reset or rebased back.
constexpr std::int16_t kRebaseRequestId = 0x370;
constexpr std::int16_t kRebaseResponseId = 0x360;

// One addressed device on a CAN bus behind a gateway. A device that shares
// its identifiers with others of its kind is moved to the rebase pair.
class CGatewayToCANCommsProtocol : public CCANGatewayCommsProtocol {
public:
    // The driver is owned; locations is never empty.
    CGatewayToCANCommsProtocol(IGatewayDriver* driver, const std::vector<CDeviceLocation>& locations,
                               std::uint8_t canBus, std::uint8_t commsVersion, int canMode);
    ~CGatewayToCANCommsProtocol() override;

    int EraseFlash(int area, std::uint32_t offset, int length) override;
    std::string GetDescription() override;
    // Options: 1 reset all handles, 2 require gateway 3 and PHY commsVersion,
    // 4 check that the device answers (always added).
    bool OpenHandle(unsigned bitsToSet, unsigned bitsToClear) override;
    void OnDeviceReset() override;
    void ConfigureHandle() override;
    bool IsRetryableStatus(const std::uint8_t* header) override;

    void SetRebaseDeviceType(std::uint8_t deviceType) { m_rebaseDeviceType = deviceType; }
    bool Rebase(std::int16_t newRequestId, std::int16_t newResponseId, std::uint16_t serialNumber);
    bool IsDevicePresent();
    void SetCanRemoteRequest(const std::uint8_t* data, int length);
    void ClearCanRemoteRequest();

    std::int16_t RequestId() const { return m_requestId; }
    std::int16_t ResponseId() const { return m_responseId; }
    int CurrentLocation() const { return m_currentLocation; }

private:
    void ApplyCommsVersion();
    void SendModeRequest(std::int16_t requestId, std::int16_t responseId);
    void EnterCanMode(unsigned options);
    void SendCanResponseRequest(bool set, const std::uint8_t* data, int length);
    void RecoverStream();
    void CloseQuietly();

    std::uint8_t m_commsVersion;
    int m_currentLocation = 0;
    std::vector<CDeviceLocation> m_locations;
    std::int16_t m_requestId;
    std::int16_t m_responseId;
    std::uint8_t m_rebaseDeviceType = 0;
};
