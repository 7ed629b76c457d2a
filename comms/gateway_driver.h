#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The byte stream under the gateway protocol (USB, TCP, UDP). Destroyed
// through Release. Read never raises on a time-out: it returns what arrived.
class IGatewayDriver {
public:
    virtual void Release() = 0;
    // True when the link is open afterwards; a link that cannot open raises.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual void CloseNoShutDown() = 0;
    // Discards whatever the driver holds unread or unsent.
    virtual void Flush() = 0;
    virtual bool IsOpen() = 0;
    virtual std::string GetDescription() = 0;
    // Bits the protocol ORs into its traits: 2 USB, 4 IP.
    virtual int GetCapabilities() = 0;
    // Waits until up to count bytes arrived or the read time limit passed.
    virtual void Read(int count, std::uint8_t* buffer, int& received) = 0;
    // Sends all count bytes of one frame, or raises.
    virtual void Write(int count, const std::uint8_t* data) = 0;
    // The read time limit is the base time-out plus the innermost extra one.
    virtual void PushTimeout(int milliseconds) = 0;
    virtual int PopTimeout() = 0;
    virtual int GetExtraTimeout() = 0;
    virtual void ClearTimeouts() = 0;
    virtual int GetOverlapLimit() = 0;
    virtual int GetReserved() = 0;
    // Largest frame to be written (kind 0) and read (kind 1).
    virtual void SetPacketSizeHint(int kind, int size) = 0;
    // Kind 0: a frame was written; kind 1: a received frame's preamble found.
    virtual void OnPacket(int kind, int sequence, int length, const std::uint8_t* data) = 0;

protected:
    ~IGatewayDriver() = default;
};

struct GatewayDriverRelease {
    void operator()(IGatewayDriver* driver) const { driver->Release(); }
};
using GatewayDriverPtr = std::unique_ptr<IGatewayDriver, GatewayDriverRelease>;

// What every driver shares: the stack of extra read time-outs, of which
// only the innermost counts.
class CGatewayDriverBase : public IGatewayDriver {
public:
    void Release() override;
    int GetExtraTimeout() override;
    void ClearTimeouts() override;
    int GetOverlapLimit() override { return 0; }
    int GetReserved() override { return 0; }
    void SetPacketSizeHint(int, int) override {}
    void OnPacket(int, int, int, const std::uint8_t*) override {}
    virtual ~CGatewayDriverBase() = default;
    // The read time limit before any extra time-out; 0 where the driver does
    // not say.
    virtual int GetBaseTimeout() { return 0; }

protected:
    void PushTimeoutEntry(int milliseconds);
    // The innermost extra time-out, removed; 0 for an empty stack.
    int PopTimeoutEntry();

private:
    std::vector<int> m_timeouts;
};

// Lengthens the driver's read time-out for its lifetime; a null driver is
// left alone.
class CGatewayDriverTimeoutOverride {
public:
    CGatewayDriverTimeoutOverride(IGatewayDriver* driver, int milliseconds);
    ~CGatewayDriverTimeoutOverride();
    CGatewayDriverTimeoutOverride(const CGatewayDriverTimeoutOverride&) = delete;
    CGatewayDriverTimeoutOverride& operator=(const CGatewayDriverTimeoutOverride&) = delete;

private:
    IGatewayDriver* m_driver; // not owned
};

// Closes the driver, ignoring a failure to, and releases it; nothing for null.
void CloseAndReleaseDriver(IGatewayDriver* driver);
