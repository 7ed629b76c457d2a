#pragma once

#include "service/gw/transport.h"
#include "service/gw/udp_transport.h"
#include "tests/service/gw/udp_test_peer.h"

#include <cstdint>

namespace qrntest {

// The client's end of the network: the connecting UDP transport to a port on
// [::1] as a gateway transport, the way a client reaches a gateway across the
// network.
class UdpClientTransport : public qrn::gw::ITransport {
public:
    explicit UdpClientTransport(std::uint16_t port) { *m_udp.GetAddress() = Loopback6(port); }

    bool Release() override { return true; }
    bool Open() override { return m_udp.Open(); }
    bool Close() override { return m_udp.Close(); }
    bool Read(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count) override
    {
        return m_udp.Read(buffer, capacity, count);
    }
    bool Write(const std::uint8_t* data, std::uint32_t length) override { return m_udp.Write(data, length); }
    bool ReadFrom(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                  qrn::CQrnDiscoveryDeviceAddress& source) override
    {
        return m_udp.ReadFrom(buffer, capacity, count, source);
    }
    bool WriteTo(const std::uint8_t* data, std::uint32_t length,
                 const qrn::CQrnDiscoveryDeviceAddress& destination) override
    {
        return m_udp.WriteTo(data, length, destination);
    }
    int GetReadEvent() override { return m_udp.GetDataEvent(); }

private:
    qrn::CUDPTransport m_udp;
};

} // namespace qrntest
