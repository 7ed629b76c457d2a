#pragma once

#include "comms/gateway_driver.h"
#include "comms/ip_clock.h"
#include "comms/ip_discovery.h"
#include "platform/socket_api.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// Kind of every failure of the socket drivers.
constexpr int kIpDriverKind = 7;

// What the TCP and UDP drivers share: the one device they talk to, the
// connection state, the read time limit that follows the extra time-outs,
// and the description the protocol puts in its messages.
class CIpBaseDriver : public CGatewayDriverBase {
public:
    enum State { Idle = 0, Connecting = 1, Connected = 2, Closing = 3 };

    void Flush() override {}
    bool IsOpen() override { return GetState() == Connected; }
    std::string GetDescription() override { return m_description; }
    int GetCapabilities() override { return 4; }
    void PushTimeout(int milliseconds) override;
    int PopTimeout() override;
    void ClearTimeouts() override;
    int GetOverlapLimit() override { return 20; }
    int GetBaseTimeout() override = 0;

    void SetState(int state);
    int GetState() const;
    std::uint32_t ReadTimeLimit() const { return m_readTimeLimit; }
    std::uint32_t WriteTimeLimit() const { return m_writeTimeLimit; }
    static timeval MsToTimeval(std::uint32_t milliseconds);
    // Not owned; outlives the driver.
    void SetClock(IpClock& clock) { m_clock = &clock; }

protected:
    CIpBaseDriver(const CEthernetDevice& device, int baseTimeoutMs);

    void SetDescription(const char* text);
    void ResetDescription() { m_description = "No IP"; }
    // Asks discovery to look again for the device after a failed open.
    void ResolveDeviceAgain() const;
    [[noreturn]] static void Raise(int code, const std::string& message);

    CEthernetDevice m_device;
    std::unique_ptr<CWSAWrapper> m_winsock;
    IpClock* m_clock = &SystemIpClock();

private:
    void RecomputeReadTimeLimit();

    std::uint32_t m_readTimeLimit;
    std::uint32_t m_writeTimeLimit = 1000;
    // Read on every operation, by the reader and the receiver threads: an
    // atomic, not a lock.
    std::atomic<int> m_state{Idle};
    std::string m_description = "No IP";
};
