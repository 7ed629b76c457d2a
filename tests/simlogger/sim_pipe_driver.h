#pragma once

#include "comms/gateway_driver.h"
#include "tests/simlogger/sim_logger.h"

namespace simlogger {

// An in-process byte stream to a simulated logger. A read that finds too
// little waits by advancing the logger's clock by the read time limit, so
// time-outs take no real time.
class SimPipeDriver : public CGatewayDriverBase {
public:
    // The logger is not owned and outlives the driver.
    explicit SimPipeDriver(SimLogger& logger, int baseTimeoutMs = 500);

    bool Open() override;
    void Close() override { m_open = false; }
    void CloseNoShutDown() override { m_open = false; }
    void Flush() override;
    bool IsOpen() override { return m_open; }
    std::string GetDescription() override { return "Simulated logger pipe"; }
    int GetCapabilities() override { return 2; }
    void Read(int count, std::uint8_t* buffer, int& received) override;
    void Write(int count, const std::uint8_t* data) override;
    void PushTimeout(int milliseconds) override;
    int PopTimeout() override;
    void ClearTimeouts() override;
    int GetOverlapLimit() override { return m_overlapLimit; }

    void SetOverlapLimit(int limit) { m_overlapLimit = limit; }
    // The link fails at the next read or write, as when the cable is pulled.
    void BreakLink() { m_broken = true; }
    int ReadTimeLimit() const { return m_readTimeLimit; }
    int Opens() const { return m_opens; }
    int Flushes() const { return m_flushes; }

private:
    SimLogger& m_logger;
    int m_baseTimeout;
    int m_readTimeLimit;
    int m_overlapLimit = 0;
    bool m_open = false;
    bool m_broken = false;
    int m_opens = 0;
    int m_flushes = 0;
};

} // namespace simlogger
