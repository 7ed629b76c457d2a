#pragma once

#include "comms/held_bytes.h"
#include "comms/ip_base_driver.h"

#include <cstdint>
#include <string>

// The gateway protocol's byte stream over one TCP connection to a device
// that discovery reported with an IPv4 address. No framing of its own.
class CTcpIpV4Driver : public CIpBaseDriver {
public:
    explicit CTcpIpV4Driver(const CEthernetDevice& device);
    ~CTcpIpV4Driver() override;

    bool Open() override;
    void Close() override { InternalCloseWithShutDown(); }
    void CloseNoShutDown() override { InternalCloseNoShutDown(); }
    bool IsOpen() override { return m_socket >= 0 && GetState() == Connected; }
    void Read(int count, std::uint8_t* buffer, int& received) override;
    void Write(int count, const std::uint8_t* data) override;
    int GetBaseTimeout() override { return 5000; }

    // A host text with letters is looked up by name; otherwise it is the
    // address already.
    bool GetIPV4AddressInfo(const std::string& hostText, std::string& addressText, std::string& hostName);

private:
    void Connect();
    // Closes unless the error leaves the socket usable, then raises.
    [[noreturn]] void RaiseSocketError(int code, const char* prefix, int error);
    void InternalCloseWithShutDown();
    void InternalCloseNoShutDown();
    // How long one receive or send (SO_RCVTIMEO, SO_SNDTIMEO) waits for
    // bytes or room; set on the socket when it changes.
    void SetSocketWait(int option, int milliseconds, int& current, const char* failure);

    int m_socket = -1;
    int m_receiveWait = -1;
    int m_sendWait = -1;
    // Bytes received before they were asked for, served first: a short ask
    // (a frame's header) takes what has come beyond it in the same receive.
    CHeldBytes m_ahead{8192};
};
